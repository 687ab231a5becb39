#pragma once
// What a cue loader shares with its loading threads (CueLoader::State): the cues it keeps, the request
// waiting, the threads not joined yet, the voices and the device. Only the loader itself
// (CueLoader.cpp) and the testing library's probe of it read it.

#include "audio/AudioDevice.h"
#include "audio/Voice.h"
#include "game/CueLoader.h"

#include <QStringList>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rinkulo {

class CueLoader::State : public std::enable_shared_from_this<State> {
public:
    explicit State(std::optional<QStringList> given);
    ~State();

    struct Cue {
        std::string file;      // "" for a missing cue
        audio::Samples sound;  // empty for a missing or refused one: the default sound plays
    };

    struct Request {
        std::string path;  // as the caller passed it
        std::string key;
    };

    struct Load {
        std::thread thread;
        bool done = false;
    };

    // The samples the loaded cues hold, how many loads the loader has made (a cue played again adds
    // none) and how many beeps have been started.
    struct Tally {
        std::size_t bytes = 0;
        unsigned loads = 0;
        unsigned beeps = 0;
    };

    // All under mutex. Lets requests load, unless they are held.
    void start();
    // Starts loading a cue, unless it is loading already.
    void load(const Request& asked);
    // Joins the threads that have finished, and forgets those left to end by themselves once they have.
    // Their last act under the mutex was to say so, so none waits.
    void reap();
    // From here on no load under way plays or keeps what it loads.
    void forgetLoads();
    // Joins every thread within closeWait; one still reading then is left to end by itself, and its
    // entry stays until it has said it is done.
    void joinAll(std::unique_lock<std::mutex>& lock);
    void play(const Cue& cue);
    void beep();

    // The sounds, then the voices that play them, then the device whose callback reads the voices: the
    // device is destroyed first, and closes before anything it reads goes.
    const audio::Samples defaultSound;
    const audio::Samples beepSound;
    std::unordered_map<std::string, std::unique_ptr<Cue>> cues;
    audio::Voice cueVoice;
    audio::Voice beepVoice;
    audio::AudioDevice device;

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool held = false;
    std::optional<Request> pending;  // the newest request not loaded yet
    bool beepPending = false;
    std::optional<QStringList> folders;        // until the first start, when none were given
    std::list<Load> loads;                     // the threads not joined yet, and those left to end that have not
    std::unordered_set<std::string> inFlight;  // the keys loading for this generation
    int loading = 0;                           // loads under way (of an older generation too)
    Tally tally;
    std::string lastFile;  // the file the cue voice was last told to play, "" for the default sound
    // Called on a loading thread with the file once its path is resolved, before it is read: where a
    // test holds a load, as a file on a network that stopped answering would. None in the game; each
    // load keeps the one set when it started.
    using LoadHold = std::function<void(const std::string& file)>;
    LoadHold loadHold;

private:
    void run(Load& entry, const Request& asked, const QStringList& from, const LoadHold& hold, unsigned mine);

    unsigned generation = 0;  // a load of an older generation forgets what it loaded
};

}  // namespace rinkulo
