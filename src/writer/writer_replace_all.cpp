// The document-wide replacement that ends a Writer walk. It reaches what the
// paragraph walk does not visit (text boxes and frames, footers, headers of
// other page styles): every remaining reference to a variable whose name does
// not begin with "CNT" is replaced by the variable's rendered value, letter
// case ignored. The references are found with one regular-expression search
// over the whole document, so the cost follows the references still present,
// not the size of the variable table. The statistics are not changed.
#include "job/messages.h"
#include "platform/text.h"
#include "template/render.h"
#include "writer/uno_search.h"
#include "writer/writer_replace_plan.h"
#include "writer/writer_session.h"
#include "writer/writer_substitution.h"

namespace ormi {
namespace {

// An "&" and the text up to (not including) the next "&" of the paragraph.
// The closing "&" is left out of the match so that it can open the next
// candidate: in "Rossi & Figli &CITTA&" both "& Figli " and "&CITTA" are met.
constexpr char16_t kCandidatePattern[] = u"&[^&]+(?=&)";

}  // namespace

void ReplaceAllVariables(WriterSession& session) {
  Job& job = session.job;
  std::unique_ptr<ProgressWindow> progress = job.display.CreateProgressWindow();
  progress->SetCaption(std::u16string(messages::kProgressCaption));
  progress->Show();
  job.display.RunPendingEvents();

  std::vector<UnoFoundText> candidates = FindAllInDocument(session.document, kCandidatePattern);
  // Decided before any change, while every range still stands where the
  // search found it.
  std::vector<std::u16string> texts;
  texts.reserve(candidates.size());
  for (const UnoFoundText& candidate : candidates) texts.push_back(candidate.text);
  const std::vector<int> entries = PlanReplacements(job.variables, texts, [&](std::size_t k) {
    return DirectlyFollows(candidates[k - 1].range, candidates[k].range);
  });

  int shown_percent = -1;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (entries[k] != 0) {
      const Variable& entry = job.variables[entries[k]];
      ReplaceRangeAndFollowing(candidates[k].range, 1,
                               WriterText(RenderValue(entry, ToUpper(entry.Name))));
    }
    float fraction = static_cast<float>(k + 1) / static_cast<float>(candidates.size());
    int percent = static_cast<int>(fraction * 100.0f);
    if (percent != shown_percent) {
      shown_percent = percent;
      progress->UpdateProgress(fraction, false);
      job.display.RunPendingEvents();
    }
  }
  progress->UpdateProgress(1.0f, true);
  job.display.RunPendingEvents();
  progress->Close();
}

}  // namespace ormi
