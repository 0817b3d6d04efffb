// The shapes of the main story in document order, as Document.Shapes lists
// them: DrawingML drawings (anchored ones, and inline text boxes) and VML
// shapes (floating ones, and text boxes). A DrawingML shape's VML fallback is
// not listed again. The list holds handles into the story's tree; the caller
// keeps it only while no shape can have been added or removed.
#pragma once

#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace ormi::word::engine {

struct ShapeInfo {
  int type = 1;         // Shape.Type: 17 text box, 13 picture, 6 group, 20 canvas, 1 other
  pugi::xml_node text;  // the w:txbxContent of a text box
};

// The shapes under `story` (w:body), not looking inside text boxes.
std::vector<ShapeInfo> ListShapes(pugi::xml_node story);
// False when XML text holds no element that ListShapes lists a shape from (a
// drawing frame or a VML picture): no story parsed from it has a shape.
bool TextMayHoldShape(std::string_view xml);

}  // namespace ormi::word::engine
