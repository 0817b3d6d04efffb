// What the Writer open step does around the copy of the template (the checks
// and the copy of job/output_copy.h): the office locks and temporary files
// left beside the output, and the back-end of a run without an office.
#pragma once

#include <memory>
#include <string>

#include "job/backend.h"
#include "job/job.h"
#include "platform/child_process.h"

namespace ormi {

// Removes the office's lock file of `document` (".~lock.<name>#" beside it)
// when an office of an earlier ORMI run of this user on this machine left it
// there: it names this machine and this user, its profile is one of ORMI's
// private ones, and that run and its office have ended
// (office/office_process.h's ProfileOfEndedRun). Such a lock would make every
// later run open the output read-only and fail to save it. Locks of anyone
// else, of a run still going, or of an office left running for the user, stay.
void RemoveStaleOfficeLock(const std::string& document);

// Removes what the office of this run left beside `document` when it ended
// without closing the document (it was killed, or ended by force): its lock
// file, which names the office's profile `profile_url`, and the temporary
// files it saves through, "lu<office's process id><1 to 6 letters or
// digits>.tmp", made since the office started at `started` by ORMI's user.
// A temporary file whose name could be that of a process still running (the
// office's id followed by some of the digits after it) stays.
void RemoveEndedOfficeLeftovers(const std::string& document, const std::string& profile_url,
                                ProcessId office, const FileTime& started);

// The Writer back-end where no office can be had (a build without LibreOffice,
// or the Writer module missing): the file checks and the copy are made as
// always, then the open step fails as for an office that does not open the
// document.
std::unique_ptr<Backend> CreateOfficelessWriterBackend(Job& job);

}  // namespace ormi
