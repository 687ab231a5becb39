#pragma once
// A test on the private sound server: the server is up and its monitor recording when the test starts
// (none is, for a test whose name starts with LateServer), and the test may stop it, or make it hang;
// the test waits through pump(), which runs the window's events and keeps the longest time the window
// thread was held, so that "the window answers" is checked wherever a test waits.

#include "../common/FormsFixture.h"
#include "SoundServer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <functional>
#include <thread>

// How long a test waits for sound or an answer before it calls the program hung: long enough for two
// busy cores under ThreadSanitizer. How quickly sound comes is a figure of bench/sound_server.py
// (recovery), which runs these tests and reads what they record.
constexpr double hangSeconds = 8;
// The longest the window thread may be held before a test calls it blocked: far above a slow machine's
// event handling, far below a wait on a stalled server or a file that hangs.
constexpr double blockedSeconds = 1;

class OnServer : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // A test of a late server starts with none; it is the first test of its process.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (name.rfind("LateServer", 0) == 0)
            ASSERT_TRUE(sound::server().startBus()) << "the private session bus did not start";
        else
            bringServerUp();
    }

    void TearDown() override
    {
        RecordProperty("window_held_ms", int(1000 * longestHoldSeconds + 0.5));
        monitor.stop();
        FormsFixture::TearDown();
    }

    void bringServerUp()
    {
        const auto outcome = sound::server().start([this] { pumpOnce(); });
        if (outcome == sound::SoundServer::Outcome::NotInstalled)
            GTEST_SKIP() << sound::server().why();
        ASSERT_EQ(outcome, sound::SoundServer::Outcome::Up) << sound::server().why();
        serverUpAt = sound::now();
        ASSERT_TRUE(monitor.start()) << "parec recorded nothing from auto_null.monitor";
    }

    void takeServerDown()
    {
        monitor.stop();
        ASSERT_TRUE(sound::server().stop([this] { pumpOnce(); })) << "the sound server would not stop";
    }

    // The server hangs, as a stopped one does (SIGSTOP): its sockets stay open and nothing answers. The
    // recording ends first, since parec would hang with it; thawing starts a new one.
    void freezeServer()
    {
        monitor.stop();
        ASSERT_TRUE(sound::server().freeze()) << "the sound server would not stop";
    }

    void thawServer()
    {
        ASSERT_TRUE(sound::server().thaw()) << "the sound server would not go on";
        serverUpAt = sound::now();
        ASSERT_TRUE(monitor.start()) << "parec recorded nothing from auto_null.monitor after the server went on";
    }

    // Runs the window's events for `seconds`.
    void pump(double seconds)
    {
        const double until = sound::now() + seconds;
        while (sound::now() < until)
            pumpOnce();
    }

    // Runs the window's events until `done` holds or `seconds` have passed; whether it held.
    bool pumpUntil(const std::function<bool()>& done, double seconds)
    {
        const double until = sound::now() + seconds;
        while (!done()) {
            if (sound::now() >= until)
                return false;
            pumpOnce();
        }
        return true;
    }

    void pumpOnce()
    {
        const double before = sound::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        longestHoldSeconds = std::max(longestHoldSeconds, sound::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Waits until the last `quietSeconds` heard were silent, for at most `seconds`; whether they were.
    bool awaitQuiet(double quietSeconds, double seconds)
    {
        const double until = sound::now() + seconds;
        for (;;) {
            const double at = sound::now();
            if (at - quietSeconds >= serverUpAt && !monitor.recording().onset(at - quietSeconds, at))
                return true;
            if (at >= until)
                return false;
            pump(0.03);
        }
    }

    // The first sound after `from` heard within `seconds`, waiting as long as needed.
    std::optional<double> awaitSound(double from, double seconds)
    {
        const double until = sound::now() + seconds;
        for (;;) {
            if (auto heard = monitor.recording().onset(from, sound::now()))
                return heard;
            if (sound::now() >= until)
                return std::nullopt;
            pump(0.03);
        }
    }

    // The start of the first `lasting` seconds of unbroken sound after `from` heard within `seconds`: a
    // server that hung plays out what it held when it goes on, before the program's sound is back.
    std::optional<double> awaitLastingSound(double from, double lasting, double seconds)
    {
        const double until = sound::now() + seconds;
        for (;;) {
            const sound::Recording recording = monitor.recording();
            const double at = sound::now();
            // What parec has handed over so far, which lags behind the moment.
            double recorded = 0;
            for (const sound::Recording::Stretch& stretch : recording.stretches)
                recorded =
                    std::max(recorded, stretch.start + double(stretch.samples.size() / 2) / sound::Recording::rate);
            const auto heard = recording.onset(from, recorded);
            if (heard && *heard + lasting <= recorded) {
                const auto gaps = recording.silences(*heard, *heard + lasting);
                if (gaps.empty())
                    return heard;
                from = gaps.front().first + gaps.front().second;
                continue;
            }
            if (at >= until)
                return std::nullopt;
            pump(0.03);
        }
    }

    sound::Monitor monitor;
    double serverUpAt = 0;
    double longestHoldSeconds = 0;
};
