/*
 * Builds a tree of skin elements in which each child is a component owned by its parent. Together
 * they hold streamed properties, layout by alignment, state that spreads down the tree, hue
 * shifting, window regions and painting. A registry of classes lets children be streamed and
 * cloned by class name. Setters such as SetActive, SetState and SetControl recurse into every
 * child. Changing the bounds re-runs AlignChildren, which calls SetBounds on the children and so
 * lays out the whole subtree. TSkActiveObject and TSkTextObject choose other fonts and colours by
 * state and add their colours to the hue lists at fixed indices after the base's two.
 */
#include "skin/skins/sk_skin_object.h"

#include <algorithm>
#include <climits>

#include "platform/vcl/filer.h"
#include "platform/user/winuser.h"
#include "skin/graphics/sk_stream_io.h"
#include "skin/graphics/sk_text.h"
#include "skin/skins/sk_object_stream.h"
#include "skin/skins/sk_system_buttons.h"

namespace skin {

// Names are listed in the order of the enum values, so each position is the name stored for that
// value.
const vcl::TEnumInfo kSkAlignInfo{"TSkAlign",
                                  {"saNone", "saLeft", "saMostLeft", "saTop", "saMostTop", "saRight", "saMostRight",
                                   "saBottom", "saMostBottom", "saClient", "saTopLeft", "saTopRight", "saBottomLeft",
                                   "saBottomRight", "saCenter", "saText"}};
const vcl::TEnumInfo kSkKindInfo{
    "TSkKind",
    {"skNone", "skForm", "skCaption", "skTitle", "skTop", "skLeft", "skRight", "skBottom", "skTopLeft", "skTopRight",
     "skBottomLeft", "skBottomRight", "skSysButton", "skClient", "skMenuBar", "skMenuBarItem", "skMenuBarItemText",
     "skPopupMenu", "skPopupMenuItem", "skPopupMenuItemText", "skItemText", "skTranparent"}};
const vcl::TEnumInfo kSkTextAlignInfo{"TSkTextAlign",
                                      {"taTopLeft", "taTopCenter", "taTopRight", "taLeft", "taCenter", "taRight",
                                       "taBottomLeft", "taBottomCenter", "taBottomRight"}};
const vcl::TEnumInfo kSkTextEffectInfo{"TSkTextEffect", {"teNone", "teShadow"}};

using O = TSkSkinObject;

// Registers the properties that streaming reads and writes by name; Color uses the colour
// identifier map so colour names as well as numbers can be stored.
VCL_IMPLEMENT_CLASS(TSkSkinObject, vcl::TComponent, [](auto& b) {
    b.Component();
    b.Enum("Align", &kSkAlignInfo, &O::Align, &O::SetAlign, std::optional<TSkAlign>());
    b.Int("Color", &O::Color, &O::SetColor, std::nullopt).identMap = vcl::ColorIdentMap();
    b.Bool("DrawIfOwner", &O::DrawIfOwner, &O::SetDrawIfOwner, std::nullopt);
    b.Object("Font", &O::Font);
    b.Enum("Kind", &kSkKindInfo, &O::Kind, &O::SetKind, std::optional<TSkKind>());
    b.Bool("Masked", &O::Masked, &O::SetMasked, std::nullopt);
    b.Int("Left", &O::Left, &O::SetLeft, std::nullopt);
    b.Int("Top", &O::Top, &O::SetTop, std::nullopt);
    b.Int("Height", &O::Height, &O::SetHeight, std::nullopt);
    b.Int("Width", &O::Width, &O::SetWidth, std::nullopt);
    b.Int("MarginLeft", &O::MarginLeft, &O::SetMarginLeft, std::nullopt);
    b.Int("MarginRight", &O::MarginRight, &O::SetMarginRight, std::nullopt);
    b.Int("MarginTop", &O::MarginTop, &O::SetMarginTop, std::nullopt);
    b.Int("MarginBottom", &O::MarginBottom, &O::SetMarginBottom, std::nullopt);
    b.Enum("TextAlign", &kSkTextAlignInfo, &O::TextAlign, &O::SetTextAlign, std::optional<TSkTextAlign>());
    b.Enum("TextEffect", &kSkTextEffectInfo, &O::TextEffect, &O::SetTextEffect, std::optional<TSkTextEffect>());
    b.Int("TextMarginLeft", &O::TextMarginLeft, &O::SetTextMarginLeft, std::nullopt);
    b.Int("TextMarginRight", &O::TextMarginRight, &O::SetTextMarginRight, std::nullopt);
    b.Int("TextMarginTop", &O::TextMarginTop, &O::SetTextMarginTop, std::nullopt);
})

VCL_IMPLEMENT_CLASS(TSkActiveObject, TSkSkinObject, [](auto& b) {
    b.Component();
    b.Int("ActiveColor", &TSkActiveObject::ActiveColor, &TSkActiveObject::SetActiveColor, std::nullopt).identMap =
        vcl::ColorIdentMap();
    b.Object("ActiveFont", &TSkActiveObject::ActiveFont);
})

VCL_IMPLEMENT_CLASS(TSkTextObject, TSkSkinObject, [](auto& b) {
    b.Component();
    b.Object("FontHot", &TSkTextObject::FontHot);
    b.Object("FontFocused", &TSkTextObject::FontFocused);
    b.Object("FontPressed", &TSkTextObject::FontPressed);
    b.Object("FontDisabled", &TSkTextObject::FontDisabled);
})

// ------------------------------------------------------------- registry

namespace {

// A function-local static, so the list exists before any registration regardless of the order of
// static initialisation.
std::vector<vcl::TClass>& SkinObjectClasses()
{
    static std::vector<vcl::TClass> classes;
    return classes;
}

// Hot, pressed and focused count as active; disabled and other states do not.
bool IsActiveState(std::uint8_t s) { return s == kStateHot || s == kStatePressed || s == kStateFocused; }

}  // namespace

// Duplicates are kept out of the local list; the class is also registered with the library in
// every case.
void RegisterSkinObject(vcl::TClass cls)
{
    auto& classes = SkinObjectClasses();
    if (std::find(classes.begin(), classes.end(), cls) == classes.end())
        classes.push_back(cls);
    // Streams made from the text form find classes in the library's own registry.
    vcl::RegisterClass(cls);
}

void RegisterBaseSkinObjects()
{
    // The static initialiser runs the registration once, even when called from several places.
    static const bool done = [] {
        for (vcl::TClass cls : {TSkSkinObject::StaticClass(), TSkActiveObject::StaticClass(),
                                TSkBitmapObject::StaticClass(), TSkActiveBitmap::StaticClass(),
                                TSkSystemButton::StaticClass(), TSkButtonObject::StaticClass(),
                                TSkTextObject::StaticClass()})
            RegisterSkinObject(cls);
        RegisterSkinObjects2();
        return true;
    }();
    (void)done;
}

// Linear search by class name; returns null for a class that was never registered.
vcl::TClass FindSkinObjectClass(const vcl::AnsiString& className)
{
    RegisterBaseSkinObjects();
    for (vcl::TClass cls : SkinObjectClasses())
        if (cls->ClassName() == className)
            return cls;
    return nullptr;
}

// Returns null for a null source, an unregistered class or a class without a factory. The clone
// belongs to owner, and it is deleted if Assign throws.
TSkSkinObject* CloneSkinObject(TSkSkinObject* source, vcl::TComponent* owner)
{
    if (!source)
        return nullptr;
    const vcl::TClass cls = FindSkinObjectClass(source->ClassName());
    if (!cls || !cls->create)
        return nullptr;
    auto* clone = static_cast<TSkSkinObject*>(cls->create(owner));
    try {
        clone->Assign(source);
    } catch (...) {
        delete clone;
        throw;
    }
    return clone;
}

// --------------------------------------------------------- construction

TSkSkinObject::TSkSkinObject(vcl::TComponent* owner) : vcl::TComponent(owner), font_(new vcl::TFont()) {}

TSkSkinObject::~TSkSkinObject()
{
    // Children go first, while the fonts they might reach are still here.
    DestroyComponents();
    delete font_;
}

int TSkSkinObject::GetCount() const { return ComponentCount(); }

// Out-of-range indexes and owned components that are not skin objects both give null.
TSkSkinObject* TSkSkinObject::GetObject(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return dynamic_cast<TSkSkinObject*>(Components(index));
}

// The child tree is stored as one binary property named Objects.
void TSkSkinObject::DefineProperties(vcl::TFiler* filer)
{
    inherited::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Objects", [this](vcl::TStream* s) { ReadObjects(s); }, [this](vcl::TStream* s) { WriteObjects(s); }, true);
}

void TSkSkinObject::WriteObjects(vcl::TStream* stream)
{
    // The marker bits are ORed into the count, so 3 children are written as 0x000F0003 and
    // followed by three binary records.
    WriteInt32(stream, GetCount() | 0x000F0000);
    for (int i = 0; i < GetCount(); ++i)
        WriteSkinObjectBinary(stream, GetObject(i));
}

void TSkSkinObject::ReadObjects(vcl::TStream* stream)
{
    const std::int32_t header = ReadInt32(stream);
    // A header without the marker bits is a plain count of text-form children; 0x000F0002 means
    // two binary children.
    const bool binary = (header & 0x000F0000) == 0x000F0000;
    const std::int32_t count = binary ? (header & ~0x000F0000) : header;
    // Each child takes at least its class-name record and one length.
    CheckCount(stream, count, 8, "child object");
    for (std::int32_t i = 0; i < count; ++i) {
        if (binary)
            ReadSkinObjectBinary(stream, this);
        else
            ReadSkinObjectText(stream, this);
    }
}

// A source that is not a skin object goes to the inherited Assign. Cloned children are added after
// any children already here, not put in their place. The bitmap list pointer is shared, not
// copied. Bounds are set directly, so no realignment runs.
void TSkSkinObject::Assign(vcl::TPersistent* source)
{
    auto* s = dynamic_cast<TSkSkinObject*>(source);
    if (!s) {
        inherited::Assign(source);
        return;
    }
    SetName(s->Name());
    masked_ = s->masked_;
    align_ = s->align_;
    kind_ = s->kind_;
    BitmapList = s->BitmapList;
    color_ = s->color_;
    drawIfOwner_ = s->drawIfOwner_;
    font_->Assign(s->font_);
    textAlign_ = s->textAlign_;
    textEffect_ = s->textEffect_;
    textMarginLeft_ = s->textMarginLeft_;
    textMarginRight_ = s->textMarginRight_;
    textMarginTop_ = s->textMarginTop_;
    marginLeft_ = s->marginLeft_;
    marginRight_ = s->marginRight_;
    marginTop_ = s->marginTop_;
    marginBottom_ = s->marginBottom_;
    for (int i = 0; i < s->GetCount(); ++i)
        CloneSkinObject(s->GetObject(i), this);
    left_ = s->left_;
    top_ = s->top_;
    width_ = s->width_;
    height_ = s->height_;
}

// --------------------------------------------------------------- lookups

TSkSkinObject* TSkSkinObject::FindObject(const vcl::AnsiString& name)
{
    // Compares names case-insensitively and searches depth first in child order, returning the
    // first match.
    if (vcl::LowerCase(Name()) == vcl::LowerCase(name))
        return this;
    for (int i = 0; i < GetCount(); ++i)
        if (TSkSkinObject* hit = GetObject(i)->FindObject(name))
            return hit;
    return nullptr;
}

TSkSkinObject* TSkSkinObject::FindObjectByKind(TSkKind kind)
{
    // Same depth-first, first-match search, but by kind.
    if (kind_ == kind)
        return this;
    for (int i = 0; i < GetCount(); ++i)
        if (TSkSkinObject* hit = GetObject(i)->FindObjectByKind(kind))
            return hit;
    return nullptr;
}

// Hidden and transparent objects block the whole subtree. Among the children the last hit wins,
// matching PaintChildren, which paints later children on top; with no child hit, this object
// itself is returned.
TSkSkinObject* TSkSkinObject::ObjectAtPoint(POINT point)
{
    const RECT bounds = GetBounds();
    if (!Visible || !PtInRect(&bounds, point) || kind_ == skTranparent)
        return nullptr;
    TSkSkinObject* hit = nullptr;
    for (int i = 0; i < GetCount(); ++i)
        if (TSkSkinObject* h = GetObject(i)->ObjectAtPoint(point))
            hit = h;
    return hit ? hit : this;
}

// ---------------------------------------------------------------- layout

void TSkSkinObject::SetBounds(const RECT& rect)
{
    // Corners from a stream may lie further apart than an int reaches.
    const auto side = [](LONG from, LONG to) {
        // Negative sizes become 0, and a span wider than an int, such as from INT_MIN to INT_MAX,
        // becomes INT_MAX.
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{to} - from, 0, INT_MAX));
    };
    const int w = side(rect.left, rect.right);
    const int h = side(rect.top, rect.bottom);
    // Unchanged bounds return early, so a layout only re-runs on a real change.
    if (rect.left == left_ && rect.top == top_ && w == width_ && h == height_)
        return;
    // Kept for AlignChildren, which moves corner-anchored children by the change in size.
    PreviousWidth = width_;
    PreviousHeight = height_;
    left_ = rect.left;
    top_ = rect.top;
    width_ = w;
    height_ = h;
    AlignChildren();
}

