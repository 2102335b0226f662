#include "platform/win32/imm32/imm.h"

#include "window_fixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using vls::backend::MouseButton;
using vls::test::MessageName;
using vls::test::Received;
using vls::test::WindowTest;
namespace hl = vls::headless;

class Input : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        hl::UseManualClock();
    }
};

// A window whose top 20 rows are a caption of its own and whose client area
// starts below them; the rightmost 10 columns say HTTRANSPARENT.
TEST_F(Input, HitTestingFollowsACustomNonClientArea)
{
    const HWND back = Make(WS_POPUP | WS_VISIBLE, 0, 0, 400, 400);
    const HWND w = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    answers_[w] = [](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_NCCALCSIZE) {
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
            r->top += 20;
            return 0;
        }
        if (msg == WM_NCHITTEST) {
            RECT wr{};
            GetWindowRect(h, &wr);
            const int x = GET_X_LPARAM(lParam) - wr.left;
            const int y = GET_Y_LPARAM(lParam) - wr.top;
            if (x >= 190)
                return HTTRANSPARENT;
            return y < 20 ? HTCAPTION : HTCLIENT;
        }
        if (msg == WM_NCLBUTTONDOWN)
            return 0;  // no move loop in this test
        return std::nullopt;
    };
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.bottom, 80);
    Clear();

    hl::Click(150, 110);  // caption
    hl::Click(150, 150);  // client: 50, 30 inside the client area
    hl::Click(295, 150);  // transparent strip: goes to the window behind
    Pump();
    const auto nc = Of(WM_NCLBUTTONDOWN);
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(nc[0].hwnd, w);
    EXPECT_EQ(nc[0].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(GET_X_LPARAM(nc[0].lParam), 150) << "non-client messages carry screen coordinates";
    const auto down = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].hwnd, w);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 30);
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(down[1].hwnd, back);
    EXPECT_EQ(GET_X_LPARAM(down[1].lParam), 295);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), back) << "the click on the strip raised the window behind";
}

TEST_F(Input, ChildWindowsTakeClicksInsideTheirParentsClientArea)
{
    const HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    const HWND child = Make(WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, top);
    const HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, 200, 200, 50, 50, top);
    Clear();
    hl::Click(60, 70);
    hl::Click(210, 210);
    Pump();
    const auto down = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].hwnd, child);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 20);
    EXPECT_EQ(down[1].hwnd, top) << "a disabled child leaves the click to its parent";
    (void)disabled;
}

TEST_F(Input, ClickOutsideAnOpenPopupReachesTheWindowUnderTheMouse)
{
    const HWND form = Make(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    const HWND other = Make(WS_POPUP | WS_VISIBLE, 500, 0, 100, 100);
    SetActiveWindow(form);
    const HWND popup = Make(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, form, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    // The popup's own loop: capture, peek the click, close when it is outside,
    // and leave the click in the queue for whoever is under the mouse.
    SetCapture(popup);
    hl::Click(520, 20);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, popup) << "while captured the popup sees the click";
    POINT inPopup = m.pt;
    ScreenToClient(popup, &inPopup);
    EXPECT_EQ(inPopup.x, 470);
    ReleaseCapture();
    DestroyWindow(popup);
    Clear();
    Pump();
    const auto down = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, other);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 20);
    EXPECT_EQ(GetActiveWindow(), other) << "the click activated the window under the mouse";
    EXPECT_EQ(Of(WM_MOUSEACTIVATE).size(), 1u);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskForThem)
{
    const HWND plain = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    const HWND dbl = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, 0, kDblClass);
    Clear();
    struct Case {
        int x;
        int secondX;
        DWORD gapMs;
        UINT second;
    };
    const Case cases[] = {
        {10, 10, 100, WM_LBUTTONDOWN},   // no CS_DBLCLKS
        {210, 210, 100, WM_LBUTTONDBLCLK},
        {210, 211, 500, WM_LBUTTONDBLCLK},  // at the time limit, within the square
        {210, 210, 501, WM_LBUTTONDOWN},    // too slow
        {210, 215, 100, WM_LBUTTONDOWN},    // moved too far
    };
    for (const Case& c : cases) {
        Clear();
        hl::AdvanceClock(1000);  // forget the previous case
        hl::Click(c.x, 10);
        hl::AdvanceClock(c.gapMs);
        hl::Click(c.secondX, 10);
        Pump();
        std::vector<UINT> presses;
        for (const auto& r : log_)
            if (r.msg == WM_LBUTTONDOWN || r.msg == WM_LBUTTONDBLCLK)
                presses.push_back(r.msg);
        ASSERT_EQ(presses.size(), 2u) << c.x;
        EXPECT_EQ(presses[0], WM_LBUTTONDOWN) << c.x;
        EXPECT_EQ(presses[1], c.second) << c.x << " " << c.secondX << " " << c.gapMs;
    }
    // A third quick click is a plain press again.
    Clear();
    hl::AdvanceClock(1000);
    hl::Click(210, 10);
    hl::Click(210, 10);
    hl::Click(210, 10);
    Pump();
    EXPECT_EQ(Of(WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 2u);
    (void)plain;
    (void)dbl;
}

