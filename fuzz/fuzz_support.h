// Shared by the document fuzz targets: a private scratch folder per process,
// removed at exit, and whole-file writes into it. libFuzzer may end a process
// without running destructors, so each process also removes the folders of
// fuzz processes that have ended.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace ormi::fuzzing {

class ScratchDir {
 public:
  ScratchDir() {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    RemoveEnded(temp);
    path_ = (temp / ("ormi-fuzz-" + std::to_string(getpid()))).string();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (!std::filesystem::create_directory(path_)) std::abort();
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Path(std::string_view name) const { return path_ + "/" + std::string(name); }
  std::string Write(std::string_view name, std::string_view bytes) const {
    std::string file = Path(name);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      std::abort();
    std::fclose(f);
    return file;
  }
  // Every file in the folder but those named.
  int CountOtherFiles(std::initializer_list<std::string_view> expected) const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      bool known = false;
      for (std::string_view name : expected) known = known || entry.path().filename() == name;
      if (!known) ++count;
    }
    return count;
  }

 private:
  static void RemoveEnded(const std::filesystem::path& temp) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("ormi-fuzz-", 0) != 0) continue;
      const std::string digits = name.substr(10);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      if (kill(static_cast<pid_t>(std::stol(digits)), 0) == 0 || errno != ESRCH) continue;
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  std::string path_;
};

}  // namespace ormi::fuzzing