void TSkSkinObject::AlignChildren()
{
    // r is the space still free and shrinks as edge-aligned children take strips. Most-top and
    // most-bottom go first across the full width, then most-left and most-right, then top/bottom
    // and left/right. With bounds {0,0,100,50}, a most-top child 10 high gets {0,0,100,10} and
    // r.top becomes 10.
    RECT r = GetBounds();
    const int count = GetCount();
    auto visible = [this](int i) { return GetObject(i)->Visible; };
    auto placeTop = [&r](TSkSkinObject* c) {
        const int h = c->height_;
        c->SetBounds(RECT{r.left, r.top, r.right, r.top + h});
        r.top += h;
    };
    auto placeBottom = [&r](TSkSkinObject* c) {
        const int h = c->height_;
        c->SetBounds(RECT{r.left, r.bottom - h, r.right, r.bottom});
        r.bottom -= h;
    };
    auto placeLeft = [&r](TSkSkinObject* c) {
        const int w = c->width_;
        c->SetBounds(RECT{r.left, r.top, r.left + w, r.bottom});
        r.left += w;
    };
    auto placeRight = [&r](TSkSkinObject* c) {
        const int w = c->width_;
        c->SetBounds(RECT{r.right - w, r.top, r.right, r.bottom});
        r.right -= w;
    };
    auto pass = [&](TSkAlign a, auto placeA, TSkAlign b, auto placeB) {
        for (int i = 0; i < count; ++i) {
            if (!visible(i))
                continue;
            TSkSkinObject* c = GetObject(i);
            if (c->align_ == a)
                placeA(c);
            else if (c->align_ == b)
                placeB(c);
        }
    };
    pass(saMostTop, placeTop, saMostBottom, placeBottom);
    pass(saMostLeft, placeLeft, saMostRight, placeRight);
    pass(saTop, placeTop, saBottom, placeBottom);
    pass(saLeft, placeLeft, saRight, placeRight);

    // Text-aligned children keep their left, top and height; their width becomes the text width on
    // a screen device context plus the text margins.
    bool haveText = false;
    for (int i = 0; i < count; ++i)
        haveText = haveText || (visible(i) && GetObject(i)->align_ == saText);
    if (haveText) {
        HDC screen = GetDC(nullptr);
        vcl::TCanvas canvas;
        canvas.SetHandle(screen);
        for (int i = count - 1; i >= 0; --i) {
            TSkSkinObject* c = GetObject(i);
            if (!visible(i) || c->align_ != saText)
                continue;
            canvas.Font()->Assign(c->GetFont());
            const int w = SkTextWidth(&canvas, c->Text, 0) + c->textMarginLeft_ + c->textMarginRight_;
            c->SetBounds(RECT{c->left_, c->top_, c->left_ + w, c->top_ + c->height_});
        }
        canvas.SetHandle(nullptr);
        ReleaseDC(nullptr, screen);
    }
    // Centred in the space the edge children left; a free width of 80 and a child 20 wide give
    // left = r.left + 30.
    for (int i = count - 1; i >= 0; --i) {
        TSkSkinObject* c = GetObject(i);
        if (!visible(i) || c->align_ != saCenter)
            continue;
        const int left = r.left + (r.right - r.left - c->width_) / 2;
        const int top = r.top + (r.bottom - r.top - c->height_) / 2;
        c->SetBounds(RECT{left, top, left + c->width_, top + c->height_});
    }
    // Each client-aligned child gets the whole remaining rectangle; several would overlap.
    for (int i = 0; i < count; ++i)
        if (visible(i) && GetObject(i)->align_ == saClient)
            GetObject(i)->SetBounds(r);
    // Corner anchors move by the size change; their own children stay.
    for (int i = 0; i < count; ++i) {
        TSkSkinObject* c = GetObject(i);
        switch (c->align_) {
        case saTopRight:
            // A previous width of 0 marks the first layout, when the streamed left position is
            // kept. Widening from 200 to 250 moves the child 50 to the right.
            if (PreviousWidth > 0)
                c->left_ += width_ - PreviousWidth;
            break;
        case saBottomLeft:
            c->top_ += height_ - PreviousHeight;
            break;
        case saBottomRight:
            if (PreviousWidth > 0)
                c->left_ += width_ - PreviousWidth;
            c->top_ += height_ - PreviousHeight;
            break;
        default:
            break;
        }
    }
}

// ------------------------------------------------------------ tree state

void TSkSkinObject::SetActive(bool value)
{
    // Returns early when the value is unchanged, and then the children are not visited.
    if (Active == value)
        return;
    Active = value;
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->SetActive(value);
}

// Always recurses, even when the state is unchanged.
void TSkSkinObject::SetState(std::uint8_t state)
{
    State = state;
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->SetState(state);
}

void TSkSkinObject::SetControl(vcl::TControl* control)
{
    Control = control;
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->SetControl(control);
    // A null control leaves the bidi mode as it was.
    if (control)
        SetBiDiMode(static_cast<std::uint8_t>(control->BiDiMode()));
}

void TSkSkinObject::SetBiDiMode(std::uint8_t mode)
{
    BiDiMode = mode;
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->SetBiDiMode(mode);
}

void TSkSkinObject::SetBitmapList(TSkBitmapList* list)
{
    BitmapList = list;
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->SetBitmapList(list);
}

void TSkSkinObject::SetCharset(BYTE charset)
{
    // Applies the charset to this object's font and to all descendants.
    font_->SetCharset(charset);
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->SetCharset(charset);
}

void TSkSkinObject::ResolveLinks()
{
    // The base version only passes the call down to the children.
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->ResolveLinks();
}

vcl::TFont* TSkSkinObject::GetFont() { return font_; }

// ------------------------------------------------------------------- hue

std::vector<TSkSkinObject::HueColor> TSkSkinObject::HueColors() const
{
    // Index 0 is the fill colour and index 1 the font colour; SetHueColors reads the same indices,
    // and subclasses append after them.
    return {{color_, true}, {font_->Color(), true}};
}

void TSkSkinObject::SetHueColors(const std::vector<vcl::TColor>& colors)
{
    color_ = colors[0];
    font_->SetColor(colors[1]);
}

void TSkSkinObject::ChangeHue(int delta)
{
    // The colours are captured on the first shift, and every shift applies the running total to
    // those colours. So +10 then -10 gives back the exact originals instead of adding up rounding.
    if (!hueBase_)
        hueBase_ = HueColors();
    hueTotal_ += delta;
    std::vector<vcl::TColor> colors;
    for (const HueColor& c : *hueBase_) {
        // Entries marked keepNone leave clNone as it is; a total of 0 restores the captured
        // values.
        if ((c.keepNone && c.value == vcl::clNone) || hueTotal_ == 0)
            colors.push_back(c.value);
        else
            colors.push_back(PixelToColor(ShiftHue(ColorToPixel(c.value), hueTotal_)));
    }
    SetHueColors(colors);
    // Children get the same delta and keep their own captured colours and totals.
    for (int i = 0; i < GetCount(); ++i)
        GetObject(i)->ChangeHue(delta);
}

