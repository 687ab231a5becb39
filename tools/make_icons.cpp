// Scales the programs' window icons to every size of the desktop's hicolor theme, pixel for pixel
// (nearest neighbour), so the menus show the same crisp pixel art the windows do.
// Usage: make_icons OUTPUT_FOLDER NAME=PICTURE...  writes OUTPUT_FOLDER/hicolor/<N>x<N>/apps/NAME.png
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER NAME=PICTURE...\n", argv[0]);
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.left(equals);
        const QImage picture(argument.mid(equals + 1));
        if (equals <= 0 || picture.isNull()) {
            std::fprintf(stderr, "make_icons: cannot read the picture of %s\n", argv[i]);
            return 1;
        }
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
            const QImage icon = picture.convertToFormat(QImage::Format_ARGB32)
                                    .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (!output.mkpath(folder) || !icon.save(output.filePath(folder + QLatin1Char('/') + name + ".png"))) {
                std::fprintf(stderr, "make_icons: cannot write the %d px icon of %s\n", size, qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
