#include "docx/shape_list.h"

#include <cstring>

#include "docx/word_model.h"
#include "docx/wordml.h"

namespace ormi::word::engine {
namespace {

// Element names are looked at by hand, once per element: the walk meets every
// element of the story that may hold a shape, tens of thousands of them.
class ShapeWalker {
 public:
  explicit ShapeWalker(std::vector<ShapeInfo>& out) : out_(out) {}

  // Every child is looked at by its name; the type (a call into the library)
  // is asked only of a shape's frame. Text and comments have no name, and
  // nothing that is not an element has children to walk.
  void Walk(pugi::xml_node parent) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
      const char* n = c.name();
      if (n[0] == '\0') continue;
      if (n[0] == 'w' && n[1] == ':') {
        const char* local = n + 2;
        if (HoldsNoShape(local)) continue;
        if (SameName(local, "pict")) {
          if (IsElement(c)) Vml(c);
          continue;
        }
      } else if (n[0] == 'w' && n[1] == 'p' && n[2] == ':') {
        const bool anchor = SameName(n + 3, "anchor");
        if (anchor || SameName(n + 3, "inline")) {
          if (IsElement(c)) Drawing(c, anchor);
          continue;
        }
      } else if (SameName(n, "mc:Fallback")) {
        continue;  // the VML copy of the DrawingML shape just listed
      }
      Walk(c);
    }
  }

 private:
  static bool IsElement(pugi::xml_node c) { return c.type() == pugi::node_element; }

  // WordprocessingML elements (their name after "w:") that hold no shape:
  // run text and field codes, properties, the table grid, bookmarks and
  // proofing marks. Text boxes are stories of their own.
  static bool HoldsNoShape(const char* local) {
    switch (local[0]) {
      case 't':
        return SameName(local, "t") || SameName(local, "tcPr") || SameName(local, "trPr") ||
               SameName(local, "tblPr") || SameName(local, "tblGrid") ||
               SameName(local, "txbxContent");
      case 'r':
        return SameName(local, "rPr");
      case 'p':
        return SameName(local, "pPr") || SameName(local, "proofErr");
      case 's':
        return SameName(local, "sectPr");
      case 'i':
        return SameName(local, "instrText");
      case 'b':
        return std::strncmp(local, "bookmark", 8) == 0;
      default:
        return false;
    }
  }

  void Drawing(pugi::xml_node frame, bool anchored) {
    pugi::xml_node data = Child(Child(frame, "a:graphic"), "a:graphicData");
    pugi::xml_node what = FirstElement(data);
    ShapeInfo info;
    if (Is(what, "wps:wsp")) {
      info.text = Child(Child(what, "wps:txbx"), "w:txbxContent");
      info.type = info.text ? kShapeTextBox : 1;
    } else if (Is(what, "pic:pic")) {
      info.type = 13;
    } else if (Is(what, "wpg:wgp")) {
      info.type = 6;
    } else if (Is(what, "wpc:wpc")) {
      info.type = 20;
    }
    if (anchored || info.type == kShapeTextBox) out_.push_back(info);
  }

  void Vml(pugi::xml_node pict) {
    for (pugi::xml_node c = FirstElement(pict); c; c = NextElement(c)) {
      if (std::strncmp(c.name(), "v:", 2) != 0 || Is(c, "v:shapetype")) continue;
      ShapeInfo info;
      info.text = Child(Child(c, "v:textbox"), "w:txbxContent");
      bool floating = std::strstr(c.attribute("style").value(), "position:absolute") != nullptr;
      if (info.text) {
        info.type = kShapeTextBox;
      } else if (Is(c, "v:group")) {
        info.type = 6;
      } else if (Child(c, "v:imagedata")) {
        info.type = 13;
      }
      if (floating || info.text) out_.push_back(info);
    }
  }

  std::vector<ShapeInfo>& out_;
};

}  // namespace

std::vector<ShapeInfo> ListShapes(pugi::xml_node story) {
  std::vector<ShapeInfo> shapes;
  ShapeWalker(shapes).Walk(story);
  return shapes;
}

}  // namespace ormi::word::engine
