/*
 * Implements windowed controls. Each TWinControl owns at most one native window, registered in a
 * map from handle to control so that the window procedure, focus and notification routing can find
 * the control for a handle. Windows are created lazily, parents first, when a handle is asked for
 * or when a control starts showing, and they are torn down children first. Messages come in
 * through InitWndProc, go through the control's WindowProc and message table, and fall back to the
 * default window procedure. Children are kept in a z-ordered list used for tab order, hit testing,
 * painting graphic children into the parent's window and edge-by-edge alignment.
 */
#include <algorithm>
#include <unordered_map>

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/sysutils.h"

namespace vcl {

namespace {

// The handle-to-control map is a function-local static, so it is built on first use.
std::unordered_map<HWND, TWinControl*>& Windows()
{
    static std::unordered_map<HWND, TWinControl*> windows;
    return windows;
}

// Set only while CreateWindowExA runs, so messages sent during creation, before the handle is
// known, can reach the control being created.
TWinControl* g_creating = nullptr;

}  // namespace

TWinControl* TWinControl::FindControl(HWND hwnd)
{
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

TWinControl* FindControl(HWND hwnd) { return TWinControl::FindControl(hwnd); }

TControl* FindDragTarget(POINT pos, bool allowDisabled)
{
    // Only windows that belong to a control count; a graphic child under the point is preferred
    // over the window's own control.
    TWinControl* window = FindControl(WindowFromPoint(pos));
    if (!window)
        return nullptr;
    TControl* control = window->ControlAtPos(window->ScreenToClient(pos), allowDisabled);
    return control ? control : window;
}

LRESULT CALLBACK TWinControl::InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = FindControl(hwnd);
    // The first message for an unknown handle during creation binds that handle to the pending
    // control, and the pointer is cleared so no other window claims it.
    if (!control && g_creating) {
        control = g_creating;
        g_creating = nullptr;
        control->handle_ = hwnd;
        Windows()[hwnd] = control;
    }
    // A window with no control, e.g. one messaged outside creation, gets default handling.
    if (!control)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    // Exceptions must not unwind through the native window procedure, so they go to
    // HandleControlException and the message's current Result is returned.
    try {
        control->WindowProc(m);
    } catch (...) {
        HandleControlException(control);
    }
    return m.Result;
}

// ------------------------------------------------------------- TWinControl

VCL_IMPLEMENT_CLASS(TWinControl, TControl, [](auto& b) {
    // Published properties with their defaults, then events, then the message table that maps
    // window and control messages to handlers; the key-down and key-up handlers also serve the
    // system-key variants.
    b.Int("TabOrder", &TWinControl::TabOrderValue, &TWinControl::SetTabOrderValue, -1);
    b.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
    b.Event("OnEnter", &TWinControl::OnEnter);
    b.Event("OnExit", &TWinControl::OnExit);
    b.Event("OnKeyDown", &TWinControl::OnKeyDown);
    b.Event("OnKeyPress", &TWinControl::OnKeyPress);
    b.Event("OnKeyUp", &TWinControl::OnKeyUp);
    b.Bool("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite, false);
    b.Bool("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager, false);
    b.Event("OnDockOver", &TWinControl::OnDockOver);
    b.Event("OnDockDrop", &TWinControl::OnDockDrop);
    b.Event("OnGetSiteInfo", &TWinControl::OnGetSiteInfo);
    b.Event("OnUnDock", &TWinControl::OnUnDock);
    b.Message(WM_PAINT, &TWinControl::WMPaint);
    b.Message(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd);
    b.Message(WM_SIZE, &TWinControl::WMSize);
    b.Message(WM_MOVE, &TWinControl::WMMove);
    b.Message(WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged);
    b.Message(WM_SETFOCUS, &TWinControl::WMSetFocus);
    b.Message(WM_KILLFOCUS, &TWinControl::WMKillFocus);
    b.Message(WM_KEYDOWN, &TWinControl::WMKeyDown);
    b.Message(WM_SYSKEYDOWN, &TWinControl::WMKeyDown);
    b.Message(WM_KEYUP, &TWinControl::WMKeyUp);
    b.Message(WM_SYSKEYUP, &TWinControl::WMKeyUp);
    b.Message(WM_CHAR, &TWinControl::WMChar);
    b.Message(WM_SYSCHAR, &TWinControl::WMSysChar);
    b.Message(WM_COMMAND, &TWinControl::WMCommand);
    b.Message(WM_NOTIFY, &TWinControl::WMNotify);
    b.Message(WM_DRAWITEM, &TWinControl::WMDrawItem);
    // All five control-colour requests share one handler, which reflects them to the child that
    // sent them.
    for (UINT m : {WM_CTLCOLORBTN, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORSTATIC, WM_CTLCOLORSCROLLBAR})
        b.Message(m, &TWinControl::WMCtlColor);
    b.Message(WM_SETCURSOR, &TWinControl::WMSetCursor);
    b.Message(WM_NCDESTROY, &TWinControl::WMNCDestroy);
    b.Message(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged);
    b.Message(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged2);
    b.Message(CM_COLORCHANGED, &TWinControl::CMColorChanged);
    b.Message(CM_FONTCHANGED, &TWinControl::CMFontChanged);
    b.Message(CM_INVALIDATE, &TWinControl::CMInvalidate);
    using M = std::function<void(TWinControl*, TMessage&)>;
    b.Message(CM_ENTER, M([](TWinControl* c, TMessage&) { c->DoEnter(); }));
    b.Message(CM_EXIT, M([](TWinControl* c, TMessage&) { c->DoExit(); }));
    // The wheel goes to the focused control first; unhandled, on to its parent.
    b.Message(WM_MOUSEWHEEL, M([](TWinControl* c, TMessage& m) {
                  // A nonzero answer to CM_MOUSEWHEEL means the wheel was handled and the result
                  // is 0; otherwise the default window procedure gets the wheel message.
                  if (c->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam) == 0)
                      c->DefaultHandler(m);
                  else
                      m.Result = 0;
              }));
    // Every control below hears which control took the focus.
    b.Message(CM_FOCUSCHANGED, M([](TWinControl* c, TMessage& m) {
                  // The loop walks a copy, so children added or removed by a handler do not
                  // disturb the iteration.
                  for (TControl* child : std::vector<TControl*>(c->controls_)) {
                      child->Perform(m.Msg, m.WParam, m.LParam);
                  }
                  m.Result = 0;
              }));
    // A visibility change recomputes showing, which may create or hide windows.
    b.Message(CM_VISIBLECHANGED, M([](TWinControl* c, TMessage&) { c->UpdateShowing(); }));
})

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    // Order matters: the control leaves its dock site and its parent before its children are
    // detached, and its own window goes last.
    Destroying();
    LeaveDockSite();
    if (parent_)
        parent_->RemoveControl(this);
    // Children are told their parent is going; owned ones go with their owner.
    while (!controls_.empty())
        RemoveControl(controls_.back());
    // RemoveControl already destroyed each windowed child's window, so only this control's own
    // window remains.
    DestroyHandle();
}

TControl* TWinControl::Controls(int index) const
{
    // Out-of-range indexes throw EListError with the index in the message.
    if (index < 0 || index >= ControlCount())
        throw EListError(Format(consts::SListIndexError, index));
    return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control)
{
    // Insertion is bracketed by list-change and control-change notices with lparam 1; the new
    // control is appended, which is the top of the z-order.
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
    controls_.push_back(control);
    control->parent_ = this;
    // While the control is being read from a stream, the parent colour, font and hint notices are
    // skipped.
    if (!control->ComponentState().Contains(csReading)) {
        control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        control->Perform(CM_PARENTFONTCHANGED, 0, 0);
        control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    }
    // A windowed child gets its window now if this control already has one.
    if (auto* w = dynamic_cast<TWinControl*>(control))
        w->UpdateShowing();
    control->RequestAlign();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    auto it = std::find(controls_.begin(), controls_.end(), control);
    // Removing a control that is not a child does nothing.
    if (it == controls_.end())
        return;
    // Invalidation happens while the control is still a child so its area is repainted; the
    // notices carry lparam 0 and come in the reverse order of insertion's.
    control->Invalidate();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
    // A windowed child's window is a child of this window, so it is destroyed before the control
    // is unlinked.
    if (auto* w = dynamic_cast<TWinControl*>(control))
        w->DestroyHandle();
    controls_.erase(std::find(controls_.begin(), controls_.end(), control));
    control->parent_ = nullptr;
    Realign();
}

TControl* TWinControl::ControlAtPos(POINT pos, bool allowDisabled) const
{
    // Front to back: the last in the list is on top.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        // Windowed children are skipped because the system hit-tests their own windows.
        if (dynamic_cast<TWinControl*>(c))
            continue;
        if (!c->Visible() || (!c->Enabled() && !allowDisabled))
            continue;
        const RECT r = c->BoundsRect();
        if (pos.x >= r.left && pos.x < r.right && pos.y >= r.top && pos.y < r.bottom) {
            POINT local{pos.x - r.left, pos.y - r.top};
            // The point, in the child's coordinates, is offered through CM_HITTEST so a child can
            // decline a point inside its bounds; e.g. a child at (10,20) hit at (15,25) is asked
            // about (5,5).
            if (c->Perform(CM_HITTEST, 0, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y))) != 0)
                return c;
        }
    }
    return nullptr;
}

