// Opening a document, handles and their liveness, the places of changes,
// and fresh ids.
#include "docx/document_state.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "docx/wordml.h"
#include "platform/text.h"

namespace ormi::word::engine {
namespace {

constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

// The stories beside the main text, by the type of their relationship.
bool IsOtherStory(std::string_view type) {
  constexpr std::string_view kBase =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  if (!type.starts_with(kBase)) return false;
  type.remove_prefix(kBase.size());
  return type == "header" || type == "footer" || type == "footnotes" || type == "endnotes" ||
         type == "comments";
}

// What the main text as stored can hold, told by the names of its start
// tags: it spares the whole-story passes a walk of a text that holds nothing
// they look for. Unknown, everything may be there.
struct StoredNames {
  bool shapes = true;
  bool colour = true;
  std::size_t sections = 2;  // w:sectPr elements, counted up to 2
};

StoredNames NamesIn(std::string_view text) {
  std::vector<std::string_view> names(std::begin(kShapeElements), std::end(kShapeElements));
  const std::size_t shapes = names.size();
  names.push_back("w:color");
  names.push_back("w:sectPr");
  const std::vector<std::size_t> tags = ElementTags(text, names, 2);
  StoredNames stored;
  stored.shapes =
      std::any_of(tags.begin(), tags.begin() + shapes, [](std::size_t n) { return n > 0; });
  stored.colour = tags[shapes] > 0;
  stored.sections = tags[shapes + 1];
  return stored;
}

}  // namespace

DocumentState::DocumentState(std::string file_path, std::string bytes)
    : path_(std::move(file_path)), package_(std::move(bytes)) {
  // Word opens no package without readable content types.
  Part* types = package_.FindPart("[Content_Types].xml");
  if (types == nullptr) throw WordError("not a package: no content types");
  package_.Xml(*types);
  std::string main_name = "word/document.xml";
  Part root;
  for (const Relationship& rel : package_.Relationships(root)) {
    if (rel.type == kOfficeDocument && !rel.external) {
      main_name = Package::ResolveTarget("", rel.target);
      break;
    }
  }
  main_ = package_.FindPart(main_name);
  if (main_ == nullptr) main_ = package_.FindPart("word/document.xml");
  if (main_ == nullptr) throw WordError("not a Word document: no main document part");
  StoredNames stored;
  pugi::xml_node document =
      package_.Xml(*main_, [&](std::string_view text) { stored = NamesIn(text); })
          .document_element();
  body_ = Child(document, "w:body");
  if (!Is(document, "w:document") || !body_) throw WordError("not a Word document: no body");
  main_may_hold_shapes_ = stored.shapes;
  main_may_hold_colour_ = stored.colour;
  // The one w:sectPr, if any, is the body's own: no paragraph ends a section.
  main_may_hold_paragraph_sections_ =
      !(stored.sections == 0 || (stored.sections == 1 && LastChild(body_, "w:sectPr")));
  for (const Relationship& rel : package_.Relationships(*main_)) {
    if (rel.type != kSettingsRelationship || rel.external) continue;
    if (Part* settings = package_.FindPart(Package::ResolveTarget(main_->name, rel.target))) {
      pugi::xml_node proof = Child(package_.Xml(*settings).document_element(), "w:proofState");
      spelling_original_ = std::string_view(proof.attribute("w:spelling").value()) == "clean";
      grammar_original_ = std::string_view(proof.attribute("w:grammar").value()) == "clean";
    }
  }
  spelling_checked_ = spelling_original_;
  grammar_checked_ = grammar_original_;
  selection_.part = main_;
  selection_.kind = RangeKind::kPoint;
  selection_.node = body_;
  selection_.before = FirstElement(body_);
}

std::shared_ptr<RangeState> DocumentState::NewState(Part* part, RangeKind kind,
                                                    pugi::xml_node node) {
  auto state = std::make_shared<RangeState>();
  state->doc = shared_from_this();
  state->part = part;
  state->kind = kind;
  state->node = node;
  return state;
}

std::shared_ptr<RangeState> DocumentState::NewLiveState(Part* part, RangeKind kind,
                                                        pugi::xml_node node) {
  std::shared_ptr<RangeState> state = NewState(part, kind, node);
  state->checked_live.Validate(structure_generation_, node);
  return state;
}

void DocumentState::CheckOpen() const {
  if (closed_) throw WordError("the document is closed");
}

void DocumentState::Check(const RangeState& state) const {
  CheckOpen();
  // An empty header, or a shape without a text frame.
  if ((state.kind == RangeKind::kStory || state.kind == RangeKind::kShape) && !state.node) return;
  if (state.checked_live.HoldsFor(structure_generation_, state.node)) return;
  if (!IsLive(state.node)) throw WordError("the content of this range has been deleted");
  state.checked_live.Validate(structure_generation_, state.node);
}

long DocumentState::NextId() {
  if (next_id_ < 0) {
    long max = 0;
    struct Walker : pugi::xml_tree_walker {
      long* max;
      bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element) return true;
        for (const char* name : {"w:id", "id"}) {
          pugi::xml_attribute a = node.attribute(name);
          if (a) {
            long v = std::strtol(a.value(), nullptr, 10);
            if (v > *max && v < 0x7FFFFFF0L) *max = v;
          }
        }
        return true;
      }
    } walker;
    walker.max = &max;
    package_.Xml(*main_).traverse(walker);
    // Drawing and revision ids are the document's, not a story's: the other
    // stories' count too. One that cannot be read is written back as it was.
    for (const Relationship& rel : package_.Relationships(*main_)) {
      if (rel.external || !IsOtherStory(rel.type)) continue;
      Part* story = package_.FindPart(Package::ResolveTarget(main_->name, rel.target));
      if (story == nullptr || story == main_) continue;
      try {
        package_.Xml(*story).traverse(walker);
      } catch (const WordError&) {
      }
    }
    next_id_ = max + 1;
  }
  return next_id_++;
}

DocumentState::StoryPlace DocumentState::PlaceOf(pugi::xml_node node) {
  // The walk up stops at the story's root, above which there is neither a
  // deletion nor a text box, unless that root is a text box's: then the
  // mc:Choice above tells whether it has a VML copy to bring up to date when
  // saving.
  StoryPlace place;
  pugi::xml_node box;
  for (pugi::xml_node up = node; up; up = up.parent()) {
    const char* n = up.name();
    if (!box) {
      if (IsStoryRootName(n)) {
        if (!SameName(n, "w:txbxContent")) break;
        box = up;
      } else if (SameName(n, "w:del") && up != node) {
        place.deleted = true;
      }
    } else if (SameName(n, "mc:Choice")) {
      place.box = box;
      break;
    }
  }
  return place;
}

const DocumentState::StoryPlace& DocumentState::PlaceOfCell(pugi::xml_node cell) {
  // A cell is neither a deletion nor a story's root: its place is that of
  // anything in its row, found by the same walk from the row up.
  return row_place_.Get(structure_generation_, cell.parent(),
                        [&](StoryPlace& place) { place = PlaceOf(cell); });
}

void DocumentState::Touch(Part* part, const StoryPlace& place) {
  Edited();
  part->dirty = true;
  if (place.box && std::find(edited_text_boxes_.begin(), edited_text_boxes_.end(), place.box) ==
                       edited_text_boxes_.end()) {
    edited_text_boxes_.push_back(place.box);
  }
}

}  // namespace ormi::word::engine
