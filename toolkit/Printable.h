#pragma once
// Text from outside (file names, tags, a library's reason) made safe for one line of a terminal: what
// a name may hold that a terminal would obey instead of showing is written out as an escape.

#include <string>
#include <string_view>

namespace toolkit {

// `text` with every control character (C0, DEL, and C1 in UTF-8), and every byte that is not part of
// well-formed UTF-8, written as "\xNN", and a backslash as "\\": nothing in it can move the cursor, set
// the terminal's title, clear the screen or begin a line of its own.
std::string printable(std::string_view text);

}  // namespace toolkit
