#pragma once
// The player's one window, Mp3: a rounded, frameless window that draws its own title bar, stays above
// other windows and is dragged by its red background. Its handlers drive the media component `am1`,
// through Media alone, and the Open dialog `Cd1`; position and duration are always asked of the
// component.

#include "player/Media.h"
#include "player/OpenDialog.h"
#include "player/Playlist.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"
#include "toolkit/Timer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QAbstractButton;

namespace tunebox {

class PlaylistWorker;
enum class Adding;

std::span<const toolkit::ControlRow> mp3Controls();

class Mp3 : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "Mp3";

    Mp3();
    ~Mp3() override;

    void Form_Load() override;

    // What the desktop asks of the window besides its controls (keys, drops, the command line, the
    // desktop's media controls); each runs the handlers of the controls it stands for.
    //
    // Files open off the window thread (Media::open). Each call below that opens one answers with its
    // outcome when the file answers within the component's wait; a file still opening then counts as
    // taken, and the window shows it once it is open, or says on stderr why not.
    //
    // Opens `location` as if it had been chosen in the Open dialog, then plays it as the play button
    // does. The location is a path (a relative one from the current folder) or a file: URI, as the
    // system spells it: bytes that need not be UTF-8. A file that cannot be opened changes nothing, and
    // `why` says what is wrong with it. The file opened replaces the queue.
    bool openAndPlay(const QByteArray& location, QString* why = nullptr);

    // The queue: the files of the command line or of one drop, in order. Makes `locations` the queue
    // and plays the first that opens; one that cannot be opened is left out of it, with its reason on
    // stderr. When none opens, the queue and the loaded file stay as they were; returns whether one plays
    // (true while they are still being looked at). Folders and lists among them expand as in
    // takeLocations.
    bool playQueue(const QByteArrayList& locations);
    // Adds `locations` to the end of the queue, as they are, without opening them. When nothing plays
    // (no file, or stopped), the first of them that opens plays; a paused file stays paused. Returns
    // whether any was added (true while they are still being looked at).
    bool enqueue(const QByteArrayList& locations);
    // What the command line, a drop, the desktop and a second start hand over: music files, folders,
    // M3U and PLS playlists and cue sheets, paths or file: URIs. All of them are looked at off the
    // window thread; their entries then replace the queue and play as playQueue's, or join it as
    // enqueue's. Locations named as music files are waited for as an open is. `done` hears whether any
    // was taken, and, when `refused` is set, the reasons go to it instead of stderr.
    using Taken = std::function<void(bool taken, const QStringList& refused)>;
    void takeLocations(const QByteArrayList& locations, Adding adding, Taken done = {}, bool collectRefusals = false);
    // The thread that expands folders and lists, for a test to bound or wait on.
    PlaylistWorker& playlistWorker() { return *playlists; }
    // While set, the reasons files cannot be played go to `list` ("cannot play NAME: why") instead of
    // stderr: a second program that handed them over tells its own user.
    void sendRefusalsTo(QStringList* list) { refusals = list; }

    // The queue as the desktop lists it. Each entry keeps its id, unique in this window's life, while
    // it is queued; the entry loaded is `currentEntry`, 0 when the file loaded is none of the queue's.
    struct QueueEntry {
        quint64 id;
        QByteArray path;
        QString title, performer;  // a list's names for the entry, or ""
    };
    QList<QueueEntry> queueEntries() const;
    quint64 currentEntry() const;
    // Opens the entry `id` and plays it; one that cannot be opened leaves the queue, with the reason in
    // `why`. False when there is no such entry.
    bool goToEntry(quint64 id, QString* why = nullptr);
    bool canGoNext() const;
    bool canGoPrevious() const;
    // Opens the next or the previous entry that opens, playing it if a file played; false, with the
    // reason in `why` when one was refused, when there is none.
    bool goNext(QString* why = nullptr);
    bool goPrevious(QString* why = nullptr);
    // Pause while the component plays, play otherwise.
    void playOrPause();
    // Moves the position as the back and forward buttons do, by any number of seconds.
    void seekFor(double seconds);
    // Writes the position, as stop writes 0.
    void seekTo(double seconds);
    bool isRepeatOn() const { return repeatOn; }

    // Sends the handlers' calls to `media` instead of am1, and hears its news instead; null goes back
    // to am1.
    void useMedia(Media* media);

