#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace ormi {

namespace posix {

std::string Reason(const std::string& path, int error) {
  return (path.empty() ? std::string("\"\"") : path) + ": " + std::strerror(error);
}

FileStatus WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatus::Failed(Reason(path, errno));
    if (n == 0) return FileStatus::Failed(Reason(path, EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

mode_t ModeReplacing(const std::string& target) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

FileStatus Replaceable(const std::string& target) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) != 0) {
    if (errno == ENOENT) return {};
    return FileStatus::Failed(Reason(target, errno));
  }
  if (!S_ISREG(existing.st_mode)) return FileStatus::Failed(target + ": not a regular file");
  return {};
}

Temporary CreateTemporaryBeside(const std::string& target) {
  Temporary temporary;
  if (FileStatus replaceable = Replaceable(target); !replaceable) {
    temporary.error = replaceable.error;
    return temporary;
  }
  RemoveStaleTemporaries(target);
  temporary.path = TemporaryPatternBeside(target);
  temporary.fd = ::mkostemp(temporary.path.data(), O_CLOEXEC);
  if (temporary.fd < 0) temporary.error = Reason(temporary.path, errno);
  return temporary;
}

void FlushFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

namespace {

// The owner and group of the regular file at `target` for the file open at
// `fd` that replaces it, as far as the process may give them: its group when
// it belongs to it, both when it may change owners. The mode is set after,
// as a change of owner may clear its set-id bits.
void KeepOwnership(int fd, const std::string& target) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
}

}  // namespace

FileStatus CommitTemporary(int fd, const std::string& temporary, const std::string& target,
                           mode_t mode, bool flush_folder) {
  FileStatus status;
  KeepOwnership(fd, target);
  if (::fchmod(fd, mode) != 0) status = FileStatus::Failed(Reason(temporary, errno));
  if (status && ::fsync(fd) != 0) status = FileStatus::Failed(Reason(temporary, errno));
  if (::close(fd) != 0 && status) status = FileStatus::Failed(Reason(temporary, errno));
  // The target may have become something else since the temporary was made.
  if (status) status = Replaceable(target);
  if (status && std::rename(temporary.c_str(), target.c_str()) != 0) {
    status = FileStatus::Failed(Reason(target, errno));
  }
  if (!status) {
    ::unlink(temporary.c_str());
    return status;
  }
  if (flush_folder) FlushFolderOf(target);
  return status;
}

}  // namespace posix

namespace {

class PosixAppendFile : public AppendFile {
 public:
  PosixAppendFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixAppendFile() override { ::close(fd_); }

  FileStatus Append(std::string_view bytes) override {
    // One write: O_APPEND puts it at the end whole. A write cut short (a full
    // disk) is reported, not completed, so the rest never lands after another
    // writer's line, and what it wrote is taken back.
    for (;;) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FileStatus::Failed(posix::Reason(path_, errno));
      if (static_cast<std::size_t>(n) != bytes.size()) {
        TakeBack(n);
        return FileStatus::Failed(path_ + ": line cut short after " + std::to_string(n) + " of " +
                                  std::to_string(bytes.size()) + " bytes");
      }
      return {};
    }
  }

 private:
  // Cuts the file back to where the last write began, so that it ends with
  // its last whole line; not when another writer has added to it since.
  void TakeBack(ssize_t written) {
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    struct stat st;
    if (written <= 0 || end < written || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != end) {
      return;
    }
    if (::ftruncate(fd_, end - written) == 0) ::lseek(fd_, end - written, SEEK_SET);
  }

  int fd_;
  std::string path_;
};

class PosixStagedCopy : public StagedCopy {
 public:
  PosixStagedCopy(posix::Temporary temporary, std::string target, std::string bytes)
      : temporary_(std::move(temporary)), target_(std::move(target)), bytes_(std::move(bytes)) {}
  ~PosixStagedCopy() override {
    if (temporary_.fd >= 0) {
      (void)posix::CommitTemporary(temporary_.fd, temporary_.path, target_,
                                   posix::ModeReplacing(target_));
    }
  }

  const std::string& Bytes() const override { return bytes_; }

