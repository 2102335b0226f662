// The gallery's parent window minimized and restored in a real window
// through the SDL backend, without and with a window manager that does not
// minimize (evilwm), and with a desktop that minimizes: by its caption buttons, by its system menu opened from
// its icon or by Alt+Space, and by the system menu's Minimize to Tray where
// the desktop has no notification area. The window's place comes from the
// X server, the caption's look from the screen.
#include "tests/e2e/gallery_screen.h"
#include "tests/support/x_minimizing_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using vls::test::ScreenImage;
using vls::test::XWindowInfo;

using vls::e2e::Spot;

constexpr int kMinimizedWidth = 160;
// Places in the minimized window, from its upper-left corner.
constexpr int kMinimizedRestoreX = 127;
constexpr int kMinimizedCaptionX = 40;
constexpr int kCaptionY = 13;
constexpr int kIconX = 12;

bool ActiveCaption(std::uint32_t rgb)
{
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return b > r + 40;
}

enum class Way { Button, IconMenu, AltSpace, Tray };

struct Case {
    const char* name;
    Way minimize;
    Way restore;
};

class GalleryWindowStates : public vls::e2e::GalleryScreenTest {
protected:
    std::size_t Windows() { return X().Windows(gallery_->Program().Pid()).size(); }

    XWindowInfo ParentWhen(const std::function<bool(const XWindowInfo&)>& expected)
    {
        XWindowInfo last;
        vls::test::XDriver::WaitUntil(
            [&] {
                const auto now = X().Info(origin_.id);
                last = now ? *now : XWindowInfo{};
                return now && expected(last);
            },
            kPatience);
        return last;
    }

    // The system menu opened by a click on the window's icon or by Alt+Space;
    // the item is picked by its underlined letter once the menu is up.
    void PickFromSystemMenu(const XWindowInfo& w, Way way, const char* letter)
    {
        const std::size_t windows = Windows();
        if (way == Way::AltSpace)
            X().Chord({"Alt_L", "space"});
        else
            X().Click(w.x + kIconX, w.y + kCaptionY);
        ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no system menu opened";
        // The window keeps its active caption while its own menu is up
        // (right of where the menu opens).
        if (w.width > kMinimizedWidth) {
            const int x = w.x + w.width - 120;
            const int y = std::max(w.y, 0) + 4;
            const ScreenImage shot = ShotWhen([&](const ScreenImage& s) { return ActiveCaption(s.At(x, y)); });
            EXPECT_TRUE(ActiveCaption(shot.At(x, y))) << "the caption turned inactive under its own system menu";
        }
        X().KeyTap(letter);
        WindowCountWhen(windows);
    }

