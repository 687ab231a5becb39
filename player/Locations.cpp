// Paths and file: URIs to local files' paths, on the names' bytes: a name need not be UTF-8, and each
// byte of it reaches the file system as it was given.
#include "player/Locations.h"

#include <QByteArrayList>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace tunebox {
namespace {

// The types the Open dialog lists, and those the desktop may hand over besides.
const QByteArrayList musicSuffixes = {"mp3", "wav", "flac", "ogg", "oga", "opus"};

// A URI's scheme and its colon: two characters at least, so that no drive letter passes for one.
const QRegularExpression uriScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));

bool isUriText(const QByteArray& location)
{
    return uriScheme.match(QString::fromLatin1(location)).hasMatch();
}

// A path made absolute from the current folder and cleaned as QFileInfo does, on its bytes: Latin-1
// maps each byte to one character and back, and cleaning only looks at '/' and '.'.
QByteArray absolutePath(const QByteArray& path)
{
    QByteArray full = path;
    if (!path.startsWith('/')) {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here))
            return path;
        full = QByteArray(here) + '/' + path;
    }
    return QDir::cleanPath(QString::fromLatin1(full)).toLatin1();
}

// A URI given as bytes, as the text QUrl reads: each byte outside ASCII is escaped as itself, so that
// a name written out raw in the URI keeps its bytes whether or not they are UTF-8.
QString uriText(const QByteArray& location)
{
    QString text;
    text.reserve(location.size());
    for (const char c : location) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            text += QLatin1Char(c);
        else
            text += QLatin1Char('%') + QString::number(byte, 16).toUpper();
    }
    return text;
}

}  // namespace

QByteArray localFile(const QByteArray& location, QString* why)
{
    QByteArray path = location;
    if (isUriText(location) && access(location.constData(), F_OK) != 0) {
        path = fileOfUri(uriText(location), why);
        if (path.isEmpty())
            return {};
    }
    return absolutePath(path);
}

// The length is checked on the text before anything is decoded or parsed: a path of PATH_MAX bytes
// is at least PATH_MAX characters once a character's escape counts as one.
QByteArray fileOfUri(const QString& uri, QString* why)
{
    QString reason;
    QByteArray path;
    const qsizetype escapes = uri.count(QLatin1Char('%'));
    const bool tooLong = uri.size() - 2 * escapes > PATH_MAX + qsizetype(sizeof "file://localhost");
    const QUrl url = tooLong ? QUrl() : QUrl(uri, QUrl::StrictMode);
    if (tooLong)
        reason = QStringLiteral("the URI names a path longer than PATH_MAX (%1 bytes)").arg(PATH_MAX);
    else if (!uriScheme.match(uri).hasMatch() || !url.isValid())
        reason = QStringLiteral("not a URI");
    else if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0
             || !(url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        reason = QStringLiteral("only local files (file://) can be opened");
    else if (!url.path().startsWith(QLatin1Char('/')))
        reason = QStringLiteral("a relative URI names no file");
    else {
        // The escapes are the name's bytes: QUrl::toLocalFile would read them as UTF-8.
        path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (path.contains('\0'))
            reason = QStringLiteral("the URI's path holds a NUL byte (%00)");
        else if (path.size() >= PATH_MAX)
            reason = QStringLiteral("the URI names a path longer than PATH_MAX (%1 bytes)").arg(PATH_MAX);
    }
    if (reason.isEmpty())
        return path;
    if (why)
        *why = reason;
    return {};
}

QByteArray fileOfUriBytes(const QByteArray& uri, QString* why)
{
    return fileOfUri(uriText(uri), why);
}

bool looksLikeUri(const QByteArray& text)
{
    return isUriText(text);
}

bool hasMusicSuffix(const QByteArray& path)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 && musicSuffixes.contains(name.mid(dot + 1).toLower());
}

}  // namespace tunebox
