/*
 * Draws and positions a borderless popup menu. TSkPopupWindow is a topmost tool window that never
 * takes activation. It builds a TSkPopupForm frame, which draws the three-pixel border and the
 * menu background. It then builds a TSkPopupView, which lays out the items vertically, sizes and
 * moves the window to fit them, and repaints single items. The frame learns of its window before
 * the view exists, so background painting is skipped until the view is created. The window owns
 * both parts and deletes the view before the frame.
 */
#include "skin/menus/sk_popup_window.h"

#include "skin/graphics/sk_canvas.h"
#include "skin/graphics/sk_theme.h"

namespace skin {

namespace {

// Matches the three one-pixel rings that DrawFrame paints.
constexpr int kPopupBorder = 3;
// A size large enough that the frame is expected to clamp it, so SetContentSize can measure the
// border from what the frame kept.
constexpr int kProbeSize = 1000;

}  // namespace

// ------------------------------------------------------------- popup frame

VCL_IMPLEMENT_CLASS(TSkPopupForm, TSkCustomForm, [](auto& b) {
    // Mouse activation goes to the same handler, so clicking into the popup also leaves the
    // owner's caption active.
    b.Message(WM_ACTIVATE, &TSkPopupForm::WMActivate);
    b.Message(WM_MOUSEACTIVATE, &TSkPopupForm::WMActivate);
})

TSkPopupForm::TSkPopupForm(vcl::TComponent* owner) : TSkCustomForm(owner)
{
    // The frame draws its own border, so it has no caption buttons, system border, moving or
    // sizing.
    SetBorderIcons(TSkBorderIcons{});
    SetBorderStyle(kbsNone);
    Dragging()->SetSizeable(false);
    Dragging()->SetMoveable(false);
    SetPerformance(ksfpNoBuffer);
    SetActive(true);
}

RECT TSkPopupForm::GetFrameClientRect()
{
    // Insets each side by the border width; a 100x50 frame gives {3, 3, 97, 47}.
    return RECT{kPopupBorder, kPopupBorder, FrameWidth() - kPopupBorder, FrameHeight() - kPopupBorder};
}

POINT TSkPopupForm::GetMinTrackSize() { return POINT{10, 10}; }

// Draws three rings from the outside in, each inset by one pixel: a shadow outline and two
// menu-coloured rings when themed, or two 3D edges and a menu-coloured ring otherwise.
void TSkPopupForm::DrawFrame(vcl::TCanvas* canvas)
{
    RECT r{0, 0, FrameWidth(), FrameHeight()};
    if (ThemesActive()) {
        FrameRectColor(canvas, r, vcl::clBtnShadow);
        InflateRect(&r, -1, -1);
        FrameRectColor(canvas, r, vcl::clMenu);
        InflateRect(&r, -1, -1);
        FrameRectColor(canvas, r, vcl::clMenu);
        return;
    }
    DrawEdgeLines(canvas, r, vcl::clBtnFace, vcl::clBlack);
    InflateRect(&r, -1, -1);
    DrawEdgeLines(canvas, r, vcl::clBtnHighlight, vcl::clBtnShadow);
    InflateRect(&r, -1, -1);
    DrawEdgeLines(canvas, r, vcl::clMenu, vcl::clMenu);
}

// The window calls SetPopupWindow before it creates its view, so a paint in between finds no view
// and draws nothing.
void TSkPopupForm::PaintBackground()
{
    if (!popupWindow_ || !popupWindow_->View())
        return;
    vcl::TCanvas* canvas = FormCanvas();
    TSkPopupView* view = popupWindow_->View();
    view->SetOrigin(POINT{0, 0});
    FillRectColor(canvas, GetClientBounds(), vcl::clMenu);
    view->Paint(canvas);
}

void TSkPopupForm::WMActivate(vcl::TMessage&)
{
    // The owner keeps its active caption while the popup is up.
    if (ownerWindow_ && ownerWindow_->HandleAllocated())
        SendMessageA(ownerWindow_->Handle(), WM_NCACTIVATE, 1, 0);
}

// -------------------------------------------------------------- popup view

VCL_IMPLEMENT_CLASS(TSkPopupView, TSkItemView, [](auto&) {})

TSkPopupView::TSkPopupView(TSkPopupWindow* window, TSkCustomItem* root, TSkItemView* parentView)
    : TSkItemView(window, root, window->Frame()->FormCanvas(), window, window, koVertical), window_(window)
{
    SetParentView(parentView);
}

// With a shadow of 4, a frame that keeps the 1000 probe and has a 994 client gives a border of 6,
// so content 200 wide becomes a window 210 wide; the shadow is added to both width and height.
void TSkPopupView::SetContentSize(SIZE size)
{
    TSkPopupForm* frame = window_->Frame();
    window_->SetBounds(window_->Left(), window_->Top(), kProbeSize, kProbeSize);
    // The frame may have limited the probe to its largest size: what it
    // took, less the client area, is the border.
    const RECT client = frame->GetFrameClientRect();
    const int shadow = frame->Shadow()->Enabled() ? frame->Shadow()->Size() : 0;
    const int borderWidth = frame->FrameWidth() - (client.right - client.left);
    const int borderHeight = frame->FrameHeight() - (client.bottom - client.top);
    window_->SetBounds(window_->Left(), window_->Top(), size.cx + borderWidth + shadow, size.cy + borderHeight + shadow);
}

// Keeps the current size and changes only the position.
void TSkPopupView::MoveTo(POINT point) { window_->SetBounds(point.x, point.y, window_->Width(), window_->Height()); }

// Repaints both the client area and the frame border; without a window handle nothing is done.
void TSkPopupView::InvalidateAll()
{
    if (!window_->HandleAllocated())
        return;
    window_->Invalidate();
    window_->Frame()->PaintFrame();
}

void TSkPopupView::DrawAtOnce(const RECT& rect, const std::function<void(vcl::TCanvas*)>& draw, TSkCustomItem* item)
{
    TSkPopupForm* frame = window_->Frame();
    if (!window_->HandleAllocated() || RectIsEmpty(rect))
        return;
    // With buffering or blending, drawing straight onto the window would bypass the frame's own
    // paint path. The item's parent is muted so that only this item repaints, and the mute is
    // lifted again whether PaintRect returns or throws.
    if ((frame->Performance() != ksfpNoBuffer || frame->Blending()->Enabled()) && item && item->Parent()) {
        // Only this item repaints: the background painting passes over the rest.
        item->Parent()->SetPaintSuppressed(true);
        item->SetPaintSuppressed(false);
        try {
            frame->PaintRect(rect);
        } catch (...) {
            item->Parent()->SetPaintSuppressed(false);
            throw;
        }
        item->Parent()->SetPaintSuppressed(false);
        return;
    }
    // The frame's own canvas keeps its device context, and what is drawn
    // through a kept one is not shown until something else repaints: a
    // selection moved by a key must show at once.
    const HWND window = window_->Handle();
    // A temporary canvas on a fresh device context; its handle is released and detached on both
    // the normal and the exception path.
    vcl::TCanvas canvas;
    canvas.SetHandle(GetDC(window));
    try {
        draw(&canvas);
    } catch (...) {
        ReleaseDC(window, canvas.Handle());
        canvas.SetHandle(nullptr);
        throw;
    }
    ReleaseDC(window, canvas.Handle());
    canvas.SetHandle(nullptr);
}

// A null item is ignored; the item is drawn as selected when it is the view's current selection.
void TSkPopupView::InvalidateItem(TSkCustomItem* item)
{
    if (!item)
        return;
    const RECT r = GetItemRect(item);
    DrawAtOnce(
        r, [&](vcl::TCanvas* canvas) { item->DrawItem(canvas, this, !Tracking(), item == Selected(), r); }, item);
}

// The scroller is drawn in its active look when it matches the current scroll direction.
void TSkPopupView::InvalidateScroller(int which)
{
    const RECT r = GetScrollerRect(which);
    DrawAtOnce(
        r, [&](vcl::TCanvas* canvas) { Root()->DrawScroller(canvas, ScrollDirection() == which, which, r); }, nullptr);
}

// ------------------------------------------------------------ popup window

VCL_IMPLEMENT_CLASS(TSkPopupWindow, vcl::TForm,
                    [](auto& b) { b.Message(vcl::CM_SHOWINGCHANGED, &TSkPopupWindow::CMShowingChanged); })

TSkPopupWindow::TSkPopupWindow(vcl::TComponent* owner, TSkItemView* parentView, TSkCustomItem* item,
                               FormMaker makeForm)
    : vcl::TForm(owner)
{
    SetDefaultMonitor(vcl::dmMainForm);
    // A caller-supplied maker can provide its own frame; otherwise the default TSkPopupForm is
    // used.
    frame_ = makeForm ? makeForm(this) : CreatePopupForm();
    frame_->Loaded();
    frame_->SetPopupWindow(this);
    frame_->SetStayOnTop(true);
    // Menu options may be absent, and then the frame keeps its default blending, shadow and
    // animation.
    TSkPopupMenuOptions* options = item->MenuOptions();
    if (options) {
        frame_->Blending()->Assign(options->Blending());
        frame_->Shadow()->Assign(options->Shadow());
    }
    // The owner's owner wins when it is a windowed control; otherwise the owner itself is used, or
    // null when it is not a windowed control.
    if (auto* ownerOwner = owner ? dynamic_cast<vcl::TWinControl*>(owner->Owner()) : nullptr)
        frame_->SetOwnerWindow(ownerOwner);
    else
        frame_->SetOwnerWindow(dynamic_cast<vcl::TWinControl*>(owner));
    // Animation is set up on a menu's first run, or when the item asks for it and options exist.
    // The flag is then cleared on the parent, or on the item when it has none.
    if (!item->MenuRunMark() || (item->AnimateNext() && options)) {
        if (options)
            frame_->Animation()->Assign(options->Animation());
        TSkCustomItem* marked = item->Parent() ? item->Parent() : item;
        marked->SetAnimateNext(false);
    }
    // Created last because the view's base constructor reads the frame's canvas.
    view_ = new TSkPopupView(this, item, parentView);
    SetCursor(vcl::crDefault);
}

TSkPopupWindow::~TSkPopupWindow()
{
    // The view is deleted first because it draws on the frame's canvas.
    delete view_;
    view_ = nullptr;
    delete frame_;
    frame_ = nullptr;
}

TSkPopupForm* TSkPopupWindow::CreatePopupForm() { return new TSkPopupForm(this); }

void TSkPopupWindow::CreateParams(vcl::TCreateParams& params)
{
    vcl::TForm::CreateParams(params);
    // WS_EX_TOOLWINDOW keeps the popup off the taskbar.
    params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
}

void TSkPopupWindow::CMShowingChanged(vcl::TMessage&)
{
    // The popup never takes the activation from the window it belongs to.
    constexpr UINT kShow = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
    constexpr UINT kHide = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW;
    // Shows or hides through SetWindowPos with SWP_NOACTIVATE instead of the default showing path.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, Showing() ? kShow : kHide);
}

void TSkPopupWindow::LayoutView()
{
    if (view_ && frame_)
        view_->Layout();
}

// Requires view_, which the constructor always creates.
bool TSkPopupWindow::TrackView() { return view_->Track(); }

}  // namespace skin