    // Handlers.
    void Form_MouseDown(int button, int shift, float x, float y);
    void Form_MouseMove(int button, int shift, float x, float y);
    void Form_MouseUp(int button, int shift, float x, float y);
    void Picture3_Click();
    void Picture4_Click();
    void Picture5_Click();
    void Picture6_Click();
    void Picture7_Click();
    void Picture8_Click();
    void Picture9_Click();
    void Picture12_Click();
    void Picture13_Click();
    void Picture1_MouseDown(int button, int shift, float x, float y);
    void Picture1_MouseMove(int button, int shift, float x, float y);
    void Picture1_MouseUp(int button, int shift, float x, float y);
    void HScroll1_Change();
    void HScroll1_Scroll();
    void HScroll2_Change();
    void HScroll2_Scroll();
    void Timer1_Timer();
    void Timer2_Timer();

signals:
    // The repeat mode was switched.
    void repeatSwitched();
    // The queue, or the place in it, changed.
    void queueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class PlayerProbe;

    void connectHandlers();
    void hearMedia();
    void mediaChanged();
    void mediaPlayedOut();
    void mediaAdvanced();
    void mediaRefusedNext(const QByteArray& path, const QString& why);
    void joinQueue();
    void handNext();
    void restTimersWhileIdle();
    void seekBy(double seconds);
    void sendVolume();
    void sendBalance(int threshold);
    void joinInput();
    void joinTips();
    void stepVolume(int steps);
    void nextFile();
    void previousFile();
    enum class BarSeek { Exact, Throttled };
    void seekToBar(float x, BarSeek how);
    bool queueHolds() const;
    void setQueue(QList<QueueItem> entries, qsizetype at);
    void appendToQueue(QList<QueueItem> entries);
    void openItems(const QList<QueueItem>& items, qsizetype from, int direction, Media::OpenDone done);
    bool takeAtOnce(const QByteArrayList& locations, Adding adding);
    bool playItems(QList<QueueItem> items);
    bool enqueueItems(QList<QueueItem> items);
    void takeExpansion(Expansion& expansion, Adding adding, const Taken& done, bool collectRefusals);
    void sayCannotPlay(const QByteArray& location, const QString& why);
    bool step(int direction, bool play, QString* why);

    bool layoutBuilt;  // built before the references below are bound to their controls
    toolkit::Label& Label2;
    toolkit::Label& Label4;
    toolkit::HScrollBar& HScroll1;
    toolkit::HScrollBar& HScroll2;
    toolkit::PictureBox& Picture1;
    toolkit::PictureBox& Picture11;
    toolkit::PictureBox& Picture9;
    toolkit::FormTimer& Timer1;
    toolkit::FormTimer& Timer2;
    Media* am1;  // the component, made and owned by the window
    OpenDialog* Cd1;
    QAbstractButton* closeBox;

    Media* media;  // am1, or a stand-in a test hands in

    PlaylistWorker* playlists;
    quint64 replacements = 0;  // the queue's replacements asked for, counted so the newest wins
    QList<QueueItem> queue;    // full paths, as the system spells them, and the parts to play
    QList<quint64> queueIds;   // beside queue, an id for each entry
    quint64 lastQueueId = 0;
    QStringList* refusals = nullptr;
    qsizetype queueAt = -1;
    quint64 queueLoad = 0;  // the component's load count when the queue opened its file

    bool repeatOn = false;
    bool pausedByUser = false;
    std::int16_t playPos = 0;
    std::optional<std::int16_t> thumbDrawnAt;  // where the progress tick last drew the thumb

    // A press on the progress bar seeks until it is released; while the thumb is dragged the decoder
    // is asked at most every so often, and the release's place exactly.
    bool seekingOnBar = false;
    std::optional<double> barSoughtAt;
    QElapsedTimer barSoughtWhen;
    // A place passed over for coming too soon is sought once the interval is up, so a thumb held still
    // lands where it is held.
    QTimer barSeekLater;
    float barLaterX = 0;

    bool dragging = false;
    bool dragTakesFiles = false;  // whether the drag over the window, as it entered, holds local files
    int lastCursorX = 0, lastCursorY = 0;
    int dragScaleX = 0, dragScaleY = 0;
    // The cursor's screen position when the mouse event being handled happened.
    QPoint cursor;
};

}  // namespace tunebox
