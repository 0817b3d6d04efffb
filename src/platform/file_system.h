// The file-system seam: the few file operations ORMI makes, behind a small
// interface so that tests can put a failing or in-memory version in its place.
// Paths are UTF-16 inside the program and UTF-8 on disk.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ormi {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True for an existing regular file (a folder is not a file).
  virtual bool FileExists(const std::u16string& path) = 0;
  // Copies `from` over `to`, replacing an existing target. The copy is written
  // beside the target and renamed over it, so the target is never half written.
  virtual bool CopyFile(const std::u16string& from, const std::u16string& to) = 0;
  // The whole content of a regular file, or nothing when it cannot be read.
  virtual std::optional<std::string> ReadFile(const std::u16string& path) = 0;
};

std::unique_ptr<FileSystem> CreateFileSystem();

// The path as the operating system takes it.
std::string NativePath(const std::u16string& path);

// A mkstemp pattern for a temporary file beside `target` (native path), in its
// folder, that names the process writing it: ".<name>.ormi-<pid>-XXXXXX". A
// file is written there in full and then renamed over the target, so the
// target is never half written; a killed process leaves the temporary file.
std::string TemporaryPatternBeside(const std::string& target);

// Removes the temporary files that processes no longer running left beside
// `target`, once they are old enough that no other machine sharing the folder
// can still be writing them. Never fails.
void RemoveStaleTemporaries(const std::string& target);

}  // namespace ormi
