// Processes, as ORMI sees them: whether another one still runs, used to tell
// the leftovers of ended runs (temporary files, locks, profile folders) from
// those of runs still under way; and the signals a write may raise in ORMI's
// own process.
#pragma once

#include <sys/types.h>

namespace ormi {

// True while `pid` runs; a process that has ended but was not reaped yet (its
// parent died and no one reaps orphans here) counts as ended.
bool ProcessAlive(pid_t pid);

// A write to a pipe no one reads (SIGPIPE) or past the file-size limit
// (SIGXFSZ) fails with EPIPE or EFBIG, for the writer to handle, instead of
// ending the process. Called once, at the start of the run.
void IgnoreWriteSignals();
// In a child between fork and exec: those two signals as ORMI's own caller
// left them, so that a program ORMI starts gets what it would have got
// without ORMI. Async-signal-safe.
void RestoreWriteSignals();

}  // namespace ormi