TControl* TWinControl::FindChildControl(const AnsiString& name) const
{
    for (TControl* c : controls_) {
        // Names are compared case-insensitively among direct children only; an empty name never
        // matches.
        if (!name.empty() && SameText(c->Name(), name))
            return c;
    }
    return nullptr;
}

bool TWinControl::ContainsControl(TControl* control) const
{
    // Walks the parent chain upward from control, so a control counts as containing itself.
    for (TControl* c = control; c; c = c->Parent()) {
        if (c == this)
            return true;
    }
    return false;
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    for (TControl* c : controls_) {
        // Only children whose owner is root are passed to proc.
        if (c->Owner() == root)
            proc(c);
    }
}

bool TWinControl::Ctl3D() const
{
    // With parentCtl3D_ set the value comes from the parent; setting it directly stops following
    // the parent.
    if (parentCtl3D_ && Parent())
        return Parent()->Ctl3D();
    return ctl3D_;
}

void TWinControl::SetCtl3D(bool v)
{
    ctl3D_ = v;
    parentCtl3D_ = false;
}

int TWinControl::TabOrder() const
{
    if (!parent_)
        return -1;
    // The tab order is the index among windowed siblings only; e.g. a list [label, edit, button]
    // gives the button order 1.
    int order = 0;
    for (TControl* c : parent_->controls_) {
        if (c == this)
            return order;
        if (dynamic_cast<TWinControl*>(c))
            ++order;
    }
    return -1;
}

