// The state of one run that the run sequence, the back-ends and the template
// language share. It exists once per process and lives for the whole run.
#pragma once

#include <string>

namespace ormi {

struct RunState {
  std::u16string JobFilePath;
  std::u16string EditorKind;  // "WORD", "SWRITER" or anything else
  // Empty while no step has failed; otherwise the text of the last failure.
  std::u16string CurrentMessage;
  std::u16string WordVersion;
  // Statistics of the last walk, printed in the log footer. Wider than the
  // historical 16 bits so that large documents count exactly.
  int ResolvedCount = 0;
  int UnresolvedCount = 0;
  int NotUsedCount = 0;
  // Writer only: another walk of the document is needed.
  bool RepeatWalk = false;
  // Writer only, in a batch: the next job of the list is a Writer job too, so
  // the office may stay for it once this job's document is closed.
  bool KeepOffice = false;
};

}  // namespace ormi
