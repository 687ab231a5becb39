#pragma once
// The window shown when the player wins a match.

#include "toolkit/Form.h"

namespace rinkulo {

class Win : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "Win";
    Win();
};

}  // namespace rinkulo
