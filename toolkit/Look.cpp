// Font fallbacks and the picture cache.
#include "toolkit/Look.h"

#include <QHash>
#include <QImageReader>
#include <cmath>

namespace toolkit {

void registerFontFallbacks()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QFont makeFont(const FontChoice& asked)
{
    registerFontFallbacks();
    QFont font(asked.name ? QString::fromLatin1(asked.name) : QStringLiteral("MS Sans Serif"));
    const double points = asked.points > 0 ? asked.points : 8.25;
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(asked.style & Bold);
    font.setItalic(asked.style & Italic);
    font.setUnderline(asked.style & Underline);
    return font;
}

namespace {

QString picturePath(const QString& name)
{
    return QStringLiteral(":/assets/pictures/%1.png").arg(name);
}

}  // namespace

QPixmap picture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap::fromImage(readPng(picturePath(name))));
    return *it;
}

QSize pictureSize(const QString& name)
{
    QImageReader reader(picturePath(name), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

// Without format detection: with it, Qt loads every image plugin it has to ask whether it reads the
// file, a few milliseconds at start-up for pictures that are all PNG.
QImage readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace toolkit
