// Range.InsertFile: the body of another .docx, or the lines of a Windows-1252
// text file, put in the range's place. A .docx brings what its content needs
// to look the same: the styles the target lacks, its own lists (new list
// ids, so its numbering stays its own), the parts its content points to
// (images, charts, under new names) and its hyperlinks. Section breaks, notes
// and comments of the inserted file are left out: they belong to its own
// pages and parts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "docx/document_state.h"
#include "docx/paragraph_text.h"
#include "docx/wordml.h"
#include "platform/text.h"

namespace ormi::word::engine {
namespace {

// Relationship types are this prefix plus a last segment: "officeDocument" finds the main part,
// "numbering" ties in a new numbering part.
constexpr const char* kRelBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A name without a colon gives an empty string, which DeclarePrefixes skips, so a default
// namespace is never carried over.
std::string PrefixOf(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon == nullptr ? "" : std::string(name, colon - name);
}

// Declares on `target_root`, a root of `target`, the namespace prefixes
// `copy` uses that it lacks.
void DeclarePrefixes(Package& target, pugi::xml_node copy, pugi::xml_node source_root,
                     pugi::xml_node target_root) {
  std::set<std::string> used;
  struct Walker : pugi::xml_tree_walker {
    std::set<std::string>* used;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() != pugi::node_element) return true;
      used->insert(PrefixOf(node.name()));
      for (pugi::xml_attribute a : node.attributes()) used->insert(PrefixOf(a.name()));
      return true;
    }
  } walker;
  walker.used = &used;
  pugi::xml_node start = copy;
  // traverse() starts with the children, so the copy's own name and attributes are visited by hand
  // first.
  walker.for_each(start);
  copy.traverse(walker);
  std::string ignorable = target_root.attribute("mc:Ignorable").value();
  // The spaces at both ends allow a whole-word search: " w14 " is found in " w14 wp14 ", while "
  // w1 " is not.
  std::string source_ignorable =
      std::string(" ") + source_root.attribute("mc:Ignorable").value() + " ";
  bool changed_ignorable = false;
  for (const std::string& prefix : used) {
    if (prefix.empty() || prefix == "xml" || prefix == "xmlns") continue;
    std::string decl = "xmlns:" + prefix;
    // A prefix the target root already declares stays as it is, so a second copy using it adds
    // nothing.
    if (target_root.attribute(decl.c_str())) continue;
    pugi::xml_attribute from = source_root.attribute(decl.c_str());
    if (!from) continue;
    // Reported to the package before the root changes, since the undo opened in InsertFile must
    // take namespaces back as well.
    target.NoteAttribute(target_root, decl.c_str());
    target_root.append_attribute(decl.c_str()) = from.value();
    // A prefix listed in mc:Ignorable may be skipped by readers that don't know it. The new
    // declaration has to keep that status, or such a reader could refuse the document. The
    // attribute can be written only where the root declares mc.
    if (source_ignorable.find(" " + prefix + " ") != std::string::npos &&
        target_root.attribute("xmlns:mc")) {
      ignorable += (ignorable.empty() ? "" : " ") + prefix;
      changed_ignorable = true;
    }
  }
  if (changed_ignorable) {
    target.NoteAttribute(target_root, "mc:Ignorable");
    pugi::xml_attribute a = target_root.attribute("mc:Ignorable");
    if (!a) a = target_root.append_attribute("mc:Ignorable");
    a.set_value(ignorable.c_str());
  }
}

// Carries out one insertion from one source package. The maps and the list of copied styles build
// up during Insert, so an object serves a single source and target pair.
class DocxInserter {
 public:
  DocxInserter(Package& target, Part& target_main, Package& source)
      : target_(target), target_main_(target_main), source_(source) {}

