// The first part of the Writer open step, the same with or without an office:
// the file names trimmed and checked, and the template copied to the output.
#pragma once

#include <memory>
#include <string>

#include "main/backend.h"
#include "main/job.h"

namespace ormi {

// False after reporting the failure (a missing name, a missing template, a
// failed copy).
bool CopyTemplateToOutput(Job& job);

// Removes the office's lock file of `document` (".~lock.<name>#" beside it)
// when an office of an earlier ORMI run on this machine left it there: its
// profile is one of ORMI's private ones and that run has ended. Such a lock
// would make every later run open the output read-only and fail to save it.
// Locks of anyone else, or of a run still going, stay.
void RemoveStaleOfficeLock(const std::string& document);

// The Writer back-end where no office can be had (a build without LibreOffice,
// or the Writer module missing): the file checks and the copy are made as
// always, then the open step fails as for an office that does not open the
// document.
std::unique_ptr<Backend> CreateOfficelessWriterBackend(Job& job);

}  // namespace ormi
