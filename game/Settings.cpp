// The values of the program's settings. Both lie on the reserved example.com domain: the game has
// no real maker's mailbox or site to point at.
#include "game/Settings.h"

namespace rinkulo::settings {

QString mailAddress = QStringLiteral("dizzlewick@example.com");
QString webPageAddress = QStringLiteral("https://www.example.com/dizzlewick/");

}  // namespace rinkulo::settings
