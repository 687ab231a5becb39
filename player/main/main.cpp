// Tunebox: the music player. "tunebox FILE" starts with FILE playing.
#include "player/app.h"
#include "toolkit/Program.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Names the installed launcher, so the desktop shows its icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Tunebox"));
    const std::optional<QString> file = tunebox::fileArgument(QApplication::arguments());
    return toolkit::runProgram(app, [&file] {
        if (file)
            tunebox::startUp(*file);
        else
            tunebox::startUp();
    });
}
