// The engine's threads: a track's worker that is told to quit just before it sleeps still quits, the
// end of a file is told once, by the track itself, a track replaced is freed without the window thread
// waiting for it, and the engine's end waits a bounded time for a read that hangs; a file opened ahead
// follows only the end it was opened for: one that cannot be opened is refused with its reason, and a
// pause, a stop, a seek or a new file drops it.
#include "player/engine/PlaybackEngine.h"
#include "player/engine/Track.h"
#include "tests/player/MediaTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using tunebox::AudioDecoder;
using tunebox::AudioFormat;
using tunebox::PlaybackEngine;
using tunebox::Track;

namespace {

using Clock = std::chrono::steady_clock;

// Something a thread waits at until a test opens it; it never waits longer than a few seconds, so that
// a test that fails does not hang the suite.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, 10s, [this] { return open_; });
    }
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool reached(std::chrono::milliseconds within)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, within, [this] { return reached_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

// `frames` of a constant in the device's own format; each read first passes `gate`, if given; `alive`
// counts the decoders not yet destroyed.
class FakeDecoder final : public AudioDecoder {
public:
    FakeDecoder(std::int64_t frames, std::atomic<int>& alive, Gate* gate = nullptr)
        : frames_(frames), alive_(alive), gate_(gate)
    {
        ++alive_;
    }
    ~FakeDecoder() override { --alive_; }

    AudioFormat format() const override { return {44100, 2}; }
    std::int64_t lengthFrames() const override { return frames_; }
    bool lengthIsExact() const override { return true; }
    tunebox::LengthCount countLength() const override { return nullptr; }
    bool seek(std::int64_t frame) override
    {
        at_ = frame;
        return frame <= frames_;
    }
    int read(std::int16_t* out, int frames) override
    {
        if (gate_)
            gate_->pass();
        const int count = int(std::min<std::int64_t>(frames, frames_ - at_));
        std::fill_n(out, count * 2, std::int16_t(1000));
        at_ += count;
        return count;
    }

private:
    const std::int64_t frames_;
    std::int64_t at_ = 0;
    std::atomic<int>& alive_;
    Gate* const gate_;
};

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within)
{
    const auto until = Clock::now() + within;
    while (!condition() && Clock::now() < until)
        std::this_thread::sleep_for(5ms);
    return condition();
}

// What the hold of one track does in the test below: its worker waits about to sleep until its
// destructor has asked it to quit and woken it. Shared with the track's threads, which a failed test
// leaves running.
struct HoldScript {
    Gate workerHeld;
    std::atomic<bool> ownerWoke{false};
};

Track::Hold holdBy(std::shared_ptr<HoldScript> script)
{
    return [script](Track::Point point) {
        if (point == Track::Point::WorkerSleeps && !script->ownerWoke)
            script->workerHeld.pass();
        if (point == Track::Point::OwnerWoke) {
            script->ownerWoke = true;
            script->workerHeld.open();
        }
    };
}

TEST(TrackTest, AWorkerToldToQuitJustBeforeItSleepsStillQuits)
{
    std::atomic<int> alive{0};
    const auto script = std::make_shared<HoldScript>();
    // An empty file: the worker puts its end in the ring at once and goes to sleep, the track being
    // stopped, until it is woken; it is held just before it sleeps.
    auto track = std::make_unique<Track>(std::make_unique<FakeDecoder>(0, alive), AudioFormat{44100, 2}, nullptr,
                                         nullptr, holdBy(script));
    // A seek wakes the worker as well, should it have slept before it was held.
    track->seek(0);
    ASSERT_TRUE(script->workerHeld.reached(5s));

    std::atomic<bool> destroyed{false};
    std::thread owner([&] {
        track.reset();
        destroyed = true;
    });
    const bool quit = waitUntil([&] { return destroyed.load(); }, 5s);
    EXPECT_TRUE(quit) << "the worker slept through its destructor's wake";
    if (!quit) {
        owner.detach();  // held for ever: nothing more can be done in this process
        return;
    }
    owner.join();
    EXPECT_TRUE(script->ownerWoke);
    EXPECT_EQ(alive, 0);
}

TEST(PlaybackEngineTest, TheEndOfAFileIsToldByTheTracksWorker)
{
    std::atomic<int> alive{0};
    std::atomic<int> told{0};
    {
        PlaybackEngine engine([&] { ++told; });
        engine.load(std::make_unique<FakeDecoder>(4410, alive));
        ASSERT_TRUE(engine.play());
        ASSERT_TRUE(waitUntil([&] { return engine.ended(); }, 5s));
        EXPECT_TRUE(waitUntil([&] { return told > 0; }, 2s));
        EXPECT_EQ(engine.state(), tunebox::PlayState::Stopped);
        EXPECT_EQ(engine.positionFrames(), 4410);
    }
    EXPECT_EQ(told, 1) << "told once";
    EXPECT_EQ(alive, 0);
}

