/*
 * Checks that PrintableText escapes NUL, control bytes, DEL and bytes 0x80 to 0x9F as upper-case
 * \xNN, while keeping bytes 0xA0 to 0xFF and the empty string as they are.
 */
#include "engine/base/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, EscapesWhatIsNoTextAndKeepsTheCodePagesLetters)
{
    const struct {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"harbour", "harbour"},
        {"", ""},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J", "\\x1B[2J"},
        {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
        {"\x7f\x81\x9f", "\\x7F\\x81\\x9F"},
        {"caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
        // A backslash that would read as an escape is doubled; others stay.
        {"c:\\x41", "c:\\\\x41"},
        {"c:\\save", "c:\\save"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.raw), c.shown);
}

}  // namespace
