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
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--screenshot")) {
            // The folder, then the settling time if one is given.
            ++i;
            bool isNumber = false;
            if (i + 1 < arguments.size() && (arguments[i + 1].toInt(&isNumber), isNumber))
                ++i;
            continue;
        }
        return arguments[i];
    }
    return std::nullopt;
}

}  // namespace tunebox