TEST_F(Input, KeysGoToTheFocusWithKeyDataAndTranslateToCharacters)
{
    const HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    const HWND edit = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top);
    SetFocus(edit);
    Clear();
    hl::Key(VK_SHIFT, true);
    hl::KeyTap('A');
    hl::Key(VK_SHIFT, false);
    hl::Key('B', true);
    hl::Key('B', true);  // auto-repeat
    hl::Key('B', false);
    Pump();
    const auto chars = Of(WM_CHAR);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('b'));
    EXPECT_EQ(chars[0].hwnd, edit);
    const auto downs = Of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[2].lParam & (1 << 30), 0) << "first press: key was up";
    EXPECT_NE(downs[3].lParam & (1 << 30), 0) << "repeat: key was down";
    const auto ups = Of(WM_KEYUP);
    ASSERT_FALSE(ups.empty());
    EXPECT_NE(static_cast<DWORD>(ups.back().lParam) & 0x80000000u, 0u);
    EXPECT_EQ(GetKeyState('B') & 0x8000, 0);
}

TEST_F(Input, AltKeysAreSystemKeysAndAltAloneAsksForTheMenu)
{
    const HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Clear();
    hl::Key(VK_MENU, true);
    hl::KeyTap('X');
    hl::Key(VK_MENU, false);
    hl::KeyTap(VK_F10);
    Pump();
    EXPECT_EQ(Of(WM_KEYDOWN).size(), 0u);
    EXPECT_EQ(Of(WM_SYSKEYDOWN).size(), 3u);
    ASSERT_EQ(Of(WM_SYSCHAR).size(), 1u);
    EXPECT_EQ(Of(WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('x'));
    EXPECT_NE(Of(WM_SYSKEYDOWN)[1].lParam & (1 << 29), 0) << "context bit: Alt held";
    // Alt+X asks for the menu with the letter; plain F10 without it.
    const auto commands = Of(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam & 0xFFF0, SC_KEYMENU);
    EXPECT_EQ(commands[0].lParam, 'x');
    EXPECT_EQ(commands[1].wParam & 0xFFF0, SC_KEYMENU);
    EXPECT_EQ(commands[1].lParam, 0);
    (void)w;
}

TEST_F(Input, TextOutsideTheAnsiCodePageArrivesAsACompositionResult)
{
    const HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    std::u16string composed;
    answers_[w] = [&](HWND h, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_IME_COMPOSITION && (lParam & GCS_RESULTSTR)) {
            const HIMC imc = ImmGetContext(h);
            const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
            composed.resize(static_cast<std::size_t>(bytes) / 2);
            ImmGetCompositionStringW(imc, GCS_RESULTSTR, composed.data(), static_cast<DWORD>(bytes));
            ImmReleaseContext(h, imc);
            return 0;
        }
        return std::nullopt;
    };
    Clear();
    hl::Text("\xC3\xA9\xD0\x96\xD0\xB4\xE2\x82\xAC");  // é Ж д €
    Pump();
    std::vector<std::string> seen;
    for (const auto& r : log_)
        if (r.msg == WM_CHAR || r.msg == WM_IME_STARTCOMPOSITION || r.msg == WM_IME_COMPOSITION ||
            r.msg == WM_IME_ENDCOMPOSITION)
            seen.push_back(vls::test::MessageName(r.msg));
    EXPECT_EQ(seen, (std::vector<std::string>{"CHAR", "IME_START", "IME_COMPOSITION", "IME_END", "CHAR"}));
    EXPECT_EQ(Of(WM_CHAR)[0].wParam, 0xE9u);
    EXPECT_EQ(Of(WM_CHAR)[1].wParam, 0x80u) << "the euro sign is in code page 1252";
    EXPECT_EQ(composed, u"\u0416\u0434");
}

