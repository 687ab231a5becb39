// The one observer of sound requests.
#include "toolkit/sound.h"

namespace toolkit {
namespace {
// One slot shared by the setter and the reporter, built on first use so that static initialisation
// order does not matter.
std::function<void(const std::string&)>& observerSlot()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}
}  // namespace

void observeCues(std::function<void(const std::string& path)> observer)
{
    observerSlot() = std::move(observer);
}

void reportCue(const std::string& path)
{
    // An empty observer tests false here; calling it would throw std::bad_function_call.
    if (const auto& observer = observerSlot())
        observer(path);
}

}  // namespace toolkit