  FileStatus Replace(std::string_view bytes) override {
    if (temporary_.fd < 0) return FileStatus::Failed(target_ + ": no copy to replace");
    FileStatus status = Rewrite(bytes);
    if (!status) {
      if (!Rewrite(bytes_)) {
        // The copy cannot be had back in its temporary file: it is written
        // in the target's place as a copy would be, and the temporary goes.
        ::close(temporary_.fd);
        ::unlink(temporary_.path.c_str());
        temporary_.fd = -1;
        (void)PutInPlace(bytes_);
      }
      return status;
    }
    const int fd = temporary_.fd;
    temporary_.fd = -1;
    status = posix::CommitTemporary(fd, temporary_.path, target_, posix::ModeReplacing(target_));
    // The temporary file is gone: the copy goes in the target's place.
    if (!status) (void)PutInPlace(bytes_);
    return status;
  }

 private:
  FileStatus Rewrite(std::string_view bytes) {
    if (::ftruncate(temporary_.fd, 0) != 0 || ::lseek(temporary_.fd, 0, SEEK_SET) != 0) {
      return FileStatus::Failed(posix::Reason(temporary_.path, errno));
    }
    return posix::WriteAll(temporary_.fd, bytes, temporary_.path);
  }

  FileStatus PutInPlace(std::string_view bytes);

  posix::Temporary temporary_;
  std::string target_;
  std::string bytes_;
};

// The copy over a file that existed, renamed in its place already; only the
// flush of the folder waits, for the save, whose own flush makes both renames
// durable, or for the end of the run.
class PosixPlacedCopy : public StagedCopy {
 public:
  PosixPlacedCopy(std::string target, std::string bytes)
      : target_(std::move(target)), bytes_(std::move(bytes)) {}
  ~PosixPlacedCopy() override {
    if (!flushed_) posix::FlushFolderOf(target_);
  }

  const std::string& Bytes() const override { return bytes_; }

  FileStatus Replace(std::string_view bytes) override;

 private:
  std::string target_;
  std::string bytes_;
  bool flushed_ = false;
};

