#pragma once
// The window shown when the computer wins a match: the flame on the player, boos, or a special cue
// when the player lost as Mullo.

#include "game/ResultWindow.h"

namespace rinkulo {

class loose : public ResultWindow {
    Q_OBJECT

public:
    static constexpr const char* formName = "loose";
    loose();
};

}  // namespace rinkulo
