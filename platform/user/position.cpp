/*
 * Places, sizes, stacks and shows windows, and keeps each top-level window's native window in
 * step. SetWindowPos is the hub: it fills a WINDOWPOS, lets the window change it, asks
 * WM_NCCALCSIZE for the client area, stores both rectangles, restacks the parent's child list,
 * updates the surface and native window, invalidates what changed, activates, and finally sends
 * WM_WINDOWPOSCHANGED. ShowWindow, MoveWindow, BringWindowToTop and the placement calls are built
 * on it. rect and client are kept in the parent's client coordinates, and the child list order is
 * the z-order with the front first. Places the desktop reports are queued by NoteDesktopPlace and
 * applied later by TakeDesktopPlaces.
 */
#include "platform/user/ansi_codepage.h"
#include "platform/user/user_state.h"

#include <algorithm>

namespace vls::user {
namespace {

// Flags the original adds to WINDOWPOS when the client area kept its size or place.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The window is taken out of its parent's list, and its topmost flag is set or cleared, but only
// among desktop children. It then goes back in. HWND_BOTTOM puts it at the end. HWND_TOP, TOPMOST
// and NOTOPMOST put it at the very front when it is topmost or not on the desktop, else just after
// the topmost run. Any other handle puts it right after that sibling, or at the front when that
// sibling is not in the list. For desktop [T1 topmost, A, B], moving B to HWND_TOP gives [T1, B,
// A].
void MoveInZOrder(Window* w, HWND after)
{
    Window* parent = Find(w->parent);
    if (!parent)
        return;
    auto& list = parent->children;
    std::erase(list, w->handle);
    const bool desktop = IsDesktop(parent);
    if (after == HWND_TOPMOST && desktop)
        w->exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST && desktop)
        w->exStyle &= ~WS_EX_TOPMOST;
    // The first place after the leading run of topmost windows. This applies on the desktop only;
    // elsewhere it is the front of the list.
    auto firstOrdinary = [&] {
        auto pos = list.begin();
        if (desktop)
            while (pos != list.end() && Find(*pos) && (Find(*pos)->exStyle & WS_EX_TOPMOST))
                ++pos;
        return pos;
    };
    if (after == HWND_BOTTOM) {
        list.push_back(w->handle);
        return;
    }
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list.insert((w->exStyle & WS_EX_TOPMOST) || !desktop ? list.begin() : firstOrdinary(), w->handle);
        return;
    }
    auto it = std::find(list.begin(), list.end(), after);
    if (it == list.end())
        list.insert(list.begin(), w->handle);
    else
        list.insert(it + 1, w->handle);
}