TEST(PlaybackEngineTest, AReplacedTrackIsFreedWithoutWaitingAndTheEndWaitsForAHungReadOnlyAMoment)
{
    std::atomic<int> alive{0};
    Gate hung;
    auto engine = std::make_unique<PlaybackEngine>();
    engine->load(std::make_unique<FakeDecoder>(44100 * 10, alive, &hung));
    ASSERT_TRUE(hung.reached(5s)) << "the worker reads";

    // The file whose read hangs is replaced at once, and so is the next.
    const auto before = Clock::now();
    engine->load(std::make_unique<FakeDecoder>(44100, alive));
    engine->load(std::make_unique<FakeDecoder>(44100, alive));
    EXPECT_LT(Clock::now() - before, 500ms) << "a bound to catch a wait, not a measure of speed";
    EXPECT_TRUE(waitUntil([&] { return alive == 2; }, 5s)) << "the one replaced that does not hang is freed";
    ASSERT_TRUE(engine->play());

    testing::internal::CaptureStderr();
    const auto closing = Clock::now();
    engine.reset();
    const auto closed = Clock::now() - closing;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(closed, 900ms);
    EXPECT_LT(closed, 3s);
    EXPECT_NE(said.find("does not answer"), std::string::npos) << said;
    EXPECT_EQ(alive, 1) << "all but the hung one are freed";

    // Once the read returns, what was left behind ends by itself.
    hung.open();
    EXPECT_TRUE(waitUntil([&] { return alive == 0; }, 5s));
}

TEST(PlaybackEngineTest, AFileAheadThatCannotBeOpenedIsRefusedWithItsReasonAndTheLoadedOnePlaysOut)
{
    std::atomic<int> alive{0};
    std::atomic<int> told{0};
    PlaybackEngine engine([&] { ++told; });
    engine.load(std::make_unique<FakeDecoder>(4410, alive));
    ASSERT_TRUE(engine.play());
    engine.preload("/nonexistent/next.wav");
    std::optional<std::string> why;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!why)
                why = engine.nextRefused();
            return why.has_value();
        },
        5s));
    EXPECT_NE(why->find("no such file"), std::string::npos) << *why;
    EXPECT_FALSE(engine.nextRefused()) << "refused once, and dropped";
    ASSERT_TRUE(waitUntil([&] { return engine.ended(); }, 5s));
    EXPECT_FALSE(engine.advance());
    EXPECT_EQ(engine.positionFrames(), 4410);
}

// What the window does to the file that plays while the next one waits ahead.
struct DropCase {
    const char* name;
    void (*act)(PlaybackEngine& engine, std::atomic<int>& alive);
};

class DropTest : public testing::TestWithParam<DropCase> { };

TEST_P(DropTest, DropsTheFileAheadAndTheLoadedOnePlaysOutAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString next = dir.filePath(QStringLiteral("next.wav"));
    writeFile(next, wavBytes(deviceRate, 2, deviceRate, [](int f, int) { return sine(440, 8000, f, deviceRate); }));
    std::atomic<int> alive{0};
    {
        PlaybackEngine engine;
        engine.load(std::make_unique<FakeDecoder>(deviceRate / 2, alive));
        ASSERT_TRUE(engine.play());
        engine.preload(QFile::encodeName(next).toStdString());
        GetParam().act(engine, alive);
        EXPECT_FALSE(engine.dropNext()) << "nothing is left ahead";
        // Played from where it is to its end, nothing follows it.
        ASSERT_TRUE(engine.play());
        ASSERT_TRUE(waitUntil([&] { return engine.ended(); }, 5s));
        EXPECT_FALSE(engine.advance());
        EXPECT_EQ(engine.state(), tunebox::PlayState::Stopped);
    }
    EXPECT_EQ(alive, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DropTest,
    testing::Values(DropCase{"Pause", [](PlaybackEngine& engine, std::atomic<int>&) { engine.pause(); }},
                    DropCase{"Stop", [](PlaybackEngine& engine, std::atomic<int>&) { engine.stop(); }},
                    DropCase{"Seek", [](PlaybackEngine& engine, std::atomic<int>&) { engine.seek(deviceRate / 4); }},
                    DropCase{"Load",
                             [](PlaybackEngine& engine, std::atomic<int>& alive) {
                                 engine.load(std::make_unique<FakeDecoder>(deviceRate / 4, alive));
                             }},
                    DropCase{"DropNext", [](PlaybackEngine& engine, std::atomic<int>&) { engine.dropNext(); }}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace
