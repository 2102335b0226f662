/*
 * Implements a container panel with an optional title bar that carries a caption and one button;
 * the button either rolls the panel up to its title or hides it. With visual styles active, the
 * body, title and button are drawn from the ExplorerBar theme class; otherwise with fills, edge
 * lines and frame controls. Mouse and Space-key handling keep hover_ and pressed_ for the button
 * and end in ButtonClick. Rolling saves the full height in normalHeight_, which is streamed as a
 * binary property so a panel saved rolled can roll down again. SetBounds freezes the height while
 * rolled.
 */
#include "skin/controls/sk_panel.h"

#include <algorithm>

#include "platform/vcl/filer.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/streams.h"
#include "skin/graphics/sk_text.h"
#include "skin/graphics/sk_theme.h"

namespace skin {

// Streaming names for ButtonKind, in the order of the pbkRoll and pbkHide values.
const vcl::TEnumInfo kPanelButtonKindInfo{"TSkPanelButtonKind", {"pbkRoll", "pbkHide"}};

namespace {

// Part numbers within the ExplorerBar theme class for the close button, the collapse and expand
// buttons, the group header and the group body.
constexpr int kHeaderClosePart = 2, kGroupCollapsePart = 6, kGroupExpandPart = 7, kGroupHeadPart = 8,
              kGroupBackgroundPart = 5;
// Animated rolling resizes only at heights divisible by this step.
constexpr int kRollStep = 4;
constexpr int kMostHeight = 32767;
// Horizontal gap between the title's edges and its caption text.
constexpr int kTitleTextInset = 5;

// Draws one part of the "ExplorerBar" class; false when the class is not there.
bool DrawExplorerBar(HDC dc, int part, int state, const RECT& r)
{
    // The theme data is opened and closed on each draw, without a window handle.
    HTHEME theme = ThemeApi().OpenThemeData(nullptr, u"ExplorerBar");
    if (!theme)
        return false;
    ThemeApi().DrawThemeBackground(theme, dc, part, state, &r, nullptr);
    ThemeApi().CloseThemeData(theme);
    return true;
}

}  // namespace

VCL_IMPLEMENT_CLASS(TSkCustomPanel, TSkCustomControl, [](auto& b) {
    b.Component();
    b.WStr("Caption", &TSkCustomPanel::Caption, &TSkCustomPanel::SetCaption);
    b.Bool("ShowCaption", &TSkCustomPanel::ShowCaption, &TSkCustomPanel::SetShowCaption, true);
    b.Bool("ShowButton", &TSkCustomPanel::ShowButton, &TSkCustomPanel::SetShowButton, true);
    b.Bool("ShowBevel", &TSkCustomPanel::ShowBevel, &TSkCustomPanel::SetShowBevel, true);
    b.Int("BevelWidth", &TSkCustomPanel::PanelBevelWidth, &TSkCustomPanel::SetPanelBevelWidth, 1);
    b.Int("BorderWidth", &TSkCustomPanel::PanelBorderWidth, &TSkCustomPanel::SetPanelBorderWidth, 3);
    b.Enum("ButtonKind", &kPanelButtonKindInfo, &TSkCustomPanel::ButtonKind, &TSkCustomPanel::SetButtonKind,
           std::optional<TSkPanelButtonKind>(pbkRoll));
    b.Bool("Rolled", &TSkCustomPanel::Rolled, &TSkCustomPanel::SetRolled, false);
    b.Bool("AnimateRoll", &TSkCustomPanel::AnimateRoll, &TSkCustomPanel::SetAnimateRoll, false);
    b.Bool("ParentRoll", &TSkCustomPanel::ParentRoll, &TSkCustomPanel::SetParentRoll, false);
    b.Str("ButtonHint", &TSkCustomPanel::ButtonHint, &TSkCustomPanel::SetButtonHint);
    b.Str("CaptionHint", &TSkCustomPanel::CaptionHint, &TSkCustomPanel::SetCaptionHint);
    b.Int("ButtonCursor", &TSkCustomPanel::ButtonCursor, &TSkCustomPanel::SetButtonCursor, vcl::crDefault).identMap =
        vcl::CursorIdentMap();
    b.Int("CaptionCursor", &TSkCustomPanel::CaptionCursor, &TSkCustomPanel::SetCaptionCursor, vcl::crDefault).identMap =
        vcl::CursorIdentMap();
    b.Event("OnButtonClick", &TSkCustomPanel::OnButtonClick);
    b.Event("OnHide", &TSkCustomPanel::OnHide);
    b.Event("OnBeforeRoll", &TSkCustomPanel::OnBeforeRoll);
    b.Event("OnRollup", &TSkCustomPanel::OnRollup);
    b.Message(vcl::CM_TEXTCHANGED, &TSkCustomPanel::CMTextChanged);
    b.Message(WM_SETCURSOR, &TSkCustomPanel::WMSetCursor);
    b.Message(vcl::CM_HINTSHOW, &TSkCustomPanel::CMHintShow);
    b.Message(vcl::CM_DIALOGKEY, &TSkCustomPanel::CMDialogKey);
})

TSkCustomPanel::TSkCustomPanel(vcl::TComponent* owner) : TSkCustomControl(owner)
{
    // Lets other controls be placed inside the panel.
    controlStyle_.Include(vcl::csAcceptsControls);
    SetColor(vcl::clWindow);
    SetBounds(Left(), Top(), 100, 90);
    // The tab stop depends on the button, so it is set from the starting flags.
    FollowButton();
}

// A panel without its button has nothing to do with keys: Tab passes it by.
void TSkCustomPanel::FollowButton() { SetTabStop(HasButton()); }

// ---------------------------------------------------------------- setters

void TSkCustomPanel::SetCaption(const vcl::WideString& v)
{
    if (v == caption_)
        return;
    caption_ = v;
    Invalidate();
}

void TSkCustomPanel::SetShowCaption(bool v)
{
    if (v == showCaption_)
        return;
    showCaption_ = v;
    // Without a caption the button rect empties, so the tab stop follows; the client area moves
    // too, so children are realigned.
    FollowButton();
    Realign();
    Invalidate();
}

void TSkCustomPanel::SetShowButton(bool v)
{
    if (v == showButton_)
        return;
    showButton_ = v;
    FollowButton();
    Invalidate();
}

void TSkCustomPanel::SetShowBevel(bool v)
{
    if (v == showBevel_)
        return;
    showBevel_ = v;
    Invalidate();
    // The bevel changes the client rect, so children are realigned.
    Realign();
}

void TSkCustomPanel::SetPanelBevelWidth(int v)
{
    if (v == bevelWidth_)
        return;
    bevelWidth_ = v;
    Invalidate();
    Realign();
}

void TSkCustomPanel::SetPanelBorderWidth(int v)
{
    if (v == borderWidth_)
        return;
    borderWidth_ = v;
    Invalidate();
    Realign();
}

void TSkCustomPanel::SetButtonKind(TSkPanelButtonKind v)
{
    if (v == buttonKind_)
        return;
    buttonKind_ = v;
    Invalidate();
}

void TSkCustomPanel::SetTitleHeight(int v)
{
    if (v == titleHeight_)
        return;
    titleHeight_ = v;
    Invalidate();
    // The title height sets where the client area starts.
    Realign();
}

void TSkCustomPanel::SetRolled(bool v)
{
    if (v == rolled_)
        return;
    // The roll methods set rolled_ themselves.
    if (v)
        RollUp();
    else
        RollDown();
}

// ---------------------------------------------------------------- rolling

void TSkCustomPanel::StepHeight(int height)
{
    SetHeight(height);
    // The parent takes the panel's actual Height after SetBounds, which can differ from the height
    // requested.
    if (parentRoll_ && Parent())
        Parent()->SetHeight(Height());
}

void TSkCustomPanel::RollUp()
{
    // The event fires before anything has changed.
    OnBeforeRoll(this);
    // The full height is saved so RollDown can restore it.
    normalHeight_ = Height();
    RECT title{};
    GetTitleRect(title);
    // Rolled height is the title plus one bevel width above and below; a 20-pixel title with bevel
    // 1 gives 22.
    const int target = RectHeight(title) + 2 * bevelWidth_;
    if (animateRoll_) {
        // Counts down pixel by pixel but resizes only on multiples of kRollStep: from 90 to 22 it
        // sets 88, 84 ... 24, and StepHeight then lands exactly on 22.
        for (int v = Height(); v >= target; --v) {
            if (v % kRollStep == 0)
                SetHeight(v);
            if (parentRoll_ && Parent())
                Parent()->SetHeight(Height());
        }
    }
    // rolled_ is set only after the last resize, because SetBounds keeps the height fixed while
    // rolled.
    StepHeight(target);
    rolled_ = true;
    Invalidate();
    OnRollup(this);
}

void TSkCustomPanel::RollDown()
{
    OnBeforeRoll(this);
    // Cleared before resizing for the same reason: while it is set, SetBounds would keep the
    // rolled height.
    rolled_ = false;
    if (animateRoll_) {
        // From 22 back to 90 it sets 24 ... 88, and StepHeight finishes on 90.
        for (int v = Height(); v <= normalHeight_; ++v) {
            if (v % kRollStep == 0)
                SetHeight(v);
            if (parentRoll_ && Parent())
                Parent()->SetHeight(Height());
        }
    }
    StepHeight(normalHeight_);
    // OnRollup fires for rolling down as well.
    OnRollup(this);
}

void TSkCustomPanel::ButtonClick()
{
    // Roll toggles the state; Hide fires OnHide before the panel disappears; OnButtonClick fires
    // last in both cases.
    if (buttonKind_ == pbkRoll) {
        SetRolled(!rolled_);
    } else {
        OnHide(this);
        SetVisible(false);
    }
    OnButtonClick(this);
}

// --------------------------------------------------------------- geometry

void TSkCustomPanel::GetTitleRect(RECT& rect) const
{
    rect = RECT{0, 0, Width(), Height()};
    // The bevel insets the title only in classic drawing; when themed, the title runs edge to
    // edge.
    if (showBevel_ && !ThemesActive())
        InflateRect(&rect, -bevelWidth_, -bevelWidth_);
    rect.bottom = rect.top + titleHeight_;
}

RECT TSkCustomPanel::GetButtonRect() const
{
    // An empty rect never passes PtInRect, so the mouse code needs no separate check for a missing
    // button.
    if (!showCaption_ || !showButton_)
        return RECT{0, 0, 0, 0};
    RECT r{};
    GetTitleRect(r);
    // A square at the title's right end, shrunk by 2 on each side; on a 100-wide panel with a
    // 20-pixel title and no bevel inset it spans 82..98.
    r.left = r.right - RectHeight(r);
    InflateRect(&r, -2, -2);
    return r;
}

RECT TSkCustomPanel::GetClientRect() const
{
    RECT r{0, 0, Width(), Height()};
    // Border and bevel come off every side, then the title height off the top: 100 by 90 with
    // border 3, bevel 1 and a 20-pixel title leaves 4,24 to 96,86.
    InflateRect(&r, -borderWidth_, -borderWidth_);
    if (showBevel_)
        InflateRect(&r, -bevelWidth_, -bevelWidth_);
    if (showCaption_) {
        RECT title{};
        GetTitleRect(title);
        r.top += RectHeight(title);
    }
    return r;
}

void TSkCustomPanel::SetBounds(int left, int top, int width, int height)
{
    // While rolled, any requested height is ignored so layout or resizing cannot reopen the panel;
    // position and width still change.
    TSkCustomControl::SetBounds(left, top, width, rolled_ ? Height() : height);
}

// A 4-byte little-endian height, always written.
void TSkCustomPanel::DefineProperties(vcl::TFiler* filer)
{
    TSkCustomControl::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "NormalHeight",
        [this](vcl::TStream* s) {
            std::uint8_t b[4] = {};
            s->ReadBuffer(b, 4);
            // Assembled byte by byte, so the result does not depend on the machine's byte order;
            // the top byte is widened first so that shifting into bit 31 stays unsigned.
            const auto stored =
                static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
            // No window is taller than the coordinates can say; a height past
            // that would only make rolling down walk towards it for ever.
            normalHeight_ = std::clamp(stored, 0, kMostHeight);
        },
        [this](vcl::TStream* s) {
            // A negative height goes out as its two's-complement bytes and is clamped to 0 when
            // read back.
            const auto v = static_cast<std::uint32_t>(normalHeight_);
            const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
            s->WriteBuffer(b, 4);
        },
        true);
}

void TSkCustomPanel::Loaded()
{
    TSkCustomControl::Loaded();
    Invalidate();
}

vcl::AnsiString TSkCustomPanel::HintAt(POINT p)
{
    RECT title{};
    GetTitleRect(title);
    // Outside the title, or with no caption, the panel's ordinary hint applies.
    if (!showCaption_ || !PtInRect(&title, p))
        return Hint();
    // hover_ is set only over the button, so over the title it picks the button hint there and the
    // caption hint elsewhere.
    return showButton_ && hover_ ? buttonHint_ : captionHint_;
}

void TSkCustomPanel::CMHintShow(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    auto* info = reinterpret_cast<vcl::THintInfo*>(m.LParam);
    // Only a hint shown for this panel itself is rewritten, using the cursor position the hint
    // info carries.
    if (info && info->HintControl == this)
        info->HintStr = HintAt(info->CursorPos);
}

// --------------------------------------------------------------- painting

void TSkCustomPanel::PaintClient()
{
    if (!showCaption_) {
        PaintFrame();
        return;
    }
    HDC dc = Canvas()->Handle();
    RECT title{};
    GetTitleRect(title);
    int saved = SaveDC(dc);
    // The frame is painted with the title clipped out; SaveDC and RestoreDC remove the clip
    // afterwards.
    ExcludeClipRect(dc, title.left, title.top, title.right, title.bottom);
    PaintFrame();
    RestoreDC(dc, saved);
    // In an opaque themed panel the title area first receives the parent's background, and the
    // header part is drawn over it.
    if (!Transparent() && ThemesActive()) {
        saved = SaveDC(dc);
        IntersectClipRect(dc, title.left, title.top, title.right, title.bottom);
        CopyParentBackground(dc);
        RestoreDC(dc, saved);
    }
    PaintTitle();
    if (HasFocus() && HasButton()) {
        RECT focus = GetButtonRect();
        // The focus rectangle sits one pixel outside the button.
        InflateRect(&focus, 1, 1);
        DrawFocusRectColor(Canvas(), focus, vcl::clBtnShadow);
    }
}

void TSkCustomPanel::PaintFrame()
{
    vcl::TCanvas* canvas = Canvas();
    RECT r{0, 0, Width(), Height()};
    if (ThemesActive()) {
        // When themed, the body starts below the title, and the title area is left to PaintTitle.
        if (showCaption_)
            r.top += titleHeight_;
        DrawExplorerBar(canvas->Handle(), kGroupBackgroundPart, 0, r);
        return;
    }
    FillRectColor(canvas, r, Color());
    if (!showBevel_)
        return;
    // Classic bevel: two one-pixel rings with the colours swapped between them.
    DrawEdgeLines(canvas, r, vcl::clBtnShadow, vcl::clBtnHighlight);
    InflateRect(&r, -1, -1);
    DrawEdgeLines(canvas, r, vcl::clBtnHighlight, vcl::clBtnShadow);
}

void TSkCustomPanel::PaintTitle()
{
    if (!showCaption_)
        return;
    vcl::TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    RECT t{};
    GetTitleRect(t);
    const bool themed = ThemesActive();
    if (themed) {
        DrawExplorerBar(dc, kGroupHeadPart, 1, t);
        t.left += kTitleTextInset;
        t.right -= kTitleTextInset;
        // The caption is drawn through the theme API; if the class cannot be opened, no caption
        // text is drawn.
        if (HTHEME theme = ThemeApi().OpenThemeData(nullptr, u"ExplorerBar")) {
            ThemeApi().DrawThemeText(theme, dc, kGroupHeadPart, 1, caption_.c_str(), static_cast<int>(caption_.size()),
                                     DrawTextBiDiModeFlags(DT_VCENTER | DT_SINGLELINE), 0, &t);
            ThemeApi().CloseThemeData(theme);
        }
    } else {
        FillRectColor(canvas, t, vcl::clBtnFace);
        DrawEdgeLines(canvas, t, vcl::clBtnHighlight, vcl::clBtnShadow);
        t.left += kTitleTextInset;
        t.right -= kTitleTextInset;
        canvas->Font()->Assign(Font());
        SkDrawText(canvas, caption_, t, DrawTextBiDiModeFlags(DT_VCENTER | DT_SINGLELINE));
    }
    if (!showButton_)
        return;
    RECT b = GetButtonRect();
    if (themed) {
        // Hide shows the close part; Roll shows expand while rolled and collapse while open.
        const int part = buttonKind_ == pbkHide ? kHeaderClosePart : rolled_ ? kGroupExpandPart : kGroupCollapsePart;
        DrawExplorerBar(dc, part, pressed_ ? 3 : hover_ ? 2 : 1, b);
        return;
    }
    const UINT pushed = pressed_ ? DFCS_PUSHED : 0;
    // Classic glyphs: the caption close mark for Hide, and a scroll arrow pointing down while
    // rolled and up while open.
    if (buttonKind_ == pbkHide)
        DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE | pushed);
    else
        DrawFrameControl(dc, &b, DFC_SCROLL, (rolled_ ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | pushed);
    // The ring's colours are swapped between pressed and hovered, and the ring is face-coloured
    // otherwise; a second face ring is drawn one pixel in.
    if (pressed_)
        DrawEdgeLines(canvas, b, vcl::clBtnShadow, vcl::clBtnHighlight);
    else if (hover_)
        DrawEdgeLines(canvas, b, vcl::clBtnHighlight, vcl::clBtnShadow);
    else
        FrameRectColor(canvas, b, vcl::clBtnFace);
    InflateRect(&b, -1, -1);
    FrameRectColor(canvas, b, vcl::clBtnFace);
}

// ------------------------------------------------------------------ input

void TSkCustomPanel::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    TSkCustomControl::MouseDown(button, shift, x, y);
    const RECT b = GetButtonRect();
    // Only a left press inside the button rect arms the button, and only that rect is repainted.
    if (button == vcl::mbLeft && PtInRect(&b, POINT{x, y})) {
        pressed_ = true;
        InvalidateArea(b);
    }
}

void TSkCustomPanel::MouseMove(vcl::TShiftState shift, int x, int y)
{
    TSkCustomControl::MouseMove(shift, x, y);
    const RECT b = GetButtonRect();
    const bool over = PtInRect(&b, POINT{x, y}) != 0;
    // Hover follows the pointer whether or not a mouse button is held.
    if (over != hover_) {
        hover_ = over;
        InvalidateArea(b);
    }
    // While the left button is held, pressed_ mirrors whether the pointer is over the button.
    if (shift.Contains(vcl::ssLeft) && pressed_ != over) {
        pressed_ = over;
        InvalidateArea(b);
    }
}

void TSkCustomPanel::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    TSkCustomControl::MouseUp(button, shift, x, y);
    if (button != vcl::mbLeft)
        return;
    const RECT b = GetButtonRect();
    // A click needs the button to be shown pressed at release and the release to land inside it;
    // releasing elsewhere only redraws it unpressed.
    const bool wasPressed = pressed_;
    pressed_ = false;
    InvalidateArea(b);
    if (wasPressed && PtInRect(&b, POINT{x, y}))
        ButtonClick();
}

void TSkCustomPanel::MouseLeave()
{
    TSkCustomControl::MouseLeave();
    if (hover_) {
        hover_ = false;
        InvalidateArea(GetButtonRect());
    }
}

// Space held while the keyboard moves on presses nothing.
void TSkCustomPanel::FocusExit()
{
    if (spaceDown_) {
        spaceDown_ = false;
        pressed_ = false;
    }
    TSkCustomControl::FocusExit();
}

void TSkCustomPanel::KeyDown(WORD& key, vcl::TShiftState shift)
{
    TSkCustomControl::KeyDown(key, shift);
    // Space arms the button the way a mouse press does; Alt+Space is left alone.
    if (key == VK_SPACE && HasButton() && !shift.Contains(vcl::ssAlt)) {
        spaceDown_ = true;
        pressed_ = true;
        InvalidateArea(GetButtonRect());
    }
}

void TSkCustomPanel::KeyUp(WORD& key, vcl::TShiftState shift)
{
    // Only a Space whose press armed the button clicks it; zeroing the key keeps the base class
    // from handling it as well.
    if (key == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        pressed_ = false;
        InvalidateArea(GetButtonRect());
        key = 0;
        ButtonClick();
    }
    TSkCustomControl::KeyUp(key, shift);
}

// Whether the keyboard is on the panel or on one of its controls.
bool TSkCustomPanel::HoldsKeyboard() const
{
    const vcl::TCustomForm* form = ParentForm();
    // Walks up from the form's active control through its parents and answers true when the panel
    // is that control or one of its ancestors.
    for (const vcl::TControl* c = form ? form->ActiveControl() : nullptr; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TSkCustomPanel::CMDialogKey(vcl::TMessage& m)
{
    const auto key = static_cast<WORD>(m.WParam);
    // Modifier state is decoded from the key data in the message.
    const vcl::TShiftState shift = vcl::KeyDataToShiftState(m.LParam);
    const bool plain = !shift.Contains(vcl::ssShift) && !shift.Contains(vcl::ssCtrl) && !shift.Contains(vcl::ssAlt);
    // Return presses the focused button; Escape dismisses a panel that the
    // user is working in, as its hide button would.
    const bool press = key == VK_RETURN && HasFocus();
    const bool dismiss = key == VK_ESCAPE && buttonKind_ == pbkHide && HoldsKeyboard();
    // Both actions need unmodified keys, a shown button and a visible panel; Result 1 tells the
    // form the key was used.
    if (plain && HasButton() && Visible() && (press || dismiss)) {
        m.Result = 1;
        ButtonClick();
        return;
    }
    DispatchFrom(StaticClass()->ClassParent(), m);
}

// The window text becomes the caption through an ANSI-to-wide conversion; the base handler is not
// called.
void TSkCustomPanel::CMTextChanged(vcl::TMessage&) { SetCaption(vcl::AnsiToWide(Text())); }

void TSkCustomPanel::WMSetCursor(vcl::TMessage& m)
{
    // Only client-area hits are handled here, and only while a title is shown.
    if (LOWORD(static_cast<DWORD_PTR>(m.LParam)) == HTCLIENT && showCaption_) {
        POINT p{};
        // WM_SETCURSOR carries no coordinates, so the pointer is read now.
        GetCursorPos(&p);
        p = ScreenToClient(p);
        RECT title{};
        GetTitleRect(title);
        const RECT b = GetButtonRect();
        // The title has cursors of its own; at their default, the arrow,
        // not the panel's cursor.
        const bool overButton = showButton_ && PtInRect(&b, p);
        if (overButton || PtInRect(&title, p)) {
            ::SetCursor(vcl::Screen->Cursors(overButton ? buttonCursor_ : captionCursor_));
            // Result 1 stops further cursor handling from overriding the title's cursor.
            m.Result = 1;
            return;
        }
    }
    DispatchFrom(StaticClass()->ClassParent(), m);
}

}  // namespace skin
