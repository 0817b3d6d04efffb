#include "word/word_directive_host.h"

#include <filesystem>

#include "platform/file_system.h"

namespace ormi::word {
namespace {

// The walk visits what a file brings in, so a file that inserts itself,
// directly or through others, would grow the document without end. Past
// these bounds in one walk an insertion fails like an unreadable file.
constexpr int kMaxInsertionsPerWalk = 500;
constexpr std::uintmax_t kMaxInsertedBytesPerWalk = 64u << 20;

}  // namespace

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
