// Built into a test's own start of the player, beside its main: the open of a file whose name ends in
// "held.wav", or the lookup of one whose name ends in "held-lookup.wav", is held up for good, as a read
// or a stat on a network mount that died, and once it is the window is closed as its close box closes
// it (Quit). The line "held" on stderr tells the test when.
#include "player/Mp3.h"
#include "testing/player/PlayerProbe.h"
#include "toolkit/Forms.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Tells the test, closes the window as Quit does, and never returns.
[[noreturn]] void holdForGood()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            std::fputs("held\n", stderr);
            std::fflush(stderr);
            if (auto* window = toolkit::Forms::find<tunebox::Mp3>())
                window->findChild<QAbstractButton*>(QStringLiteral("closeBox"))->click();
        },
        Qt::QueuedConnection);
    // Touches nothing that the program's end takes away.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void holdReads()
{
    // As the shipped program waits, not as long as the testing library's in-process tests wait.
    tunebox::PlayerProbe::setAnswerWait(tunebox::PlayerProbe::shippedAnswerWait());
    const auto holdFor = [](const char* suffix) {
        return [suffix](const QByteArray& path) {
            if (path.endsWith(suffix))
                holdForGood();
        };
    };
    tunebox::PlayerProbe::holdEveryOpen(holdFor("held.wav"));
    tunebox::PlayerProbe::holdEveryLookup(holdFor("held-lookup.wav"));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(holdReads)
