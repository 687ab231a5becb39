// The colour tables. The paddle's "Black" is a very dark grey and its "Orange" lighter than the
// puck's; they are the values the game has always shown.
#include "game/Colours.h"

namespace rinkulo {
namespace {

// clang-format off
constexpr ColourChoice backgrounds[] = {
    {"Black", 0x000000, 0xFFFFFF}, {"Blue", 0xFF0000, 0xFFFFFF}, {"Green", 0x00FF00, 0}, {"Light Yellow", 0x80FFFF, 0},
    {"Red", 0x0000FF, 0},          {"White", 0xFFFFFF, 0},       {"Yellow", 0x00FFFF, 0},
};
constexpr ColourChoice paddles[] = {
    {"Red", 0x0000FF}, {"Orange", 0x80C0FF}, {"Yellow", 0x00FFFF}, {"Grey", 0xC0C0C0}, {"Black", 0x0C0C0C},
    {"Blue", 0xFF0000}, {"Green", 0x00FF00},
};
constexpr ColourChoice pucks[] = {
    {"Black", 0x000000}, {"Blue", 0xFF0000}, {"Green", 0x00FF00}, {"Grey", 0xC0C0C0}, {"Orange", 0x0080FF},
    {"Red", 0x0000FF},   {"White", 0xFFFFFF}, {"Yellow", 0x00FFFF},
};
// clang-format on

}  // namespace

std::span<const ColourChoice> backgroundColours()
{
    return backgrounds;
}

std::span<const ColourChoice> paddleColours()
{
    return paddles;
}

std::span<const ColourChoice> puckColours()
{
    return pucks;
}

QStringList entriesOf(std::span<const ColourChoice> list)
{
    QStringList entries;
    for (const ColourChoice& choice : list)
        entries << QString::fromLatin1(choice.entry);
    return entries;
}

const ColourChoice* findColour(std::span<const ColourChoice> list, const QString& text)
{
    for (const ColourChoice& choice : list)
        if (text == QLatin1String(choice.entry))
            return &choice;
    return nullptr;
}

QString nameOf(std::span<const ColourChoice> list, int colour)
{
    for (const ColourChoice& choice : list)
        if (choice.colour == colour)
            return QString::fromLatin1(choice.entry);
    return {};
}

}  // namespace rinkulo
