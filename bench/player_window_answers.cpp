// How soon the player's window answers while files arrive that it cannot play or whose reads hang:
// 500 and 2,000 random 1 MB ".mp3" files on the command line and a drop of 500 (the time until the
// call returns, and the window thread's CPU in it; goal: under 100 ms), the time until the open off
// the window thread has refused them all; a file whose read or lookup hangs (goal: under 50 ms); and a
// drag of 10,000 URLs against one, per mouse move (goal: no more for the many).
//   player_window_answers
#include "bench/clock.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/app.h"
#include "testing/player/PlayerProbe.h"
#include "toolkit/Forms.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

using bench::Clock;
using bench::msSince;
using bench::threadCpuMs;

// Runs the event loop until `done`, at most `seconds`; the time it took.
template <class Done>
double waitFor(Done done, int seconds)
{
    const auto start = Clock::now();
    while (!done() && msSince(start) < seconds * 1e3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return msSince(start);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    tunebox::PlayerProbe::setAnswerWait(tunebox::PlayerProbe::shippedAnswerWait());
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::mt19937 random(7);
    QList<QByteArray> files;
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        const QString path = dir.filePath(QStringLiteral("random%1.mp3").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        files << QFile::encodeName(path);
    }
    tunebox::startUp();
    auto* window = toolkit::Forms::find<tunebox::Mp3>();
    auto* am1 = window->findChild<tunebox::MediaPlayer*>(QStringLiteral("am1"));
    QStringList refusals;
    window->sendRefusalsTo(&refusals);

    std::printf("Files that fail (goal: the window answers within 100 ms)\n");
    std::printf("  %-28s %12s %12s %16s %9s\n", "arrive", "answer ms", "window CPU", "all refused ms", "refused");
    bool met = true;
    for (const auto& [name, count, drop] :
         {std::tuple{"500 on the command line", 500, false}, std::tuple{"2,000 on the command line", 2000, false},
          std::tuple{"a drop of 500", 500, true}}) {
        refusals.clear();
        const QByteArrayList given = files.mid(0, count);
        QMimeData data;
        QList<QUrl> urls;
        for (const QByteArray& file : given)
            urls << QUrl::fromLocalFile(QFile::decodeName(file));
        data.setUrls(urls);
        const quint64 loads = am1->loadCount();
        const auto start = Clock::now();
        const double cpu = threadCpuMs();
        if (drop) {
            // The drop takes music files only: the names say .mp3, and each is a regular file.
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &enter);
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        } else {
            window->playQueue(given);
        }
        const double answered = msSince(start);
        const double windowCpu = threadCpuMs() - cpu;
        // Random bytes now and then hold a run of frames that decodes: the open ends there.
        const double all =
            answered + waitFor([&] { return refusals.size() >= count || am1->loadCount() != loads; }, 600);
        met &= answered < 100;
        std::printf("  %-28s %12.1f %12.1f %16.0f %9lld\n", name, answered, windowCpu, all,
                    static_cast<long long>(refusals.size()));
    }

    std::printf("A file whose read or lookup hangs (goal: the window answers within 50 ms)\n");
    std::atomic<bool> release{false};
    tunebox::PlayerProbe::holdOpens(*am1, [&release](const QByteArray&) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto start = Clock::now();
    window->openAndPlay(QFile::encodeName(dir.filePath(QStringLiteral("random0.mp3"))));
    const double hung = msSince(start);
    met &= hung < 50;
    std::printf("  %-28s %12.1f\n", "open while the read hangs", hung);
    release = true;
    tunebox::PlayerProbe::holdOpens(*am1, {});

    // As on a mount whose stat does not answer: the lookup of a file handed over hangs.
    release = false;
    tunebox::PlayerProbe::holdLookups(*window, [&release](const QByteArray&) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto looking = Clock::now();
    window->playQueue({QFile::encodeName(dir.filePath(QStringLiteral("random1.mp3")))});
    const double lookupHung = msSince(looking);
    met &= lookupHung < 50;
    std::printf("  %-28s %12.1f\n", "given while its lookup hangs", lookupHung);
    release = true;
    tunebox::PlayerProbe::holdLookups(*window, {});

    std::printf("A drag over the window, per mouse move (goal: the same for 10,000 URLs as for one)\n");
    double perMove[2] = {};
    for (int many = 0; many < 2; ++many) {
        QMimeData data;
        QList<QUrl> urls;
        for (int i = 0; i < (many ? 10'000 : 1); ++i)
            urls << QUrl::fromLocalFile(QFile::decodeName(files[i % files.size()]));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        constexpr int moves = 200;
        const auto moving = Clock::now();
        for (int i = 0; i < moves; ++i) {
            QDragMoveEvent move(QPoint(10 + i % 50, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
        }
        perMove[many] = msSince(moving) / moves;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        std::printf("  %-28s %12.4f ms\n", many ? "10,000 URLs" : "one URL", perMove[many]);
    }
    met &= perMove[1] < perMove[0] * 10 + 0.05;
    window->sendRefusalsTo(nullptr);
    std::printf("%s\n", met ? "all goals met" : "a goal missed");
    return met ? 0 : 1;
}
