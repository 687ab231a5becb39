// Font fallbacks and the picture cache.
#include "toolkit/Look.h"

#include <QHash>
#include <cmath>

namespace toolkit {

void registerFontFallbacks()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"), {QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QFont makeFont(const FontSpec& spec)
{
    registerFontFallbacks();
    QFont font(spec.name ? QString::fromLatin1(spec.name) : QStringLiteral("MS Sans Serif"));
    const double points = spec.points > 0 ? spec.points : 8.25;
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(spec.style & Bold);
    font.setItalic(spec.style & Italic);
    font.setUnderline(spec.style & Underline);
    return font;
}

QPixmap picture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap(QStringLiteral(":/assets/pictures/%1.xpm").arg(name)));
    return *it;
}

}  // namespace toolkit
