/*
 * Keeps an Office package in memory as a list of parts, reads them from the zip on demand and
 * writes the package back. A part is inflated and parsed the first time its tree is asked for;
 * from then on the tree stands for its content. Edits go into the trees, and MarkDirty tells Save
 * which parts to write anew, while untouched zip entries are copied as they are. Adding a part
 * also registers its content type. Between BeginUndoable and KeepChanges or Undo, noted edits
 * leave steps in one list that Undo runs backwards.
 */
#include "docx/package.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "docx/word_error.h"
#include "docx/xml_memory.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ormi::word::engine {
namespace {

// Every document this engine parses takes its memory from the XML chunks
// (xml_memory.h), from before main.
[[maybe_unused]] const bool kChunkedXmlMemory = (UseChunkedXmlMemory(), true);

// Blank text, comments, processing instructions and the declaration are kept as nodes, so writing
// the tree back does not lose them. parse_eol is left out, so line ends in text stay as they were
// read.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes |
                                   pugi::parse_wconv_attribute | pugi::parse_ws_pcdata |
                                   pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments;

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

// The part word/document.xml gives word/_rels/document.xml.rels; a part at the root gives a name
// under _rels/.
std::string RelsNameOf(const std::string& part) {
  std::size_t slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// Lower case and without the dot: word/media/Image1.PNG gives png. A dot in a folder name does not
// count, so a.b/c gives an empty string.
std::string Extension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  std::size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// True when some node lies more than `limit` levels below the document's
// children. pugixml's own traversal counts the depth without recursion.
bool NestedDeeperThan(const pugi::xml_document& doc, std::size_t limit) {
  struct Walker : pugi::xml_tree_walker {
    std::size_t limit = 0;
    bool deeper = false;
    // Returning false ends the traversal, so the walk stops at the first node that is too deep.
    // depth() is 0 for the document's own children: with a limit of 2, a node at depth 3 is the
    // first to trip it.
    bool for_each(pugi::xml_node&) override {
      if (static_cast<std::size_t>(depth()) > limit) deeper = true;
      return !deeper;
    }
  } walker;
  walker.limit = limit;
  // traverse() is not const in pugixml, but this walker changes nothing in the tree.
  const_cast<pugi::xml_document&>(doc).traverse(walker);
  return walker.deeper;
}

// Text in a buffer of pugixml's own allocator, which a document parses in
// place and frees with itself.
struct PugiFree {
  // The function is looked up at the time of freeing, so the allocator must not be exchanged while
  // such a buffer is alive.
  void operator()(char* text) const { pugi::get_memory_deallocation_function()(text); }
};
using XmlText = std::unique_ptr<char, PugiFree>;

// An empty text still gets one byte, because an allocator may answer a request for none with null,
// which would be taken for lack of memory.
XmlText AllocateXmlText(std::size_t size) {
  void* text = pugi::get_memory_allocation_function()(size == 0 ? 1 : size);
  if (text == nullptr) throw std::bad_alloc();
  return XmlText(static_cast<char*>(text));
}

// The blanks after the declaration: Word writes a line break there.
std::string PrologGap(std::string_view text) {
  std::string gap;
  // Only the first 512 bytes are searched for the end of the declaration. Text without a
  // declaration, or with a longer one, gives an empty gap.
  std::size_t decl_end = text.substr(0, 512).find("?>");
  if (text.substr(0, 5) == "<?xml" && decl_end != std::string_view::npos) {
    std::size_t i = decl_end + 2;
    while (i < text.size() &&
           (text[i] == '\r' || text[i] == '\n' || text[i] == ' ' || text[i] == '\t')) {
      gap.push_back(text[i]);
      ++i;
    }
  }
  return gap;
}

// Throws for a failed parse, for a document without a root element and for one nested too deeply.
// Both ways of parsing end here, so a document that gets past them has a root.
void CheckParsed(const pugi::xml_document& doc, const pugi::xml_parse_result& result,
                 const std::string& name) {
  if (!result || !doc.document_element()) {
    throw WordError("malformed XML in " + name + ": " + result.description());
  }
  // The engine walks parts recursively; no real document comes near this.
  if (NestedDeeperThan(doc, kMaxXmlDepth)) throw WordError("XML nested too deeply in " + name);
}

// Parses the `size` bytes of `text` in place; the document takes the buffer.
void ParseXmlText(pugi::xml_document& doc, XmlText text, std::size_t size, const std::string& name,
                  std::string* prolog_gap) {
  // Read before the parse, which writes into the text.
  std::string gap = prolog_gap != nullptr ? PrologGap({text.get(), size}) : std::string();
  // release() hands the buffer over for good: pugixml frees it even when the parse fails, so
  // freeing it here too would free it twice.
  pugi::xml_parse_result result = doc.load_buffer_inplace_own(text.release(), size, kParseOptions);
  CheckParsed(doc, result, name);
  if (prolog_gap != nullptr) *prolog_gap = std::move(gap);
}

}  // namespace

// Parses a copy that pugixml makes, so the text stays intact and the gap can be read after the
// parse, unlike in ParseXmlText.
void ParseXml(pugi::xml_document& doc, std::string_view text, const std::string& name,
              std::string* prolog_gap) {
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), kParseOptions);
  CheckParsed(doc, result, name);
  if (prolog_gap != nullptr) *prolog_gap = PrologGap(text);
}

