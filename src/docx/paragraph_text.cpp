#include "docx/paragraph_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "docx/wordml.h"
#include "platform/text.h"

namespace ormi::word::engine {
namespace {

struct Reader {
  explicit Reader(ParagraphText& into) : out(into) {}

  ParagraphText& out;
  int code_depth = 0;            // open fields whose code is being read
  std::vector<bool> field_code;  // per open field: still in its code

  void Add(pugi::xml_node node, pugi::xml_node run, std::u16string_view chars, bool is_text) {
    if (code_depth > 0 || chars.empty()) return;
    TextAtom atom;
    atom.node = node;
    atom.run = run;
    atom.start = out.text.size();
    atom.length = chars.size();
    atom.is_text = is_text;
    out.text.append(chars);
    out.atoms.push_back(atom);
  }

  // A w:t, converted straight into the text.
  void Text(pugi::xml_node t, pugi::xml_node run) {
    if (code_depth > 0) return;
    const std::size_t start = out.text.size();
    AppendUtf16FromUtf8(out.text, t.child_value());
    if (out.text.size() == start) return;
    TextAtom atom;
    atom.node = t;
    atom.run = run;
    atom.start = start;
    atom.length = out.text.size() - start;
    atom.is_text = true;
    out.atoms.push_back(atom);
  }

  // Only an element counts; its type is asked (a call into the library) once
  // its name has matched, so the properties and other children that are not
  // read cost one call each.
  static bool IsElement(pugi::xml_node c) { return c.type() == pugi::node_element; }

  void Run(pugi::xml_node run) {
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
      const char* n = c.name();
      if (n[0] != 'w' || n[1] != ':') continue;
      n += 2;
      // Dispatched on the first letter: a run is read many times per walk.
      switch (n[0]) {
        case 't':
          if (SameName(n, "t")) {
            if (IsElement(c)) Text(c, run);
          } else if (SameName(n, "tab")) {
            if (IsElement(c)) Add(c, run, u"\t", false);
          }
          break;
        case 'p':
          if (SameName(n, "ptab") && IsElement(c)) Add(c, run, u"\t", false);
          break;
        case 'b':
          if (SameName(n, "br") && IsElement(c)) {
            std::string_view type = c.attribute("w:type").value();
            Add(c, run, type == "page" ? u"\f" : type == "column" ? u"\x0E" : u"\v", false);
          }
          break;
        case 'c':
          if (SameName(n, "cr") && IsElement(c)) Add(c, run, u"\v", false);
          break;
        case 'n':
          if (SameName(n, "noBreakHyphen") && IsElement(c)) Add(c, run, u"\x1E", false);
          break;
        case 's':
          if (SameName(n, "softHyphen")) {
            if (IsElement(c)) Add(c, run, u"\x1F", false);
          } else if (SameName(n, "sym") && IsElement(c)) {
            char16_t ch =
                static_cast<char16_t>(std::strtoul(c.attribute("w:char").value(), nullptr, 16));
            if (ch != 0) Add(c, run, std::u16string_view(&ch, 1), false);
          }
          break;
        case 'f':
          if (SameName(n, "fldChar") && IsElement(c)) FieldChar(c);
          break;
        default:
          break;
      }
    }
  }

  void FieldChar(pugi::xml_node c) {
    std::string_view type = c.attribute("w:fldCharType").value();
    if (type == "begin") {
      field_code.push_back(true);
      ++code_depth;
    } else if (type == "separate") {
      if (!field_code.empty() && field_code.back()) {
        field_code.back() = false;
        --code_depth;
      }
    } else if (type == "end") {
      if (!field_code.empty()) {
        if (field_code.back()) --code_depth;
        field_code.pop_back();
      }
    }
  }

  // Elements of a paragraph whose content is read as if it stood in their place.
  static bool IsTextContainer(const char* n) {
    switch (n[0]) {
      case 'i':
        return SameName(n, "ins");
      case 'm':
        return SameName(n, "moveTo");
      case 'h':
        return SameName(n, "hyperlink");
      case 's':
        return SameName(n, "smartTag") || SameName(n, "sdtContent");
      case 'c':
        return SameName(n, "customXml");
      case 'f':
        return SameName(n, "fldSimple");
      case 'd':
        return SameName(n, "dir");
      case 'b':
        return SameName(n, "bdo");
      default:
        return false;
    }
  }