void TWinControl::SetTabOrder(int v)
{
    // Without a parent, or with a negative order, nothing changes.
    if (!parent_ || v < 0)
        return;
    // Windowed siblings keep their relative order; graphic ones stay put.
    std::vector<TControl*>& list = parent_->controls_;
    std::vector<size_t> slots;
    std::vector<TControl*> windowed;
    for (size_t i = 0; i < list.size(); ++i) {
        if (dynamic_cast<TWinControl*>(list[i])) {
            slots.push_back(i);
            if (list[i] != this)
                windowed.push_back(list[i]);
        }
    }
    // The control is reinserted among the other windowed siblings at v, clamped to the end, and
    // they are written back into the same slots; e.g. windowed A, B, C with this being C and v = 0
    // become C, A, B.
    windowed.insert(windowed.begin() + std::min<size_t>(static_cast<size_t>(v), windowed.size()), this);
    for (size_t i = 0; i < slots.size(); ++i)
        list[slots[i]] = windowed[i];
}

bool TWinControl::CanFocus() const
{
    // Every ancestor must be visible and enabled, not just the control itself.
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled())
            return false;
    }
    return true;
}

// A control without a window is never focused; checking handle_ avoids creating one.
bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus()
{
    // An unfocusable control throws EInvalidOperation; otherwise Handle() creates the window if
    // needed before focusing it.
    if (!CanFocus())
        throw EInvalidOperation(consts::SCannotFocus);
    ::SetFocus(Handle());
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Caption = Caption();
    // Every windowed control starts as a clipped child window; containers also clip their
    // children, and a disabled control is created disabled.
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_.Contains(csAcceptsControls))
        params.Style |= WS_CLIPCHILDREN;
    if (!Enabled())
        params.Style |= WS_DISABLED;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    // Asking for the parent's Handle creates the parent's window first.
    params.WndParent = parent_ ? parent_->Handle() : nullptr;
    params.WindowClass.style = CS_DBLCLKS;
    // The class uses InitWndProc, which binds the new window to this control.
    params.WindowClass.lpfnWndProc = &TWinControl::InitWndProc;
    params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // The window class name is the control's class name, so each class is registered once.
    params.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams& params)
{
    // g_creating covers only the CreateWindowExA call so InitWndProc can bind the first message,
    // and it is cleared before any error is raised.
    g_creating = this;
    HWND h = CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style, params.X,
                             params.Y, params.Width, params.Height, params.WndParent, nullptr, nullptr, params.Param);
    g_creating = nullptr;
    if (!h)
        RaiseLastWin32Error();
    // If InitWndProc already bound the handle during creation, it is not stored again.
    if (!handle_) {
        handle_ = h;
        Windows()[h] = this;
    }
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    // A child style without a parent window cannot be created, so it fails with the control's name
    // in the message.
    if (params.WndParent == nullptr && (params.Style & WS_CHILD))
        throw EInvalidOperation(Format(consts::SParentRequired, Name()));
    WNDCLASSA existing{};
    // The class is registered on first use; later creations find it and reuse it.
    if (!GetClassInfoA(nullptr, params.WinClassName.c_str(), &existing)) {
        WNDCLASSA wc = params.WindowClass;
        wc.lpszClassName = params.WinClassName.c_str();
        if (!RegisterClassA(&wc))
            RaiseLastWin32Error();
    }
    defWndProc_ = DefWindowProcA;
    CreateWindowHandle(params);
}

