#pragma once
// The player's one window, Mp3: a rounded, frameless window that draws its own title bar, stays above
// other windows and is dragged by its red background. Its handlers drive the media component `am1`
// and the Open dialog `Cd1`; position and duration are always asked of the component.

#include "player/Media.h"
#include "player/OpenDialog.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"
#include "toolkit/Timer.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QAbstractButton;

namespace tunebox {

class MediaPlayer;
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
    // Opens `location` as if it had been chosen in the Open dialog, then plays it as the play button
    // does. The location is a path (a relative one from the current folder) or a file: URI. A file that
    // cannot be opened changes nothing, and `why` says what is wrong with it.
    bool openAndPlay(const QString& location, QString* why = nullptr);
    // The absolute path a file: URI names on this machine (file:///p or file://localhost/p), or "" with
    // the reason in `why` for any other text: another scheme or machine, a relative URI, not a URI.
    static QString fileOfUri(const QString& uri, QString* why = nullptr);
    // A file a drop or the desktop may hand over: an existing file of a type the Open dialog lists.
    static bool isMusicFile(const QString& path);
    // Pause while the component plays, play otherwise.
    void playOrPause();
    // Moves the position as the back and forward buttons do, by any number of seconds.
    void seekFor(double seconds);
    // Writes the position, as stop writes 0.
    void seekTo(double seconds);
    bool isRepeatOn() const { return repeatOn; }

    // Sends the handlers' calls to `media` instead of am1; null sends them to am1 again.
    void useMedia(Media* media);
    bool isDragging() const { return dragging; }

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
    void HScroll1_Change();
    void HScroll1_Scroll();
    void HScroll2_Change();
    void HScroll2_Scroll();
    void Timer1_Timer();
    void Timer2_Timer();

signals:
    // The repeat mode was switched.
    void repeatSwitched();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void connectHandlers();
    void restTimersWhileIdle();
    void seekBy(double seconds);
    void sendVolume();
    void sendBalance(int threshold);
    void joinDesktop();
    void stepVolume(int steps);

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
    MediaPlayer* am1;
    OpenDialog* Cd1;
    QAbstractButton* closeBox;

    Media* media;

    bool repeatOn = false;
    bool pausedByUser = false;
    std::int16_t playPos = 0;
    std::optional<std::int16_t> thumbDrawnAt;  // where the progress tick last drew the thumb

    bool dragging = false;
    int lastCursorX = 0, lastCursorY = 0;
    int dragScaleX = 0, dragScaleY = 0;
    // The cursor's screen position when the mouse event being handled happened.
    QPoint cursor;
};

}  // namespace tunebox
