/*
 * Drives RunOrmi from the argument text to the exit status with a fake display, files in memory
 * and a back-end that does no real work. FakeRun holds these parts and passes RunOrmi the factory
 * and the editor detection. RecordingBackend writes into the StepLog that FakeRun owns, so the log
 * can still be read after RunOrmi has destroyed the back-end. A test first sets the files, the
 * detected editor or a failure, then calls Start, and then checks steps, messages and status.
 */
#include "main/run_sequence.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "job/messages.h"
#include "platform/fakes.h"
#include "platform/text.h"

namespace ormi {
namespace {

// A back-end that records its steps and can fail any of them.
struct StepLog {
  // Step names in call order, each followed by a blank; expected texts therefore end in a blank
  // too.
  std::string steps;
  std::string fail_on;      // one of "open", "walk", "print", "pdf", "close"
  std::string throw_on;     // a step the system fails under it (no memory)
  int insertions_left = 0;  // Writer: walks that insert a file
};

class RecordingBackend : public Backend {
 public:
  RecordingBackend(Job& job, StepLog& log) : job_(job), log_(log) {}
  void Open() override { Step("open"); }
  void Walk() override {
    // Cleared first because RepeatWriterWalk goes on while the flag is set. With insertions_left
    // at 2, the first and second walk set it again and the third leaves it clear, which makes
    // three walks.
    job_.run.RepeatWalk = false;
    if (log_.insertions_left > 0) {
      --log_.insertions_left;
      job_.run.RepeatWalk = true;
    }
    Step("walk");
  }
  void Print() override { Step("print"); }
  void ExportPdf() override { Step("pdf"); }
  void Close() override { Step("close"); }

 private:
  void Step(const std::string& name) {
    // Recorded before any failure, so the step that fails is itself in the log.
    log_.steps += name + " ";
    if (log_.throw_on == name) throw std::bad_alloc();
    // Fail only reports and returns, so the caller's step body carries on; the throw above leaves
    // that body at once.
    if (log_.fail_on == name) job_.Fail(u"Errore - " + Utf16FromUtf8(name));
  }
  Job& job_;
  StepLog& log_;
};

// One variable line, because a job file without variables fails before the back-end is opened.
const std::string kJob = std::string("A                  Cx\r\n");

struct FakeRun {
  testing::FakeDisplay display;
  testing::MemoryFileSystem files;
  StepLog log;
  std::u16string backend_kind;
  std::u16string detected = u"WORD";
  int detections = 0;

