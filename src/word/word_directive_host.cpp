/*
 * Carries out a directive on the walk's current range, and refuses an insertion once the walk's
 * file count or byte total passes its limit.
 */
#include "word/word_directive_host.h"

#include "platform/file_queries.h"
#include "platform/file_system.h"

namespace ormi::word {

void WordDirectiveHost::RemoveParagraph() { state_.CurrentRange->Delete(); }

bool WordDirectiveHost::InsertFile(const std::u16string& path) {
  state_.CurrentRange->Delete();
  // Both totals keep growing after a refusal; a file of unknown size adds no bytes but still
  // counts.
  if (const auto size = FileSize(NativePath(path))) state_.InsertedBytesThisWalk += *size;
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
