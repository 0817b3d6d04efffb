// A private LibreOffice for one run. Each run starts its own office with its
// own profile folder in a temporary directory and its own pipe name, in its own
// process group, so that two runs never share an office and nothing the user
// has open is touched. The OfficeProcess object owns the process and the
// profile folder: destroying it ends the office's process group and removes
// the folder, unless the office was handed over to the user with LeaveRunning().
// A fatal signal or the end of ORMI's process also ends the office (see
// OfficeProcess::Start). The process itself is the platform's
// (platform/child_process.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/temporary_files.h"

namespace ormi {

// The private memory an office may take (heap and anonymous mappings): a few
// times what a large document needs, far below what a runaway one would take.
inline constexpr std::uint64_t kOfficeMemoryLimit = 2ull << 30;

struct OfficeStartOptions {
  std::string program_dir;  // LibreOffice's program folder
  bool visible = false;     // with windows (no --headless / --invisible)
  // Keep the office running when ORMI's process ends (a document left open
  // for the user). Otherwise the office dies with ORMI.
  bool may_outlive_ormi = false;
  // The file URL of a registration of more UNO services for the office to
  // load (the walk component's), or empty.
  std::string services_url;
};

class OfficeProcess {
 public:
  // Creates and seeds the profile folder, picks a pipe name and starts the
  // office through `processes`. Nothing when the office program is missing or
  // cannot be started; then nothing of the attempt is left.
  static std::unique_ptr<OfficeProcess> Start(const OfficeStartOptions& options,
                                              ProcessStarter& processes = SystemProcesses());

  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // The name of the pipe the office accepts UNO connections on.
  const std::string& PipeName() const { return pipe_name_; }
  ProcessId Pid() const { return child_ ? child_->Id() : -1; }
  // The profile folder as the office names it, a file URL.
  std::string ProfileUrl() const;
  // When the office was started, by the clock that stamps files.
  FileTime StartTime() const { return child_ ? child_->StartTime() : FileTime{}; }
  // False once the office process has ended.
  bool Running();
  // True once the office has ended by itself with success; false while it
  // runs, and after it died of a signal or was ended by force.
  bool ExitedCleanly() const;
  // Waits for the office to end by itself; false when it is still running
  // after `timeout`.
  bool WaitForExit(std::chrono::milliseconds timeout);
  // Ends the office's whole process group at once and reaps it.
  void Kill();
  // The office keeps running after ORMI ends (its profile folder stays).
  void LeaveRunning();
  // Notes the local sockets the running office listens on (its connection
  // pipe, its single-instance pipe), which outlive an office that is ended by
  // force; they are removed with it, or by the next run.
  void RecordSockets();

  // The command line the office is started with (program first).
  static std::vector<std::string> CommandLine(const OfficeStartOptions& options,
                                              const std::string& profile_url,
                                              const std::string& pipe_name);
  // Writes the files that tell a new profile its first start is done; a
  // `headless` office's profile also leaves out the work done for a user
  // watching.
  static bool SeedProfile(const std::string& profile_dir, const std::string& program_dir,
                          bool headless);

 private:
  OfficeProcess() = default;

  std::unique_ptr<ChildProcess> child_;
  bool left_running_ = false;
  std::string temp_dir_;
  ReservedDescriptor spare_descriptor_;  // given back for the removal of temp_dir_
  std::string pipe_name_;
  std::vector<std::string> sockets_;
};

// True when `profile_url` is the profile of the office of an earlier ORMI run
// of this user ("file://<folder>/ormi-writer-<ORMI's process id>-XXXXXX/profile")
// and that run has ended, and so has its office: no process runs with that
// profile, nor with the office's process id that the run's folder records.
// What the office of such a run left (a document's lock) is nobody's.
bool ProfileOfEndedRun(const std::string& profile_url);

// Ends the office's process group by force when the owner has not been
// destroyed within `timeout`: calls into an office that hangs would otherwise
// never return. The process is not reaped here; its OfficeProcess does that.
class OfficeWatchdog {
 public:
  OfficeWatchdog(ProcessId office, std::chrono::milliseconds timeout);
  ~OfficeWatchdog();
  OfficeWatchdog(const OfficeWatchdog&) = delete;
  OfficeWatchdog& operator=(const OfficeWatchdog&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ormi
