// The POSIX steps the file service and FileReplacement share, so that every
// file ORMI replaces is written, flushed and renamed the same way. Internal to
// the platform layer's POSIX implementation: nothing above it includes this.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace ormi::posix {

// "<path>: <the system's reason for errno `error`>".
std::string Reason(const std::string& path, int error);

// Writes all of `bytes` to `fd`, however many writes it takes.
FileStatus WriteAll(int fd, std::string_view bytes, const std::string& path);

// The mode a file replacing `target` gets: the target's own when it is a
// regular file, otherwise that of a new file (0666 without the umask).
mode_t ModeReplacing(const std::string& target);

// Success when `target` may be replaced: it is missing or a regular file (a
// link is followed). A device, a FIFO or a folder is never replaced.
FileStatus Replaceable(const std::string& target);

// A temporary file beside `target` (TemporaryPatternBeside), created empty and
// open at `fd`, after the stale ones of ended runs were removed; fd is -1 and
// `error` says why when it cannot be made or `target` is not Replaceable.
struct Temporary {
  int fd = -1;
  std::string path;
  std::string error;
};
Temporary CreateTemporaryBeside(const std::string& target);

// Gives the temporary file open at `fd` the owner and group of the target it
// replaces, as far as the process may, and the mode `mode`, flushes it to disk,
// closes it and renames it over `target`, then flushes the folder (unless
// `flush_folder` is false: the caller flushes it later, FlushFolderOf). On
// failure the temporary file is removed and the target is as it was. Closes
// `fd` either way.
FileStatus CommitTemporary(int fd, const std::string& temporary, const std::string& target,
                           mode_t mode, bool flush_folder = true);

// Flushes to disk the folder that holds `path`, so that the renames made in it
// survive a crash. Never fails.
void FlushFolderOf(const std::string& path);

}  // namespace ormi::posix