TEST_F(Input, MouseLeaveIsPostedWhenTheMouseLeavesATrackedWindow)
{
    const HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    const HWND b = Make(WS_POPUP | WS_VISIBLE, 100, 0, 100, 100);
    hl::MouseMove(50, 50);
    Pump();
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = a;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Clear();
    hl::MouseMove(60, 50);
    Pump();
    EXPECT_TRUE(Of(WM_MOUSELEAVE).empty());
    hl::MouseMove(150, 50);
    Pump();
    ASSERT_EQ(Of(WM_MOUSELEAVE).size(), 1u);
    EXPECT_EQ(Of(WM_MOUSELEAVE)[0].hwnd, a);
    (void)b;
}

TEST_F(Input, ADisabledOwnerSwallowsClicksWhileItsModalPopupIsUp)
{
    const HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    const HWND dialog = Make(WS_POPUP | WS_VISIBLE, 400, 0, 100, 100, owner);
    EnableWindow(owner, FALSE);
    Clear();
    hl::Click(10, 10);
    Pump();
    EXPECT_TRUE(Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(GetActiveWindow(), dialog);
    EnableWindow(owner, TRUE);
    hl::Click(10, 10);
    Pump();
    EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
}

// Under a modal box its disabled owner and every window inside it take no
// input of any kind, the children included (a menu bar or a status bar is a
// child of the owner); a press there brings the box back to the front and
// gives it the keys, also after the user turned to another program, whether
// the box is owned by that window or (as a form of the class library is) by
// none.
TEST_F(Input, ADisabledOwnerAndEverythingInItTakeNoInputAndAPressBringsTheBoxBack)
{
    struct Case {
        const char* name;
        std::function<void()> send;
        bool press;
    };
    const Case cases[] = {
        {"left press on a child", [] { hl::Click(60, 60); }, true},
        {"right press on a child", [] { hl::Click(60, 60, MouseButton::Right); }, true},
        {"middle press on the owner", [] { hl::Click(250, 250, MouseButton::Middle); }, true},
        {"wheel over a child", [] {
             hl::MouseMove(60, 60);
             hl::MouseWheel(120);
         }, false},
        {"key", [] { hl::KeyTap(VK_DOWN); }, false},
        {"alt and a letter", [] {
             hl::Key(VK_MENU, true);
             hl::KeyTap('F');
             hl::Key(VK_MENU, false);
         }, false},
        {"typed text", [] { hl::Text("x"); }, false},
    };
    const UINT input[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP,
                          WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_MOUSEWHEEL, WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
                          WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR, WM_CONTEXTMENU, WM_IME_STARTCOMPOSITION};
    for (const bool owned : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (owned ? ", owned box" : ", box of no owner"));
            const HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
            const HWND child = Make(WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, owner);
            hl::DesktopFocus(owner, true);  // the user is back from the other program
            Pump();
            SetFocus(child);
            // The box is made before it shows: until then the owner, though
            // disabled, is still the active window.
            const HWND box = Make(WS_POPUP, 400, 0, 100, 100, owned ? owner : nullptr);
            EnableWindow(owner, FALSE);
            ASSERT_EQ(GetActiveWindow(), owner);
            Clear();
            c.send();
            Pump();
            for (const UINT msg : input)
                EXPECT_TRUE(Of(msg).empty()) << MessageName(msg) << " reached the disabled owner before its box showed";

            ShowWindow(box, SW_SHOW);
            SetActiveWindow(box);
            // The user turns to another program, whose window the owner's lies over.
            hl::DesktopFocus(box, false);
            Pump();
            ASSERT_EQ(GetActiveWindow(), nullptr);
            SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            Clear();
            c.send();
            Pump();
            for (const UINT msg : input)
                EXPECT_TRUE(Of(msg).empty()) << MessageName(msg) << " reached the disabled owner under its box";
            if (c.press) {
                EXPECT_EQ(GetActiveWindow(), box) << "the press did not bring the box back";
                EXPECT_EQ(GetTopWindow(nullptr), box) << "the box is not in front";
                EXPECT_EQ(GetFocus(), box);
            } else {
                EXPECT_EQ(GetActiveWindow(), nullptr) << "input with no press activated a window";
            }
            DestroyWindow(box);
            DestroyWindow(owner);
        }
    }
}

