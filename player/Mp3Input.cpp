// What reaches the player window besides clicks on its controls: its keys, drops, the files the
// command line and the desktop hand over by path or URI, and the calls of the desktop's media controls.
// Each runs the handler of the control it stands for, so the window shows the same as after a click.
#include "player/MediaPlayer.h"
#include "player/Mp3.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QShortcut>

#include <sys/stat.h>

#include <algorithm>
#include <climits>

namespace tunebox {
namespace {

// The types the Open dialog lists, and those the desktop may hand over besides.
const QByteArrayList musicSuffixes = {"mp3", "wav", "flac", "ogg", "oga", "opus"};
// A key moves the volume bar by a twentieth of its range: 5 on the readout.
constexpr int volumeKeyStep = MediaPlayer::volumeSpan / 20;

// A URI's scheme and its colon: two characters at least, so that no drive letter passes for one.
const QRegularExpression uriScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));

// The local music files among the dropped ones, in their order.
QByteArrayList droppedMusicFiles(const QMimeData* data)
{
    QByteArrayList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QByteArray file = Mp3::fileOfUri(url.toString(QUrl::FullyEncoded));
        if (!file.isEmpty() && Mp3::isMusicFile(file))
            files << file;
    }
    return files;
}

}  // namespace

bool Mp3::isMusicFile(const QByteArray& path)
{
    struct stat info { };
    if (path.contains('\0') || stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 && musicSuffixes.contains(name.mid(dot + 1).toLower());
}

bool Mp3::isUriText(const QByteArray& location)
{
    return uriScheme.match(QString::fromLatin1(location)).hasMatch();
}

// The length is checked on the text before anything is decoded or parsed: a path of PATH_MAX bytes
// is at least PATH_MAX characters once a character's escape counts as one.
QByteArray Mp3::fileOfUri(const QString& uri, QString* why)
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

void Mp3::playOrPause()
{
    if (am1->playState() == 2)
        Picture4_Click();
    else
        Picture3_Click();
}

void Mp3::seekFor(double seconds)
{
    seekBy(seconds);
}

void Mp3::seekTo(double seconds)
{
    media->setCurrentPosition(seconds);
}

// Moves the volume bar as a click on it would; its Change handler does the rest.
void Mp3::stepVolume(int steps)
{
    HScroll1.setValue(std::clamp(HScroll1.value() + steps * volumeKeyStep, HScroll1.minimum(), HScroll1.maximum()));
}

void Mp3::joinInput()
{
    setAcceptDrops(true);

    // Window shortcuts: they reach the window whichever control has the focus, and not while the Open
    // dialog is up. Holding a seek or volume key repeats it; the others act once per press.
    const struct {
        QKeySequence key;
        void (Mp3::*handler)();
        bool repeats;
    } keys[] = {
        {QKeySequence(Qt::Key_Space), &Mp3::playOrPause, false},
        {QKeySequence(Qt::Key_Left), &Mp3::Picture6_Click, true},
        {QKeySequence(Qt::Key_Right), &Mp3::Picture7_Click, true},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &Mp3::Picture8_Click, false},
        {QKeySequence(Qt::Key_R), &Mp3::Picture9_Click, false},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &Mp3::Picture13_Click, false},
    };
    for (const auto& [key, handler, repeats] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setAutoRepeat(repeats);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Up), this), &QShortcut::activated, this, [this] { stepVolume(1); });
    connect(new QShortcut(QKeySequence(Qt::Key_Down), this), &QShortcut::activated, this, [this] { stepVolume(-1); });
}

// Drops: local music files play as if opened; anything else is refused before it is dropped.

void Mp3::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedMusicFiles(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void Mp3::dragMoveEvent(QDragMoveEvent* event)
{
    if (droppedMusicFiles(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

// The files of one drop become the queue, in their order; each that cannot be played says why.
void Mp3::dropEvent(QDropEvent* event)
{
    const QByteArrayList files = droppedMusicFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    playQueue(files);
}

}  // namespace tunebox
