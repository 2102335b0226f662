// The gallery's parent moved from outside in a real window (by another
// program, and by the window manager's own Alt+drag), without and with a
// window manager: the next caption drag carries it on from where it shows,
// and a menu of its bar opens under the bar where the window now is.
#include "tests/e2e/gallery_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using vls::e2e::GalleryOnScreen;
using vls::test::XDriver;
using vls::test::XWindowInfo;

constexpr std::chrono::seconds kPatience{8};

std::string Rect(const XWindowInfo& w)
{
    return std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.width) + "x" +
           std::to_string(w.height);
}

// The parent once it shows at (x, y), or as it is when the wait ends.
XWindowInfo ParentAt(GalleryOnScreen& gallery, int x, int y)
{
    XWindowInfo now;
    XDriver::WaitUntil(
        [&] {
            const auto w = gallery.Parent();
            now = w ? *w : XWindowInfo{};
            return now.x == x && now.y == y;
        },
        kPatience);
    // A window that moves on past that place is caught by the caller.
    gallery.X().Pause(300);
    const auto settled = gallery.Parent();
    return settled ? *settled : XWindowInfo{};
}

// How the parent is moved from outside.
enum class Mover { OtherProgram, ManagersDrag };

struct MoveCase {
    const char* name;
    Mover mover;
    bool managed;
};

class GalleryOutsideMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(GalleryOutsideMove, CaptionDragsAndMenusStartWhereTheWindowShows)
{
    const MoveCase& c = GetParam();
    GalleryOnScreen gallery(c.managed);
    if (!gallery.Start())
        GTEST_SKIP() << gallery.Why();
    XDriver& x = gallery.X();
    const auto start = gallery.Parent();
    ASSERT_TRUE(start);

    // Every place keeps the window clear of the screen's edges, where a
    // drag of the gallery's frame snaps to them.
    const int outsideX = start->x + 40;
    const int outsideY = start->y + 30;
    if (c.mover == Mover::OtherProgram) {
        x.MoveFromOutside(start->id, outsideX, outsideY);
    } else {
        // evilwm moves a window dragged anywhere with Alt held.
        x.KeyDown("Alt_L");
        x.Drag(start->x + start->width / 2, start->y + 200, start->x + start->width / 2 + 40, start->y + 230, 4);
        x.KeyUp("Alt_L");
        // Alt alone asks the menu bar for the keyboard: Escape gives it back.
        x.Pause(100);
        x.KeyTap("Escape");
    }
    const XWindowInfo moved = ParentAt(gallery, outsideX, outsideY);
    ASSERT_EQ(Rect(moved), std::to_string(outsideX) + "," + std::to_string(outsideY) + " " +
                               std::to_string(start->width) + "x" + std::to_string(start->height))
        << "the move from outside did not happen";
    // The gallery has heard of it: a ping answered comes after the news.
    x.Ping(gallery.Program().Pid());

    // Its caption dragged by (+100, +60) carries it on from there.
    const int fromX = moved.x + moved.width / 2;
    const int fromY = moved.y + 10;
    x.MoveTo(fromX, fromY);
    x.Pause(100);
    x.Drag(fromX, fromY, fromX + 100, fromY + 60, 4);
    const XWindowInfo dragged = ParentAt(gallery, moved.x + 100, moved.y + 60);
    EXPECT_EQ(Rect(dragged), std::to_string(moved.x + 100) + "," + std::to_string(moved.y + 60) + " " +
                                 std::to_string(moved.width) + "x" + std::to_string(moved.height));

    // Moved from outside once more, then a menu of its bar opened by its
    // key shows right under the bar, at the window's left.
    const int againX = std::max(0, dragged.x - 120);
    const int againY = std::max(0, dragged.y - 50);
    x.MoveFromOutside(dragged.id, againX, againY);
    const XWindowInfo here = ParentAt(gallery, againX, againY);
    ASSERT_EQ(here.x, againX);
    ASSERT_EQ(here.y, againY);
    x.Ping(gallery.Program().Pid());
    const std::vector<XWindowInfo> before = x.Windows(gallery.Program().Pid());
    x.Chord({"Alt_L", "f"});
    std::optional<XWindowInfo> popup;
    XDriver::WaitUntil(
        [&] {
            for (const XWindowInfo& w : x.Windows(gallery.Program().Pid()))
                if (std::none_of(before.begin(), before.end(), [&](const XWindowInfo& b) { return b.id == w.id; }))
                    popup = w;
            return popup.has_value();
        },
        kPatience);
    ASSERT_TRUE(popup) << "Alt+F opened no menu";
    // The bar lies under the caption, within the window's top 60 rows; its
    // first menu opens within the frame's left part.
    EXPECT_GE(popup->x, here.x) << Rect(*popup) << " for the window at " << Rect(here);
    EXPECT_LT(popup->x, here.x + 40) << Rect(*popup) << " for the window at " << Rect(here);
    EXPECT_GT(popup->y, here.y + 20) << Rect(*popup) << " for the window at " << Rect(here);
    EXPECT_LT(popup->y, here.y + 60) << Rect(*popup) << " for the window at " << Rect(here);
    x.KeyTap("Escape");
    x.KeyTap("Escape");

    // Sized from outside, its size grip is where the new size puts it: a
    // drag of it by (+20, +10) grows the window from there.
    x.SizeFromOutside(here.id, here.width - 100, here.height - 80);
    XWindowInfo sized;
    XDriver::WaitUntil(
        [&] {
            const auto w = gallery.Parent();
            sized = w ? *w : XWindowInfo{};
            // A shaped window is parked off the screen while it takes its
            // new shape: it is sized once it is back where it was.
            return sized.width == here.width - 100 && sized.height == here.height - 80 && sized.x == here.x &&
                   sized.y == here.y;
        },
        kPatience);
    ASSERT_EQ(sized.width, here.width - 100) << Rect(sized);
    ASSERT_EQ(sized.height, here.height - 80) << Rect(sized);
    x.Ping(gallery.Program().Pid());
    x.Pause(300);
    const int gripX = sized.x + sized.width - 8;
    const int gripY = sized.y + sized.height - 8;
    x.MoveTo(gripX, gripY);
    x.Pause(100);
    x.Drag(gripX, gripY, gripX + 20, gripY + 10, 4);
    XWindowInfo grown;
    XDriver::WaitUntil(
        [&] {
            const auto w = gallery.Parent();
            grown = w ? *w : XWindowInfo{};
            return grown.width == sized.width + 20 && grown.height == sized.height + 10 && grown.x == sized.x &&
                   grown.y == sized.y;
        },
        kPatience);
    EXPECT_EQ(Rect(grown), std::to_string(sized.x) + "," + std::to_string(sized.y) + " " +
                               std::to_string(sized.width + 20) + "x" + std::to_string(sized.height + 10));
}

INSTANTIATE_TEST_SUITE_P(Movers, GalleryOutsideMove,
                         ::testing::Values(MoveCase{"OtherProgramBare", Mover::OtherProgram, false},
                                           MoveCase{"OtherProgramManaged", Mover::OtherProgram, true},
                                           MoveCase{"ManagersDrag", Mover::ManagersDrag, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
