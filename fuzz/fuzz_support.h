// Shared by the document fuzz targets: a private scratch folder per process,
// removed at exit, and whole-file writes into it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace ormi::fuzzing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ormi-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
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
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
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
  std::string path_;
};

}  // namespace ormi::fuzzing
