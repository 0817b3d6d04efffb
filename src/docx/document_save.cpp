// Saving: edited text boxes copied to their VML twins, the proofing state
// written to the settings, and the package serialized (Document::Save writes it
// through the file service).
#include "docx/document_state.h"
#include "docx/wordml.h"
#include "platform/text.h"

namespace ormi::word::engine {

std::string DocumentState::Serialize() {
  CheckOpen();
  Restructured();
  // Word reads the DrawingML text box, older readers its VML copy: both get
  // the edited content.
  for (pugi::xml_node box : edited_text_boxes_) {
    if (!IsLive(box)) continue;
    pugi::xml_node choice = box;
    while (choice && !Is(choice, "mc:Choice")) choice = choice.parent();
    if (!choice) continue;
    pugi::xml_node fallback = Child(choice.parent(), "mc:Fallback");
    struct Finder {
      static pugi::xml_node Find(pugi::xml_node n) {
        for (pugi::xml_node c = FirstElement(n); c; c = NextElement(c)) {
          if (Is(c, "w:txbxContent")) return c;
          if (pugi::xml_node f = Find(c)) return f;
        }
        return {};
      }
    };
    pugi::xml_node twin = Finder::Find(fallback);
    if (!twin) continue;
    while (pugi::xml_node c = twin.first_child()) twin.remove_child(c);
    for (pugi::xml_node c = box.first_child(); c; c = c.next_sibling()) twin.append_copy(c);
    main_->dirty = true;
  }
  if (spelling_checked_ != spelling_original_ || grammar_checked_ != grammar_original_) {
    for (const Relationship& rel : package_.Relationships(*main_)) {
      if (rel.type != kSettingsRelationship || rel.external) continue;
      Part* settings = package_.FindPart(Package::ResolveTarget(main_->name, rel.target));
      if (settings == nullptr) break;
      pugi::xml_node root = package_.Xml(*settings).document_element();
      pugi::xml_node proof = Child(root, "w:proofState");
      if (!proof) {
        pugi::xml_node zoom = Child(root, "w:zoom");
        proof = zoom ? root.insert_child_after("w:proofState", zoom)
                     : root.prepend_child("w:proofState");
      }
      auto set = [&](const char* name, bool clean) {
        pugi::xml_attribute a = proof.attribute(name);
        if (!a) a = proof.append_attribute(name);
        a.set_value(clean ? "clean" : "dirty");
      };
      set("w:spelling", spelling_checked_);
      set("w:grammar", grammar_checked_);
      settings->dirty = true;
      spelling_original_ = spelling_checked_;
      grammar_original_ = grammar_checked_;
    }
  }
  return package_.Save();
}

}  // namespace ormi::word::engine
