// The checks that begin the open step of every back-end, before any word
// processor is asked for: the file names trimmed and checked, and the template
// copied over the output. Each check that fails reports its own message.
#pragma once

#include "job/job.h"

namespace ormi {

// Trims FileIn and FileOut in the settings; a missing input name, a missing
// template, a missing output name or a failed copy is reported through
// Job::Fail. False after such a failure. The checks and the copy go through
// `files` (the job's own by default).
bool CopyTemplateToOutput(Job& job, FileSystem& files);
inline bool CopyTemplateToOutput(Job& job) { return CopyTemplateToOutput(job, job.files); }

}  // namespace ormi