  void Content(pugi::xml_node parent) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
      const char* n = c.name();
      if (n[0] != 'w' || n[1] != ':') continue;
      n += 2;
      if (n[0] == 'r' && n[1] == '\0') {
        if (IsElement(c)) Run(c);
      } else if (IsTextContainer(n)) {
        if (IsElement(c)) Content(c);
      } else if (SameName(n, "sdt") && IsElement(c)) {
        if (pugi::xml_node content = Child(c, "w:sdtContent")) Content(content);
      }
    }
  }
};

// True when text stored in a w:t converts back to the same UTF-16: nothing
// that the UTF-8 conversion replaces (unpaired surrogates) or that ends a C
// string.
bool ReadsBackAsWritten(std::u16string_view text) {
  for (char16_t c : text) {
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return false;
  }
  return true;
}

bool RunIsEmpty(pugi::xml_node run) {
  for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && !Is(c, "w:rPr")) return false;
  }
  return true;
}

void SetText(pugi::xml_node t, std::u16string_view text) {
  std::string utf8 = Utf8FromUtf16(text);
  t.text().set(utf8.c_str());
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
}

// The pieces one after the other as a C string in `out`, when together they
// are short ASCII without NUL, the common case of new text; false otherwise.
// Narrowed on the stack, they need no UTF-8 copy.
constexpr std::size_t kShortText = 256;
bool NarrowShortAscii(std::initializer_list<std::u16string_view> pieces, char (&out)[kShortText]) {
  std::size_t total = 0;
  for (std::u16string_view piece : pieces) total += piece.size();
  if (total >= kShortText) return false;
  char* at = out;
  for (std::u16string_view piece : pieces) {
    for (char16_t ch : piece) {
      if (ch == 0 || ch >= 0x80) return false;
      *at++ = static_cast<char>(ch);
    }
  }
  *at = '\0';
  return true;
}

// SetText for the three pieces one after the other, when together they are
// short ASCII without NUL; false, with nothing written, for any other text.
// Text written here reads back as it is.
bool SetShortAsciiText(pugi::xml_node t, std::u16string_view a, std::u16string_view b,
                       std::u16string_view c) {
  char ascii[kShortText];
  if (!NarrowShortAscii({a, b, c}, ascii)) return false;
  t.text().set(ascii);
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
  return true;
}

// A new w:t for `text`, which holds only characters XML can carry, before
// `before` (null: at the end of the run). A fresh element has no text or
// xml:space to look for: both are added directly.
void AddTextElement(pugi::xml_node run, pugi::xml_node before, std::u16string_view text) {
  pugi::xml_node t = before ? run.insert_child_before("w:t", before) : run.append_child("w:t");
  t.append_attribute("xml:space").set_value("preserve");
  pugi::xml_node data = t.append_child(pugi::node_pcdata);
  char ascii[kShortText];
  if (NarrowShortAscii({text}, ascii)) {
    data.set_value(ascii);
  } else {
    data.set_value(Utf8FromUtf16(text).c_str());
  }
}

// A run to hold new text in a paragraph without text: formatted like the
// paragraph mark.
pugi::xml_node NewRun(pugi::xml_node paragraph) {
  pugi::xml_node run = paragraph.append_child("w:r");
  if (pugi::xml_node mark = Child(Child(paragraph, "w:pPr"), "w:rPr")) {
    pugi::xml_node rpr = run.append_copy(mark);
    for (const char* drop : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}) {
      while (pugi::xml_node c = Child(rpr, drop)) rpr.remove_child(c);
    }
    if (!FirstElement(rpr)) run.remove_child(rpr);
  }
  return run;
}

pugi::xml_node SplitRunBefore(pugi::xml_node run, pugi::xml_node child) {
  pugi::xml_node second = run.parent().insert_child_after("w:r", run);
  for (pugi::xml_attribute a : run.attributes()) second.append_attribute(a.name()) = a.value();
  if (pugi::xml_node rpr = Child(run, "w:rPr")) second.append_copy(rpr);
  pugi::xml_node c = child;
  while (c) {
    pugi::xml_node next = c.next_sibling();
    second.append_move(c);
    c = next;
  }
  return second;
}