  // Copies the body's blocks first and then repairs the copies in place; the source tree is only
  // read. Returns the new top-level nodes in document order, and an empty list for a body with
  // nothing but section properties. It can throw halfway with blocks and parts already added, so
  // the caller must have an undo open.
  std::vector<pugi::xml_node> Insert(pugi::xml_node parent, pugi::xml_node before) {
    Part* src_main = nullptr;
    Part root;
    // The part with an empty name stands for the package itself, whose relationships name the main
    // part. The fixed path below is the fallback when none of them leads to a part.
    for (const Relationship& rel : source_.Relationships(root)) {
      if (rel.type == std::string(kRelBase) + "officeDocument") {
        src_main = source_.FindPart(Package::ResolveTarget("", rel.target));
      }
    }
    if (src_main == nullptr) src_main = source_.FindPart("word/document.xml");
    if (src_main == nullptr) throw WordError("the inserted file is not a Word document");
    src_main_ = src_main;
    pugi::xml_node src_root = source_.Xml(*src_main).document_element();
    pugi::xml_node src_body = Child(src_root, "w:body");
    if (!src_body) throw WordError("the inserted file has no body");
    std::vector<pugi::xml_node> copies;
    for (pugi::xml_node c = FirstElement(src_body); c; c = NextElement(c)) {
      if (Is(c, "w:sectPr")) continue;
      copies.push_back(before ? parent.insert_copy_before(c, before) : parent.append_copy(c));
      target_.NoteAdded(copies.back());
    }
    pugi::xml_node target_root = target_.Xml(target_main_).document_element();
    for (pugi::xml_node copy : copies) {
      // Cleaning comes before Relink: a section break holds r:id references to headers and
      // footers, and relinking those first would copy parts that nothing uses.
      Clean(copy);
      DeclarePrefixes(target_, copy, src_root, target_root);
    }
    for (pugi::xml_node copy : copies) Relink(copy);
    // Styles go before lists, because a copied style can hold a numPr of its own that CopyLists
    // must renumber too.
    CopyStyles(copies);
    CopyLists(copies);
    return copies;
  }

