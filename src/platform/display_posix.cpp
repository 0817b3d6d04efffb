/*
 * Chooses the run's display and tells whether an X display can be reached; only a local one is
 * tested by connecting, a name with a host in front counts as reachable.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display.h"
#include "platform/fltk_display.h"

namespace ormi {

std::unique_ptr<Display> CreateDisplay() {
  if (auto display = CreateFltkDisplay()) return display;
  return CreateStderrDisplay();
}

bool DisplayAvailable() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  // A local display ":N" or ":N.S" is reachable when its socket accepts.
  if (display[0] != ':') return true;
  std::string number(display + 1);
  // "0.1" becomes "0"; without a dot the whole text stays.
  number = number.substr(0, number.find('.'));
  std::string path = "/tmp/.X11-unix/X" + number;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte less than the array, so the zeroed address keeps its terminating null.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool reachable = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return reachable;
}

}  // namespace ormi
