// The document-wide replacement that ends a Writer walk. It reaches what the
// paragraph walk does not visit (text boxes and frames, footers, headers of
// other page styles): every remaining reference to a variable whose name does
// not begin with "CNT" is replaced by the variable's rendered value, letter
// case ignored. The references are found with one regular-expression search
// over the whole document, so the cost follows the references still present,
// not the size of the variable table. The statistics are not changed. With
// the walk component the search and the replacements are made inside the
// office, those between two updates of the progress window in one call.
#include "job/messages.h"
#include "writer/uno_search.h"
#include "writer/walk_steps.h"
#include "writer/writer_replace_plan.h"
#include "writer/writer_session.h"
#include "writer/writer_walk_office.h"

namespace ormi {

void ReplaceAllVariables(WriterSession& session, InOfficeWalk* in_office) {
  Job& job = session.job;
  std::unique_ptr<ProgressWindow> progress = job.display.CreateProgressWindow();
  progress->SetCaption(std::u16string(messages::kProgressCaption));
  progress->Show();
  job.display.RunPendingEvents();

  std::vector<UnoFoundText> candidates;
  std::vector<int> entries;
  if (in_office != nullptr) {
    entries = in_office->PlanReplacements(session.document);
  } else {
    candidates = FindAllInDocument(session.document, kReplacementCandidatePattern);
    // Decided before any change, while every range still stands where the
    // search found it.
    std::vector<std::u16string> texts;
    texts.reserve(candidates.size());
    for (const UnoFoundText& candidate : candidates) texts.push_back(candidate.text);
    entries = PlanReplacements(job.variables, texts, [&](std::size_t k) {
      return DirectlyFollows(candidates[k - 1].range, candidates[k].range);
    });
  }

  // The candidates [first_pending, k) with a replacement are left to the
  // component until the next update.
  std::size_t first_pending = 0;
  bool pending = false;
  auto replace_pending = [&](std::size_t end) {
    if (pending) in_office->Replace(first_pending, end);
    first_pending = end;
    pending = false;
  };
  int shown_percent = -1;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (entries[k] != 0) {
      if (in_office != nullptr) {
        pending = true;
      } else {
        ReplaceCandidate(job.variables, candidates[k], entries[k]);
      }
    }
    float fraction = static_cast<float>(k + 1) / static_cast<float>(entries.size());
    int percent = static_cast<int>(fraction * 100.0f);
    if (percent != shown_percent) {
      replace_pending(k + 1);
      shown_percent = percent;
      progress->UpdateProgress(fraction, false);
      job.display.RunPendingEvents();
    }
  }
  replace_pending(entries.size());
  progress->UpdateProgress(1.0f, true);
  job.display.RunPendingEvents();
  progress->Close();
}

}  // namespace ormi
