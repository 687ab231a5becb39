// The player's start-up.
#include "player/app.h"

#include "player/Mp3.h"

namespace tunebox {

void startUp()
{
    toolkit::Forms::show<Mp3>();
}

}  // namespace tunebox
