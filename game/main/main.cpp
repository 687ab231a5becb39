// Rinkulo: the table game.
#include "game/app.h"
#include "toolkit/Program.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return toolkit::runProgram(app, rinkulo::startUp);
}
