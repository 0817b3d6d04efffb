/*
 * Gives the tests file helpers that work the same on POSIX and Windows, passing UTF-8 paths
 * through FsPath before the file system sees them.
 */
#include "platform/test_system.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace ormi::testing {

namespace fs = std::filesystem;

fs::path FsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string ReadTestFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TestFolder::~TestFolder() {
  std::error_code ignored;
  // The path is empty when no folder could be made; the error code keeps the destructor from
  // throwing.
  if (!path_.empty()) fs::remove_all(FsPath(path_), ignored);
}

std::string TestFolder::Touch(const std::string& name, std::time_t age,
                              std::string_view bytes) const {
  const std::string file = Path(name);
  std::ofstream(FsPath(file), std::ios::binary) << bytes;
  // The stream above is closed by now, so no later write renews the time.
  fs::last_write_time(FsPath(file), fs::file_time_type::clock::now() - std::chrono::seconds(age));
  return file;
}

bool TestFolder::Has(const std::string& name) const { return fs::exists(FsPath(Path(name))); }

std::size_t TestFolder::Entries() const {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(FsPath(path_))) {
    (void)entry;
    ++count;
  }
  return count;
}

}  // namespace ormi::testing
