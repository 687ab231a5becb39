// Names and reasons from outside on stderr: shown, never obeyed by the terminal.
#include "toolkit/Printable.h"

#include <gtest/gtest.h>

// Runs pairs of input and expected output through printable(): well-formed text passes unchanged,
// while control characters, malformed UTF-8 and backslashes come out escaped.
TEST(PrintableTest, ControlsAndMalformedBytesAreWrittenOutAsEscapes)
{
    // The pair c2 9b is valid UTF-8 but encodes a control character, so both bytes are escaped; c2
    // a0 is not one and passes. Backslashes are doubled so that a literal \x1b differs from an
    // escaped byte.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"song.mp3", "song.mp3"},
        {"caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb5.mp3", "caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb5.mp3"},
        {"\x1b]0;owned\x07title.mp3", "\\x1b]0;owned\\x07title.mp3"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"one\ntunebox: forged line", "one\\x0atunebox: forged line"},
        {"back\rover", "back\\x0dover"},
        {"del\x7f", "del\\x7f"},
        {"csi \xc2\x9b[31m", "csi \\xc2\\x9b[31m"},
        {"nbsp \xc2\xa0 ok", "nbsp \xc2\xa0 ok"},
        {"latin1 caf\xe9.mp3", "latin1 caf\\xe9.mp3"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"cut \xe2\x99", "cut \\xe2\\x99"},
        {"slash\\x1b", "slash\\\\x1b"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolkit::printable(c.text), c.shown) << c.text;
}
