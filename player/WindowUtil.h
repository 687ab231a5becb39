#pragma once
// The window helpers of the player: keeping its window above the others, the rounded outline that
// clips it, whether the program may move its own window, and where the progress thumb goes.

#include <QRegion>
#include <QWidget>

#include <cstdint>

namespace tunebox {

// Asks the window system to keep the window above all windows that are not kept on top themselves,
// without moving or resizing it.
void StayOnTop(QWidget& window);

// The player's outline in pixels from the window's top-left corner, title bar included: the rounded
// rectangle from (2, 3) to (284, 136), right and bottom edges excluded, its corners cut by an ellipse
// 18 pixels wide and 20 high. It is fixed in pixels and does not follow the window's size.
QRegion MakeSkinRegion();

// False where the window system keeps windows' positions to itself (Wayland): a drag is then handed
// to it instead of moving the window from the program.
bool canMoveOwnWindow();

// The left edge in pixels of the thumb on a bar of `length` pixels of travel: the floor of
// length × (position ÷ duration), or 0 when that cannot be computed or does not fit 16 bits.
std::int16_t ProgressOffset(std::int16_t position, double duration, std::int16_t length);

}  // namespace tunebox
