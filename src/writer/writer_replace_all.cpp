// The document-wide replacement that ends a Writer walk. It reaches what the
// paragraph walk does not visit (text boxes and frames, footers, headers of
// other page styles): every remaining reference to a variable whose name does
// not begin with "CNT" is replaced by the variable's rendered value, letter
// case ignored. The references are found with one regular-expression search
// over the whole document, so the cost follows the references still present,
// not the size of the variable table. The statistics are not changed.
#include <unordered_map>

#include "platform/text.h"
#include "template/render.h"
#include "writer/uno_search.h"
#include "writer/writer_session.h"

namespace ormi {
namespace {

// An "&" and the text up to (not including) the next "&" of the paragraph.
// The closing "&" is left out of the match so that it can open the next
// candidate: in "Rossi & Figli &CITTA&" both "& Figli " and "&CITTA" are met.
constexpr char16_t kCandidatePattern[] = u"&[^&]+(?=&)";

// For each name the table entry that the replacement uses: the first entry of
// the name in table order, since the first replacement of a name leaves
// nothing for its later entries.
std::unordered_map<std::u16string, int> ReplaceableNames(const VariableTable& variables) {
  std::unordered_map<std::u16string, int> names;
  for (int i = 1; i <= variables.Count(); ++i) {
    const std::u16string name = ToUpper(variables[i].Name);
    if (name.compare(0, 3, u"CNT") == 0) continue;
    names.emplace(name, i);
  }
  return names;
}

}  // namespace

void ReplaceAllVariables(WriterSession& session) {
  Job& job = session.job;
  std::unique_ptr<ProgressWindow> progress = job.display.CreateProgressWindow();
  progress->SetCaption(u"Elaborazione caselle di testo...");
  progress->Show();
  job.display.RunPendingEvents();

  const std::unordered_map<std::u16string, int> names = ReplaceableNames(job.variables);
  std::vector<UnoFoundText> candidates = FindAllInDocument(session.document, kCandidatePattern);

  // Decide first, while every range still stands where the search found it:
  // a candidate that opens with the closing "&" of a replaced one is gone.
  std::vector<int> entries(candidates.size(), 0);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    auto found = names.find(ToUpper(std::u16string_view(candidates[k].text).substr(1)));
    if (found == names.end()) continue;
    if (k > 0 && entries[k - 1] != 0 &&
        DirectlyFollows(candidates[k - 1].range, candidates[k].range)) {
      continue;
    }
    entries[k] = found->second;
  }

  int shown_percent = -1;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (entries[k] != 0) {
      const Variable& entry = job.variables[entries[k]];
      ReplaceRangeAndFollowing(candidates[k].range, 1, RenderValue(entry, ToUpper(entry.Name)));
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