namespace {

// Calls `at` with every position in [p, end) that holds `a` followed by `b`.
// Sixteen bytes at a time where SSE2 is there: in XML nearly every tenth byte
// is a '<', too many for one call to memchr each.
template <class At>
void ForEachPair(const char* p, const char* end, char a, char b, At at) {
#if defined(__SSE2__)
  const __m128i want_a = _mm_set1_epi8(a);
  const __m128i want_b = _mm_set1_epi8(b);
  // Each round reads 16 bytes at p and 16 at p + 1, 17 in all, so the loop needs that many left.
  // The shifted load also finds a pair that straddles two blocks, with `a` at offset 15 and `b` at
  // 16.
  for (; end - p >= 17; p += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    // Bit i is set when p[i] is `a` and p[i + 1] is `b`.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, want_a), _mm_cmpeq_epi8(next, want_b))));
    while (mask != 0) {
      // The lowest set bit is the earliest position, and clearing it below moves on to the next,
      // so positions are reported in ascending order. A false from `at` ends the whole search.
      if (!at(p + __builtin_ctz(mask))) return;
      mask &= mask - 1;
    }
  }
#endif
  // Takes the last 16 bytes or fewer that the blocks leave over, or the entire text where there is
  // no SSE2.
  for (; end - p >= 2; ++p) {
    if (p[0] == a && p[1] == b && !at(p)) return;
  }
}

}  // namespace