TEST_F(Input, CaptureSendsEveryMouseMessageToTheCapturingWindowInItsCoordinates)
{
    const HWND a = Make(WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    Make(WS_POPUP | WS_VISIBLE, 300, 300, 50, 50);
    SetCapture(a);
    Clear();
    hl::Click(310, 320);
    Pump();
    const auto down = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, a);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 210);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 220);
    hl::Click(10, 10);  // over the desktop: still ours, with negative coordinates
    Pump();
    EXPECT_EQ(GET_X_LPARAM(Of(WM_LBUTTONDOWN).back().lParam), -90);
}

TEST_F(Input, HoverIsPostedAfterTheMouseRestsLongEnough)
{
    const HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    hl::MouseMove(50, 50);
    Pump();
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = w;
    tme.dwHoverTime = 100;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Clear();
    hl::AdvanceClock(60);
    hl::MouseMove(51, 50);  // a small move does not restart the wait
    hl::AdvanceClock(40);
    Pump();
    ASSERT_EQ(Of(WM_MOUSEHOVER).size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(Of(WM_MOUSEHOVER)[0].lParam), 51);
    hl::AdvanceClock(500);
    Pump();
    EXPECT_EQ(Of(WM_MOUSEHOVER).size(), 1u) << "once per request";
}

// The caption's move loop puts the window where the pointer is, whatever
// the number of motions the desktop reported on the way; each row starts
// where the one before left the window, and a click moves nothing.
TEST_F(Input, DraggingTheCaptionMovesTheWindowWithThePointer)
{
    const HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    struct Row {
        int dx, dy, motions;
    };
    for (const Row row : {Row{30, 40, 1}, Row{-50, 20, 2}, Row{70, -30, 10}, Row{0, 0, 0}, Row{5, -5, 1}}) {
        SCOPED_TRACE(std::to_string(row.motions) + " motions");
        hl::AdvanceClock(1000);  // no double click with the row before
        RECT before{};
        GetWindowRect(w, &before);
        const POINT press{before.left + 100, before.top + 10};  // in the caption
        hl::MouseMove(press.x, press.y);
        hl::MouseButton(MouseButton::Left, true);
        for (int i = 1; i <= row.motions; ++i)
            hl::MouseMove(press.x + row.dx * i / row.motions, press.y + row.dy * i / row.motions);
        hl::MouseButton(MouseButton::Left, false);
        Pump();
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, before.left + row.dx);
        EXPECT_EQ(r.top, before.top + row.dy);
        EXPECT_EQ(r.right - r.left, 200);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    EXPECT_FALSE(Of(WM_EXITSIZEMOVE).empty());
}

