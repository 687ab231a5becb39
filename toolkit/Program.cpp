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

void prepareLook()
{
    // The classic style honours the colours of buttons and lists that other styles ignore.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    registerFontFallbacks();
    QApplication::setFont(makeFont({"MS Sans Serif", 8.25}));
}

int runProgram(QApplication& app, const std::function<void()>& startUp)
{
    prepareLook();
    const QStringList args = app.arguments();
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    startUp();
    if (shot < 0 || shot + 1 >= args.size()) {
        const int status = app.exec();
        AudioDevice::closeAll();
        return status;
    }

    const QString folder = args[shot + 1];
    // The wait is optional; a word after the folder that is not a number (a file to open) is no wait.
    bool isNumber = false;
    const int askedMs = shot + 2 < args.size() ? args[shot + 2].toInt(&isNumber) : 0;
    const int settleMs = isNumber ? askedMs : 300;
    QDir().mkpath(folder);
    QElapsedTimer clock;
    clock.start();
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