// A window minimized on a desktop that keeps no minimized windows stays on
// the screen, where the user can bring it back: as a caption in a row along
// the work area's bottom, from the left, in the first place no other such
// window takes.
void MinimizeInPlace(Window* w)
{
    // The rectangle is kept in beforeMinimized so that a restore from here can return to it.
    w->beforeMinimized = w->rect;
    w->minimizedInPlace = true;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int width = GetSystemMetrics(SM_CXMINIMIZED);
    const int height = GetSystemMetrics(SM_CYMINIMIZED);
    // A slot is taken when a visible window minimized in place, other than this one, overlaps its
    // horizontal span.
    const auto taken = [&](int left) {
        for (const HWND h : Find(Get().desktop)->children)
            if (const Window* o = Find(h); o && o != w && o->minimizedInPlace && (o->style & WS_VISIBLE) &&
                                           o->rect.left < left + width && o->rect.right > left)
                return true;
        return false;
    };
    // Steps one caption width at a time while the slot is taken, stopping at the last slot that
    // still fits. With a work area from 0 to 1000 and a width of 160, the slots are 0, 160, …,
    // 800; when all are taken, the window lands on 800 over another one.
    int left = work.left;
    while (taken(left) && left + 2 * width <= work.right)
        left += width;
    SetWindowPos(w->handle, nullptr, left, work.bottom - height, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Only top-level windows have native windows. The native window is made the first time the window
// is visible. After that, each call moves it to the window's rectangle (at least 1x1), shows or
// hides it when WS_VISIBLE differs from what the backend was last told, and minimizes or restores
// it to follow MinimizedAway.
void SyncNative(Window* top)
{
    State& s = Get();
    if (!IsTopLevel(top))
        return;
    const bool wantShown = (top->style & WS_VISIBLE) != 0;
    if (!top->native && wantShown) {
        backend::NativeWindowDesc desc;
        desc.tag = top->handle;
        desc.title = AnsiToUtf8(top->text);
        desc.x = top->rect.left;
        desc.y = top->rect.top;
        desc.width = std::max(1, Width(top->rect));
        desc.height = std::max(1, Height(top->rect));
        desc.topmost = (top->exStyle & WS_EX_TOPMOST) != 0;
        // A window with an owner is made as a tool window, just like one with WS_EX_TOOLWINDOW.
        desc.toolWindow = (top->exStyle & WS_EX_TOOLWINDOW) != 0 || top->owner != nullptr;
        top->native = s.backend->CreateNativeWindow(desc);
        ApplyShape(top);
    }
    if (!top->native)
        return;
    s.backend->MoveNativeWindow(top->native, top->rect.left, top->rect.top, std::max(1, Width(top->rect)),
                                std::max(1, Height(top->rect)));
    if (wantShown != top->nativeShown) {
        if (!wantShown)
            HandDesktopKeysBack(top);
        // Whether showing activates follows shownInactive, which SetWindowPos sets from
        // SWP_NOACTIVATE or WS_EX_NOACTIVATE.
        s.backend->ShowNativeWindow(top->native, wantShown, !top->shownInactive);
        top->nativeShown = wantShown;
        // A newly shown native window gets its surface marked dirty, so the next PresentDirty
        // sends its pixels.
        if (wantShown)
            top->surfaceDirty = true;
    }
    const bool nativeMinimized = MinimizedAway(top);
    // The native minimize state is only sent while the window is shown; a hidden window keeps its
    // last reported state until it is shown again.
    if (wantShown && nativeMinimized != top->nativeMinimized) {
        s.backend->MinimizeNativeWindow(top->native, nativeMinimized);
        top->nativeMinimized = nativeMinimized;
    }
}

// Keeps one entry per window: a later place for the same window replaces the earlier one where it
// stands in the queue, so only the newest place is applied.
void NoteDesktopPlace(HWND top, const RECT& place)
{
    auto& places = Get().desktopPlaces;
    for (auto& [hwnd, rect] : places) {
        if (hwnd == top) {
            rect = place;
            return;
        }
    }
    places.emplace_back(top, place);
}

namespace {

// Another program moved or sized one of our windows: what was opened over
// it would stay behind. The capture holder (a menu's loop, whose capture a
// menu bar inside the moved window itself holds) and the active window,
// when it is another one (an open drop-down list), are told to leave their
// modes, as the desktop tells a program when it takes over.
void CancelModesAfterOutsideMove(HWND moved)
{
    State& s = Get();
    if (Window* c = Find(s.capture))
        Send(c, WM_CANCELMODE, 0, 0);
    if (Window* a = Find(s.active); a && a->handle != moved)
        Send(a, WM_CANCELMODE, 0, 0);
}

}  // namespace

// Entries are taken from the front one at a time instead of iterating, because SetWindowPos and
// WM_CANCELMODE run handlers that may note further places; those are handled in the same loop.
void TakeDesktopPlaces()
{
    State& s = Get();
    while (!s.desktopPlaces.empty()) {
        const auto [hwnd, place] = s.desktopPlaces.front();
        s.desktopPlaces.erase(s.desktopPlaces.begin());
        const Window* w = Find(hwnd);
        // A window the desktop holds minimized, or hidden, is nowhere the
        // user can see: its place there is not the window's.
        if (!w || !IsTopLevel(w) || !(w->style & WS_VISIBLE) || MinimizedAway(w) || EqualRect(&w->rect, &place))
            continue;
        // SWP_NOMOVE and SWP_NOSIZE mark the parts that did not change, so the
        // WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED handlers see which part did.
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (place.left == w->rect.left && place.top == w->rect.top)
            flags |= SWP_NOMOVE;
        if (Width(place) == Width(w->rect) && Height(place) == Height(w->rect))
            flags |= SWP_NOSIZE;
        SetWindowPos(hwnd, nullptr, place.left, place.top, Width(place), Height(place), flags);
        // Reached only for a visible window whose place really changed; the others were skipped
        // above.
        CancelModesAfterOutsideMove(hwnd);
    }
}

// Shrinks a window rectangle to its client rectangle. The frame is thick, dialog or border, in
// that order of preference. The caption is added only when both bits of WS_CAPTION are set, and is
// small for tool windows. Then edges and scroll bars follow. The result never has negative width
// or height. With SM_CXFRAME 4 and SM_CYCAPTION 20, a thick-framed captioned window {0,0,200,100}
// gives {4,24,196,96}.
void DefaultNcCalcSize(const Window* w, RECT& r)
{
    const DWORD style = w->style;
    const DWORD ex = w->exStyle;
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    InflateRect(&r, -frame, -frame);
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (ex & WS_EX_CLIENTEDGE)
        InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    if (ex & WS_EX_STATICEDGE)
        InflateRect(&r, -1, -1);
    if (style & WS_VSCROLL)
        r.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
}

// pt is in screen coordinates. Outside the window the result is HTNOWHERE, and inside the client
// area HTCLIENT. Then the frame, the caption and its buttons, and the scroll bars are tried in
// turn; anything else in the window is HTBORDER.
LRESULT DefaultNcHitTest(Window* w, POINT pt)
{
    const RECT rect = ScreenWindowRect(w);
    if (!PtInRect(&rect, pt))
        return HTNOWHERE;
    const RECT client = ScreenClientRect(w);
    if (PtInRect(&client, pt))
        return HTCLIENT;
    const DWORD style = w->style;
    // On a thick frame, the outer SM_CXFRAME band gives a side, and a point within SM_CXSIZE of
    // that side's end gives the corner code.
    if (style & WS_THICKFRAME) {
        const int f = GetSystemMetrics(SM_CXFRAME);
        const int corner = GetSystemMetrics(SM_CXSIZE);
        const bool left = pt.x < rect.left + f;
        const bool right = pt.x >= rect.right - f;
        const bool top = pt.y < rect.top + f;
        const bool bottom = pt.y >= rect.bottom - f;
        const bool nearLeft = pt.x < rect.left + corner;
        const bool nearRight = pt.x >= rect.right - corner;
        const bool nearTop = pt.y < rect.top + corner;
        const bool nearBottom = pt.y >= rect.bottom - corner;
        if (top)
            return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
        if (right)
            return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    if ((style & WS_CAPTION) == WS_CAPTION) {
        RECT inner = rect;
        RECT frameOnly = rect;
        // A copy without caption, scroll bars and edges yields the rectangle inside the frame
        // alone, whose top is where the caption band starts.
        Window probe = *w;
        probe.style &= ~(WS_CAPTION | WS_VSCROLL | WS_HSCROLL);
        probe.exStyle &= ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
        DefaultNcCalcSize(&probe, frameOnly);
        inner = frameOnly;
        const int captionH = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
        if (pt.y >= inner.top && pt.y < inner.top + captionH && pt.x >= inner.left && pt.x < inner.right) {
            const int button = GetSystemMetrics(SM_CXSIZE);
            // Buttons are taken from the right. With SM_CXSIZE 20 and inner.right 500: 480–499 is
            // close; with a minimize or maximize box, 460–479 is maximize and 440–459 is minimize.
            // The system menu sits at the left edge except on tool windows.
            int right = inner.right;
            if (style & WS_SYSMENU) {
                if (pt.x >= right - button)
                    return HTCLOSE;
                right -= button;
                if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                    if (pt.x >= right - button)
                        return HTMAXBUTTON;
                    right -= button;
                    if (pt.x >= right - button)
                        return HTMINBUTTON;
                }
                if (!(w->exStyle & WS_EX_TOOLWINDOW) && pt.x < inner.left + button)
                    return HTSYSMENU;
            }
            return HTCAPTION;
        }
    }
    // The scroll bars lie just outside the client's right or bottom edge, along its span.
    if (style & WS_VSCROLL) {
        if (pt.x >= client.right && pt.x < client.right + GetSystemMetrics(SM_CXVSCROLL) && pt.y >= client.top &&
            pt.y < client.bottom)
            return HTVSCROLL;
    }
    if (style & WS_HSCROLL) {
        if (pt.y >= client.bottom && pt.y < client.bottom + GetSystemMetrics(SM_CYHSCROLL) && pt.x >= client.left &&
            pt.x < client.right)
            return HTHSCROLL;
    }
    return HTBORDER;
}

}  // namespace vls::user

using namespace vls::user;

// Returns FALSE for unknown handles and for the desktop, and when the window is destroyed during
// WM_WINDOWPOSCHANGING or WM_NCCALCSIZE. Once the rectangles are stored it returns TRUE, even if
// later messages destroy the window. The window is looked up again after every sent message for
// that reason.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    State& s = Get();
    Window* w = Find(hwnd);
    if (!w || IsDesktop(w))
        return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // NOMOVE and NOSIZE put in the current position or size, so the WM_WINDOWPOSCHANGING handler
    // sees real values.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = Width(w->rect);
        wp.cy = Height(w->rect);
    }
    // Show and hide flags that would not change visibility are dropped, so invalidation,
    // activation and ActivateOtherThan below run only on a real change.
    if ((flags & SWP_SHOWWINDOW) && wasVisible)
        wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !wasVisible)
        wp.flags &= ~SWP_HIDEWINDOW;
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = Find(hwnd)))
            return FALSE;
    }
    // Sizes are clamped at zero after the handler had its chance to change them.
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    const RECT oldRect = w->rect;
    const RECT oldClient = w->client;
    const RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);
    RECT newClient = oldClient;
    // Sent only when something changed or the frame was declared changed. rgrc[0] goes in as the
    // new window rectangle and comes back as the new client rectangle, both in the parent's client
    // coordinates.
    if (moved || sized || (wp.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newRect;
        params.rgrc[1] = oldRect;
        params.rgrc[2] = oldClient;
        params.lppos = &wp;
        Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (!(w = Find(hwnd)))
            return FALSE;
        newClient = params.rgrc[0];
    }
    w->rect = newRect;
    w->client = newClient;
    if (Width(newClient) == Width(oldClient) && Height(newClient) == Height(oldClient))
        wp.flags |= kNoClientSize;
    if (newClient.left == oldClient.left && newClient.top == oldClient.top)
        wp.flags |= kNoClientMove;
    bool restacked = false;
    // Restacking counts only when the order of the parent's list really changed; this decides
    // below whether the spot is drawn again in the parent.
    if (!(wp.flags & SWP_NOZORDER)) {
        const Window* parent = Find(w->parent);
        const std::vector<HWND> before = parent ? parent->children : std::vector<HWND>{};
        MoveInZOrder(w, wp.hwndInsertAfter);
        restacked = parent && parent->children != before;
    }
    // shownInactive is read by SyncNative when it shows the native window.
    if (wp.flags & SWP_SHOWWINDOW) {
        w->style |= WS_VISIBLE;
        w->shownInactive = (wp.flags & SWP_NOACTIVATE) || (w->exStyle & WS_EX_NOACTIVATE);
    }
    if (wp.flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    const bool visible = (w->style & WS_VISIBLE) != 0;

    // A top-level window gets its surface resized or made, its native window synced, and is raised
    // natively when brought to the top or made topmost.
    if (IsTopLevel(w)) {
        if (sized || !w->surface)
            ResizeSurface(w);
        SyncNative(w);
        if (w->native && visible && !(wp.flags & SWP_NOZORDER) && (wp.hwndInsertAfter == HWND_TOP || wp.hwndInsertAfter == HWND_TOPMOST))
            s.backend->RaiseNativeWindow(w->native);
    }
    if (!(wp.flags & SWP_NOREDRAW)) {
        // The window is invalidated whole (erase, children, frame) when it is visible and was
        // sized, shown or frame-changed, or when a child moved. A moved top-level window keeps its
        // surface pixels.
        if (visible && (sized || (wp.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || (moved && !IsTopLevel(w))))
            InvalidateWindow(w, nullptr, true, true, true);
        // For a child that moved, was sized or was hidden while it was or is visible, its old
        // rectangle is invalidated in the parent, including the frames of the siblings there.
        if (!IsTopLevel(w) && (moved || sized || (wp.flags & SWP_HIDEWINDOW)) && (wasVisible || visible)) {
            // Uncover what the window left behind in its parent.
            if (Window* p = Find(w->parent)) {
                RECT behind = oldRect;  // parent client coordinates already
                InvalidateWindow(p, &behind, true, true, false, true);
            }
        }
        if (!IsTopLevel(w) && restacked && visible) {
            // A child raised over its siblings, or put below them, shows
            // what the other covered: all of the window and its siblings,
            // frames included, are drawn again where it lies.
            if (Window* p = Find(w->parent)) {
                RECT place = w->rect;
                InvalidateWindow(p, &place, true, true, false, true);
            }
        }
    }
    // Activates a top-level window only when it is visible, enabled, not minimized, not already
    // active, not asked to stay inactive, and keysElsewhere is false.
    if (IsTopLevel(w) && visible && !(wp.flags & SWP_NOACTIVATE) && !(w->exStyle & WS_EX_NOACTIVATE) &&
        !(w->style & WS_DISABLED) && !w->minimized && s.active != hwnd && !s.keysElsewhere) {
        ActivateWindow(w, WA_ACTIVE);
        if (!(w = Find(hwnd)))
            return TRUE;
    }
    // Carries the final flags, kNoClientSize and kNoClientMove included.
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(w = Find(hwnd)))
        return TRUE;
    // Hiding the active top-level window passes activation on, after the change has been
    // announced.
    if ((wp.flags & SWP_HIDEWINDOW) && IsTopLevel(w) && s.active == hwnd)
        ActivateOtherThan(w);
    return TRUE;
}

// Returns whether the window was visible before, and FALSE for unknown handles and the desktop.
// The default flags keep the position and size; a child also gets no activation or restacking from
// them.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    State& s = Get();
    Window* w = Find(hwnd);
    if (!w || IsDesktop(w))
        return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool child = !IsTopLevel(w);
    UINT flags = SWP_NOMOVE | SWP_NOSIZE;
    if (child)
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;

    switch (cmd) {
    // WM_SHOWWINDOW FALSE is sent before hiding; an already hidden window gets nothing and FALSE.
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        Send(w, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!wasVisible)
            Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = Find(hwnd)))
            return wasVisible;
        // normalRect is saved only from a normal window, so a maximized one keeps its size to
        // restore to. WS_VISIBLE is set directly rather than through SetWindowPos.
        if (!w->minimized) {
            if (!w->maximized)
                w->normalRect = w->rect;
            w->minimized = true;
            w->style |= WS_MINIMIZE | WS_VISIBLE;
            // A window the desktop minimized itself stays with the desktop.
            if (!child && !w->nativeMinimized && !s.backend->MinimizesWindows())
                MinimizeInPlace(w);
            if (!(w = Find(hwnd)))
                return wasVisible;
            SyncNative(w);
            Send(w, WM_SIZE, SIZE_MINIMIZED, 0);
            // Minimizing the active window passes activation on.
            if (s.active == hwnd && (w = Find(hwnd)))
                ActivateOtherThan(w);
        }
        return wasVisible;
    case SW_MAXIMIZE: {
        if (!wasVisible)
            Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = Find(hwnd)))
            return wasVisible;
        // Maximizing fills the work area for a top-level window and the parent's client area for a
        // child. normalRect is saved only from a normal window.
        if (!w->maximized && !w->minimized)
            w->normalRect = w->rect;
        w->minimized = false;
        w->minimizedInPlace = false;
        w->maximized = true;
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        RECT area{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        // The parent's client rectangle starts at 0,0, which is the coordinate space of the
        // child's own rect.
        if (child)
            GetClientRect(w->parent, &area);
        SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | (child ? SWP_NOACTIVATE : 0));
        if ((w = Find(hwnd)))
            Send(w, WM_SIZE, SIZE_MAXIMIZED,
                 MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left), static_cast<WORD>(w->client.bottom - w->client.top)));
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        // A window maximized and then minimized keeps maximized (restoreSize false) and returns to
        // beforeMinimized when it was minimized in place. Any other case clears both states and
        // goes back to normalRect.
        if (w->minimized || w->maximized) {
            const bool wasMinimized = w->minimized;
            const bool wasInPlace = w->minimizedInPlace;
            w->minimized = false;
            w->minimizedInPlace = false;
            const bool restoreSize = !wasMinimized || !w->maximized;
            if (restoreSize)
                w->maximized = false;
            w->style &= ~(WS_MINIMIZE | (restoreSize ? WS_MAXIMIZE : 0));
            if (!wasVisible)
                Send(w, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = Find(hwnd)))
                return wasVisible;
            const RECT r = restoreSize ? w->normalRect : w->beforeMinimized;
            if (wasInPlace) {
                // Back from its caption's size: the size comes as a plain one
                // first (a self-drawn frame takes no size from a frame change),
                // then the frame is worked out anew for the restored style.
                SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
                SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_NOZORDER | SWP_FRAMECHANGED);
            } else if (restoreSize) {
                SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_SHOWWINDOW | SWP_FRAMECHANGED | (child ? SWP_NOACTIVATE : 0));
            } else
                SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
            // SyncNative runs again now that minimized is cleared, and the whole window is
            // invalidated before WM_SIZE reports the restored client size.
            if ((w = Find(hwnd))) {
                SyncNative(w);
                InvalidateWindow(w, nullptr, true, true, true);
                Send(w, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left), static_cast<WORD>(w->client.bottom - w->client.top)));
            }
            return wasVisible;
        }
        // A window neither minimized nor maximized is shown just like with SW_SHOW.
        [[fallthrough]];
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        if (!wasVisible) {
            Send(w, WM_SHOWWINDOW, TRUE, 0);
            if (!Find(hwnd))
                return wasVisible;
        }
        // SW_SHOWNA also leaves the z-order alone; SW_SHOWNOACTIVATE only skips activation.
        if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE)
            flags |= SWP_NOACTIVATE;
        if (cmd == SW_SHOWNA)
            flags |= SWP_NOZORDER;
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
        return wasVisible;
    // Other commands change nothing and return the earlier visibility.
    default:
        return wasVisible;
    }
}

