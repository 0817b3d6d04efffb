// Processes, as ORMI sees them: this process's id and user, whether another
// process still runs (used to tell the leftovers of ended runs, temporary
// files, locks, profile folders, from those of runs still under way), what a
// running process holds (its command line, its local sockets), and the
// signals a write may raise in ORMI's own process. A process is named by a
// ProcessId, whatever the system's own type. One implementation per operating
// system (process_posix.cpp, process_win32.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ormi {

// A process id as the system numbers processes; 0 or less names none.
using ProcessId = std::int64_t;

// This process's id.
ProcessId ThisProcessId();

// The user ORMI runs as: the system's number for it (0 where the system
// numbers users otherwise), and its login name (empty when the system has
// none for it).
std::uint32_t ThisUserId();
std::string ThisUserName();

// True while `process` runs; a process that has ended but was not reaped yet
// (its parent died and no one reaps orphans here) counts as ended.
bool ProcessAlive(ProcessId process);

// True while some process of this machine runs with `argument`, exactly, among
// the words of its command line; also true where the system does not tell
// (Windows), so that what such a process would hold is kept. Processes whose
// command line the system hides from this user (another user's, on a system
// that hides them) count as not having it.
bool ProcessRunningWith(const std::string& argument);

// The paths of the local (Unix domain) sockets bound now on this machine that
// begin with `prefix`, as the system lists them: a socket file that is not
// among them is a leftover of an ended process, nothing accepts on it. Empty
// where the system lists none.
std::vector<std::string> BoundLocalSockets(const std::string& prefix);
// Those of them that `process` holds open, in the same order.
std::vector<std::string> LocalSocketsHeldBy(ProcessId process, const std::string& prefix);

// A write to a pipe no one reads (SIGPIPE) or past the file-size limit
// (SIGXFSZ) fails with EPIPE or EFBIG, for the writer to handle, instead of
// ending the process. Called once, at the start of the run.
void IgnoreWriteSignals();
// In a child between fork and exec: those two signals as ORMI's own caller
// left them, so that a program ORMI starts gets what it would have got
// without ORMI. Async-signal-safe.
void RestoreWriteSignals();

}  // namespace ormi
