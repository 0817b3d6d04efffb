/*
 * Tells whether a process still runs by probing it with signal 0, then reading its state from
 * /proc so that a zombie counts as ended.
 */
#include "platform/process.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace ormi {

bool ProcessAlive(pid_t pid) {
  if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  std::size_t end = line.rfind(')');
  return end == std::string::npos || end + 2 >= line.size() || line[end + 2] != 'Z';
}

}  // namespace ormi