  int Start(const std::u16string& arguments) {
    // The lambdas keep `this`, which is enough because RunOrmi finishes before Start returns.
    RunServices services{display, files,
                         [this](const std::u16string& kind, Job& job) -> std::unique_ptr<Backend> {
                           backend_kind = kind;
                           return std::make_unique<RecordingBackend>(job, log);
                         },
                         [this] {
                           ++detections;
                           return detected;
                         }};
    return RunOrmi(arguments, services);
  }
};

// The text after '#' names the editor only when there is exactly one '#'. "/job.txt#WORD#" splits
// into three fields, so detection runs. "/job.txt#" has two fields with a blank second one, so no
// detection runs and the warning box appears. The kind is compared with case, so "word" is no
// editor.
TEST(RunSequenceTest, CommandLineChoosesTheEditor) {
  struct Case {
    std::u16string arguments;
    std::u16string kind;  // empty: the warning box
    int detections;
  } cases[] = {
      {u"/job.txt#WORD", u"WORD", 0},
      {u"/job.txt#SWRITER", u"SWRITER", 0},
      {u"   /job.txt   #   SWRITER   ", u"SWRITER", 0},
      {u"/job.txt", u"DETECTED", 1},
      {u"/job.txt#WORD#", u"DETECTED", 1},
      {u"/job.txt#x#WORD", u"DETECTED", 1},
      {u"/job.txt#", u"", 0},
      {u"/job.txt#word", u"", 0},
      {u"/job.txt#SWRITER ", u"SWRITER", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.arguments));
    FakeRun run;
    run.files.files[u"/job.txt"] = kJob;
    // Differs from the WORD in "/job.txt#WORD#", so the kind that reaches the factory shows that
    // detection made the choice.
    run.detected = u"SWRITER";
    const int status = run.Start(c.arguments);
    EXPECT_EQ(run.detections, c.detections);
    // DETECTED is a marker of this table and stands for whatever detection returned.
    std::u16string expected = c.kind == u"DETECTED" ? u"SWRITER" : c.kind;
    EXPECT_EQ(run.backend_kind, expected);
    if (expected.empty()) {
      EXPECT_EQ(run.display.record.warnings,
                std::vector<std::u16string>{u"ATTENZIONE: Nessun editor installato!"});
      EXPECT_EQ(status, kExitNoEditor);
      EXPECT_EQ(run.log.steps, "");
    } else {
      EXPECT_TRUE(run.display.record.warnings.empty());
      EXPECT_EQ(status, kExitOk);
    }
  }
}

// Word makes two walks whatever the back-end asks for, and so does Writer with &OONOSHAPE, even
// with 5 insertions waiting. Otherwise Writer repeats while RepeatWalk is set, so 2 insertions
// give 3 walks.
TEST(RunSequenceTest, StepsAreGatedByTheCurrentMessage) {
  struct Case {
    std::u16string arguments;
    std::string job_extra;
    std::string fail_on;
    int insertions;
    std::string steps;
    int status;
  } cases[] = {
      {u"/job.txt#WORD", "", "", 0, "open walk walk close ", kExitOk},
      {u"/job.txt#WORD", "&PRINT\r\n", "", 0, "open walk walk print close ", kExitOk},
      {u"/job.txt#WORD", "&PRINT\r\n", "open", 0, "open ", kExitError},
      // The second walk runs even when the first failed; print and close do not.
      {u"/job.txt#WORD", "&PRINT\r\n", "walk", 0, "open walk walk ", kExitError},
      {u"/job.txt#WORD", "&PRINT\r\n", "print", 0, "open walk walk print ", kExitError},
      {u"/job.txt#SWRITER", "", "", 0, "open walk close ", kExitOk},
      // The PDF is exported after printing; a failed export still saves.
      {u"/job.txt#WORD", "&FILEPDF             /o.pdf\r\n&PRINT\r\n", "", 0,
       "open walk walk print pdf close ", kExitOk},
      {u"/job.txt#WORD", "&FILEPDF             /o.pdf\r\n", "pdf", 0, "open walk walk pdf close ",
       kExitError},
      {u"/job.txt#WORD", "&FILEPDF             /o.pdf\r\n&PRINT\r\n", "print", 0,
       "open walk walk print ", kExitError},
      {u"/job.txt#WORD", "&FILEPDF             /o.pdf\r\n", "walk", 0, "open walk walk ",
       kExitError},
      {u"/job.txt#WORD", "&PDFA\r\n&FILEPDF\r\n", "", 0, "open walk walk close ", kExitOk},
      {u"/job.txt#SWRITER", "&FILEPDF             /o.pdf\r\n", "pdf", 0, "open walk pdf close ",
       kExitError},
      {u"/job.txt#SWRITER", "", "", 2, "open walk walk walk close ", kExitOk},
      {u"/job.txt#SWRITER", "&OONOSHAPE\r\n", "", 5, "open walk walk close ", kExitOk},
      {u"/job.txt#SWRITER", "", "close", 0, "open walk close ", kExitError},
      {u"/job.txt#SWRITER", "", "", 1000, std::string(), kExitOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job_extra + " fail on " + c.fail_on);
    FakeRun run;
    // The extra keyword lines go in front of the variable line that every case needs.
    run.files.files[u"/job.txt"] = c.job_extra + kJob;
    run.log.fail_on = c.fail_on;
    run.log.insertions_left = c.insertions;
    EXPECT_EQ(run.Start(c.arguments), c.status);
    // The limit of 100 walks uses up 100 of the 1000 insertions and leaves 900. The closing "walk
    // close " is 11 characters long, and find returns the first match, so close came once, at the
    // very end.
    if (c.insertions == 1000) {
      // Insertions that never end stop after a bounded number of walks.
      EXPECT_EQ(run.log.steps.find("walk close"), run.log.steps.size() - 11);
      EXPECT_LT(run.log.insertions_left, 1000);
      EXPECT_GT(run.log.insertions_left, 0);
    } else {
      EXPECT_EQ(run.log.steps, c.steps);
    }
  }
}

// A throw in the first walk leaves the step body, so the second walk is missing here, unlike after
// a reported failure. RunStep turns each exception into one message. For the export its result is
// not kept, so Close still runs, and the exit status comes from the reported error.
TEST(RunSequenceTest, AFailureLeavingAStepIsTheStepsFailure) {
  struct Case {
    std::string throw_on;
    std::string steps;
    std::u16string_view message;
  } cases[] = {
      {"open", "open ", messages::kWalkFailed},
      {"walk", "open walk ", messages::kWalkFailed},
      {"print", "open walk walk print ", messages::kWalkFailed},
      // As a failed export does, one that lets a failure out still saves.
      {"pdf", "open walk walk print pdf close ", messages::kPdfExportFailed},
      {"close", "open walk walk print pdf close ", messages::kWalkFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.throw_on);
    FakeRun run;
    // Both keywords are set so that the print and pdf steps are reached at all.
    run.files.files[u"/job.txt"] = "&FILEPDF             /o.pdf\r\n&PRINT\r\n" + kJob;
    run.log.throw_on = c.throw_on;
    EXPECT_EQ(run.Start(u"/job.txt#WORD"), kExitError);
    EXPECT_EQ(run.log.steps, c.steps);
    EXPECT_EQ(run.display.record.message_lines,
              std::vector<std::u16string>{std::u16string(c.message)});
  }
}

// The exception must not leave RunOrmi: it ends in the same two message lines as a missing file.
TEST(RunSequenceTest, AJobFileWithoutMemoryToReadItIsUnreadable) {
  struct RefusingFileSystem : testing::MemoryFileSystem {
    FileContent ReadFile(const std::u16string&, std::uint64_t) override { throw std::bad_alloc(); }
  };
  FakeRun run;
  RefusingFileSystem files;
  // Built by hand because Start would pass run.files instead of the refusing file system. The
  // back-end is still created, but its steps are skipped since the job has already failed.
  RunServices services{run.display, files,
                       [&](const std::u16string&, Job& job) -> std::unique_ptr<Backend> {
                         return std::make_unique<RecordingBackend>(job, run.log);
                       },
                       [] { return std::u16string(u"WORD"); }};
  EXPECT_EQ(RunOrmi(u"/job.txt#WORD", services), kExitError);
  EXPECT_EQ(run.log.steps, "");
  EXPECT_EQ(run.display.record.message_lines,
            (std::vector<std::u16string>{u"Errore - Apertura del file parametri ", u"/job.txt"}));
}

// Without any '#', detection picks the editor, so the file error and not the missing editor
// decides the status. The message holds a line break and arrives as two lines, the second being
// the path.
TEST(RunSequenceTest, JobFileFailuresSkipTheBackendAndShowTheWindow) {
  struct Case {
    std::u16string arguments;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"/missing.txt#WORD", {u"Errore - Apertura del file parametri ", u"/missing.txt"}},
      {u"#WORD", {u"Errore - Apertura del file parametri ", u""}},
      {u"", {u"Errore - Apertura del file parametri ", u""}},
      {u"/empty.txt#WORD", {u"Errore - File parametri vuoto ", u"/empty.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.arguments));
    FakeRun run;
    run.files.files[u"/empty.txt"] = "";
    EXPECT_EQ(run.Start(c.arguments), kExitError);
    EXPECT_EQ(run.log.steps, "");
    EXPECT_EQ(run.display.record.message_lines, c.lines);
    // The window is shown once, at the end of the run, and not once per line.
    EXPECT_EQ(run.display.record.modal_shows, 1);
  }
}

// The job file is read before the editor kind is looked at, so its error is reported as well. The
// missing editor still decides the exit status, because RunOrmi tests it first.
TEST(RunSequenceTest, NoEditorStillReadsTheJobFile) {
  FakeRun run;
  EXPECT_EQ(run.Start(u"/missing.txt#"), kExitNoEditor);
  EXPECT_EQ(run.display.record.warnings.size(), 1u);
  EXPECT_EQ(run.display.record.message_lines.size(), 2u);
  EXPECT_EQ(run.display.record.modal_shows, 1);
}

}  // namespace
}  // namespace ormi
