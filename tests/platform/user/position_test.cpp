/*
 * Tests window placement in the user layer: the notices SetWindowPos sends and the rectangles it
 * leaves, sizes trimmed during WM_WINDOWPOSCHANGING, z-order with topmost windows and owned
 * popups, minimizing, maximizing and restoring under the two desktop shell settings, style changes
 * through SetWindowLong, and mapping coordinates across parent and child. Each test builds windows
 * with the fixture's Make and compares the fixture's message record, read through Names or Of,
 * after Clear has emptied it. TopLevelOrder turns the z-order into a list that can be compared in
 * one expectation.
 */
#include "window_fixture.h"

using vls::test::WindowTest;
using Seq = std::vector<std::string>;

class Position : public WindowTest {
protected:
    // Walks from GetTopWindow along GW_HWNDNEXT, so the vector runs from the front window to the
    // bottom one and is empty when there are no top-level windows.
    static std::vector<HWND> TopLevelOrder()
    {
        std::vector<HWND> order;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            order.push_back(h);
        return order;
    }
};

TEST_F(Position, SetWindowPosReportsOnlyWhatChanged)
{
    const HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    const HWND w = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, top);
    // Each case gives SetWindowPos arguments, the notice names expected in order, and the
    // rectangle the child should then occupy.
    struct Case {
        int x, y, cx, cy;
        UINT flags;
        Seq expected;
        RECT rect;  // in the parent's client coordinates
    };
    // The cases run in order on one window, each starting where the last left it. The first moves
    // 10,10 to 20,30 at 50x40, giving 20,30,70,70. The second keeps 20,30 and sizes to 80x40,
    // giving 20,30,100,70. The fourth repeats the third exactly, so only the changing and changed
    // notices come, with no MOVE or SIZE.
    const Case cases[] = {
        {20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER, {"POSCHANGING", "POSCHANGED", "MOVE"}, {20, 30, 70, 70}},
        {0, 0, 80, 40, SWP_NOMOVE | SWP_NOZORDER, {"POSCHANGING", "POSCHANGED", "SIZE"}, {20, 30, 100, 70}},
        {5, 5, 10, 10, SWP_NOZORDER, {"POSCHANGING", "POSCHANGED", "MOVE", "SIZE"}, {5, 5, 15, 15}},
        {5, 5, 10, 10, SWP_NOZORDER, {"POSCHANGING", "POSCHANGED"}, {5, 5, 15, 15}},
    };
    for (const Case& c : cases) {
        Clear();
        ASSERT_TRUE(SetWindowPos(w, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
        EXPECT_EQ(Names(w), c.expected) << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
        RECT r{};
        GetWindowRect(w, &r);
        // GetWindowRect gives screen coordinates. Mapping both corners into top's client area
        // makes the result comparable with the table.
        MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(EqualRect(&r, &c.rect)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(Position, TheWindowMayChangeItsPlaceWhileItIsBeingMoved)
{
    const HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The handler trims the proposed width in WINDOWPOS before it is applied, and leaves the
    // height as asked.
    answers_[w] = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            wp->cx = std::min(wp->cx, 150);  // a size constraint
            return 0;
        }
        return std::nullopt;
    };
    // This asks for 400x200. The handler cuts the width to 150, and the height stays 200.
    MoveWindow(w, 10, 10, 400, 200, TRUE);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(Position, ZOrderKeepsTopmostWindowsAboveAndActivationRaisesOwnersWithTheirPopups)
{
    const HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    const HWND pinned = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, WS_EX_TOPMOST);
    const HWND b = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // pinned was made second but stands first because it is topmost. b, made last, stands above a.
    EXPECT_EQ(TopLevelOrder(), (std::vector<HWND>{pinned, b, a}));
    const HWND popup = Make(WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, a);
    SetActiveWindow(a);
    // Activating a raises it with its owned popup just above it, over b, but still below the
    // topmost pinned window.
    EXPECT_EQ(TopLevelOrder(), (std::vector<HWND>{pinned, popup, a, b}));
    SetWindowPos(pinned, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Once pinned loses topmost and b gains it, b heads the order. HWND_BOTTOM then sends b to the
    // end of the list.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelOrder().front(), b);
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelOrder().back(), b);
}

TEST_F(Position, MinimizeRestoreAndMaximizeKeepTheNormalPlace)
{
    const HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    const HWND other = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    RECT r{};
    // The loop runs twice. When the desktop takes minimized windows, w is no longer shown on it.
    // When the desktop keeps none, w stays on the screen while iconic.
    for (const bool desktopMinimizes : {true, false}) {
        SCOPED_TRACE(desktopMinimizes ? "the desktop minimizes" : "the desktop keeps no minimized windows");
        vls::headless::SetDesktopShell(desktopMinimizes, false);
        SetActiveWindow(w);
        Clear();
        ShowWindow(w, SW_MINIMIZE);
        EXPECT_TRUE(IsIconic(w));
        EXPECT_EQ(vls::headless::IsShownOnDesktop(w), !desktopMinimizes);
        // other is the only other visible window, so it is the one that receives the activation.
        EXPECT_EQ(GetActiveWindow(), other) << "minimizing hands activation on";
        ASSERT_FALSE(Of(WM_SIZE).empty());
        EXPECT_EQ(Of(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
        // Restoring must bring back the place Make gave: left 50, width 300.
        ShowWindow(w, SW_RESTORE);
        EXPECT_FALSE(IsIconic(w));
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, 50);
        EXPECT_EQ(r.right - r.left, 300);
    }
    // Maximizing makes the window fill exactly the work area that SPI_GETWORKAREA reports.
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w));
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(w, &r);
    EXPECT_TRUE(EqualRect(&r, &work));
    ShowWindow(w, SW_RESTORE);
    // GetWindowPlacement needs length set to the structure's size first.
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    GetWindowPlacement(w, &place);
    // After the restore, the placement reports the normal state, and the normal rectangle still
    // has the top 60 that Make gave.
    EXPECT_EQ(place.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(place.rcNormalPosition.top, 60);
}

// Where nothing holds minimized windows they stay on the screen as their
// captions, in a row along the work area's bottom, and can be activated;
// a maximized one comes back maximized.
TEST_F(Position, WithoutATaskListMinimizedWindowsLineUpOnTheScreen)
{
    // With both settings off, nothing holds minimized windows, so they are laid out on the screen.
    vls::headless::SetDesktopShell(false, false);
    const HWND a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    const HWND b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 70, 80, 300, 200);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int width = GetSystemMetrics(SM_CXMINIMIZED);
    const int height = GetSystemMetrics(SM_CYMINIMIZED);
    ShowWindow(a, SW_MAXIMIZE);
    ShowWindow(a, SW_MINIMIZE);
    ShowWindow(b, SW_MINIMIZE);
    RECT r{};
    GetWindowRect(a, &r);
    // The first minimized window takes the bottom-left slot of the work area, SM_CXMINIMIZED wide
    // and SM_CYMINIMIZED high. The second goes one slot width to its right.
    const RECT first{work.left, work.bottom - height, work.left + width, work.bottom};
    EXPECT_TRUE(EqualRect(&r, &first));
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, work.left + width) << "b stands beside a";
    EXPECT_EQ(r.bottom, work.bottom);
    // A minimized window laid out this way can still be activated and stays iconic.
    SetActiveWindow(a);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(IsIconic(a));
    // a was maximized before it was minimized, so restoring it fills the work area again. b
    // returns to its normal place of 70,80 at 300x200, that is right 370 and bottom 280.
    ShowWindow(a, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(a));
    GetWindowRect(a, &r);
    EXPECT_TRUE(EqualRect(&r, &work));
    ShowWindow(b, SW_RESTORE);
    GetWindowRect(b, &r);
    const RECT normal{70, 80, 370, 280};
    EXPECT_TRUE(EqualRect(&r, &normal));
}

