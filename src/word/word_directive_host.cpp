#include "word/word_directive_host.h"

namespace ormi::word {

void WordDirectiveHost::RemoveParagraph() { state_.CurrentRange->Delete(); }

bool WordDirectiveHost::InsertFile(const std::u16string& path) {
  state_.CurrentRange->Delete();
  try {
    state_.CurrentRange->InsertFile(path);
    return true;
  } catch (const WordError&) {
    return false;
  }
}

}  // namespace ormi::word
