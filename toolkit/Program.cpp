// The shared run of both programs.
#include "toolkit/Program.h"

#include "toolkit/AudioDevice.h"
#include "toolkit/Form.h"
#include "toolkit/Look.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <QTextStream>
#include <QThread>

namespace toolkit {

// Sets the look, runs the caller's start-up, then either enters the event loop or saves a picture
// of each loaded form. The look comes before start-up so that forms are created with the style and
// font already in place. Both ways close the audio devices before returning.
void prepareLook()
{
    // The classic style honours the colours of buttons and lists that other styles ignore.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    registerFontFallbacks();
    QApplication::setFont(makeFont({"MS Sans Serif", 8.25}));
}

int runProgram(QApplication& app, const CommandLine& line, const std::function<void()>& startUp)
{
    prepareLook();
    startUp();
    if (!line.screenshotFolder) {
        const int status = app.exec();
        AudioDevice::closeAll();
        return status;
    }

    const QString folder = *line.screenshotFolder;
    const int settleMs = line.screenshotWaitMs;
    QDir().mkpath(folder);
    QElapsedTimer clock;
    clock.start();
    // Events are processed by hand here because app.exec() is not entered; without this, timers
    // would not fire before the pictures are taken.
    while (clock.elapsed() < settleMs) {
        app.processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QTextStream out(stdout);
    for (Form* form : Forms::loaded()) {
        const QString file = QDir(folder).filePath(form->objectName() + QStringLiteral(".png"));
        form->grab().save(file);
        out << file << '\n';
    }
    AudioDevice::closeAll();
    return 0;
}

}  // namespace toolkit
