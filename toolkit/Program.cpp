// The shared run of both programs.
#include "toolkit/Program.h"

#include "toolkit/Form.h"
#include "toolkit/Forms.h"
#include "toolkit/Look.h"
#include "toolkit/Printable.h"
#include "toolkit/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace toolkit {
namespace {

// The folder the screenshots go to, made when missing; -1 with the reason when it cannot be.
int openScreenshotFolder(const QString& folder, QString* why)
{
    // The result of mkpath is not looked at, since the open below fails if there is still no
    // folder and sets errno for the reason. On success the caller owns the descriptor and must
    // close it.
    QDir().mkpath(folder);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return dir;
}

}  // namespace

void lookForSessionBusWithoutStartingOne()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the address still has to name some path, so a placeholder takes its
    // place.
    const QByteArray socket = (runtime.isEmpty() ? QByteArray("/nonexistent") : runtime) + "/bus";
    // A bus that is there, libdbus finds (and checks) as it always does.
    if (!runtime.isEmpty() && QFileInfo::exists(QFile::decodeName(socket)))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
}

ScaledWindows::ScaledWindows(const CommandLine& line)
{
    if (!line.scale)
        return;
    scaled = true;
    // The user's own factor is multiplied in, not replaced: "--scale 1.5" under QT_SCALE_FACTOR=2
    // gives 3. A value that is not a positive number is left out of the product but still kept for
    // applicationMade to restore.
    double factor = *line.scale;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        userFactor = qgetenv("QT_SCALE_FACTOR");
        bool ok = false;
        const double theirs = userFactor->toDouble(&ok);
        if (ok && theirs > 0)
            factor *= theirs;
    }
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'g', 8));
}

void ScaledWindows::applicationMade()
{
    if (!scaled)
        return;
    // Cleared first, so a second call leaves the environment alone.
    scaled = false;
    if (userFactor)
        qputenv("QT_SCALE_FACTOR", *userFactor);
    else
        qunsetenv("QT_SCALE_FACTOR");
}

void prepareLook()
{
    // Where there is no classic style, the application keeps the one it has.
    if (QStyle* style = classicStyle())
        QApplication::setStyle(style);
    registerFontFallbacks();
    QApplication::setFont(makeFont({"MS Sans Serif", 8.25}));
}

int runProgram(QApplication& app, const CommandLine& line, const std::function<void()>& startUp)
{
    prepareLook();
    if (!line.screenshotFolder) {
        startUp();
        return app.exec();
    }

    // A folder that cannot take the pictures is known before anything starts.
    const QString folder = *line.screenshotFolder;
    QString why;
    const int dir = openScreenshotFolder(folder, &why);
    if (dir < 0) {
        QTextStream(stderr) << QCoreApplication::applicationName() << ": cannot write screenshots to "
                            << QString::fromStdString(printable(folder.toStdString())) << ": " << why << Qt::endl;
        return 1;
    }
    startUp();
    const int settleMs = line.screenshotWaitMs;
    QElapsedTimer clock;
    clock.start();
    // Events are pumped by hand instead of through exec, so control comes back here once the time
    // is up; the short sleep keeps the loop from spinning. A slow handler can stretch the wait
    // past settleMs.
    while (clock.elapsed() < settleMs) {
        app.processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QTextStream out(stdout);
    int status = 0;
    for (Form* form : Forms::loaded()) {
        const QString name = form->objectName() + QStringLiteral(".png");
        const QString file = QDir(folder).filePath(name);
        QByteArray png;
        QBuffer buffer(&png);
        // Stands as the reason when the buffer or the PNG encoding fails, neither of which yields
        // an errno; otherwise replaceFileAt's result overwrites it, 0 meaning success.
        int error = EIO;
        // The picture is encoded in memory first, so a failed encoding never touches the folder.
        if (buffer.open(QIODevice::WriteOnly) && form->grab().save(&buffer, "PNG"))
            error = replaceFileAt(dir, QFile::encodeName(name), png, QByteArrayLiteral(".screenshot-"),
                                  FileAccess::AsUmaskAllows);
        if (error != 0) {
            // Flushed so that the paths already written come out ahead of the error.
            out.flush();
            QTextStream(stderr) << QCoreApplication::applicationName() << ": cannot write "
                                << QString::fromStdString(printable(file.toStdString())) << ": "
                                << QString::fromLocal8Bit(std::strerror(error)) << Qt::endl;
            status = 1;
            // The first failure ends the run, leaving earlier pictures in place; break rather than
            // return, so the folder is still closed below.
            break;
        }
        out << file << '\n';
    }
    ::close(dir);
    return status;
}

}  // namespace toolkit
