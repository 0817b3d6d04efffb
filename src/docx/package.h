// An open .docx package: its zip entries, the XML parts parsed on demand, the
// relationships and content types. Parts that nobody changed are written back
// as their original compressed bytes; changed XML parts are serialized raw,
// with their whitespace, namespaces and unknown content, after the original
// declaration. The Package owns every pugixml document; handles into them
// live as long as the Package.
#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "docx/zip_archive.h"

namespace ormi::word::engine {

// Parts nested deeper than this many elements are refused.
inline constexpr std::size_t kMaxXmlDepth = 1000;

struct Part {
  std::string name;                 // entry name, without a leading '/'
  const ZipEntry* entry = nullptr;  // null for a part added in this session
  std::unique_ptr<pugi::xml_document> xml;
  std::string prolog_gap;  // text between the declaration and the root
  std::string bytes;       // content of an added non-XML part
  bool dirty = false;
  pugi::xml_node graveyard;  // removed content that handles may still name
};

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // as written
  bool external = false;
};

class Package {
 public:
  // Throws WordError when the bytes are not a safe zip package.
  explicit Package(std::string bytes);

  Part* FindPart(std::string_view name);
  // The parsed part; throws WordError when it is not well-formed XML.
  pugi::xml_document& Xml(Part& part);
  // The same; when the part is parsed now, `look` sees its text first, as
  // stored.
  pugi::xml_document& Xml(Part& part, const std::function<void(std::string_view)>& look);
  // The raw content of a part (its original or added bytes).
  std::string Bytes(Part& part);
  Part& AddPart(const std::string& name, std::string bytes, const std::string& content_type);
  Part& AddXmlPart(const std::string& name, std::string_view xml, const std::string& content_type);
  bool HasName(std::string_view name);

  // Relationships of a part ("word/_rels/document.xml.rels"); empty when none.
  std::vector<Relationship> Relationships(const Part& part);
  // The internal part `source` relates to with the standard relationship type
  // ending in `type_tail` ("styles", "numbering"); null when none.
  Part* RelatedPart(Part& source, std::string_view type_tail);
  // The part a relative or absolute target names, resolved from `source`.
  static std::string ResolveTarget(const std::string& source, const std::string& target);
  // Adds a relationship to `source` and returns its new id.
  std::string AddRelationship(Part& source, const std::string& type, const std::string& target,
                              bool external);
  std::string ContentType(const std::string& part_name);

  // Sets the part's dirty mark, as a change that Undo can take back.
  void MarkDirty(Part& part);

  // Changes that can be taken back, for an insertion that fails half-way.
  // From BeginUndoable until KeepChanges or Undo, the package records the
  // parts, relationships and content types it adds, the dirty marks it and
  // MarkDirty set, and the nodes and attributes its caller notes; Undo takes
  // them all back, in the reverse order.
  void BeginUndoable();
  void KeepChanges();
  void Undo();
  // `node` was just added to a part: Undo removes it.
  void NoteAdded(pugi::xml_node node);
  // The attribute `name` of `node` is about to be added or set: Undo gives it
  // back its value, or removes it.
  void NoteAttribute(pugi::xml_node node, const char* name);

  // The whole package as zip bytes.
  std::string Save();
  std::time_t FixedMtime() const { return fixed_mtime_; }
  ZipReader& Zip() { return *zip_; }

 private:
  Part& RelsPart(Part& source, bool create);
  void EnsureContentType(const std::string& name, const std::string& content_type);

  std::unique_ptr<ZipReader> zip_;
  std::deque<Part> parts_;
  // While changes are undoable: the number of parts before them, and how to
  // take back each change since, in order.
  std::optional<std::size_t> undoable_parts_;
  std::vector<std::function<void()>> undo_;
  std::time_t fixed_mtime_ = 0;
};

// Parses XML text the way the engine keeps it: whitespace, comments and the
// declaration preserved. Throws WordError when it is not well-formed.
void ParseXml(pugi::xml_document& doc, std::string_view text, const std::string& name,
              std::string* prolog_gap);
// For each of `names`, how many start tags of elements so named XML text
// holds, as ParseXml reads it, counted up to `most` (a name that merely begins
// so counts too); `most` for every name when its encoding does not store
// names as their own bytes. One pass over the text finds them all; the names
// are four letters long at least and share their first.
std::vector<std::size_t> ElementTags(std::string_view text,
                                     const std::vector<std::string_view>& names, std::size_t most);
std::string SerializeXml(const pugi::xml_document& doc, const Part* part);

}  // namespace ormi::word::engine
