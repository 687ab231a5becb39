// The game's start-up.
#include "game/app.h"

#include "game/Form1.h"
#include "game/Module1.h"

namespace rinkulo {

void startUp()
{
    // The device opens and the cues load on a worker while the window is built and first painted.
    loadCues();
    releaseAudioWhenIdle(std::chrono::seconds(2));
    toolkit::Forms::show<Form1>();
}

}  // namespace rinkulo