void TWinControl::CreateHandle()
{
    if (handle_)
        return;
    CreateWnd();
    // Windowed children get their windows too, in z-order.
    for (TControl* c : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            w->UpdateShowing();
            if (w->HandleAllocated())
                SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

void TWinControl::HandleNeeded()
{
    if (handle_)
        return;
    // Parents get their windows first because a child window needs its parent's handle.
    if (parent_)
        parent_->HandleNeeded();
    CreateHandle();
}

HWND TWinControl::Handle()
{
    // Reading the handle creates the window, and its ancestors' windows, on demand.
    HandleNeeded();
    return handle_;
}

void TWinControl::DestroyWnd()
{
    if (handle_) {
        HWND h = handle_;
        // h is kept locally because WM_NCDESTROY, sent during DestroyWindow, clears handle_ and
        // removes the map entry; erasing again is harmless.
        DestroyWindow(h);
        Windows().erase(h);
        handle_ = nullptr;
    }
}

void TWinControl::DestroyHandle()
{
    if (!handle_)
        return;
    // Windowed children are destroyed before this window, depth first.
    for (TControl* c : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->DestroyHandle();
    }
    DestroyWnd();
    // A control without a window is no longer showing.
    showing_ = false;
}

void TWinControl::RecreateWnd()
{
    if (!handle_)
        return;
    // The window is rebuilt by destroying it and letting UpdateShowing create it again if the
    // control should show.
    DestroyHandle();
    UpdateShowing();
}

void TWinControl::WMNCDestroy(TMessage& m)
{
    // After default handling the map entry and the handle are dropped, so a window destroyed from
    // outside leaves no stale handle behind.
    DefaultHandler(m);
    Windows().erase(handle_);
    handle_ = nullptr;
    showing_ = false;
}

void TWinControl::UpdateShowing()
{
    // A child shows with its own window as soon as its parent has one; the
    // window manager keeps it out of sight while the parent is hidden.
    const bool show = Visible() && !ComponentState().Contains(csDestroying) && !ComponentState().Contains(csLoading) &&
                      (parent_ ? parent_->HandleAllocated() : dynamic_cast<TCustomForm*>(this) != nullptr);
    // Showing forces the window into existence before children are visited, so their parent check
    // sees a handle.
    if (show && !handle_)
        CreateHandle();
    for (TControl* c : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->UpdateShowing();
    }
    // Children are updated even when this control's own showing state is unchanged.
    if (show == showing_)
        return;
    showing_ = show;
    try {
        Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
        // If the notice throws, the flag is restored so showing_ matches what was last applied.
        showing_ = !show;
        throw;
    }
}

void TWinControl::CMShowingChanged(TMessage&)
{
    // Shows or hides the window without moving, sizing, reordering or activating it.
    if (handle_)
        SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::SetVisible(bool v)
{
    TControl::SetVisible(v);
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    // A rejected size keeps the current width and height but still allows a move.
    if (!CheckNewSize(width, height)) {
        width = Width();
        height = Height();
    }
    if (left == Left() && top == Top() && width == Width() && height == Height())
        return;
    if (handle_) {
        // With a window, the window is moved and the fields are read back from it; without one,
        // the fields are set directly, with negative sizes clamped to 0.
        SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateBounds();
    } else {
        left_ = left;
        top_ = top;
        width_ = std::max(0, width);
        height_ = std::max(0, height);
    }
    // After any change, alignment is requested, this control's children are laid out again and
    // Resize is notified.
    RequestAlign();
    Realign();
    Resize();
}

void TWinControl::UpdateBounds()
{
    RECT r{};
    GetWindowRect(handle_, &r);
    // A child window's screen rectangle is mapped into its parent's client coordinates, while
    // top-level windows keep screen coordinates; e.g. screen (300,200)-(400,250) with the parent
    // client at (250,150) gives left 50, top 50, width 100, height 50.
    if (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD) {
        HWND parent = GetParent(handle_);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

void TWinControl::WMSize(TMessage& m)
{
    DefaultHandler(m);
    if (handle_)
        UpdateBounds();
    // Alignment runs (and AlignControl defers it while loading), but the Resize event is held back
    // while loading.
    Realign();
    if (!ComponentState().Contains(csLoading))
        Resize();
}

void TWinControl::WMMove(TMessage& m)
{
    DefaultHandler(m);
    if (handle_)
        UpdateBounds();
}

void TWinControl::WMWindowPosChanged(TMessage& m)
{
    DefaultHandler(m);
    if (handle_)
        UpdateBounds();
}

RECT TWinControl::GetClientRect() const
{
    // Without a window, the rectangle comes from the base class.
    if (!handle_)
        return TControl::GetClientRect();
    RECT r{};
    ::GetClientRect(handle_, &r);
    return r;
}

POINT TWinControl::GetClientOrigin() const
{
    // With a window the origin is the client's screen position; otherwise it is the parent's
    // origin plus this control's offset, or just the offset for a control with no parent.
    POINT p{0, 0};
    if (handle_) {
        ::ClientToScreen(handle_, &p);
        return p;
    }
    if (parent_) {
        const POINT o = parent_->GetClientOrigin();
        return POINT{o.x + Left(), o.y + Top()};
    }
    return POINT{Left(), Top()};
}

void TWinControl::SetText(const AnsiString& v)
{
    // Unchanged text is skipped; otherwise both the window text and the stored caption are
    // updated.
    if (v == Caption())
        return;
    if (handle_)
        SetWindowTextA(handle_, v.c_str());
    TControl::SetText(v);
}

AnsiString TWinControl::GetText() const
{
    if (!handle_)
        return TControl::GetText();
    // The buffer holds the length plus one for the terminator, and the result is clamped to the
    // reported length; e.g. length 5 allocates 6 bytes and keeps at most 5.
    const LRESULT length = SendMessageA(handle_, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return AnsiString();
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = SendMessageA(handle_, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
    return buffer;
}

void TWinControl::Invalidate()
{
    // The background is erased on repaint unless the control is opaque.
    if (handle_)
        InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque));
}

void TWinControl::Update()
{
    if (handle_)
        UpdateWindow(handle_);
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::EnableAlign()
{
    // Only the call that brings the disable count to zero runs a pending realignment; calls made
    // at zero do nothing.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && controlState_.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control)
{
    // A control being destroyed is never aligned.
    if (ComponentState().Contains(csDestroying))
        return;
    // While alignment is disabled or the control is loading, the need is recorded so EnableAlign
    // or a later call can catch up.
    if (alignDisabled_ > 0 || ComponentState().Contains(csLoading)) {
        controlState_.Include(csAlignmentNeeded);
        return;
    }
    // Children moved by the layout ask again; that is noted while alignment
    // is disabled and then dropped, so one layout runs per request.
    ++alignDisabled_;
    try {
        RECT r = GetClientRect();
        AdjustClientRect(r);
        AlignControls(control, r);
    } catch (...) {
        // On an exception, the counter and the flag are restored before rethrowing, so alignment
        // is not left disabled.
        controlState_.Exclude(csAlignmentNeeded);
        --alignDisabled_;
        throw;
    }
    controlState_.Exclude(csAlignmentNeeded);
    --alignDisabled_;
    // A container that sizes itself to its children does so once they are placed.
    if (AutoSize())
        AdjustSize();
}

void TWinControl::AlignControls(TControl*, RECT& rect)
{
    // Raising the counter here too means realigns triggered by SetBounds on this control only
    // record the need, which AlignControl then clears.
    ++alignDisabled_;
    // Edges are filled in the order top, bottom, left, right, client, each taking its space out of
    // rect; e.g. a 200x100 client with a 20-high top child and a 50-wide left child puts the left
    // child at (0,20) sized 50x80 and a client child at (50,20) sized 150x80.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : controls_) {
            // Hidden children, and children whose alignment is not in the list, stay where they
            // are.
            if (c->Align() != a || !c->Visible())
                continue;
            const int w = c->Width(), h = c->Height();
            switch (a) {
            case alTop:
                c->SetBounds(rect.left, rect.top, rect.right - rect.left, h);
                rect.top += h;
                break;
            case alBottom:
                c->SetBounds(rect.left, rect.bottom - h, rect.right - rect.left, h);
                rect.bottom -= h;
                break;
            case alLeft:
                c->SetBounds(rect.left, rect.top, w, rect.bottom - rect.top);
                rect.left += w;
                break;
            case alRight:
                c->SetBounds(rect.right - w, rect.top, w, rect.bottom - rect.top);
                rect.right -= w;
                break;
            default: c->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); break;
            }
        }
    }
    --alignDisabled_;
}

void TWinControl::WndProc(TMessage& m)
{
    // Mouse messages for graphic children go to them, in their coordinates.
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && m.Msg != WM_MOUSEWHEEL) {
        // A capturing graphic child of this control gets the mouse input; a capture held by any
        // other control is ignored here.
        TControl* target = GetCaptureControl();
        if (target && (target->Parent() != this || dynamic_cast<TWinControl*>(target)))
            target = nullptr;
        // With no capture at all, the graphic child under the cursor gets the message.
        if (!target && !GetCapture())
            target = ControlAtPos(POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}, false);
        // When this window holds the capture on behalf of a graphic child, that child still gets
        // the message.
        if (!target && GetCapture() == handle_ && GetCaptureControl() && GetCaptureControl()->Parent() == this &&
            !dynamic_cast<TWinControl*>(GetCaptureControl()))
            target = GetCaptureControl();
        if (target) {
            // Coordinates are shifted into the child's space, and the child's answer becomes the
            // message result; e.g. a click at (30,40) on a child at (10,10) arrives as (20,30).
            const int x = GET_X_LPARAM(m.LParam) - target->Left();
            const int y = GET_Y_LPARAM(m.LParam) - target->Top();
            m.Result = target->Perform(m.Msg, m.WParam, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
            return;
        }
    }
    TControl::WndProc(m);
}

void TWinControl::DefaultHandler(TMessage& m)
{
    // Without a window, the base class handles the message; otherwise the saved default procedure
    // does, falling back to DefWindowProcA.
    if (!handle_) {
        TControl::DefaultHandler(m);
        return;
    }
    m.Result = CallWindowProcA(defWndProc_ ? defWndProc_ : DefWindowProcA, handle_, m.Msg, m.WParam, m.LParam);
}

void TWinControl::PaintWindow(HDC dc)
{
    // Painting the window itself is left to default handling, with the given device context.
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl* first)
{
    auto it = controls_.begin();
    // Painting can start at a given child, which paints that child and those above it.
    if (first)
        it = std::find(controls_.begin(), controls_.end(), first);
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->Visible())
            continue;
        const RECT r = c->BoundsRect();
        // Children outside the context's clip area are skipped.
        if (!RectVisible(dc, &r))
            continue;
        const int saved = SaveDC(dc);
        // Each child paints with its top-left corner at the origin and is clipped to its size; the
        // context state is saved and restored around it.
        OffsetWindowOrgEx(dc, -r.left, -r.top, nullptr);
        IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
    }
}

void TWinControl::PaintHandler(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    PAINTSTRUCT ps{};
    // A WM_PAINT that carries its own context paints into it; otherwise BeginPaint supplies one,
    // and EndPaint must pair with it even when painting throws.
    if (!dc)
        dc = BeginPaint(handle_, &ps);
    try {
        PaintWindow(dc);
        PaintControls(dc, nullptr);
    } catch (...) {
        if (!m.WParam)
            EndPaint(handle_, &ps);
        throw;
    }
    if (!m.WParam)
        EndPaint(handle_, &ps);
}

void TWinControl::PaintTo(HDC dc, int x, int y)
{
    // Window-origin offsets accumulate through the recursion, so each visible windowed child is
    // drawn at its position relative to this control.
    const int saved = SaveDC(dc);
    OffsetWindowOrgEx(dc, -x, -y, nullptr);
    IntersectClipRect(dc, 0, 0, Width(), Height());
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    for (TControl* c : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible())
            w->PaintTo(dc, w->Left(), w->Top());
    }
    RestoreDC(dc, saved);
}

