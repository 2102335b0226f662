/*
 * Keeps track of what in each window needs painting, and hands out device contexts that draw into
 * the pixel surface of the window's top-level window. Invalidation grows a window's update
 * rectangle and flags (update, updateErase, internalPaint, frameInvalid) and recurses into the
 * children it overlaps. BeginPaint and UpdateTree use up that state by sending WM_NCPAINT,
 * WM_ERASEBKGND and WM_PAINT. Window DCs come from MakeWindowDC, which sets the origin to the
 * window's place in its top-level surface and clips to a region built from ancestors, siblings,
 * children and window regions. Releasing a DC or ending a paint marks the top-level surface dirty,
 * and PresentDirty later hands dirty surfaces to their native windows through the backend.
 */
#include "platform/gdi/surface.h"
#include "platform/user/user_control.h"
#include "platform/user/user_state.h"

#include <algorithm>
#include <vector>

namespace vls::user {
namespace {

// GetDC and BeginPaint clip by the window's own styles; GetDCEx called with
// its flags clips children only when DCX_CLIPCHILDREN asks for it, which is
// what tracking outlines drawn over a window's children rely on.
constexpr DWORD kDcxUseStyle = 0x00010000;

// w->client is kept in the same parent-relative coordinates as w->rect, so only its size is used
// here: a client of {8,30,208,130} gives {0,0,200,100}.
RECT ClientBounds(const Window* w) { return {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}; }

// Where a window's own top-left corner (window or client) lies in its
// top-level window's surface.
POINT SurfaceOffset(const Window* w, bool client)
{
    // Both corners are taken on the screen and the top-level window's screen corner is subtracted.
    // With the top-level window at screen (100,50) and a child's client origin at (130,90), the
    // result is (30,40); for the top-level window's own window corner it is (0,0).
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    const RECT topRect = ScreenWindowRect(top);
    if (client) {
        const POINT o = ClientOriginOnScreen(w);
        return {o.x - topRect.left, o.y - topRect.top};
    }
    const RECT r = ScreenWindowRect(w);
    return {r.left - topRect.left, r.top - topRect.top};
}

// Moves a rectangle given in the window's own window or client coordinates into surface pixels,
// with the same `client` choice as SurfaceOffset.
RECT ToSurface(const Window* w, RECT r, bool client)
{
    const POINT o = SurfaceOffset(w, client);
    OffsetRect(&r, o.x, o.y);
    return r;
}

// What of a window can be drawn on, in surface pixels: its area cut by every
// ancestor's client area, less its children (when `clipChildren`) and the
// siblings above it (WS_CLIPSIBLINGS), and inside the window regions.
HRGN VisibleRegion(const Window* w, bool client, const RECT* limit, bool clipChildren)
{
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    // The starting area is the whole client area for a client DC, or the whole window rectangle
    // for a window DC, both in surface pixels.
    RECT area = client ? ToSurface(w, ClientBounds(w), true)
                       : ToSurface(w, {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}, false);
    // `limit` is in the DC's own coordinates, so it is mapped with the same `client` choice as the
    // area.
    if (limit) {
        const RECT l = ToSurface(w, *limit, client);
        IntersectRect(&area, &area, &l);
    }
    // Each cut builds a rectangle region, combines it into `rgn` and deletes it at once, so only
    // `rgn` is left. The caller receives it and has to delete it.
    HRGN rgn = CreateRectRgnIndirect(&area);
    const auto cut = [&](const RECT& r, int mode) {
        HRGN piece = CreateRectRgnIndirect(&r);
        CombineRgn(rgn, rgn, piece, mode);
        DeleteObject(piece);
    };
    // Walks up to the top-level window. Each level is clipped to its parent's client area.
    // Siblings listed before `c` in the parent's child list are the ones above it, because the
    // list is the z-order with the front first, so only those are cut away.
    for (const Window* c = w; c && c != top; c = Find(c->parent)) {
        const Window* p = Find(c->parent);
        if (!p)
            break;
        cut(ToSurface(p, ClientBounds(p), true), RGN_AND);
        if (c->style & WS_CLIPSIBLINGS) {
            for (const HWND sib : p->children) {
                if (sib == c->handle)
                    break;
                const Window* sw = Find(sib);
                if (sw && (sw->style & WS_VISIBLE))
                    cut(ToSurface(sw, {0, 0, sw->rect.right - sw->rect.left, sw->rect.bottom - sw->rect.top}, false), RGN_DIFF);
            }
        }
    }
    // Children are cut out only for a client DC; a window DC never leaves out the children that
    // lie over it.
    if (client && clipChildren) {
        for (const HWND ch : w->children) {
            const Window* cw = Find(ch);
            if (cw && (cw->style & WS_VISIBLE))
                cut(ToSurface(cw, {0, 0, cw->rect.right - cw->rect.left, cw->rect.bottom - cw->rect.top}, false), RGN_DIFF);
        }
    }
    // Each window region is in its own window's coordinates, so it is copied (the window keeps its
    // own), moved to surface pixels and intersected. The top-level window's region counts too,
    // which is why the loop breaks after handling `top` rather than before it.
    for (const Window* c = w; c; c = Find(c->parent)) {
        if (c->region) {
            HRGN shaped = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(shaped, c->region, nullptr, RGN_COPY);
            const POINT o = SurfaceOffset(c, false);
            OffsetRgn(shaped, o.x, o.y);
            CombineRgn(rgn, rgn, shaped, RGN_AND);
            DeleteObject(shaped);
        }
        if (c == top)
            break;
    }
    return rgn;
}

// Returns null when there is no top-level window, and makes the surface on first use. `extraClip`
// is in the DC's coordinates and is shifted into surface pixels like the visible region. With
// DCX_INTERSECTRGN only its inside is kept; with DCX_EXCLUDERGN it is cut away; with neither flag
// it is ignored.
HDC MakeWindowDC(Window* w, bool client, const RECT* limit, HRGN extraClip, DWORD flags)
{
    Window* top = TopLevelOf(w);
    if (!top)
        return nullptr;
    if (!top->surface)
        ResizeSurface(top);
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || ((flags & kDcxUseStyle) && (w->style & WS_CLIPCHILDREN));
    HRGN visible = VisibleRegion(w, client, limit, clipChildren);
    if (extraClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        HRGN shifted = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(shifted, extraClip, nullptr, RGN_COPY);
        const POINT o = SurfaceOffset(w, client);
        OffsetRgn(shifted, o.x, o.y);
        CombineRgn(visible, visible, shifted, (flags & DCX_INTERSECTRGN) ? RGN_AND : RGN_DIFF);
        DeleteObject(shifted);
    }
    const HDC dc = gdi::CreateSurfaceDC(top->surface, SurfaceOffset(w, client), visible, w->handle);
    DeleteObject(visible);
    return dc;
}

// An empty `into` simply takes `r`, and an empty `r` changes nothing. Only two non-empty
// rectangles are merged into their bounding box: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
void Union(RECT& into, const RECT& r)
{
    if (IsRectEmpty(&r))
        return;
    if (IsRectEmpty(&into))
        into = r;
    else
        UnionRect(&into, &into, &r);
}

// Depth first, a parent before its children, in child-list order. A hidden or minimized-away
// window hides its whole subtree. The desktop is searched but never returned.
Window* FirstToPaint(Window* w)
{
    if (!w || !(w->style & WS_VISIBLE) || MinimizedAway(w))
        return nullptr;
    if (!IsDesktop(w) && NeedsPaint(w))
        return w;
    for (const HWND c : w->children)
        if (Window* found = FirstToPaint(Find(c)))
            return found;
    return nullptr;
}

// Paints a window and then each of its descendants, synchronously.
void UpdateTree(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    if (NeedsPaint(w)) {
        Send(w, WM_PAINT, 0, 0);
        // The window is looked up again, since the WM_PAINT handler may destroy it. A handler that
        // never called BeginPaint leaves the window still needing paint, so it is validated here;
        // otherwise it would be painted over and over.
        if ((w = Find(hwnd)) && NeedsPaint(w))
            ValidateRect(hwnd, nullptr);
    }
    if (!(w = Find(hwnd)))
        return;
    // The child list is copied because painting a child may create, destroy or restack its
    // siblings.
    const std::vector<HWND> children = w->children;
    for (const HWND c : children)
        UpdateTree(c);
}

}  // namespace

// A window needs painting when it has an update area, an internal paint request or a dirty frame,
// and only while IsWindowVisible reports it shown.
bool NeedsPaint(const Window* w)
{
    return (!IsRectEmpty(&w->update) || w->internalPaint || w->frameInvalid) && IsWindowVisible(w->handle);
}

// The search starts at the desktop, so top-level windows are tried in z-order from the front, each
// before its own children.
Window* FindWindowToPaint() { return FirstToPaint(Find(Get().desktop)); }

// `rect` is in client coordinates and is clipped to the client area. The update area only grows
// through Union, and an erase request, once made, stays until the paint. Each visible child
// overlapped by the area gets the overlapping part, recursively. With hitFrames a child's frame is
// marked dirty as well when the part reaches outside its client area.
void InvalidateWindow(Window* w, const RECT* rect, bool erase, bool children, bool frame, bool hitFrames)
{
    // WM_SETREDRAW FALSE: the window keeps its pixels until redrawing is back on.
    if (!w || IsDesktop(w) || !(w->style & WS_VISIBLE) || !w->redraw)
        return;
    RECT r = ClientBounds(w);
    if (rect)
        IntersectRect(&r, &r, rect);
    if (!IsRectEmpty(&r)) {
        Union(w->update, r);
        w->updateErase = w->updateErase || erase;
    }
    if (frame)
        w->frameInvalid = true;
    if (!children)
        return;
    for (const HWND c : w->children) {
        Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        RECT part{};
        // When a rect was given this is the clipped area, which may be empty; in that case no
        // child is touched.
        const RECT whole = rect ? r : ClientBounds(w);
        if (!IntersectRect(&part, &whole, &cw->rect))
            continue;
        // An uncovered border or caption of a child is drawn again as well.
        RECT inClient{};
        // The part and the child's client rect are both in this window's client coordinates. For
        // part {0,0,50,50} and child client {4,4,96,96}, the intersection {4,4,50,50} differs from
        // the part, so the child's frame is marked.
        const bool framePart = hitFrames && !(IntersectRect(&inClient, &part, &cw->client) && EqualRect(&inClient, &part));
        // Moves the part into the child's client coordinates, with its client origin at 0,0. Any
        // negative remainder over the frame is clipped away by the recursive call.
        OffsetRect(&part, -cw->client.left, -cw->client.top);
        InvalidateWindow(cw, &part, erase, true, frame, hitFrames);
        // The frame is marked only when the child allows redrawing, like the early return in the
        // recursive call.
        if (framePart && cw->redraw)
            cw->frameInvalid = true;
    }
}

// The surface is the size of the top-level window, but at least 1x1, so a zero-sized window still
// has one. It is made or resized only when the size differs, and then the native shape is applied
// again for the new size.
void ResizeSurface(Window* top)
{
    const int width = std::max(1, static_cast<int>(top->rect.right - top->rect.left));
    const int height = std::max(1, static_cast<int>(top->rect.bottom - top->rect.top));
    if (!top->surface)
        top->surface = std::make_shared<gdi::Surface>(width, height);
    else if (top->surface->Width() != width || top->surface->Height() != height)
        top->surface->Resize(width, height);
    ApplyShape(top);
}

// Without a native window nothing happens. With no window region an empty mask is passed.
// Otherwise every region rectangle is filled into a width*height byte mask with 1 for inside,
// clamped to the window, so a region larger than the window stays inside the mask.
void ApplyShape(Window* top)
{
    if (!top->native)
        return;
    State& s = Get();
    const int width = std::max(1, static_cast<int>(top->rect.right - top->rect.left));
    const int height = std::max(1, static_cast<int>(top->rect.bottom - top->rect.top));
    if (!top->region) {
        s.backend->SetNativeShape(top->native, {}, width, height);
        return;
    }
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // The first call only asks for the size and the second fills the buffer, which is at least a
    // header long.
    const DWORD size = GetRegionData(top->region, 0, nullptr);
    std::vector<std::uint8_t> buffer(std::max<DWORD>(size, sizeof(RGNDATAHEADER)));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (size && GetRegionData(top->region, size, data)) {
        // The count is limited to what the buffer holds, so an nCount larger than the data
        // returned reads no further.
        const std::size_t count = std::min<std::size_t>(data->rdh.nCount, (buffer.size() - sizeof(RGNDATAHEADER)) / sizeof(RECT));
        const RECT* rects = reinterpret_cast<const RECT*>(buffer.data() + sizeof(RGNDATAHEADER));
        for (std::size_t i = 0; i < count; ++i) {
            const int x0 = std::clamp(static_cast<int>(rects[i].left), 0, width);
            const int x1 = std::clamp(static_cast<int>(rects[i].right), 0, width);
            const int y0 = std::clamp(static_cast<int>(rects[i].top), 0, height);
            const int y1 = std::clamp(static_cast<int>(rects[i].bottom), 0, height);
            for (int y = y0; y < y1; ++y)
                std::fill(mask.begin() + y * width + x0, mask.begin() + y * width + x1, 1);
        }
    }
    s.backend->SetNativeShape(top->native, mask, width, height);
    // Shaping may have replaced the desktop's window: show the pixels again.
    top->surfaceDirty = true;
}

// Only desktop children, the top-level windows, own surfaces. Each dirty one whose native window
// is shown is presented and its flag is cleared; the others keep the flag until they can be
// presented.
void PresentDirty()
{
    State& s = Get();
    for (const HWND h : Find(s.desktop)->children) {
        Window* w = Find(h);
        if (!w || !w->surfaceDirty || !w->native || !w->nativeShown || !w->surface)
            continue;
        w->surfaceDirty = false;
        s.backend->Present(w->native, w->surface->Pixels(), w->surface->Width(), w->surface->Height(), w->surface->Stride());
    }
}

// Returns the shared surface of the window's top-level window, made on first use. `clientOrigin`
// receives where this window's client origin lies in it.
gdi::SurfacePtr WindowSurface(HWND hwnd, POINT* clientOrigin)
{
    Window* w = Find(hwnd);
    Window* top = TopLevelOf(w);
    if (!top)
        return nullptr;
    if (!top->surface)
        ResizeSurface(top);
    if (clientOrigin)
        *clientOrigin = SurfaceOffset(w, true);
    return top->surface;
}

// Only marks the surface dirty; the pixels reach the screen at the next PresentDirty.
void PresentWindow(HWND hwnd)
{
    if (Window* top = TopLevelOf(Find(hwnd)))
        top->surfaceDirty = true;
}

}  // namespace vls::user

