// The file service of one Word run: the job's own, except that the template's
// copy at the output path may wait for the save (FileSystem::StageCopy): a
// new output's copy in its temporary file until the save writes the merged
// document over it, which then costs one new file and one flush to disk, not
// two of each; an existing output's copy in place at once, as always, but its
// folder flushed by the save's own flush (three flushes, not four). Until then
// the run reads the copy from here, as it would read it at the output path;
// a run that ends without saving puts the copy in the output's place, flushed
// to disk, when this object ends. Any other use of the output's name puts
// the copy in place first, so that it is seen as an ordinary file.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace ormi::word {

class WordRunFiles : public FileSystem {
 public:
  explicit WordRunFiles(FileSystem& files) : files_(files) {}
  ~WordRunFiles() override { staged_.reset(); }

  // The next copy to `output` waits for the save.
  void StageCopyTo(const std::u16string& output);

  bool FileExists(const std::u16string& path) override;
  bool SameFile(const std::u16string& a, const std::u16string& b) override;
  FileContent ReadFile(const std::u16string& path, std::uint64_t max_size) override;
  FileStatus WriteFile(const std::u16string& path, std::string_view bytes) override;
  FileStatus CopyFile(const std::u16string& from, const std::u16string& to) override;
  OpenedAppendFile OpenForAppend(const std::u16string& path, bool truncate) override;

 private:
  bool IsStagedOutput(const std::u16string& path) const;
  // Puts a waiting copy in the output's place when `path` names the output.
  void Settle(const std::u16string& path);

  FileSystem& files_;
  std::string output_;  // as the system takes it
  bool stage_next_copy_ = false;
  std::unique_ptr<StagedCopy> staged_;
};

}  // namespace ormi::word