// Counts tags in the raw text without parsing it, each name up to `most`. Names are compared as
// prefixes, so w:tbl also counts a <w:tblPr> tag. Closing tags do not count for a name that starts
// with a letter, as a slash follows their '<'.
std::vector<std::size_t> ElementTags(std::string_view text,
                                     const std::vector<std::string_view>& names, std::size_t most) {
  std::vector<std::size_t> counts(names.size(), 0);
  // Names are stored as their own bytes only in an encoding that keeps ASCII
  // as it is (UTF-8, Latin-1); UTF-16 and UTF-32 text opens with a byte
  // order mark or has a zero byte among its first characters.
  const std::string_view head = text.substr(0, 4);
  if (head.find('\0') != std::string_view::npos ||
      (!head.empty() && (head[0] == '\xFE' || head[0] == '\xFF'))) {
    // The byte search would miss names in such text and report zero, so every name is given the
    // full `most` instead.
    counts.assign(names.size(), most);
    return counts;
  }
  // Each name's first four letters as one number: most tags differ from every
  // name there, told by a comparison each.
  auto head_of = [](const char* p) {
    // memcpy allows a read from an unaligned address. The byte order of the number does not
    // matter, since both sides of the comparison are read the same way.
    std::uint32_t head;
    std::memcpy(&head, p, sizeof head);
    return head;
  };
  std::vector<std::uint32_t> heads;
  std::size_t open = 0;  // names not yet counted up to `most`
  for (std::string_view name : names) {
    // ForEachPair looks for a single initial, and head_of reads four bytes, so a shorter name
    // would be read past its end.
    if (name.size() < 4 || name[0] != names[0][0]) {
      throw WordError("element names to count need four letters and one initial");
    }
    heads.push_back(head_of(name.data()));
    if (most > 0) ++open;
  }
  // Also covers an empty list of names, for which names[0] below would not exist.
  if (open == 0) return counts;
  const char* end = text.data() + text.size();
  // Each '<' followed by the names' initial opens a tag that may be one.
  ForEachPair(text.data(), end, '<', names[0][0], [&](const char* tag) {
    const char* name_start = tag + 1;
    const std::size_t room = static_cast<std::size_t>(end - name_start);
    // Too near the end for head_of to read four bytes. True only means to go on with the search.
    if (room < 4) return true;
    const std::uint32_t head = head_of(name_start);
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::string_view name = names[k];
      // The test against `most` keeps a full count from rising further, so `open` drops just once
      // for each name. The room is checked before std::equal, which would otherwise read past the
      // end of the text.
      if (heads[k] == head && counts[k] < most && room >= name.size() &&
          std::equal(name.begin(), name.end(), name_start) && ++counts[k] == most) {
        --open;
      }
    }
    // Once every name has reached `most`, the rest of the text cannot change the result and is not
    // scanned.
    return open > 0;
  });
  return counts;
}

namespace {

// Writes the document's children one by one, leaving out the graveyard node, which stays in the
// tree but is not part of the output. The prolog gap follows the declaration, because pugixml
// keeps no blank text outside the root element and format_raw adds none. Without a part, neither
// applies.
void WriteXml(const pugi::xml_document& doc, const Part* part, pugi::xml_writer& writer) {
  for (pugi::xml_node child : doc.children()) {
    if (part != nullptr && child == part->graveyard) continue;
    child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    if (child.type() == pugi::node_declaration && part != nullptr) {
      writer.write(part->prolog_gap.data(), part->prolog_gap.size());
    }
  }
}

}  // namespace

std::string SerializeXml(const pugi::xml_document& doc, const Part* part) {
  StringWriter writer;
  WriteXml(doc, part, writer);
  return std::move(writer.out);
}

Package::Package(std::string bytes) : zip_(std::make_unique<ZipReader>(std::move(bytes))) {
  for (const ZipEntry& entry : zip_->Entries()) {
    // A name ending in a slash is a folder entry, which holds no content and becomes no part.
    if (!entry.name.empty() && entry.name.back() == '/') continue;
    Part part;
    part.name = entry.name;
    // The entry belongs to zip_, which therefore has to live as long as the parts that point into
    // it.
    part.entry = &entry;
    parts_.push_back(std::move(part));
    // The time given to parts that have no entry of their own. The main document's time replaces
    // whatever was found before it; without that document, the first time that is not zero stays.
    if (entry.name == "word/document.xml" || fixed_mtime_ == 0) fixed_mtime_ = entry.mtime;
  }
}

// Accepts names with or without a leading slash. An exact match anywhere in the list wins over one
// that differs only in case, hence the two passes. The result is null when neither finds a part.
Part* Package::FindPart(std::string_view name) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  for (Part& part : parts_) {
    if (part.name == name) return &part;
  }
  for (Part& part : parts_) {
    if (part.name.size() == name.size() &&
        strncasecmp(part.name.data(), name.data(), name.size()) == 0) {
      return &part;
    }
  }
  return nullptr;
}

