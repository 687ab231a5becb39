#pragma once
// The login window: the player's nickname and character.

#include "toolkit/Form.h"

namespace rinkulo {

class frmLogin : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "frmLogin";
    frmLogin();
};

}  // namespace rinkulo
