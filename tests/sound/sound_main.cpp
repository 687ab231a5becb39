// The main of the tests that play through a private sound server: the server's runtime folder and bus
// are set up before Qt or SDL read the environment; the programs run as a user runs them, with SDL's
// default audio driver and their timers running by themselves.
#include "SoundServer.h"
#include "toolkit/Program.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    sound::SoundServer server;
    sound::setServer(&server);
    unsetenv("TOOLKIT_MANUAL_TIMERS");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 0;
    {
        QApplication app(argc, argv);
        toolkit::prepareLook();
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
