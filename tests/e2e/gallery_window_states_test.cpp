// The gallery's parent window minimized, maximized and restored in a real
// window through the SDL backend, without and with a window manager that
// does not minimize (evilwm): by its caption buttons, by its system menu
// opened from its icon, and by the system menu's Minimize to Tray where
// the desktop has no notification area. The window's place comes from the
// X server, the caption's look from the screen.
#include "tests/e2e/gallery_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

using vls::test::ScreenImage;
using vls::test::XWindowInfo;

constexpr int kMinimizedWidth = 160;
// Places in the minimized window, from its upper-left corner.
constexpr int kMinimizedRestoreX = 127;
constexpr int kMinimizedCaptionX = 40;
constexpr int kCaptionY = 13;
constexpr int kIconX = 12;

enum class Way { Button, SystemMenu, Tray };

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

    // A click on the window's icon opens its system menu; the item is
    // picked by its underlined letter once the menu's window is up.
    void PickFromSystemMenu(const XWindowInfo& w, const char* letter)
    {
        const std::size_t windows = Windows();
        X().Click(w.x + kIconX, w.y + kCaptionY);
        ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no system menu opened";
        X().KeyTap(letter);
        WindowCountWhen(windows);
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
// menu, brings it back where it was. With no notification area on the
// desktop, Minimize to Tray minimizes it the same way.
TEST_P(GalleryWindowStates, MinimizedTheParentStaysOnTheScreenAndComesBack)
{
    const Case cases[] = {
        {"button, then its restore button", Way::Button, Way::Button},
        {"button, then its system menu", Way::Button, Way::SystemMenu},
        {"system menu, then its restore button", Way::SystemMenu, Way::Button},
        {"system menu, then its system menu", Way::SystemMenu, Way::SystemMenu},
        {"tray, then its restore button", Way::Tray, Way::Button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a gallery of its own, as it starts.
        if (&c != cases) {
            gallery_ = std::make_unique<vls::e2e::GalleryOnScreen>(GetParam());
            ASSERT_TRUE(gallery_->Start()) << gallery_->Why();
            origin_ = *gallery_->Parent();
        }
        switch (c.minimize) {
        case Way::Button: X().Click(origin_.x + origin_.width - 47, origin_.y + kCaptionY); break;
        case Way::SystemMenu: PickFromSystemMenu(origin_, "n"); break;
        case Way::Tray: PickFromSystemMenu(origin_, "t"); break;
        }
        const XWindowInfo minimized = ParentWhen([&](const XWindowInfo& w) { return Minimized(w); });
        ASSERT_TRUE(Minimized(minimized)) << "at " << minimized.x << "," << minimized.y << " " << minimized.width
                                          << "x" << minimized.height << (minimized.viewable ? "" : ", not shown");
        const ScreenImage shot = gallery_->Shot();
        gallery_->Keep(GetParam() ? "parent-minimized-managed" : "parent-minimized", shot);
        EXPECT_NE(shot.At(minimized.x + kMinimizedRestoreX, minimized.y + kCaptionY),
                  shot.At(minimized.x + kMinimizedCaptionX + 40, minimized.y + kCaptionY))
            << "no restore button";

        if (c.restore == Way::Button)
            X().Click(minimized.x + kMinimizedRestoreX, minimized.y + kCaptionY);
        else
            PickFromSystemMenu(minimized, "r");
        const XWindowInfo back = ParentWhen([&](const XWindowInfo& w) { return AtStart(w); });
        ASSERT_TRUE(AtStart(back)) << "at " << back.x << "," << back.y << " " << back.width << "x" << back.height;
    }
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, GalleryWindowStates, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

}  // namespace
