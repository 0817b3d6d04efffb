// The steps that bracket the walk: open (check the file names, copy the
// template to the output path, open the copy), print, and close (restore the
// checking flags, save and close, or hand the document to the user).
#pragma once

#include "word/word_backend_state.h"

namespace ormi::word {

void OpenWordDocument(WordBackendState& state);
void PrintWordDocument(WordBackendState& state);
void CloseWordDocument(WordBackendState& state);

}  // namespace ormi::word
