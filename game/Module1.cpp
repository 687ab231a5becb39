// The cue routine: each request is told to the observer the routine holds, if it was given one, then
// goes to the game's cue loader, which the routine keeps.
#include "game/Module1.h"

#include "game/CueLoader.h"

namespace rinkulo {
namespace {

std::unique_ptr<CueLoader>& gameLoader()
{
    static std::unique_ptr<CueLoader> loader;
    return loader;
}

std::function<void(const std::string&)>& observer()
{
    static std::function<void(const std::string&)> held;
    return held;
}

void report(const std::string& request)
{
    if (const auto& told = observer())
        told(request);
}

}  // namespace

CueLoader& cueLoader()
{
    std::unique_ptr<CueLoader>& loader = gameLoader();
    if (!loader)
        loader = std::make_unique<CueLoader>();
    return *loader;
}

void useCueLoader(std::unique_ptr<CueLoader> loader)
{
    // The new one is in place before the old one closes, as it goes here.
    gameLoader().swap(loader);
}

void setCueObserver(std::function<void(const std::string& path)> told)
{
    observer() = std::move(told);
}

void loadCues()
{
    cueLoader().start();
}

void PlaySoundFile(const std::string& fileName)
{
    report(fileName);
    cueLoader().play(fileName);
}

void beep()
{
    report("<beep>");
    cueLoader().playBeep();
}

}  // namespace rinkulo