// Elements of a paragraph whose runs AllRuns reports as the paragraph's own.
bool IsRunContainer(pugi::xml_node c) {
  static const char* const kLocalNames[] = {"ins",       "moveTo",     "hyperlink", "smartTag",
                                            "customXml", "fldSimple",  "dir",       "bdo",
                                            "sdt",       "sdtContent", "del",       "moveFrom"};
  const char* n = c.name();
  if (n[0] != 'w' || n[1] != ':') return false;
  for (const char* local : kLocalNames) {
    if (SameName(n + 2, local)) return c.type() == pugi::node_element;
  }
  return false;
}

// An element of a paragraph that SetParagraphText keeps: its properties and
// bookmarks.
bool IsKeptInParagraph(pugi::xml_node c) {
  const char* n = c.name();
  return SameName(n, "w:pPr") || SameName(n, "w:bookmarkStart") || SameName(n, "w:bookmarkEnd");
}

// The first run of AllRuns(paragraph) with no deletion around it, for a
// paragraph below a deletion or not.
pugi::xml_node FirstUndeletedRun(pugi::xml_node paragraph, bool deleted) {
  if (deleted) return {};
  struct Finder {
    static pugi::xml_node Find(pugi::xml_node parent, bool deleted) {
      for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        // The paragraph properties, most often met first, hold no run.
        const char* n = c.name();
        if (SameName(n, "w:r")) {
          if (!deleted && c.type() == pugi::node_element) return c;
        } else if (!SameName(n, "w:pPr") && IsRunContainer(c)) {
          if (pugi::xml_node run = Find(c, deleted || Is(c, "w:del"))) return run;
        }
      }
      return {};
    }
  };
  return Finder::Find(paragraph, false);
}

// True when SetParagraphText removes every sibling after `node`: each is an
// element, neither the paragraph properties nor a bookmark.
bool NothingStaysAfter(pugi::xml_node node) {
  for (pugi::xml_node c = node.next_sibling(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || IsKeptInParagraph(c)) return false;
  }
  return true;
}

}  // namespace

ParagraphText ReadParagraph(pugi::xml_node paragraph) {
  ParagraphText out;
  ReadParagraph(paragraph, out);
  return out;
}

void ReadParagraph(pugi::xml_node paragraph, ParagraphText& out) {
  out.text.clear();
  out.atoms.clear();
  Reader reader(out);
  reader.Content(paragraph);
}

void InsertTextElements(pugi::xml_node run, pugi::xml_node before, std::u16string_view text) {
  auto add = [&](const char* name) {
    return before ? run.insert_child_before(name, before) : run.append_child(name);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == u'\t') {
      add("w:tab");
      ++i;
    } else if (c == u'\v' || c == u'\n' || c == u'\r') {
      add("w:br");
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
    } else if (c == u'\f') {
      add("w:br").append_attribute("w:type") = "page";
      ++i;
    } else {
      std::size_t j = i;
      while (j < text.size() && text[j] != u'\t' && text[j] != u'\v' && text[j] != u'\n' &&
             text[j] != u'\r' && text[j] != u'\f') {
        ++j;
      }
      // Characters XML 1.0 cannot carry are dropped; a piece without any is
      // written as it stands.
      const std::u16string_view piece = text.substr(i, j - i);
      const bool clean = std::all_of(piece.begin(), piece.end(),
                                     [](char16_t ch) { return ch >= 0x20 || ch == 0x09; });
      if (clean) {
        AddTextElement(run, before, piece);
      } else {
        std::u16string chunk;
        for (char16_t ch : piece) {
          if (ch >= 0x20 || ch == 0x09) chunk.push_back(ch);
        }
        if (!chunk.empty()) AddTextElement(run, before, chunk);
      }
      i = j;
    }
  }
}

void ReplaceSpan(pugi::xml_node paragraph, std::size_t start, std::size_t end,
                 std::u16string_view text) {
  ParagraphText read = ReadParagraph(paragraph);
  ReplaceSpan(paragraph, read, start, end, text);
}