bool Package::HasName(std::string_view name) { return FindPart(name) != nullptr; }

// The tree comes first because it may hold edits that the zip entry or the stored bytes lack. Once
// a part is parsed, this returns its serialized form, not the bytes it was read from.
std::string Package::Bytes(Part& part) {
  if (part.xml) return SerializeXml(*part.xml, &part);
  if (part.entry == nullptr) return part.bytes;
  return zip_->Read(*part.entry);
}

pugi::xml_document& Package::Xml(Part& part) { return Xml(part, {}); }

// Parses on the first call and returns the same tree afterwards, so `look` sees the text on that
// first call only.
pugi::xml_document& Package::Xml(Part& part, const std::function<void(std::string_view)>& look) {
  if (!part.xml) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (part.entry != nullptr) {
      // Inflated straight into the buffer the document keeps: the text is
      // neither copied nor held twice.
      const std::size_t size = static_cast<std::size_t>(part.entry->size);
      XmlText text = AllocateXmlText(size);
      zip_->ReadInto(*part.entry, text.get());
      // Has to come before the parse, which overwrites this buffer. The view is valid only during
      // the call.
      if (look) look({text.get(), size});
      ParseXmlText(*doc, std::move(text), size, part.name, &part.prolog_gap);
    } else {
      if (look) look(part.bytes);
      ParseXml(*doc, part.bytes, part.name, &part.prolog_gap);
    }
    // Stored only after a successful parse: when parsing throws, the part stays unparsed and a
    // later call starts afresh.
    part.xml = std::move(doc);
  }
  return *part.xml;
}

// The name is not compared with those already there, so callers check first, as RelsPart does. New
// parts go to the end of the list, which Undo relies on when it cuts the list back.
Part& Package::AddPart(const std::string& name, std::string bytes,
                       const std::string& content_type) {
  Part part;
  part.name = name;
  part.bytes = std::move(bytes);
  // The part has no zip entry to copy, so it counts as changed from the start.
  part.dirty = true;
  parts_.push_back(std::move(part));
  EnsureContentType(name, content_type);
  return parts_.back();
}

Part& Package::AddXmlPart(const std::string& name, std::string_view xml,
                          const std::string& content_type) {
  Part& part = AddPart(name, std::string(xml), content_type);
  // Parsing at once makes malformed XML throw here and not at some later use.
  Xml(part);
  return part;
}

Part& Package::RelsPart(Part& source, bool create) {
  std::string name = RelsNameOf(source.name);
  Part* rels = FindPart(name);
  if (rels == nullptr) {
    if (!create) throw WordError("no relationships");
    rels = &AddXmlPart(name,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\"></Relationships>",
                       "application/vnd.openxmlformats-package.relationships+xml");
  }
  return *rels;
}

std::vector<Relationship> Package::Relationships(const Part& source) {
  std::vector<Relationship> out;
  Part* rels = FindPart(RelsNameOf(source.name));
  if (rels == nullptr) return out;
  for (pugi::xml_node rel : Xml(*rels).document_element().children("Relationship")) {
    Relationship r;
    r.id = rel.attribute("Id").value();
    r.type = rel.attribute("Type").value();
    r.target = rel.attribute("Target").value();
    // A relationship without TargetMode reads as an empty string and so counts as internal.
    r.external = std::string_view(rel.attribute("TargetMode").value()) == "External";
    out.push_back(std::move(r));
  }
  return out;
}

// Returns the part behind the first internal relationship of the given type, or null when there is
// none or its target is not in the package.
Part* Package::RelatedPart(Part& source, std::string_view type_tail) {
  constexpr std::string_view kBase =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  for (const Relationship& rel : Relationships(source)) {
    const std::string_view type = rel.type;
    // Length, beginning and end together mean that the type is exactly kBase followed by the tail,
    // without building that string.
    if (!rel.external && type.size() == kBase.size() + type_tail.size() &&
        type.starts_with(kBase) && type.ends_with(type_tail)) {
      return FindPart(ResolveTarget(source.name, rel.target));
    }
  }
  return nullptr;
}

