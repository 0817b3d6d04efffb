// What a directive paragraph asks of the Word document: removing the
// paragraph being visited, or putting a file's content in its place.
#pragma once

#include <string>

#include "template/directive.h"
#include "word/word_backend_state.h"

namespace ormi::word {

class WordDirectiveHost : public DirectiveHost {
 public:
  explicit WordDirectiveHost(WordBackendState& state) : state_(state) {}

  void RemoveParagraph() override;
  // The paragraph is deleted first, so it is gone even when the insertion
  // fails.
  bool InsertFile(const std::u16string& path) override;

 private:
  WordBackendState& state_;
};

}  // namespace ormi::word
