/*
 * Keeps the shared State's active window, keyboard focus and mouse capture in step with the
 * desktop and with the program's windows. ActivateWindow is where most calls end: it deactivates
 * the old window, reorders the desktop's children, asks the backend to raise and focus the native
 * window, and sends the activation messages. After each send it checks that the window still
 * exists and is still active, since a handler may destroy it or activate another. DesktopFocused,
 * HandDesktopKeysBack and BringModalBoxForward answer the desktop's focus changes.
 * SyncDesktopCapture keeps the backend's pointer grab matched to capture and the mouse buttons.
 */
#include "platform/user/user_control.h"
#include "platform/user/user_state.h"

#include <algorithm>

namespace vls::user {
namespace {

bool Activatable(const Window* w)
{
    // A null window is never activatable.
    return w && IsTopLevel(w) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !MinimizedAway(w) &&
           !w->destroying && !(w->exStyle & WS_EX_NOACTIVATE);
}

// Activation brings a window to the front, with the windows it owns above it.
void RaiseWithOwned(Window* top)
{
    State& s = Get();
    Window* desktop = Find(s.desktop);
    auto& list = desktop->children;
    // The group is the window plus the visible windows it owns directly.
    std::vector<HWND> group{top->handle};
    for (const HWND h : list)
        if (const Window* o = Find(h); o && o->owner == top->handle && (o->style & WS_VISIBLE))
            group.push_back(h);
    // Keep the group's members in their present order, owner last.
    std::vector<HWND> ordered;
    for (const HWND h : list)
        if (h != top->handle && std::find(group.begin(), group.end(), h) != group.end())
            ordered.push_back(h);
    ordered.push_back(top->handle);
    std::erase_if(list, [&](HWND h) { return std::find(group.begin(), group.end(), h) != group.end(); });
    // Members go back in from the back of ordered, each at the front, or for a non-topmost window
    // just behind the topmost ones. For example, with list [T, A, X, B], T topmost and X owning A
    // and B, ordered is [A, B, X]; inserting X, B and A after T gives [T, A, B, X].
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        Window* w = Find(*it);
        auto pos = list.begin();
        if (!(w->exStyle & WS_EX_TOPMOST))
            while (pos != list.end() && Find(*pos) && (Find(*pos)->exStyle & WS_EX_TOPMOST))
                ++pos;
        list.insert(pos, *it);
    }
    if (top->native && top->nativeShown)
        s.backend->RaiseNativeWindow(top->native);
}

void SendActivateApp(BOOL active)
{
    // The list is copied because handlers may change the desktop's children during the sends.
    const std::vector<HWND> tops = Find(Get().desktop)->children;
    for (const HWND h : tops)
        if (Window* w = Find(h))
            Send(w, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
}

}  // namespace

void ActivateWindow(Window* top, WORD how)
{
    State& s = Get();
    // A null window, or the one already active, changes nothing.
    if (!top || s.active == top->handle)
        return;
    const HWND hwnd = top->handle;
    const HWND old = s.active;
    if (Window* o = Find(old)) {
        // The old window is found again between its two messages in case the first destroys it.
        Send(o, WM_NCACTIVATE, FALSE, 0);
        if ((o = Find(old)))
            Send(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o->minimized ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    }
    if (!(top = Find(hwnd)))
        return;
    // The new window is active before any message goes out, so every handler already sees it
    // active.
    s.active = hwnd;
    top->shownInactive = false;
    RaiseWithOwned(top);
    // The desktop's keys follow, also where it would not move them itself
    // (no window manager, or the window that had them went away).
    if (top->native && top->nativeShown)
        s.backend->FocusNativeWindow(top->native);
    // WM_ACTIVATEAPP goes to the top-level windows only when the program had no active window
    // before.
    if (!s.appActive) {
        s.appActive = true;
        SendActivateApp(TRUE);
    }
    if (!(top = Find(hwnd)) || s.active != hwnd)
        return;
    Send(top, WM_NCACTIVATE, TRUE, 0);
    if (!(top = Find(hwnd)) || s.active != hwnd)
        return;
    Send(top, WM_ACTIVATE, MAKEWPARAM(how, top->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
    if (!(top = Find(hwnd)) || s.active != hwnd)
        return;
    // The keyboard follows the active window; a minimized one takes its keys
    // itself, with no control of it focused.
    Window* f = Find(s.focus);
    // A focus already inside this window stays where it is.
    if (!f || TopLevelOf(f) != top)
        SetFocus(top->minimized ? nullptr : hwnd);
}

void Deactivate()
{
    State& s = Get();
    const HWND old = s.active;
    if (Window* o = Find(old)) {
        Send(o, WM_NCACTIVATE, FALSE, 0);
        if ((o = Find(old)))
            Send(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o->minimized ? 1 : 0), 0);
    }
    s.active = nullptr;
    if (s.appActive) {
        s.appActive = false;
        SendActivateApp(FALSE);
    }
    if (s.focus)
        SetFocus(nullptr);
}

void SyncDesktopCapture()
{
    State& s = Get();
    // The high bit of the async state marks a button held down. The backend grabs the pointer only
    // while a window has capture and a button is down, and is called only when that changes.
    const bool buttonDown = (s.asyncKeys[VK_LBUTTON] | s.asyncKeys[VK_RBUTTON] | s.asyncKeys[VK_MBUTTON]) & 0x80;
    const bool want = s.capture && buttonDown;
    if (want != s.desktopCapture) {
        s.desktopCapture = want;
        s.backend->SetCapture(want);
    }
}

void DesktopFocused(Window* top)
{
    State& s = Get();
    // The desktop has handed keys to one of our windows, so keysElsewhere is cleared first.
    s.keysElsewhere = false;
    if (s.active == top->handle)
        return;
    // A window hidden or disabled since it asked for the focus (a closed
    // drop-down list, the owner of a modal box) takes no keys.
    if (!top->shownInactive && Activatable(top)) {
        ActivateWindow(top, WA_ACTIVE);
        return;
    }
    // Otherwise the active window keeps the keys. With none active, the nearest activatable owner,
    // then the quietly shown window itself, is activated.
    Window* keeper = Find(s.active);
    if (!keeper) {
        // The window the popup was opened from takes the keys back.
        for (Window* o = Find(top->owner); o && !keeper; o = Find(o->owner))
            if (Activatable(o))
                keeper = o;
        // A window of its own, shown quietly, takes the keys it was given.
        if (!keeper && top->shownInactive && Activatable(top))
            keeper = top;
        if (keeper)
            ActivateWindow(keeper, WA_ACTIVE);
        return;
    }
    // The desktop's focus goes back to the active window's native window.
    if (keeper->native && keeper->nativeShown)
        s.backend->FocusNativeWindow(keeper->native);
}

void HandDesktopKeysBack(Window* going)
{
    State& s = Get();
    Window* active = Find(s.active);
    // The active window takes the keys back only if the program is active and it is a different,
    // natively shown window.
    if (s.appActive && active && active != going && active->native && active->nativeShown)
        s.backend->FocusNativeWindow(active->native);
}

bool RefusesInput(Window* w)
{
    const Window* top = TopLevelOf(w);
    // A window without a top-level window refuses nothing.
    return top && (top->style & WS_DISABLED);
}

void BringModalBoxForward(Window* refused)
{
    State& s = Get();
    Window* box = nullptr;
    const std::vector<HWND> tops = Find(s.desktop)->children;  // front to back
    for (const HWND h : tops) {
        Window* t = Find(h);
        // The first choice is the frontmost activatable window owned, at any depth, by the refused
        // one. Next comes the active window, then the frontmost activatable non-tool window.
        for (Window* o = t ? Find(t->owner) : nullptr; o && !box; o = Find(o->owner))
            if (o == refused && Activatable(t))
                box = t;
        if (box)
            break;
    }
    if (!box && s.active != refused->handle && Activatable(Find(s.active)))
        box = Find(s.active);
    for (const HWND h : tops) {
        if (box)
            break;
        if (Window* t = Find(h); t != refused && Activatable(t) && !(t->exStyle & WS_EX_TOOLWINDOW))
            box = t;
    }
    if (!box)
        return;
    if (s.active != box->handle) {
        ActivateWindow(box, WA_CLICKACTIVE);
        return;
    }
    // Already ours and active, but the desktop may have put the owner over it.
    RaiseWithOwned(box);
    if (box->native && box->nativeShown)
        s.backend->FocusNativeWindow(box->native);
}

void ActivateOtherThan(Window* w)
{
    State& s = Get();
    // The user is in another program: the window going hands the activation
    // to none of ours (the deactivation under way ends with none active).
    if (s.keysElsewhere) {
        // Only the going window's activation is dropped; another active window stays.
        if (s.active == w->handle)
            s.active = nullptr;
        return;
    }
    Window* next = nullptr;
    // The owner comes first; otherwise the frontmost activatable non-tool window, and with none
    // the program deactivates.
    if (Window* o = Find(w->owner); Activatable(o))
        next = o;
    if (!next) {
        for (const HWND h : Find(s.desktop)->children) {
            Window* t = Find(h);
            if (t != w && Activatable(t) && !(t->exStyle & WS_EX_TOOLWINDOW)) {
                next = t;
                break;
            }
        }
    }
    if (next)
        ActivateWindow(next, WA_ACTIVE);
    else
        Deactivate();
}

}  // namespace vls::user

using namespace vls::user;

HWND SetFocus(HWND hwnd)
{
    State& s = Get();
    const HWND old = s.focus;
    // A null handle clears the focus, tells the old window and returns it.
    if (!hwnd) {
        s.focus = nullptr;
        if (Window* o = Find(old))
            Send(o, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = Find(hwnd);
    // An unknown handle or the desktop returns null and changes nothing.
    if (!w || IsDesktop(w))
        return nullptr;
    if (hwnd == old)
        return old;
    Window* top = TopLevelOf(w);
    // Focusing inside an inactive top-level window first activates it; a disabled one refuses, and
    // so does any while keys are elsewhere.
    if (top && top->handle != s.active) {
        if ((top->style & WS_DISABLED) || s.keysElsewhere)
            return nullptr;
        ActivateWindow(top, WA_ACTIVE);
        if (!Find(hwnd))
            return nullptr;
        if (s.focus == hwnd)
            return old;
    }
    const HWND previous = s.focus;
    // The focus is set before WM_KILLFOCUS, so if the losing window moves it again, WM_SETFOCUS is
    // not sent.
    s.focus = hwnd;
    if (Window* o = Find(previous))
        Send(o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (s.focus != hwnd)
        return previous;  // the old window moved the focus elsewhere
    if ((w = Find(hwnd)))
        Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() { return Get().focus; }

HWND SetActiveWindow(HWND hwnd)
{
    State& s = Get();
    const HWND old = s.active;
    Window* w = Find(hwnd);
    if (!hwnd) {
        Deactivate();
        return old;
    }
    if (!w)
        return nullptr;
    Window* top = TopLevelOf(w);
    // A disabled top-level window fails; while keys are elsewhere, only the window already active
    // succeeds.
    if (!top || (top->style & WS_DISABLED) || (s.keysElsewhere && top->handle != s.active))
        return nullptr;
    ActivateWindow(top, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return Get().active; }

void vls::user::GiveActivationBack(HWND activeBefore, bool boxWasActive)
{
    // Acts only if the box was active, nothing is active now and there was an earlier window; that
    // window must still be visible and enabled.
    if (!boxWasActive || Get().active || !activeBefore)
        return;
    const Window* w = Find(activeBefore);
    if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
        SetActiveWindow(activeBefore);
}

// Also true when the window was already active, where SetActiveWindow may return a null previous
// window.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == hwnd; }

HWND GetForegroundWindow() { return Get().active; }

HWND SetCapture(HWND hwnd)
{
    State& s = Get();
    const HWND old = s.capture;
    // An unknown handle leaves capture as it is and returns the current holder.
    if (!Find(hwnd))
        return old;
    if (old == hwnd)
        return old;
    s.capture = hwnd;
    SyncDesktopCapture();
    // The previous holder is told only after the backend's grab matches the new capture.
    if (Window* o = Find(old))
        Send(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    State& s = Get();
    const HWND old = s.capture;
    // With nothing captured, the call returns TRUE without touching the backend.
    if (!old)
        return TRUE;
    s.capture = nullptr;
    SyncDesktopCapture();
    if (Window* o = Find(old))
        Send(o, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Get().capture; }
