// observeCues() for the programs built for tests: each observer goes to the program's cue routine,
// through the setter its testing set-up gave.
#include "testing/toolkit/CueObserver.h"

#include "toolkit/sound.h"

namespace toolkit {
namespace {

// Set before main, by the testing set-up of the program; null in a program with no cue routine.
void (*cueRoutine)(CueObserver observer) = nullptr;

}  // namespace

void routeCueObservers(void (*routine)(CueObserver observer))
{
    cueRoutine = routine;
}

void observeCues(std::function<void(const std::string& path)> observer)
{
    if (cueRoutine)
        cueRoutine(std::move(observer));
}

}  // namespace toolkit
