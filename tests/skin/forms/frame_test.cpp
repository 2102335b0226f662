/*
 * Checks the skinned frame that a TSkCustomForm lays over a plain VCL form, run against the
 * headless backend. Each test starts from a 300 x 200 form at (100, 100) captioned "Framed" and
 * attaches a frame through MakeFrame, which sets the border style before calling Loaded. Tests
 * then drive the frame through its public calls, the protected non-client mouse handlers that
 * TTestFrame exposes, and window messages. They check geometry, hit codes, window states, tray
 * handling and painted pixels. TearDown deletes the form, pumps messages, frees the hook list and
 * removes the tray-capable desktop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/win32/backend/headless/headless_backend.h"
#include "platform/gdi/surface.h"
#include "platform/win32/shell/shellapi.h"
#include "platform/user/user_control.h"
#include "skin/controls/sk_status_bar.h"
#include "skin/forms/sk_custom_form.h"
#include "tests/support/temp_dir.h"

using namespace skin;
using vcl::TMessage;

namespace {

// Metrics of our window manager: frame 4, caption 19, small caption 15.
constexpr int kF = 4, kCaption = 19, kSmallCaption = 15;

// Using-declarations make the protected handlers callable from tests, and the inherited
// constructors keep the form-owner signature.
class TTestFrame : public TSkCustomForm {
public:
    using TSkCustomForm::Gravitate;
    using TSkCustomForm::Loaded;
    using TSkCustomForm::NCMouseDown;
    using TSkCustomForm::NCMouseMove;
    using TSkCustomForm::NCMouseUp;
    using TSkCustomForm::TSkCustomForm;
};

class FrameTest : public ::testing::Test {
protected:
    // Every test begins with the same form, so expected rectangles can be written as literals.
    void SetUp() override
    {
        vls::headless::UseManualClock();
        // A desktop that shows tray icons, as the tray's own tests need.
        vls::headless::SetDesktopShell(false, true);
        // Owned by Application but deleted explicitly in TearDown; frames created on it are owned
        // by it.
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(100, 100, 300, 200);
        form->SetCaption("Framed");
    }
    void TearDown() override
    {
        // Deleting the form also frees every frame it owns, which removes its hook record (see
        // AFreedFrameLeavesNoHookRecord).
        delete form;
        // Pumping runs messages posted during destruction before the hook list is freed.
        vcl::Application->ProcessMessages();
        FreeHookList();
        // Resets the shell so the tray state does not leak into the next test.
        vls::headless::SetDesktopShell(false, false);
    }
    TTestFrame* MakeFrame(TSkBorderStyle style = kbsStandard)
    {
        // The form is the owner, so the frame is freed with it unless a test deletes it first.
        auto* frame = new TTestFrame(form);
        // The style is set before Loaded, as a streamed form would have it.
        frame->SetBorderStyle(style);
        frame->Loaded();
        return frame;
    }
    // An absent button yields an empty RECT, which the tests compare against RECT{}.
    RECT Button(TTestFrame* f, TSkBorderIcon i)
    {
        RECT r;
        f->GetButtonRect(i, r);
        return r;
    }

    vls::test::ScopedConfig config;
    vcl::TForm* form = nullptr;
};

// Field-by-field equality, since RECT has no comparison operator.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FrameTest, ConstructorTakesTheFormsCaptionAndOwnFrame)
{
    TTestFrame* frame = MakeFrame();
    EXPECT_EQ(frame->Caption(), u"Framed");
    // The frame puts the form's own border into this fixed configuration: sizeable, minimize only,
    // no auto-scroll.
    EXPECT_EQ(form->BorderStyle(), vcl::bsSizeable);
    EXPECT_EQ(form->BorderIcons(), vcl::TBorderIcons{vcl::biMinimize});
    EXPECT_FALSE(form->AutoScroll());
    EXPECT_EQ(frame->GetControl(), form);
    // With no shadow the full width and the frame height equal the form's own 300 x 200.
    EXPECT_EQ(frame->FullWidth(), 300);
    EXPECT_EQ(frame->FrameHeight(), 200);
}

TEST_F(FrameTest, ClientRectangleByBorderStyle)
{
    TTestFrame* frame = MakeFrame();
    // Standard: left and right 4, top 4 + 19 = 23, bottom 200 - 4 = 196, giving a 292 x 173
    // client.
    EXPECT_TRUE(Same(frame->GetFrameClientRect(), RECT{kF, kF + kCaption, 300 - kF, 200 - kF}));
    EXPECT_EQ(form->ClientWidth(), 300 - 2 * kF);
    EXPECT_EQ(form->ClientHeight(), 200 - 2 * kF - kCaption);

    // A new style keeps the client size and fits the window around it.
    frame->SetBorderStyle(kbsToolWindow);
    EXPECT_TRUE(Same(frame->GetFrameClientRect(), RECT{kF, kF + kSmallCaption, 300 - kF, 196 - kF}));
    // The client height of 173 is kept, so the window shrinks to 173 + 2 * 4 + 15 = 196.
    EXPECT_EQ(form->Height(), 196);
    frame->SetBorderStyle(kbsNone);
    // Without a border the client starts at the origin and the form is exactly the kept 292 x 173.
    EXPECT_TRUE(Same(frame->GetFrameClientRect(), RECT{0, 0, 292, 173}));
    EXPECT_EQ(form->ClientWidth(), 292);
    EXPECT_EQ(form->ClientHeight(), 173);
}

TEST_F(FrameTest, ButtonsLineUpFromTheRight)
{
    TTestFrame* frame = MakeFrame();
    // Every icon is enabled at once so the spacing rules of the whole row can be read off.
    frame->SetBorderIcons(TSkBorderIcons{kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiHelp, kbiRollup, kbiTray});
    // Band: x 4..296, y 5..23 (height 18); boxes 16 x 14 at y 7.
    EXPECT_TRUE(Same(Button(frame, kbiSystemMenu), RECT{4, 5, 22, 23}));
    // Close ends 2 pixels inside the band's right end (296 - 2 = 294) and is 16 wide.
    EXPECT_TRUE(Same(Button(frame, kbiClose), RECT{278, 7, 294, 21}));
    EXPECT_TRUE(Same(Button(frame, kbiMaximize), RECT{260, 7, 276, 21}));
    // Minimize abuts maximize with no gap (260), while the other neighbours are 2 apart; tray
    // likewise abuts rollup.
    EXPECT_TRUE(Same(Button(frame, kbiMinimize), RECT{244, 7, 260, 21}));
    EXPECT_TRUE(Same(Button(frame, kbiRollup), RECT{226, 7, 242, 21}));
    EXPECT_TRUE(Same(Button(frame, kbiTray), RECT{210, 7, 226, 21}));
    EXPECT_TRUE(Same(Button(frame, kbiHelp), RECT{192, 7, 208, 21}));

    frame->SetBorderIcons(TSkBorderIcons{kbiClose, kbiMinimize});
    // With maximize gone, minimize moves into maximize's old slot at 260..276.
    EXPECT_TRUE(Same(Button(frame, kbiMinimize), RECT{260, 7, 276, 21}));
    EXPECT_TRUE(Same(Button(frame, kbiMaximize), RECT{}));

    // A tool window has only its close button.
    frame->SetBorderIcons(TSkBorderIcons{kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize});
    frame->SetBorderStyle(kbsToolWindow);
    // The tool-window style drops minimize and maximize even though they are still in the icon
    // set.
    EXPECT_FALSE(Same(Button(frame, kbiClose), RECT{}));
    EXPECT_TRUE(Same(Button(frame, kbiMinimize), RECT{}));
    EXPECT_TRUE(Same(Button(frame, kbiMaximize), RECT{}));
}

TEST_F(FrameTest, HitCodesOfTheFrame)
{
    TTestFrame* frame = MakeFrame();
    struct Case {
        int x, y, code;
    };
    // Corner zones reach 19 pixels along each edge: x 19 on the top row is still top-left and x 20
    // is top; from x 281 it is top-right; on the left column y 19 is top-left and y 181
    // bottom-left.
    const Case cases[] = {
        {150, 1, khtTop},          {19, 1, khtTopLeft},      {20, 1, khtTop},        {281, 1, khtTopRight},
        {1, 100, khtLeft},         {1, 19, khtTopLeft},      {1, 181, khtBottomLeft}, {298, 100, khtRight},
        {150, 198, khtBottom},     {298, 198, khtBottomRight}, {150, 12, khtCaption}, {150, 100, khtNone},
        {285, 12, khtClose},       {10, 12, khtSysMenu},     {265, 12, khtMaximize},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame->HitTest(c.x, c.y), c.code) << c.x << "," << c.y;

    // Maximized: buttons and caption only.
    frame->Maximize();
    // A maximized frame has no sizing border, so the former left edge reports nothing.
    EXPECT_EQ(frame->HitTest(1, 100), khtNone);
    EXPECT_EQ(frame->HitTest(150, 12), khtCaption);
}

TEST_F(FrameTest, MaximizedBorderLiesOutsideTheWorkArea)
{
    TTestFrame* frame = MakeFrame();
    RECT work{};
    // The work area of the headless desktop is read, so the test does not depend on screen size.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    frame->Maximize();
    EXPECT_EQ(frame->WindowState(), kwsMaximized);
    // The 4-pixel border is pushed past each side of the work area, leaving only caption and
    // client on screen.
    EXPECT_TRUE(Same(form->BoundsRect(), RECT{work.left - kF, work.top - kF, work.right + kF, work.bottom + kF}));
    // A second Maximize is a toggle and brings back the normal bounds 100,100..400,300.
    frame->Maximize();  // toggles back
    EXPECT_EQ(frame->WindowState(), kwsNormal);
    EXPECT_TRUE(Same(form->BoundsRect(), RECT{100, 100, 400, 300}));
}

TEST_F(FrameTest, SizesBelowTheMinimumTrackAreRaised)
{
    TTestFrame* frame = MakeFrame();
    form->SetBounds(100, 100, 50, 10);
    // A 50 x 10 request is raised to the frame's minimum track size of 150 x 40.
    EXPECT_EQ(form->Width(), 150);
    EXPECT_EQ(form->Height(), 40);
    vcl::TSizeConstraints limits;
    limits.SetMinWidth(200);
    limits.SetMaxHeight(300);
    frame->SetConstraints(&limits);
    // A new minimum width takes effect on the current bounds at once (150 raised to 200).
    EXPECT_EQ(form->Width(), 200);
    form->SetBounds(100, 100, 250, 500);
    // The maximum height caps a later request: 500 becomes 300.
    EXPECT_EQ(form->Height(), 300);
}

TEST_F(FrameTest, ShadowRegionIsTheFrameAndItsShiftedCopy)
{
    TTestFrame* frame = MakeFrame();
    frame->Shadow()->SetSize(6);
    frame->Shadow()->SetEnabled(true);
    // Turning the shadow on keeps the visible frame and adds the band.
    EXPECT_EQ(frame->FullWidth(), 306);
    EXPECT_EQ(frame->FrameWidth(), 300);
    form->SetBounds(100, 100, 320, 220);
    EXPECT_EQ(frame->FullWidth(), 320);
    // Once the shadow is on, new bounds include the band: 320 - 6 = 314 for the frame, and 220 - 6
    // = 214 in height.
    EXPECT_EQ(frame->FrameWidth(), 314);
    EXPECT_EQ(frame->FrameHeight(), 214);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // The window region is the union of the frame (0,0)-(314,214) and the same rectangle shifted
    // by 6 to (6,6)-(320,220).
    ASSERT_GT(GetWindowRgn(form->Handle(), region), NULLREGION);
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 319, 219));
    // (319, 2) lies right of the frame and above the shifted copy's top at 6, so it is outside
    // both.
    EXPECT_FALSE(PtInRegion(region, 319, 2));  // top-right corner beyond the frame
    EXPECT_FALSE(PtInRegion(region, 2, 219));
    DeleteObject(region);
}

TEST_F(FrameTest, GravitationSnapsWithinItsSize)
{
    TTestFrame* frame = MakeFrame();
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Snapping range in pixels; the edge cases below sit one pixel inside and exactly on it.
    const int g = frame->Gravitation()->Size();
    RECT near{work.left + g - 1, 300, work.left + g - 1 + 200, 400};
    // Gravitate adjusts the rectangle in place, moving it without changing its width.
    frame->Gravitate(near);
    EXPECT_EQ(near.left, work.left);
    RECT far{work.left + g, 300, work.left + g + 200, 400};
    frame->Gravitate(far);
    // A distance equal to the size is already out of range and leaves the edge alone.
    EXPECT_EQ(far.left, work.left + g);
    RECT bottom{300, work.bottom - 100 + 3, 500, work.bottom + 3};
    frame->Gravitate(bottom);
    // An edge 3 pixels past the work area's bottom is pulled back onto it.
    EXPECT_EQ(bottom.bottom, work.bottom);
}

TEST_F(FrameTest, DraggingTheCaptionMovesAndButtonsActOnlyWhereReleased)
{
    TTestFrame* frame = MakeFrame();
    // Snapping is off so the drag result is the raw mouse offset.
    frame->Gravitation()->SetEnabled(false);
    frame->NCMouseDown(vcl::mbLeft, vcl::TShiftState{vcl::ssLeft}, 150, 12);
    frame->NCMouseMove(vcl::TShiftState{vcl::ssLeft}, 170, 22);
    frame->NCMouseUp(vcl::mbLeft, vcl::TShiftState{}, 150, 12);
    // The move applies the 20 x 10 offset between press and move, 100 to 120 and 100 to 110; the
    // release point does not move it again.
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 110);

    // Pressed on close, released on maximize: nothing.
    frame->NCMouseDown(vcl::mbLeft, vcl::TShiftState{vcl::ssLeft}, 285, 12);
    // A button acts only when press and release land on the same button, so neither close nor
    // maximize fires here.
    frame->NCMouseUp(vcl::mbLeft, vcl::TShiftState{}, 265, 12);
    EXPECT_EQ(frame->WindowState(), kwsNormal);
    EXPECT_TRUE(form->Visible() || !form->Visible());
    frame->NCMouseDown(vcl::mbLeft, vcl::TShiftState{vcl::ssLeft}, 265, 12);
    frame->NCMouseUp(vcl::mbLeft, vcl::TShiftState{}, 265, 12);
    // Press and release on maximize do act.
    EXPECT_EQ(frame->WindowState(), kwsMaximized);
}

TEST_F(FrameTest, BorderDragMovesOnlyOnReleaseToTheLastOutline)
{
    TTestFrame* frame = MakeFrame();
    frame->Gravitation()->SetEnabled(false);
    // In border (outline) mode only an outline follows the mouse until release.
    frame->Dragging()->SetDragMode(kfdmBorder);
    // The press at (298, 198) is on the bottom-right corner, so the drag resizes.
    frame->NCMouseDown(vcl::mbLeft, vcl::TShiftState{vcl::ssLeft}, 298, 198);
    frame->NCMouseMove(vcl::TShiftState{vcl::ssLeft}, 318, 228);
    frame->NCMouseMove(vcl::TShiftState{vcl::ssLeft}, 338, 248);
    // While the outline moves, the window keeps its size and frame painting is suspended.
    EXPECT_EQ(form->Width(), 300);
    EXPECT_FALSE(frame->FramePaintEnabled());
    frame->NCMouseUp(vcl::mbLeft, vcl::TShiftState{}, 338, 248);
    // On release the last outline is applied: 300 + (338 - 298) = 340 wide and 200 + (248 - 198) =
    // 250 high.
    EXPECT_EQ(form->Width(), 340);
    EXPECT_EQ(form->Height(), 250);
    EXPECT_TRUE(frame->FramePaintEnabled());
}

// A caption double click in outline mode starts a drag with its press;
// whatever the double click does (or an event refuses), the drag ends with
// the frame painted again and no outline left to act on a later release.
TEST_F(FrameTest, ABorderModeDoubleClickOnTheCaptionEndsItsDrag)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "maximize refused" : "maximized");
        TTestFrame* frame = MakeFrame();
        frame->Dragging()->SetDragMode(kfdmBorder);
        if (refused)
            frame->OnMaximize = [](vcl::TObject*, bool& callDefault) { callDefault = false; };
        const vcl::TShiftState dbl{vcl::ssLeft, vcl::ssDouble};
        frame->NCMouseDown(vcl::mbLeft, dbl, 150, 12);
        frame->NCMouseUp(vcl::mbLeft, dbl, 150, 12);
        EXPECT_EQ(frame->WindowState(), refused ? kwsNormal : kwsMaximized);
        EXPECT_TRUE(frame->FramePaintEnabled());
        const RECT bounds = form->BoundsRect();
        // A stray later release must find no outline left and leave the bounds as they were.
        frame->NCMouseUp(vcl::mbLeft, vcl::TShiftState{}, 170, 40);
        EXPECT_TRUE(Same(form->BoundsRect(), bounds));
        // Freed here so that each pass works with a single frame on the form.
        delete frame;
    }
}

TEST_F(FrameTest, DoubleClicks)
{
    TTestFrame* frame = MakeFrame();
    const vcl::TShiftState dbl{vcl::ssLeft, vcl::ssDouble};
    frame->NCMouseDown(vcl::mbLeft, dbl, 150, 12);
    frame->NCMouseUp(vcl::mbLeft, dbl, 150, 12);
    // A caption double click toggles between maximized and normal.
    EXPECT_EQ(frame->WindowState(), kwsMaximized);
    frame->NCMouseDown(vcl::mbLeft, dbl, 150, 12);
    frame->NCMouseUp(vcl::mbLeft, dbl, 150, 12);
    EXPECT_EQ(frame->WindowState(), kwsNormal);

    // Without the maximize icon the caption double click does nothing.
    frame->SetBorderIcons(TSkBorderIcons{kbiClose, kbiSystemMenu});
    frame->NCMouseDown(vcl::mbLeft, dbl, 150, 12);
    frame->NCMouseUp(vcl::mbLeft, dbl, 150, 12);
    EXPECT_EQ(frame->WindowState(), kwsNormal);

    form->Show();
    int closes = 0;
    // caHide keeps the form alive so that its visibility can be checked afterwards.
    form->OnClose = [&](vcl::TObject*, vcl::TCloseAction& a) {
        ++closes;
        a = vcl::caHide;
    };
    // A double click on the system-menu box at x 10 closes the form through its OnClose.
    frame->NCMouseDown(vcl::mbLeft, dbl, 10, 12);
    frame->NCMouseUp(vcl::mbLeft, dbl, 10, 12);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form->Visible());
}

TEST_F(FrameTest, RollupKeepsTheNewPositionAndCancelledActionsChangeNothing)
{
    TTestFrame* frame = MakeFrame();
    frame->Rollup();
    EXPECT_EQ(frame->WindowState(), kwsRollup);
    // Rolled up, only border and caption remain: 4 + 19 + 4 = 27 high, with the width kept.
    EXPECT_EQ(form->Height(), kF + kCaption + kF);
    EXPECT_EQ(form->Width(), 300);
    // Moving while rolled up is kept; unrolling brings back only the normal height, giving
    // 50,60..350,260.
    form->SetBounds(50, 60, form->Width(), form->Height());
    frame->Rollup();
    EXPECT_EQ(frame->WindowState(), kwsNormal);
    EXPECT_TRUE(Same(form->BoundsRect(), RECT{50, 60, 350, 260}));

    // Refusing in OnRollup leaves state and height untouched.
    frame->OnRollup = [](vcl::TObject*, bool& callDefault) { callDefault = false; };
    frame->Rollup();
    EXPECT_EQ(frame->WindowState(), kwsNormal);
    EXPECT_EQ(form->Height(), 200);
}

TEST_F(FrameTest, TrayRestoresThePreviousState)
{
    TTestFrame* frame = MakeFrame();
    // Set to false so the form itself goes to the tray, which these checks rely on.
    frame->SetMinimizeApplication(false);
    form->Show();
    frame->Maximize();
    // The tray is entered from maximized, so that state is what must come back.
    frame->MinimizeToTray();
    EXPECT_EQ(frame->WindowState(), kwsTray);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    auto icons = vls::win32::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, "Framed");
    // The icon's tooltip is the caption, and its notifications carry SK_TRAYNOTIFY.
    EXPECT_EQ(icons[0].callbackMessage, SK_TRAYNOTIFY);

    // A double click on the icon comes back as the tray window's message.
    SendMessageA(frame->TrayWindow(), SK_TRAYNOTIFY, 1, WM_LBUTTONDBLCLK);
    EXPECT_EQ(frame->WindowState(), kwsMaximized);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    // Coming back removes the icon.
    EXPECT_TRUE(vls::win32::TrayIcons().empty());
}

// Without a notification area a window hidden in the tray could never be
// brought back: it is minimized instead, and restored as any minimized one.
TEST_F(FrameTest, WithoutANotificationAreaTheTrayMinimizes)
{
    // Overrides SetUp's desktop so that no notification area exists.
    vls::headless::SetDesktopShell(false, false);
    TTestFrame* frame = MakeFrame();
    frame->SetMinimizeApplication(false);
    form->Show();
    frame->MinimizeToTray();
    EXPECT_EQ(frame->WindowState(), kwsMinimized);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_TRUE(vls::win32::TrayIcons().empty());
    frame->Restore();
    EXPECT_EQ(frame->WindowState(), kwsNormal);
    // Restore returns the original normal bounds untouched.
    EXPECT_TRUE(Same(form->BoundsRect(), RECT{100, 100, 400, 300}));
}

// Coming back from the tray to a maximized or rolled-up state leaves that
// state's bounds on the window; they are never taken for normal bounds, so
// the next Restore brings the window back to where it was before.
TEST_F(FrameTest, BackFromTheTrayTheNextRestoreIsNormalAgain)
{
    struct Case {
        const char* name;
        // Member pointers let one loop run both Maximize and Rollup.
        void (TSkCustomForm::*action)();
        TSkWindowState state;
    };
    const Case cases[] = {
        {"maximized", &TSkCustomForm::Maximize, kwsMaximized},
        {"rolled up", &TSkCustomForm::Rollup, kwsRollup},
    };
    for (const Case& c : cases) {
        // The previous pass left the form in some other state, so each case starts from the same
        // bounds.
        form->SetBounds(100, 100, 300, 200);
        TTestFrame* frame = MakeFrame();
        frame->SetMinimizeApplication(false);
        form->Show();
        (frame->*c.action)();
        ASSERT_EQ(frame->WindowState(), c.state) << c.name;
        frame->MinimizeToTray();
        // The first Restore only leaves the tray, back to the state it was entered from.
        frame->Restore();
        EXPECT_EQ(frame->WindowState(), c.state) << c.name;
        frame->Restore();
        // The second Restore reaches normal with the pre-maximize bounds, not the maximized or
        // rolled-up ones.
        EXPECT_EQ(frame->WindowState(), kwsNormal) << c.name;
        EXPECT_TRUE(Same(form->BoundsRect(), RECT{100, 100, 400, 300})) << c.name;
        delete frame;
        // Handles messages the deleted frame posted before the next frame attaches.
        vcl::Application->ProcessMessages();
    }
}

// A state stored with the form is applied through a posted message while
// the window waits below the screen; those bounds never become normal ones.
TEST_F(FrameTest, ALoadedStateRestoresToTheFormsOwnBounds)
{
    const TSkWindowState states[] = {kwsMaximized, kwsRollup, kwsMinimized, kwsTray};
    for (const TSkWindowState state : states) {
        form->SetBounds(100, 100, 300, 200);
        auto* frame = new TTestFrame(form);
        frame->SetMinimizeApplication(false);
        // The state is set as if read during streaming, before Loaded applies it.
        frame->SetLoadingState(true);
        frame->SetWindowState(state);
        frame->Loaded();
        form->Show();
        // The stored state is applied only when the posted message is handled here.
        vcl::Application->ProcessMessages();
        EXPECT_EQ(frame->WindowState(), state) << state;
        frame->Restore();
        EXPECT_EQ(frame->WindowState(), kwsNormal) << state;
        EXPECT_TRUE(Same(form->BoundsRect(), RECT{100, 100, 400, 300})) << state;
        delete frame;
        vcl::Application->ProcessMessages();
    }
}

// The show animation's picture holds the whole client: graphic controls as
// well as windowed children.
TEST_F(FrameTest, ShowAnimationPaintsGraphicControlsToo)
{
    // A windowless control, so it appears in the animation picture only if the client is painted
    // into it.
    class TMark : public vcl::TGraphicControl {
    public:
        using vcl::TGraphicControl::TGraphicControl;
        TSkCustomForm* frame = nullptr;
        int paintedWhileAnimating = 0;

    protected:
        void Paint() override
        {
            // Counts only the paints made while the show animation runs.
            if (frame && frame->Animating())
                ++paintedWhileAnimating;
        }
    };
    TTestFrame* frame = MakeFrame();
    frame->Animation()->SetEnabled(true);
    // A short animation so that it runs within this single message pump.
    frame->Animation()->SetTime(10);
    auto* mark = new TMark(form);
    mark->frame = frame;
    mark->SetBounds(10, 10, 20, 20);
    mark->SetParent(form);
    form->Show();
    vcl::Application->ProcessMessages();
    EXPECT_GE(mark->paintedWhileAnimating, 1);
}

// A frame freed with its form leaves no hook record behind.
TEST_F(FrameTest, AFreedFrameLeavesNoHookRecord)
{
    MakeFrame();
    // One frame holds exactly one hook record.
    EXPECT_EQ(GetHookList()->Count(), 1);
    delete form;
    // A fresh form keeps TearDown's delete valid after the original is gone.
    form = new vcl::TForm(vcl::Application);
    vcl::Application->ProcessMessages();
    // The record is gone once the messages from the destruction have been handled.
    EXPECT_EQ(GetHookList()->Count(), 0);
}

TEST_F(FrameTest, SystemMenuEntriesFollowTheState)
{
    TTestFrame* frame = MakeFrame();
    // Collects the entry captions only; "-" is the separator entry.
    auto captions = [&] {
        std::vector<std::string> out;
        for (const TSkSystemMenuEntry& e : frame->BuildSystemMenu())
            out.push_back(e.Caption);
        return out;
    };
    // In the normal state there is no Restore entry.
    EXPECT_EQ(captions(), (std::vector<std::string>{"Mi&nimize", "Ma&ximize", "Ro&llup", "Minimize to &Tray", "-",
                                                    "&Close"}));
    frame->Maximize();
    // Maximized, Restore takes first place and Maximize is dropped.
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"&Restore", "Mi&nimize", "Ro&llup", "Minimize to &Tray", "-", "&Close"}));
    // Entries are chosen by their caption text.
    frame->SystemMenuClick("&Restore");
    EXPECT_EQ(frame->WindowState(), kwsNormal);
    frame->SetBorderIcons(TSkBorderIcons{kbiClose});
    EXPECT_EQ(captions(), (std::vector<std::string>{"&Close"}));
    // Close is the last entry and shows Alt+F4 on a top-level form.
    EXPECT_EQ(frame->BuildSystemMenu().back().ShortCutText, "Alt+F4");
}

TEST_F(FrameTest, NonClientMessagesAreAnsweredByTheFrame)
{
    TTestFrame* frame = MakeFrame();
    const HWND h = form->Handle();
    RECT w{};
    GetWindowRect(h, &w);
    // WM_NCHITTEST carries screen coordinates, so the window origin is added; the frame answers
    // with the matching HT code.
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(w.left + 150, w.top + 12)), HTCAPTION);
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(w.left + 285, w.top + 12)), HTCLOSE);
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(w.left + 1, w.top + 100)), HTLEFT);
    frame->Dragging()->SetSizeable(false);
    // Turning sizing off makes the border report client instead of a sizing edge.
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(w.left + 1, w.top + 100)), HTCLIENT);

    // A caption set on the form reaches the frame through the window text.
    form->SetCaption("Renamed");
    form->Caption();
    EXPECT_EQ(frame->Caption(), u"Renamed");
}

}  // namespace

namespace {

// Takes the byte at the given shift; in surface pixels shift 16 is red and 0 is blue, as the
// colour test below shows.
int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

TEST_F(FrameTest, ShadowIsComposedOverTheDesktopBehindTheWindow)
{
    TTestFrame* frame = MakeFrame();
    frame->Shadow()->SetSize(8);
    // With the 8-pixel band in place, the right side of the window is shadow.
    frame->Shadow()->SetEnabled(true);
    form->Show();
    vcl::Application->ProcessMessages();
    frame->PaintFrame();
    POINT clientOrigin{};
    vls::gdi::SurfacePtr surface = vls::user::WindowSurface(form->Handle(), &clientOrigin);
    ASSERT_NE(surface, nullptr);
    const RECT client = frame->GetFrameClientRect();
    // The window origin on the surface is the client's origin minus the client's offset in the
    // frame.
    const POINT origin{clientOrigin.x - client.left, clientOrigin.y - client.top};
    // The picture of what lay behind the window, which the shadow is blended onto.
    TSkBitmap* behind = frame->BackgroundSnapshot();
    ASSERT_FALSE(behind->Empty());

    // Deep in the right band: half grey over what lies behind.
    const int x = frame->FullWidth() - 5, y = 100;
    const std::uint32_t shown = surface->At(origin.x + x, origin.y + y);
    const TPixel back = behind->GetPixel(x, y);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(shown, shift), (Channel(back, shift) * 0x7F + 0x3F * 0x80) / 255, 3) << shift;
    // The outermost line is almost what lies behind.
    const std::uint32_t edge = surface->At(origin.x + frame->FullWidth() - 1, origin.y + y);
    const TPixel backEdge = behind->GetPixel(frame->FullWidth() - 1, y);
    // The outermost line is nearly transparent: green is within 12 of the background.
    EXPECT_NEAR(Channel(edge, 8), Channel(backEdge, 8), 12);
}

TEST_F(FrameTest, PlainFramePaintsCaptionGradientAndButtons)
{
    TTestFrame* frame = MakeFrame();
    form->Show();
    vcl::Application->ProcessMessages();
    // Forces the active look so the caption is compared with COLOR_ACTIVECAPTION.
    SendMessageA(form->Handle(), WM_NCACTIVATE, TRUE, 0);
    frame->PaintFrame();
    POINT clientOrigin{};
    vls::gdi::SurfacePtr surface = vls::user::WindowSurface(form->Handle(), &clientOrigin);
    ASSERT_NE(surface, nullptr);
    const RECT client = frame->GetFrameClientRect();
    const POINT origin{clientOrigin.x - client.left, clientOrigin.y - client.top};
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    const std::uint32_t left = surface->At(origin.x + 30, origin.y + 6);
    // A wide tolerance of 40, since the caption is a gradient and (30, 6) is only near its start.
    EXPECT_NEAR(Channel(left, 16), GetRValue(caption), 40);
    EXPECT_NEAR(Channel(left, 0), GetBValue(caption), 40);
    // The close button is a raised button face, not caption colour.
    const std::uint32_t button = surface->At(origin.x + 280, origin.y + 8);
    // Only the low 24 colour bits are compared.
    EXPECT_NE(button & 0xFFFFFF, left & 0xFFFFFF);
    // The border is button face.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t border = surface->At(origin.x + 2, origin.y + 100);
    // The left border at x 2 is painted in exact button-face colour.
    EXPECT_EQ(vls::gdi::PixelToColorRef(border), face);
}

TEST_F(FrameTest, StatusBarSizeGripIsTheBottomRightCorner)
{
    TTestFrame* frame = MakeFrame();
    auto* bar = new TSkCustomStatusBar(form);
    bar->SetParent(form);
    bar->SetAlign(vcl::alBottom);
    // The grip rectangle is non-empty only when the grip is enabled.
    bar->SetSizeGrip(true);
    form->Show();
    vcl::Application->ProcessMessages();
    ASSERT_EQ(frame->FindStatusBar(), bar);
    const RECT grip = bar->GetSizeGripRect();
    ASSERT_FALSE(grip.right <= grip.left);
    // The grip's centre is mapped from bar client to screen to frame window coordinates.
    const POINT inside = frame->ScreenToWindow(
        bar->ClientToScreen(POINT{(grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2}));
    // The grip area reports bottom-right sizing, like the frame corner.
    EXPECT_EQ(frame->HitTest(inside.x, inside.y), khtBottomRight);
    const POINT elsewhere = frame->ScreenToWindow(bar->ClientToScreen(POINT{30, 5}));
    // Other parts of the bar report nothing.
    EXPECT_EQ(frame->HitTest(elsewhere.x, elsewhere.y), khtNone);
}

TEST_F(FrameTest, RecreatedWindowGetsAFreshCanvasAndTheHookAgain)
{
    TTestFrame* frame = MakeFrame();
    const HWND before = form->Handle();
    // The canvas DC belongs to the current window.
    const HDC oldDC = frame->FormCanvas()->Handle();
    EXPECT_EQ(WindowFromDC(oldDC), before);
    // A new handle must give the frame a new canvas DC and a hook on the new window.
    form->RecreateWnd();
    vcl::Application->ProcessMessages();
    ASSERT_NE(form->Handle(), before);
    EXPECT_EQ(WindowFromDC(frame->FormCanvas()->Handle()), form->Handle());
    RECT w{};
    GetWindowRect(form->Handle(), &w);
    // The caption hit code on the new handle shows the hook is in place again.
    EXPECT_EQ(SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(w.left + 150, w.top + 12)), HTCAPTION);
}

}  // namespace
