// The first part of the Writer open step, the same with or without an office:
// the file names trimmed and checked, and the template copied to the output.
#pragma once

#include "main/job.h"

namespace ormi {

// False after reporting the failure (a missing name, a missing template, a
// failed copy).
bool CopyTemplateToOutput(Job& job);

}  // namespace ormi