using namespace vls::user;

// The frame is painted first with WM_NCPAINT, and the window is looked up again afterwards. The
// update state is taken and cleared before the DC is made, so anything invalidated while painting
// starts a new update. The DC is clipped to the update rectangle. fErase is TRUE only when erasing
// was asked and WM_ERASEBKGND returned zero.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    Window* w = Find(hwnd);
    if (!w || !paint)
        return nullptr;
    // Paired with ShowCaretAfterPaint in EndPaint.
    HideCaretForPaint(hwnd);
    if (w->frameInvalid) {
        w->frameInvalid = false;
        Send(w, WM_NCPAINT, 1, 0);
        if (!(w = Find(hwnd)))
            return nullptr;
    }
    const RECT update = w->update;
    const bool erase = w->updateErase;
    w->update = {};
    w->updateErase = false;
    w->internalPaint = false;
    *paint = PAINTSTRUCT{};
    const HDC dc = MakeWindowDC(w, true, &update, nullptr, kDcxUseStyle);
    paint->hdc = dc;
    paint->rcPaint = update;
    paint->fErase = FALSE;
    if (erase && dc)
        paint->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

// Deletes the paint DC, marks the top-level surface dirty for the next present, and calls
// ShowCaretAfterPaint, the pair of BeginPaint's HideCaretForPaint.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (paint && paint->hdc)
        DeleteDC(paint->hdc);
    PresentWindow(hwnd);
    ShowCaretAfterPaint(hwnd);
    return TRUE;
}

