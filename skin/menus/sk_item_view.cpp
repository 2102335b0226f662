/*
 * Displays one level of a skinned menu, either a horizontal bar or a vertical drop-down, and runs
 * the modal keyboard and mouse loop while the user moves through it. Layout measures visible
 * children into item rectangles and a content size; Paint draws them, with up and down scroller
 * strips when the root limits how many rows are shown. Track captures the mouse and filters the
 * thread's message queue, sending keys to HandleKey and mouse moves to HandleMouseMove until
 * something clears tracking_. Nested views are linked through parentView_ and childView_, and they
 * hand control to each other by posting key and SK_OPENSUBMENU messages to each other's event
 * hosts. The mouse position they last handled is one static value shared by every view.
 */
#include "skin/menus/sk_item_view.h"

#include <algorithm>

#include "platform/vcl/forms.h"
#include "skin/graphics/sk_canvas.h"
#include "skin/graphics/sk_system.h"
#include "skin/menus/sk_menu_resources.h"

namespace skin {

namespace {

// Pixel height of each of the two scroller strips in a scrolling vertical view; Layout adds two of
// them to the content height.
constexpr int kScrollerHeight = 10;
// Milliseconds between auto-scroll steps while the mouse rests on a scroller.
constexpr UINT kScrollInterval = 100;

bool IsWindowButton(const TSkCustomItem* item) { return item->Kind() >= 1 && item->Kind() <= 4; }

// Converts both corners of a client rectangle of host to screen coordinates.
RECT ToScreen(vcl::TControl* host, RECT r)
{
    const POINT a = host->ClientToScreen(POINT{r.left, r.top});
    const POINT b = host->ClientToScreen(POINT{r.right, r.bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

}  // namespace

VCL_IMPLEMENT_CLASS(TSkItemView, vcl::TComponent, [](auto&) {})

TSkItemView::TSkItemView(vcl::TComponent* owner, TSkCustomItem* root, vcl::TCanvas* canvas, vcl::TControl* sizeHost,
                         vcl::TWinControl* eventHost, TSkOrientation orientation)
    : vcl::TComponent(owner),
      root_(root),
      orientation_(orientation),
      sizeHost_(sizeHost),
      eventHost_(eventHost),
      canvas_(canvas)
{
    // Registers for the root's removal so Notification can clear root_ before anything paints a
    // freed root.
    if (root_)
        root_->FreeNotification(this);
}

// The scroll timer is created without an owner in StartScroll, so the view deletes it here.
TSkItemView::~TSkItemView() { delete scrollTimer_; }

POINT& TSkItemView::LastMousePos()
{
    // Function-local static, so every view and every nested Track loop reads and writes the same
    // position.
    static POINT last{0, 0};
    return last;
}

bool TSkItemView::Scrolling() const { return root_ && root_->Scrolled() && root_->ScrollCount() > 0; }

int TSkItemView::ShownCount() const
{
    if (!root_)
        return 0;
    // Example: Count 20, TopIndex 15, ScrollCount 8 gives min(8, 20 - 15) = 5 shown rows.
    if (Scrolling())
        return std::min(root_->ScrollCount(), root_->Count() - root_->TopIndex());
    return root_->Count();
}

// A view lives across messages while its items may be freed by anyone (a
// rebuilt menu, a freed action's item); it must never paint or hit a freed
// one, so it forgets its root and selected item when they go.
void TSkItemView::Notification(vcl::TComponent* component, vcl::TOperation operation)
{
    vcl::TComponent::Notification(component, operation);
    if (operation != vcl::opRemove || !component)
        return;
    if (component == selected_)
        selected_ = nullptr;
    if (component == root_)
        root_ = nullptr;
}

void TSkItemView::Keep(TSkCustomItem* item)
{
    if (item == selected_)
        return;
    // The root's free notification was set in the constructor, so it is kept when the root itself
    // was selected; removing it would stop root_ from being cleared.
    if (selected_ && selected_ != root_)
        selected_->RemoveFreeNotification(this);
    selected_ = item;
    if (item)
        item->FreeNotification(this);
}

// These hooks have empty bodies here; layout, selection and scrolling call them whenever size,
// position or appearance changes.
void TSkItemView::SetContentSize(SIZE) {}
void TSkItemView::MoveTo(POINT) {}
void TSkItemView::InvalidateAll() {}
void TSkItemView::InvalidateItem(TSkCustomItem*) {}
void TSkItemView::InvalidateScroller(int) {}

void TSkItemView::UpdateActions()
{
    if (!root_)
        return;
    // Only direct children are visited; grandchildren are reached when their own view is shown.
    for (int i = 0; i < root_->Count(); ++i)
        root_->Items(i)->InitiateAction();
}

// -------------------------------------------------------------- layout

void TSkItemView::ComputeRects(TSkCustomItem* asked)
{
    if (!root_ || !asked)
        return;
    if (!asked->Visible()) {
        asked->SetItemRect(RECT{});
        return;
    }
    // Window buttons are placed from the right edge of the size host. Example: width 200, w 16
    // gives kind 1 at 184..200, kind 2 at 168..184, kind 3 at 152..168, and kind 4 at the left.
    if (IsWindowButton(asked)) {
        int w = 0, h = 0;
        asked->MeasureItem(canvas_, this, h, w);
        const int width = sizeHost_ ? sizeHost_->Width() : 0;
        RECT r{};
        switch (asked->Kind()) {
        case 1: r = RECT{width - w, 0, width, h}; break;
        case 2: r = RECT{width - 2 * w, 0, width - w, h}; break;
        case 3: r = RECT{width - 3 * w, 0, width - 2 * w, h}; break;
        default: r = RECT{0, 0, w, h}; break;
        }
        OffsetRect(&r, origin_.x, origin_.y);
        asked->SetItemRect(r);
        return;
    }
    const int top = root_->TopIndex();
    const int n = ShownCount();
    int x = 0, y = 0;
    // Rows are pushed down by one scroller height so the up scroller strip fits above the first
    // shown row.
    const int shift = (Scrolling() && orientation_ == koVertical) ? kScrollerHeight : 0;
    std::vector<TSkCustomItem*> rows;
    for (int i = 0; i < root_->Count(); ++i) {
        TSkCustomItem* child = root_->Items(i);
        // A shown system-icon button takes its place in the row before the
        // titles; the other window buttons sit at the right, after them.
        if (!child->Visible() || (IsWindowButton(child) && (child->Kind() != 4 || orientation_ == koVertical)))
            continue;
        int w = 0, h = 0;
        child->MeasureItem(canvas_, this, h, w);
        if (orientation_ == koVertical) {
            // The width is the maximum over every visible row, shown or not, so the menu keeps the
            // same width while it scrolls.
            x = std::max(x, w);
            // Only rows from TopIndex onward through top + n get a rectangle; y counts only their
            // heights, so the first shown row starts at the origin.
            if (i >= top && i <= top + n) {
                y += h;
                child->SetItemRect(RECT{origin_.x, origin_.y + y - h + shift, origin_.x + x, origin_.y + y + shift});
                rows.push_back(child);
            }
        } else {
            y = std::max(y, h);
            // In a bar, x adds up the widths of all items before and including asked, and only
            // asked gets a rectangle; every other item is measured again when it is asked for
            // itself.
            x += w;
            if (child == asked)
                child->SetItemRect(RECT{origin_.x + x - w, origin_.y, origin_.x + x, origin_.y + h});
        }
    }
    if (orientation_ == koVertical) {
        // Narrower rows are widened to the widest one so their highlights line up.
        for (TSkCustomItem* row : rows) {
            RECT r = row->ItemRect();
            r.right = origin_.x + x;
            row->SetItemRect(r);
        }
    }
}

void TSkItemView::Layout()
{
    if (!root_)
        return;
    const int n = ShownCount();
    if (canvas_ && MenuResources().MenuFont)
        canvas_->Font()->Assign(MenuResources().MenuFont);
    // Clearing every rectangle makes GetItemRect recompute each item lazily through ComputeRects
    // below.
    for (int i = 0; i < root_->Count(); ++i)
        root_->Items(i)->SetItemRect(RECT{});
    // A scrolling vertical view starts two scroller heights tall, one strip above the rows and one
    // below.
    SIZE size{0, (Scrolling() && orientation_ == koVertical) ? 2 * kScrollerHeight : 0};
    const int top = root_->TopIndex();
    for (int i = top; i < std::min(root_->Count(), top + n); ++i) {
        TSkCustomItem* child = root_->Items(i);
        if (!child->Visible())
            continue;
        const RECT r = GetItemRect(child);
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        if (orientation_ == koVertical) {
            size.cx = std::max<LONG>(size.cx, w);
            size.cy += h;
        } else {
            size.cy = std::max<LONG>(size.cy, h);
            // Window buttons sit at fixed positions from the right edge, so they add nothing to
            // the bar's content width.
            if (!IsWindowButton(child))
                size.cx += w;
        }
    }
    SetContentSize(size);
    contentSize_ = size;
}

RECT TSkItemView::GetItemRect(TSkCustomItem* item)
{
    if (!item)
        return RECT{};
    // An empty rectangle means not yet computed, or hidden; a hidden item is computed again and
    // stays empty.
    if (RectIsEmpty(item->ItemRect()))
        ComputeRects(item);
    return item->ItemRect();
}

RECT TSkItemView::GetScrollerRect(int which)
{
    // Uses contentSize_, so the strips are only right after Layout has run for the current
    // TopIndex.
    if (!Scrolling() || orientation_ != koVertical)
        return RECT{};
    if (which == 1)
        return RECT{origin_.x, origin_.y, origin_.x + contentSize_.cx, origin_.y + kScrollerHeight};
    return RECT{origin_.x, origin_.y + contentSize_.cy - kScrollerHeight, origin_.x + contentSize_.cx,
                origin_.y + contentSize_.cy};
}

void TSkItemView::Paint(vcl::TCanvas* canvas)
{
    if (!root_ || !canvas)
        return;
    const int n = ShownCount();
    if (MenuResources().MenuFont)
        canvas->Font()->Assign(MenuResources().MenuFont);
    if (Scrolling() && orientation_ == koVertical) {
        // The second argument is true for the strip the mouse is hovering, so only that one is
        // drawn as active.
        root_->DrawScroller(canvas, scrollDirection_ == 1, 1, GetScrollerRect(1));
        root_->DrawScroller(canvas, scrollDirection_ == 2, 2, GetScrollerRect(2));
    }
    const int top = root_->TopIndex();
    for (int i = top; i < std::min(root_->Count(), top + n); ++i) {
        TSkCustomItem* child = root_->Items(i);
        if (child->Visible() && !child->PaintSuppressed())
            child->DrawItem(canvas, this, !tracking_, child == selected_, GetItemRect(child));
    }
}

// ----------------------------------------------------------- selection

void TSkItemView::Select(TSkCustomItem* item)
{
    if (item == selected_)
        return;
    TSkCustomItem* old = selected_;
    Keep(item);
    // Both the old and new items are invalidated so the highlight moves without repainting the
    // whole view.
    if (old)
        InvalidateItem(old);
    if (item)
        InvalidateItem(item);
    vcl::Application->SetHint(item ? item->Hint() : vcl::AnsiString());
}

void TSkItemView::TrackMouse(POINT screenPoint)
{
    if (!eventHost_ || !root_)
        return;
    const POINT p = eventHost_->ScreenToClient(screenPoint);
    if (!tracking_) {
        // Outside a tracking loop, hovering starts from no selection; inside one, the last
        // selection stays when the mouse is over no item.
        Select(nullptr);
        vcl::Application->SetHint("");
    }
    if (Scrolling() && orientation_ == koVertical) {
        const RECT up = GetScrollerRect(1);
        const RECT down = GetScrollerRect(2);
        if (PtInRect(&up, p)) {
            scrollDirection_ = 1;
            InvalidateScroller(1);
            // Hovering either strip starts the timer, and leaving both stops it; StartScroll makes
            // no second timer while one runs.
            StartScroll();
        } else if (PtInRect(&down, p)) {
            scrollDirection_ = 2;
            InvalidateScroller(2);
            StartScroll();
        } else if (scrollDirection_ != 0) {
            StopScroll();
            InvalidateScroller(1);
            InvalidateScroller(2);
        }
    }
    const int top = root_->TopIndex();
    const int n = ShownCount();
    for (int i = top; i < std::min(root_->Count(), top + n); ++i) {
        TSkCustomItem* child = root_->Items(i);
        if (!child->Visible())
            continue;
        const RECT r = GetItemRect(child);
        // The first shown visible item that contains the point becomes selected.
        if (PtInRect(&r, p)) {
            Select(child);
            return;
        }
    }
}

void TSkItemView::StartScroll()
{
    // Scrolling first closes an open submenu by posting Escape to its loop, since the item it
    // hangs from is about to move.
    if (submenuOpen_ && childView_)
        PostKey(childView_->EventHost(), VK_ESCAPE);
    if (!scrollTimer_) {
        scrollTimer_ = new vcl::TTimer(nullptr);
        scrollTimer_->SetInterval(kScrollInterval);
        // Each tick moves the selection one row toward the hovered strip, and SelectNext or
        // SelectPrev scrolls the window with it.
        scrollTimer_->OnTimer = [this](vcl::TObject* s) { ScrollTimer(s); };
        scrollTimer_->SetEnabled(true);
    }
}

void TSkItemView::StopScroll()
{
    delete scrollTimer_;
    scrollTimer_ = nullptr;
    // Clearing the timer also lets OpenSubmenu work again, since it refuses while a timer exists.
    scrollDirection_ = 0;
}

void TSkItemView::ScrollTimer(vcl::TObject*)
{
    if (scrollDirection_ == 1 && root_->TopIndex() > 0)
        SelectPrev();
    else if (scrollDirection_ == 2 && root_->TopIndex() + root_->ScrollCount() < root_->Count())
        SelectNext();
}

void TSkItemView::SelectNext()
{
    if (!root_ || root_->Count() == 0)
        return;
    const int count = root_->Count();
    // With no selection the start is -1, so the first candidate is index 0. Example: with 5 items
    // and index 4 selected, (4 + 1) % 5 wraps to 0.
    int index = selected_ ? root_->IndexOf(selected_) : -1;
    // At most one pass: a view without a selectable child keeps its state.
    TSkCustomItem* found = nullptr;
    for (int step = 0; step < count; ++step) {
        index = (index + 1) % count;
        TSkCustomItem* child = root_->Items(index);
        if (child->Visible() && !child->IsSeparator()) {
            found = child;
            break;
        }
    }
    if (!found)
        return;
    if (Scrolling()) {
        const int b = root_->IndexOf(found);
        // Wrapping to the first item scrolls back to the top. A selection below the window scrolls
        // just enough to make it the last row: ScrollCount 8 and b 10 give TopIndex 3, showing
        // rows 3 to 10.
        if (b == 0 && root_->TopIndex() != 0) {
            root_->SetTopIndex(0);
            Layout();
            InvalidateAll();
        } else if (b >= root_->TopIndex() + root_->ScrollCount()) {
            root_->SetTopIndex(b - root_->ScrollCount() + 1);
            Layout();
            InvalidateAll();
        }
    }
    Select(found);
    // While a submenu is open, moving the selection opens the new item's submenu, so the open
    // state follows the selection.
    if (submenuOpen_)
        OpenSubmenu();
}

void TSkItemView::SelectPrev()
{
    if (!root_ || root_->Count() == 0)
        return;
    const int count = root_->Count();
    // With no selection the start is count, so the first candidate is the last item; wrapped marks
    // a pass through index 0.
    int index = selected_ ? root_->IndexOf(selected_) : count;
    TSkCustomItem* found = nullptr;
    bool wrapped = false;
    for (int step = 0; step < count; ++step) {
        if (index <= 0) {
            index = count;
            wrapped = true;
        }
        --index;
        TSkCustomItem* child = root_->Items(index);
        if (child->Visible() && !child->IsSeparator()) {
            found = child;
            break;
        }
    }
    if (!found)
        return;
    if (Scrolling()) {
        const int b = root_->IndexOf(found);
        if (wrapped && b >= root_->TopIndex() + root_->ScrollCount()) {
            // Wrapping up to the bottom shows the last page. Example: count 20 and ScrollCount 8
            // give TopIndex 12; max keeps it at 0 when ScrollCount exceeds count.
            root_->SetTopIndex(std::max(0, count - root_->ScrollCount()));
            Layout();
            InvalidateAll();
        } else if (b < root_->TopIndex()) {
            root_->SetTopIndex(b);
            Layout();
            InvalidateAll();
        }
    }
    Select(found);
    if (submenuOpen_)
        OpenSubmenu();
}

bool TSkItemView::HasSubmenu() const { return selected_ && selected_->Count() > 0; }

POINT TSkItemView::GetSubmenuPoint()
{
    const RECT r = GetItemRect(selected_);
    // A bar opens its submenus below the item's left edge; a vertical menu opens them beside the
    // item's right edge, at its top.
    const POINT p = orientation_ == koHorizontal ? POINT{r.left, r.bottom} : POINT{r.right, r.top};
    return eventHost_ ? eventHost_->ClientToScreen(p) : p;
}

bool TSkItemView::OpenSubmenu()
{
    if (!selected_ || !selected_->Enabled() || selected_->Count() == 0 || scrollTimer_)
        return false;
    const RECT screen = ToScreen(eventHost_, GetItemRect(selected_));
    // The flag is set before Popup, so the submenu's view already finds it set.
    submenuOpen_ = true;
    const POINT p = GetSubmenuPoint();
    selected_->Popup(this, p.x, p.y, screen);
    return true;
}

void TSkItemView::CloseChain()
{
    for (TSkItemView* v = this; v; v = v->parentView_) {
        // Clearing tracking_ ends the Track loop of each view in the chain, from this one up to
        // the topmost parent.
        v->tracking_ = false;
        v->Keep(nullptr);
        v->submenuOpen_ = false;
        v->InvalidateAll();
    }
}

void TSkItemView::PostKey(vcl::TWinControl* host, WPARAM key)
{
    if (host && host->HandleAllocated())
        PostMessageA(host->Handle(), WM_KEYDOWN, key, 0);
}

// --------------------------------------------------------------- tracking

bool TSkItemView::InSelectedOfChain(POINT screenPoint)
{
    for (TSkItemView* v = this; v; v = v->parentView_) {
        if (!v->selected_ || !v->eventHost_)
            continue;
        // Each view converts the point into its own host's client coordinates before testing its
        // selected item.
        const POINT p = v->eventHost_->ScreenToClient(screenPoint);
        const RECT r = v->GetItemRect(v->selected_);
        if (PtInRect(&r, p))
            return true;
    }
    return false;
}

// True when the loop must end.
bool TSkItemView::HandleMouseMove(POINT screenPoint)
{
    // Repeated moves to the same point are ignored, including those that arrive after one loop
    // hands control to another.
    if (screenPoint.x == LastMousePos().x && screenPoint.y == LastMousePos().y)
        return false;
    TSkItemView* top = this;
    while (top->parentView_)
        top = top->parentView_;
    // Views are walked from the topmost parent down to this one, so hovering an ancestor's item
    // can take control from a deeper submenu.
    for (TSkItemView* v = top; v; v = v->childView_) {
        TSkCustomItem* before = v->selected_;
        v->TrackMouse(screenPoint);
        if (v != this && v->selected_ != before && v->selected_) {
            // Escape goes to every view from this one up to, but not including, v, which closes
            // the submenus below v; v is then told to open the new item's submenu.
            for (TSkItemView* w = this; w && w != v; w = w->parentView_)
                PostKey(w->eventHost_, VK_ESCAPE);
            if (v->eventHost_ && v->eventHost_->HandleAllocated())
                PostMessageA(v->eventHost_->Handle(), SK_OPENSUBMENU, 0, 0);
            // The position is not stored on this path, so a later move to the same point is still
            // handled.
            return true;
        }
        if (v == this)
            break;
    }
    LastMousePos() = screenPoint;
    return false;
}

void TSkItemView::HandleKey(const MSG& msg, bool& endLoop)
{
    const WPARAM key = msg.wParam;
    const bool vertical = orientation_ == koVertical;
    switch (key) {
    case VK_TAB:
    // Tab and Space are swallowed and do nothing.
    case VK_SPACE: break;
    case VK_RETURN: {
        TSkCustomItem* item = selected_;
        if (item)
            item->Click();
        const bool opened = OpenSubmenu();
        // The chain closes only after a command: an enabled item that is not a separator and
        // opened no submenu.
        if (!opened && item && item->Enabled() && !item->IsSeparator())
            CloseChain();
        break;
    }
    case VK_ESCAPE:
        // Escape ends only this view's loop; the parent's loop goes on with its submenu marked
        // closed.
        if (parentView_)
            parentView_->submenuOpen_ = false;
        Keep(nullptr);
        InvalidateAll();
        endLoop = true;
        break;
    case VK_MENU:
    case VK_F10: CloseChain(); break;
    case VK_LEFT:
        if (!vertical) {
            SelectPrev();
        } else if (parentView_ && parentView_->orientation_ == koHorizontal) {
            // Left in a drop-down under a bar moves the bar to its previous item; a deeper submenu
            // instead closes itself.
            PostKey(parentView_->eventHost_, VK_LEFT);
            endLoop = true;
        } else if (parentView_) {
            PostKey(eventHost_, VK_ESCAPE);
        }
        break;
    case VK_RIGHT:
        if (!vertical) {
            SelectNext();
        } else if (parentView_) {
            // Right opens the selected item's submenu; failing that, it moves a parent bar to its
            // next item, or closes this level when the parent is vertical.
            if (!OpenSubmenu()) {
                if (parentView_->orientation_ == koHorizontal) {
                    PostKey(parentView_->eventHost_, VK_RIGHT);
                    endLoop = true;
                } else {
                    PostKey(eventHost_, VK_ESCAPE);
                }
            }
        }
        break;
    case VK_UP:
        if (vertical)
            SelectPrev();
        break;
    case VK_DOWN:
        if (vertical)
            SelectNext();
        else
            OpenSubmenu();
        break;
    // Other keys are translated so WM_CHAR follows and Track can match it against item
    // accelerators.
    default: TranslateMessage(&msg); break;
    }
}

bool TSkItemView::Track()
{
    tracking_ = true;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (root_ && root_->Count() > 0) {
        int index = root_->TopIndex();
        // An out-of-range TopIndex is clamped to the last item; a window button at that index is
        // skipped for the next item.
        if (index < 0 || index >= root_->Count())
            index = root_->Count() - 1;
        TSkCustomItem* first = root_->Items(index);
        if (IsWindowButton(first) && index + 1 < root_->Count())
            first = root_->Items(index + 1);
        Keep(first);
        InvalidateItem(first);
        POINT cursor{};
        GetCursorPos(&cursor);
        // Selecting the item under the cursor at once lets a menu opened by a click follow the
        // mouse without waiting for a move.
        TrackMouse(cursor);
    }
    if (eventHost_)
        CaptureMouse(eventHost_->Handle());
    const HWND captured = GetCapture();
    try {
        bool first = true;
        // The loop also ends when another window takes the capture.
        while (tracking_ && GetCapture() == captured) {
            if (!first)
                WaitMessage();
            first = false;
            MSG msg{};
            bool endLoop = false;
            while (tracking_ && GetCapture() == captured && !endLoop &&
                   PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                // Looking at the queue can end the menus (another program
                // moved the window, so the capture was taken): the message
                // is then the next owner's, not this loop's.
                if (!tracking_ || GetCapture() != captured)
                    break;
                // Quit and non-client clicks close every level and stay queued for whoever
                // receives them next.
                if (msg.message == WM_QUIT || (msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCMBUTTONDBLCLK)) {
                    CloseChain();
                    break;
                }
                if (msg.message == WM_WINDOWPOSCHANGING) {
                    CloseChain();
                    endLoop = true;
                    break;
                }
                if (msg.message == WM_LBUTTONDOWN) {
                    POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
                    ClientToScreen(msg.hwnd, &screen);
                    const POINT p = eventHost_->ScreenToClient(screen);
                    const RECT own = GetItemRect(selected_);
                    // A click on this view's own selected item posts Return, so activation goes
                    // through HandleKey, and the click is removed.
                    if (selected_ && PtInRect(&own, p)) {
                        PostKey(eventHost_, VK_RETURN);
                        PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
                    } else if (InSelectedOfChain(screen)) {
                        // A click on an ancestor's selected item is swallowed and leaves the chain
                        // open.
                        PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
                    } else {
                        // The click stays queued for the window under the mouse.
                        CloseChain();
                        endLoop = true;
                    }
                    continue;
                }
                PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
                if (msg.message == WM_CONTEXTMENU)
                    continue;
                if (msg.message >= WM_KEYFIRST && msg.message <= WM_SYSDEADCHAR) {
                    // Keys are ignored while the left button is held, so a drag cannot trigger
                    // commands.
                    if (GetKeyState(VK_LBUTTON) < 0)
                        continue;
                    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
                        HandleKey(msg, endLoop);
                    } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
                        // A matching accelerator selects its item and posts Return, handled like
                        // pressing Enter on it.
                        if (TSkCustomItem* found = root_->FindAccel(static_cast<char>(msg.wParam))) {
                            Select(found);
                            InvalidateItem(found);
                            PostKey(eventHost_, VK_RETURN);
                        }
                    }
                    continue;
                }
                // Covers the client mouse messages from WM_MOUSEMOVE through the next ten message
                // numbers.
                if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSEFIRST + 10) {
                    POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
                    ClientToScreen(msg.hwnd, &screen);
                    if (msg.message == WM_MOUSEMOVE) {
                        if (HandleMouseMove(screen))
                            endLoop = true;
                    } else if (msg.message == WM_LBUTTONUP) {
                        const POINT p = eventHost_->ScreenToClient(screen);
                        const RECT own = GetItemRect(selected_);
                        // Releasing over the selected item activates it, which supports press,
                        // drag and release; releasing elsewhere closes the chain unless it is over
                        // a selected item of an ancestor.
                        if (selected_ && PtInRect(&own, p))
                            PostKey(eventHost_, VK_RETURN);
                        else if (!InSelectedOfChain(screen))
                            CloseChain();
                    }
                    continue;
                }
                // Posted by HandleMouseMove when the mouse chose a new item in this view while a
                // deeper view had control.
                if (msg.message == SK_OPENSUBMENU) {
                    OpenSubmenu();
                    continue;
                }
                // Everything else, such as paint and timer messages, is dispatched normally so
                // windows keep updating during the loop.
                DispatchMessageA(&msg);
            }
            if (endLoop)
                break;
        }
    } catch (...) {
        // On an exception the tracking state and capture are restored before rethrowing, so no
        // capture is left held.
        if (parentView_)
            parentView_->InvalidateAll();
        tracking_ = false;
        ReleaseMouse();
        throw;
    }
    // The parent repaints once this loop ends, so its highlight matches the closed submenu.
    if (parentView_)
        parentView_->InvalidateAll();
    tracking_ = false;
    ReleaseMouse();
    return true;
}

}  // namespace skin
