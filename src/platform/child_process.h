// Programs ORMI starts and owns (the private office of a Writer run): each in
// a process group of its own, with the argument list, environment and working
// folder the caller gives, its standard streams on the null device and none of
// ORMI's other files; waited for with a bound, and ended with its whole group.
// A ChildProcess is the handle of one started program; destroying it leaves
// the program as it is (end it with KillGroup). The system's processes come
// from SystemProcesses(); tests put a ProcessStarter of their own in its place
// (platform/fakes.h has one whose programs never start). One implementation
// per operating system (child_process_posix.cpp, child_process_win32.cpp);
// nothing of the system's own types shows here.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace ormi {

// A moment by the clock that stamps files: seconds of the epoch and the
// nanoseconds past them (as platform/file_queries.h's EntryFacts has them).
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

struct ChildStart {
  // The program's native path first, then its arguments.
  std::vector<std::string> arguments;
  // Variables set for the program on top of ORMI's own environment (a name
  // given here replaces ORMI's value).
  std::vector<std::pair<std::string, std::string>> environment;
  // The folder the program starts in; empty: ORMI's working folder.
  std::string working_folder;
  // Caps the program's private memory (heap and anonymous mappings) at this
  // many bytes, or a lower limit of ORMI's own; 0: no cap of ORMI's.
  std::uint64_t memory_limit = 0;
  // The program's group is ended when ORMI's process ends, however it ends:
  // by exit, a fatal signal, or killed. Otherwise the program may outlive
  // ORMI.
  bool ends_with_ormi = true;
};

class ChildProcess {
 public:
  virtual ~ChildProcess() = default;

  // The program's process id, which is also its group's.
  virtual ProcessId Id() const = 0;
  // When it was started, by the clock that stamps files.
  virtual FileTime StartTime() const = 0;
  // False once the program has ended.
  virtual bool Running() = 0;
  // Waits for the program to end by itself; false when it still runs after
  // `timeout`.
  virtual bool WaitFor(std::chrono::milliseconds timeout) = 0;
  // Ends the program's whole group at once (the group outlives its leader
  // when the program started helpers) and waits for the program's end.
  virtual void KillGroup() = 0;
  // True once the program has ended by itself with success; false while it
  // runs, and after it died of a signal, was ended by force, or was reaped by
  // someone else.
  virtual bool ExitedCleanly() const = 0;
  // The files (its local sockets) that go when ORMI's end ends the program's
  // group (ends_with_ormi): the first four of `paths`. Each call names the
  // whole list, which only grows.
  virtual void RemoveAtOrmiEnd(const std::vector<std::string>& paths) = 0;
  // The program outlives ORMI after all: ORMI's end no longer ends it.
  virtual void Release() = 0;
};

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts `start`; null when the program cannot be started (missing, not
  // executable, no process left). Of the programs that end with ORMI, the one
  // started last is the one ORMI's end ends.
  virtual std::unique_ptr<ChildProcess> Start(const ChildStart& start) = 0;
};

// The processes of this operating system.
ProcessStarter& SystemProcesses();

// True when `path` names a program this user may start.
bool ProgramRunnable(const std::string& path);

// Ends the whole process group `group` at once, from any thread; the group's
// leader is reaped by its ChildProcess.
void KillProcessGroup(ProcessId group);

}  // namespace ormi
