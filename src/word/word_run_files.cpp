/*
 * Forwards file calls to files_, except while staged_ holds the copy for output_. StageCopyTo arms
 * the next matching CopyFile, which fills staged_; a successful WriteFile then uses it up.
 */
#include "word/word_run_files.h"

namespace ormi::word {

void WordRunFiles::StageCopyTo(const std::u16string& output) {
  // A copy still waiting must go before output_ changes, since IsStagedOutput compares paths with
  // output_.
  staged_.reset();
  output_ = NativePath(output);
  stage_next_copy_ = true;
}

bool WordRunFiles::IsStagedOutput(const std::u16string& path) const {
  return staged_ != nullptr && NativePath(path) == output_;
}

void WordRunFiles::Settle(const std::u16string& path) {
  if (IsStagedOutput(path)) staged_.reset();
}

bool WordRunFiles::FileExists(const std::u16string& path) {
  return IsStagedOutput(path) || files_.FileExists(path);
}

bool WordRunFiles::SameFile(const std::u16string& a, const std::u16string& b) {
  Settle(a);
  Settle(b);
  return files_.SameFile(a, b);
}

FileContent WordRunFiles::ReadFile(const std::u16string& path, std::uint64_t max_size) {
  // A copy over max_size is settled instead, leaving the limit to files_.
  if (IsStagedOutput(path) && staged_->Bytes().size() <= max_size) {
    return FileContent{staged_->Bytes(), {}};
  }
  Settle(path);
  return files_.ReadFile(path, max_size);
}

FileStatus WordRunFiles::WriteFile(const std::u16string& path, std::string_view bytes) {
  if (!IsStagedOutput(path)) return files_.WriteFile(path, bytes);
  FileStatus written = staged_->Replace(bytes);
  // After a failed Replace the copy is kept and goes on answering reads.
  if (written) staged_.reset();
  return written;
}

FileStatus WordRunFiles::CopyFile(const std::u16string& from, const std::u16string& to) {
  if (stage_next_copy_ && NativePath(to) == output_) {
    stage_next_copy_ = false;
    staged_ = files_.StageCopy(from, to);
    // Without a staged copy, the ordinary copy below is made.
    if (staged_) return {};
  }
  Settle(from);
  Settle(to);
  return files_.CopyFile(from, to);
}

OpenedAppendFile WordRunFiles::OpenForAppend(const std::u16string& path, bool truncate) {
  Settle(path);
  return files_.OpenForAppend(path, truncate);
}

}  // namespace ormi::word