// Never restacks or activates. repaint FALSE adds SWP_NOREDRAW, which skips all invalidation.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// With no NOACTIVATE flag, raising a top-level window also activates it when SetWindowPos's
// conditions allow.
BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The rectangle is returned in screen coordinates.
BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    const Window* w = Find(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = ScreenWindowRect(w);
    return TRUE;
}

// Returns the client size only, with its origin at 0,0.
BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    const Window* w = Find(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, Width(w->client), Height(w->client)};
    return TRUE;
}

// rcNormalPosition is the saved normalRect while minimized or maximized, else the current
// rectangle. Min and max positions are reported as -1,-1 and flags as 0.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    const Window* w = Find(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED
                         : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    placement->rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
    return TRUE;
}

// While minimized or maximized, the normal rectangle is only stored for a later restore; otherwise
// the window is moved there at once. showCmd is applied afterwards through ShowWindow.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    Window* w = Find(hwnd);
    if (!w || !placement)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    if (w->minimized || w->maximized)
        w->normalRect = r;
    else
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

// Runs DefaultNcCalcSize on a 10000x10000 probe and adds each side's inset. With a 4-pixel thick
// frame and a 20-pixel caption, client {0,0,200,100} becomes {-4,-24,204,104}. The probe must be
// larger than any frame, or the zero clamp in DefaultNcCalcSize would understate the insets. A
// menu adds SM_CYMENU at the top.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    // The frame is the difference between a large window and its client area.
    RECT outer{0, 0, 10000, 10000};
    RECT inner = outer;
    DefaultNcCalcSize(&probe, inner);
    rect->left -= inner.left - outer.left;
    rect->top -= inner.top - outer.top;
    rect->right += outer.right - inner.right;
    rect->bottom += outer.bottom - inner.bottom;
    if (menu)
        rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Shifts by the client origin's screen position.
BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    const Window* w = Find(hwnd);
    if (!w || !point)
        return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    const Window* w = Find(hwnd);
    if (!w || !point)
        return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null or desktop handle stands for the screen, with origin 0,0. Points shift by the difference
// of the two client origins, and the result packs dx in the low word and dy in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0};
    POINT b{0, 0};
    if (from && !IsDesktop(Find(from))) {
        if (!Find(from))
            return 0;
        a = ClientOriginOnScreen(Find(from));
    }
    if (to && !IsDesktop(Find(to))) {
        if (!Find(to))
            return 0;
        b = ClientOriginOnScreen(Find(to));
    }
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

// The window region is in window coordinates, hence the subtraction of the window's screen corner.
bool ContainsOnScreen(const Window* w, POINT pt)
{
    const RECT r = ScreenWindowRect(w);
    if (!PtInRect(&r, pt))
        return false;
    if (w->region)
        return PtInRegion(w->region, pt.x - r.left, pt.y - r.top) != FALSE;
    return true;
}

// Children are tried front to back. The first visible one holding the point wins, and the search
// goes deeper while the point is in its client area. With skipDisabled, a disabled child is passed
// over and one below it can win. Returns null when no child holds the point.
HWND ChildAt(const Window* parent, POINT pt, bool skipDisabled)
{
    for (const HWND c : parent->children) {
        const Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE) || !ContainsOnScreen(cw, pt))
            continue;
        if (skipDisabled && (cw->style & WS_DISABLED))
            continue;
        const RECT client = ScreenClientRect(cw);
        if (PtInRect(&client, pt))
            if (const HWND deeper = ChildAt(cw, pt, skipDisabled))
                return deeper;
        return c;
    }
    return nullptr;
}

}  // namespace

