// The main of the test programs that need a QApplication: the look the programs use, then GoogleTest.
#include "testing/toolkit/ManualTimers.h"
#include "toolkit/Program.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    // Outside ctest, keep the same headless set-up it gives.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    if (qEnvironmentVariableIsEmpty("TOOLKIT_MANUAL_TIMERS"))
        qputenv("TOOLKIT_MANUAL_TIMERS", "1");
    // A suite built on rinkulo_game or tunebox_player has this done before main already; one of the
    // toolkit alone does not.
    toolkit::stepTimersByHandIfAsked();
    QApplication app(argc, argv);
    toolkit::prepareLook();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
