// The four steps every word-processor back-end offers the run sequence. A step
// reports a failure only by Job::Fail (CurrentMessage); no exception leaves a
// step. The run sequence calls a step only while CurrentMessage is empty.
#pragma once

namespace ormi {

// What a step reports when the word processor fails it where the step has no
// message of its own, for example in the middle of a walk: the document could
// not be worked on, and the run must not go on to save it as if it had been.
inline constexpr char16_t kWalkFailedMessage[] =
    u"Errore - Elaborazione del documento non riuscita";

class Backend {
 public:
  virtual ~Backend() = default;
  // Copies the template to the output path, opens it, writes the log header.
  virtual void Open() = 0;
  // Walks the whole document once and applies the template language.
  virtual void Walk() = 0;
  virtual void Print() = 0;
  // Saves and closes (or leaves open for the user), writes the log footer.
  virtual void Close() = 0;
};

}  // namespace ormi
