// The player window's tooltips and what assistive technology reads of them: the progress bar's
// title and time, kept current while the file plays, and the close box's.
#include "player/Mp3.h"
#include "toolkit/Accessible.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tunebox {

using namespace toolkit;

namespace {

const QString noFileTip = QStringLiteral("No file loaded");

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
    // `media` is the window's, which a test may swap for a stand-in.
    ProgressTip(QWidget& bar, Media* const& media) : QObject(&bar), bar(bar), media(media) { refresh(); }

    void refresh()
    {
        const QString file = media->fileName();
        const QString& title = media->tags().title;
        // The tags' title is shared with the component's: a new one is a new string.
        if (file != shownFile || !title.isSharedWith(shownTitle)) {
            shownFile = file;
            shownTitle = title;
            titleLine = tipTitle(title.isEmpty() ? QFileInfo(file).fileName() : title);
        }
        const QString tip = file.isEmpty() ? noFileTip
                                           : QStringLiteral("%1\n%2 / %3")
                                                 .arg(titleLine, minutesSeconds(media->currentPosition().value_or(0.0)),
                                                      minutesSeconds(media->duration().value_or(0.0)));
        if (tip == bar.toolTip())
            return;
        const bool showing = QToolTip::isVisible() && QToolTip::text() == bar.toolTip();
        bar.setToolTip(tip);
        if (showing)
            QToolTip::showText(QCursor::pos(), tip, &bar);
    }

private:
    QWidget& bar;
    Media* const& media;
    QString shownFile, shownTitle;  // what titleLine was made from
    QString titleLine;
};

}  // namespace

void Mp3::joinTips()
{
    closeBox->setToolTip(QStringLiteral("Close (Ctrl+Q)"));
    closeBox->setAccessibleName(QStringLiteral("Close"));
    auto* progressTip = new ProgressTip(Picture1, media);
    // Assistive technology reads the position as the tooltip shows it.
    setProgressValue(Picture1, [this] {
        AccessibleValue value;
        if (media->fileName().isEmpty()) {
            value.text = noFileTip;
            return value;
        }
        value.current = media->currentPosition().value_or(0.0);
        value.maximum = media->duration().value_or(0.0);
        value.text = QStringLiteral("%1 / %2").arg(minutesSeconds(value.current), minutesSeconds(value.maximum));
        return value;
    });
    connect(&Timer1, &FormTimer::Timer, progressTip, &ProgressTip::refresh);
    // The volume bar reads in the percent its readout shows; balance from full left to full right.
    setReadoutRange(HScroll1, 0, 100);
    setReadoutRange(HScroll2, -100, 100);
    setToggleState(Picture9, [this] { return repeatOn; });
    connect(this, &Mp3::repeatSwitched, this, [this] { toggleStateChanged(Picture9); });
}

}  // namespace tunebox
