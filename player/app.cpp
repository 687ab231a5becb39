// The player's start-up.
#include "player/app.h"

#include "player/Mp3.h"
#include "player/Mpris.h"

#include <QFile>

namespace tunebox {

void startUp()
{
    // The desktop's media controls reach the window for as long as it is open.
    Mpris::publish(toolkit::Forms::show<Mp3>());
}

bool startUp(const QString& file)
{
    return startUp(QByteArrayList{QFile::encodeName(file)});
}

bool startUp(const QByteArrayList& files)
{
    startUp();
    Mp3* window = toolkit::Forms::find<Mp3>();
    return window && window->playQueue(files);
}

std::optional<QString> fileArgument(const QStringList& arguments)
{
    const toolkit::CommandLineReading reading = toolkit::readCommandLine(arguments, programInfo);
    return reading.exitStatus ? std::nullopt : reading.line.file;
}

// The reading works on text, which cannot hold every byte: each file it names is found among the
// arguments, in order, and taken as the system gave it.
QByteArrayList fileArguments(const QByteArrayList& arguments)
{
    QStringList text;
    for (const QByteArray& argument : arguments)
        text << QString::fromLocal8Bit(argument);
    const toolkit::CommandLineReading reading = toolkit::readCommandLine(text, programInfo);
    QByteArrayList files;
    if (reading.exitStatus)
        return files;
    qsizetype next = 1;
    for (const QString& file : reading.line.files) {
        while (next < text.size() && text[next] != file)
            ++next;
        if (next >= text.size())
            break;
        files << arguments[next++];
    }
    return files;
}

}  // namespace tunebox
