// The PDF export step of the Word back-end: the merged document as it stands,
// rendered by the private office that printing uses, into the PDF of the job.
#pragma once

#include "word/word_backend_state.h"

namespace ormi::word {

void ExportWordDocumentAsPdf(WordBackendState& state);

}  // namespace ormi::word
