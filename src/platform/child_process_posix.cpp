#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <thread>

#include "platform/child_process.h"

extern char** environ;

namespace ormi {
namespace {

// The process group that must end with ORMI, or 0. Read by the signal
// handler and the exit hook, so it is a lock-free atomic.
std::atomic<pid_t> g_group{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

constexpr int kFatalSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM,
                                 SIGSEGV, SIGBUS, SIGFPE,  SIGABRT};

// The files that go with that group, for the signal handler: each path is
// written before the count that covers it goes up.
constexpr int kMaxFiles = 4;
char g_files[kMaxFiles][sizeof(sockaddr_un::sun_path)];
std::atomic<int> g_file_count{0};

void EndGroup() {
  const pid_t group = g_group.exchange(0);
  if (group <= 0) return;
  kill(-group, SIGKILL);
  const int count = g_file_count.load();
  for (int i = 0; i < count && i < kMaxFiles; ++i) unlink(g_files[i]);
}

// What each fatal signal did before the hook was installed: the default, or
// a handler of the process's own (a sanitizer's, which reports the fault).
struct sigaction g_previous[std::size(kFatalSignals)];

void OnFatalSignal(int signal_number, siginfo_t* info, void* context) {
  EndGroup();
  // The signal then goes on as it would have gone without the hook.
  std::size_t i = 0;
  while (i + 1 < std::size(kFatalSignals) && kFatalSignals[i] != signal_number) ++i;
  const struct sigaction& previous = g_previous[i];
  sigaction(signal_number, &previous, nullptr);
  if (previous.sa_flags & SA_SIGINFO) {
    previous.sa_sigaction(signal_number, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal_number);
  } else {
    ::raise(signal_number);
  }
}

void InstallExitHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(EndGroup);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    const int signal_number = kFatalSignals[i];
    sigaction(signal_number, nullptr, &g_previous[i]);
    // A signal the caller chose to ignore stays ignored.
    if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // On the thread's alternate stack when it has one: a thread that ran out
    // of stack still ends the group.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

// In the child: a lower limit of the caller's stays.
void CapMemory(std::uint64_t limit) {
  struct rlimit data {};
  if (limit == 0 || getrlimit(RLIMIT_DATA, &data) != 0) return;
  data.rlim_cur = std::min<rlim_t>(data.rlim_cur, limit);
  data.rlim_max = std::min<rlim_t>(data.rlim_max, limit);
  setrlimit(RLIMIT_DATA, &data);
}

class PosixChild : public ChildProcess {
 public:
  PosixChild(pid_t pid, timespec started, bool ends_with_ormi)
      : pid_(pid), started_(started), ends_with_ormi_(ends_with_ormi) {}

  ProcessId Id() const override { return pid_; }
  FileTime StartTime() const override { return {started_.tv_sec, started_.tv_nsec}; }

  bool Running() override {
    if (reaped_) return false;
    int status = 0;
    const pid_t result = waitpid(pid_, &status, WNOHANG);
    if (result == pid_ || (result < 0 && errno == ECHILD)) {
      reaped_ = true;
      // A process reaped by someone else counts as not ended cleanly.
      exit_status_ = result == pid_ ? status : -1;
      return false;
    }
    return true;
  }

  bool WaitFor(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  void KillGroup() override {
    pid_t expected = pid_;
    if (g_group.compare_exchange_strong(expected, 0)) g_file_count.store(0);
    kill(-pid_, SIGKILL);
    if (reaped_) return;
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    exit_status_ = result == pid_ ? status : -1;
  }

  bool ExitedCleanly() const override {
    return reaped_ && exit_status_ >= 0 && WIFEXITED(exit_status_) &&
           WEXITSTATUS(exit_status_) == 0;
  }

  void RemoveAtOrmiEnd(const std::vector<std::string>& paths) override {
    if (!ends_with_ormi_ || g_group.load() != pid_) return;
    int count = 0;
    for (const std::string& path : paths) {
      if (count == kMaxFiles || path.size() >= sizeof g_files[0]) break;
      if (count >= g_file_count.load()) {
        std::memcpy(g_files[count], path.c_str(), path.size() + 1);
        g_file_count.store(count + 1);
      }
      ++count;
    }
  }

  void Release() override {
    pid_t expected = pid_;
    g_group.compare_exchange_strong(expected, 0);
  }

 private:
  pid_t pid_;
  timespec started_;
  bool ends_with_ormi_;
  bool reaped_ = false;
  int exit_status_ = 0;
};

class PosixProcesses : public ProcessStarter {
 public:
  std::unique_ptr<ChildProcess> Start(const ChildStart& start) override {
    if (start.arguments.empty() || !ProgramRunnable(start.arguments[0])) return nullptr;
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls are made.
    std::vector<std::string> arguments = start.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      const bool replaced =
          std::any_of(start.environment.begin(), start.environment.end(), [&](const auto& setting) {
            return entry.size() > setting.first.size() && entry[setting.first.size()] == '=' &&
                   entry.compare(0, setting.first.size(), setting.first) == 0;
          });
      if (!replaced) environment.push_back(entry);
    }
    for (const auto& [name, value] : start.environment) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* folder = start.working_folder.empty() ? nullptr : start.working_folder.c_str();
    const bool ends_with_ormi = start.ends_with_ormi;
    const std::uint64_t memory_limit = start.memory_limit;

    InstallExitHooks();
    // The clock the kernel stamps files with.
    timespec started{};
    clock_gettime(CLOCK_REALTIME_COARSE, &started);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return nullptr;
    if (pid == 0) {
      RestoreWriteSignals();
      setpgid(0, 0);
      if (ends_with_ormi) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
      }
      if (folder != nullptr && chdir(folder) != 0) _exit(127);
      const int null_fd = open("/dev/null", O_RDWR);
      if (null_fd >= 0) {
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        if (null_fd > 2) close(null_fd);
      }
      // Nothing else of ORMI's goes with the program: one left running for
      // the user must not hold the pipes that ORMI's caller waits on.
      close_range(3, ~0U, 0);
      CapMemory(memory_limit);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    setpgid(pid, pid);
    if (ends_with_ormi) {
      g_file_count.store(0);
      g_group.store(pid);
    }
    return std::make_unique<PosixChild>(pid, started, ends_with_ormi);
  }
};

}  // namespace

ProcessStarter& SystemProcesses() {
  static PosixProcesses processes;
  return processes;
}

bool ProgramRunnable(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

void KillProcessGroup(ProcessId group) {
  if (group > 0 && group <= INT32_MAX) kill(-static_cast<pid_t>(group), SIGKILL);
}

}  // namespace ormi
