/*
 * Lays out, paints and handles clicks for a status bar built from a collection of panels.
 * LayoutPanels turns each panel's width, view priority and stretch priority into its shown_, left_
 * and right_ fields. The geometry methods, the painting path and hit testing (PanelAt) read only
 * those fields, so layout has to run again after any change of size, panels or child controls,
 * which Loaded, Resize, AlignControls and LayoutChanged do. pressedPanel_ links a left press to
 * its release and is cleared wherever its panel can go away. A size grip in the bottom-right
 * corner passes presses to the parent form as a non-client button-down when the bar sits at the
 * form's client corner.
 */
#include "skin/controls/sk_status_bar.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/forms.h"
#include "skin/controls/sk_scroll_bar.h"
#include "skin/graphics/sk_canvas.h"
#include "skin/graphics/sk_system.h"
#include "skin/graphics/sk_text.h"
#include "skin/graphics/sk_theme.h"

namespace skin {

namespace {

// Part numbers passed to DrawThemeBackground for the "Status" theme class: the whole bar, a plain
// pane, the last pane (the one beside the gripper) and the gripper.
constexpr int kStatusPart = 0, kPanePart = 1, kGripPanePart = 2, kGripperPart = 3;
// A panel whose view priority is at or above this is never dropped when the panels are too wide
// for the bar.
constexpr int kFullPriority = 100;

// Opens theme data for a class list on construction and closes it on destruction, so each draw
// holds the theme handle only for its own scope. Copying is deleted so the handle is closed once.
// If opening fails, Draw does nothing.
class ThemeScope {
public:
    // The null window means the theme data is not tied to this control's handle.
    explicit ThemeScope(const char16_t* classList) : theme_(ThemeApi().OpenThemeData(nullptr, classList)) {}
    ~ThemeScope()
    {
        if (theme_)
            ThemeApi().CloseThemeData(theme_);
    }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;
    void Draw(HDC dc, int part, const RECT& r) const
    {
        if (theme_)
            ThemeApi().DrawThemeBackground(theme_, dc, part, 0, &r, nullptr);
    }

private:
    HTHEME theme_;
};

}  // namespace

// Publishes the bar's properties and events and routes control-change, font and system-colour
// messages to their handlers.
VCL_IMPLEMENT_CLASS(TSkCustomStatusBar, TSkCustomControl, [](auto& b) {
    b.Component();
    b.Object("Panels", &TSkCustomStatusBar::Panels, &TSkCustomStatusBar::SetPanels);
    b.Object("Images", &TSkCustomStatusBar::Images, &TSkCustomStatusBar::SetImages);
    b.Bool("SizeGrip", &TSkCustomStatusBar::SizeGrip, &TSkCustomStatusBar::SetSizeGrip, true);
    // These bevel and border defaults are the values the constructor sets.
    PublishBevels(b, kbvSpace, kbvRaised, 0, 2);
    b.Event("OnPanelClick", &TSkCustomStatusBar::OnPanelClick);
    b.Event("OnPanelDblClick", &TSkCustomStatusBar::OnPanelDblClick);
    b.Event("OnDrawPanel", &TSkCustomStatusBar::OnDrawPanel);
    b.Event("OnCreatePanelClass", &TSkCustomStatusBar::OnCreatePanelClass);
    b.Message(vcl::CM_CONTROLCHANGE, &TSkCustomStatusBar::CMControlChange);
    b.Message(vcl::CM_FONTCHANGED, &TSkCustomStatusBar::CMFontChanged);
    b.Message(vcl::CM_SYSCOLORCHANGE, &TSkCustomStatusBar::CMSysColorChange);
})

TSkCustomStatusBar::TSkCustomStatusBar(vcl::TComponent* owner)
    : TSkCustomControl(owner), panels_(new TSkStatusPanels(this))
{
    SetBevelSides(kAllBevelSides);
    SetBevelInner(kbvSpace);
    SetBevelOuter(kbvRaised);
    SetBevelWidth(0);
    SetBorderWidth(2);
    SetHeight(22);
    // csAcceptsControls lets controls be placed on the bar; each insertion reaches
    // CMControlChange, which gives the control a panel of its own.
    controlStyle_ = vcl::TControlStyle{vcl::csAcceptsControls, vcl::csCaptureMouse, vcl::csClickEvents,
                                       vcl::csDoubleClicks};
}

TSkCustomStatusBar::~TSkCustomStatusBar()
{
    // panels_ is nulled before the collection is deleted, so LayoutPanels, Notification and
    // CMControlChange, which all check panels_, do nothing if they are reached during the
    // deletion.
    TSkStatusPanels* panels = panels_;
    panels_ = nullptr;
    delete panels;
}

bool TSkCustomStatusBar::Themed() const { return ThemesActive(); }

void TSkCustomStatusBar::SetImages(vcl::TCustomImageList* v)
{
    if (v == images_)
        return;
    images_ = v;
    if (v)
        v->FreeNotification(this);
    Invalidate();
}

void TSkCustomStatusBar::SetSizeGrip(bool v)
{
    if (v == sizeGrip_)
        return;
    sizeGrip_ = v;
    Invalidate();
}

TSkStatusPanel* TSkCustomStatusBar::CreatePanel()
{
    // OnCreatePanelClass may swap the class. A null class, one not derived from TSkStatusPanel, or
    // one without a create function falls back to the base class.
    TSkStatusPanelClass cls = TSkStatusPanel::StaticClass();
    OnCreatePanelClass(this, cls);
    if (!cls || !cls->InheritsFrom(TSkStatusPanel::StaticClass()) || !cls->create)
        cls = TSkStatusPanel::StaticClass();
    auto* panel = static_cast<TSkStatusPanel*>(cls->create(nullptr));
    // The panel is created without an owner and only joins the bar through its collection.
    panel->SetCollection(panels_);
    return panel;
}

// ----------------------------------------------------------------- layout

void TSkCustomStatusBar::LayoutPanels()
{
    if (!panels_)
        return;
    // Widths are fitted to the paint rect, and positions start at its left edge.
    const RECT paint = PaintRect();
    const int avail = RectWidth(paint);
    const int count = panels_->Count();
    std::vector<TSkStatusPanel*> work;
    long long sum = 0;
    for (int i = 0; i < count; ++i) {
        TSkStatusPanel* p = panels_->Items(i);
        // A view priority of zero or below hides the panel before any fitting, and it is left out
        // of the width sum.
        p->shown_ = p->viewPriority_ > 0;
        if (!p->shown_)
            continue;
        p->currentWidth_ = p->width_;
        work.push_back(p);
        sum += p->currentWidth_;
    }
    // Sorts by descending view priority. Because the sort is stable, among equal priorities the
    // later panel ends up at the back and is dropped first.
    std::stable_sort(work.begin(), work.end(),
                     [](TSkStatusPanel* a, TSkStatusPanel* b) { return a->viewPriority_ > b->viewPriority_; });
    // Drops the back panel while the sum exceeds the room. This stops when one panel is left or
    // when the back panel has full priority. For example, with 300 px of room and widths 100, 150
    // and 120 at priorities 100, 50 and 10, the 120 px panel is the one hidden.
    while (sum > avail && work.size() >= 2 && work.back()->viewPriority_ < kFullPriority) {
        work.back()->shown_ = false;
        sum -= work.back()->EffectiveWidth();
        work.pop_back();
    }
    long long extra = avail - sum;
    if (extra > 0) {
        // Panels with stretch priority 0 never take any extra width.
        std::erase_if(work, [](TSkStatusPanel* p) { return p->stretchPriority_ == 0; });
        while (!work.empty() && extra > 0) {
            // Re-sorted on each pass by ascending stretch priority, so the back is the
            // highest-priority panel left. Ties keep collection order, so the later one is served
            // first.
            std::stable_sort(work.begin(), work.end(), [](TSkStatusPanel* a, TSkStatusPanel* b) {
                return a->stretchPriority_ < b->stretchPriority_;
            });
            TSkStatusPanel* p = work.back();
            // Hands the whole surplus to one panel, capped at 0x3FFFFFFF so the int width cannot
            // overflow.
            p->currentWidth_ = static_cast<int>(std::min<long long>(p->currentWidth_ + extra, 0x3FFFFFFF));
            // Whatever part of the new width EffectiveWidth does not use is passed on to the next
            // panel.
            extra = p->currentWidth_ - p->EffectiveWidth();
            work.pop_back();
        }
    }
    // A hidden panel keeps its slot, so the panels after it stay where they
    // would be with it shown.
    int x = 0;
    // Positions every panel in collection order. x grows by EffectiveWidth for hidden panels too.
    for (int i = 0; i < count; ++i) {
        TSkStatusPanel* p = panels_->Items(i);
        // Checked before x grows, so a panel that starts inside the room but runs past its end
        // stays shown. Every panel after it is hidden.
        if (x >= avail)
            p->shown_ = false;
        p->left_ = paint.left + x;
        // A hidden panel has zero width, so PanelAt never hits it and PaintPanel skips it as
        // empty.
        p->right_ = p->shown_ ? p->left_ + p->EffectiveWidth() : p->left_;
        x += p->EffectiveWidth();
        // Only a shown panel stretches to the end: a hidden one draws nothing.
        if (p->stretchPriority_ > 0 && p->shown_ && (i == count - 1 || x >= avail))
            p->right_ = paint.right;
        // An embedded control follows its panel's rect and visibility.
        if (p->control_) {
            p->control_->SetBoundsRect(GetControlRect(p));
            p->control_->SetVisible(p->shown_);
        }
    }
}

void TSkCustomStatusBar::LayoutChanged()
{
    // Keeps pressedPanel_ only if it is still in the collection, so a later MouseUp cannot click a
    // panel that has been removed.
    bool pressedIsPanel = false;
    for (int i = 0; i < panels_->Count(); ++i)
        pressedIsPanel |= panels_->Items(i) == pressedPanel_;
    if (!pressedIsPanel)
        pressedPanel_ = nullptr;
    LayoutPanels();
    Invalidate();
}

void TSkCustomStatusBar::PanelChanged(int index)
{
    if (!panels_ || index < 0 || index >= panels_->Count())
        return;
    // Repaints only the changed panel. The grip is also repainted when it overlaps the panel,
    // because the grip is drawn over the last panel.
    const RECT panel = GetPanelRect(index);
    InvalidateArea(panel);
    RECT grip = GetSizeGripRect(), both{};
    if (IntersectRect(&both, &panel, &grip))
        InvalidateArea(grip);
}

// --------------------------------------------------------------- geometry

RECT TSkCustomStatusBar::GetPanelRect(int index)
{
    // The index must be valid. The rect spans the paint rect's full height and the panel's
    // laid-out horizontal extent.
    const RECT paint = PaintRect();
    TSkStatusPanel* p = panels_->Items(index);
    return RECT{p->left_, paint.top, p->right_, paint.bottom};
}

RECT TSkCustomStatusBar::GetControlRect(TSkStatusPanel* panel)
{
    RECT r = GetPanelRect(panel->Index());
    if (panel->Framed()) {
        // A framed panel's control is inset 1 px on each side and 2 px more on the right, so it
        // sits inside the frame lines.
        InflateRect(&r, -1, -1);
        r.right -= 2;
    }
    return r;
}

bool TSkCustomStatusBar::ImageShown(TSkStatusPanel* panel) const
{
    return panel->ShowImage() && images_ && panel->ImageIndex() >= 0 && panel->ImageIndex() < images_->Count();
}

SIZE TSkCustomStatusBar::GetImageSize(TSkStatusPanel* panel)
{
    // Returns the list's image size whenever the index is valid, even with ShowImage off. Callers
    // that depend on the image being drawn check ImageShown.
    if (images_ && panel->ImageIndex() >= 0 && panel->ImageIndex() < images_->Count())
        return SIZE{images_->Width(), images_->Height()};
    return SIZE{0, 0};
}

SIZE TSkCustomStatusBar::GetTextSize(TSkStatusPanel* panel)
{
    // Measures with a screen DC and the bar's font, because this can run outside painting.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    const vcl::AnsiString text = vcl::WideToAnsi(panel->Text());
    SIZE size{}, line{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The line height comes from "Pq", which has both an ascender and a descender, so every
    // non-empty text gets the same height whatever its letters.
    GetTextExtentPoint32A(dc, "Pq", 2, &line);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Width is clamped to the room inside the margins less the image and spacing. For example,
    // width 100, margin 4, image 16 and spacing 2 leave 74. Empty text gets height 0.
    int room = panel->EffectiveWidth() - 2 * panel->Margin();
    if (ImageShown(panel))
        room -= GetImageSize(panel).cx + panel->Spacing();
    return SIZE{std::min<LONG>(size.cx, room), text.empty() ? 0 : line.cy};
}

// Gives the image position relative to the control rect. Centred with the glyph on the left, w
// 100, iw 16, spacing 4 and tw 40 give left = (100-16-4-40)/2 = 20. With the glyph on the right,
// the same numbers give 100-20-16 = 64.
RECT TSkCustomStatusBar::GetImageRect(TSkStatusPanel* panel)
{
    const RECT control = GetControlRect(panel);
    const int w = RectWidth(control), h = RectHeight(control);
    const SIZE image = GetImageSize(panel), text = GetTextSize(panel);
    const int iw = image.cx, tw = text.cx, margin = panel->Margin(), spacing = panel->Spacing();
    const bool centre = panel->Alignment() == vcl::taCenter;
    int left;
    if (panel->Layout() == sglGlyphLeft)
        left = centre ? (w - iw - spacing - tw) / 2 : margin;
    else
        left = centre ? w - (w - iw - spacing - tw) / 2 - iw : w - margin - iw;
    const int top = (h - image.cy) / 2;
    return RECT{left, top, left + iw, top + image.cy};
}

RECT TSkCustomStatusBar::GetTextRect(TSkStatusPanel* panel)
{
    const RECT control = GetControlRect(panel);
    const int w = RectWidth(control), h = RectHeight(control);
    const SIZE text = GetTextSize(panel);
    const bool withImage = ImageShown(panel);
    const int iw = GetImageSize(panel).cx, tw = text.cx, margin = panel->Margin(), spacing = panel->Spacing();
    const bool centre = panel->Alignment() == vcl::taCenter;
    int left, right;
    if (panel->Layout() == sglGlyphLeft) {
        if (centre) {
            // With the numbers above, text starts at 16+4+20 = 40, just after the image at 20..36
            // and its spacing. The right edge gets 10 px of slack.
            left = withImage ? iw + spacing + (w - iw - spacing - tw) / 2 : (w - tw) / 2;
            right = left + tw + 10;
        } else {
            left = withImage ? margin + iw + spacing : margin;
            right = w - margin;
        }
    } else if (centre) {
        // Glyph on the right: the text starts at 20 and ends at 60, leaving the spacing before the
        // image at 64.
        left = withImage ? (w - iw - spacing - tw) / 2 : (w - tw) / 2;
        right = left + tw;
    } else {
        left = margin;
        right = withImage ? w - margin - iw - spacing : w - margin;
    }
    const int top = (h - text.cy) / 2;
    return RECT{left, top, right, top + text.cy};
}

RECT TSkCustomStatusBar::GetSizeGripRect()
{
    // The grip uses the vertical scroll bar's width and height, anchored at the paint rect's
    // bottom-right. It is inset 1 px when the last panel is framed.
    RECT r = PaintRect();
    if (panels_->Count() > 0 && panels_->Items(panels_->Count() - 1)->Framed())
        InflateRect(&r, -1, -1);
    r.left = r.right - GetSystemMetrics(SM_CXVSCROLL);
    r.top = r.bottom - GetSystemMetrics(SM_CYVSCROLL);
    return r;
}

bool TSkCustomStatusBar::SizeGripActive()
{
    vcl::TCustomForm* form = ParentForm();
    // The grip works only when enabled and only while the parent form is in the normal state.
    if (!sizeGrip_ || !form || form->WindowState() != vcl::wsNormal)
        return false;
    // The bar's bottom-right corner has to match the form's client bottom-right in screen
    // coordinates. Otherwise the grip would not be at the window's corner.
    const POINT corner = ClientToScreen(POINT{Width(), Height()});
    const POINT formCorner = form->ClientToScreen(POINT{form->ClientWidth(), form->ClientHeight()});
    if (corner.x != formCorner.x || corner.y != formCorner.y)
        return false;
    vcl::TComponent* frame = GetSkForm(this);
    if (!frame)
        return true;
    // The skin frame is read through its published Dragging and WindowState properties, looked up
    // by name. The frame must allow sizing and its state must read 0.
    const vcl::TPropInfo* dragging = frame->ClassType()->FindProperty("Dragging");
    const vcl::TPropInfo* state = frame->ClassType()->FindProperty("WindowState");
    auto* rules = dragging && dragging->getObject ? dynamic_cast<TSkDragging*>(dragging->getObject(frame)) : nullptr;
    return rules && rules->Sizeable() && state && state->getOrd && state->getOrd(frame) == 0;
}

TSkStatusPanel* TSkCustomStatusBar::PanelAt(int x, int y)
{
    const RECT paint = PaintRect();
    // Returns null above or below the paint rect and left of it. Otherwise it returns the first
    // shown panel whose half-open [left_, right_) span holds x.
    if (y < paint.top || y >= paint.bottom || x < paint.left)
        return nullptr;
    for (int i = 0; i < panels_->Count(); ++i) {
        TSkStatusPanel* p = panels_->Items(i);
        if (p->shown_ && x >= p->left_ && x < p->right_)
            return p;
    }
    return nullptr;
}

// --------------------------------------------------------------- painting

void TSkCustomStatusBar::PaintClient()
{
    // The grip is painted last so it lies over the last panel.
    DrawBackground();
    for (int i = 0; i < panels_->Count(); ++i)
        PaintPanel(i);
    if (SizeGripActive())
        DrawSizeGrip();
}

void TSkCustomStatusBar::PaintBorder()
{
    // With themes active the inherited border is skipped; the theme background is all that is
    // drawn.
    if (!Themed())
        TSkCustomControl::PaintBorder();
}

void TSkCustomStatusBar::DrawBackground()
{
    HDC dc = Canvas()->Handle();
    const int saved = SaveDC(dc);
    if (panels_->Count() > 0) {
        const RECT paint = PaintRect();
        // Clips out the span from the first panel's left edge to the last panel's right edge, so
        // only the bar outside the panels is filled here. RestoreDC removes the clip again.
        ExcludeClipRect(dc, panels_->Items(0)->left_, paint.top, panels_->Items(panels_->Count() - 1)->right_,
                        paint.bottom);
    }
    if (Themed())
        ThemeScope(u"Status").Draw(dc, kStatusPart, RECT{0, 0, Width(), Height()});
    else
        TSkCustomControl::PaintClient();
    RestoreDC(dc, saved);
}

void TSkCustomStatusBar::PaintPanel(int index)
{
    if (index < 0 || index >= panels_->Count())
        return;
    const RECT r = GetPanelRect(index);
    if (RectIsEmpty(r))
        return;
    HDC dc = Canvas()->Handle();
    const int saved = SaveDC(dc);
    // Clipping to the panel lets DrawPanel paint the whole-bar theme background without touching
    // neighbouring panels.
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    DrawPanel(panels_->Items(index), r, index == panels_->Count() - 1);
    RestoreDC(dc, saved);
}

void TSkCustomStatusBar::DrawPanel(TSkStatusPanel* panel, const RECT& rect, bool isLast)
{
    vcl::TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    if (vcl::TControl* c = panel->Control())
        ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
    if (Themed()) {
        ThemeScope theme(u"Status");
        theme.Draw(dc, kStatusPart, RECT{0, 0, Width(), Height()});
        // The last panel uses the gripper pane part.
        theme.Draw(dc, isLast ? kGripPanePart : kPanePart, rect);
    } else {
        FillRectColor(canvas, rect, Color());
        if (panel->Framed())
            DrawEdgeLines(canvas, rect, vcl::clBtnShadow, vcl::clBtnHighlight);
    }
    if (panel->Style() == psOwnerDraw) {
        // An owner-drawn panel gets only its background here; its text and image are left to
        // DrawPanelEvent.
        DrawPanelEvent(panel, rect);
        return;
    }
    DrawPanelText(panel, rect);
    if (panel->ShowImage())
        DrawPanelImage(panel, rect);
}

void TSkCustomStatusBar::DrawPanelText(TSkStatusPanel* panel, const RECT& rect)
{
    RECT r = GetTextRect(panel);
    // The text rect is moved into the panel rect and clipped to it before the text is shortened
    // with an ellipsis, leaving 4 px of slack.
    OffsetRect(&r, rect.left, rect.top);
    IntersectRect(&r, &r, &rect);
    vcl::TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(vcl::bsClear);
    canvas->RequiredState({vcl::csHandleValid, vcl::csFontValid, vcl::csBrushValid});
    vcl::WideString text;
    EllipsisText(canvas->Handle(), panel->Text(), RectWidth(r) - 4, text);
    // Indexed by the panel's Alignment in left, right, centre order.
    static constexpr UINT kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    SkDrawText(canvas, text, r, DrawTextBiDiModeFlags(kAlignments[panel->Alignment()]));
}

void TSkCustomStatusBar::DrawPanelImage(TSkStatusPanel* panel, const RECT& rect)
{
    if (!ImageShown(panel))
        return;
    const RECT r = GetImageRect(panel);
    images_->Draw(Canvas(), rect.left + r.left, rect.top + r.top, panel->ImageIndex(), true);
}

void TSkCustomStatusBar::DrawSizeGrip()
{
    RECT grip = GetSizeGripRect();
    if (Themed()) {
        ThemeScope(u"Status").Draw(Canvas()->Handle(), kGripperPart, grip);
        return;
    }
    Canvas()->Brush()->SetStyle(vcl::bsClear);
    DrawFrameControl(Canvas()->Handle(), &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

// ------------------------------------------------------------------ input

void TSkCustomStatusBar::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    // The panel under a left press is remembered for MouseUp. A press on the active grip is passed
    // to the form only when a skin frame exists.
    TSkCustomControl::MouseDown(button, shift, x, y);
    if (button != vcl::mbLeft || !Enabled())
        return;
    pressedPanel_ = PanelAt(x, y);
    const RECT grip = GetSizeGripRect();
    const POINT p{x, y};
    if (!SizeGripActive() || !PtInRect(&grip, p))
        return;
    vcl::TCustomForm* form = ParentForm();
    if (form && GetSkForm(this) && form->HandleAllocated()) {
        // The press is the frame's from here on, with the capture and the
        // release: the bar keeps nothing of it.
        pressedPanel_ = nullptr;
        // Clears the pressed and clicked state so the release that follows does not count as a
        // click on the bar.
        vcl::TControlState state = ControlState();
        state.Exclude(vcl::csLButtonDown);
        state.Exclude(vcl::csClicked);
        SetControlState(state);
        const POINT screen = ClientToScreen(p);
        // The point goes to the form as screen coordinates packed into the low and high words, as
        // WM_NCLBUTTONDOWN expects.
        SendMessageA(form->Handle(), WM_NCLBUTTONDOWN, 0,
                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
}

void TSkCustomStatusBar::MouseMove(vcl::TShiftState shift, int x, int y)
{
    TSkCustomControl::MouseMove(shift, x, y);
    if (!SizeGripActive())
        return;
    const RECT grip = GetSizeGripRect();
    // Shows the diagonal sizing cursor only over an active grip.
    SetCursor(PtInRect(&grip, POINT{x, y}) ? vcl::crSizeNWSE : vcl::crDefault);
}

void TSkCustomStatusBar::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    TSkCustomControl::MouseUp(button, shift, x, y);
    // Only the release of the press that chose the panel clicks it, once.
    TSkStatusPanel* pressed = pressedPanel_;
    pressedPanel_ = nullptr;
    if (button == vcl::mbLeft && pressed && PanelAt(x, y) == pressed)
        PanelClick(pressed);
}

void TSkCustomStatusBar::DblClick()
{
    // DblClick carries no coordinates, so the current cursor position decides which panel was
    // double-clicked.
    POINT p{};
    GetCursorPos(&p);
    p = ScreenToClient(p);
    if (TSkStatusPanel* panel = PanelAt(p.x, p.y))
        PanelDblClick(panel);
    TSkCustomControl::DblClick();
}

// ------------------------------------------------------ class library

void TSkCustomStatusBar::Loaded()
{
    TSkCustomControl::Loaded();
    // Lays out the streamed panels, then brings the bar to the top of its siblings' z-order.
    LayoutPanels();
    BringToFront();
}

void TSkCustomStatusBar::Resize()
{
    TSkCustomControl::Resize();
    LayoutPanels();
    Invalidate();
}

void TSkCustomStatusBar::AlignControls(vcl::TControl* control, RECT& rect)
{
    TSkCustomControl::AlignControls(control, rect);
    // Layout is skipped while the bar is being destroyed.
    if (!ComponentState().Contains(vcl::csDestroying))
        LayoutPanels();
}

void TSkCustomStatusBar::Notification(vcl::TComponent* component, vcl::TOperation operation)
{
    TSkCustomControl::Notification(component, operation);
    if (operation != vcl::opRemove || !panels_)
        return;
    // Clears the image list and any panel's control when they are freed, and lays the panels out
    // again for each panel that loses its control.
    if (component == images_)
        images_ = nullptr;
    for (int i = 0; i < panels_->Count(); ++i) {
        TSkStatusPanel* p = panels_->Items(i);
        if (p->control_ == component) {
            p->control_ = nullptr;
            LayoutChanged();
        }
    }
}

void TSkCustomStatusBar::CMControlChange(vcl::TMessage& m)
{
    // The inherited handling runs first.
    DispatchFrom(StaticClass()->ClassParent(), m);
    auto* control = reinterpret_cast<vcl::TControl*>(m.WParam);
    // Ignored while loading or destroying, and for the bar's own scroll bars.
    if (!panels_ || !control || ComponentState().Contains(vcl::csLoading) ||
        ComponentState().Contains(vcl::csDestroying) || control == static_cast<vcl::TControl*>(HorzScrollBar()) ||
        control == static_cast<vcl::TControl*>(VertScrollBar()))
        return;
    // A non-zero LParam means a control was inserted, and it gets a new panel. Zero means a
    // control was removed, and its panel is deleted after pressedPanel_ is cleared.
    if (m.LParam) {
        CreatePanel()->SetControl(control);
        return;
    }
    for (int i = 0; i < panels_->Count(); ++i) {
        TSkStatusPanel* p = panels_->Items(i);
        if (p->control_ == control) {
            if (pressedPanel_ == p)
                pressedPanel_ = nullptr;
            p->control_ = nullptr;
            delete p;
            return;
        }
    }
}

// A font change alters text sizes, so the whole bar is repainted.
void TSkCustomStatusBar::CMFontChanged(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    Invalidate();
}

void TSkCustomStatusBar::CMSysColorChange(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    Invalidate();
}

}  // namespace skin
