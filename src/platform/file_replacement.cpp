/*
 * Lets another writer fill a temporary file and then puts it in the place of the target, with
 * POSIX calls. Begin refuses unusable or kept targets, clears stale temporaries, and reserves a
 * name that TemporaryPath hands to the writer. Once the writer is done, Commit checks the leading
 * bytes, sets the mode, flushes and renames. The flag committed_ ties Commit to the destructor:
 * while it is false, the destructor removes the temporary file.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The first bytes of the file open at `fd`, up to `count`.
std::string LeadingBytes(int fd, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  // pread may return less than asked, so it is repeated until count bytes or the end. A file of 3
  // bytes asked for 5 gives a string of 3, which then fails the comparison in Commit.
  while (done < count) {
    const ssize_t n = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

mode_t ModeFor(const std::string& target) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  // umask tells the mask only by setting a new one, so the old one is put back at once; a mask of
  // 022 gives a new target 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename is done by now, so a folder that cannot be opened does not turn Commit into a
  // failure.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileReplacement::FileReplacement(std::string target, std::string temporary)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      temporary_path_(Utf16FromUtf8(temporary_)) {}

FileReplacement::~FileReplacement() {
  if (!committed_) ::unlink(temporary_.c_str());
}

std::unique_ptr<FileReplacement> FileReplacement::Begin(
    const std::u16string& target, std::initializer_list<std::u16string> kept) {
  const std::string native = NativePath(target);
  if (native.empty() || native.back() == '/') return nullptr;
  struct stat existing;
  if (::stat(native.c_str(), &existing) == 0) {
    for (const std::u16string& file : kept) {
      struct stat other;
      if (::stat(NativePath(file).c_str(), &other) == 0 && other.st_dev == existing.st_dev &&
          other.st_ino == existing.st_ino) {
        return nullptr;
      }
    }
  }
  RemoveStaleTemporaries(native);
  std::string temporary = TemporaryPatternBeside(native);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  ::close(fd);
  return std::unique_ptr<FileReplacement>(new FileReplacement(native, std::move(temporary)));
}

bool FileReplacement::Commit(std::string_view signature) {
  if (committed_) return false;
  // The writer may have replaced the temporary file rather than filled it:
  // it is opened again by name, and must still be a regular file.
  const int fd = ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ok = ok && LeadingBytes(fd, signature.size()) == signature;
  // Mode and flush come before the rename, so that the new target appears with its final mode and
  // with its data already on disk.
  ok = ok && ::fchmod(fd, ModeFor(target_)) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) return false;
  committed_ = true;
  SyncFolderOf(target_);
  return true;
}

}  // namespace ormi