TEST_F(Input, RightClicksAndTheMenuKeyAskForTheContextMenuUpTheChain)
{
    const HWND top = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    const HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    SetFocus(child);
    Clear();
    hl::Click(120, 130, MouseButton::Right);
    hl::KeyTap(VK_APPS);
    Pump();
    const auto menus = Of(WM_CONTEXTMENU);
    // Each request reaches the child and then, by default, its parent.
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0].hwnd, child);
    EXPECT_EQ(menus[1].hwnd, top);
    EXPECT_EQ(reinterpret_cast<HWND>(menus[1].wParam), child);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), 120);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), 130);
    EXPECT_EQ(menus[2].lParam, -1) << "from the keyboard";
}

// Once the desktop gave the keyboard to another program, the program's own
// calls take nothing back (a popup closed by that loss hands its keys to a
// window of ours that the user left); the user's press on one of our windows,
// or the desktop focusing one, makes the calls work again.
TEST_F(Input, TheProgramTakesNoKeysBackFromAnotherProgramUntilTheUserReturns)
{
    const HWND form = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    const HWND other = Make(WS_POPUP | WS_VISIBLE, 400, 0, 100, 100);
    const HWND control = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, form);
    SetFocus(control);
    ASSERT_EQ(GetActiveWindow(), form);
    struct Way {
        const char* name;
        std::function<void()> comeBack;
    };
    const Way ways[] = {
        {"press", [] { hl::Click(200, 200); }},
        {"desktop focus", [&] { hl::DesktopFocus(form, true); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        hl::DesktopFocus(form, false);
        Pump();
        ASSERT_EQ(GetActiveWindow(), nullptr);
        EXPECT_EQ(SetFocus(control), nullptr);
        EXPECT_EQ(SetActiveWindow(other), nullptr);
        EXPECT_EQ(GetActiveWindow(), nullptr) << "the program took the keys back on its own";
        EXPECT_EQ(GetFocus(), nullptr);
        way.comeBack();
        Pump();
        EXPECT_EQ(GetActiveWindow(), form);
        SetFocus(control);
        EXPECT_EQ(GetFocus(), control);
    }
}

// A chord means what the keys held when its last key went down, however
// quickly and in whatever order the keys are let go: a key macro lets go of
// Shift before F10, a user the other way round.
TEST_F(Input, KeyChordsAreDecidedOnTheirOwnPressNotOnTheRelease)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> keys;
        int contextMenus;
        int menuModes;
    };
    const Case cases[] = {
        {"shift+f10 held", {{VK_SHIFT, true}, {VK_F10, true}, {VK_F10, false}, {VK_SHIFT, false}}, 1, 0},
        {"shift+f10 quick", {{VK_SHIFT, true}, {VK_F10, true}, {VK_SHIFT, false}, {VK_F10, false}}, 1, 0},
        {"f10 alone", {{VK_F10, true}, {VK_F10, false}}, 0, 1},
        {"f10 then shift before its release", {{VK_F10, true}, {VK_SHIFT, true}, {VK_F10, false}, {VK_SHIFT, false}}, 0, 0},
        {"alt alone", {{VK_MENU, true}, {VK_MENU, false}}, 0, 1},
        {"menu key", {{VK_APPS, true}, {VK_APPS, false}}, 1, 0},
    };
    const HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
    answers_[w] = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_SYSCOMMAND || msg == WM_CONTEXTMENU)
            return 0;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        for (const auto& [vk, down] : c.keys)
            hl::Key(vk, down);
        Pump();
        int menuModes = 0;
        for (const Received& r : Of(WM_SYSCOMMAND))
            menuModes += (r.wParam & 0xFFF0) == SC_KEYMENU;
        EXPECT_EQ(static_cast<int>(Of(WM_CONTEXTMENU).size()), c.contextMenus);
        EXPECT_EQ(menuModes, c.menuModes);
    }
}
