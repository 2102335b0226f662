/*
 * Turns backend input events into window messages. RouteInput passes each event by kind to a
 * mouse, key or text router, which fills a MSG and returns whether there is one to deliver; remove
 * decides whether shared state (key arrays, click pairing, hover tracking) changes or is only
 * peeked. Mouse events go to the capture window, or to the window found by asking the desktop's
 * children with WM_NCHITTEST; key and text events go to the focus window, else the active one. The
 * exported functions read the same key arrays, queue synthetic key events, turn key-downs into
 * characters and arm the tracking that NoteMouseOver and CheckHover later fire.
 */
#include "platform/win32/imm32/imm.h"
#include "platform/user/ansi_codepage.h"
#include "platform/user/user_state.h"

#include <cstdlib>

namespace vls::user {
namespace {

// A null window with HTNOWHERE means no window took the point.
struct HitResult {
    Window* window = nullptr;
    LRESULT hit = HTNOWHERE;
};

// Tests pt against the screen rectangle, then against the region if there is one, in
// window-relative coordinates: a rectangle at left 100, top 50 and pt (130, 60) test region point
// (30, 10).
bool Inside(const Window* w, POINT pt)
{
    const RECT r = ScreenWindowRect(w);
    if (!PtInRect(&r, pt))
        return false;
    return !w->region || PtInRegion(w->region, pt.x - r.left, pt.y - r.top);
}

// Finds the window under pt among `list` (front to back), asking each
// candidate with WM_NCHITTEST; HTTRANSPARENT passes the point on to the
// windows behind.
HitResult HitAmong(const std::vector<HWND>& list, POINT pt, bool topLevel)
{
    // Iterates a copy because handlers run by the nested tests and WM_NCHITTEST can alter the
    // list.
    const std::vector<HWND> copy = list;
    for (const HWND h : copy) {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || MinimizedAway(w) || !Inside(w, pt))
            continue;
        if (!topLevel && (w->style & WS_DISABLED))
            continue;  // disabled children leave the input to their parent
        // A disabled top-level window is decided before its children are
        // asked: none of them takes the click.
        if (topLevel && (w->style & WS_DISABLED))
            return {w, HTERROR};
        // Children are asked first, and only when the point lies in the client area; a child hit
        // wins over the parent.
        const RECT client = ScreenClientRect(w);
        if (!w->children.empty() && PtInRect(&client, pt)) {
            const HitResult inner = HitAmong(w->children, pt, false);
            if (inner.window)
                return inner;
        }
        // Looks the handle up again after the nested messages, so a window destroyed meanwhile is
        // skipped instead of used.
        if (!(w = Find(h)))
            continue;
        // Coordinates are packed as 16-bit words, so negative screen positions travel as their low
        // words.
        const LRESULT hit = Send(w, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        if (hit == HTTRANSPARENT)
            continue;
        if (!(w = Find(h)))
            continue;
        return {w, hit};
    }
    // Empty when no window in the list took the point.
    return {};
}

// Builds the MK_ flags from the pressed bit of the synchronous key array, so they match the
// messages removed so far, not the live device.
WPARAM MouseKeyFlags(const State& s)
{
    WPARAM flags = 0;
    if (s.syncKeys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (s.syncKeys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (s.syncKeys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (s.syncKeys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (s.syncKeys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

int ButtonVk(backend::MouseButton b)
{
    // Any button other than Left and Right counts as the middle one.
    return b == backend::MouseButton::Left ? VK_LBUTTON : b == backend::MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

UINT ButtonDownMessage(backend::MouseButton b)
{
    // Down messages only; RouteMouse adds one for the matching up message.
    return b == backend::MouseButton::Left ? WM_LBUTTONDOWN : b == backend::MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}

void EndMouseTracking(State& s)
{
    if (!s.trackWindow)
        return;
    // Tracking is cleared before posting, so a later call finds nothing to end; the leave is
    // posted only when TME_LEAVE was asked for.
    const HWND h = s.trackWindow;
    const bool nonClient = (s.trackFlags & TME_NONCLIENT) != 0;
    s.trackWindow = nullptr;
    s.hoverArmed = false;
    if (s.trackFlags & TME_LEAVE)
        Post(h, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

void NoteMouseOver(State& s, HWND target, LRESULT hit, POINT pt, DWORD time)
{
    if (s.trackWindow) {
        const bool nonClient = (s.trackFlags & TME_NONCLIENT) != 0;
        // Tracking holds while the mouse stays on the tracked window in the tracked area: client
        // for plain tracking, non-client with TME_NONCLIENT.
        const bool stillOver = target == s.trackWindow && ((hit == HTCLIENT) != nonClient);
        if (!stillOver)
            EndMouseTracking(s);
        else if (std::abs(pt.x - s.hoverPos.x) > 2 || std::abs(pt.y - s.hoverPos.y) > 2) {
            s.hoverPos = pt;
            s.hoverStart = time;
        }
    }
    // Recorded even with no target, so TrackMouseEvent can tell where the mouse is.
    s.mouseWindow = target;
    s.mouseHit = hit;
}

bool RouteMouse(const InputEvent& in, MSG& out, bool remove)
{
    State& s = Get();
    const backend::Event& e = in.event;
    const POINT pt{e.x, e.y};
    // The wheel goes to the focus window, else the active one, not to the window under the cursor;
    // the delta is the signed high word of wParam, and lParam keeps screen coordinates.
    if (e.kind == backend::EventKind::MouseWheel) {
        Window* target = Find(s.focus) ? Find(s.focus) : Find(s.active);
        if (!target || RefusesInput(target))
            return false;
        out = MSG{target->handle, WM_MOUSEWHEEL,
                  MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(s)), static_cast<WORD>(static_cast<SHORT>(e.wheel))),
                  MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), in.time, pt};
        return true;
    }

    Window* target = nullptr;
    LRESULT hit = HTCLIENT;
    // A capture window takes every mouse event as a client hit, without hit testing.
    if (Window* c = Find(s.capture); c && !RefusesInput(c)) {
        target = c;
    } else {
        const HitResult r = HitAmong(Find(s.desktop)->children, pt, true);
        target = r.window;
        hit = r.hit;
    }

    const bool isButton = e.kind == backend::EventKind::MouseButton;
    const int vk = isButton ? ButtonVk(e.button) : 0;
    UINT msg = WM_MOUSEMOVE;
    if (isButton)
        msg = ButtonDownMessage(e.button) + (e.down ? 0 : 1);

    // Button state changes only on removal, so a peek leaves GetKeyState unchanged.
    if (remove && isButton) {
        s.syncKeys[vk] = e.down ? 0x80 : 0;
    }
    // Only moves update hover tracking.
    if (remove && !isButton)
        NoteMouseOver(s, target ? target->handle : nullptr, hit, pt, in.time);
    // No window, or a hit nowhere without capture, gives no message.
    if (!target || (hit == HTNOWHERE && !s.capture))
        return false;
    const HWND hwnd = target->handle;

    if (hit == HTERROR) {
        // A disabled window (one under a modal loop) swallows the click; a
        // press there brings the box that holds it to the front.
        if (remove) {
            // WM_SETCURSOR carries HTERROR and the mouse message; the window is looked up again
            // because its handler may have destroyed it.
            Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(msg)));
            if (isButton && e.down && (target = Find(hwnd)))
                BringModalBoxForward(target);
        }
        return false;
    }

    // Double clicks pair a press with the previous one on the same window.
    if (isButton && e.down) {
        // The pairing area is the double-click rectangle centred on the first press, half its
        // width and half its height each way.
        const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        const int cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Same button, same window, within GetDoubleClickTime (500 ms) and inside that rectangle.
        const bool pairs = s.lastClickMsg == msg && s.lastClickWindow == hwnd &&
                           in.time - s.lastClickTime <= GetDoubleClickTime() &&
                           std::abs(pt.x - s.lastClickPos.x) <= cx && std::abs(pt.y - s.lastClickPos.y) <= cy;
        // Non-client presses always pair; client presses pair only when the class has CS_DBLCLKS.
        const bool classWants = hit != HTCLIENT || (target->cls && (target->cls->style & CS_DBLCLKS));
        if (remove) {
            if (pairs && classWants) {
                // A paired press resets lastClickMsg, so a third press starts a new pair instead
                // of making another double click.
                s.lastClickMsg = 0;
            } else {
                s.lastClickMsg = msg;
                s.lastClickWindow = hwnd;
                s.lastClickTime = in.time;
                s.lastClickPos = pt;
            }
        }
        // Down plus two is the double-click message, e.g. WM_LBUTTONDOWN to WM_LBUTTONDBLCLK.
        if (pairs && classWants)
            msg += 2;
    }

    // WM_SETCURSOR and WM_MOUSEACTIVATE report this client message id even when a non-client
    // message is delivered.
    const UINT clientMsg = msg;
    if (hit != HTCLIENT && !s.capture) {
        // Non-client messages sit the same distance from the client ones as WM_NCMOUSEMOVE from
        // WM_MOUSEMOVE, so WM_LBUTTONDBLCLK maps to WM_NCLBUTTONDBLCLK; wParam holds the hit code
        // and lParam screen coordinates.
        out = MSG{hwnd, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                  MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), in.time, pt};
    } else {
        // Client messages, everything under capture included, are relative to the client origin:
        // origin (200,100) and pt (250,130) give (50,30).
        POINT local = pt;
        const POINT origin = ClientOriginOnScreen(target);
        local.x -= origin.x;
        local.y -= origin.y;
        out = MSG{hwnd, msg, MouseKeyFlags(s), MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)), in.time, pt};
        // While peeking, syncKeys still holds the state before this event, so the button's flag is
        // patched in or out by hand.
        if (!remove && isButton) {
            // The flags describe the state after this message.
            if (e.down)
                out.wParam |= vk == VK_LBUTTON ? MK_LBUTTON : vk == VK_RBUTTON ? MK_RBUTTON : MK_MBUTTON;
            else
                out.wParam &= ~(vk == VK_LBUTTON ? MK_LBUTTON : vk == VK_RBUTTON ? MK_RBUTTON : MK_MBUTTON);
        }
    }
    // A peek stops here, with no cursor, activation or other side effects.
    if (!remove)
        return true;

    // WM_SETCURSOR goes out only without capture.
    if (!s.capture) {
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
             MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
        if (!(target = Find(hwnd)))
            return false;
    }
    if (isButton && e.down && !s.capture) {
        // Every press on a window other than the active one asks it, also
        // inside the active top-level window: an MDI child activates itself
        // on this message, and only the click tells it.
        Window* top = TopLevelOf(target);
        if (top && hwnd != s.active) {
            const LRESULT how = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
            top = Find(top->handle) ? top : nullptr;
            // Activates only for MA_ACTIVATE or MA_ACTIVATEANDEAT, and not when top is already
            // active or has WS_EX_NOACTIVATE.
            if (top && top->handle != s.active && (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) &&
                !(top->exStyle & WS_EX_NOACTIVATE))
                ActivateWindow(top, WA_CLICKACTIVE);
            // The eat answers swallow the click whether or not activation happened.
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT)
                return false;
        }
        // The press is dropped if the target went away during activation.
        if (!Find(hwnd))
            return false;
    }
    return true;
}

// Builds the keystroke lParam: repeat count 1, scan code in bits 16-23, extended in 24, Alt in 29,
// previous state in 30, transition in 31; a first press of scan 0x1E without Alt gives 0x001E0001.
LPARAM KeyData(const State& s, const backend::Event& e, bool wasDown, bool alt)
{
    DWORD data = 1;
    data |= static_cast<DWORD>(e.scan & 0xFF) << 16;
    if (e.extended)
        data |= 1u << 24;
    if (alt)
        data |= 1u << 29;
    // Bit 30 is set for repeats and for every release.
    if (wasDown || !e.down)
        data |= 1u << 30;
    if (!e.down)
        data |= 1u << 31;
    (void)s;
    return static_cast<LPARAM>(data);
}

bool RouteKey(const InputEvent& in, MSG& out, bool remove)
{
    State& s = Get();
    const backend::Event& e = in.event;
    // Masked to a byte, the range used to index the key arrays.
    const int vk = e.vk & 0xFF;
    const bool wasDown = (s.syncKeys[vk] & 0x80) != 0;
    if (remove) {
        if (e.down) {
            // The toggle bit flips only on a fresh press, not on auto-repeat, so Caps Lock toggles
            // once per press.
            if (!wasDown)
                s.syncKeys[vk] ^= 0x01;
            s.syncKeys[vk] |= 0x80;
        } else {
            s.syncKeys[vk] &= ~0x80;
        }
        // Only a repeated press of the same key keeps menuKeyAlone; any other press clears it.
        if (e.down && (static_cast<UINT>(vk) != s.menuKeyAlone || !wasDown))
            s.menuKeyAlone = 0;
    }
    // Alt counts as held for the Alt key itself.
    const bool alt = vk == VK_MENU || (s.syncKeys[VK_MENU] & 0x80) != 0;
    const bool ctrl = (s.syncKeys[VK_CONTROL] & 0x80) != 0;
    Window* target = Find(s.focus);
    const bool noFocus = !target;
    if (!target)
        target = Find(s.active);
    if (!target || RefusesInput(target))
        return false;
    // System messages come when no window has focus, when Alt is down without Ctrl, or for F10;
    // Ctrl+Alt+X gives WM_KEYDOWN.
    const bool sys = noFocus || (alt && !ctrl) || vk == VK_F10;
    const UINT msg = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // pt is the last known cursor position, not a position from the event.
    out = MSG{target->handle, msg, static_cast<WPARAM>(vk), KeyData(s, e, wasDown, alt), in.time, s.cursorPos};
    if (remove && e.down) {
        // Saved for TranslateMessage, which prefers the desktop's text for this key over its own
        // table.
        s.lastKeyText = e.text;
        s.lastKeyVk = static_cast<UINT>(vk);
    }
    return true;
}

// Typed text: characters of the ANSI code page arrive as WM_CHAR, the rest
// through an input-method composition.
bool RouteText(const InputEvent& in, MSG& out, bool remove)
{
    State& s = Get();
    Window* target = Find(s.focus) ? Find(s.focus) : Find(s.active);
    if (!target || RefusesInput(target))
        return false;
    const std::u16string text = Utf8ToUtf16(in.event.text);
    // Text that converts to nothing gives no message.
    if (text.empty())
        return false;
    if (!remove) {
        const int ansi = UnicodeToAnsi(text[0]);
        // A peek shows only the first character: its ANSI byte as WM_CHAR, or
        // WM_IME_STARTCOMPOSITION when it has none.
        out = MSG{target->handle, ansi >= 0 ? WM_CHAR : WM_IME_STARTCOMPOSITION, static_cast<WPARAM>(ansi >= 0 ? ansi : 0), 1,
                  in.time, s.cursorPos};
        return true;
    }
    // On removal the whole text is posted and false is returned, so the caller gets the messages
    // from the queue instead of from out.
    PostTypedText(target->handle, text);
    return false;
}

}  // namespace

// Posts each ANSI character as WM_CHAR and each run of other characters as one composition, in
// order: "a", two characters outside the code page, then "b" give WM_CHAR, one two-character
// composition, WM_CHAR.
void PostTypedText(HWND hwnd, const std::u16string& text)
{
    std::u16string pending;
    const auto flush = [&] {
        if (pending.empty())
            return;
        // The result string is stored before posting so the WM_IME_COMPOSITION handler can read
        // it; wParam carries only the first character.
        ImmSetResultString(hwnd, pending);
        Post(hwnd, WM_IME_STARTCOMPOSITION, 0, 0);
        Post(hwnd, WM_IME_COMPOSITION, pending[0], GCS_RESULTSTR);
        Post(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
        pending.clear();
    };
    for (const char16_t c : text) {
        const int ansi = UnicodeToAnsi(c);
        if (ansi >= 0) {
            // Flushing first keeps earlier composed characters ahead of this one.
            flush();
            Post(hwnd, WM_CHAR, static_cast<WPARAM>(ansi), 1);
        } else {
            pending.push_back(c);
        }
    }
    // Flushes a trailing run.
    flush();
}

bool RouteInput(const InputEvent& in, MSG& out, bool remove)
{
    // Returns true only when out holds a message to deliver; other event kinds are dropped.
    switch (in.event.kind) {
    case backend::EventKind::MouseMove:
    case backend::EventKind::MouseButton:
    case backend::EventKind::MouseWheel:
        return RouteMouse(in, out, remove);
    case backend::EventKind::Key:
        return RouteKey(in, out, remove);
    case backend::EventKind::Text:
        return RouteText(in, out, remove);
    default:
        return false;
    }
}

void CheckHover(DWORD now)
{
    State& s = Get();
    // Fires one hover per arming, once the cursor has rested hoverTime ms since hoverStart;
    // unsigned subtraction keeps the comparison right across a tick wraparound.
    if (!s.trackWindow || !(s.trackFlags & TME_HOVER) || !s.hoverArmed)
        return;
    if (now - s.hoverStart < s.hoverTime)
        return;
    // Disarmed before posting, so it fires once until TrackMouseEvent arms it again.
    s.hoverArmed = false;
    Window* w = Find(s.trackWindow);
    if (!w)
        return;
    POINT local = s.cursorPos;
    const POINT origin = ClientOriginOnScreen(w);
    local.x -= origin.x;
    local.y -= origin.y;
    const bool nonClient = (s.trackFlags & TME_NONCLIENT) != 0;
    // Non-client hover carries the hit code and screen coordinates; client hover carries the MK_
    // flags and client coordinates.
    Post(s.trackWindow, nonClient ? WM_NCMOUSEHOVER : WM_MOUSEHOVER, nonClient ? static_cast<WPARAM>(s.mouseHit) : MouseKeyFlags(s),
         nonClient ? MAKELPARAM(static_cast<WORD>(s.cursorPos.x), static_cast<WORD>(s.cursorPos.y))
                   : MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
}

}  // namespace vls::user

using namespace vls::user;

namespace {

// The character a key gives on the US layout, the one our virtual keys follow.
int KeyCharacter(UINT vk, bool shift, bool caps, bool ctrl)
{
    // Letters with Ctrl give control codes 1-26 ('C' gives 3); otherwise a letter is upper case
    // when exactly one of Shift and Caps Lock is on.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return static_cast<int>(vk - 'A' + 1);
        return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
    }
    // With Ctrl, other keys give only these control codes, else 0.
    if (ctrl)
        return vk == VK_BACK ? 0x7F : vk == VK_RETURN ? 0x0A : vk == VK_ESCAPE ? 0x1B : vk == VK_SPACE ? ' ' : 0;
    if (vk >= '0' && vk <= '9')
        return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return static_cast<int>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    // 0 means the key types nothing.
    default: return 0;
    }
}

}  // namespace