void TWinControl::WMEraseBkgnd(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    const RECT r = GetClientRect();
    // The client area is filled with the control's colour and the brush is deleted right after; a
    // result of 1 tells the system the background is erased.
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    m.Result = 1;
}

void TWinControl::WMSetFocus(TMessage& m)
{
    DefaultHandler(m);
    // The parent form is told which control now has the focus.
    if (TCustomForm* form = ParentForm())
        form->SetFocusedControl(this);
}

void TWinControl::WMKillFocus(TMessage& m)
{
    DefaultHandler(m);
}

bool TWinControl::DoKeyDown(WORD& key, TShiftState shift)
{
    TCustomForm* form = ParentForm();
    // A form with key preview sees the key first and can consume it; the form itself is excluded
    // so it is not asked of itself.
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(key, shift))
        return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        // A handler consumes a key by setting it to 0.
        KeyDown(key, shift);
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(char& key)
{
    TCustomForm* form = ParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(key))
        return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyPress(key);
        if (key == 0)
            return true;
    }
    return false;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyUp(WORD& key, TShiftState shift) { OnKeyUp(this, key, shift); }
void TWinControl::KeyPress(char& key) { OnKeyPress(this, key); }
void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

void TWinControl::WMKeyDown(TMessage& m)
{
    WORD key = static_cast<WORD>(m.WParam);
    // Stepping through MDI children comes first, even in a control that
    // takes Tab itself.
    if (TCustomForm* form = ParentForm(); form && form->MDINavigationKey(key))
        return;
    // Dialog keys go to the form first unless the control wants them.
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
        // WM_GETDLGCODE tells whether the control wants Tab, or all keys for Return and Escape;
        // unwanted dialog keys go to the form as CM_DIALOGKEY, and a nonzero answer consumes them.
        const LRESULT code = SendMessageA(handle_, WM_GETDLGCODE, 0, 0);
        const bool wanted = (key == VK_TAB && (code & DLGC_WANTTAB)) || (key != VK_TAB && (code & DLGC_WANTALLKEYS));
        TCustomForm* form = ParentForm();
        if (!wanted && form && form->Perform(CM_DIALOGKEY, key, m.LParam) != 0)
            return;
    }
    // Shortcuts are checked before the control's own key events.
    if (TCustomForm* form = ParentForm(); form && form->IsShortCut(m))
        return;
    if (DoKeyDown(key, KeyDataToShiftState(m.LParam)))
        return;
    // A handler may have changed the key, so the altered value is what gets passed on.
    m.WParam = key;
    DefaultHandler(m);
}

