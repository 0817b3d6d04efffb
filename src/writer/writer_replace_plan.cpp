#include "writer/writer_replace_plan.h"

#include <string_view>
#include <unordered_map>

#include "platform/text.h"

namespace ormi {

std::vector<int> PlanReplacements(const VariableTable& variables,
                                  const std::vector<std::u16string>& candidates,
                                  const std::function<bool(std::size_t)>& follows_previous) {
  // The first entry of a name in table order: the first replacement of a
  // name leaves nothing for its later entries.
  std::unordered_map<std::u16string, int> names;
  for (int i = 1; i <= variables.Count(); ++i) {
    const std::u16string name = ToUpper(variables[i].Name);
    if (name.compare(0, 3, u"CNT") != 0) names.emplace(name, i);
  }
  std::vector<int> entries(candidates.size(), 0);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    std::u16string_view text = candidates[k];
    if (text.empty() || text[0] != u'&') continue;
    auto found = names.find(ToUpper(text.substr(1)));
    if (found == names.end()) continue;
    if (k > 0 && entries[k - 1] != 0 && follows_previous(k)) continue;
    entries[k] = found->second;
  }
  return entries;
}

}  // namespace ormi
