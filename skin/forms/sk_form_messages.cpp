// The frame's answers to the owner form's messages: non-client size, hit
// test and painting, activation, the mouse on the frame (handed to the
// frame's drags and buttons), window-position changes and the frame's own
// messages.

#include <algorithm>
#include <cstring>

#include "skin/controls/sk_combo_box.h"
#include "skin/controls/sk_paint_buffer.h"
#include "skin/forms/sk_custom_form.h"
#include "skin/graphics/sk_canvas.h"
#include "skin/graphics/sk_system.h"

namespace skin {

using vcl::TMessage;

namespace {

// GET_X_LPARAM and GET_Y_LPARAM sign-extend each half, so a point left of or above the primary
// screen keeps its negative coordinate.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

// Keeps the whole window size, shadow included, and the frame's visible size without the shadow:
// with width 400 and a shadow of 6, fullWidth_ is 400 and frameWidth_ 394.
void TSkCustomForm::FitFullSize(int width, int height)
{
    fullWidth_ = width;
    fullHeight_ = height;
    const int s = ShadowSize();
    frameWidth_ = width - s;
    frameHeight_ = height - s;
}

void TSkCustomForm::WMNCCalcSize(TMessage& m)
{
    // With wParam nonzero, lParam points at NCCALCSIZE_PARAMS, and the proposed window rectangle
    // is cut down to the frame's client rectangle, its insets taken from GetFrameClientRect
    // against the full size. Example: a window from x 100 to 500 with fullWidth_ 400 and a client
    // from 4 to 390 gets a client from 104 to 500 - (400 - 390) = 490.
    if (m.WParam != 0) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
        const WINDOWPOS* pos = params->lppos;
        RECT r = pos ? RECT{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy} : params->rgrc[0];
        const RECT client = GetFrameClientRect();
        r.left += client.left;
        r.top += client.top;
        r.right -= fullWidth_ - client.right;
        r.bottom -= fullHeight_ - client.bottom;
        // A window smaller than its frame gets an empty client area, never one whose right lies
        // before its left.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        params->rgrc[0] = r;
        params->rgrc[1] = r;
    }
    m.Result = 0;
    MarkHandled();
}

void TSkCustomForm::WMNCHitTest(TMessage& m)
{
    const POINT p = ScreenToWindow(PointOf(m.LParam));
    // Only the low seven bits of the frame's code are matched below.
    const int code = HitTest(p.x, p.y) & 127;
    // Edges and corners count as sizing in every state but maximized; when sizing or moving is off
    // they answer HTCLIENT, as does any code not listed.
    const bool sizing = dragging_->Sizeable() && windowState_ != kwsMaximized;
    LRESULT result = HTCLIENT;
    switch (code) {
    case khtCaption: result = dragging_->Moveable() ? HTCAPTION : HTCLIENT; break;
    case khtLeft: result = sizing ? HTLEFT : HTCLIENT; break;
    case khtTop: result = sizing ? HTTOP : HTCLIENT; break;
    case khtRight: result = sizing ? HTRIGHT : HTCLIENT; break;
    case khtBottom: result = sizing ? HTBOTTOM : HTCLIENT; break;
    case khtTopLeft: result = sizing ? HTTOPLEFT : HTCLIENT; break;
    case khtTopRight: result = sizing ? HTTOPRIGHT : HTCLIENT; break;
    case khtBottomLeft: result = sizing ? HTBOTTOMLEFT : HTCLIENT; break;
    case khtBottomRight: result = sizing ? HTBOTTOMRIGHT : HTCLIENT; break;
    case khtBorder: result = HTBORDER; break;
    case khtClose: result = HTCLOSE; break;
    case khtHelp: result = HTHELP; break;
    case khtMaximize: result = HTMAXBUTTON; break;
    case khtMinimize:
    case khtRollup:
    case khtTray:
    case khtSysMenu:
    // Several frame buttons share HTMINBUTTON; which one was hit is found again by HitTest when
    // the press reaches NCMouseDown.
    case khtCustom: result = HTMINBUTTON; break;
    default: break;
    }
    m.Result = result;
    MarkHandled();
}

void TSkCustomForm::WMNCPaint(TMessage& m)
{
    // The frame paints all of the non-client area, and the message is marked handled so the
    // default procedure does not run.
    PaintFrame();
    m.Result = 0;
    MarkHandled();
}

bool TSkCustomForm::HasOwnerWindow()
{
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    // GWL_HWNDPARENT gives the owner of a top-level window or the parent of a child window; a form
    // without a handle counts as having neither.
    return control && control->HandleAllocated() && GetWindowLongPtrA(control->Handle(), GWL_HWNDPARENT) != 0;
}

void TSkCustomForm::WMNCActivate(TMessage& m)
{
    frameActive_ = m.WParam != 0;
    // On the first activation message only, and only with minimizeApplication_ set, the
    // application's minimize and restore handlers are replaced by this frame's, the previous ones
    // being kept.
    if (!ncActivateSeen_) {
        ncActivateSeen_ = true;
        if (minimizeApplication_ && vcl::Application) {
            appHandlersTaken_ = true;
            previousAppMinimize_ = vcl::Application->OnMinimize;
            previousAppRestore_ = vcl::Application->OnRestore;
            vcl::Application->OnMinimize = [this](vcl::TObject* s) { AppMinimize(s); };
            vcl::Application->OnRestore = [this](vcl::TObject* s) { AppRestore(s); };
        }
    }
    vcl::TCustomForm* form = OwnerForm();
    // Inactive: painted and handled here, so the default draws nothing. Active and unowned:
    // painted, then the default runs without painting and AfterMessage paints again. An MDI child
    // is painted only in AfterMessage. Any other owned window is painted and handled here.
    if (!frameActive_) {
        PaintFrame();
        m.Result = 1;
        MarkHandled();
    } else if (!HasOwnerWindow()) {
        PaintFrame();
        KeepDefaultFromPainting(m);
    } else if (form && form->FormStyle() == vcl::fsMDIChild) {
        m.Result = 0;
        KeepDefaultFromPainting(m);
    } else {
        PaintFrame();
        m.Result = 0;
        MarkHandled();
    }
}

// The message goes on to the form's own procedure, whose default paints
// the platform's frame; the frame paints its own afterwards, but not while
// its painting is off (a list dropped down), so the default is told not to
// paint (lParam -1).
void TSkCustomForm::KeepDefaultFromPainting(TMessage& m)
{
    // Only lParam changes; the message is not marked handled, so it still reaches the default
    // procedure.
    m.LParam = -1;
}

void TSkCustomForm::WMNCButtonDown(TMessage& m)
{
    // An open drop-down is closed before the frame takes the press.
    CloseOpenDropDown();
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    if (!frameActive_ && control)
        ::SetFocus(control->Handle());
    const POINT p = ScreenToWindow(PointOf(m.LParam));
    if (m.Msg == WM_NCLBUTTONDOWN) {
        // 8 records a left press and 16 a right one; the move and release handlers read these
        // values, and any nonzero value tells WMCaptureChanged a press is under way. NCMouseDown
        // acts only on the left button, so a right press just records its state.
        buttonState_ = 8;
        NCMouseDown(vcl::mbLeft, vcl::TShiftState{vcl::ssLeft}, p.x, p.y);
    } else {
        buttonState_ = 16;
        NCMouseDown(vcl::mbRight, vcl::TShiftState{vcl::ssRight}, p.x, p.y);
    }
    m.Result = 0;
    MarkHandled();
}

void TSkCustomForm::WMNCButtonUp(TMessage& m)
{
    const POINT p = ScreenToWindow(PointOf(m.LParam));
    // Cleared before NCMouseUp, whose ReleaseCapture brings a capture change: were a press still
    // recorded, WMCaptureChanged would call DropFrameDrag, pressed_ would become 0 and the button
    // under the release would not act.
    buttonState_ = 0;
    // The release carries no shift state, so NCMouseUp's double-click branch is reached only
    // through WMNCLButtonDblClk.
    NCMouseUp(m.Msg == WM_NCLBUTTONUP ? vcl::mbLeft : vcl::mbRight, vcl::TShiftState{}, p.x, p.y);
    m.Result = 0;
    MarkHandled();
}

void TSkCustomForm::WMNCMouseMove(TMessage& m)
{
    const POINT p = ScreenToWindow(PointOf(m.LParam));
    // GetKeyState is non-negative while the button is up, so its release went elsewhere: the drag
    // is dropped, and with buttonState_ now 0 the move below only updates the hover.
    if (buttonState_ != 0 && GetKeyState(buttonState_ == 8 ? VK_LBUTTON : VK_RBUTTON) >= 0)
        DropFrameDrag();
    vcl::TShiftState shift;
    if (buttonState_ == 8)
        shift.Include(vcl::ssLeft);
    if (buttonState_ == 16)
        shift.Include(vcl::ssRight);
    NCMouseMove(shift, p.x, p.y);
    m.Result = 0;
    MarkHandled();
}

void TSkCustomForm::WMNCLButtonDblClk(TMessage& m)
{
    const POINT p = ScreenToWindow(PointOf(m.LParam));
    // A double click is played as a press and a release marked ssDouble, which lets NCMouseUp
    // maximize, restore or close; buttonState_ is cleared afterwards.
    NCMouseDown(vcl::mbLeft, vcl::TShiftState{vcl::ssLeft, vcl::ssDouble}, p.x, p.y);
    NCMouseUp(vcl::mbLeft, vcl::TShiftState{vcl::ssLeft, vcl::ssDouble}, p.x, p.y);
    buttonState_ = 0;
    m.Result = 1;
    MarkHandled();
}

// Client coordinates become window coordinates by adding the frame's client origin: with the
// client at (4, 30), client point (10, 5) becomes window point (14, 35).
POINT ClientToWindowPoint(TSkCustomForm* frame, LPARAM lParam)
{
    const RECT client = frame->GetFrameClientRect();
    return POINT{GET_X_LPARAM(lParam) + client.left, GET_Y_LPARAM(lParam) + client.top};
}

void TSkCustomForm::WMLButtonUp(TMessage& m)
{
    // While the window holds the capture, mouse messages arrive as client messages; a left release
    // counts for the frame only when a frame press is recorded, and it is not marked handled, so
    // the form still receives it.
    if (buttonState_ == 0)
        return;
    const POINT p = ClientToWindowPoint(this, m.LParam);
    buttonState_ = 0;
    NCMouseUp(vcl::mbLeft, vcl::TShiftState{}, p.x, p.y);
}

void TSkCustomForm::WMMouseMove(TMessage& m)
{
    // Over the client area with the left button up, no frame part stays highlighted.
    if (mouseOver_ != 0 && GetKeyState(VK_LBUTTON) >= 0) {
        mouseOver_ = 0;
        PaintFrame();
    }
    // A move whose wParam lacks the recorded button means its release was missed; after
    // DropFrameDrag the block below is skipped.
    if (buttonState_ != 0 && !(m.WParam & (buttonState_ == 8 ? MK_LBUTTON : MK_RBUTTON)))
        DropFrameDrag();
    if (buttonState_ != 0) {
        const POINT p = ClientToWindowPoint(this, m.LParam);
        vcl::TShiftState shift;
        shift.Include(buttonState_ == 8 ? vcl::ssLeft : vcl::ssRight);
        NCMouseMove(shift, p.x, p.y);
    }
}

void TSkCustomForm::WMActivate(TMessage& m)
{
    // Activating a minimized frame from outside (the task bar) restores it.
    if (LOWORD(m.WParam) != WA_INACTIVE && !frameActive_ && windowState_ == kwsMinimized)
        Minimize();
}

void TSkCustomForm::WMPaint(TMessage& m)
{
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    if (!control)
        return;
    PAINTSTRUCT ps{};
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    // A DC given in wParam is painted as it is; otherwise the update region is painted between
    // BeginPaint and EndPaint.
    const bool own = dc == nullptr;
    if (own)
        dc = BeginPaint(control->Handle(), &ps);
    // The form's own painting: its graphic children and Paint, on this DC.
    control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    if (own)
        EndPaint(control->Handle(), &ps);
    m.Result = 0;
    MarkHandled();
}

void TSkCustomForm::WMEraseBkgnd(TMessage& m)
{
    vcl::TCustomForm* form = OwnerForm();
    // An erase with nonzero lParam on an MDI parent paints nothing, while the erase that the
    // client procedure forwards carries lParam 0 and paints; nothing paints while framePaint_ is
    // off. Either way the message is reported erased and handled.
    const bool mdiRequest = form && form->FormStyle() == vcl::fsMDIForm && m.LParam != 0;
    if (!mdiRequest && framePaint_)
        PaintClientBackground(reinterpret_cast<HDC>(m.WParam), nullptr);
    m.Result = 1;
    MarkHandled();
}

void TSkCustomForm::SkmBackgroundRequest(TMessage& m)
{
    // A control asks for the face under it: the client background, painted
    // into its DC, whose origin is the form's client origin.
    if (!BackgroundRequestOf(m) || !framePaint_)
        return;
    PaintClientBackground(reinterpret_cast<HDC>(m.WParam), nullptr);
    m.Result = 1;
    MarkHandled();
}

void TSkCustomForm::WMWindowPosChanging(TMessage& m)
{
    auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    // Marked handled before any check, so the default never sees the message, even when it has no
    // WINDOWPOS or the owner is no window control.
    m.Result = 0;
    MarkHandled();
    if (!pos || !control)
        return;
    // With blending or a shadow on, the screen under the window's new place is captured and the
    // window's old bits are not copied.
    const bool effects = blending_->Enabled() || shadow_->Enabled();
    if (!((pos->flags & SWP_NOSIZE) && (pos->flags & SWP_NOMOVE))) {
        const POINT maxTrack = GetMaxTrackSize();
        pos->cx = std::min(pos->cx, static_cast<int>(maxTrack.x));
        pos->cy = std::min(pos->cy, static_cast<int>(maxTrack.y));
        // Rolled-up and minimized windows may be smaller than the minimum track size; only the
        // maximum holds for them.
        if (windowState_ != kwsRollup && windowState_ != kwsMinimized) {
            const POINT minTrack = GetMinTrackSize();
            pos->cx = std::max(pos->cx, static_cast<int>(minTrack.x));
            pos->cy = std::max(pos->cy, static_cast<int>(minTrack.y));
        } else if (windowState_ == kwsMinimized && !(pos->flags & SWP_NOSIZE) && control->HandleAllocated() &&
                   IsIconic(control->Handle())) {
            // Minimized on the screen by the system, the frame shows its
            // minimized look: its caption and bottom border, standing where
            // the system's place ends.
            const RECT own = GetMinimizedRect();
            // The bottom stays where the system's place ends: system y 500 and height 40 with a
            // minimized look 28 high give y 512 and bottom 540.
            pos->y += pos->cy - (own.bottom - own.top);
            pos->cx = own.right - own.left;
            pos->cy = own.bottom - own.top;
        }
        const bool sameAsVisible = pos->cx == frameWidth_ && pos->cy == frameHeight_;
        // The full size and region are refitted only for a real resize to a size other than the
        // stored visible one; a frame change only repaints.
        if (!sameAsVisible && !(pos->flags & SWP_NOSIZE) && !(pos->flags & SWP_FRAMECHANGED)) {
            FitFullSize(pos->cx, pos->cy);
            UpdateRegion();
        }
        if (pos->flags & SWP_FRAMECHANGED)
            PaintFrame();
        if (effects && control->HandleAllocated()) {
            RECT now{};
            GetWindowRect(control->Handle(), &now);
            RECT wanted{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy};
            if (pos->flags & SWP_NOMOVE)
                wanted = RECT{now.left, now.top, now.left + pos->cx, now.top + pos->cy};
            CaptureBackground(wanted);
        }
    }
    // A show captures the background at the window's present place and animates, unless a loaded
    // state is still pending.
    if ((pos->flags & SWP_SHOWWINDOW) && !loadedStatePending_) {
        if (effects && control->HandleAllocated()) {
            snapshotRect_ = RECT{};
            RECT now{};
            GetWindowRect(control->Handle(), &now);
            CaptureBackground(now);
        }
        AnimateShow();
    }
    // SWP_NOCOPYBITS discards the old client contents, so nothing is copied from the former place
    // over the captured background.
    if (effects)
        pos->flags |= SWP_NOCOPYBITS;
}

void TSkCustomForm::WMSysCommand(TMessage& m)
{
    // The low four bits of a system command are used by the system, so they are masked off before
    // comparing.
    const WPARAM command = m.WParam & 0xFFF0;
    // A key menu with any key but space or hyphen, a zero lParam included, posts that key to the
    // form as WM_CHAR and tracks the frame's menu bar; without a menu bar or the menu handler, or
    // during a capture, the branch is skipped.
    if (command == SC_KEYMENU && m.LParam != ' ' && m.LParam != '-' && !GetCapture() && menuBar_ && FrameMenus()) {
        if (auto* control = dynamic_cast<vcl::TWinControl*>(Owner()))
            PostMessageA(control->Handle(), WM_CHAR, static_cast<WPARAM>(m.LParam), 0);
        FrameMenus()->MenuBarTrackMenu(menuBar_);
        m.Result = 1;
    } else if ((command == SC_KEYMENU && m.LParam == ' ') || command == SC_MOUSEMENU) {
        ShowSystemMenu();
    } else if (command == SC_RESTORE) {
        Restore();
    } else if (command == SC_MINIMIZE) {
        // Our own posted minimize only lets the system know: the frame is
        // minimized already and must not toggle back.
        if (ownMinimizePending_)
            ownMinimizePending_ = false;
        else
            Minimize();
    } else if (command == SC_CONTEXTHELP) {
        PaintFrame();
    }
}

void TSkCustomForm::WMThemeChanged(TMessage& m)
{
    // Metrics are read afresh at every use; the caption fonts are loaded anew.
    const TSkSystemResources& res = SystemResources();
    // The fonts are loaded again only when both caption fonts are present; otherwise the current
    // ones stay.
    if (res.CaptionFont && res.SmallCaptionFont)
        LoadCaptionFonts(res.CaptionFont, res.SmallCaptionFont);
    m.Result = 0;
    MarkHandled();
}

void TSkCustomForm::SkUpdateFrame(TMessage& m)
{
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    // 13 comes only from AfterMessage, which takes WS_CAPTION off when the window text changes;
    // the style is put back here, and the frame is painted for any wParam.
    if (m.WParam == 13 && control && control->HandleAllocated()) {
        const LONG_PTR style = GetWindowLongPtrA(control->Handle(), GWL_STYLE);
        SetWindowLongPtrA(control->Handle(), GWL_STYLE, style | WS_CAPTION);
    }
    PaintFrame();
    MarkHandled();
}

void TSkCustomForm::SkMaximize(TMessage&)
{
    Maximize();
    MarkHandled();
}

void TSkCustomForm::SkSetWindowState(TMessage& m)
{
    MarkHandled();
    // A state loaded with the form is applied while the window still waits
    // below the screen: its bounds there are no normal bounds, so the
    // pending mark stays on until the state is reached.
    const bool loaded = loadedStatePending_;
    auto* control = dynamic_cast<vcl::TControl*>(Owner());
    if (loaded && control && m.WParam == kwsRollup) {
        // Rolled up where the window belongs, not below the screen.
        loadedStatePending_ = false;
        control->SetBoundsRect(normalBounds_);
    }
    // A failing state change still clears the pending mark before the exception goes on.
    try {
        switch (m.WParam) {
        case kwsMaximized: Maximize(); break;
        case kwsMinimized: Minimize(); break;
        case kwsRollup: Rollup(); break;
        case kwsTray: MinimizeToTray(); break;
        default: break;
        }
    } catch (...) {
        loadedStatePending_ = false;
        throw;
    }
    // Only a state loaded with the form goes on to clear the pending mark.
    if (!loaded)
        return;
    loadedStatePending_ = false;
    // A refused or unknown state leaves the window at its normal place.
    if (windowState_ == kwsNormal)
        ApplyNormal();
}

void TSkCustomForm::SkPaintFrameTo(TMessage& m)
{
    MarkHandled();
    const HDC dc = reinterpret_cast<HDC>(m.LParam);
    // A null DC draws nothing and answers 0; a drawn frame answers 1.
    if (!dc) {
        m.Result = 0;
        return;
    }
    // The target point comes as two signed 16-bit halves: low word 20 and high word 0xFFF6 draw
    // the frame at (20, -10) in the DC.
    const int x = static_cast<short>(LOWORD(m.WParam));
    const int y = static_cast<short>(HIWORD(m.WParam));
    vcl::TCanvas* canvas = FormCanvas();
    const HDC own = canvas->Handle();
    // The frame is drawn as active whatever its state, on the form's canvas lent to the DC;
    // viewport origin, canvas handle and active state are put back both on success and on an
    // exception.
    const bool wasActive = frameActive_;
    frameActive_ = true;
    POINT old{};
    try {
        canvas->SetHandle(dc);
        GetViewportOrgEx(dc, &old);
        SetViewportOrgEx(dc, old.x + x, old.y + y, nullptr);
        DrawFrame(canvas);
        const RECT client = GetFrameClientRect();
        // The background is painted with the origin moved to the client area's corner inside the
        // drawn frame.
        SetViewportOrgEx(dc, old.x + x + client.left, old.y + y + client.top, nullptr);
        PaintBackgroundOrEvent();
    } catch (...) {
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
        canvas->SetHandle(own);
        frameActive_ = wasActive;
        throw;
    }
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    canvas->SetHandle(own);
    frameActive_ = wasActive;
    m.Result = 1;
}

void TSkCustomForm::AfterMessage(TMessage& m, bool& handled)
{
    // The base hook's handling comes first; the cases below follow up what the form's procedure
    // did.
    TSkHook::AfterMessage(m, handled);
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    if (!control)
        return;
    switch (m.Msg) {
    case WM_GETTEXT: {
        const char* buffer = reinterpret_cast<const char*>(m.LParam);
        if (!buffer || m.WParam == 0)
            break;
        // The text is read up to wParam characters or the first zero, whichever comes first; an
        // unchanged text does nothing.
        const vcl::AnsiString text(buffer, ::strnlen(buffer, m.WParam));
        if (text == lastText_)
            break;
        lastText_ = text;
        if (control->HandleAllocated()) {
            const LONG_PTR style = GetWindowLongPtrA(control->Handle(), GWL_STYLE);
            // A new text takes WS_CAPTION off at once and posts SK_UPDATEFRAME with 13 to put it
            // back; the frame's caption is taken from the text, and a maximized MDI child passes
            // it on to its parent's caption.
            SetWindowLongPtrA(control->Handle(), GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
            PostMessageA(control->Handle(), SK_UPDATEFRAME, 13, 0);
        }
        caption_ = vcl::AnsiToWide(text);
        if (windowState_ == kwsMaximized)
            UpdateMDICaption();
        break;
    }
    // After a resize, a maximized MDI child is fitted again to the parent's client area.
    case WM_SIZE: FitMaximizedMDIChild(); break;
    case WM_NCACTIVATE:
        // An MDI child is painted after the default has run, posts itself a frame update and, when
        // activated, takes the maximized state over from a visible maximized sibling; an unowned
        // window is painted again after the default.
        if (vcl::TCustomForm* form = OwnerForm(); form && form->FormStyle() == vcl::fsMDIChild) {
            PaintFrame();
            PostMessageA(control->Handle(), SK_UPDATEFRAME, 0, 0);
            if (m.WParam)
                TakeOverMaximizedMDIChild();
        } else if (!HasOwnerWindow()) {
            PaintFrame();
        }
        break;
    default: break;
    }
}

}  // namespace skin