// A null handle and the desktop both get a display DC rather than a window surface DC. DCX_WINDOW
// asks for the whole window instead of the client area.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    if (!hwnd)
        return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    Window* w = Find(hwnd);
    if (!w)
        return nullptr;
    if (IsDesktop(w))
        return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    return MakeWindowDC(w, !(flags & DCX_WINDOW), nullptr, clip, flags);
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, kDcxUseStyle); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW | kDcxUseStyle); }

// The window to present is the owner recorded in the DC when there is one, else the handle passed
// in.
int ReleaseDC(HWND hwnd, HDC hdc)
{
    if (!hdc)
        return 0;
    const HWND owner = static_cast<HWND>(vls::gdi::GetSurfaceDCOwner(hdc));
    DeleteDC(hdc);
    PresentWindow(owner ? owner : hwnd);
    return 1;
}

// Returns a handle only when the DC was made for a window that still exists.
HWND WindowFromDC(HDC hdc)
{
    const HWND owner = hdc ? static_cast<HWND>(vls::gdi::GetSurfaceDCOwner(hdc)) : nullptr;
    return Find(owner) ? owner : nullptr;
}

// With no window, every top-level window and all of its descendants are invalidated, frames
// included. For one window, children are included unless it has WS_CLIPCHILDREN, and frames are
// left alone.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        // The whole screen: every top-level window.
        for (const HWND h : Find(Get().desktop)->children)
            InvalidateWindow(Find(h), nullptr, erase != FALSE, true, true);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    InvalidateWindow(w, rect, erase != FALSE, !(w->style & WS_CLIPCHILDREN), false);
    return TRUE;
}

