// Replacing the references of one paragraph by their values with Word's
// find-and-replace. A long value goes in by chunks joined by a continuation
// placeholder, and a chunk that carries a missing-value marker is highlighted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/word_backend_state.h"

namespace ormi::word {

// "&$£&": ends every chunk but the last of a long value.
inline constexpr std::u16string_view kContinuationPlaceholder = u"&$\u00A3&";
// Whole replacements are at most this long; longer values go in by chunks of
// kChunkLength characters followed by the placeholder.
inline constexpr std::size_t kMaxReplacementLength = 254;
inline constexpr std::size_t kChunkLength = 250;

// Works on state.CurrentRange: deletes the paragraph in a false block,
// otherwise replaces each reference by its value or by its bare name.
void SubstituteWordReferences(WordBackendState& state);
// The same, given the paragraph's text as state.CurrentRange reads it now.
void SubstituteWordReferences(WordBackendState& state, std::u16string text);

// Replaces the first occurrence of `find_text` in state.CurrentRange by
// `value`, chunk by chunk. False when a find did not match.
bool ReplaceInRange(WordBackendState& state, std::u16string_view find_text,
                    std::u16string_view value);

// The replacement texts ReplaceInRange writes one after the other: the value
// itself when short enough, otherwise chunks each ending in the placeholder
// but the last.
std::vector<std::u16string> SplitReplacement(std::u16string_view value);

// True when `text` holds one of the missing-value markers, in any letter case.
bool ContainsMissingValueMarker(std::u16string_view text);

}  // namespace ormi::word