void TWinControl::WMKeyUp(TMessage& m)
{
    WORD key = static_cast<WORD>(m.WParam);
    // Key-up is not previewed by the form; setting the key to 0 stops default handling.
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyUp(key, KeyDataToShiftState(m.LParam));
        if (key == 0)
            return;
    }
    DefaultHandler(m);
}

void TWinControl::WMChar(TMessage& m)
{
    char key = static_cast<char>(m.WParam);
    if (DoKeyPress(key))
        return;
    // The possibly changed character is written back as an unsigned byte so that values above 127
    // do not sign-extend.
    m.WParam = static_cast<unsigned char>(key);
    // Characters the control does not take are offered to the form's
    // controls as accelerators.
    const LRESULT code = SendMessageA(handle_, WM_GETDLGCODE, 0, 0);
    TCustomForm* form = ParentForm();
    if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
        return;
    DefaultHandler(m);
}

void TWinControl::WMSysChar(TMessage& m)
{
    TCustomForm* form = ParentForm();
    // System characters are offered to the form as accelerators first, without asking the control.
    if (form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
        return;
    DefaultHandler(m);
}

// Notifications from child windows are reflected to the control that sent them.
void TWinControl::WMCommand(TMessage& m)
{
    // The sending window's control gets CN_COMMAND and its result is returned; commands from
    // unknown windows, or from this control itself, get default handling.
    if (TWinControl* c = FindControl(reinterpret_cast<HWND>(m.LParam)); c && c != this) {
        m.Result = c->Perform(CN_COMMAND, m.WParam, m.LParam);
        return;
    }
    DefaultHandler(m);
}

void TWinControl::WMNotify(TMessage& m)
{
    DefaultHandler(m);
}

void TWinControl::WMDrawItem(TMessage& m)
{
    DefaultHandler(m);
}

void TWinControl::WMCtlColor(TMessage& m)
{
    if (TWinControl* c = FindControl(reinterpret_cast<HWND>(m.LParam)); c && c != this) {
        // Colour requests are reflected as CN_BASE plus the original message so the child can
        // choose its own colours.
        m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
        return;
    }
    DefaultHandler(m);
}

void TWinControl::WMSetCursor(TMessage& m)
{
    // Only over the client area: the cursor of the graphic child under the pointer, or else this
    // control's cursor, is set when it is not crDefault, and Result 1 stops further processing.
    if (LOWORD(static_cast<DWORD_PTR>(m.LParam)) == HTCLIENT) {
        POINT p{};
        GetCursorPos(&p);
        TControl* c = ControlAtPos(ScreenToClient(p), false);
        const TCursor cursor = c ? c->Cursor() : Cursor();
        if (cursor != crDefault && Screen) {
            ::SetCursor(Screen->Cursors(cursor));
            m.Result = 1;
            return;
        }
    }
    DefaultHandler(m);
}

void TWinControl::CMEnabledChanged2(TMessage&)
{
    // The native window follows the enabled state, and the control is repainted.
    if (handle_)
        EnableWindow(handle_, Enabled());
    Invalidate();
}

void TWinControl::CMColorChanged(TMessage&)
{
    // Each child gets CM_PARENTCOLORCHANGED before this control repaints.
    for (TControl* c : controls_)
        c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Invalidate();
}

void TWinControl::CMFontChanged(TMessage&)
{
    // Each child gets CM_PARENTFONTCHANGED before this control repaints.
    for (TControl* c : controls_)
        c->Perform(CM_PARENTFONTCHANGED, 0, 0);
    Invalidate();
}

}  // namespace vcl
