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
// The elements ListShapes lists a shape from (drawing frames, VML pictures):
// a story without any has no shape.
inline constexpr std::string_view kShapeElements[] = {"w:pict", "wp:anchor", "wp:inline"};

}  // namespace ormi::word::engine
