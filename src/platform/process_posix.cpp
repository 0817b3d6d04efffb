/*
 * Answers questions about processes from /proc and POSIX calls, and switches two write signals.
 * Socket queries join two sources on the inode number: the descriptor links of one process and the
 * system-wide table of local sockets. A folder or table that cannot be opened reads as empty, so
 * those queries give an empty list rather than an error. The signal functions share saved state:
 * IgnoreWriteSignals fills it, and RestoreWriteSignals does nothing until that has happened.
 */
#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/process.h"

namespace ormi {

namespace {

constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
// The dispositions found by IgnoreWriteSignals, each at the index of its signal in kWriteSignals.
struct sigaction g_inherited[std::size(kWriteSignals)];
bool g_ignored = false;

struct BoundSocket {
  std::string inode;
  std::string path;
};

// The system's table of local sockets: inode and path of each bound one
// whose path begins with `prefix`.
std::vector<BoundSocket> BoundSocketTable(const std::string& prefix) {
  std::vector<BoundSocket> sockets;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the column heads
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, path;
    fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
    // An unbound socket has no path column, so `path` stays empty and the socket is left out even
    // when `prefix` is empty.
    if (!path.empty() && path.rfind(prefix, 0) == 0) sockets.push_back({inode, path});
  }
  return sockets;
}

// The names in a folder of /proc, or none.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

}  // namespace

ProcessId ThisProcessId() { return ::getpid(); }

std::uint32_t ThisUserId() { return ::getuid(); }

std::string ThisUserName() {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // A user without an entry gives a return of 0 with `found` null, so both are tested.
  if (getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
    return {};
  }
  // The name lies in `buffer`, so it is copied into the result before the buffer goes.
  return found->pw_name;
}

bool ProcessAlive(ProcessId process) {
  // kill takes 0 and negative ids as process groups, and the cast to a 32-bit pid_t would turn
  // 4294967297 into 1.
  if (process <= 0 || process > INT32_MAX) return false;
  const pid_t pid = static_cast<pid_t>(process);
  // EPERM means that the process exists but belongs to someone this user may not signal.
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The command name stands in parentheses and may hold ')' itself, so the last one counts. In "42
  // (a) b) Z 1" it is at 8, and the state at 10.
  std::size_t end = line.rfind(')');
  return end == std::string::npos || end + 2 >= line.size() || line[end + 2] != 'Z';
}

bool ProcessRunningWith(const std::string& argument) {
  for (const std::string& name : Names("/proc")) {
    // Process folders are named by digits alone; the other entries of /proc are passed over.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file("/proc/" + name + "/cmdline", std::ios::binary);
    for (std::string word; std::getline(file, word, '\0');) {
      if (word == argument) return ProcessAlive(std::stoll(name));
    }
  }
  return false;
}

std::vector<std::string> BoundLocalSockets(const std::string& prefix) {
  std::vector<std::string> paths;
  for (BoundSocket& socket : BoundSocketTable(prefix)) paths.push_back(std::move(socket.path));
  return paths;
}

std::vector<std::string> LocalSocketsHeldBy(ProcessId process, const std::string& prefix) {
  if (process <= 0) return {};
  // The process's socket inodes, then the paths the system lists for them.
  const std::string fd_folder = "/proc/" + std::to_string(process) + "/fd/";
  std::vector<std::string> inodes;
  for (const std::string& name : Names(fd_folder)) {
    char target[256];
    // readlink adds no final zero, so the text is built from the returned size.
    const ssize_t size = readlink((fd_folder + name).c_str(), target, sizeof target - 1);
    if (size <= 0) continue;
    const std::string link(target, static_cast<std::size_t>(size));
    if (link.rfind("socket:[", 0) == 0 && link.back() == ']') {
      // "socket:[12345]" has 14 characters: 8 go from the front and the bracket from the end,
      // leaving the 5 of "12345".
      inodes.push_back(link.substr(8, link.size() - 9));
    }
  }
  std::vector<std::string> paths;
  // Walking the table, not the inodes, keeps the order of BoundLocalSockets.
  for (BoundSocket& socket : BoundSocketTable(prefix)) {
    if (std::find(inodes.begin(), inodes.end(), socket.inode) != inodes.end()) {
      paths.push_back(std::move(socket.path));
    }
  }
  return paths;
}

void IgnoreWriteSignals() {
  // A second pass would save SIG_IGN over the inherited dispositions.
  if (g_ignored) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kWriteSignals); ++i) {
    sigaction(kWriteSignals[i], &ignore, &g_inherited[i]);
  }
  g_ignored = true;
}

void RestoreWriteSignals() {
  if (!g_ignored) return;
  for (std::size_t i = 0; i < std::size(kWriteSignals); ++i) {
    sigaction(kWriteSignals[i], &g_inherited[i], nullptr);
  }
}

}  // namespace ormi
