#include "docx/automatic_colour.h"

#include <cstring>

#include "docx/wordml.h"

namespace ormi::word::engine {
namespace {

using Colour = AutomaticColour::Colour;

// Longer basedOn chains than this are taken as cycles.
constexpr int kMaxChain = 64;

// A w:color element: automatic only as "auto" with no theme colour, which
// readers take over the value.
Colour ColourOf(pugi::xml_node color) {
  if (!color) return Colour::kUnset;
  if (std::strcmp(color.attribute("w:val").value(), "auto") == 0 &&
      !color.attribute("w:themeColor")) {
    return Colour::kAuto;
  }
  return Colour::kOther;
}

Colour PropertiesColour(pugi::xml_node holder) {
  return ColourOf(Child(Child(holder, "w:rPr"), "w:color"));
}

bool IsOn(pugi::xml_attribute a) {
  const char* v = a.value();
  return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "on") == 0;
}

const char* ValOf(pugi::xml_node node) { return node.attribute("w:val").value(); }

}  // namespace

AutomaticColour::AutomaticColour(pugi::xml_node styles) {
  std::string_view default_character;
  for (pugi::xml_node s = styles.first_child(); s; s = s.next_sibling()) {
    if (!Is(s, "w:style")) continue;
    const std::string_view id = s.attribute("w:styleId").value();
    if (id.empty()) continue;
    styles_.emplace(id, s);  // the first of two styles with one id is the one used
    if (!IsOn(s.attribute("w:default"))) continue;
    const std::string_view type = s.attribute("w:type").value();
    if ((type.empty() || type == "paragraph") && default_paragraph_.empty()) {
      default_paragraph_ = id;
    } else if (type == "table" && default_table_.empty()) {
      default_table_ = id;
    } else if (type == "character" && default_character.empty()) {
      default_character = id;
    }
  }
  defaults_ = PropertiesColour(Child(Child(styles, "w:docDefaults"), "w:rPrDefault"));
  inherited_other_ = defaults_ == Colour::kOther;
  for (auto& [id, style] : styles_) {
    if (inherited_other_) break;
    inherited_other_ = PropertiesColour(style) == Colour::kOther;
    for (pugi::xml_node part = style.first_child(); part && !inherited_other_;
         part = part.next_sibling()) {
      inherited_other_ = Is(part, "w:tblStylePr") && PropertiesColour(part) == Colour::kOther;
    }
  }
  // Readers differ on whether runs without a style take the default
  // character style: only a colour it would add counts.
  default_character_other_ =
      !default_character.empty() && StyleColour(default_character) == Colour::kOther;
}

AutomaticColour AutomaticColour::Unknown() {
  AutomaticColour colour{pugi::xml_node()};
  colour.defaults_ = Colour::kOther;
  colour.inherited_other_ = true;
  return colour;
}

void AutomaticColour::ApplyToStory(pugi::xml_node root) {
  Context top;
  top.paragraph = default_paragraph_.empty() ? Colour::kUnset : StyleColour(default_paragraph_);
  Walk(root, top);
}

void AutomaticColour::ApplyToRun(pugi::xml_node run) {
  pugi::xml_node p = EnclosingInStory(run, "w:p");
  pugi::xml_node table = EnclosingInStory(p ? p : run, "w:tbl");
  Context context = ParagraphContext(p, table ? TableColour(table) : Colour::kUnset);
  Apply(Child(run, "w:rPr"), context, [run] { return RunProperties(run); });
}

// Element names are compared by hand: the walk meets every block-level
// element of the story, and most are neither runs nor properties. The type (a
// call into the library) is asked only of what is coloured: text and comments
// have no name, and nothing that is not an element has children to walk.
void AutomaticColour::Walk(pugi::xml_node parent, Context context) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (n[0] == 0) continue;
    if (n[0] != 'w' || n[1] != ':') {
      Walk(c, context);
      continue;
    }
    const char* local = n + 2;
    auto element = [c] { return c.type() == pugi::node_element; };
    switch (local[0]) {
      case 'r':
        if (local[1] == 0) {
          if (element()) Apply(Child(c, "w:rPr"), context, [c] { return RunProperties(c); });
          continue;
        }
        if (SameName(local, "rPr")) continue;
        break;
      case 'p':
        if (local[1] == 0) {
          if (!element()) continue;
          Context inner = ParagraphContext(c, context.table);
          Apply(Child(Child(c, "w:pPr"), "w:rPr"), inner,
                [c] { return PropertyChild(ParagraphProperties(c), "w:rPr"); });
          Walk(c, inner);
          continue;
        }
        if (SameName(local, "pPr")) continue;
        break;
      case 't':
        if (SameName(local, "tbl")) {
          if (!element()) continue;
          Context inner = context;
          inner.table = TableColour(c);
          Walk(c, inner);
          continue;
        }
        if (SameName(local, "tblPr") || SameName(local, "trPr") || SameName(local, "tcPr")) {
          continue;
        }
        break;
      case 's':
        if (SameName(local, "sectPr")) continue;
        break;
      case 'b':  // bookmarks, in their thousands, hold nothing
        if (std::strncmp(local, "bookmark", 8) == 0) continue;
        break;
    }
    Walk(c, context);
  }
}

