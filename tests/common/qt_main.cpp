// The main of the test programs that need a QApplication: the look the programs use, then GoogleTest.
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
    QApplication app(argc, argv);
    toolkit::prepareLook();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
