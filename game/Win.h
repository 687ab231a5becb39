#pragma once
// The window shown when the player wins a match: the flame on the opponent, applause, or a special
// cue when the opponent beaten was Mullo.

#include "game/ResultWindow.h"

namespace rinkulo {

class Win : public ResultWindow {
    Q_OBJECT

public:
    static constexpr const char* formName = "Win";
    Win();
};

}  // namespace rinkulo
