// The ways the desktop reaches the player window besides its own controls: a file handed over by
// path (the command line, a drop, the desktop's media controls). Each runs the handler of the
// control it stands for, so the window shows the same as after a click.
#include "player/MediaPlayer.h"
#include "player/Mp3.h"

#include <QFileInfo>

namespace tunebox {

bool Mp3::openAndPlay(const QString& path, QString* why)
{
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

}  // namespace tunebox
