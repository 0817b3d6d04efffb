/*
 * Checks for, copies and reads files with POSIX calls, and names and clears the temporary files
 * used for replacing a target. CopyFile writes to a temporary file beside the target and renames
 * it at the end, so a failed copy leaves the target as it was. TemporaryPatternBeside and
 * RemoveStaleTemporaries depend on one name format, which carries the process id: a change to one
 * must be made in the other. PosixFileSystem holds no state of its own.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/process.h"
#include "platform/text.h"

namespace ormi {
namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  // write may take less than it is given, so the pointer and the remaining size move on by n; a
  // call that a signal interrupted before any byte went out is repeated.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class PosixFileSystem : public FileSystem {
 public:
  bool FileExists(const std::u16string& path) override {
    struct stat st;
    return !path.empty() && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool CopyFile(const std::u16string& from, const std::u16string& to) override {
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(in);
      return false;
    }
    // A file is not copied onto itself: the template would then be the
    // document that the run changes.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && existing.st_dev == st.st_dev &&
        existing.st_ino == st.st_ino) {
      ::close(in);
      return false;
    }
    RemoveStaleTemporaries(target);
    std::string temp = TemporaryPatternBeside(target);
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
      ::close(in);
      return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) {
        ok = false;
        break;
      }
    }
    ::close(in);
    // The execute bits are dropped and the rest is kept: a source of 0755 gives a copy of 0644.
    ok = ok && ::fchmod(out, st.st_mode & 07777 & ~0111) == 0;
    ok = ok && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
  }

  std::optional<std::string> ReadFile(const std::u16string& path) override {
    int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return std::nullopt;
    }
    // Read straight into a string of the file's size and one byte more, so
    // that the end shows without a second buffer; a file still growing makes
    // the string double.
    std::string content;
    std::size_t used = 0;
    // A file of 5 bytes gets 6: the first read brings 5, the second has room for 1 and returns 0,
    // which is the end. The extra byte also keeps the size above zero, so that doubling works for
    // an empty file.
    content.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
      if (used == content.size()) content.resize(content.size() * 2);
      ssize_t n = ::read(fd, content.data() + used, content.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(used);
    return content;
  }
};

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() { return std::make_unique<PosixFileSystem>(); }

std::string NativePath(const std::u16string& path) { return Utf8FromUtf16(path); }

namespace {

// A left-over temporary file is removed only this long after its last write.
constexpr std::time_t kStaleSeconds = 10 * 60;

// out.pdf gives "." and out.pdf; /out.pdf leaves an empty folder, which is turned into "/".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder.empty()) folder = "/";
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TemporaryPatternBeside(const std::string& target) {
  std::string folder, name;
  SplitPath(target, folder, name);
  // For /a/out.pdf and process 123 this is /a/.out.pdf.ormi-123-XXXXXX; mkostemp needs the six Xs
  // at the end.
  return folder + "/." + name + ".ormi-" + std::to_string(::getpid()) + "-XXXXXX";
}

void RemoveStaleTemporaries(const std::string& target) {
  std::string folder, name;
  SplitPath(target, folder, name);
  const std::string prefix = "." + name + ".ormi-";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string file = entry->d_name;
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>-XXXXXX": the writer's process id, then six characters of mkstemp.
    const std::string rest = file.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    // In 123-abcdef the dash is at 3 and the length is 10, which is 3 + 7. At most nine digits are
    // taken, so the number stays within 999999999 and fits a 32-bit pid_t.
    if (dash == 0 || dash == std::string::npos || rest.size() != dash + 7 || dash > 9) continue;
    if (rest.find_first_not_of("0123456789") != dash) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    // This process may have another replacement under way, so its own files are left alone
    // whatever their age.
    if (pid == ::getpid() || ProcessAlive(pid)) continue;
    const std::string path = folder + "/" + file;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A file last written 599 seconds ago stays, one of 600 goes.
    if (now - st.st_mtime < kStaleSeconds) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace ormi
