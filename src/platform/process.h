// Other processes, as ORMI sees them: whether one still runs. Used to tell
// the leftovers of ended runs (temporary files, locks, profile folders) from
// those of runs still under way.
#pragma once

#include <sys/types.h>

namespace ormi {

// True while `pid` runs; a process that has ended but was not reaped yet (its
// parent died and no one reaps orphans here) counts as ended.
bool ProcessAlive(pid_t pid);

}  // namespace ormi
