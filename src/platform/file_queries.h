// What ORMI asks the system about files and folders besides their content
// (platform/file_system.h): a file's size, the facts of a folder entry, the
// names in a folder, removing a file, a path made absolute; and about the run's
// surroundings: the machine's name and the environment. Paths are native
// (platform/file_system.h's NativePath). One implementation per operating
// system; nothing of the system's own types shows here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ormi {

// The size in bytes of the file `path` names (a link followed); none when the
// system cannot tell it.
std::optional<std::uint64_t> FileSize(const std::string& path);

// What the leftovers' clean-up asks of a folder entry, the entry itself (a
// link not followed).
struct EntryFacts {
  bool regular = false;                   // a regular file
  bool local_socket = false;              // a local (Unix domain) socket
  bool owned_by_this_user = false;        // its owner is the user ORMI runs as
  std::int64_t modified_seconds = 0;      // last modification, seconds of the epoch
  std::int64_t modified_nanoseconds = 0;  // and the nanoseconds past them
};
// None when the entry cannot be examined (gone, no permission).
std::optional<EntryFacts> FactsOfEntry(const std::string& path);

// The names in `folder` ("" is the working folder), without "." and "..", in
// the order the system gives them; none when it cannot be read.
std::vector<std::string> FolderEntryNames(const std::string& folder);

// Makes the folder `path` and the folders above it that are missing; false
// when it is not a folder afterwards.
bool CreateFolderPath(const std::string& path);

// Removes the file (or link) `path`; false when it is not removed.
bool RemoveFile(const std::string& path);

// `path` made absolute against the working folder, "." and ".." taken out as
// written (links are not resolved); none when the working folder is unknown.
std::optional<std::string> AbsolutePath(const std::string& path);

// This machine's name; empty when the system does not tell it.
std::string HostName();

// The value of the environment variable `name`; none when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace ormi
