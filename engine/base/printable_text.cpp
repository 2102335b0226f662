/*
 * Escapes byte by byte into a buffer reserved at the input's length, which is enough when nothing
 * needs escaping.
 */
#include "engine/base/printable_text.h"

#include <cstdio>

std::string PrintableText(std::string_view text)
{
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only a backslash followed by x is doubled, so a\x41 becomes a\\x41 while a\b stays as it
        // is.
        const bool escapes = i + 1 < text.size() && text[i + 1] == 'x';
        if (byte == '\\' && escapes) {
            printable += "\\\\";
        } else if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            printable += code;
        } else {
            printable += static_cast<char>(byte);
        }
    }
    return printable;
}
