// The one error the .docx engine throws: what Word would fail, from a damaged
// package to a call on deleted content. Its text is the detail for standard
// error ("entry exceeds 512 MB", "malformed XML in word/document.xml: ...");
// the back-end turns it into the step's own message.
#pragma once

#include <stdexcept>

namespace ormi::word {

class WordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ormi::word