// Top-level windows are tried front to back, skipping hidden and minimized ones. The result is the
// deepest child under the point in a client area, else the top-level window itself for its frame,
// or the desktop when nothing is hit. Disabled children are returned as well.
HWND WindowFromPoint(POINT point)
{
    const Window* desktop = Find(Get().desktop);
    for (const HWND top : desktop->children) {
        const Window* t = Find(top);
        if (!t || !(t->style & WS_VISIBLE) || t->minimized || !ContainsOnScreen(t, point))
            continue;
        const RECT client = ScreenClientRect(t);
        if (PtInRect(&client, point))
            if (const HWND c = ChildAt(t, point, false))
                return c;
        return top;
    }
    return Get().desktop;
}

// point is in the parent's client coordinates. Only direct children are tested, hidden ones
// included. Returns null when the point lies outside the parent's window rectangle, and the parent
// itself when no child holds it.
HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    const Window* p = Find(parent);
    if (!p)
        return nullptr;
    POINT screen = point;
    ClientToScreen(parent, &screen);
    const RECT r = ScreenWindowRect(p);
    if (!PtInRect(&r, screen))
        return nullptr;
    for (const HWND c : p->children) {
        const Window* cw = Find(c);
        if (cw && ContainsOnScreen(cw, screen))
            return c;
    }
    return parent;
}

// The window takes the region: a different previous region is deleted, while the same handle
// passed again is kept. A top-level window's native shape is applied again at once.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    if (w->region && w->region != region)
        DeleteObject(w->region);
    w->region = region;
    if (IsTopLevel(w))
        ApplyShape(w);
    if (redraw)
        InvalidateWindow(w, nullptr, true, true, true);
    return 1;
}

// Copies the window's region into the caller's one; ERROR when there is none.
int GetWindowRgn(HWND hwnd, HRGN region)
{
    const Window* w = Find(hwnd);
    if (!w || !w->region || !region)
        return ERROR;
    return CombineRgn(region, w->region, nullptr, RGN_COPY);
}

BOOL FlashWindow(HWND hwnd, BOOL) { return Find(hwnd) ? FALSE : FALSE; }
