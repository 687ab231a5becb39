#pragma once
// The program's two settings: the maker's mail address and web page, read by the About window's
// links. They are values of the program itself; nothing is read from or saved to disk.

#include <QString>

namespace rinkulo::settings {

// A bare address ("name@host"); the link adds the "mailto:" scheme itself.
extern QString mailAddress;
// A full http or https address.
extern QString webPageAddress;

}  // namespace rinkulo::settings
