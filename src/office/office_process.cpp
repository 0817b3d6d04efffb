#include "office/office_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "office/office_location.h"
#include "office/office_print.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The process group of the office that must die with ORMI, or 0. Read by the
// signal handler and the exit hook, so it is a lock-free atomic.
std::atomic<pid_t> g_office_group{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

constexpr int kFatalSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM,
                                 SIGSEGV, SIGBUS, SIGFPE,  SIGABRT};

// The sockets of that office, for the signal handler: each path is written
// before the count that covers it goes up.
constexpr int kMaxSockets = 4;
char g_office_sockets[kMaxSockets][sizeof(sockaddr_un::sun_path)];
std::atomic<int> g_office_socket_count{0};

void EndOfficeGroup() {
  pid_t group = g_office_group.exchange(0);
  if (group <= 0) return;
  kill(-group, SIGKILL);
  int count = g_office_socket_count.load();
  for (int i = 0; i < count && i < kMaxSockets; ++i) unlink(g_office_sockets[i]);
}

void OnFatalSignal(int signal_number) {
  EndOfficeGroup();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void InstallExitHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(EndOfficeGroup);
  for (int signal_number : kFatalSignals) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    // A signal the caller chose to ignore stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

// Caps the office's private memory (its heap and anonymous mappings), so that
// a document that makes it grow without end ends the office, and the step
// with it, rather than the machine's memory. A lower limit of the caller's
// stays.
void CapOfficeMemory() {
  struct rlimit data {};
  if (getrlimit(RLIMIT_DATA, &data) != 0) return;
  data.rlim_cur = std::min<rlim_t>(data.rlim_cur, kOfficeMemoryLimit);
  data.rlim_max = std::min<rlim_t>(data.rlim_max, kOfficeMemoryLimit);
  setrlimit(RLIMIT_DATA, &data);
}

// The run's private folder: "ormi-writer-<ORMI's process id>-<random>",
// holding the profile, the office's temporary files and the office's process
// id.
constexpr std::u16string_view kOfficeFolder = u"writer";
constexpr char16_t kOfficePidFile[] = u"/office.pid";
constexpr char16_t kOfficeSocketsFile[] = u"/office.sockets";
// Where the office's pipes live, as local sockets.
constexpr char kPipeSocketPrefix[] = "/tmp/OSL_PIPE_";

// Folders of runs that ended without removing theirs (ended by a signal):
// neither their ORMI nor their office runs any more. A folder whose office
// still runs (a document left open for the user) stays.
void RemoveAbandonedFolders(FileSystem& files) {
  for (const std::u16string& folder : AbandonedPrivateFolders(kOfficeFolder)) {
    const pid_t office =
        static_cast<pid_t>(std::atol(files.ReadFile(folder + kOfficePidFile).bytes.c_str()));
    if (ProcessAlive(office)) continue;
    std::istringstream sockets(files.ReadFile(folder + kOfficeSocketsFile).bytes);
    for (std::string socket; std::getline(sockets, socket);) {
      if (socket.rfind(kPipeSocketPrefix, 0) == 0) unlink(socket.c_str());
    }
    RemoveFolderTree(folder);
  }
  // The copies of documents that a killed print or export run left.
  RemoveAbandonedPrivateFolders(kPrintCopyFolder);
  RemoveAbandonedPrivateFolders(kPdfCopyFolder);
}

struct BoundSocket {
  std::string inode;
  std::string path;
};

// The local sockets of office pipes that a process holds bound now, as the
// system lists them. A socket file that is not among them is a leftover of an
// ended process: nothing accepts on it any more.
std::vector<BoundSocket> BoundPipeSockets() {
  std::vector<BoundSocket> sockets;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the column heads
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, path;
    fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
    if (path.rfind(kPipeSocketPrefix, 0) == 0) sockets.push_back({inode, path});
  }
  return sockets;
}

// The connection pipes of ORMI's offices that no office accepts on any more.
// They are in the system's temporary folder whatever TMPDIR said, so they
// outlive a run folder that went with its TMPDIR, or that a killed run never
// recorded them in. An office left running for the user still holds its pipe
// and keeps it.
void RemoveAbandonedPipeSockets() {
  const std::string prefix = kPipeSocketPrefix + std::to_string(getuid()) + "_ormi_";
  const std::string folder = prefix.substr(0, prefix.rfind('/'));
  std::vector<std::string> ours;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string path = entry.path().string();
    if (path.rfind(prefix, 0) == 0 && entry.is_socket(error)) ours.push_back(path);
  }
  if (ours.empty()) return;
  std::vector<BoundSocket> bound = BoundPipeSockets();
  for (const std::string& path : ours) {
    bool held = std::any_of(bound.begin(), bound.end(),
                            [&](const BoundSocket& socket) { return socket.path == path; });
    if (!held) unlink(path.c_str());
  }
}

