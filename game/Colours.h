#pragma once
// The colour options of the game window, each list written once: its entries (names, in the list's
// own order) and the colours they stand for. The combo boxes are filled from these tables and their
// Click handlers read them back.

#include <QStringList>
#include <span>

namespace rinkulo {

struct ColourChoice {
    const char* entry;
    int colour;    // 0x00BBGGRR
    int text = 0;  // the text colour of the labels on a background of this colour
};

std::span<const ColourChoice> backgroundColours();
std::span<const ColourChoice> paddleColours();
std::span<const ColourChoice> puckColours();

// The list's entries, for its combo box.
QStringList entriesOf(std::span<const ColourChoice> list);
// The choice whose entry is exactly this text, or null.
const ColourChoice* findColour(std::span<const ColourChoice> list, const QString& text);
// The entry naming this colour, or "" when the list has none.
QString nameOf(std::span<const ColourChoice> list, int colour);

}  // namespace rinkulo