// ---------------------------------------------------------------- regions

HRGN TSkSkinObject::CreateRegion()
{
    // The caller owns the returned region handle.
    return CreateRectRgn(left_, top_, left_ + width_, top_ + height_);
}

// An empty size gives null. A leaf, a drawIfOwner object or an unmasked object gives its full
// rectangle. Otherwise the result is the union of the visible children's regions, each freed once
// merged, and it is null when no child contributes.
HRGN TSkSkinObject::GetRegion()
{
    if (width_ <= 0 || height_ <= 0)
        return nullptr;
    if (GetCount() == 0 || drawIfOwner_ || !masked_)
        return CreateRegion();
    HRGN result = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        TSkSkinObject* c = GetObject(i);
        if (!c->Visible)
            continue;
        HRGN part = c->GetRegion();
        if (!part)
            continue;
        if (!result) {
            result = part;
        } else {
            CombineRgn(result, result, part, RGN_OR);
            DeleteObject(part);
        }
    }
    return result;
}

// -------------------------------------------------------------- messages

vcl::TComponent* TSkSkinObject::GetForm()
{
    // Asks the control for its form; the answer is used as an object pointer only if it names a
    // live object.
    if (!Control)
        return nullptr;
    // A window message when a handle exists, otherwise a direct Perform on the control.
    LRESULT answer;
    auto* win = dynamic_cast<vcl::TWinControl*>(Control);
    if (win && win->HandleAllocated())
        answer = SendMessageA(win->Handle(), SKM_GETFORM, 0, 0);
    else
        answer = Control->Perform(SKM_GETFORM, 0, 0);
    auto* form = reinterpret_cast<vcl::TComponent*>(answer);
    return form && vcl::IsLiveObject(form) ? form : nullptr;
}

