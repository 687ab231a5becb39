// Both programs' start-ups, reached from a parent project.
#include "game/app.h"
#include "player/app.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    rinkulo::startUp();
    tunebox::startUp();
    return 0;
}
