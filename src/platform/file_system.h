// The file service: every file operation ORMI makes on the documents, the job
// file and the log, behind one small interface so that tests put an in-memory
// or failing version in its place (platform/fakes.h). One implementation per
// operating system; paths are UTF-16 inside the program, and nothing of the
// system's own types shows here. A failure keeps its reason, naming the file
// and the system's words ("/x/out.docx: No space left on device"), for the line
// that goes to standard error beside the run's message (platform/diagnostics.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ormi {

// The outcome of a file operation: success, or the reason it failed.
struct FileStatus {
  std::string error;  // empty on success

  static FileStatus Failed(std::string reason) { return FileStatus{std::move(reason)}; }
  bool Ok() const { return error.empty(); }
  explicit operator bool() const { return Ok(); }
};

// A whole file's content, or the reason it could not be read.
struct FileContent {
  std::string bytes;
  std::string error;  // empty when `bytes` is the file's content

  bool Ok() const { return error.empty(); }
  explicit operator bool() const { return Ok(); }
};

// A file opened to take lines at its end: the processing log. Owns the open
// file; destroying it closes the file.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Adds `bytes` at the end of the file in one write, so that a line is in the
  // file whole or not at all, whoever else appends to it.
  virtual FileStatus Append(std::string_view bytes) = 0;
};

// An AppendFile, or the reason it could not be opened.
struct OpenedAppendFile {
  std::unique_ptr<AppendFile> file;
  std::string error;
};

// No limit on the size of a file read.
inline constexpr std::uint64_t kAnySize = ~std::uint64_t{0};

// The copy of a file made for a target until the target's content is final
// (FileSystem::StageCopy): for a target that did not exist, kept in a
// temporary file beside it; over one that existed, in its place already, with
// only the flush of its folder still to come. Destroying it without a
// successful Replace leaves the copy in the target's place as CopyFile would
// have: flushed to disk, renamed over it, the folder flushed.
class StagedCopy {
 public:
  virtual ~StagedCopy() = default;
  // The copied bytes.
  virtual const std::string& Bytes() const = 0;
  // Writes `bytes` over the copy, flushes the file and renames it over the
  // target as WriteFile writes it. On failure the copy is back in the
  // temporary file (or, when that cannot be, in the target's place) and the
  // reason is returned. After success the object has nothing more to do.
  virtual FileStatus Replace(std::string_view bytes) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True for an existing regular file (a folder is not a file).
  virtual bool FileExists(const std::u16string& path) = 0;
  // True when both paths name one existing file, however each is spelt
  // (another folder name, "./", a link).
  virtual bool SameFile(const std::u16string& a, const std::u16string& b) = 0;
  // The whole content of a regular file, refused when it holds more than
  // `max_size` bytes. Anything else (a FIFO, a device, a folder) is refused at
  // once, never waited on.
  virtual FileContent ReadFile(const std::u16string& path, std::uint64_t max_size = kAnySize) = 0;
  // Makes `bytes` the content of `path`, atomically: they are written to a
  // temporary file beside it, flushed to disk and renamed over it, so the
  // target is as it was or whole. Only a regular file, or a missing one, is
  // replaced. An existing target keeps its mode, and its owner and group as
  // far as the process may give them; a new one gets the mode of a new file
  // (0666 without the umask).
  virtual FileStatus WriteFile(const std::u16string& path, std::string_view bytes) = 0;
  // Copies the regular file `from` over `to` as WriteFile writes. A file is
  // never copied onto itself.
  virtual FileStatus CopyFile(const std::u16string& from, const std::u16string& to) = 0;
  // A copy of the regular file `from` for `to` that waits for the final
  // content (StagedCopy). When nothing is at `to`, the copy stays in a
  // temporary file beside `to` until it is replaced by the final content or
  // put in place as it is: one new file where a copy and a later WriteFile
  // make two, and one flush to disk of each. Meanwhile `to` is still missing,
  // so a process killed then leaves it missing and the temporary file, which a
  // later write to `to` removes as any other. When `to` is a regular file, the
  // copy is made at once as CopyFile makes it, but its folder is flushed only
  // by the write that replaces it (one flush for both renames) or when the
  // object ends: a crash before then may find the earlier file at `to`, never
  // a part of either. Null when `to` is anything else, `from` cannot be read,
  // the copy or its temporary file cannot be made, and where the service
  // cannot stage copies: the caller then copies with CopyFile, which tells why
  // it fails.
  virtual std::unique_ptr<StagedCopy> StageCopy(const std::u16string& from,
                                                const std::u16string& to) {
    (void)from;
    (void)to;
    return nullptr;
  }
  // Opens `path` for appending (created when missing; emptied first when
  // `truncate`). It must be a regular file, or a character device written to
  // on purpose (/dev/null); a FIFO is refused at once, never waited on.
  virtual OpenedAppendFile OpenForAppend(const std::u16string& path, bool truncate) = 0;
};

// The file service of this operating system.
std::unique_ptr<FileSystem> CreateFileSystem();

// The path as the operating system takes it.
std::string NativePath(const std::u16string& path);

// The file name of a native path, after its folder: after the last '/' (on
// Windows also '\\' and a drive's ':').
std::string FileNameOf(const std::string& path);

// A mkstemp pattern for a temporary file beside `target` (native path), in its
// folder, that names the process writing it: ".<name>.ormi-<pid>-XXXXXX". A
// file is written there in full and then renamed over the target, so the
// target is never half written; a killed process leaves the temporary file.
std::string TemporaryPatternBeside(const std::string& target);

// Removes the temporary files that processes no longer running left beside
// `target`, once they are old enough that no other machine sharing the folder
// can still be writing them. Never fails.
void RemoveStaleTemporaries(const std::string& target);

// With `reuse`, RemoveStaleTemporaries looks for them in a listing of the
// folder made up to a minute before, not in a new one for every file: for a
// process that writes many files into one folder (ormi --batch), where listing
// a folder of thousands of outputs for each of them costs more than the rest
// of the writing. A temporary is removed only ten minutes after its last
// write, so one old enough now was already in the folder then; one that was
// put there since with an older time (copied with its times kept) is found at
// the next listing. Without it, as at the start, every call lists the folder.
void ReuseFolderListings(bool reuse);

}  // namespace ormi