bool ReplaceSpan(pugi::xml_node paragraph, ParagraphText& pt, std::size_t start, std::size_t end,
                 std::u16string_view text) {
  bool kept_current = false;
  if (end > pt.text.size()) end = pt.text.size();
  if (start > end) start = end;
  // The atom whose formatting the new text takes.
  int first = -1;
  for (std::size_t i = 0; i < pt.atoms.size(); ++i) {
    const TextAtom& a = pt.atoms[i];
    if (a.start <= start && start < a.start + a.length) {
      first = static_cast<int>(i);
      break;
    }
  }
  bool after_last = false;
  if (first < 0 && !pt.atoms.empty() && start == pt.text.size()) {
    first = static_cast<int>(pt.atoms.size()) - 1;
    after_last = true;
  }
  // The runs that lost content, to be removed if left empty: those of the
  // other atoms in the span (a span across runs), then that of the first.
  std::vector<pugi::xml_node> touched;
  for (std::size_t i = 0; i < pt.atoms.size(); ++i) {
    TextAtom a = pt.atoms[i];
    if (static_cast<int>(i) == first) continue;
    if (a.start + a.length <= start || a.start >= end) continue;
    std::size_t lo = std::max(start, a.start) - a.start;
    std::size_t hi = std::min(end, a.start + a.length) - a.start;
    if (a.is_text && (lo > 0 || hi < a.length)) {
      std::u16string s = pt.text.substr(a.start, a.length);
      s.erase(lo, hi - lo);
      SetText(a.node, s);
    } else {
      a.run.remove_child(a.node);
    }
    touched.push_back(a.run);
  }
  pugi::xml_node first_run;
  if (first < 0) {
    if (!text.empty()) InsertTextElements(NewRun(paragraph), {}, text);
  } else {
    TextAtom a = pt.atoms[first];
    first_run = a.run;
    if (after_last) {
      InsertTextElements(a.run, a.node.next_sibling(), text);
    } else {
      std::size_t lo = start - a.start;
      std::size_t hi = std::min(end, a.start + a.length) - a.start;
      // No tab or break to write as an element of its own (one loop: the
      // generic find_first_of tries every character against the whole set).
      const bool plain = std::none_of(text.begin(), text.end(), [](char16_t c) {
        return c == u'\t' || c == u'\v' || c == u'\n' || c == u'\r' || c == u'\f';
      });
      if (a.is_text && plain) {
        // The common case: the new text goes into the found text's own w:t.
        const std::u16string_view atom_text =
            std::u16string_view(pt.text).substr(a.start, a.length);
        const std::u16string_view prefix = atom_text.substr(0, lo);
        const std::u16string_view suffix = atom_text.substr(hi);
        const bool fits = touched.empty() && end <= a.start + a.length;
        if (prefix.empty() && text.empty() && suffix.empty()) {
          a.run.remove_child(a.node);
        } else if (SetShortAsciiText(a.node, prefix, text, suffix)) {
          kept_current = fits;
        } else {
          std::u16string s;
          s.reserve(prefix.size() + text.size() + suffix.size());
          s.append(prefix).append(text).append(suffix);
          SetText(a.node, s);
          kept_current = fits && ReadsBackAsWritten(s);
        }
      } else if (a.is_text) {
        std::u16string s = pt.text.substr(a.start, a.length);
        std::u16string suffix = s.substr(hi);
        pugi::xml_node after = a.node.next_sibling();
        InsertTextElements(a.run, after, text);
        if (!suffix.empty()) InsertTextElements(a.run, after, suffix);
        if (lo == 0) {
          a.run.remove_child(a.node);
        } else {
          SetText(a.node, s.substr(0, lo));
        }
      } else {
        InsertTextElements(a.run, a.node, text);
        if (hi > lo) a.run.remove_child(a.node);
      }
    }
  }
  for (pugi::xml_node run : touched) {
    if (run.parent() && RunIsEmpty(run)) run.parent().remove_child(run);
  }
  if (first_run && first_run.parent() && RunIsEmpty(first_run)) {
    first_run.parent().remove_child(first_run);
  }
  if (kept_current) {
    // Only this atom's text changed, and ReadParagraph would now find it as
    // written: the later atoms move by the change in length.
    const std::size_t removed = end - start;
    pt.text.replace(start, removed, text);
    pt.atoms[first].length = pt.atoms[first].length - removed + text.size();
    for (std::size_t i = static_cast<std::size_t>(first) + 1; i < pt.atoms.size(); ++i) {
      pt.atoms[i].start = pt.atoms[i].start - removed + text.size();
    }
  }
  return kept_current;
}