// The update area is a rectangle, so a region is widened to its bounding box.
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    if (!region)
        return InvalidateRect(hwnd, nullptr, erase);
    RECT box{};
    GetRgnBox(region, &box);
    return InvalidateRect(hwnd, &box, erase);
}

// A null rect clears every kind of pending paint, the frame included; a rect only trims the update
// rectangle.
BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    if (!rect) {
        w->update = {};
        w->updateErase = false;
        w->internalPaint = false;
        w->frameInvalid = false;
        return TRUE;
    }
    // Update {0,0,100,100} less {0,0,100,40} leaves {0,40,100,100}. A rect in the middle leaves
    // the update as it was, and one that covers it all empties it.
    RECT rest{};
    // The update area is kept as a rectangle: take off what a band covers.
    if (SubtractRect(&rest, &w->update, rect))
        w->update = rest;
    else
        w->update = {};
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    if (!region)
        return ValidateRect(hwnd, nullptr);
    RECT box{};
    GetRgnBox(region, &box);
    return ValidateRect(hwnd, &box);
}

// The erase argument is not used; the result says whether there is an update area.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    const Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update;
    return !IsRectEmpty(&w->update);
}

// The region is set to the update rectangle, and the result is SIMPLEREGION, or NULLREGION when
// the rectangle is empty.
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    const Window* w = Find(hwnd);
    if (!w || !region)
        return ERROR;
    SetRectRgn(region, w->update.left, w->update.top, w->update.right, w->update.bottom);
    return IsRectEmpty(&w->update) ? NULLREGION : SIMPLEREGION;
}

