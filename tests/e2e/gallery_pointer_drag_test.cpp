// The gallery's parent window dragged by its caption and sized by its
// status bar's grip with real X input, without and with a window manager:
// a drag lands where the pointer is however many motions the server reports
// between the press and the release (sent as fast as a hand on a tablet or
// a tool like xdotool sends them), and a plain click after a drag moves
// nothing. The window's rectangle is read from the X server after each one.
#include "tests/e2e/gallery_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using vls::e2e::GalleryOnScreen;
using vls::test::XWindowInfo;

enum class Grab { Caption, Grip, Client };

// How far in from the window's lower right corner the grip is pressed.
constexpr int kGripInset = 8;

// One press, the pointer's way as offsets from the press (one motion each),
// and the release where the last one ends; an empty way is a click.
struct DragCase {
    const char* name;
    Grab grab;
    std::vector<std::pair<int, int>> way;
};

std::vector<std::pair<int, int>> Steps(int dx, int dy, int motions)
{
    std::vector<std::pair<int, int>> way;
    for (int i = 1; i <= motions; ++i)
        way.emplace_back(dx * i / motions, dy * i / motions);
    return way;
}

// Run in this order, each from where the one before left the window; the
// parent starts at (20, 20), 820 x 600, on a 1024 x 768 screen, and every
// case keeps it clear of the screen's edges, where it would snap.
const std::vector<DragCase>& Cases()
{
    static const std::vector<DragCase> cases = {
        {"caption, 1 motion", Grab::Caption, Steps(100, 60, 1)},
        {"caption, 2 motions", Grab::Caption, Steps(-50, -30, 2)},
        {"caption, 10 motions", Grab::Caption, Steps(60, 40, 10)},
        {"caption, 1 pixel down and back", Grab::Caption, {{0, 1}, {0, 0}}},
        {"click on the caption after drags", Grab::Caption, {}},
        {"grip, 1 motion", Grab::Grip, Steps(40, 30, 1)},
        {"grip, 2 motions", Grab::Grip, Steps(-60, -50, 2)},
        {"grip, 10 motions", Grab::Grip, Steps(20, 10, 10)},
        {"grip, 1 pixel right and back", Grab::Grip, {{1, 0}, {0, 0}}},
        {"click on the grip after drags", Grab::Grip, {}},
        {"click in the client after drags", Grab::Client, {}},
        {"caption, 1 motion after sizing", Grab::Caption, Steps(-70, 25, 1)},
    };
    return cases;
}

// Where the case presses, in the parent's window: the caption right of the
// menu's reach and left of the buttons, the grip in the status bar's lower
// right corner, the client window's empty middle.
std::pair<int, int> PressPoint(Grab grab, const XWindowInfo& w)
{
    switch (grab) {
    case Grab::Caption: return {w.width / 2, 10};
    case Grab::Grip: return {w.width - kGripInset, w.height - kGripInset};
    case Grab::Client: return {w.width / 2, w.height / 2};
    }
    return {0, 0};
}

// What the window's rectangle must be after the case.
XWindowInfo Expected(const DragCase& c, XWindowInfo w)
{
    const auto [dx, dy] = c.way.empty() ? std::pair<int, int>{0, 0} : c.way.back();
    if (c.grab == Grab::Caption) {
        w.x += dx;
        w.y += dy;
    } else if (c.grab == Grab::Grip) {
        w.width += dx;
        w.height += dy;
    }
    return w;
}

std::string Rect(const XWindowInfo& w)
{
    return std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.width) + "x" +
           std::to_string(w.height);
}

bool SameRect(const XWindowInfo& a, const XWindowInfo& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class GalleryPointerDrag : public ::testing::TestWithParam<bool> {};

TEST_P(GalleryPointerDrag, DragsLandWhereThePointerIsAndClicksMoveNothing)
{
    GalleryOnScreen gallery(GetParam());
    if (!gallery.Start())
        GTEST_SKIP() << gallery.Why();
    vls::test::XDriver& x = gallery.X();
    for (const DragCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto before = gallery.Parent();
        ASSERT_TRUE(before);
        const auto [px, py] = PressPoint(c.grab, *before);
        const int fromX = before->x + px;
        const int fromY = before->y + py;
        x.MoveTo(fromX, fromY);
        x.Pause(100);
        x.ButtonDown();
        for (const auto& [dx, dy] : c.way)
            x.MoveTo(fromX + dx, fromY + dy);
        x.ButtonUp();

        const XWindowInfo expected = Expected(c, *before);
        XWindowInfo now;
        // Waits until the window stands still where the case expects it; a
        // window that moved on past that place fails below.
        vls::test::XDriver::WaitUntil(
            [&] {
                x.Pause(150);
                const auto w = gallery.Parent();
                now = w ? *w : XWindowInfo{};
                return SameRect(now, expected);
            },
            std::chrono::seconds(8));
        x.Pause(300);
        const auto settled = gallery.Parent();
        ASSERT_TRUE(settled);
        EXPECT_EQ(Rect(*settled), Rect(expected)) << "from " << Rect(*before);
        if (!SameRect(*settled, expected)) {
            gallery.Keep(std::string("drag-failed-") + (GetParam() ? "managed" : "bare"), gallery.Shot());
            break;  // every later case starts from the wrong place
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, GalleryPointerDrag, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

}  // namespace

namespace {

// A window the window manager moved on its own (Alt and a drag, in evilwm)
// still takes its clicks where the screen shows its parts: the maximize
// button, clicked where it now shows, fills the screen with the window.
TEST(GalleryPointerDragManaged, AWindowTheManagerMovedTakesClicksWhereItShows)
{
    GalleryOnScreen gallery(true);
    if (!gallery.Start())
        GTEST_SKIP() << gallery.Why();
    vls::test::XDriver& x = gallery.X();
    const auto start = gallery.Parent();
    ASSERT_TRUE(start);
    x.KeyDown("Alt_L");
    x.Drag(start->x + start->width / 2, start->y + 200, start->x + start->width / 2 + 60, start->y + 240, 4);
    x.KeyUp("Alt_L");
    // Alt alone asks the menu bar for the keyboard: Escape gives it back.
    x.Pause(100);
    x.KeyTap("Escape");
    XWindowInfo moved;
    vls::test::XDriver::WaitUntil(
        [&] {
            const auto w = gallery.Parent();
            moved = w ? *w : XWindowInfo{};
            return moved.x == start->x + 60 && moved.y == start->y + 40;
        },
        std::chrono::seconds(8));
    if (moved.x != start->x + 60 || moved.y != start->y + 40)
        GTEST_SKIP() << "the window manager did not move the window: " << Rect(moved);
    x.MoveTo(moved.x + 300, moved.y + 300);
    x.Pause(100);
    x.Click(moved.x + moved.width - 33, moved.y + 13);
    int screenWidth = 0;
    int screenHeight = 0;
    x.ScreenSize(screenWidth, screenHeight);
    XWindowInfo maximized;
    vls::test::XDriver::WaitUntil(
        [&] {
            const auto w = gallery.Parent();
            maximized = w ? *w : XWindowInfo{};
            return maximized.width >= screenWidth && maximized.height >= screenHeight;
        },
        std::chrono::seconds(8));
    EXPECT_GE(maximized.width, screenWidth) << Rect(maximized);
    EXPECT_GE(maximized.height, screenHeight) << Rect(maximized);
}

}  // namespace
