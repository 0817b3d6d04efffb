// The stories beside the main text's paragraphs: its shapes, its sections and
// their primary headers and footers.
#include "docx/document_state.h"
#include "docx/wordml.h"

namespace ormi::word::engine {
namespace {

// The section properties of the paragraphs under `parent`, in order.
void CollectParagraphSections(pugi::xml_node parent, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c = FirstElement(parent); c; c = NextElement(c)) {
    if (Is(c, "w:p")) {
      if (pugi::xml_node s = Child(Child(c, "w:pPr"), "w:sectPr")) out.push_back(s);
    } else if (Is(c, "w:sdt")) {
      CollectParagraphSections(Child(c, "w:sdtContent"), out);
    } else if (Is(c, "w:customXml")) {
      CollectParagraphSections(c, out);
    }
  }
}

}  // namespace

const std::vector<ShapeInfo>& DocumentState::Shapes() {
  CheckOpen();
  return shapes_.Get(shape_changes_, [&](std::vector<ShapeInfo>& shapes) {
    if (main_may_hold_shapes_) {
      shapes = ListShapes(body_);
    } else {
      shapes.clear();
    }
  });
}

const std::vector<pugi::xml_node>& DocumentState::SectionProperties() {
  CheckOpen();
  // Section breaks come and go only with whole paragraphs.
  return sections_.Get(structure_generation_, [&](std::vector<pugi::xml_node>& out) {
    out.clear();
    if (!main_may_hold_paragraph_sections_) {
      pugi::xml_node last = LastChild(body_, "w:sectPr");
      out.push_back(last ? last : body_);
      return;
    }
    CollectParagraphSections(body_, out);
    if (pugi::xml_node last = Child(body_, "w:sectPr")) out.push_back(last);
    if (out.empty()) out.push_back(body_);  // a body without section properties: one section
  });
}

std::shared_ptr<RangeState> DocumentState::HeaderFooter(int section, bool header) {
  const std::vector<pugi::xml_node>& sections = SectionProperties();
  if (section < 1 || section > static_cast<int>(sections.size())) {
    throw WordError("no such section");
  }
  const char* ref_name = header ? "w:headerReference" : "w:footerReference";
  std::vector<Relationship> rels = package_.Relationships(*main_);
  // A section without its own primary header or footer shows the previous one's.
  for (int i = section - 1; i >= 0; --i) {
    for (pugi::xml_node ref = Child(sections[i], ref_name); ref; ref = NextElement(ref)) {
      if (!Is(ref, ref_name) || std::string_view(ref.attribute("w:type").value()) != "default") {
        continue;
      }
      std::string id = ref.attribute("r:id").value();
      for (const Relationship& rel : rels) {
        if (rel.id != id || rel.external) continue;
        Part* part = package_.FindPart(Package::ResolveTarget(main_->name, rel.target));
        if (part == nullptr) break;
        pugi::xml_node root = package_.Xml(*part).document_element();
        return NewState(part, RangeKind::kStory, root);
      }
    }
  }
  return NewState(main_, RangeKind::kStory, {});
}

}  // namespace ormi::word::engine
