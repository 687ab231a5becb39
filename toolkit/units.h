#pragma once
// Units and colours of the forms layer: positions in twips, centimetres or pixels, and colours as
// 0x00BBGGRR integers. Every conversion between them and Qt's pixels and QColor lives here.

#include <QColor>

namespace toolkit {

// 15 twips to a logical pixel; Qt scales logical pixels on HiDPI screens, so this holds everywhere.
inline constexpr double twipsPerPixel = 15.0;
inline constexpr double twipsPerCentimetre = 1440.0 / 2.54;

enum class Scale { Twips, Centimetres, Pixels };

// How many twips one unit of the scale is.
constexpr double twipsPerUnit(Scale scale)
{
    switch (scale) {
    case Scale::Centimetres:
        return twipsPerCentimetre;
    case Scale::Pixels:
        return twipsPerPixel;
    case Scale::Twips:
        break;
    }
    return 1.0;
}

constexpr double pixelsPerUnit(Scale scale)
{
    return twipsPerUnit(scale) / twipsPerPixel;
}

// Colours are written as 0x00BBGGRR: red in the low byte.
inline QColor colorFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace toolkit
