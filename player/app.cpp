// The player's start-up.
#include "player/app.h"

#include "player/Mp3.h"
#include "player/Mpris.h"

namespace tunebox {

void startUp()
{
    // The desktop's media controls reach the window for as long as it is open.
    Mpris::publish(toolkit::Forms::show<Mp3>());
}

bool startUp(const QByteArrayList& files)
{
    startUp();
    Mp3* window = toolkit::Forms::find<Mp3>();
    return window && window->playQueue(files);
}

}  // namespace tunebox