 private:
  // What belongs to the inserted file's own pages and parts goes.
  void Clean(pugi::xml_node copy) {
    // Nodes are gathered first and removed after the walk, since removing the current node would
    // cut the walker off from its next step.
    std::vector<pugi::xml_node> doomed;
    struct Walker : pugi::xml_tree_walker {
      std::vector<pugi::xml_node>* doomed;
      bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element) return true;
        const char* n = node.name();
        // Only a section break kept in paragraph properties is handled here; Insert skips the one
        // that ends the body.
        if ((std::strcmp(n, "w:sectPr") == 0 && Is(node.parent(), "w:pPr")) ||
            std::strcmp(n, "w:footnoteReference") == 0 ||
            std::strcmp(n, "w:endnoteReference") == 0 ||
            std::strcmp(n, "w:commentReference") == 0 ||
            std::strcmp(n, "w:commentRangeStart") == 0 ||
            std::strcmp(n, "w:commentRangeEnd") == 0) {
          doomed->push_back(node);
        }
        return true;
      }
    } walker;
    walker.doomed = &doomed;
    copy.traverse(walker);
    for (pugi::xml_node n : doomed) n.parent().remove_child(n);
  }

  void Relink(pugi::xml_node copy) {
    // Attribute handles point into the tree, so setting them after the walk changes the copy
    // itself.
    std::vector<pugi::xml_attribute> refs;
    struct Walker : pugi::xml_tree_walker {
      std::vector<pugi::xml_attribute>* refs;
      bool for_each(pugi::xml_node& node) override {
        for (pugi::xml_attribute a : node.attributes()) {
          // Matching the prefix instead of single names covers r:id, r:embed, r:link and the like
          // in one test.
          if (std::strncmp(a.name(), "r:", 2) == 0) refs->push_back(a);
        }
        return true;
      }
    } walker;
    walker.refs = &refs;
    pugi::xml_node start = copy;
    walker.for_each(start);
    copy.traverse(walker);
    for (pugi::xml_attribute a : refs) a.set_value(MapRelationship(a.value()).c_str());
  }

  // Turns a relationship id of the source's main part into one of the target's main part, creating
  // it on first use. Later uses of the same id come from rel_map_, so two pictures sharing an
  // image share one relationship.
  std::string MapRelationship(const std::string& id) {
    auto it = rel_map_.find(id);
    if (it != rel_map_.end()) return it->second;
    std::string mapped;
    for (const Relationship& rel : source_.Relationships(*src_main_)) {
      if (rel.id != id) continue;
      if (rel.external) {
        mapped = target_.AddRelationship(target_main_, rel.type, rel.target, true);
      } else {
        std::string name = CopyPart(Package::ResolveTarget(src_main_->name, rel.target));
        std::string folder = target_main_.name.substr(0, target_main_.name.rfind('/') + 1);
        // A target inside the main part's folder is written relative to it: with folder "word/",
        // "word/media/image1_2.png" becomes "media/image1_2.png". One outside it is written from
        // the package root with a leading slash.
        std::string target = name.rfind(folder, 0) == 0 ? name.substr(folder.size()) : "/" + name;
        mapped = target_.AddRelationship(target_main_, rel.type, target, false);
      }
      break;
    }
    // Still empty when the source has no relationship with this id. Keeping the old id could make
    // it point at some unrelated part of the target.
    if (mapped.empty()) throw WordError("the inserted file refers to a missing part");
    rel_map_[id] = mapped;
    return mapped;
  }

  // Copies a part (and what it relates to) under a name free in the target.
  std::string CopyPart(const std::string& source_name) {
    auto it = part_map_.find(source_name);
    if (it != part_map_.end()) return it->second;
    Part* part = source_.FindPart(source_name);
    if (part == nullptr) throw WordError("the inserted file refers to a missing part");
    std::string name = source_name;
    std::size_t dot = name.rfind('.');
    std::size_t slash = name.rfind('/');
    // A dot counts as the start of an extension only in the last path segment; otherwise the
    // suffix goes at the end of the name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
    // Each try starts from the source name, so suffixes don't pile up: "word/media/image1.png" is
    // followed by "image1_2.png", then "image1_3.png".
    for (int n = 2; target_.HasName(name); ++n) {
      name = source_name.substr(0, dot) + "_" + std::to_string(n) + source_name.substr(dot);
    }
    // Recorded before the part's own relationships are followed. Parts that refer to each other
    // then find the entry and the recursion ends, and a part reached by two paths is copied once.
    part_map_[source_name] = name;
    target_.AddPart(name, source_.Bytes(*part), source_.ContentType(source_name));
    Part& copy = *target_.FindPart(name);
    for (const Relationship& rel : source_.Relationships(*part)) {
      std::string target = rel.target;
      if (!rel.external) {
        std::string copied = CopyPart(Package::ResolveTarget(source_name, rel.target));
        target = "/" + copied;
      }
      // Keep the id: the copied part's content refers to it.
      std::string added = target_.AddRelationship(copy, rel.type, target, rel.external);
      if (added != rel.id) RenameRelationship(copy, added, rel.id);
    }
    return name;
  }

  // Edits the relationships part directly: for "word/charts/chart1.xml" that is
  // "word/charts/_rels/chart1.xml.rels". CopyPart calls it right after adding a relationship,
  // which the lookup counts on.
  void RenameRelationship(Part& part, const std::string& from, const std::string& to) {
    std::string rels_name = part.name.substr(0, part.name.rfind('/') + 1) + "_rels/" +
                            part.name.substr(part.name.rfind('/') + 1) + ".rels";
    Part* rels = target_.FindPart(rels_name);
    for (pugi::xml_node r : target_.Xml(*rels).document_element().children("Relationship")) {
      if (from == r.attribute("Id").value()) r.attribute("Id").set_value(to.c_str());
    }
  }

  // Brings over the styles the copies name and, step by step, those that these styles name in
  // turn. A style id the target already has keeps the target's definition, so inserted text can
  // take on the target's look. Without a styles part on both sides nothing is copied.
  void CopyStyles(const std::vector<pugi::xml_node>& copies) {
    Part* src_styles = source_.RelatedPart(*src_main_, "styles");
    Part* styles = target_.RelatedPart(target_main_, "styles");
    if (src_styles == nullptr || styles == nullptr) return;
    pugi::xml_node src_root = source_.Xml(*src_styles).document_element();
    pugi::xml_node root = target_.Xml(*styles).document_element();
    std::set<std::string> have;
    for (pugi::xml_node s : root.children("w:style")) have.insert(s.attribute("w:styleId").value());
    std::vector<std::string> todo;
    auto collect = [&](pugi::xml_node node) {
      struct Walker : pugi::xml_tree_walker {
        std::vector<std::string>* todo;
        bool for_each(pugi::xml_node& n) override {
          if (Is(n, "w:pStyle") || Is(n, "w:rStyle") || Is(n, "w:tblStyle") || Is(n, "w:basedOn") ||
              Is(n, "w:next") || Is(n, "w:link")) {
            todo->push_back(n.attribute("w:val").value());
          }
          return true;
        }
      } walker;
      walker.todo = &todo;
      node.traverse(walker);
    };
    for (pugi::xml_node copy : copies) collect(copy);
    while (!todo.empty()) {
      std::string id = todo.back();
      todo.pop_back();
      if (id.empty() || have.count(id) != 0) continue;
      // Marked before the search, so paired styles that link to each other are handled once, and
      // so is an id the source doesn't define.
      have.insert(id);
      for (pugi::xml_node s : src_root.children("w:style")) {
        if (id != s.attribute("w:styleId").value()) continue;
        pugi::xml_node copy = root.append_copy(s);
        target_.NoteAdded(copy);
        DeclarePrefixes(target_, copy, src_root, root);
        copied_styles_.push_back(copy);
        // Queues the new style's basedOn, next and link. For example, Item brings in Base unless
        // the target has a Base.
        collect(copy);
        target_.MarkDirty(*styles);
        break;
      }
    }
  }

  // Gives each source list in use a fresh definition and number in the target and points the
  // copies at it. Without this, list 1 of the inserted file would join whatever the target calls
  // list 1. It needs copied_styles_ filled, so it runs after CopyStyles.
  void CopyLists(const std::vector<pugi::xml_node>& copies) {
    std::vector<pugi::xml_node> uses;
    auto collect = [&](pugi::xml_node node) {
      struct Walker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>* uses;
        bool for_each(pugi::xml_node& n) override {
          if (Is(n, "w:numId") && Is(n.parent(), "w:numPr")) uses->push_back(n);
          return true;
        }
      } walker;
      walker.uses = &uses;
      node.traverse(walker);
    };
    for (pugi::xml_node copy : copies) collect(copy);
    for (pugi::xml_node copy : copied_styles_) collect(copy);
    if (uses.empty()) return;
    Part* src_numbering = source_.RelatedPart(*src_main_, "numbering");
    if (src_numbering == nullptr) return;
    pugi::xml_node src_root = source_.Xml(*src_numbering).document_element();
    Part* numbering = target_.RelatedPart(target_main_, "numbering");
    if (numbering == nullptr) {
      std::string name = "word/numbering.xml";
      for (int n = 2; target_.HasName(name); ++n)
        name = "word/numbering" + std::to_string(n) + ".xml";
      numbering = &target_.AddXmlPart(
          name,
          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                      "standalone=\"yes\"?>\r\n<w:numbering xmlns:w=\"") +
              kMainNs + "\"/>",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
      // The part is named relative to the main part's folder: beside "word/document.xml" the
      // target is "numbering.xml".
      target_.AddRelationship(target_main_, std::string(kRelBase) + "numbering",
                              name.substr(target_main_.name.rfind('/') + 1), false);
    }
    pugi::xml_node root = target_.Xml(*numbering).document_element();
    // The next free ids are one above the highest in use. With abstractNum 0 and num 1 present
    // they are 1 and 2. Numbers start at 1 because numId 0 means no list.
    long next_abstract = 0, next_num = 1;
    for (pugi::xml_node a : root.children("w:abstractNum")) {
      next_abstract = std::max(next_abstract, a.attribute("w:abstractNumId").as_int() + 1L);
    }
    for (pugi::xml_node n : root.children("w:num")) {
      next_num = std::max(next_num, n.attribute("w:numId").as_int() + 1L);
    }
    // Maps source numbers to new ones, so all items of one source list share one new list and keep
    // counting together.
    std::map<std::string, std::string> num_map;
    for (pugi::xml_node use : uses) {
      std::string old = use.attribute("w:val").value();
      // Zero switches off a list inherited from a style and must stay zero.
      if (old == "0" || old.empty()) continue;
      auto it = num_map.find(old);
      if (it == num_map.end()) {
        pugi::xml_node src_num;
        for (pugi::xml_node n : src_root.children("w:num")) {
          if (old == n.attribute("w:numId").value()) src_num = n;
        }
        if (!src_num) continue;
        std::string abstract_id = Child(src_num, "w:abstractNumId").attribute("w:val").value();
        pugi::xml_node src_abstract;
        for (pugi::xml_node a : src_root.children("w:abstractNum")) {
          if (abstract_id == a.attribute("w:abstractNumId").value()) src_abstract = a;
        }
        if (!src_abstract) continue;
        // abstractNum elements come before num elements.
        pugi::xml_node last_abstract;
        for (pugi::xml_node a : root.children("w:abstractNum")) last_abstract = a;
        pugi::xml_node first_num = Child(root, "w:num");
        // After the last definition if there is one, else ahead of the first num, else at the end
        // of an element that has neither.
        pugi::xml_node abstract = last_abstract
                                      ? root.insert_copy_after(src_abstract, last_abstract)
                                  : first_num ? root.insert_copy_before(src_abstract, first_num)
                                              : root.append_copy(src_abstract);
        target_.NoteAdded(abstract);
        abstract.attribute("w:abstractNumId").set_value(next_abstract);
        // The nsid identifies a list definition, so the copy gets its own instead of sharing the
        // source's. For abstract id 1 the value is "4F520001", always eight digits.
        if (pugi::xml_node nsid = Child(abstract, "w:nsid")) {
          char hex[16];
          std::snprintf(hex, sizeof hex, "%08lX", 0x4F520000L + next_abstract);
          SetVal(nsid, hex);
        }
        DeclarePrefixes(target_, abstract, src_root, root);
        pugi::xml_node last_num;
        for (pugi::xml_node n : root.children("w:num")) last_num = n;
        pugi::xml_node num =
            last_num ? root.insert_copy_after(src_num, last_num) : root.append_copy(src_num);
        target_.NoteAdded(num);
        num.attribute("w:numId").set_value(next_num);
        // The copied num still names the source's definition; this ties it to the one just added.
        SetVal(Child(num, "w:abstractNumId"), std::to_string(next_abstract).c_str());
        DeclarePrefixes(target_, num, src_root, root);
        it = num_map.emplace(old, std::to_string(next_num)).first;
        ++next_abstract;
        ++next_num;
        target_.MarkDirty(*numbering);
      }
      SetVal(use, it->second.c_str());
    }
    // numIdMacAtCleanup must stay last.
    if (pugi::xml_node mac = Child(root, "w:numIdMacAtCleanup")) root.append_move(mac);
  }

  Package& target_;
  Part& target_main_;
  Package& source_;
  // Set by Insert before any helper runs; the helpers resolve ids and related parts against it.
  Part* src_main_ = nullptr;
  // Source relationship id to target relationship id, for the main part only.
  std::map<std::string, std::string> rel_map_;
  // Source part name to the name its copy has in the target.
  std::map<std::string, std::string> part_map_;
  // Filled by CopyStyles and read by CopyLists. Holds only styles added by this insertion, so
  // lists in the target's own styles are not touched.
  std::vector<pugi::xml_node> copied_styles_;
};