BOOL TranslateMessage(const MSG* msg)
{
    // Only key-down messages make characters; TRUE means something was posted.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    State& s = Get();
    const bool sys = msg->message == WM_SYSKEYDOWN;
    const UINT vk = static_cast<UINT>(msg->wParam);
    const bool ctrl = (s.syncKeys[VK_CONTROL] & 0x80) != 0;
    const bool alt = (s.syncKeys[VK_MENU] & 0x80) != 0;
    // The desktop's text is used only for the key whose down was removed last, and not with Ctrl
    // or Alt; clearing it keeps the same key-down from posting it twice.
    if (vk == s.lastKeyVk && !s.lastKeyText.empty() && !ctrl && !alt) {
        // The desktop knows the real layout: prefer what it typed.
        PostTypedText(msg->hwnd, Utf8ToUtf16(s.lastKeyText));
        s.lastKeyText.clear();
        return TRUE;
    }
    // Caps Lock is read from its toggle bit, Shift and Ctrl from the pressed bit; Ctrl together
    // with Alt counts as no Ctrl.
    const int c = KeyCharacter(vk, (s.syncKeys[VK_SHIFT] & 0x80) != 0, (s.syncKeys[VK_CAPITAL] & 0x01) != 0, ctrl && !alt);
    if (c == 0)
        return FALSE;
    // WM_SYSCHAR answers a system key-down; the key's lParam is passed on.
    Post(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c), msg->lParam);
    return TRUE;
}