    // The caption's buttons as the screen shows them.
    std::vector<std::uint32_t> CaptionButtons(const ScreenImage& shot) const
    {
        std::vector<std::uint32_t> pixels;
        for (int y = origin_.y + 4; y < origin_.y + 22; ++y)
            for (int x = origin_.x + origin_.width - 90; x < origin_.x + origin_.width - 4; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    }

    bool Minimized(const XWindowInfo& w) const
    {
        int width = 0;
        int height = 0;
        gallery_->X().ScreenSize(width, height);
        return w.viewable && w.x == 0 && w.y + w.height == height && w.width == kMinimizedWidth && w.height < 40;
    }

    bool AtStart(const XWindowInfo& w) const
    {
        return w.viewable && w.x == origin_.x && w.y == origin_.y && w.width == origin_.width &&
               w.height == origin_.height;
    }
};

// Minimized, the parent shrinks to its caption at the screen's bottom left
// with a restore and a close button; its restore button, or its system
// menu, brings it back where it was, drawn whole, active, with the buttons
// it had. With no notification area on the desktop, Minimize to Tray
// minimizes it the same way. The cases follow each other in one run.
TEST_P(GalleryWindowStates, MinimizedTheParentStaysOnTheScreenAndComesBack)
{
    const Case cases[] = {
        {"button, then its restore button", Way::Button, Way::Button},
        {"button, then the menu of its icon", Way::Button, Way::IconMenu},
        {"the menu of its icon, then its restore button", Way::IconMenu, Way::Button},
        {"Alt+Space, then Alt+Space", Way::AltSpace, Way::AltSpace},
        {"tray, then its restore button", Way::Tray, Way::Button},
    };
    int screenWidth = 0;
    int screenHeight = 0;
    X().ScreenSize(screenWidth, screenHeight);
    const ScreenImage start = gallery_->Shot();
    const std::vector<std::uint32_t> buttons = CaptionButtons(start);
    const Spot status{origin_.x + 100, origin_.y + origin_.height - 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.minimize) {
        case Way::Button: X().Click(origin_.x + origin_.width - 47, origin_.y + kCaptionY); break;
        case Way::IconMenu:
        case Way::AltSpace: PickFromSystemMenu(origin_, c.minimize, "n"); break;
        case Way::Tray: PickFromSystemMenu(origin_, Way::AltSpace, "t"); break;
        }
        const XWindowInfo minimized = ParentWhen([&](const XWindowInfo& w) { return Minimized(w); });
        ASSERT_TRUE(Minimized(minimized)) << "at " << minimized.x << "," << minimized.y << " " << minimized.width
                                          << "x" << minimized.height << (minimized.viewable ? "" : ", not shown");
        // The window takes its new size before it draws into it.
        ScreenImage shot = ShotWhen([&](const ScreenImage& s) {
            return s.At(minimized.x + kMinimizedRestoreX, minimized.y + kCaptionY) !=
                   s.At(minimized.x + kMinimizedCaptionX + 40, minimized.y + kCaptionY);
        });
        gallery_->Keep(GetParam() ? "parent-minimized-managed" : "parent-minimized", shot);
        EXPECT_NE(shot.At(minimized.x + kMinimizedRestoreX, minimized.y + kCaptionY),
                  shot.At(minimized.x + kMinimizedCaptionX + 40, minimized.y + kCaptionY))
            << "no restore button";
        EXPECT_EQ(shot.At(status.x, status.y), 0u) << "the screen's background does not show where the window was";

        switch (c.restore) {
        case Way::Button: X().Click(minimized.x + kMinimizedRestoreX, minimized.y + kCaptionY); break;
        case Way::AltSpace:
            // A click on the minimized caption gives it the keyboard.
            X().Click(minimized.x + kMinimizedCaptionX, minimized.y + kCaptionY);
            shot = ShotWhen([&](const ScreenImage& s) {
                return ActiveCaption(s.At(minimized.x + kMinimizedCaptionX, minimized.y + 4));
            });
            EXPECT_TRUE(ActiveCaption(shot.At(minimized.x + kMinimizedCaptionX, minimized.y + 4)))
                << "a click on the minimized caption did not make it active";
            [[fallthrough]];
        default: PickFromSystemMenu(minimized, c.restore, "r"); break;
        }
        const XWindowInfo back = ParentWhen([&](const XWindowInfo& w) { return AtStart(w); });
        ASSERT_TRUE(AtStart(back)) << "at " << back.x << "," << back.y << " " << back.width << "x" << back.height;
        shot = ShotWhen([&](const ScreenImage& s) {
            return CaptionButtons(s) == buttons && s.At(status.x, status.y) == start.At(status.x, status.y);
        });
        gallery_->Keep(GetParam() ? "parent-restored-managed" : "parent-restored", shot);
        EXPECT_TRUE(CaptionButtons(shot) == buttons) << "the caption's buttons are not those of an active normal window";
        EXPECT_EQ(shot.At(status.x, status.y), start.At(status.x, status.y)) << "the status bar is not drawn";
        EXPECT_TRUE(ActiveCaption(shot.At(origin_.x + 400, origin_.y + 4))) << "the parent is not active";
    }
}