// A window the desktop minimized on its own (its task list or its keys) is
// the desktop's to give back, whatever the desktop says it can do: it is not
// put on the screen as its caption.
TEST_F(Position, AWindowTheDesktopMinimizedStaysWithTheDesktop)
{
    vls::headless::SetDesktopShell(false, false);
    const HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    // Pump lets the desktop's minimize request be handled before the window is checked.
    vls::headless::DesktopMinimize(w, true);
    Pump();
    EXPECT_TRUE(IsIconic(w));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 50) << "moved to the screen's bottom";
    EXPECT_EQ(r.right - r.left, 300);
    // Giving the window back through the desktop restores the top of 60 and the height of 200.
    vls::headless::DesktopMinimize(w, false);
    Pump();
    EXPECT_FALSE(IsIconic(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(Position, StylesChangeThroughSetWindowLongWithNotice)
{
    const HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Clear();
    // Setting GWL_STYLE sends exactly the changing and changed style notices, even though the new
    // value leaves out WS_VISIBLE.
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
    EXPECT_EQ(Names(w), (Seq{"STYLECHANGING", "STYLECHANGED"}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP | WS_BORDER | WS_VISIBLE)
        << "visibility stays with ShowWindow";
    // SWP_FRAMECHANGED makes the new WS_BORDER take effect. A one-pixel border on each side of the
    // 100-wide window leaves a client width of 98.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 98) << "the frame change recomputed the client area";
    // GWLP_USERDATA gives back the value stored in it unchanged.
    SetWindowLongPtrA(w, GWLP_USERDATA, 0x1234);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0x1234);
}

TEST_F(Position, CoordinateMappingAcrossTheTree)
{
    // The one-pixel border puts top's client origin at 101,201 on the screen, which the expected
    // sums below spell out.
    const HWND top = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 200, 300, 300);
    const HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 20, 100, 100, top);
    POINT p{5, 6};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 100 + 1 + 10 + 5);
    EXPECT_EQ(p.y, 200 + 1 + 20 + 6);
    // Mapped back into top's client area, the point is the child's offset plus the original point:
    // 10 + 5 and 20 + 6.
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 26);
    // 15,26 lies inside the child, which spans 10..110 by 20..120, so the child is found. 250,250
    // hits no child, so top itself comes back.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 26}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{250, 250}), top);
    EXPECT_TRUE(IsChild(top, child));
    EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
}
