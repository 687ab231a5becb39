// The cue routine: each request is told to whoever observes the sounds (toolkit/sound.h), then goes to
// the game's cue loader, which the routine keeps.
#include "game/Module1.h"

#include "game/CueLoader.h"
#include "toolkit/sound.h"

namespace rinkulo {
namespace {

std::unique_ptr<CueLoader>& gameLoader()
{
    static std::unique_ptr<CueLoader> loader;
    return loader;
}

void report(const std::string& request)
{
    if (toolkit::cueRequested)
        toolkit::cueRequested(request);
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
