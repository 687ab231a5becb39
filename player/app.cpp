// The player's start-up.
#include "player/app.h"

#include "player/Mp3.h"
#include "player/Mpris.h"

#include <QTextStream>

namespace tunebox {

void startUp()
{
    // The desktop's media controls reach the window for as long as it is open.
    Mpris::publish(toolkit::Forms::show<Mp3>());
}

bool startUp(const QString& file)
{
    startUp();
    Mp3* window = toolkit::Forms::find<Mp3>();
    QString why;
    if (window && window->openAndPlay(file, &why))
        return true;
    QTextStream(stderr) << "tunebox: cannot play " << file << ": " << why << Qt::endl;
    return false;
}

std::optional<QString> fileArgument(const QStringList& arguments)
{
    const toolkit::CommandLineReading reading = toolkit::readCommandLine(arguments, programInfo);
    return reading.exitStatus ? std::nullopt : reading.line.file;
}

}  // namespace tunebox
