// The control gallery in a real window through the SDL backend, played by
// real X input, without and with a window manager: the MDI parent's frame
// buttons and edges, and the children raised and activated by clicks, by
// the Window menu and by a drop-down list.
#include "tests/e2e/gallery_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

using vls::test::ScreenImage;
using vls::test::XWindowInfo;

using vls::e2e::Spot;

// Places in the gallery's parent window as it starts (820 x 600).
constexpr Spot kControlsCaption{40, 74};     // the "Controls" child's caption, left of "Notes 1"
constexpr Spot kControlsCaptionSample{310, 70};
constexpr Spot kControlsOverNotes1{230, 80};  // Controls' caption, inside the rectangle of Notes 1
constexpr Spot kNotes1Caption{230, 90};       // inside the rectangle of Controls
constexpr Spot kNotes1Client{80, 116};        // Notes 1's client, beside Notes 2
constexpr Spot kNotes1Edit{100, 144};
constexpr Spot kNotes2Caption{230, 114};      // where Notes 2 opens
constexpr int kNotes2Shift = 300;             // how far the test drags it, right
constexpr Spot kNotes2CaptionMoved{580, 114}; // past Controls' right edge
constexpr Spot kNotes2OverControls{430, 114};
constexpr Spot kStereoArrow{472, 242};        // the drop-down button of the "Stereo" combo box
constexpr Spot kWindowMenu{86, 34};
// With a maximized child the bar starts with the child's window menu.
constexpr Spot kFileMenuBesideChild{54, 34};
constexpr Spot kWindowMenuBesideChild{106, 34};

// The active caption's gradient is blue; the inactive one is grey.
bool ActiveCaption(std::uint32_t rgb)
{
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return b > r + 40;
}

std::string Rgb(std::uint32_t rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

class GalleryScreen : public vls::e2e::GalleryScreenTest {
protected:
    bool ActiveAt(const ScreenImage& shot, Spot s) const { return ActiveCaption(At(shot, s)); }

    XWindowInfo ParentWhen(const std::function<bool(const XWindowInfo&)>& expected)
    {
        XWindowInfo last;
        vls::test::XDriver::WaitUntil(
            [&] {
                const auto parent = gallery_->Parent();
                last = parent ? *parent : XWindowInfo{};
                return parent && expected(last);
            },
            kPatience);
        return last;
    }

    std::string TitleWhen(const std::string& expected)
    {
        return ParentWhen([&](const XWindowInfo& w) { return w.title == expected; }).title;
    }

    // Opens a menu of the bar and picks an item by its underlined letter,
    // once the menu's window is up.
    void PickFromMenu(Spot menu, const char* letter)
    {
        const std::size_t windows = X().Windows(gallery_->Program().Pid()).size();
        Click(menu);
        WindowCountWhen(windows + 1);
        X().KeyTap(letter);
        WindowCountWhen(windows);
    }

    // Opens a second notes window with the keyboard and drags it right by
    // its caption, so that all three children show a part of their caption.
    void OpenAndPlaceNotes2()
    {
        X().Chord({"Control_L", "n"});
        ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kNotes2Caption); });
        X().Drag(Sx(kNotes2Caption), Sy(kNotes2Caption), Sx(kNotes2Caption) + kNotes2Shift, Sy(kNotes2Caption));
    }
};

