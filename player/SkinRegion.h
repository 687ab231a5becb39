#pragma once
// The player window's outline: the rounded rectangle that clips it.

#include <QRegion>

namespace tunebox {

// The player's outline in pixels from the window's top-left corner, title bar included: the rounded
// rectangle from (2, 3) to (284, 136), right and bottom edges excluded, its corners cut by an ellipse
// 18 pixels wide and 20 high. It is fixed in pixels and does not follow the window's size.
QRegion MakeSkinRegion();

}  // namespace tunebox
