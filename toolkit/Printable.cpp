/*
 * Copies text to a new string in one pass, escaping what a terminal might obey. Bytes below 0x80
 * are judged alone; from 0x80 up, sequenceAt decides whether they begin a whole character, to be
 * copied or escaped as a unit.
 */
#include "toolkit/Printable.h"

#include <cstdint>

namespace toolkit {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t sequenceAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t low = 0;
    // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        low = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = 0x10000;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // yields 0.
    if (at + length > text.size())
        return 0;
    // The mask keeps the lead's payload bits: for e2 82 ac, 0x7f >> 3 is 0x0f, leaving 2, and the
    // loop builds 0x20ac.
    std::uint32_t code = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    // Overlong forms, surrogates and what lies past Unicode are not text.
    if (code < low || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](std::uint8_t byte) {
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0xf];
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = std::uint8_t(text[at]);
        // Doubled so that a literal "\x1b" in the input stays distinct from an escaped byte.
        if (byte == '\\') {
            out += "\\\\";
            ++at;
        } else if (byte < 0x20 || byte == 0x7f) {
            escape(byte);
            ++at;
        } else if (byte < 0x80) {
            out += char(byte);
            ++at;
        } else if (const std::size_t length = sequenceAt(text, at); length == 0) {
            // Only this byte is consumed; the next is judged afresh, so a stray 0xe2 before "A"
            // gives "\xe2A".
            escape(byte);
            ++at;
        } else if (length == 2 && byte == 0xc2 && std::uint8_t(text[at + 1]) < 0xa0) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey as ESC sequences.
            escape(byte);
            escape(std::uint8_t(text[at + 1]));
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace toolkit
