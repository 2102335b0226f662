// The control gallery played by the keyboard alone in a real window through
// the SDL backend, without and with a window manager: Tab walks a child's
// controls with the focus drawn on each, Ctrl+N opens a child that takes
// the keys, Ctrl+Tab and Ctrl+Shift+Tab step between children, Alt+W opens
// the Window menu whose item Return runs, and Ctrl+F4 closes the active
// child, the keys going on to the one that comes up.
#include "tests/e2e/gallery_screen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using vls::e2e::Spot;
using vls::test::ScreenImage;

// Places in the gallery's parent window as it starts (820 x 600).
constexpr Spot kRest{700, 470};               // the parent's bare client, where the pointer rests
constexpr Spot kNotes1Edit{100, 144};         // the edit of "Notes 1", the active child
constexpr int kEditWidth = 170;
constexpr Spot kNotes1List{84, 176};          // the list under it
constexpr int kListWidth = 190, kListHeight = 84;
constexpr Spot kNotes1Caption{230, 90};
constexpr Spot kNotes2Caption{230, 114};      // where Notes 2 opens, 24 right and down
constexpr int kNextShift = 24;

bool Dark(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 80 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) < 80; }

// The active caption's gradient is blue; the inactive one is grey.
bool ActiveCaption(std::uint32_t rgb)
{
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return b > r + 40;
}

Spot Shifted(Spot s, int by) { return Spot{s.x + by, s.y + by}; }

class GalleryKeysOnly : public vls::e2e::GalleryScreenTest {
protected:
    bool ActiveAt(const ScreenImage& shot, Spot s) const { return ActiveCaption(At(shot, s)); }
    std::size_t Windows() { return X().Windows(gallery_->Program().Pid()).size(); }

    // Dark pixels (text) along the edit at `edit`.
    int Ink(const ScreenImage& shot, Spot edit) const
    {
        int ink = 0;
        for (int x = edit.x; x < edit.x + kEditWidth; ++x)
            for (int y = edit.y - 6; y < edit.y + 6; ++y)
                ink += Dark(At(shot, Spot{x, y}));
        return ink;
    }
    std::vector<std::uint32_t> Pixels(const ScreenImage& shot, Spot at, int width, int height) const
    {
        std::vector<std::uint32_t> pixels;
        for (int y = at.y; y < at.y + height; ++y)
            for (int x = at.x; x < at.x + width; ++x)
                pixels.push_back(At(shot, Spot{x, y}));
        return pixels;
    }
    // Types into whatever holds the keyboard; true when the edit at `edit`
    // shows more text.
    bool TypingReaches(Spot edit, const std::string& when)
    {
        const int before = Ink(gallery_->Shot(200), edit);
        for (int i = 0; i < 3; ++i)
            X().KeyTap("W");
        const ScreenImage after = ShotWhen([&](const ScreenImage& shot) { return Ink(shot, edit) > before + 30; });
        gallery_->Keep("keys-only-" + when, after);
        return Ink(after, edit) > before + 30;
    }
    void Chord(std::initializer_list<const char*> modifiers, const char* key)
    {
        for (const char* m : modifiers)
            X().KeyDown(m);
        X().KeyTap(key);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            X().KeyUp(*it);
    }
};

