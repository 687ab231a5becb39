// The classic style, font fallbacks and the picture cache.
#include "toolkit/Look.h"

#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace toolkit {

namespace {

// The classic style, but for the icons of a menu bar's overflow button, which every menu bar asks
// for as it is made: Qt's own are PNG files that its icon engine opens by name, and to learn their
// format it loads and asks every image plugin installed. Read as PNG here, they are the same icons.
class ClassicStyle : public QProxyStyle {
public:
    explicit ClassicStyle(QStyle* windows) : QProxyStyle(windows) { }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        const bool horizontal = which == SP_ToolBarHorizontalExtensionButton;
        if (!horizontal && which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        const bool rightToLeft = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        const QString name =
            horizontal ? (rightToLeft ? QStringLiteral("h-rtl") : QStringLiteral("h")) : QStringLiteral("v");
        static constexpr int horizontalSizes[] = {8, 16, 32}, verticalSizes[] = {5, 10, 20};
        QIcon icon;
        for (const int size : horizontal ? horizontalSizes : verticalSizes) {
            const QImage image = readPng(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1-%2.png").arg(name).arg(size));
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
    }
};

}  // namespace

QStyle* classicStyle()
{
    QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"));
    return windows ? new ClassicStyle(windows) : nullptr;
}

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
