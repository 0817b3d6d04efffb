/*
 * Keeps the state and the checks of a replacement here and leaves creating and committing the
 * temporary file to the posix helpers. Between Begin and Commit no descriptor is held, just the
 * path, because the writer opens the file itself. Commit verifies the reopened file through one
 * descriptor and passes that same descriptor on. committed_ is set after success, and until then
 * the destructor unlinks the temporary file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/posix_files.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The first bytes of the file open at `fd`, up to `count`.
std::string LeadingBytes(int fd, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    // pread takes its own offset and leaves the file position at the start for whatever uses the
    // descriptor next.
    const ssize_t n = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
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
      // Device and inode identify the file and stat follows links, so a symbolic or hard link to a
      // kept file is refused too. A kept path that does not exist is passed over.
      if (::stat(NativePath(file).c_str(), &other) == 0 && other.st_dev == existing.st_dev &&
          other.st_ino == existing.st_ino) {
        return nullptr;
      }
    }
  }
  posix::Temporary temporary = posix::CreateTemporaryBeside(native);
  if (temporary.fd < 0) return nullptr;
  ::close(temporary.fd);
  return std::unique_ptr<FileReplacement>(new FileReplacement(native, std::move(temporary.path)));
}

bool FileReplacement::Commit(std::string_view signature) {
  if (committed_) return false;
  // The writer may have replaced the temporary file rather than filled it:
  // it is opened again by name, and must still be a regular file.
  const int fd = ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A file shorter than the signature yields a shorter string and is refused like one with other
  // leading bytes.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      LeadingBytes(fd, signature.size()) != signature) {
    ::close(fd);
    return false;
  }
  if (!posix::CommitTemporary(fd, temporary_, target_, posix::ModeReplacing(target_))) return false;
  committed_ = true;
  return true;
}

}  // namespace ormi
