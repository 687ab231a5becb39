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
#include <QStyleFactory>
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
    QDir().mkpath(folder);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return dir;
}

}  // namespace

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
        int error = EIO;
        if (buffer.open(QIODevice::WriteOnly) && form->grab().save(&buffer, "PNG"))
            error = replaceFileAt(dir, QFile::encodeName(name), png, QByteArrayLiteral(".screenshot-"),
                                  FileAccess::AsUmaskAllows);
        if (error != 0) {
            out.flush();
            QTextStream(stderr) << QCoreApplication::applicationName() << ": cannot write "
                                << QString::fromStdString(printable(file.toStdString())) << ": "
                                << QString::fromLocal8Bit(std::strerror(error)) << Qt::endl;
            status = 1;
            break;
        }
        out << file << '\n';
    }
    ::close(dir);
    return status;
}

}  // namespace toolkit