// Makes one paragraph per line, in order. CR, LF and CRLF each end a line. An empty line gives a
// paragraph without a run, a final line break adds no extra paragraph, and empty input gives an
// empty list.
std::vector<pugi::xml_node> InsertText(const std::string& bytes, pugi::xml_node parent,
                                       pugi::xml_node before) {
  // Checked before the first paragraph is made, so a refused file leaves the tree unchanged.
  if (bytes.find('\0') != std::string::npos) throw WordError("the inserted file is not text");
  std::u16string text = Utf16FromCp1252(bytes);
  std::vector<pugi::xml_node> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    pugi::xml_node p = NewParagraphLike(parent, before, {});
    std::u16string line = text.substr(start, end - start);
    if (!line.empty()) InsertTextElements(p.append_child("w:r"), {}, line);
    out.push_back(p);
    // Steps over the LF of a CRLF pair. In "a\r\nb" the first line ends at 1, end moves to 2, and
    // the next line starts at 3.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
      ++end;
    start = end + 1;
  }
  return out;
}

}  // namespace

// Works out the place from the kind of range, picks a reader by the file's first bytes, and then
// moves the range and open cursors to fit the new content. An unsuitable range is refused before
// the file is read.
void DocumentState::InsertFile(RangeState& range, const std::string& file) {
  Check(range);
  Restructured();
  ForeignContentInserted();
  pugi::xml_node parent, before, replaced;
  switch (range.kind) {
    case RangeKind::kPoint:
      parent = range.node;
      before = range.before;
      break;
    case RangeKind::kParagraph:
      parent = range.node.parent();
      before = range.node;
      // The paragraph stays as the anchor for the new blocks and is deleted only once they are in.
      replaced = range.node;
      break;
    case RangeKind::kSpan:
      parent = range.node.parent();
      before = NextElement(range.node);
      break;
    case RangeKind::kStory:
    case RangeKind::kCell:
      if (!range.node) throw WordError("this story has no text");
      parent = range.node;
      break;
    default:
      throw WordError("a file cannot be inserted here");
  }
  // The body's section properties must remain its last element, so an insertion at the end goes
  // just ahead of them.
  if (!before && Is(parent, "w:body")) before = Child(parent, "w:sectPr");
  if (range.part != main_) throw WordError("a file can be inserted only into the main text");
  std::string bytes = ReadWholeFile(file);
  std::vector<pugi::xml_node> inserted;
  // The first bytes decide, not the file name: a zip signature means a .docx, compound files and
  // RTF are refused, and everything else is read as text.
  if (bytes.rfind("PK\x03\x04", 0) == 0) {
    Package source(std::move(bytes));
    DocxInserter inserter(package_, *main_, source);
    // What a failed insertion had added goes with it: blocks, parts,
    // relationships, content types, styles, lists and namespaces.
    package_.BeginUndoable();
    try {
      inserted = inserter.Insert(parent, before);
      // Inside the try block, so that a failure here is undone as well.
      for (pugi::xml_node copy : inserted) RenumberCopiedIds(copy);
    } catch (...) {
      package_.Undo();
      Restructured();
      throw;
    }
    package_.KeepChanges();
  } else if (bytes.rfind("\xD0\xCF\x11\xE0", 0) == 0 || bytes.rfind("{\\rtf", 0) == 0) {
    throw WordError("cannot insert this kind of file: " + file);
  } else {
    inserted = InsertText(bytes, parent, before);
  }
  Restructured();
  // A file without content leaves the range as it was, including a paragraph that would have been
  // replaced.
  if (inserted.empty()) return;
  Inserted(parent, before, inserted.front());
  Touch(range.part, parent);
  if (replaced) {
    // The file takes the paragraph's place; a walk goes on with its content.
    for (const std::weak_ptr<RangeState>& weak : cursors_) {
      std::shared_ptr<RangeState> c = weak.lock();
      // Only a cursor that has already handed out this paragraph is moved. Marking the first new
      // block as not visited makes it the next one returned. This has to happen before the
      // paragraph is deleted.
      if (c && c->at == replaced && c->at_visited) {
        c->at = inserted.front();
        c->at_visited = false;
      }
    }
    DeleteParagraph(range, replaced);
  } else {
    // The range shrinks to the point after the last block, so a second insertion through it
    // follows the first.
    range.kind = RangeKind::kPoint;
    range.node = parent;
    range.before = NextElement(inserted.back());
  }
}

}  // namespace ormi::word::engine
