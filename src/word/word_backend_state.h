// The state the Word back-end keeps for one run: the application and the
// output document it drives, the walk's current paragraph, and the checking
// flags found at open. One instance per run, owned by the back-end object; the
// step functions take it by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "docx/word_model.h"
#include "job/job.h"
#include "template/block_state.h"
#include "word/word_run_files.h"

namespace ormi::word {

struct WordBackendState {
  explicit WordBackendState(Job& job) : job(job), files(job.files) {}

  Job& job;
  // The run's files, which the application below reads and writes: it ends
  // after it.
  WordRunFiles files;
  // The conditional blocks of the walk under way.
  BlockState blocks;
  std::unique_ptr<Application> WordApplication;
  std::optional<Document> WordDocument;
  // The walk's position; every paragraph handler works on CurrentRange.
  std::optional<Paragraph> CurrentParagraph;
  std::optional<Range> CurrentRange;
  bool SavedGrammarChecked = false;
  bool SavedSpellingChecked = false;
  // The text written by the last substitution or table cell.
  std::u16string FormattedValue;
  // Set when a walk broke off on a failing document call: later walks of the
  // run then leave the document alone, so no directive clears the message.
  bool WalkBrokenOff = false;
  // Files inserted during the current walk, and their size on disk.
  int InsertionsThisWalk = 0;
  std::uintmax_t InsertedBytesThisWalk = 0;
};

}  // namespace ormi::word