// The parent's maximize button fills the screen with the window, its border
// just off the screen's edges; the same button restores it; its right edge
// dragged widens it in place.
TEST_P(GalleryScreen, TheParentMaximizesRestoresAndSizesOnTheScreen)
{
    int screenWidth = 0;
    int screenHeight = 0;
    X().ScreenSize(screenWidth, screenHeight);
    const XWindowInfo start = origin_;
    X().Click(start.x + start.width - 33, start.y + 13);
    const XWindowInfo maximized = ParentWhen([&](const XWindowInfo& w) {
        return w.x <= 0 && w.y <= 0 && w.x + w.width >= screenWidth && w.y + w.height >= screenHeight;
    });
    EXPECT_LE(maximized.x, 0);
    EXPECT_LE(maximized.y, 0);
    EXPECT_GE(maximized.x, -8);
    EXPECT_GE(maximized.y, -8);
    EXPECT_GE(maximized.x + maximized.width, screenWidth);
    EXPECT_GE(maximized.y + maximized.height, screenHeight);
    // Its picture is all of it: the status bar lies at the screen's bottom
    // and the caption reaches the right edge.
    const ScreenImage full = ShotWhen([&](const ScreenImage& shot) { return shot.At(100, screenHeight - 10) != 0; });
    gallery_->Keep(GetParam() ? "parent-maximized-managed" : "parent-maximized", full);
    EXPECT_NE(full.At(100, screenHeight - 10), 0u) << "nothing drawn at the bottom";
    EXPECT_NE(full.At(screenWidth - 60, 4), 0u) << "nothing drawn at the top right";
    EXPECT_TRUE(ActiveCaption(full.At(screenWidth - 120, 4))) << Rgb(full.At(screenWidth - 120, 4));

    X().Click(maximized.x + maximized.width - 33, maximized.y + 13);
    const XWindowInfo restored = ParentWhen([&](const XWindowInfo& w) {
        return w.x == start.x && w.y == start.y && w.width == start.width && w.height == start.height;
    });
    EXPECT_EQ(restored.x, start.x);
    EXPECT_EQ(restored.y, start.y);
    EXPECT_EQ(restored.width, start.width);
    EXPECT_EQ(restored.height, start.height);
    const ScreenImage back =
        ShotWhen([&](const ScreenImage& shot) { return shot.At(screenWidth - 60, screenHeight - 10) == 0; });
    gallery_->Keep(GetParam() ? "parent-restored-managed" : "parent-restored", back);
    EXPECT_EQ(back.At(screenWidth - 60, screenHeight - 10), 0u) << "the screen's background shows again";

    const int edgeX = restored.x + restored.width - 2;
    const int edgeY = restored.y + 280;
    X().Drag(edgeX, edgeY, edgeX + 60, edgeY, 3);
    // (SDL parks a shaped window off the screen for a moment while it sizes it.)
    const XWindowInfo wider = ParentWhen([&](const XWindowInfo& w) {
        return w.x == start.x && w.y == start.y && w.width == start.width + 60;
    });
    EXPECT_EQ(wider.x, start.x);
    EXPECT_EQ(wider.y, start.y);
    EXPECT_EQ(wider.width, start.width + 60);
    EXPECT_EQ(wider.height, start.height);
}

// A click on a child's caption or client raises that child and makes it
// the only one with an active caption; the Window menu's "Next window" does
// the same for the child it picks. A click that does not move the pointer
// moves no window.
TEST_P(GalleryScreen, AClickedChildComesOnTopAndAloneActive)
{
    OpenAndPlaceNotes2();
    ScreenImage shot = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kNotes2CaptionMoved); });
    ASSERT_TRUE(ActiveAt(shot, kNotes2CaptionMoved)) << "Notes 2 did not open active where it was dragged";

    Click(kNotes1Client);
    shot = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kNotes1Caption); });
    EXPECT_TRUE(ActiveAt(shot, kNotes1Caption)) << "Notes 1 is not on top and active";
    EXPECT_FALSE(ActiveAt(shot, kNotes2CaptionMoved)) << "Notes 2 kept its active caption";
    EXPECT_FALSE(ActiveAt(shot, kControlsCaptionSample));
    gallery_->Keep(GetParam() ? "children-clicked-managed" : "children-clicked", shot);

    const std::uint32_t frameBefore = At(shot, Spot{12, 200});  // Controls' left border
    Click(kControlsCaption);
    shot = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kControlsOverNotes1); });
    EXPECT_TRUE(ActiveAt(shot, kControlsOverNotes1)) << "Controls is not on top and active";
    EXPECT_FALSE(ActiveAt(shot, kNotes1Caption)) << "Notes 1 still shows over Controls";
    EXPECT_FALSE(ActiveAt(shot, kNotes2CaptionMoved));
    EXPECT_EQ(At(shot, Spot{12, 200}), frameBefore) << "the click moved Controls";

    Click(kNotes2CaptionMoved);
    shot = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kNotes2OverControls); });
    EXPECT_TRUE(ActiveAt(shot, kNotes2OverControls)) << "Notes 2 is not on top and active";
    EXPECT_FALSE(ActiveAt(shot, kControlsCaptionSample));

    // The children in the order they were last active: the first of them,
    // Notes 1, is the next window.
    PickFromMenu(kWindowMenu, "n");
    shot = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kNotes1Caption); });
    EXPECT_TRUE(ActiveAt(shot, kNotes1Caption)) << "Notes 1 is not on top and active";
    EXPECT_FALSE(ActiveAt(shot, kNotes2CaptionMoved)) << "Notes 2 kept its active caption";
    EXPECT_FALSE(ActiveAt(shot, kControlsCaptionSample));
}

