// The control gallery played by the keyboard in a real window through the
// SDL backend, without and with a window manager: menus of the bar and
// drop-down lists, closed by a key or by the mouse, hand the keyboard back
// to the control that had it.
#include "tests/e2e/gallery_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using vls::test::ScreenImage;

using vls::e2e::Spot;

// Places in the gallery's parent window as it starts (820 x 600).
constexpr Spot kFileMenu{30, 34};
constexpr Spot kWindowMenu{86, 34};
constexpr Spot kNotes1Edit{100, 144};         // the edit of "Notes 1", the active child
constexpr Spot kNotes1EditEnd{270, 144};
constexpr Spot kStereoArrow{472, 242};        // the drop-down button of the "Stereo" combo box
constexpr Spot kStereoText{372, 236};         // where the combo box shows its choice

bool Dark(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 80 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) < 80; }

class GalleryKeyboard : public vls::e2e::GalleryScreenTest {
protected:
    std::size_t Windows() { return X().Windows(gallery_->Program().Pid()).size(); }

    // Dark pixels (text) in the edit of "Notes 1".
    int EditInk(const ScreenImage& shot) const
    {
        int ink = 0;
        for (int x = kNotes1Edit.x; x < kNotes1EditEnd.x; ++x)
            for (int y = kNotes1Edit.y - 6; y < kNotes1Edit.y + 6; ++y)
                ink += Dark(At(shot, Spot{x, y}));
        return ink;
    }

    // The pixels of the combo box's text.
    std::vector<std::uint32_t> ComboText(const ScreenImage& shot) const
    {
        std::vector<std::uint32_t> pixels;
        for (int y = kStereoText.y; y < kStereoText.y + 12; ++y)
            for (int x = kStereoText.x; x < kStereoText.x + 60; ++x)
                pixels.push_back(At(shot, Spot{x, y}));
        return pixels;
    }

    // Types into whatever holds the keyboard; true when the edit of
    // "Notes 1" shows more text.
    bool TypingReachesTheEdit(const std::string& when)
    {
        const int before = EditInk(gallery_->Shot(200));
        X().KeyTap("W");
        X().KeyTap("W");
        X().KeyTap("W");
        const ScreenImage after = ShotWhen([&](const ScreenImage& shot) { return EditInk(shot) > before + 30; });
        gallery_->Keep("typed-" + when, after);
        return EditInk(after) > before + 30;
    }
};

// Every kind of popup of the gallery, opened and closed by the mouse and by
// keys: once it is gone, the keys reach the control that had them before.
TEST_P(GalleryKeyboard, AClosedPopupHandsTheKeysBack)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
        int escapesAfterClose;  // a menu of the bar leaves the bar selected
    };
    const Case cases[] = {
        {"file-menu-clicked-escaped", [&] { Click(kFileMenu); }, [&] { X().KeyTap("Escape"); }, 1},
        {"window-menu-clicked-clicked-away", [&] { Click(kWindowMenu); }, [&] { Click(kNotes1Edit); }, 0},
    };
    Click(kNotes1Edit);
    ASSERT_TRUE(TypingReachesTheEdit("before"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t windows = Windows();
        c.open();
        ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no popup opened";
        c.close();
        ASSERT_EQ(WindowCountWhen(windows), windows) << "the popup did not close";
        for (int i = 0; i < c.escapesAfterClose; ++i)
            X().KeyTap("Escape");
        EXPECT_TRUE(TypingReachesTheEdit(c.name));
    }
}

// A drop-down list takes the keys while it is open and hands them back to
// its combo box, closed by a key or by a click on its button.
TEST_P(GalleryKeyboard, AClosedListHandsTheKeysBackToItsComboBox)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "closed by Escape" : "closed by a click");
        const std::size_t windows = Windows();
        Click(kStereoArrow);
        ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no list opened";
        if (byKey)
            X().KeyTap("Escape");
        else
            Click(kStereoArrow);
        ASSERT_EQ(WindowCountWhen(windows), windows) << "the list did not close";
        const ScreenImage before = gallery_->Shot(200);
        X().KeyTap(byKey ? "Down" : "Up");
        const ScreenImage after = ShotWhen([&](const ScreenImage& shot) { return ComboText(shot) != ComboText(before); });
        EXPECT_TRUE(ComboText(after) != ComboText(before)) << "the arrow key did not reach the combo box";
    }
}

// A menu walked by the arrow keys shows the item that Return then runs.
TEST_P(GalleryKeyboard, AnArrowMovesTheHighlightThatReturnRuns)
{
    const std::size_t windows = Windows();
    Click(kFileMenu);
    ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1);
    const auto popup = X().Windows(gallery_->Program().Pid()).back();
    // "New window" is the first row, "Exit" the last.
    const ScreenImage before = gallery_->Shot(200);
    const std::uint32_t firstRow = before.At(popup.x + 30, popup.y + 12);
    const std::uint32_t lastRow = before.At(popup.x + 30, popup.y + popup.height - 12);
    ASSERT_NE(firstRow, lastRow) << "the first row is not highlighted";
    X().KeyTap("Down");
    const ScreenImage after = ShotWhen([&](const ScreenImage& shot) {
        return shot.At(popup.x + 30, popup.y + popup.height - 12) == firstRow;
    });
    EXPECT_EQ(after.At(popup.x + 30, popup.y + popup.height - 12), firstRow) << "Exit does not show highlighted";
    EXPECT_EQ(after.At(popup.x + 30, popup.y + 12), lastRow) << "New window still shows highlighted";
    // Return runs what shows: Exit ends the gallery.
    X().KeyTap("Return");
    EXPECT_EQ(gallery_->Program().Wait(std::chrono::seconds(10)), 0);
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, GalleryKeyboard, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

}  // namespace
