#pragma once
// The About window: title, version, maker and the mail and web links.

#include "toolkit/Form.h"

namespace rinkulo {

class frmAbout : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "frmAbout";
    frmAbout();
};

}  // namespace rinkulo
