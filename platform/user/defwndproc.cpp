/*
 * Gives windows their default reactions to messages: DefWindowProcA answers what a window
 * procedure passes on, and the helpers above it choose cursors, drag a window by its caption,
 * carry out system commands and copy window text. Many cases forward a message, either to the
 * first non-desktop parent (cursor, mouse activation, context menu, wheel) or to the top-level
 * window (menu keys, Alt+F4). Frame clicks and keys become WM_SYSCOMMAND, which SysCommand turns
 * into showing, closing or the move loop. Since a Send may run code that destroys windows, the
 * Window pointer is looked up again by handle after sends before it is used. Shared State from
 * Get() supplies the active window, capture, key states and menuKeyAlone.
 */
#include "platform/win32/imm32/imm.h"
#include "platform/user/ansi_codepage.h"
#include "platform/user/pointer_drag.h"
#include "platform/user/user_state.h"

#include <algorithm>
#include <cstring>

namespace vls::user {
namespace {

LRESULT SetCursorDefault(Window* w, WPARAM wParam, LPARAM lParam)
{
    // The low word is sign-extended so that negative hit codes such as HTERROR compare correctly.
    // The high word is the mouse message that caused the request.
    const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    const UINT mouseMsg = HIWORD(static_cast<DWORD_PTR>(lParam));
    // A child first lets its parent decide.
    if ((w->style & WS_CHILD) && w->parent) {
        // Only a non-desktop parent is asked; a TRUE answer ends the handling with the parent's
        // cursor.
        if (Window* p = Find(w->parent); p && !IsDesktop(p))
            if (Send(p, WM_SETCURSOR, wParam, lParam))
                return TRUE;
    }
    if (hit == HTERROR) {
        if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN)
            MessageBeep(0);
        return FALSE;
    }
    if (hit == HTCLIENT) {
        // In the client area only the class cursor is used; a class without one leaves the cursor
        // alone and returns FALSE.
        if (w->cls && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    }
    // Sizing borders get the matching double arrow; the caption and any other part get the arrow.
    LPCSTR shape = IDC_ARROW;
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
    }
    SetCursor(LoadCursorA(nullptr, shape));
    return TRUE;
}

// Dragging a window by its caption: a loop of our own that follows the
// mouse until the button comes up.
void MoveLoop(HWND hwnd, POINT start)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    // Begin records the starting point and rectangle; Start later gives that rectangle back for
    // Escape.
    PointerDrag drag;
    drag.Begin(start, w->rect);
    SetCapture(hwnd);
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    MSG msg{};
    // The loop runs only while this window holds the capture, so another window taking it also
    // ends the drag.
    while (GetCapture() == hwnd && GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // A move with the button up: its release went past us.
            if (!(w = Find(hwnd)) || (msg.message == WM_MOUSEMOVE && !(msg.wParam & MK_LBUTTON)))
                break;
            const RECT r = drag.Moved(msg.pt);
            // Only the position changes: size, z-order and activation stay as they are.
            SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (msg.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetWindowPos(hwnd, nullptr, drag.Start().left, drag.Start().top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        if (msg.message == WM_QUIT) {
            // The quit is posted again so that the program's own loop still sees it after this
            // loop ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Every other message reaches its window as it would through the program's own loop.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Capture is released only if this window still holds it, and WM_EXITSIZEMOVE goes only to a
    // window that still exists.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if ((w = Find(hwnd)))
        Send(w, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT SysCommand(Window* w, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = w->handle;
    // The low four bits are masked off: SC_MOVE + HTCAPTION from NcButtonDown reads as SC_MOVE.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE: return Send(w, WM_CLOSE, 0, 0);
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    // lParam carries the screen point of the press, where the drag starts.
    case SC_MOVE: MoveLoop(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    default: return 0;  // no menus of our own: SC_KEYMENU and the rest do nothing
    }
}

LRESULT NcButtonDown(Window* w, WPARAM hit, LPARAM lParam)
{
    const HWND hwnd = w->handle;
    switch (hit) {
    case HTCAPTION:
        // A maximized window is not dragged by its caption.
        if (!(w->maximized))
            return Send(w, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
        return 0;
    case HTCLOSE: return Send(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
    case HTMINBUTTON: return Send(w, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
    // The maximize button toggles, so a zoomed window is restored instead.
    case HTMAXBUTTON: return Send(w, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
    default: return 0;
    }
}

// Copies at most size - 1 bytes and always terminates, returning the count without the terminator.
// For example, 10 bytes of text into a buffer of 4 copy 3 and return 3. A null buffer or zero size
// returns 0.
int TextCopy(const std::string& text, WPARAM size, LPARAM buffer)
{
    if (!buffer || size == 0)
        return 0;
    char* out = reinterpret_cast<char*>(buffer);
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace
}  // namespace vls::user

using namespace vls::user;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    // An unknown handle gets 0 for every message.
    if (!w)
        return 0;
    State& s = Get();
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: {
        // With wParam set, lParam points to NCCALCSIZE_PARAMS and its first rectangle is adjusted;
        // otherwise lParam is the rectangle itself.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (r)
            DefaultNcCalcSize(w, *r);
        return 0;
    }
    case WM_NCHITTEST: return DefaultNcHitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        // The frame is drawn active when this window's top-level window is the active one.
        if (HasClassicFrame(w))
            PaintClassicFrame(w, TopLevelOf(w) && TopLevelOf(w)->handle == s.active);
        return 0;
    case WM_NCACTIVATE:
        // lParam -1: the caller paints the frame itself.
        if (lParam != -1 && HasClassicFrame(w) && IsWindowVisible(hwnd))
            PaintClassicFrame(w, wParam != 0);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        // Nothing is drawn between BeginPaint and EndPaint.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->background : nullptr;
        // With no class brush, the background is left as it is and 0 is returned.
        if (!brush)
            return 0;
        // A class brush may be a system colour index plus one.
        if (reinterpret_cast<ULONG_PTR>(brush) <= COLOR_ENDCOLORS + 1)
            brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<ULONG_PTR>(brush)) - 1);
        RECT rc{};
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: return SysCommand(w, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Only an Alt or F10 press that reached a window, not one a menu's
        // loop took to close its menus, opens the menu when it is let go.
        // Shift+F10 asks for the context menu on F10's own press, with the
        // Shift state that came with it.
        if ((wParam == VK_MENU || wParam == VK_F10) && !(lParam & 0x40000000)) {
            if (wParam == VK_F10 && (s.syncKeys[VK_SHIFT] & 0x80)) {
                Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
                return 0;
            }
            // Remembered so that the matching key-up can open the menu.
            s.menuKeyAlone = static_cast<UINT>(wParam);
        }
        // Bit 13 of the high word is the Alt flag, so Alt+F4 posts a close to the top-level
        // window.
        if (wParam == VK_F4 && (HIWORD(static_cast<DWORD_PTR>(lParam)) & 0x2000)) {
            if (Window* top = TopLevelOf(w))
                Post(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_RBUTTONUP: {
        // A right click asks for the context menu, at the screen position.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // The menu key asks for the context menu of the focus.
        if (wParam == VK_APPS) {
            Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
            return 0;
        }
        // Alt or F10 pressed and released alone asks for the menu.
        if (wParam != 0 && wParam == s.menuKeyAlone) {
            s.menuKeyAlone = 0;
            if (Window* top = TopLevelOf(w))
                Send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt with a character asks the top-level window for its menu with that character; Return,
        // Escape and Tab are left alone.
        if (wParam != VK_RETURN && wParam != VK_ESCAPE && wParam != VK_TAB)
            if (Window* top = TopLevelOf(w))
                Send(top, WM_SYSCOMMAND, SC_KEYMENU, wParam);
        return 0;
    case WM_SETCURSOR: return SetCursorDefault(w, wParam, lParam);
    case WM_MOUSEACTIVATE:
        // A child lets its parent answer first, and any nonzero answer is returned as it is.
        if ((w->style & WS_CHILD) && w->parent) {
            if (Window* p = Find(w->parent); p && !IsDesktop(p))
                if (const LRESULT r = Send(p, WM_MOUSEACTIVATE, wParam, lParam))
                    return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // Activation gives the window the focus, except while it is minimized.
        if (LOWORD(wParam) != WA_INACTIVE && !w->minimized)
            SetFocus(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Each send is skipped when its flag bit is set. The window is looked up again before
        // WM_SIZE because WM_MOVE's handler may have destroyed it.
        if (wp && !(wp->flags & 0x1000))
            Send(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
        if ((w = Find(hwnd)) && wp && !(wp->flags & 0x0800))
            Send(w, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left), static_cast<WORD>(w->client.bottom - w->client.top)));
        return 0;
    }
    case WM_GETMINMAXINFO: return 0;
    case WM_NCLBUTTONDOWN: return NcButtonDown(w, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            return Send(w, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_GETTEXT: return TextCopy(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // A null text sets an empty title.
        w->text = text ? text : "";
        if (IsTopLevel(w)) {
            // Top-level titles go to the desktop in UTF-8, converted from code page 1252.
            if (w->native)
                s.backend->SetNativeTitle(w->native, AnsiToUtf8(w->text));
            AnnounceWindow(w);
        }
        return TRUE;
    }
    case WM_CANCELMODE:
        if (s.capture == hwnd)
            ReleaseCapture();
        return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // Context menus and wheel turns climb to the first non-desktop parent; for a top-level
        // window the default does nothing.
        if ((w->style & WS_CHILD) && w->parent)
            if (Window* p = Find(w->parent); p && !IsDesktop(p))
                return Send(p, msg, wParam, lParam);
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // Edit boxes and list boxes get the window colour, and every other control gets the button
        // face; the returned brush matches the background colour set.
        const bool editLike = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(editLike ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(editLike ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_IME_COMPOSITION:
        if (lParam & GCS_RESULTSTR) {
            const HIMC context = ImmGetContext(hwnd);
            const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
            // The size query answers in bytes, so halving gives UTF-16 units: 6 bytes make 3. A
            // zero or negative answer leaves the string empty and skips the second call.
            std::u16string text(bytes > 0 ? static_cast<std::size_t>(bytes) / 2 : 0, u'\0');
            if (!text.empty())
                ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
            ImmReleaseContext(hwnd, context);
            // Each unit is sent as its own WM_IME_CHAR, and the window is found again each time
            // because a handler may destroy it.
            for (const char16_t c : text)
                if (Window* again = Find(hwnd))
                    Send(again, WM_IME_CHAR, c, 1);
        }
        return 0;
    case WM_IME_CHAR: {
        // An ANSI window gets what its code page can show.
        const int ansi = UnicodeToAnsi(static_cast<char16_t>(wParam));
        // A unit that code page 1252 lacks is posted as '?'.
        Post(hwnd, WM_CHAR, static_cast<WPARAM>(ansi >= 0 ? ansi : '?'), lParam);
        return 0;
    }
    default: return 0;
    }
}
