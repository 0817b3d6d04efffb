// A file that another writer fills before it takes the place of its target:
// for content ORMI does not write itself, such as a PDF that the office
// exports. The writer is given the path of a temporary file beside the target
// (TemporaryPatternBeside); Commit() makes that file durable and renames it
// over the target. The target is never half written: until the rename it is
// as it was, after it the whole new file. The object owns the temporary file
// and removes it unless Commit() renamed it; a killed process leaves it to
// RemoveStaleTemporaries().
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace ormi {

class FileReplacement {
 public:
  // Creates the empty temporary file beside `target`, after removing the
  // stale ones of ended runs. Nothing when the folder cannot be written, or
  // when `target` names one of the files `kept` (the same file, under any of
  // its names), which must never be replaced.
  static std::unique_ptr<FileReplacement> Begin(const std::u16string& target,
                                                std::initializer_list<std::u16string> kept = {});
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::u16string& TemporaryPath() const { return temporary_path_; }
  // Renames the temporary file over the target once it is a regular file
  // that begins with `signature`, flushed to disk, with the target's mode (a
  // new target gets the mode a new file gets). False, with the target as it
  // was, when any of that fails.
  bool Commit(std::string_view signature);

 private:
  FileReplacement(std::string target, std::string temporary);

  std::string target_;
  std::string temporary_;
  std::u16string temporary_path_;
  bool committed_ = false;
};

}  // namespace ormi
