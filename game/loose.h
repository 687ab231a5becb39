#pragma once
// The window shown when the computer wins a match.

#include "toolkit/Form.h"

namespace rinkulo {

class loose : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "loose";
    loose();
};

}  // namespace rinkulo
