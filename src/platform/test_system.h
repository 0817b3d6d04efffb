// What the tests need of the system around the code they test, alike on POSIX
// and on Windows (test_system_posix.cpp, test_system_win32.cpp): a folder of
// their own, an environment variable set for a while, a process that has
// ended. For tests only.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace ormi::testing {

// Creates an empty folder "<the system's temporary folder>/ormi-<kind>-XXXXXX"
// for the test and gives its path, in UTF-8 (the program's native paths).
std::string NewTestFolder(std::string_view kind);

// The environment variable that names the system's temporary folder: TMPDIR,
// on Windows TMP.
extern const char* const kTemporaryFolderVariable;

// Sets the environment variable `name` of this process to `value`, or removes
// it when `value` is null.
void SetEnvironmentValue(const char* name, const char* value);

// The id of a process of this user that has ended, whose id no running
// process has.
long EndedProcessId();

// This process's id.
long ThisProcessId();

// Makes `link` a symbolic link to the file `target`; false where this user may
// make none (Windows without the privilege).
bool MakeSymbolicLink(const std::string& target, const std::string& link);

// A UTF-8 path as std::filesystem takes it on every system (on Windows a
// narrow path would be read in the ANSI code page).
std::filesystem::path FsPath(const std::string& utf8);

// The whole content of a file, empty when it cannot be read.
std::string ReadTestFile(const std::string& path);

// A NewTestFolder that is removed with all it holds when the object goes.
class TestFolder {
 public:
  explicit TestFolder(std::string_view kind) : path_(NewTestFolder(kind)) {}
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& path() const { return path_; }
  // "<folder>/<name>"; `name` may hold further folders.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` to the file `name`, last changed `age` seconds ago, and
  // gives its path.
  std::string Touch(const std::string& name, std::time_t age = 0,
                    std::string_view bytes = "x") const;
  bool Has(const std::string& name) const;
  // How many entries the folder holds.
  std::size_t Entries() const;

 private:
  std::string path_;
};

}  // namespace ormi::testing