void TSkSkinObject::Changed()
{
    // Hidden objects and objects without a control send no notice; the notice carries this object
    // as lParam.
    if (!Visible || !Control)
        return;
    const auto lParam = reinterpret_cast<LPARAM>(this);
    auto* win = dynamic_cast<vcl::TWinControl*>(Control);
    if (win && win->HandleAllocated())
        SendMessageA(win->Handle(), SKM_OBJECTCHANGED, 0, lParam);
    else
        Control->Perform(SKM_OBJECTCHANGED, 0, lParam);
}

// -------------------------------------------------------------- painting

void TSkSkinObject::Paint(vcl::TCanvas* canvas)
{
    // Only leaves and drawIfOwner objects paint their own fill and text, and children are painted
    // over them afterwards.
    if (!Visible || width_ <= 0 || height_ <= 0)
        return;
    if (GetCount() == 0 || drawIfOwner_) {
        // clNone leaves the background unfilled while the text is still drawn.
        const vcl::TColor fill = PaintColor();
        if (fill != vcl::clNone) {
            canvas->Brush()->SetStyle(vcl::bsSolid);
            canvas->Brush()->SetColor(fill);
            canvas->FillRect(GetBounds());
        }
        PaintText(canvas);
    }
    PaintChildren(canvas);
}

void TSkSkinObject::PaintChildren(vcl::TCanvas* canvas)
{
    for (int i = 0; i < GetCount(); ++i) {
        TSkSkinObject* c = GetObject(i);
        if (c->Visible && c->width_ > 0 && c->height_ > 0)
            c->Paint(canvas);
    }
}