std::string RandomSuffix() {
  std::random_device device;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", device(), device());
  return text;
}

bool WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return CreateFileSystem()->WriteFile(Utf16FromUtf8(path.string()), content).Ok();
}

// The office's process id or its sockets, one a line, in the run's folder.
void WriteRecord(const std::string& folder, std::u16string_view name, const std::string& lines) {
  CreateFileSystem()->WriteFile(Utf16FromUtf8(folder) + std::u16string(name), lines);
}

}  // namespace

std::vector<std::string> OfficeProcess::CommandLine(const OfficeStartOptions& options,
                                                    const std::string& profile_url,
                                                    const std::string& pipe_name) {
  std::vector<std::string> args = {options.program_dir + "/soffice.bin",
                                   "-env:UserInstallation=" + profile_url};
  if (!options.visible) {
    args.push_back("--headless");
    args.push_back("--invisible");
  }
  for (const char* flag : {"--norestore", "--nologo", "--nodefault", "--nolockcheck"}) {
    args.push_back(flag);
  }
  args.push_back("--accept=pipe,name=" + pipe_name + ";urp;StarOffice.ComponentContext");
  return args;
}

// Besides the first start: no recovery data, no backups, no macros, and no
// preview picture in a saved document (drawing it lays out and paints the
// first page, which costs a small document's save three times over).
bool OfficeProcess::SeedProfile(const std::string& profile_dir, const std::string& program_dir) {
  static const char kSettings[] =
      R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="FirstStartWizardCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="CollectUsageInformation" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="CreateBackup" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="GenerateThumbnail" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";
  std::string settings = kSettings;
  std::string version = OfficeVersion(program_dir);
  if (!version.empty()) {
    settings.insert(settings.rfind("</oor:items>"),
                    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                    "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>" +
                        version + "</value></prop></item>\n");
  }
  std::filesystem::path user = std::filesystem::path(profile_dir) / "user";
  if (!WriteFile(user / "registrymodifications.xcu", settings)) return false;
  std::string build_id = OfficeBuildId(program_dir);
  if (!build_id.empty()) WriteFile(user / "extensions" / "buildid", build_id + "\n");
  return true;
}

std::unique_ptr<OfficeProcess> OfficeProcess::Start(const OfficeStartOptions& options) {
  std::string program = options.program_dir + "/soffice.bin";
  if (access(program.c_str(), X_OK) != 0) return nullptr;

  RemoveAbandonedFolders(*CreateFileSystem());
  RemoveAbandonedPipeSockets();
  std::unique_ptr<OfficeProcess> office(new OfficeProcess);
  // The descriptor that the folder's removal will use, taken before the
  // folder exists: a run at the descriptor limit still removes it.
  office->spare_descriptor_ = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (office->spare_descriptor_ < 0) return nullptr;
  const std::optional<std::u16string> folder = CreatePrivateFolder(kOfficeFolder);
  if (!folder) return nullptr;
  office->temp_dir_ = Utf8FromUtf16(*folder);
  office->pipe_name_ = "ormi_" + std::to_string(getpid()) + "_" + RandomSuffix();
  std::string profile_dir = office->temp_dir_ + "/profile";
  if (!SeedProfile(profile_dir, options.program_dir)) return nullptr;

  std::vector<std::string> args = CommandLine(options, office->ProfileUrl(), office->pipe_name_);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The office's own temporary files go into the run's folder too, so that
  // they go with it even when the office has to be ended by force.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "TMPDIR=", 7) != 0) environment.emplace_back(*variable);
  }
  environment.push_back("TMPDIR=" + office->temp_dir_);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  InstallExitHooks();
  // The clock the kernel stamps files with.
  clock_gettime(CLOCK_REALTIME_COARSE, &office->start_time_);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return nullptr;
  if (pid == 0) {
    RestoreWriteSignals();
    setpgid(0, 0);
    if (!options.may_outlive_ormi) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
    }
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      if (null_fd > 2) close(null_fd);
    }
    // Nothing else of ORMI's goes with the office: an office left running for
    // the user must not hold the pipes that ORMI's caller waits on.
    close_range(3, ~0U, 0);
    CapOfficeMemory();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  office->pid_ = pid;
  WriteRecord(office->temp_dir_, kOfficePidFile, std::to_string(pid) + "\n");
  // The connection pipe's socket is known before the office makes it.
  office->sockets_.push_back(kPipeSocketPrefix + std::to_string(getuid()) + "_" +
                             office->pipe_name_);
  WriteRecord(office->temp_dir_, kOfficeSocketsFile, office->sockets_[0] + "\n");
  if (!options.may_outlive_ormi) {
    g_office_socket_count.store(0);
    g_office_group.store(pid);
    office->PublishSockets();
  }
  return office;
}

