// The game's start-up.
#include "game/app.h"

#include "game/Form1.h"

namespace rinkulo {

void startUp()
{
    toolkit::Forms::show<Form1>();
}

}  // namespace rinkulo
