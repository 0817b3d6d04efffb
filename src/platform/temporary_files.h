// ORMI's own temporary folders and files in the system's temporary folder
// (TMPDIR, else /tmp). A private folder (only this user may enter it) is named
// "ormi-<kind>-<process id>-<random>" after the process that made it, so that a
// later run tells the folders that a killed run left behind from those of runs
// still under way, and removes them. Its maker removes it when done. Paths are
// UTF-16, as everywhere in the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace ormi {

// The system's temporary folder: TMPDIR when it names a folder, else /tmp.
std::u16string TemporaryFolder();

// Creates "<TemporaryFolder()>/ormi-<kind>-<this process's id>-XXXXXX", for
// this user alone; nothing when it cannot be made.
std::optional<std::u16string> CreatePrivateFolder(std::u16string_view kind);

// The process that made the private folder of `kind` whose name (without the
// folders above it) is `name`; 0 when the name is not of that form.
ProcessId PrivateFolderMaker(std::u16string_view name, std::u16string_view kind);

// The private folders of `kind` in TemporaryFolder() whose process has ended
// (folders only; a name of another form is never one of them).
std::vector<std::u16string> AbandonedPrivateFolders(std::u16string_view kind);

// Removes the private folders of `kind` whose process has ended, with all
// they hold.
void RemoveAbandonedPrivateFolders(std::u16string_view kind);

// Removes a folder and all it holds, with one descriptor open at a time;
// symbolic links inside are removed, never followed. Throws nothing but
// std::bad_alloc, when no memory is left for the names.
void RemoveFolderTree(const std::u16string& folder);

// A file descriptor held back, so that a step taken later at the limit of
// open descriptors (the removal of a private folder) can still open one:
// Release() gives it back just before that step, and destroying it does too.
// Nothing is held where the system has no such limit.
class ReservedDescriptor {
 public:
  ReservedDescriptor();
  ~ReservedDescriptor() { Release(); }
  ReservedDescriptor(const ReservedDescriptor&) = delete;
  ReservedDescriptor& operator=(const ReservedDescriptor&) = delete;
  // False when none could be taken (the limit was reached already).
  bool Held() const;
  void Release();

 private:
  int descriptor_ = -1;
};

// Creates an empty file "<stem>-XXXXXX<extension>" in TemporaryFolder() that
// only this user may read, and gives its path; nothing when it cannot be made.
// The file is not removed: it is for another program to open after ORMI ends.
std::optional<std::u16string> CreateTemporaryFile(std::u16string_view stem,
                                                  std::u16string_view extension);

}  // namespace ormi
