/*
 * Reads a BMP screenshot through gdi::ReadBmp into 0xRRGGBB pixels, top row first, and answers
 * questions about rectangles of it. Count and Find test each pixel of a rectangle clipped to the
 * picture against a predicate; CountNear and CountBright are Count with fixed colour tests. When
 * reading fails, error says why and the picture stays 0 by 0.
 */
#include "tests/e2e/screenshot_view.h"

#include "platform/gdi/bmp.h"
#include "tests/support/file_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_set>

namespace vls::e2e {

Screenshot ReadScreenshot(const std::filesystem::path& file)
{
    Screenshot shot;
    // A missing file gets its own message before any bytes are read.
    if (!std::filesystem::exists(file)) {
        shot.error = "no file " + file.string();
        return shot;
    }
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(file);
    gdi::Surface picture(0, 0);
    gdi::BmpInfo info;
    if (!gdi::ReadBmp(bytes, picture, info, shot.error))
        return shot;
    shot.width = picture.Width();
    shot.height = picture.Height();
    shot.pixels.reserve(static_cast<std::size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels.push_back(picture.At(x, y) & 0xFFFFFF);
    return shot;
}

int Screenshot::Count(int left, int top, int right, int bottom, const std::function<bool(std::uint32_t)>& wanted) const
{
    int count = 0;
    // The bounds clip the rectangle to the picture, so one lying wholly outside counts 0.
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            count += wanted(At(x, y)) ? 1 : 0;
    return count;
}

PixelBox Screenshot::Find(int left, int top, int right, int bottom, const std::function<bool(std::uint32_t)>& wanted) const
{
    PixelBox box;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            if (wanted(At(x, y))) {
                ++box.pixels;
                // Right and bottom are one past the last match: a single match at (5, 7) gives the
                // box 5,7 to 6,8; with no match the defaults stay, left above right.
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

int Screenshot::CountNear(int left, int top, int right, int bottom, std::uint32_t colour, int slack) const
{
    return Count(left, top, right, bottom, [&](std::uint32_t p) {
        // Every channel must be within slack; a slack of 0 asks for the exact colour.
        return std::abs(Red(p) - Red(colour)) <= slack && std::abs(Green(p) - Green(colour)) <= slack
            && std::abs(Blue(p) - Blue(colour)) <= slack;
    });
}

int Screenshot::CountBright(int left, int top, int right, int bottom, int least) const
{
    return Count(left, top, right, bottom,
                 [&](std::uint32_t p) { return Red(p) >= least && Green(p) >= least && Blue(p) >= least; });
}

std::size_t Screenshot::Colours() const { return std::unordered_set<std::uint32_t>(pixels.begin(), pixels.end()).size(); }

bool FigureCloth(std::uint32_t c)
{
    const int r = Red(c), g = Green(c), b = Blue(c);
    // Red above green above blue within set gaps and a red range: 0x806050 passes, with gaps of
    // 0x20 and 0x10 and red 0x80.
    return r > g && g > b && r - g >= 0x15 && r - g <= 0x30 && g - b >= 0x0C && g - b <= 0x18 && r >= 0x48 && r < 0xB0;
}

} // namespace vls::e2e
