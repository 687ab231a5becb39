// The About window: title, version, maker and the mail and web links.
#include "game/frmAbout.h"

namespace rinkulo {

frmAbout::frmAbout() : Form({.name = formName, .caption = "About Pomella", .width = 3960, .height = 3150}) {}

}  // namespace rinkulo