void TSkSkinObject::PaintText(vcl::TCanvas* canvas)
{
    // The text "-" draws a one-pixel separator line, inset 3 pixels from each side, in the font
    // colour.
    if (Text == u"-") {
        const int y = top_ + height_ / 2 - 1;
        canvas->Brush()->SetStyle(vcl::bsSolid);
        canvas->Brush()->SetColor(GetFont()->Color());
        canvas->FillRect(RECT{left_ + 3, y, left_ + width_ - 3, y + 1});
        return;
    }
    if (Text.empty() && ShortCutText.empty())
        return;
    RECT r = GetBounds();
    r.left += textMarginLeft_;
    r.right -= textMarginRight_;
    r.top += textMarginTop_;
    canvas->Font()->Assign(PaintFont());
    // Disabled text is forced to grey whatever font was chosen.
    if (!Enabled)
        canvas->Font()->SetColor(0x808080);
    auto draw = [&](const vcl::WideString& text, UINT flags) {
        // The shadow is drawn one pixel down and to the right in black before the text, and the
        // font colour is restored afterwards.
        if (textEffect_ == teShadow) {
            const vcl::TColor color = canvas->Font()->Color();
            canvas->Font()->SetColor(vcl::clBlack);
            RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
            SkDrawText(canvas, text, shadow, flags);
            canvas->Font()->SetColor(color);
        }
        SkDrawText(canvas, text, r, flags);
    };
    if (!Text.empty()) {
        vcl::WideString text = Text;
        // Titles are shortened with an ellipsis to fit the width inside the text margins.
        if (kind_ == skTitle) {
            canvas->RequiredState({vcl::csHandleValid, vcl::csFontValid});
            EllipsisText(canvas->Handle(), Text, width_ - textMarginLeft_ - textMarginRight_, text);
        }
        // Indexed by TSkTextAlign in its declared order, three horizontal positions for each of
        // top, centre and bottom.
        static constexpr UINT kFlags[9] = {
            DT_LEFT | DT_TOP,         DT_CENTER | DT_TOP,         DT_RIGHT | DT_TOP,
            DT_LEFT | DT_VCENTER,     DT_CENTER | DT_VCENTER,     DT_RIGHT | DT_VCENTER,
            DT_LEFT | DT_BOTTOM,      DT_CENTER | DT_BOTTOM,      DT_RIGHT | DT_BOTTOM};
        // Right-to-left mirroring only applies on a right-to-left system
        // locale, which ours never is.
        draw(text, kFlags[textAlign_] | DT_SINGLELINE);
    }
    // A menu item's key stands at the right end of the same rectangle.
    if (!ShortCutText.empty())
        draw(ShortCutText, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

// --------------------------------------------------------- active object

TSkActiveObject::TSkActiveObject(vcl::TComponent* owner) : TSkSkinObject(owner), activeFont_(new vcl::TFont()) {}

// Children go before the active font they might reach.
TSkActiveObject::~TSkActiveObject()
{
    DestroyComponents();
    delete activeFont_;
}

// Active shows either through the Active flag or through an active state.
bool TSkActiveObject::ShowsActive() const { return Active || IsActiveState(State); }

// The font follows only the state, while PaintFont and PaintColor also follow the Active flag.
vcl::TFont* TSkActiveObject::GetFont() { return IsActiveState(State) ? activeFont_ : TSkSkinObject::GetFont(); }
vcl::TColor TSkActiveObject::PaintColor() { return ShowsActive() ? activeColor_ : Color(); }
vcl::TFont* TSkActiveObject::PaintFont() { return ShowsActive() ? activeFont_ : Font(); }

void TSkActiveObject::SetCharset(BYTE charset)
{
    activeFont_->SetCharset(charset);
    TSkSkinObject::SetCharset(charset);
}

void TSkActiveObject::Assign(vcl::TPersistent* source)
{
    TSkSkinObject::Assign(source);
    if (auto* s = dynamic_cast<TSkActiveObject*>(source)) {
        activeColor_ = s->activeColor_;
        activeFont_->Assign(s->activeFont_);
    }
}

// Indices 2 and 3; the active font colour is shifted even when it is clNone.
std::vector<TSkSkinObject::HueColor> TSkActiveObject::HueColors() const
{
    auto colors = TSkSkinObject::HueColors();
    colors.push_back({activeColor_, true});
    colors.push_back({activeFont_->Color(), false});
    return colors;
}

void TSkActiveObject::SetHueColors(const std::vector<vcl::TColor>& colors)
{
    TSkSkinObject::SetHueColors(colors);
    activeColor_ = colors[2];
    activeFont_->SetColor(colors[3]);
}

// ----------------------------------------------------------- text object

TSkTextObject::TSkTextObject(vcl::TComponent* owner) : TSkSkinObject(owner)
{
    // Each of the four state fonts is owned here and deleted in the destructor.
    for (auto*& f : fonts_)
        f = new vcl::TFont();
}

TSkTextObject::~TSkTextObject()
{
    DestroyComponents();
    for (auto* f : fonts_)
        delete f;
}

// Any other state falls back to the base font.
vcl::TFont* TSkTextObject::GetFont()
{
    switch (State) {
    case kStateHot: return FontHot();
    case kStatePressed: return FontPressed();
    case kStateFocused: return FontFocused();
    case kStateDisabled: return FontDisabled();
    default: return TSkSkinObject::GetFont();
    }
}

void TSkTextObject::SetCharset(BYTE charset)
{
    for (auto* f : fonts_)
        f->SetCharset(charset);
    TSkSkinObject::SetCharset(charset);
}

void TSkTextObject::Assign(vcl::TPersistent* source)
{
    TSkSkinObject::Assign(source);
    if (auto* s = dynamic_cast<TSkTextObject*>(source))
        for (int i = 0; i < 4; ++i)
            fonts_[i]->Assign(s->fonts_[i]);
}

// The four state font colours take indices 2 to 5, in the order of fonts_, and SetHueColors reads
// them back in the same order.
std::vector<TSkSkinObject::HueColor> TSkTextObject::HueColors() const
{
    auto colors = TSkSkinObject::HueColors();
    for (auto* f : fonts_)
        colors.push_back({f->Color(), false});
    return colors;
}

void TSkTextObject::SetHueColors(const std::vector<vcl::TColor>& colors)
{
    TSkSkinObject::SetHueColors(colors);
    for (int i = 0; i < 4; ++i)
        fonts_[i]->SetColor(colors[static_cast<size_t>(2 + i)]);
}

}  // namespace skin