// Ctrl+Tab and Ctrl+F6 bring the next child up while an edit of the
// active one has the keyboard; with Shift they step back.
TEST_P(GalleryScreen, ControlTabAndF6SwitchChildrenFromAnEdit)
{
    Click(kNotes1Edit);
    const auto chord = [&](std::initializer_list<const char*> modifiers, const char* key) {
        for (const char* m : modifiers)
            X().KeyDown(m);
        X().KeyTap(key);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            X().KeyUp(*it);
    };
    for (const char* key : {"Tab", "F6"}) {
        SCOPED_TRACE(key);
        chord({"Control_L"}, key);
        ScreenImage shot = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kControlsOverNotes1); });
        EXPECT_TRUE(ActiveAt(shot, kControlsOverNotes1)) << "Controls is not on top and active";
        chord({"Control_L", "Shift_L"}, key);
        shot = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kNotes1Caption); });
        EXPECT_TRUE(ActiveAt(shot, kNotes1Caption)) << "Notes 1 is not on top and active";
        EXPECT_FALSE(ActiveAt(shot, kControlsCaption)) << "Controls kept its active caption";
    }
}

// While a child's drop-down list is open, the child's caption has the
// look the frame gives an active child, the same as once the list is
// closed: opened on the inactive "Controls", the list makes it active.
TEST_P(GalleryScreen, AChildKeepsItsOwnCaptionWhileItsListIsOpen)
{
    const std::size_t windows = X().Windows(gallery_->Program().Pid()).size();
    Click(kStereoArrow);
    ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no list window opened";
    const ScreenImage open = gallery_->Shot();
    X().KeyTap("Escape");
    ASSERT_EQ(WindowCountWhen(windows), windows) << "the list did not close";
    const ScreenImage closed = ShotWhen([&](const ScreenImage& shot) { return ActiveAt(shot, kControlsOverNotes1); });
    EXPECT_TRUE(ActiveAt(closed, kControlsOverNotes1));
    int differing = 0;
    for (int x = 20; x < 480; ++x)
        for (int y = 66; y < 82; ++y)
            differing += At(open, Spot{x, y}) != At(closed, Spot{x, y});
    EXPECT_EQ(differing, 0) << "the caption of Controls looked otherwise while its list was open";
    gallery_->Keep(GetParam() ? "list-open-managed" : "list-open", open);
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, GalleryScreen, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

class GalleryScreenBare : public GalleryScreen {};

// A maximized child stays the one shown when a new child opens: the new
// one opens maximized in its place, and the parent's caption names it.
TEST_P(GalleryScreenBare, ANewChildOpensMaximizedOverAMaximizedOne)
{
    PickFromMenu(kWindowMenu, "m");
    EXPECT_EQ(TitleWhen("Control gallery - [Notes 1]"), "Control gallery - [Notes 1]");
    PickFromMenu(kFileMenuBesideChild, "n");
    EXPECT_EQ(TitleWhen("Control gallery - [Notes 2]"), "Control gallery - [Notes 2]");
    const ScreenImage shot = gallery_->Shot();
    gallery_->Keep("new-over-maximized", shot);
    EXPECT_FALSE(ActiveAt(shot, kNotes2Caption)) << "Notes 2 opened as a normal window";
    // Cycled back, the first child is maximized in turn.
    PickFromMenu(kWindowMenuBesideChild, "n");
    EXPECT_EQ(TitleWhen("Control gallery - [Controls]"), "Control gallery - [Controls]");
}

INSTANTIATE_TEST_SUITE_P(WithoutWindowManager, GalleryScreenBare, ::testing::Values(false),
                         [](const auto&) { return "Bare"; });

}  // namespace
