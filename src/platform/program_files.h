// Where programs and their files are on this machine: the folder of the
// running binary, and a program looked up on PATH. Used to find ORMI's own
// modules beside or below its binary and the office a run starts, both at run
// time, so that a binary built on one machine runs where things live elsewhere.
#pragma once

#include <string>

namespace ormi {

// The folder holding the running binary (symlinks followed), or empty.
std::string FolderOfRunningBinary();

// True for an existing regular file that this process may execute.
bool IsExecutableFile(const std::string& path);

// The real path (every symlink followed) of the first executable file named
// `name` in the folders of `path_variable` (a PATH value, folders separated by
// ':'), or empty when none holds one.
std::string FindProgramOnPath(const std::string& name, const std::string& path_variable);

// The real path of `path` (every symlink followed), or empty when it does not
// exist.
std::string RealPath(const std::string& path);

}  // namespace ormi