AutomaticColour::Context AutomaticColour::ParagraphContext(pugi::xml_node p, Colour table) {
  Context context;
  context.table = table;
  if (!inherited_other_) return context;
  std::string_view id = ValOf(Child(Child(p, "w:pPr"), "w:pStyle"));
  if (id.empty() || styles_.find(id) == styles_.end()) id = default_paragraph_;
  if (!id.empty()) context.paragraph = StyleColour(id);
  return context;
}

AutomaticColour::Colour AutomaticColour::TableColour(pugi::xml_node table) {
  std::string_view id = ValOf(Child(Child(table, "w:tblPr"), "w:tblStyle"));
  if (id.empty() || styles_.find(id) == styles_.end()) id = default_table_;
  return id.empty() ? Colour::kUnset : TableStyleColour(id);
}

bool AutomaticColour::InheritsOther(const Context& context) const {
  // Readers disagree on whether a table style yields to the paragraph style:
  // another colour from either one counts.
  if (context.paragraph == Colour::kOther || context.table == Colour::kOther) return true;
  if (context.paragraph == Colour::kAuto || context.table == Colour::kAuto) return false;
  return defaults_ == Colour::kOther || default_character_other_;
}

template <class Make>
void AutomaticColour::Apply(pugi::xml_node props, const Context& context, Make make) {
  pugi::xml_node color, style;
  for (pugi::xml_node k = props.first_child(); k; k = k.next_sibling()) {
    const char* n = k.name();
    if (n[0] != 'w' || n[1] != ':') continue;
    if (n[2] == 'c' && SameName(n + 2, "color")) {
      color = k;
    } else if (n[2] == 'r' && SameName(n + 2, "rStyle")) {
      style = k;
    }
  }
  switch (ColourOf(color)) {
    case Colour::kAuto:
      return;
    case Colour::kOther:
      color.remove_attribute("w:themeColor");
      color.remove_attribute("w:themeShade");
      color.remove_attribute("w:themeTint");
      SetVal(color, "auto");
      return;
    case Colour::kUnset:
      break;
  }
  if (!inherited_other_) return;
  const std::string_view id = ValOf(style);
  const Colour styled = id.empty() ? Colour::kUnset : StyleColour(id);
  const bool other = styled == Colour::kUnset ? InheritsOther(context) : styled == Colour::kOther;
  if (!other) return;
  if (!props) props = make();
  SetVal(PropertyChild(props, "w:color"), "auto");
}

AutomaticColour::Colour AutomaticColour::StyleColour(std::string_view id, int depth) {
  auto it = styles_.find(id);
  if (it == styles_.end()) return Colour::kUnset;
  if (auto hit = style_colour_.find(it->first); hit != style_colour_.end()) return hit->second;
  Colour colour = PropertiesColour(it->second);
  if (colour == Colour::kUnset && depth < kMaxChain) {
    const std::string_view base = ValOf(Child(it->second, "w:basedOn"));
    if (!base.empty()) colour = StyleColour(base, depth + 1);
  }
  style_colour_.emplace(it->first, colour);
  return colour;
}

// A table style's own colour, with its basedOn chain; another colour in any
// conditional part (header row, banding) counts for the whole table.
AutomaticColour::Colour AutomaticColour::TableStyleColour(std::string_view id, int depth) {
  auto it = styles_.find(id);
  if (it == styles_.end()) return Colour::kUnset;
  if (auto hit = table_colour_.find(it->first); hit != table_colour_.end()) return hit->second;
  pugi::xml_node style = it->second;
  Colour colour = PropertiesColour(style);
  for (pugi::xml_node part = style.first_child(); part; part = part.next_sibling()) {
    if (Is(part, "w:tblStylePr") && PropertiesColour(part) == Colour::kOther) {
      colour = Colour::kOther;
    }
  }
  if (colour != Colour::kOther && depth < kMaxChain) {
    const std::string_view base = ValOf(Child(style, "w:basedOn"));
    const Colour inherited = base.empty() ? Colour::kUnset : TableStyleColour(base, depth + 1);
    if (inherited == Colour::kOther || colour == Colour::kUnset) colour = inherited;
  }
  table_colour_.emplace(it->first, colour);
  return colour;
}

}  // namespace ormi::word::engine
