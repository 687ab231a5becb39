#pragma once
// Fonts and pictures as the forms ask for them: a font by name and point size, drawn at the same
// pixel size on every screen, and pictures from the compiled-in resources, loaded once.

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

class QStyle;

namespace toolkit {

enum FontStyle : unsigned { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

struct FontChoice {
    const char* name = nullptr;  // null keeps the default font
    double points = 0;
    unsigned style = Plain;
};

// The three fonts the forms name; each falls back to a free stand-in (registerFontFallbacks).
constexpr FontChoice comic(double points, unsigned style = Plain)
{
    return {"Comic Sans MS", points, style};
}
constexpr FontChoice arial(double points, unsigned style = Plain)
{
    return {"Arial", points, style};
}
constexpr FontChoice sansSerif(double points, unsigned style = Plain)
{
    return {"MS Sans Serif", points, style};
}

// Qt's classic "Windows" style, which honours the colours of buttons and lists that other styles
// ignore; null where Qt has none.
QStyle* classicStyle();

// Registers the stand-ins for the fonts the forms name ("Comic Sans MS", "Arial", "MS Sans Serif").
void registerFontFallbacks();

// Points are turned into pixels at 96 dots per inch, so text keeps its size against twips.
QFont makeFont(const FontChoice& asked);

// A picture of the resources, e.g. "char_mullo" for ":/assets/pictures/char_mullo.png"; a null
// pixmap when there is none.
QPixmap picture(const QString& name);
// The size of that picture, read from its header without decoding it; empty when there is none.
QSize pictureSize(const QString& name);
// A PNG file or resource by its path, e.g. a form's icon; a null image when it cannot be read.
QImage readPng(const QString& path);

}  // namespace toolkit