class PosixFileSystem : public FileSystem {
 public:
  bool FileExists(const std::u16string& path) override {
    struct stat st;
    return !path.empty() && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool SameFile(const std::u16string& a, const std::u16string& b) override {
    struct stat first, second;
    return !a.empty() && !b.empty() && ::stat(NativePath(a).c_str(), &first) == 0 &&
           ::stat(NativePath(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
  }

  FileContent ReadFile(const std::u16string& path, std::uint64_t max_size) override {
    const std::string native = NativePath(path);
    FileContent content;
    // Non-blocking, so that a FIFO without a writer does not hold the run:
    // what was opened is told from the descriptor below.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      content.error = posix::Reason(native, errno);
      return content;
    }
    content = ReadOpenFile(fd, native, max_size);
    ::close(fd);
    return content;
  }

  FileStatus WriteFile(const std::u16string& path, std::string_view bytes) override {
    const std::string target = NativePath(path);
    posix::Temporary temporary = posix::CreateTemporaryBeside(target);
    if (temporary.fd < 0) return FileStatus::Failed(temporary.error);
    FileStatus status = posix::WriteAll(temporary.fd, bytes, temporary.path);
    if (!status) {
      ::close(temporary.fd);
      ::unlink(temporary.path.c_str());
      return status;
    }
    return posix::CommitTemporary(temporary.fd, temporary.path, target,
                                  posix::ModeReplacing(target));
  }

  FileStatus CopyFile(const std::u16string& from, const std::u16string& to) override {
    return Copy(NativePath(from), NativePath(to), true, nullptr);
  }

  // CopyFile, with the folder flushed after the rename or not; the bytes
  // copied are kept in `copied` when it is given.
  FileStatus Copy(const std::string& source, const std::string& target, bool flush_folder,
                  std::string* copied) {
    const int in =
        ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);  // as ReadFile
    if (in < 0) return FileStatus::Failed(posix::Reason(source, errno));
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(in);
      return FileStatus::Failed(source + ": not a regular file");
    }
    // A file is not copied onto itself: the template would then be the
    // document that the run changes.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && existing.st_dev == st.st_dev &&
        existing.st_ino == st.st_ino) {
      ::close(in);
      return FileStatus::Failed(target + ": the same file as " + source);
    }
    posix::Temporary temporary = posix::CreateTemporaryBeside(target);
    if (temporary.fd < 0) {
      ::close(in);
      return FileStatus::Failed(temporary.error);
    }
    FileStatus status;
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) status = FileStatus::Failed(posix::Reason(source, errno));
      if (n <= 0) break;
      if (copied != nullptr) copied->append(buffer, static_cast<std::size_t>(n));
      status = posix::WriteAll(temporary.fd, std::string_view(buffer, static_cast<std::size_t>(n)),
                               temporary.path);
      if (!status) break;
    }
    ::close(in);
    if (!status) {
      ::close(temporary.fd);
      ::unlink(temporary.path.c_str());
      return status;
    }
    return posix::CommitTemporary(temporary.fd, temporary.path, target,
                                  posix::ModeReplacing(target), flush_folder);
  }

  std::unique_ptr<StagedCopy> StageCopy(const std::u16string& from,
                                        const std::u16string& to) override {
    const std::string target = NativePath(to);
    if (target.empty()) return nullptr;
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0) {
      // An existing file gets the copy at once, as CopyFile makes it, but for
      // the flush of its folder; anything else there is left to CopyFile.
      if (!S_ISREG(existing.st_mode)) return nullptr;
      std::string copied;
      if (!Copy(NativePath(from), target, false, &copied)) return nullptr;
      return std::make_unique<PosixPlacedCopy>(target, std::move(copied));
    }
    if (errno != ENOENT) return nullptr;
    FileContent content = ReadFile(from, kAnySize);
    if (!content) return nullptr;
    posix::Temporary temporary = posix::CreateTemporaryBeside(target);
    if (temporary.fd < 0) return nullptr;
    if (!posix::WriteAll(temporary.fd, content.bytes, temporary.path)) {
      ::close(temporary.fd);
      ::unlink(temporary.path.c_str());
      return nullptr;
    }
    return std::make_unique<PosixStagedCopy>(std::move(temporary), target,
                                             std::move(content.bytes));
  }

  OpenedAppendFile OpenForAppend(const std::u16string& path, bool truncate) override {
    const std::string native = NativePath(path);
    // Not blocking: a FIFO no one reads fails the open instead of waiting for
    // a reader. Emptied only once it is known to be a regular file. Appending
    // when emptied too, so that what another run adds meanwhile is not
    // written over.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_APPEND;
    const int fd = ::open(native.c_str(), flags, 0666);
    OpenedAppendFile opened;
    if (fd < 0) {
      opened.error = posix::Reason(native, errno);
      return opened;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      opened.error = posix::Reason(native, errno);
    } else if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
      opened.error = native + ": not a regular file";
    } else if (truncate && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
      opened.error = posix::Reason(native, errno);
    } else if (const int status = ::fcntl(fd, F_GETFL);
               status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
      opened.error = posix::Reason(native, errno);
    }
    if (!opened.error.empty()) {
      ::close(fd);
      return opened;
    }
    opened.file = std::make_unique<PosixAppendFile>(fd, native);
    return opened;
  }

 private:
  static FileContent ReadOpenFile(int fd, const std::string& path, std::uint64_t max_size) {
    FileContent content;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      content.error = posix::Reason(path, errno);
      return content;
    }
    if (!S_ISREG(st.st_mode)) {
      content.error = path + ": not a regular file";
      return content;
    }
    const auto too_large = [&] {
      content.bytes.clear();
      content.error = path + ": larger than " + std::to_string(max_size) + " bytes";
      return content;
    };
    if (static_cast<std::uint64_t>(st.st_size) > max_size) return too_large();
    // Read straight into a string of the file's size and one byte more, so
    // that the end shows without a second buffer; a file still growing makes
    // the string double.
    std::string& bytes = content.bytes;
    std::size_t used = 0;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
      if (used == bytes.size()) {
        if (used > max_size) return too_large();
        bytes.resize(bytes.size() * 2);
      }
      const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.clear();
        content.error = posix::Reason(path, errno);
        return content;
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    if (used > max_size) return too_large();
    bytes.resize(used);
    return content;
  }
};

FileStatus PosixStagedCopy::PutInPlace(std::string_view bytes) {
  return PosixFileSystem().WriteFile(Utf16FromUtf8(target_), bytes);
}

