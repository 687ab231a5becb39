// The one observer of sound requests, and the seam through which the sound routines report to it.
#include "toolkit/sound.h"

namespace toolkit {
namespace {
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

void cueRequested(const std::string& path)
{
    if (const auto& observer = observerSlot())
        observer(path);
}

}  // namespace toolkit