// A null handle stands for the desktop. There, only RDW_INVALIDATE applies: every top-level window
// is invalidated whole, frames included, and the rect and region are ignored. A region is used
// only through its bounding box, and only when no rect is given.
BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN region, UINT flags)
{
    Window* w = hwnd ? Find(hwnd) : Find(Get().desktop);
    if (!w)
        return FALSE;
    RECT box{};
    const RECT* area = update;
    if (!area && region) {
        GetRgnBox(region, &box);
        area = &box;
    }
    // Children are included when asked for with RDW_ALLCHILDREN, or otherwise unless
    // RDW_NOCHILDREN is given or the window clips its children.
    const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (IsDesktop(w)) {
        if (flags & RDW_INVALIDATE)
            for (const HWND h : w->children)
                InvalidateWindow(Find(h), nullptr, (flags & RDW_ERASE) != 0, true, true);
    } else {
        if (flags & RDW_INVALIDATE)
            InvalidateWindow(w, area, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
        if (flags & RDW_VALIDATE) {
            ValidateRect(hwnd, area);
            if (flags & RDW_NOFRAME)
                w->frameInvalid = false;
        }
    }
    // Either "now" flag paints synchronously: every top-level tree for the desktop, else this
    // window's tree. Dirty surfaces are presented afterwards.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (IsDesktop(w)) {
            const std::vector<HWND> tops = w->children;
            for (const HWND h : tops)
                UpdateTree(h);
        } else {
            UpdateTree(hwnd);
        }
        PresentDirty();
    }
    return TRUE;
}

// Paints the window and every descendant that needs it right away, then presents the dirty
// surfaces.
BOOL UpdateWindow(HWND hwnd)
{
    if (!Find(hwnd))
        return FALSE;
    UpdateTree(hwnd);
    PresentDirty();
    return TRUE;
}

// The scroll amounts and rectangles are not used: the window is invalidated whole, with erase, and
// its children too unless it has WS_CLIPCHILDREN.
BOOL ScrollWindow(HWND hwnd, int, int, const RECT*, const RECT*)
{
    return InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }
