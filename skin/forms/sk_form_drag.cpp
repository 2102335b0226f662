// The mouse on the frame: the caption moves the window, the edges, corners
// and a status bar's size grip size it (live, or by an inverted outline
// that the window takes on release), and the frame's buttons act on the
// release over the button they were pressed on.

#include <algorithm>
#include <cstdlib>

#include "skin/forms/sk_custom_form.h"
#include "skin/graphics/sk_canvas.h"

namespace skin {

namespace {

void ProcessPaintMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        if (!GetMessageA(&msg, nullptr, WM_PAINT, WM_PAINT)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessageA(&msg);
    }
}

}  // namespace

POINT TSkCustomForm::WindowToScreen(POINT p)
{
    const POINT origin = ScreenToWindow(POINT{0, 0});
    return POINT{p.x - origin.x, p.y - origin.y};
}

void TSkCustomForm::NCMouseDown(vcl::TMouseButton button, vcl::TShiftState, int x, int y)
{
    if (button != vcl::mbLeft)
        return;
    // A drag whose release never came here (it went to another program
    // while the capture was elsewhere) ends before the new press begins.
    EndFrameDrag();
    pressed_ = mouseOver_ = HitTest(x, y);
    PaintFrame();
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    if (pressed_ >= khtCaption && pressed_ <= khtBottomRight && control) {
        frameDrag_.Begin(WindowToScreen(POINT{x, y}), control->BoundsRect());
        dragRect_ = RECT{};
        if (dragging_->DragMode() == kfdmBorder) {
            DisableFramePaint();
            borderDrag_ = true;
        }
    }
    if (control)
        SetCapture(control->Handle());
}

void TSkCustomForm::Gravitate(RECT& r)
{
    if (!gravitation_->Enabled())
        return;
    const int g = gravitation_->Size();
    const RECT w = GetWorkArea();
    const int s = ShadowSize();
    const int visibleRight = r.right - s;
    const int visibleBottom = r.bottom - s;
    if (std::abs(r.left - w.left) < g)
        OffsetRect(&r, w.left - r.left, 0);
    else if (std::abs(visibleRight - w.right) < g)
        OffsetRect(&r, w.right - visibleRight, 0);
    if (std::abs(r.top - w.top) < g)
        OffsetRect(&r, 0, w.top - r.top);
    else if (std::abs(visibleBottom - w.bottom) < g)
        OffsetRect(&r, 0, w.bottom - visibleBottom);
}

// Where the drag puts the window with the pointer at `onScreen`: the
// rectangle of the press, moved or with the pressed edges carried by the
// pointer's way from the press.
RECT TSkCustomForm::DraggedBounds(POINT onScreen)
{
    const RECT start = frameDrag_.Start();
    const POINT d = frameDrag_.Offset(onScreen);
    const bool sizeable = dragging_->Sizeable() && (windowState_ == kwsNormal || windowState_ == kwsTray);
    const POINT minTrack = GetMinTrackSize();
    RECT r = start;
    const auto left = [&] { r.left = std::min(start.left + d.x, r.right - minTrack.x); };
    const auto top = [&] { r.top = std::min(start.top + d.y, r.bottom - minTrack.y); };
    const auto right = [&] { r.right = std::max(start.right + d.x, r.left + minTrack.x); };
    const auto bottom = [&] { r.bottom = std::max(start.bottom + d.y, r.top + minTrack.y); };
    switch (pressed_) {
    case khtCaption:
        if (dragging_->Moveable() && windowState_ != kwsMaximized) {
            r = frameDrag_.Moved(onScreen);
            Gravitate(r);
        }
        break;
    case khtLeft: if (sizeable) left(); break;
    case khtTop: if (sizeable) top(); break;
    case khtRight: if (sizeable) right(); break;
    case khtBottom: if (sizeable) bottom(); break;
    case khtTopLeft: if (sizeable) { top(); left(); } break;
    case khtTopRight: if (sizeable) { top(); right(); } break;
    case khtBottomLeft: if (sizeable) { bottom(); left(); } break;
    case khtBottomRight: if (sizeable) { bottom(); right(); } break;
    default: break;
    }
    return r;
}

void TSkCustomForm::NCMouseMove(vcl::TShiftState shift, int x, int y)
{
    auto* control = dynamic_cast<vcl::TControl*>(Owner());
    if (!shift.Contains(vcl::ssLeft) || !frameDrag_.Active() || !control) {
        const int code = HitTest(x, y);
        if (code != mouseOver_) {
            mouseOver_ = code;
            PaintFrame();
        }
        return;
    }
    const POINT onScreen = WindowToScreen(POINT{x, y});
    const RECT r = DraggedBounds(onScreen);
    if (borderDrag_) {
        DrawDragFrame(r);
        return;
    }
    const RECT now = control->BoundsRect();
    if (!EqualRect(&r, &now))
        SetFormBounds(r);
    const POINT inWindow = ScreenToWindow(onScreen);
    mouseOver_ = HitTest(inWindow.x, inWindow.y);
    PaintFrame();
}

void TSkCustomForm::SetFormBounds(const RECT& r)
{
    if (auto* control = dynamic_cast<vcl::TControl*>(Owner()))
        control->SetBoundsRect(r);
    ProcessPaintMessages();
}

void TSkCustomForm::DrawDragFrame(const RECT& r)
{
    if (windowState_ == kwsMaximized)
        return;
    // An MDI child moves within its parent's client window, in whose
    // coordinates its bounds are; the outline is drawn over the other
    // children there, and the desktop's DC serves every other window.
    vcl::TCustomForm* form = OwnerForm();
    vcl::TCustomForm* parent = form && form->FormStyle() == vcl::fsMDIChild ? form->MDIParent() : nullptr;
    const HWND surface = parent && IsWindow(parent->ClientHandle()) ? parent->ClientHandle() : nullptr;
    HDC dc = surface ? GetDCEx(surface, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS) : GetDC(nullptr);
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int oldRop = SetROP2(dc, R2_XORPEN);
    if (!RectIsEmpty(dragRect_))
        Rectangle(dc, dragRect_.left, dragRect_.top, dragRect_.right, dragRect_.bottom);
    if (!RectIsEmpty(r))
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    dragRect_ = r;
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(surface, dc);
}

// Ends the drag under way, if any, leaving the window where it stands: an
// outline still shown is taken away with painting on again, and what the
// outline held is handed back (empty when there was none).
RECT TSkCustomForm::EndFrameDrag()
{
    const RECT last = dragRect_;
    if (borderDrag_) {
        DrawDragFrame(RECT{});
        borderDrag_ = false;
        EnableFramePaint();
    }
    dragRect_ = RECT{};
    frameDrag_.End();
    return last;
}

// A press whose release will never come here: the drag ends where it
// stands, and the next move or press starts from nothing.
void TSkCustomForm::DropFrameDrag()
{
    buttonState_ = 0;
    pressed_ = 0;
    EndFrameDrag();
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    if (control && control->HandleAllocated() && GetCapture() == control->Handle())
        ReleaseCapture();
    PaintFrame();
}

// The capture went to another window, or was let go by someone else, in
// the middle of a press: the release goes there, not here.
void TSkCustomForm::WMCaptureChanged(vcl::TMessage& m)
{
    auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
    if (buttonState_ != 0 && control && control->HandleAllocated() &&
        reinterpret_cast<HWND>(m.LParam) != control->Handle())
        DropFrameDrag();
}

void TSkCustomForm::NCMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    const int code = HitTest(x, y);
    if (button == vcl::mbLeft) {
        const RECT outline = EndFrameDrag();
        ReleaseCapture();
        if (shift.Contains(vcl::ssDouble)) {
            if (code == khtCaption && borderIcons_.Contains(kbiMaximize)) {
                pressed_ = 0;
                if (windowState_ == kwsMinimized)
                    Restore();
                else
                    Maximize();
                return;
            }
            if (code == khtSysMenu) {
                pressed_ = 0;
                Close();
                return;
            }
        }
        // The pressed button shows pressed while its action runs (the
        // system menu stays open under it).
        if (code == pressed_) {
            switch (code) {
            case khtClose: Close(); break;
            case khtHelp: Help(); break;
            case khtMinimize: Minimize(); break;
            case khtMaximize: Maximize(); break;
            case khtRollup: Rollup(); break;
            case khtTray: MinimizeToTray(); break;
            case khtSysMenu: ShowSystemMenu(); break;
            default: break;
            }
        }
        // The window takes the last outline drawn.
        if (!RectIsEmpty(outline)) {
            SetFormBounds(outline);
            if (auto* control = dynamic_cast<vcl::TControl*>(Owner()))
                control->Invalidate();
        }
        PaintFrame();
        pressed_ = 0;
    }
    if (button == vcl::mbRight && code == khtCaption) {
        auto* control = dynamic_cast<vcl::TWinControl*>(Owner());
        if (control && control->HandleAllocated()) {
            RECT w{};
            GetWindowRect(control->Handle(), &w);
            systemMenuPoint_ = POINT{w.left + x, w.top + y};
            systemMenuPointSet_ = true;
        }
        ShowSystemMenu();
        systemMenuPointSet_ = false;
    }
}

}  // namespace skin