// Maximized and restored by the system menu, opened by Alt+Space or from
// the icon, the parent fills the screen and comes back as its maximize
// button makes it, active both times.
TEST_P(GalleryWindowStates, TheSystemMenuMaximizesAndRestoresTheParent)
{
    int screenWidth = 0;
    int screenHeight = 0;
    X().ScreenSize(screenWidth, screenHeight);
    const auto filling = [&](const XWindowInfo& w) {
        return w.x <= 0 && w.y <= 0 && w.x + w.width >= screenWidth && w.y + w.height >= screenHeight;
    };
    for (const Way way : {Way::AltSpace, Way::IconMenu}) {
        SCOPED_TRACE(way == Way::AltSpace ? "Alt+Space" : "the icon's menu");
        PickFromSystemMenu(origin_, way, "x");
        const XWindowInfo maximized = ParentWhen(filling);
        ASSERT_TRUE(filling(maximized)) << "not maximized";
        ScreenImage shot = ShotWhen([&](const ScreenImage& s) { return ActiveCaption(s.At(screenWidth / 2, 4)); });
        EXPECT_TRUE(ActiveCaption(shot.At(screenWidth / 2, 4))) << "the maximized parent is not active";
        PickFromSystemMenu(maximized, way, "r");
        const XWindowInfo back = ParentWhen([&](const XWindowInfo& w) { return AtStart(w); });
        ASSERT_TRUE(AtStart(back)) << "at " << back.x << "," << back.y << " " << back.width << "x" << back.height;
        shot = ShotWhen([&](const ScreenImage& s) { return ActiveCaption(s.At(origin_.x + 400, origin_.y + 4)); });
        EXPECT_TRUE(ActiveCaption(shot.At(origin_.x + 400, origin_.y + 4))) << "the parent is not active";
    }
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, GalleryWindowStates, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

// The stand-in for a desktop that minimizes takes the window manager's place.
class GalleryWindowStatesOwnDesktop : public GalleryWindowStates {};

// Where the desktop says it minimizes, the minimize button hands the window
// to it: the window leaves the screen, and brought back from the task list
// it shows where and as it was, active, with the buttons of a normal window.
TEST_P(GalleryWindowStatesOwnDesktop, ADesktopThatMinimizesTakesTheParentAwayAndGivesItBack)
{
    vls::test::MinimizingDesktop desktop(gallery_->Display());
    ASSERT_TRUE(desktop.Ready());
    const ScreenImage start = gallery_->Shot();
    X().Click(origin_.x + origin_.width - 47, origin_.y + kCaptionY);
    int served = 0;
    vls::test::XDriver::WaitUntil([&] { return (served += desktop.Serve()) > 0; }, kPatience);
    ASSERT_EQ(served, 1) << "the gallery asked the desktop for no minimize";
    const XWindowInfo away = ParentWhen([](const XWindowInfo& w) { return !w.viewable; });
    EXPECT_FALSE(away.viewable) << "the parent stayed on the screen";
    EXPECT_EQ(away.width, origin_.width) << "the parent was shrunk as well";

    desktop.BringBack(origin_.id);
    const XWindowInfo back = ParentWhen([&](const XWindowInfo& w) { return AtStart(w); });
    ASSERT_TRUE(AtStart(back)) << "at " << back.x << "," << back.y << " " << back.width << "x" << back.height;
    const ScreenImage shot = ShotWhen([&](const ScreenImage& s) { return CaptionButtons(s) == CaptionButtons(start); });
    gallery_->Keep("parent-back-from-the-desktop", shot);
    EXPECT_TRUE(CaptionButtons(shot) == CaptionButtons(start)) << "the caption's buttons are not those of a normal window";
    EXPECT_TRUE(ActiveCaption(shot.At(origin_.x + 400, origin_.y + 4))) << "the parent is not active";
}

INSTANTIATE_TEST_SUITE_P(WithoutWindowManager, GalleryWindowStatesOwnDesktop, ::testing::Values(false),
                         [](const auto&) { return "Bare"; });

}  // namespace