SHORT GetKeyState(int virtKey)
{
    const BYTE v = Get().syncKeys[virtKey & 0xFF];
    // Pressed sets the high bit and toggled the low bit, from the synchronous array: Caps Lock
    // held and on gives 0x8001.
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int virtKey)
{
    // Pumps the backend first so the asynchronous array is current; only the pressed bit is
    // reported, never a toggle.
    PumpBackend();
    return static_cast<SHORT>((Get().asyncKeys[virtKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(PBYTE state)
{
    if (!state)
        return FALSE;
    // Copies the whole synchronous array, as seen by the messages removed so far.
    std::copy(std::begin(Get().syncKeys), std::end(Get().syncKeys), state);
    return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    switch (mapType) {
    case MAPVK_VK_TO_CHAR: {
        // Unshifted character with letters upper-cased; 0 for keys that type nothing.
        const int c = KeyCharacter(code, false, false, false);
        return (c >= 'a' && c <= 'z') ? static_cast<UINT>(c - 'a' + 'A') : static_cast<UINT>(c);
    }
    // Other mapping types give 0.
    default: return 0;
    }
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR)
{
    State& s = Get();
    vls::backend::Event e;
    e.kind = vls::backend::EventKind::Key;
    e.vk = vk;
    e.scan = scan;
    e.extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
    e.down = !(flags & KEYEVENTF_KEYUP);
    // The async state changes at once, the sync state only when RouteKey removes the queued event.
    s.asyncKeys[vk] = e.down ? 0x80 : 0;
    // Queued with the backend's clock, like a real event.
    s.input.push_back(InputEvent{e, s.backend->NowMs()});
}

// Also the double-click interval used by RouteMouse.
UINT GetDoubleClickTime() { return 500; }

BOOL SwapMouseButton(BOOL) { return FALSE; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    State& s = Get();
    if (!track)
        return FALSE;
    // TME_QUERY reports the current tracking and changes nothing.
    if (track->dwFlags & TME_QUERY) {
        track->hwndTrack = s.trackWindow;
        track->dwFlags = s.trackWindow ? s.trackFlags : 0;
        track->dwHoverTime = s.hoverTime;
        return TRUE;
    }
    if (track->dwFlags & TME_CANCEL) {
        // Cancelling acts only on the tracked window: it clears the named hover and leave flags
        // and stops tracking when neither is left.
        if (s.trackWindow == track->hwndTrack) {
            s.trackFlags &= ~(track->dwFlags & (TME_HOVER | TME_LEAVE));
            if (!(s.trackFlags & (TME_HOVER | TME_LEAVE)))
                s.trackWindow = nullptr;
        }
        return TRUE;
    }
    // An unknown window fails.
    if (!Find(track->hwndTrack))
        return FALSE;
    const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
    // Asking while the mouse is already elsewhere gets the leave at once.
    if (s.mouseWindow != track->hwndTrack || ((s.mouseHit == HTCLIENT) == nonClient)) {
        if (track->dwFlags & TME_LEAVE)
            Post(track->hwndTrack, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // Tracking a new window drops the old window's flags without posting its leave.
    if (s.trackWindow != track->hwndTrack)
        s.trackFlags = 0;
    s.trackWindow = track->hwndTrack;
    s.trackFlags |= track->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
    if (track->dwFlags & TME_HOVER) {
        // HOVER_DEFAULT means 400 ms.
        s.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        // Timing starts now at the cursor's position; NoteMouseOver restarts it on moves.
        s.hoverStart = s.backend->NowMs();
        s.hoverPos = s.cursorPos;
        s.hoverArmed = true;
    }
    return TRUE;
}
