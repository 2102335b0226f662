/*
 * Converts between UTF-16 units and single bytes of code page 1252, decodes UTF-8 into UTF-16, and
 * turns 1252 text into UTF-8. Byte conversions look up the 32-entry table only for 0x80..0x9F.
 * AnsiToUtf8 widens each byte with AnsiToUnicode and hands the UTF-16 result to the win32 layer's
 * converter.
 */
#include "platform/user/ansi_codepage.h"

#include "platform/win32/kernel/code_pages.h"

namespace vls::user {
namespace {

// 0x80..0x9F of code page 1252; 0 marks the five unassigned bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

int UnicodeToAnsi(char16_t c)
{
    // In these ranges the byte and the unit are the same number, so no lookup is needed.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

char16_t AnsiToUnicode(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return kHigh[c - 0x80] ? kHigh[c - 0x80] : static_cast<char16_t>(c);
    return c;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text, so a sequence cut off at the end
        // fails here.
        bool ok = i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is consumed, so each byte after it is tried again as a lead. For
        // example, ED A0 80 decodes to 0xD800 and gives one U+FFFD.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        // For example, F0 9F 98 80 gives 0x1F600. Subtracting 0x10000 leaves 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string AnsiToUtf8(const std::string& text)
{
    std::u16string wide;
    for (const char c : text)
        wide.push_back(AnsiToUnicode(static_cast<unsigned char>(c)));
    return vls::win32::Utf16ToUtf8(wide);
}

}  // namespace vls::user
