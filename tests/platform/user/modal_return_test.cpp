// The activation given back as a modal box goes: its owner was disabled
// while the box went, so no window took the activation by itself.

#include "window_fixture.h"

#include <string>

using vls::test::WindowTest;

namespace {

// ModalReturn adds nothing to WindowTest and only gives these tests their own name.
class ModalReturn : public WindowTest {};

TEST_F(ModalReturn, TheWindowActiveBeforeTheBoxTakesTheActivationBack)
{
    // Each row describes one way the box can go and whether the owner should end up active. Where
    // it should not, the active window must be the same as just before GiveActivationBack.
    struct Case {
        const char* what;
        bool boxWasActive;
        bool otherTookIt;  // another window was activated as the box went
        bool ownerHidden;
        bool ownerStillDisabled;
        bool ownerGetsIt;
    };
    for (const Case& c : {Case{"the box had it", true, false, false, false, true},
                          Case{"the box had it not (the program was in the background)", false, false, false, false,
                               false},
                          Case{"another window took it", true, true, false, false, false},
                          Case{"the owner went out of sight", true, false, true, false, false},
                          Case{"the owner still takes no input", true, false, false, true, false}}) {
        SCOPED_TRACE(c.what);
        const HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
        const HWND other = Make(WS_POPUP, 400, 300, 100, 100);
        const HWND edit = Make(WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner);
        SetActiveWindow(owner);
        SetFocus(edit);
        const HWND before = GetActiveWindow();
        ASSERT_EQ(before, owner);
        // Disabling the owner before the box appears works as a modal box does, so when the box is
        // destroyed no window takes the activation by itself.
        EnableWindow(owner, FALSE);
        const HWND box = Make(WS_POPUP | WS_VISIBLE, 100, 100, 100, 60);
        SetActiveWindow(box);
        ASSERT_EQ(GetActiveWindow(), box);
        // Clearing the activation stands for the program being in the background while the box
        // goes.
        if (!c.boxWasActive)
            SetActiveWindow(nullptr);
        DestroyWindow(box);
        Pump();
        if (c.otherTookIt) {
            ShowWindow(other, SW_SHOWNORMAL);
            SetActiveWindow(other);
        }
        if (c.ownerHidden)
            ShowWindow(owner, SW_HIDE);
        if (!c.ownerStillDisabled)
            EnableWindow(owner, TRUE);
        // This is read after each case's setup, so that the cases where the owner should not get
        // it can check that GiveActivationBack left the activation alone.
        const HWND activeBeforeGivingBack = GetActiveWindow();
        vls::user::GiveActivationBack(before, c.boxWasActive);
        Pump();
        if (c.ownerGetsIt) {
            EXPECT_EQ(GetActiveWindow(), owner);
            // The window itself, or its control as a class library puts it.
            EXPECT_TRUE(GetFocus() == owner || GetFocus() == edit) << "the keyboard is not back in the owner";
        } else {
            EXPECT_EQ(GetActiveWindow(), activeBeforeGivingBack);
        }
        // Both windows are destroyed each round, so the next case starts from fresh windows.
        DestroyWindow(other);
        DestroyWindow(owner);
        Pump();
    }
}

}  // namespace
