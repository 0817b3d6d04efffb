/*
 * Holds the template copy back behind checks that run in a fixed order and stop at the first
 * failure, so the output is not touched before the last step. The trimmed names stay in the job's
 * settings.
 */
#include "job/output_copy.h"

#include "job/messages.h"
#include "platform/text.h"

namespace ormi {

bool CopyTemplateToOutput(Job& job, FileSystem& files) {
  JobSettings& settings = job.settings;
  // Trimming comes before the test for empty, so a name made of blanks counts as missing.
  settings.FileIn = Trim(settings.FileIn);
  if (settings.FileIn.empty()) {
    job.Fail(messages::kNoInputName);
    return false;
  }
  if (!files.FileExists(settings.FileIn)) {
    job.Fail(messages::kInputMissing);
    return false;
  }
  settings.FileOut = Trim(settings.FileOut);
  if (settings.FileOut.empty()) {
    job.Fail(messages::kNoOutputName);
    return false;
  }
  // The log opened at FileOut's name when neither existed: the document
  // would replace it.
  if (job.reporter.LogOpen() && files.SameFile(settings.FileOut, Trim(settings.FileLog))) {
    // The user sees the same text as for a failed copy; the detail tells the two causes apart.
    job.Fail(messages::kOutputCopyFailed, Utf8FromUtf16(settings.FileOut) +
                                              ": the same file as the log " +
                                              Utf8FromUtf16(settings.FileLog));
    return false;
  }
  if (FileStatus copied = files.CopyFile(settings.FileIn, settings.FileOut); !copied) {
    job.Fail(messages::kOutputCopyFailed, copied.error);
    return false;
  }
  return true;
}

}  // namespace ormi
