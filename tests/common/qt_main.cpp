// The main of the test programs that need a QApplication: the look the programs use, then GoogleTest.
#include "toolkit/Program.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    toolkit::prepareLook();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
