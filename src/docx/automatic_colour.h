// Giving text its automatic colour while writing only what changes the
// rendering. A run (or paragraph mark) gets an explicit automatic w:color
// when its own colour is another one, or when it has none and would inherit
// another one from its character style, its paragraph style, its table's
// style or the document defaults; a run that already shows in automatic
// colour is left as it is. Where the inheritance is ambiguous between readers
// (a table style against a paragraph style) the explicit colour is written.
//
// An AutomaticColour reads the styles once and keeps each style's colour by
// id; it holds handles into the styles part, so the part must outlive it and
// stay unchanged while it is used.
#pragma once

#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

namespace ormi::word::engine {

class AutomaticColour {
 public:
  // `styles` is the w:styles element, or null when the document has none.
  explicit AutomaticColour(pugi::xml_node styles);
  // Styles that could not be read: every run is given the colour explicitly.
  static AutomaticColour Unknown();

  // False when no style nor the defaults name a colour other than automatic:
  // then only a run or mark with a w:color of its own can change.
  bool InheritsColours() const { return inherited_other_; }

  // Every run and paragraph mark of the story under `root`, not looking into
  // the content of runs (text boxes keep their own colours).
  void ApplyToStory(pugi::xml_node root);
  // One run, in the paragraph and table that hold it.
  void ApplyToRun(pugi::xml_node run);

  enum class Colour { kUnset, kAuto, kOther };

 private:
  struct Context {
    Colour paragraph = Colour::kUnset;  // from the paragraph style chain
    Colour table = Colour::kUnset;      // from the innermost table's style
  };

  void Walk(pugi::xml_node parent, Context context);
  Context ParagraphContext(pugi::xml_node p, Colour table);
  Colour TableColour(pugi::xml_node table);
  // True when a run with no colour and no character style of its own would
  // not show in automatic colour.
  bool InheritsOther(const Context& context) const;
  // Fixes or adds the colour of one property element (run or mark); `props`
  // may be null, then `make` creates it when a colour must be written.
  template <class Make>
  void Apply(pugi::xml_node props, const Context& context, Make make);
  Colour StyleColour(std::string_view id, int depth = 0);
  Colour TableStyleColour(std::string_view id, int depth = 0);

  std::unordered_map<std::string_view, pugi::xml_node> styles_;
  std::unordered_map<std::string_view, Colour> style_colour_;
  std::unordered_map<std::string_view, Colour> table_colour_;
  std::string_view default_paragraph_, default_table_;
  Colour defaults_ = Colour::kUnset;
  bool default_character_other_ = false;
  // False when no style nor the defaults name a colour other than automatic:
  // then only the runs' own colours matter.
  bool inherited_other_ = false;
};

}  // namespace ormi::word::engine
