// The visible text of one paragraph as Word reports it, mapped onto the
// elements that hold it, and the edits that keep that mapping: replacing a
// span across run boundaries, splitting runs at a text offset, replacing the
// whole text. Everything here touches one paragraph only.
#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ormi::word::engine {

struct TextAtom {
  pugi::xml_node node;  // w:t, or the w:tab / w:br / ... element
  pugi::xml_node run;   // the w:r holding it
  std::size_t start = 0;
  std::size_t length = 0;
  bool is_text = false;
};

struct ParagraphText {
  std::u16string text;  // without the paragraph mark
  std::vector<TextAtom> atoms;
};

// Runs' text, tabs, breaks (line break U+000B, page break U+000C), field
// results without codes, inserted but not deleted tracked text.
ParagraphText ReadParagraph(pugi::xml_node paragraph);
// The same into `out`, whose storage is used again.
void ReadParagraph(pugi::xml_node paragraph, ParagraphText& out);

// Replaces [start, end) of the paragraph's text with `text`, which takes the
// formatting of the character at `start` (or of the one before, or of the
// paragraph mark). Elements that are not text stay.
void ReplaceSpan(pugi::xml_node paragraph, std::size_t start, std::size_t end,
                 std::u16string_view text);
// The same, given what ReadParagraph reports for the paragraph now. True when
// `read` has been brought up to date with the change (the new text went into
// one w:t); otherwise `read` is stale.
bool ReplaceSpan(pugi::xml_node paragraph, ParagraphText& read, std::size_t start, std::size_t end,
                 std::u16string_view text);
// Makes `offset` a run boundary.
void SplitRunsAt(pugi::xml_node paragraph, std::size_t offset);
// The runs whose text lies within [start, end), after SplitRunsAt on both ends.
std::vector<pugi::xml_node> RunsWithin(pugi::xml_node paragraph, std::size_t start,
                                       std::size_t end);
// Every run of the paragraph that holds text, fields or breaks (not those of
// text boxes inside it).
std::vector<pugi::xml_node> AllRuns(pugi::xml_node paragraph);
// Replaces the paragraph's content by `text` in one run formatted like its
// first run; the paragraph properties and bookmarks stay.
void SetParagraphText(pugi::xml_node paragraph, std::u16string_view text);
// The same, told whether the paragraph lies below a tracked deletion in its
// story (every run of it then counts as deleted).
void SetParagraphText(pugi::xml_node paragraph, std::u16string_view text, bool deleted);

// Appends w:t / w:tab / w:br elements for `text` to `run`, before `before`.
void InsertTextElements(pugi::xml_node run, pugi::xml_node before, std::u16string_view text);

}  // namespace ormi::word::engine