TEST_P(GalleryKeysOnly, ChildrenControlsMenusAndClosingByKeys)
{
    // No click anywhere: the pointer only rests on the parent, where the
    // keyboard goes when no window manager gives it out.
    X().MoveTo(Sx(kRest), Sy(kRest));
    ASSERT_TRUE(TypingReaches(kNotes1Edit, "start")) << "the active child's edit does not take the keys";

    // Tab to the list: its focus shows and Down moves its selection, typing
    // no longer reaches the edit; Tab again comes back round to the edit.
    ScreenImage before = gallery_->Shot(200);
    X().KeyTap("Tab");
    ScreenImage shot = ShotWhen([&](const ScreenImage& s) {
        return Pixels(s, kNotes1List, kListWidth, kListHeight) != Pixels(before, kNotes1List, kListWidth, kListHeight);
    });
    gallery_->Keep("keys-only-list", shot);
    ASSERT_NE(Pixels(shot, kNotes1List, kListWidth, kListHeight), Pixels(before, kNotes1List, kListWidth, kListHeight))
        << "no focus drawn on the list";
    before = shot;
    X().KeyTap("Down");
    shot = ShotWhen([&](const ScreenImage& s) {
        return Pixels(s, kNotes1List, kListWidth, kListHeight) != Pixels(before, kNotes1List, kListWidth, kListHeight);
    });
    EXPECT_NE(Pixels(shot, kNotes1List, kListWidth, kListHeight), Pixels(before, kNotes1List, kListWidth, kListHeight))
        << "Down did not move the list's selection";
    const int inkOnList = Ink(shot, kNotes1Edit);
    X().KeyTap("W");
    EXPECT_EQ(Ink(gallery_->Shot(300), kNotes1Edit), inkOnList) << "a key for the list reached the edit";
    X().KeyTap("Tab");
    ASSERT_TRUE(TypingReaches(kNotes1Edit, "edit-again")) << "Tab did not come round to the edit";

    // Ctrl+N from the edit: a new child comes up active and takes the keys.
    Chord({"Control_L"}, "n");
    shot = ShotWhen([&](const ScreenImage& s) { return ActiveAt(s, kNotes2Caption); });
    EXPECT_TRUE(ActiveAt(shot, kNotes2Caption)) << "no new active child";
    const Spot notes2Edit = Shifted(kNotes1Edit, kNextShift);
    ASSERT_TRUE(TypingReaches(notes2Edit, "notes2")) << "the new child's edit does not take the keys";

    // Ctrl+Tab brings another child up, Ctrl+Shift+Tab the new one back.
    Chord({"Control_L"}, "Tab");
    shot = ShotWhen([&](const ScreenImage& s) { return !ActiveAt(s, kNotes2Caption); });
    EXPECT_FALSE(ActiveAt(shot, kNotes2Caption)) << "Ctrl+Tab left the new child active";
    Chord({"Control_L", "Shift_L"}, "Tab");
    shot = ShotWhen([&](const ScreenImage& s) { return ActiveAt(s, kNotes2Caption); });
    EXPECT_TRUE(ActiveAt(shot, kNotes2Caption)) << "Ctrl+Shift+Tab did not bring the new child back";
    EXPECT_TRUE(TypingReaches(notes2Edit, "notes2-back"));

    // Alt+W opens the Window menu from the edit; Return runs its first item,
    // Next window, which steps back as Ctrl+Shift+Tab does.
    const std::size_t windows = Windows();
    Chord({"Alt_L"}, "w");
    ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "Alt+W opened no menu";
    X().KeyTap("Return");
    ASSERT_EQ(WindowCountWhen(windows), windows) << "the menu stayed open";
    shot = ShotWhen([&](const ScreenImage& s) { return !ActiveAt(s, kNotes2Caption); });
    gallery_->Keep("keys-only-next-window", shot);
    EXPECT_FALSE(ActiveAt(shot, kNotes2Caption)) << "Next window left the new child active";
    Chord({"Control_L"}, "Tab");
    shot = ShotWhen([&](const ScreenImage& s) { return ActiveAt(s, kNotes2Caption); });
    ASSERT_TRUE(ActiveAt(shot, kNotes2Caption));

    // Ctrl+F4 closes the new child; the one under it comes up and takes
    // the keys.
    Chord({"Control_L"}, "F4");
    shot = ShotWhen([&](const ScreenImage& s) { return ActiveAt(s, kNotes1Caption); });
    gallery_->Keep("keys-only-closed", shot);
    EXPECT_TRUE(ActiveAt(shot, kNotes1Caption)) << "Notes 1 did not come up";
    EXPECT_FALSE(ActiveAt(shot, kNotes2Caption));
    EXPECT_TRUE(TypingReaches(kNotes1Edit, "after-close")) << "the keys did not go on to Notes 1";
    EXPECT_EQ(gallery_->Program().Poll(), std::nullopt) << "the gallery ended";
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, GalleryKeysOnly, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

}  // namespace
