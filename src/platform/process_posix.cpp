#include <signal.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/process.h"

namespace ormi {

namespace {

constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
struct sigaction g_inherited[std::size(kWriteSignals)];
bool g_ignored = false;

}  // namespace

bool ProcessAlive(pid_t pid) {
  if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  std::size_t end = line.rfind(')');
  return end == std::string::npos || end + 2 >= line.size() || line[end + 2] != 'Z';
}

void IgnoreWriteSignals() {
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