void SplitRunsAt(pugi::xml_node paragraph, std::size_t offset) {
  ParagraphText pt = ReadParagraph(paragraph);
  for (TextAtom a : pt.atoms) {
    if (offset <= a.start || offset >= a.start + a.length) {
      if (offset == a.start) {
        // Boundary before this atom: split its run there unless it starts the run.
        pugi::xml_node prev = a.node.previous_sibling();
        bool content_before = false;
        for (pugi::xml_node c = prev; c; c = c.previous_sibling()) {
          if (c.type() == pugi::node_element && !Is(c, "w:rPr")) content_before = true;
        }
        if (content_before) SplitRunBefore(a.run, a.node);
        return;
      }
      continue;
    }
    // Inside a text atom: cut the w:t in two, then the run.
    std::u16string s = Utf16FromUtf8(a.node.child_value());
    std::size_t k = offset - a.start;
    pugi::xml_node second = a.run.insert_child_after("w:t", a.node);
    SetText(second, s.substr(k));
    SetText(a.node, s.substr(0, k));
    SplitRunBefore(a.run, second);
    return;
  }
}

std::vector<pugi::xml_node> RunsWithin(pugi::xml_node paragraph, std::size_t start,
                                       std::size_t end) {
  std::vector<pugi::xml_node> runs;
  ParagraphText pt = ReadParagraph(paragraph);
  for (const TextAtom& a : pt.atoms) {
    if (a.start >= start && a.start + a.length <= end && a.length > 0) {
      if (runs.empty() || runs.back() != a.run) runs.push_back(a.run);
    }
  }
  return runs;
}

std::vector<pugi::xml_node> AllRuns(pugi::xml_node paragraph) {
  std::vector<pugi::xml_node> runs;
  struct Walker {
    std::vector<pugi::xml_node>& runs;
    void Walk(pugi::xml_node parent) {
      for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (Is(c, "w:r")) {
          runs.push_back(c);
        } else if (IsRunContainer(c)) {
          Walk(c);
        }
      }
    }
  } walker{runs};
  walker.Walk(paragraph);
  return runs;
}

void SetParagraphText(pugi::xml_node paragraph, std::u16string_view text) {
  SetParagraphText(paragraph, text, static_cast<bool>(EnclosingInStory(paragraph, "w:del")));
}

void SetParagraphText(pugi::xml_node paragraph, std::u16string_view text, bool deleted) {
  // The new run is formatted like the first run that is not deleted, or else
  // like the paragraph mark.
  pugi::xml_node model = FirstUndeletedRun(paragraph, deleted);
  pugi::xml_node rpr = model ? Child(model, "w:rPr") : pugi::xml_node();
  pugi::xml_node mark = rpr ? pugi::xml_node() : Child(Child(paragraph, "w:pPr"), "w:rPr");
  // The model may become the run that would be made, where it would go, by
  // losing everything but its properties: a child of the paragraph without
  // attributes, after which nothing stays, formatted by its own properties (or
  // by none, when the mark has none to give). Its properties and name then
  // stay those read from the package, which copies of the paragraph share.
  const bool reuse = model && model.parent() == paragraph && !model.first_attribute() &&
                     (rpr || !mark) && NothingStaysAfter(model);
  pugi::xml_node run = model;
  if (reuse) {
    for (pugi::xml_node c = run.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (c != rpr) run.remove_child(c);
      c = next;
    }
  } else {
    run = paragraph.append_child("w:r");
    if (rpr) {
      run.append_copy(rpr);
    } else if (mark) {
      pugi::xml_node copy = run.append_copy(mark);
      for (const char* drop : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}) {
        while (pugi::xml_node c = Child(copy, drop)) copy.remove_child(c);
      }
    }
  }
  InsertTextElements(run, {}, text);
  // Everything but the properties, bookmarks and the new run goes.
  for (pugi::xml_node c = paragraph.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    if (c != run && c.type() == pugi::node_element && !IsKeptInParagraph(c)) {
      paragraph.remove_child(c);
    }
    c = next;
  }
}

}  // namespace ormi::word::engine
