#include "word/word_directive_host.h"

#include <filesystem>

#include "platform/file_system.h"

namespace ormi::word {

void WordDirectiveHost::RemoveParagraph() { state_.CurrentRange->Delete(); }

bool WordDirectiveHost::InsertFile(const std::u16string& path) {
  state_.CurrentRange->Delete();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(NativePath(path), error);
  if (!error) state_.InsertedBytesThisWalk += size;
  if (++state_.InsertionsThisWalk > kMaxInsertionsPerWalk ||
      state_.InsertedBytesThisWalk > kMaxInsertedBytesPerWalk) {
    return false;
  }
  try {
    state_.CurrentRange->InsertFile(path);
    return true;
  } catch (const WordError&) {
    return false;
  }
}

}  // namespace ormi::word
