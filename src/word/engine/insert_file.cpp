// Range.InsertFile: the body of another .docx, or the lines of a text file,
// put in the range's place.
#include "word/engine/document_state.h"

namespace ormi::word::engine {

void DocumentState::InsertFile(RangeState&, const std::string&) {
  throw WordError("not implemented");
}

}  // namespace ormi::word::engine