// From word/document.xml, the target ../customXml/item1.xml gives word/../customXml/item1.xml and
// then customXml/item1.xml. A target with a leading slash starts at the package root, and a result
// never has a leading slash, as part names have none.
std::string Package::ResolveTarget(const std::string& source, const std::string& target) {
  std::string path;
  if (!target.empty() && target.front() == '/') {
    path = target.substr(1);
  } else {
    std::size_t slash = source.rfind('/');
    path = (slash == std::string::npos ? "" : source.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      // A step above the root is ignored.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

std::string Package::AddRelationship(Part& source, const std::string& type,
                                     const std::string& target, bool external) {
  Part& rels = RelsPart(source, true);
  pugi::xml_node root = Xml(rels).document_element();
  std::vector<std::string> ids;
  for (pugi::xml_node rel : root.children("Relationship"))
    ids.push_back(rel.attribute("Id").value());
  std::string id;
  // Starts above the number of relationships and climbs past ids in use: with rId1 and rId3
  // present, n starts at 3, finds rId3 taken and settles on rId4.
  for (int n = static_cast<int>(ids.size()) + 1;; ++n) {
    id = "rId" + std::to_string(n);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) break;
  }
  pugi::xml_node rel = root.append_child("Relationship");
  NoteAdded(rel);
  rel.append_attribute("Id") = id.c_str();
  rel.append_attribute("Type") = type.c_str();
  rel.append_attribute("Target") = target.c_str();
  if (external) rel.append_attribute("TargetMode") = "External";
  MarkDirty(rels);
  return id;
}

// An Override for the exact part wins over a Default for its extension; both are compared without
// regard to case. The result is empty when neither exists.
std::string Package::ContentType(const std::string& part_name) {
  Part* types = FindPart("[Content_Types].xml");
  if (types == nullptr) return "";
  pugi::xml_node root = Xml(*types).document_element();
  for (pugi::xml_node o : root.children("Override")) {
    std::string name = o.attribute("PartName").value();
    if (!name.empty() && name.front() == '/') name.erase(0, 1);
    if (strcasecmp(name.c_str(), part_name.c_str()) == 0) return o.attribute("ContentType").value();
  }
  std::string ext = Extension(part_name);
  for (pugi::xml_node d : root.children("Default")) {
    if (strcasecmp(d.attribute("Extension").value(), ext.c_str()) == 0) {
      return d.attribute("ContentType").value();
    }
  }
  return "";
}

void Package::EnsureContentType(const std::string& name, const std::string& content_type) {
  // The content types part does not list itself.
  if (content_type.empty() || name == "[Content_Types].xml") return;
  if (ContentType(name) == content_type) return;
  Part* types = FindPart("[Content_Types].xml");
  if (types == nullptr) return;
  pugi::xml_node root = Xml(*types).document_element();
  std::string ext = Extension(name);
  bool has_default = false;
  for (pugi::xml_node d : root.children("Default")) {
    if (strcasecmp(d.attribute("Extension").value(), ext.c_str()) == 0) has_default = true;
  }
  // A new extension such as png gets a Default that serves later parts of that kind too. xml is
  // shared by parts of many types, so such a part gets an Override of its own, as does one whose
  // extension already has a Default or that has no extension.
  if (!has_default && !ext.empty() && ext != "xml" && ext != "rels") {
    pugi::xml_node first_override = root.child("Override");
    pugi::xml_node d = first_override ? root.insert_child_before("Default", first_override)
                                      : root.append_child("Default");
    // Noting the element is enough: attributes set on it afterwards disappear with it.
    NoteAdded(d);
    d.append_attribute("Extension") = ext.c_str();
    d.append_attribute("ContentType") = content_type.c_str();
  } else {
    pugi::xml_node o = root.append_child("Override");
    NoteAdded(o);
    o.append_attribute("PartName") = ("/" + name).c_str();
    o.append_attribute("ContentType") = content_type.c_str();
  }
  MarkDirty(*types);
}

// Save ignores edits to a part read from the zip unless this is called for it. A step is recorded
// only when the flag really changes, so Undo leaves a part dirty that was dirty before. The step
// holds a reference, so the part must stay at its address until then.
void Package::MarkDirty(Part& part) {
  if (undoable_parts_ && !part.dirty) {
    undo_.push_back([&part] { part.dirty = false; });
  }
  part.dirty = true;
}

void Package::BeginUndoable() {
  undo_.clear();
  // Doubles as the sign that steps are being recorded and as the length the list is cut back to.
  undoable_parts_ = parts_.size();
}

void Package::KeepChanges() {
  undo_.clear();
  undoable_parts_.reset();
}

void Package::Undo() {
  // Without a BeginUndoable still in force, nothing happens.
  if (!undoable_parts_) return;
  // Changes inside the parts added go with them, after their own steps.
  for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) (*step)();
  parts_.resize(*undoable_parts_);
  KeepChanges();
}

void Package::NoteAdded(pugi::xml_node node) {
  if (undoable_parts_) {
    undo_.push_back([node] {
      // The parent is looked up when the step runs, so a node moved within its document in the
      // meantime is removed from where it then is.
      if (pugi::xml_node parent = node.parent()) parent.remove_child(node);
    });
  }
}

// Call this before changing the attribute, since it records the present state: either a copy of
// the old value, or the fact that the attribute was absent and has to be removed again.
void Package::NoteAttribute(pugi::xml_node node, const char* name) {
  if (!undoable_parts_) return;
  pugi::xml_attribute a = node.attribute(name);
  if (a) {
    undo_.push_back([a, value = std::string(a.value())]() mutable { a.set_value(value.c_str()); });
  } else {
    undo_.push_back(
        [node, name = std::string(name)]() mutable { node.remove_attribute(name.c_str()); });
  }
}

// Builds the whole package anew, with the content types part first and the others in list order.
// The dirty flags stay as they are, so a later Save writes the same parts afresh.
std::string Package::Save() {
  ZipWriter writer;
  auto write = [&](Part& part) {
    // The compressed bytes are copied without inflating them. This also holds for a part that was
    // parsed but only read, which therefore keeps its original bytes.
    if (!part.dirty && part.entry != nullptr) {
      writer.AddRaw(*zip_, *part.entry);
    } else if (part.xml) {
      // Deflated while it is serialized: a part can grow far past the size
      // it was read with (rows, insertions).
      DeflatedContent content = DeflateWhileProduced([&](const ContentSink& sink) {
        // Passes each piece pugixml writes straight to the deflater, so the serialized text is
        // never held whole here.
        struct SinkWriter : pugi::xml_writer {
          const ContentSink& sink;
          explicit SinkWriter(const ContentSink& s) : sink(s) {}
          void write(const void* data, size_t size) override {
            sink(static_cast<const char*>(data), size);
          }
        } out(sink);
        WriteXml(*part.xml, &part, out);
      });
      writer.AddDeflated(part.name, std::move(content),
                         part.entry != nullptr ? part.entry->mtime : fixed_mtime_);
    } else {
      writer.Add(part.name, Bytes(part), part.entry != nullptr ? part.entry->mtime : fixed_mtime_);
    }
  };
  Part* types = FindPart("[Content_Types].xml");
  if (types != nullptr) write(*types);
  for (Part& part : parts_) {
    if (&part != types) write(part);
  }
  return writer.Finish();
}

}  // namespace ormi::word::engine