// Written as WriteFile writes, the folder flushed after the rename; on
// failure the copy stays in place.
FileStatus PosixPlacedCopy::Replace(std::string_view bytes) {
  FileStatus written = PosixFileSystem().WriteFile(Utf16FromUtf8(target_), bytes);
  if (written) flushed_ = true;
  return written;
}

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() { return std::make_unique<PosixFileSystem>(); }

std::string NativePath(const std::u16string& path) { return Utf8FromUtf16(path); }

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

namespace {

// A left-over temporary file is removed only this long after its last write.
constexpr std::time_t kStaleSeconds = 10 * 60;

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder.empty()) folder = "/";
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.ormi-": what every temporary file beside a target called `name`
// begins with. A name too long to leave room for the rest within the longest
// file name (a process id of up to ten digits and "-XXXXXX") is shortened, at
// the start of a UTF-8 character; two such names that begin alike then share
// their temporaries' prefix, and mkstemp keeps the files apart.
std::string TemporaryPrefix(const std::string& name) {
  // The longest file name, 255 bytes, less ".", ".ormi-", ten digits and
  // "-XXXXXX".
  constexpr std::size_t kRoom = 255 - 1 - 6 - 10 - 7;
  std::size_t kept = name.size();
  if (kept > kRoom) {
    kept = kRoom;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  }
  return "." + name.substr(0, kept) + ".ormi-";
}

}  // namespace

std::string TemporaryPatternBeside(const std::string& target) {
  std::string folder, name;
  SplitPath(target, folder, name);
  return folder + "/" + TemporaryPrefix(name) + std::to_string(::getpid()) + "-XXXXXX";
}

namespace {

// How long a folder's listing of temporaries is reused once listings are
// reused (ReuseFolderListings).
constexpr std::time_t kListingSeconds = 60;

std::mutex listing_mutex;
bool reuse_listings = false;
struct Listing {
  std::time_t made = 0;
  std::vector<std::string> names;  // of the temporaries in the folder then
};
std::map<std::string, Listing> listings;

// The names in `folder` that may be temporary files of ours: "." at the
// start, ".ormi-" within.
std::vector<std::string> ListTemporaries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' && std::strstr(entry->d_name, ".ormi-") != nullptr) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

// The names in `folder` that begin with `prefix`: listed now, or taken from a
// listing made less than kListingSeconds ago when listings are reused.
std::vector<std::string> TemporariesWithPrefix(const std::string& folder, const std::string& prefix,
                                               std::time_t now) {
  std::vector<std::string> names;
  const auto keep = [&](const std::vector<std::string>& listed) {
    for (const std::string& file : listed) {
      if (file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0) {
        names.push_back(file);
      }
    }
  };
  std::lock_guard<std::mutex> lock(listing_mutex);
  if (!reuse_listings) {
    keep(ListTemporaries(folder));
    return names;
  }
  Listing& listing = listings[folder];
  if (listing.made == 0 || now - listing.made >= kListingSeconds || now < listing.made) {
    listing.names = ListTemporaries(folder);
    listing.made = now;
  }
  keep(listing.names);
  return names;
}

}  // namespace

void ReuseFolderListings(bool reuse) {
  std::lock_guard<std::mutex> lock(listing_mutex);
  reuse_listings = reuse;
  listings.clear();
}

void RemoveStaleTemporaries(const std::string& target) {
  std::string folder, name;
  SplitPath(target, folder, name);
  const std::string prefix = TemporaryPrefix(name);
  const std::time_t now = std::time(nullptr);
  for (const std::string& file : TemporariesWithPrefix(folder, prefix, now)) {
    // "<pid>-XXXXXX": the writer's process id, then six characters of mkstemp.
    const std::string rest = file.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.size() != dash + 7 || dash > 9) continue;
    if (rest.find_first_not_of("0123456789") != dash) continue;
    const ProcessId pid = std::stoll(rest.substr(0, dash));
    if (pid == ThisProcessId() || ProcessAlive(pid)) continue;
    const std::string path = folder + "/" + file;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < kStaleSeconds) continue;
    ::unlink(path.c_str());
  }
}

}  // namespace ormi
