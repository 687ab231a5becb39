// The ways the desktop reaches the player window besides its own controls: a file handed over by
// path or URI (the command line, a drop, the desktop's media controls), keys, and tooltips. Each runs the
// handler of the control it stands for, so the window shows the same as after a click.
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "toolkit/Accessible.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QTextStream>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tunebox {

using namespace toolkit;

namespace {

// The types the Open dialog lists.
const QStringList musicSuffixes = {QStringLiteral("mp3"), QStringLiteral("wav")};
// A key moves the volume bar by a twentieth of its range: 5 on the readout.
constexpr int volumeKeyStep = 125;
const QString noFileTip = QStringLiteral("No file loaded");

// A URI's scheme and its colon: two characters at least, so that no drive letter passes for one.
const QRegularExpression uriScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));

// The first local music file among the dropped ones, or "" when there is none.
QString droppedMusicFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        const QString file = Mp3::fileOfUri(url.toString(QUrl::FullyEncoded));
        if (!file.isEmpty() && Mp3::isMusicFile(file))
            return file;
    }
    return {};
}

// m:ss, minutes unbounded.
QString minutesSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const auto whole = static_cast<long long>(std::floor(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// A title in the tooltip: at most this many UTF-16 units, which a tooltip shows on a line or two.
constexpr qsizetype tipTitleLength = 300;
// How far past the cut a boundary finder looks to tell a whole character from part of one.
constexpr qsizetype boundaryContext = 32;

// The start of a title as the tooltip shows it: cut between two characters (a letter and its accents
// stay together) with an ellipsis, without control characters. Only the start is read, so a title of
// any length costs the same.
QString tipTitle(const QString& title)
{
    QString shown = title.left(tipTitleLength);
    if (title.size() > tipTitleLength) {
        const QString start = title.left(tipTitleLength + boundaryContext);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start);
        finder.setPosition(tipTitleLength);
        const qsizetype cut =
            finder.isAtBoundary() ? tipTitleLength : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
        shown = start.left(cut) + QChar(0x2026);
    }
    shown.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return shown;
}

// The progress bar's tooltip, which assistive technology reads as the bar's description: the song's
// title (the file's name when its tags have none) and how far it has played, kept current while it
// shows. The title's line is made only when the title changes, the tooltip set only when its text does.
class ProgressTip final : public QObject {
public:
    ProgressTip(QWidget& bar, const MediaPlayer& player) : QObject(&bar), bar(bar), player(player) { refresh(); }

    void refresh()
    {
        const QString file = player.fileName();
        const QString& title = player.tags().title;
        // The tags' title is shared with the component's: a new one is a new string.
        if (file != shownFile || !title.isSharedWith(shownTitle)) {
            shownFile = file;
            shownTitle = title;
            titleLine = tipTitle(title.isEmpty() ? QFileInfo(file).fileName() : title);
        }
        const QString tip = file.isEmpty() ? noFileTip
                                           : QStringLiteral("%1\n%2 / %3")
                                                 .arg(titleLine, minutesSeconds(player.currentPosition().value_or(0.0)),
                                                      minutesSeconds(player.duration().value_or(0.0)));
        if (tip == bar.toolTip())
            return;
        const bool showing = QToolTip::isVisible() && QToolTip::text() == bar.toolTip();
        bar.setToolTip(tip);
        if (showing)
            QToolTip::showText(QCursor::pos(), tip, &bar);
    }

private:
    QWidget& bar;
    const MediaPlayer& player;
    QString shownFile, shownTitle;  // what titleLine was made from
    QString titleLine;
};

}  // namespace

bool Mp3::isMusicFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && musicSuffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

QString Mp3::fileOfUri(const QString& uri, QString* why)
{
    QString reason;
    const QUrl url(uri, QUrl::StrictMode);
    const QString path = url.path(QUrl::FullyDecoded);
    if (!uriScheme.match(uri).hasMatch() || !url.isValid())
        reason = QStringLiteral("not a URI");
    else if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0
             || !(url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        reason = QStringLiteral("only local files (file://) can be opened");
    else if (!path.startsWith(QLatin1Char('/')))
        reason = QStringLiteral("a relative URI names no file");
    if (reason.isEmpty())
        return path;
    if (why)
        *why = reason;
    return {};
}

bool Mp3::openAndPlay(const QString& location, QString* why)
{
    // A name that looks like a URI is one, unless a file of that name is there.
    QString path = location;
    if (uriScheme.match(location).hasMatch() && !QFileInfo::exists(location)) {
        path = fileOfUri(location, why);
        if (path.isEmpty())
            return false;
    }
    // The dialog hands over full paths; a relative one is taken from the current folder.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    if (!media->setFileName(fullPath)) {
        if (why)
            *why = am1->lastError().isEmpty() ? QStringLiteral("it cannot be opened") : am1->lastError();
        return false;
    }
    Picture3_Click();
    return true;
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

void Mp3::joinDesktop()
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

    closeBox->setToolTip(QStringLiteral("Close (Ctrl+Q)"));
    closeBox->setAccessibleName(QStringLiteral("Close"));
    auto* progressTip = new ProgressTip(Picture1, *am1);
    // Assistive technology reads the position as the tooltip shows it.
    setProgressValue(Picture1, [player = am1] {
        AccessibleValue value;
        if (player->fileName().isEmpty()) {
            value.text = noFileTip;
            return value;
        }
        value.current = player->currentPosition().value_or(0.0);
        value.maximum = player->duration().value_or(0.0);
        value.text = QStringLiteral("%1 / %2").arg(minutesSeconds(value.current), minutesSeconds(value.maximum));
        return value;
    });
    connect(&Timer1, &FormTimer::Timer, progressTip, &ProgressTip::refresh);
}

// Drops: a local music file plays as if opened; anything else is refused before it is dropped.

void Mp3::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedMusicFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void Mp3::dragMoveEvent(QDragMoveEvent* event)
{
    if (droppedMusicFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void Mp3::dropEvent(QDropEvent* event)
{
    const QString file = droppedMusicFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QString why;
    if (!openAndPlay(file, &why))
        QTextStream(stderr) << "tunebox: cannot play " << file << ": " << why << Qt::endl;
}

}  // namespace tunebox