OfficeProcess::~OfficeProcess() {
  if (!left_running_) {
    Kill();
    if (spare_descriptor_ >= 0) close(spare_descriptor_);
    try {
      if (!temp_dir_.empty()) RemoveFolderTree(Utf16FromUtf8(temp_dir_));
    } catch (const std::exception&) {
      // No memory left for the names: the next run removes the folder.
    }
  } else if (spare_descriptor_ >= 0) {
    close(spare_descriptor_);
  }
}

// The profile as a file URL: the run's folder comes from mkdtemp, so it holds
// only characters that need no escaping.
std::string OfficeProcess::ProfileUrl() const { return "file://" + temp_dir_ + "/profile"; }

bool OfficeProcess::Running() {
  if (reaped_ || pid_ <= 0) return false;
  int status = 0;
  pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == pid_ || (result < 0 && errno == ECHILD)) {
    reaped_ = true;
    // A process reaped by someone else counts as not ended cleanly.
    exit_status_ = result == pid_ ? status : -1;
    return false;
  }
  return true;
}

bool OfficeProcess::ExitedCleanly() const {
  return reaped_ && exit_status_ >= 0 && WIFEXITED(exit_status_) && WEXITSTATUS(exit_status_) == 0;
}

bool OfficeProcess::WaitForExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void OfficeProcess::Kill() {
  if (pid_ <= 0) return;
  pid_t expected = pid_;
  if (g_office_group.compare_exchange_strong(expected, 0)) g_office_socket_count.store(0);
  // The group outlives its leader when the office started helpers.
  kill(-pid_, SIGKILL);
  if (!reaped_) {
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    exit_status_ = result == pid_ ? status : -1;
  }
  for (const std::string& path : sockets_) unlink(path.c_str());
  sockets_.clear();
}

void OfficeProcess::RecordSockets() {
  if (pid_ <= 0) return;
  // The office's socket inodes, then the paths the system lists for them.
  std::vector<std::string> inodes;
  std::error_code error;
  std::string fd_dir = "/proc/" + std::to_string(pid_) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fd_dir, error)) {
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  for (const BoundSocket& socket : BoundPipeSockets()) {
    if (std::find(inodes.begin(), inodes.end(), socket.inode) == inodes.end()) continue;
    if (std::find(sockets_.begin(), sockets_.end(), socket.path) == sockets_.end())
      sockets_.push_back(socket.path);
  }
  std::string lines;
  for (const std::string& path : sockets_) lines += path + "\n";
  WriteRecord(temp_dir_, kOfficeSocketsFile, lines);
  PublishSockets();
}

void OfficeProcess::PublishSockets() const {
  if (g_office_group.load() != pid_) return;
  // For the signal handler: the count goes up once the path is in.
  int count = 0;
  for (const std::string& path : sockets_) {
    if (count == kMaxSockets || path.size() >= sizeof g_office_sockets[0]) break;
    if (count >= g_office_socket_count.load()) {
      std::memcpy(g_office_sockets[count], path.c_str(), path.size() + 1);
      g_office_socket_count.store(count + 1);
    }
    ++count;
  }
}

void OfficeProcess::LeaveRunning() {
  left_running_ = true;
  pid_t expected = pid_;
  g_office_group.compare_exchange_strong(expected, 0);
}

struct OfficeWatchdog::State {
  std::mutex mutex;
  std::condition_variable cancelled_signal;
  bool cancelled = false;
  std::thread thread;
};

OfficeWatchdog::OfficeWatchdog(pid_t office, std::chrono::milliseconds timeout)
    : state_(std::make_shared<State>()) {
  if (office <= 0) return;
  std::shared_ptr<State> state = state_;
  state_->thread = std::thread([state, office, timeout] {
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->cancelled_signal.wait_for(lock, timeout, [&] { return state->cancelled; })) {
      kill(-office, SIGKILL);
    }
  });
}

OfficeWatchdog::~OfficeWatchdog() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelled = true;
  }
  state_->cancelled_signal.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace ormi
