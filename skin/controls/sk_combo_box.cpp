/*
 * Implements a combo box on top of the skinned edit: it draws its own drop-down button beside the
 * text, and it shows an inner list box inside a borderless top-most popup form (TSkComboWindow).
 * DropDown creates that form, sizes and places it, and moves the list into it through ShowList.
 * CloseUp moves the list back into the combo box. CloseDropDown also hides the form. The
 * file-level g_openDropDown tracks which combo box has its list shown. deactivatedAt_ lets the
 * press that closed the list by taking activation away from it be told apart from a fresh press,
 * so that press does not reopen the list. Typed text is completed after a short timer against the
 * items, and keys and the wheel step ItemIndex.
 */
#include "skin/controls/sk_combo_box.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/extctrls.h"
#include "platform/win32/kernel/time.h"
#include "skin/graphics/sk_canvas.h"
#include "skin/graphics/sk_text.h"
#include "skin/graphics/sk_theme.h"

namespace skin {

// Name tables for the two published enums, listed in the enums' declaration order, used by the
// property registration below.
const vcl::TEnumInfo kComboButtonAlignInfo{"TSkComboButtonAlign", {"cbaLeft", "cbaRight"}};
const vcl::TEnumInfo kComboStyleInfo{"TSkComboStyle", {"kcsDropDown", "kcsDropDownList"}};

namespace {

// Theme part passed both to the size query in GetButtonWidth and to the button drawing in
// PaintBackground.
constexpr int kDropDownButtonPart = 1;
// Hit-test result returned for every point outside the text area, so presses on the button arrive
// as non-client messages.
constexpr LRESULT kButtonHitCode = 8;
// Delay after the last change before completion runs, so a quick run of keys is completed once.
constexpr unsigned kCompleteDelayMs = 100;

// Set by ShowList and cleared by CloseUp and by the destructor; null when no list is shown.
TSkCustomComboBox* g_openDropDown = nullptr;
// Null until InstallComboFrameSwitch is called; DropDown skips the frame switching while it is
// null.
IComboFrameSwitch* g_frameSwitch = nullptr;

// Lower case by ASCII rules only, as the completion compares.
vcl::AnsiString AsciiLower(vcl::AnsiString s)
{
    // Bytes outside 'A'..'Z', non-ASCII bytes among them, pass unchanged; for example "ABc" gives
    // "abc".
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

TSkCustomComboBox* OpenDropDown() { return g_openDropDown; }

void CloseOpenDropDown()
{
    // Does nothing when no list is open.
    if (g_openDropDown)
        g_openDropDown->CloseDropDown();
}

void InstallComboFrameSwitch(IComboFrameSwitch* frameSwitch) { g_frameSwitch = frameSwitch; }

// ------------------------------------------------------ the drop window

VCL_IMPLEMENT_CLASS(TSkComboWindow, vcl::TForm, [](auto& b) {
    // Routes the popup's messages to its handlers; WMClose and WMEraseBkgnd are declared inline to
    // swallow closing and background erasing.
    b.Message(vcl::CM_SHOWINGCHANGED, &TSkComboWindow::CMShowingChanged);
    b.Message(WM_CLOSE, &TSkComboWindow::WMClose);
    b.Message(WM_ACTIVATE, &TSkComboWindow::WMActivate);
    b.Message(WM_MOUSEACTIVATE, &TSkComboWindow::WMMouseActivate);
    b.Message(WM_CANCELMODE, &TSkComboWindow::WMCancelMode);
    b.Message(WM_SYSCOMMAND, &TSkComboWindow::WMSysCommand);
    b.Message(WM_ERASEBKGND, &TSkComboWindow::WMEraseBkgnd);
})

TSkComboWindow::TSkComboWindow(TSkCustomComboBox* combo) : vcl::TForm(combo), combo_(combo)
{
    // KeyPreview lets the form's KeyDown below see keys before the focused list box does.
    SetBorderStyle(vcl::bsNone);
    SetKeyPreview(true);
}

void TSkComboWindow::CreateParams(vcl::TCreateParams& params)
{
    vcl::TForm::CreateParams(params);
    // The popup must be a top-level window, not a child of the combo's parent, so it can extend
    // outside the parent form.
    params.Style &= ~static_cast<DWORD>(WS_CHILD | WS_GROUP | WS_TABSTOP);
    params.Style |= WS_POPUP;
    // Top-most keeps it above other windows; the tool-window style keeps it off the taskbar.
    params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    params.WindowClass.style |= CS_SAVEBITS;
}

void TSkComboWindow::CMShowingChanged(vcl::TMessage&)
{
    if (!HandleAllocated())
        return;
    // Shows or hides the window in place, without moving, sizing, reordering or activating it.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (Showing() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TSkComboWindow::WMActivate(vcl::TMessage& m)
{
    // On activation the owner form's caption is kept drawn as active, because the popup has taken
    // the real activation from it.
    if (LOWORD(static_cast<DWORD>(m.WParam)) != WA_INACTIVE) {
        vcl::TCustomForm* owner = combo_->ParentForm();
        if (owner && owner->HandleAllocated())
            SendMessageA(owner->Handle(), WM_NCACTIVATE, TRUE, 0);
        // An MDI child's frame is drawn by the main form, so the main form also gets the active
        // look.
        if (owner && owner->FormStyle() == vcl::fsMDIChild && vcl::Application->MainForm() &&
            vcl::Application->MainForm()->HandleAllocated())
            SendMessageA(vcl::Application->MainForm()->Handle(), WM_NCACTIVATE, TRUE, 0);
        return;
    }
    // Losing activation, for example to a press elsewhere, closes the list and stamps the time.
    combo_->ListDeactivated();
}

void TSkComboWindow::WMCancelMode(vcl::TMessage& m)
{
    // Default processing runs first; the list is then closed only if the popup is still shown.
    DefaultHandler(m);
    if (Visible())
        combo_->CloseDropDown();
}

void TSkComboWindow::WMSysCommand(vcl::TMessage& m)
{
    // The low four bits of the system command word carry internal data, so they are masked off
    // before the comparison.
    if ((m.WParam & 0xFFF0) != SC_KEYMENU || !combo_->HandleAllocated()) {
        DefaultHandler(m);
        return;
    }
    combo_->CloseDropDown();
    // The Alt-key menu command is forwarded to the top-level window of the combo box, whose menus
    // should take it.
    if (const HWND root = GetAncestor(combo_->Handle(), GA_ROOT))
        m.Result = SendMessageA(root, WM_SYSCOMMAND, m.WParam, m.LParam);
}

void TSkComboWindow::KeyDown(WORD& key, vcl::TShiftState shift)
{
    // The base handler runs first, so OnKeyDown handlers still see the key.
    vcl::TForm::KeyDown(key, shift);
    if (key == VK_ESCAPE) {
        combo_->CloseDropDown();
        // Clearing the key stops further processing of it; Escape closes without choosing an item.
        key = 0;
    } else if (key == VK_RETURN || key == VK_SPACE || (key == VK_F4 && shift.Empty())) {
        // Enter, Space and plain F4 choose the list's current item, ask OnAllowChange and close.
        combo_->ChooseListItem();
        key = 0;
    }
}

// ------------------------------------------------------- the combo box

VCL_IMPLEMENT_CLASS(TSkCustomComboBox, TSkCustomEdit, [](auto& b) {
    // The default values registered here match the field initializers in the header (for example
    // 8, 15, -1, cbaRight, kcsDropDown).
    b.Component();
    b.Bool("AutoComplete", &TSkCustomComboBox::AutoComplete, &TSkCustomComboBox::SetAutoComplete, false);
    b.Enum("ButtonAlign", &kComboButtonAlignInfo, &TSkCustomComboBox::ButtonAlign,
           &TSkCustomComboBox::SetButtonAlign, std::optional<TSkComboButtonAlign>(cbaRight));
    b.Enum("ComboStyle", &kComboStyleInfo, &TSkCustomComboBox::ComboStyle, &TSkCustomComboBox::SetComboStyle,
           std::optional<TSkComboStyle>(kcsDropDown));
    b.Int("DropDownCount", &TSkCustomComboBox::DropDownCount, &TSkCustomComboBox::SetDropDownCount, 8);
    b.Int("ItemHeight", &TSkCustomComboBox::ItemHeight, &TSkCustomComboBox::SetItemHeight, 15);
    // Items, Flat, FontDevice, FontType, ListStyle, ShowCheckBoxes, Sorted and WordWrap are stored
    // in the inner list box, not in the combo box.
    b.Object("Items", &TSkCustomComboBox::ItemsValue, &TSkCustomComboBox::SetItems);
    b.Bool("Flat", &TSkCustomComboBox::Flat, &TSkCustomComboBox::SetFlat, true);
    b.Enum("FontDevice", &kFontDeviceInfo, &TSkCustomComboBox::FontDevice, &TSkCustomComboBox::SetFontDevice,
           std::optional<TFontDevice>(fdScreen));
    b.Enum("FontType", &kFontTypeInfo, &TSkCustomComboBox::FontType, &TSkCustomComboBox::SetFontType,
           std::optional<TFontType>(ftAll));
    b.Int("ItemIndex", &TSkCustomComboBox::ItemIndex, &TSkCustomComboBox::SetItemIndex, -1);
    b.Enum("ListStyle", &kListBoxStyleInfo, &TSkCustomComboBox::ListStyle, &TSkCustomComboBox::SetListStyle,
           std::optional<TSkListBoxStyle>(lbStandard));
    b.Bool("ShowCheckBoxes", &TSkCustomComboBox::ShowCheckBoxes, &TSkCustomComboBox::SetShowCheckBoxes, false);
    b.Bool("Sorted", &TSkCustomComboBox::Sorted, &TSkCustomComboBox::SetSorted, false);
    // Text is read through GetWideText, so in list style it yields the selected item's text.
    b.WStr("Text", &TSkCustomComboBox::GetWideText, &TSkCustomComboBox::SetTextValue);
    b.Bool("WordWrap", &TSkCustomComboBox::WordWrap, &TSkCustomComboBox::SetWordWrap, false);
    b.Event("OnCloseUp", &TSkCustomComboBox::OnCloseUp);
    b.Event("OnDropDown", &TSkCustomComboBox::OnDropDown);
    b.Event("OnDrawItem", &TSkCustomComboBox::DrawItemEvent);
    b.Event("OnMeasureItem", &TSkCustomComboBox::MeasureItemEvent);
    b.Event("OnListBoxClick", &TSkCustomComboBox::OnListBoxClick);
    b.Event("OnAllowChange", &TSkCustomComboBox::OnAllowChange);
    b.Message(vcl::CM_MOUSELEAVE, &TSkCustomComboBox::CMMouseLeave);
    b.Message(WM_CONTEXTMENU, &TSkCustomComboBox::WMContextMenu);
    b.Message(WM_NCHITTEST, &TSkCustomComboBox::WMNCHitTest);
    b.Message(WM_NCLBUTTONDOWN, &TSkCustomComboBox::WMNCLButtonDown);
    // A quick press after the one that closed the list pairs with it; it is
    // still a press on the button.
    b.Message(WM_NCLBUTTONDBLCLK, &TSkCustomComboBox::WMNCLButtonDown);
    b.Message(WM_NCMOUSEMOVE, &TSkCustomComboBox::WMNCMouseMove);
    b.Message(WM_MOUSEMOVE, &TSkCustomComboBox::WMMouseMove);
    b.Message(WM_SETFOCUS, &TSkCustomComboBox::WMSetFocus);
    b.Message(WM_KILLFOCUS, &TSkCustomComboBox::WMKillFocus);
    b.Message(vcl::CM_MOUSEWHEEL, &TSkCustomComboBox::CMMouseWheel);
    b.Message(WM_MOUSEWHEEL, &TSkCustomComboBox::WMMouseWheel);
    b.Message(WM_SETCURSOR, &TSkCustomComboBox::WMSetCursor);
})

TSkCustomComboBox::TSkCustomComboBox(vcl::TComponent* owner) : TSkCustomComboBox(owner, nullptr) {}

// The list is created before anything else uses it; every later member dereferences listBox_ or
// checks it for null.
TSkCustomComboBox::TSkCustomComboBox(vcl::TComponent* owner, TSkCustomListBox* (*makeList)(TSkCustomComboBox*))
    : TSkCustomEdit(owner)
{
    listBox_ = makeList ? makeList(this) : CreateListBox();
    listBox_->SetClickOnKeyboard(false);
    // The list starts inside the combo box, hidden; ShowList moves it into the popup.
    listBox_->SetParent(this);
    listBox_->SetVisible(false);
    listBox_->SetTabStop(false);
    // At run time alClient makes the list fill the popup once it is reparented there.
    listBox_->SetAlign(ComponentState().Contains(vcl::csDesigning) ? vcl::alNone : vcl::alClient);
    listBox_->OnClick = [this](vcl::TObject* s) { ListBoxClick(s); };
    // The completion timer starts disabled; Change enables it and AutoCompleteTimer disables it
    // again, so it fires once per run of changes.
    completeTimer_ = new vcl::TTimer(this);
    completeTimer_->SetEnabled(false);
    completeTimer_->SetInterval(kCompleteDelayMs);
    completeTimer_->OnTimer = [this](vcl::TObject* s) { AutoCompleteTimer(s); };
}

TSkCustomComboBox::~TSkCustomComboBox()
{
    // Prevents CloseOpenDropDown from reaching a deleted combo box.
    if (g_openDropDown == this)
        g_openDropDown = nullptr;
    // The list is moved out of the popup before the popup is deleted; the list itself is deleted
    // last, below.
    if (listBox_ && window_ && listBox_->Parent() == window_) {
        listBox_->SetVisible(false);
        listBox_->SetParent(this);
    }
    delete window_;
    window_ = nullptr;
    delete completeTimer_;
    completeTimer_ = nullptr;
    delete listBox_;
    listBox_ = nullptr;
}

TSkCustomListBox* TSkCustomComboBox::CreateListBox() { return new TSkCustomListBox(this); }

// Reports true only while the list is visible and a popup window exists.
bool TSkCustomComboBox::DroppedDown() const { return listBox_ && listBox_->Visible() && window_; }

// ------------------------------------------------------------ properties

void TSkCustomComboBox::SetItems(vcl::TStrings* v)
{
    if (listBox_)
        listBox_->Items()->Assign(v);
}

void TSkCustomComboBox::SetFlat(bool v)
{
    if (listBox_)
        listBox_->SetFlat(v);
}

void TSkCustomComboBox::SetFontDevice(TFontDevice v)
{
    if (listBox_)
        listBox_->SetFontDevice(v);
}

void TSkCustomComboBox::SetFontType(TFontType v)
{
    if (listBox_)
        listBox_->SetFontType(v);
}

void TSkCustomComboBox::SetListStyle(TSkListBoxStyle v)
{
    if (!listBox_)
        return;
    listBox_->SetListStyle(v);
    // For the font and color styles the list sets its own row height, which is copied here so
    // DropDown sizes the popup by it.
    if (v == lbFonts || v == lbFontSamples || v == lbColors || v == lbColorNames)
        itemHeight_ = listBox_->ItemHeight();
    Invalidate();
}

void TSkCustomComboBox::SetShowCheckBoxes(bool v)
{
    if (listBox_)
        listBox_->SetShowCheckBoxes(v);
}

void TSkCustomComboBox::SetSorted(bool v)
{
    if (listBox_)
        listBox_->SetSorted(v);
}

void TSkCustomComboBox::SetWordWrap(bool v)
{
    if (listBox_)
        listBox_->SetWordWrap(v);
}

void TSkCustomComboBox::SetButtonAlign(TSkComboButtonAlign v)
{
    if (buttonAlign_ == v)
        return;
    buttonAlign_ = v;
    Invalidate();
}

vcl::WideString TSkCustomComboBox::GetWideText() const
{
    vcl::TStrings* items = Items();
    // In list style the text is the selected item converted with the font's charset; out of range
    // or without items, it falls back to the edit's text.
    if (comboStyle_ == kcsDropDownList && items && itemIndex_ >= 0 && itemIndex_ < items->Count())
        return ItemTextInCharset(items->Strings(itemIndex_), Font());
    return TSkCustomEdit::GetWideText();
}

void TSkCustomComboBox::Clear()
{
    // Clears both the edit text and the items.
    TSkCustomEdit::Clear();
    if (listBox_)
        listBox_->Items()->Clear();
}

void TSkCustomComboBox::SetItemIndex(int v)
{
    // The value is stored first, so while loading in drop-down style it is kept unclamped until
    // the items exist.
    itemIndex_ = v;
    const bool loading = ComponentState().Contains(vcl::csLoading);
    if (comboStyle_ == kcsDropDown && loading)
        return;
    const int count = Items() ? Items()->Count() : 0;
    // Values below -1 become 0 and values past the end become the last index; for example with 3
    // items, 7 gives 2 and -5 gives 0, and with no items every value gives -1.
    if (itemIndex_ < -1)
        itemIndex_ = 0;
    if (itemIndex_ > count - 1)
        itemIndex_ = count - 1;
    // In drop-down style the chosen item's text is copied into the edit.
    if (comboStyle_ == kcsDropDown && itemIndex_ >= 0 && itemIndex_ < count)
        SetText(ItemTextInCharset(Items()->Strings(itemIndex_), Font()));
    // In list style the text comes from the item itself, so Change is raised here, except while
    // loading.
    if (comboStyle_ == kcsDropDownList && !loading)
        Change();
    Invalidate();
}

void TSkCustomComboBox::SetComboStyle(TSkComboStyle v)
{
    if (comboStyle_ == v)
        return;
    comboStyle_ = v;
    if (v == kcsDropDown) {
        // Returning to drop-down restores the read-only state saved when list style was set,
        // except while loading.
        if (!ComponentState().Contains(vcl::csLoading))
            SetReadOnly(savedReadOnly_);
        if (HandleAllocated())
            ShowEditCaret();
        savedReadOnly_ = ReadOnly();
    } else {
        // List style needs a selected item, so item 0 is chosen if none was.
        if (itemIndex_ == -1)
            SetItemIndex(0);
        // Remembers the user's read-only setting before forcing read-only, so a later switch back
        // can restore it.
        savedReadOnly_ = ReadOnly();
        SetReadOnly(true);
        // The stored edit text is emptied; GetWideText supplies the item text instead.
        StoreText(vcl::WideString());
        if (HandleAllocated())
            HideEditCaret();
    }
    Invalidate();
}

// -------------------------------------------------------------- geometry

int TSkCustomComboBox::GetButtonWidth()
{
    // The width comes from the theme's size for the button part, and the theme handle is opened
    // and closed on each call; without themes or theme data it is 15 pixels.
    if (ThemesActive()) {
        HTHEME theme = ThemeApi().OpenThemeData(nullptr, u"ComboBox");
        if (theme) {
            SIZE size{};
            ThemeApi().GetThemePartSize(theme, nullptr, kDropDownButtonPart, 1, nullptr, TS_TRUE, &size);
            ThemeApi().CloseThemeData(theme);
            return size.cx;
        }
    }
    return 15;
}

RECT TSkCustomComboBox::GetTextRect()
{
    // Takes the button's width from the text rectangle on the button's side; for example a text
    // rectangle right edge of 98 with a 17-pixel button becomes 81.
    RECT r = TSkCustomEdit::GetTextRect();
    const int width = GetButtonWidth();
    if (buttonAlign_ == cbaRight)
        r.right -= width;
    else
        r.left += width;
    return r;
}

RECT TSkCustomComboBox::GetButtonRect()
{
    RECT r = GetTextRect();
    // The bottom mirrors the top margin; for example a top of 2 and a height of 21 give a bottom
    // of 19.
    r.bottom = BoundsHeight() - r.top;
    r = InflatedRect(r, ThemesActive() ? 3 : 2);
    const int width = GetButtonWidth();
    // The button is a strip of the button width just outside the grown text rectangle, on the
    // aligned side.
    if (buttonAlign_ == cbaRight)
        return RECT{r.right, r.top, r.right + width, r.bottom};
    return RECT{r.left - width, r.top, r.left, r.bottom};
}

// -------------------------------------------------------------- painting

void TSkCustomComboBox::PaintBackground(RECT rect, vcl::TCanvas* canvas)
{
    RECT fill = rect;
    // The fill is widened on the button side by the border width plus one, so the background also
    // reaches under the button.
    if (buttonAlign_ == cbaRight)
        fill.right += BorderWidth() + 1;
    else
        fill.left -= BorderWidth() + 1;
    TSkCustomEdit::PaintBackground(fill, canvas);
    RECT button = GetButtonRect();
    bool themed = false;
    if (ThemesActive()) {
        if (HTHEME theme = ThemeApi().OpenThemeData(nullptr, u"ComboBox")) {
            // The theme state is chosen in priority order: disabled, then pressed, then hover,
            // then normal.
            const int state = !Enabled() ? 4 : buttonPressed_ ? 3 : buttonHover_ ? 2 : 1;
            ThemeApi().DrawThemeBackground(theme, canvas->Handle(), kDropDownButtonPart, state, &button, nullptr);
            ThemeApi().CloseThemeData(theme);
            themed = true;
        }
    }
    // Without theme data the classic combo-box frame control is drawn instead, pushed while the
    // button is pressed.
    if (!themed)
        DrawFrameControl(canvas->Handle(), &button, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (buttonPressed_ ? DFCS_PUSHED : 0));
    // In list style the selected item is drawn over the text area grown by one pixel.
    PaintSelectedItem(InflatedRect(rect, 1));
}

void TSkCustomComboBox::PaintSelectedItem(const RECT& rect)
{
    // Only list style draws the item; drop-down style shows the edit's own text.
    if (comboStyle_ != kcsDropDownList || !listBox_)
        return;
    vcl::TCanvas* canvas = Canvas();
    if (itemIndex_ >= 0 && itemIndex_ < listBox_->Items()->Count()) {
        // Highlighted only while the combo box has the focus. The list's own
        // canvas draws on the combo for the call, so an owner-draw handler
        // that paints on it paints the combo's face.
        const bool wasSelected = listBox_->Selected(itemIndex_);
        vcl::TCanvas* listCanvas = listBox_->Canvas();
        // The list's DC is saved so that it, and the item's selection state, can be restored even
        // if DrawItem throws.
        const HDC listDC = listCanvas->HandleAllocated() ? listCanvas->Handle() : nullptr;
        listBox_->SetSelected(itemIndex_, HasFocus());
        listCanvas->SetHandle(canvas->Handle());
        try {
            listBox_->DrawItem(canvas, itemIndex_, rect);
        } catch (...) {
            listCanvas->SetHandle(listDC);
            listBox_->SetSelected(itemIndex_, wasSelected);
            throw;
        }
        listCanvas->SetHandle(listDC);
        listBox_->SetSelected(itemIndex_, wasSelected);
    }
    // The focus rectangle is drawn even when no item is selected.
    if (HasFocus())
        canvas->DrawFocusRect(rect);
}

// ------------------------------------------------------------- dropping

void TSkCustomComboBox::DropDown()
{
    if (!listBox_)
        return;
    // A new opening clears the stamp, so later presses are no longer taken as the closing press.
    deactivatedAt_.reset();
    if (window_) {
        // A fresh popup is created on each opening; the earlier one is closed and deleted first.
        CloseUp();
        delete window_;
        window_ = nullptr;
    }
    window_ = new TSkComboWindow(this);
    // For example 8 rows of 15 pixels make 120, plus the list's border height, which is its full
    // height minus its paint area.
    const int rows = dropDownCount_ * itemHeight_;
    const int borders = listBox_->Height() - RectHeight(listBox_->PaintRect());
    POINT at = ClientToScreen(POINT{0, BoundsHeight()});
    // If the list would pass the bottom of the screen it opens above the combo box; for example
    // with a screen height of 768 and the combo bottom at 700, 700 + 120 = 820 is too low.
    if (vcl::Screen->Height() < at.y + rows)
        at.y = ClientToScreen(POINT{0, 0}).y - rows;
    // If the list would pass the right edge, it is shifted left to end at the edge.
    if (vcl::Screen->Width() < at.x + Width())
        at.x = vcl::Screen->Width() - Width();
    window_->SetBounds(at.x, at.y, Width(), rows + borders);
    // The list scrolls the chosen item into view by its own page, so it
    // takes the window's size and row height before the item is chosen.
    listBox_->SetItemHeight(itemHeight_);
    listBox_->SetColor(Color());
    listBox_->SetBounds(0, 0, window_->ClientWidth(), window_->ClientHeight());
    // Every selection is cleared, then a single item is selected: ItemIndex, else 0 when there are
    // items, else -1.
    for (int i = 0; i < listBox_->Items()->Count(); ++i)
        listBox_->SetSelected(i, false);
    const int selected = itemIndex_ >= 0 ? itemIndex_ : listBox_->Items()->Count() > 0 ? 0 : -1;
    listBox_->SetItemIndex(selected);
    // Chosen in an earlier drop-down, it may be out of this view.
    listBox_->ScrollIntoView(selected);
    listBox_->SetSelected(selected, true);
    vcl::TComponent* ownerForm = Owner();
    // The owner form's frame painting is switched off while the popup shows and switched back on
    // afterwards, on the exception path as well.
    if (g_frameSwitch)
        g_frameSwitch->SetFramePaint(ownerForm, false);
    try {
        window_->Show();
        ShowList();
        if (listBox_->CanFocus())
            listBox_->SetFocus();
        listBox_->Repaint();
    } catch (...) {
        if (g_frameSwitch)
            g_frameSwitch->SetFramePaint(ownerForm, true);
        throw;
    }
    if (g_frameSwitch)
        g_frameSwitch->SetFramePaint(ownerForm, true);
}

void TSkCustomComboBox::ShowList()
{
    // The list is moved into the popup only if it is not already visible; OnDropDown fires on
    // every call.
    if (!listBox_->Visible()) {
        listBox_->SetVisible(true);
        listBox_->SetParent(window_);
        window_->Realign();
        listBox_->SetFont(Font());
        g_openDropDown = this;
    }
    OnDropDown(this);
}

void TSkCustomComboBox::CloseUp()
{
    // Runs while the list is visible, or while it still sits in another parent after a handle
    // exists.
    if (listBox_ && (listBox_->Visible() || (listBox_->Parent() != this && HandleAllocated()))) {
        buttonPressed_ = false;
        listBox_->SetVisible(false);
        listBox_->SetParent(this);
        Invalidate();
        if (Enabled() && CanFocus()) {
            // The owner form's OnActivate is detached while focus returns to the combo box, so
            // refocusing does not fire it; it is reattached even if SetFocus throws.
            auto* form = dynamic_cast<vcl::TCustomForm*>(Owner());
            vcl::TNotifyEvent onActivate;
            if (form)
                std::swap(onActivate, form->OnActivate);
            try {
                SetFocus();
            } catch (...) {
                if (form)
                    std::swap(onActivate, form->OnActivate);
                throw;
            }
            if (form)
                std::swap(onActivate, form->OnActivate);
        }
        OnCloseUp(this);
    }
    // Cleared even when the condition above did not hold.
    g_openDropDown = nullptr;
}

void TSkCustomComboBox::CloseDropDown()
{
    CloseUp();
    // The popup is only hidden here; the next DropDown deletes it and makes a new one.
    if (window_)
        window_->Hide();
}

void TSkCustomComboBox::ListDeactivated()
{
    // The time is stamped before closing, so the press that caused the deactivation can be
    // recognised when it arrives.
    deactivatedAt_ = GetTickCount();
    CloseDropDown();
}

// A press on the combo box while its list is open closes the list by taking
// the activation from it, before the press itself arrives: on its own, or
// first through the desktop, whose window manager moves its keys on the
// click. Such a press only closes the list; it must not open it again. The
// press's time says which it is: events are stamped on the clock the close
// was, as they are read, so one read before the close is older than it.
bool TSkCustomComboBox::PressMadeWhileTheListWasOpen() const
{
    // The signed difference survives wraparound of the millisecond clock; for example a close at
    // 1000 and a press stamped 995 give -5, so that press is the closing one, while 1200 gives
    // 200, a new press.
    return deactivatedAt_ && static_cast<std::int32_t>(GetMessageTime() - *deactivatedAt_) <= 0;
}

void TSkCustomComboBox::ChooseListItem()
{
    if (!window_ || !listBox_)
        return;
    // With no item chosen the handler gets -1 and empty text; the list closes whether or not the
    // change is allowed.
    const int chosen = listBox_->ItemIndex();
    bool allow = true;
    if (OnAllowChange) {
        const vcl::AnsiString text =
            chosen >= 0 && chosen < listBox_->Items()->Count() ? listBox_->Items()->Strings(chosen) : "";
        OnAllowChange(this, chosen, text, allow);
    }
    if (allow)
        SetItemIndex(chosen);
    CloseDropDown();
}

void TSkCustomComboBox::ListBoxClick(vcl::TObject*)
{
    // Clicks count only while a popup exists.
    if (!window_)
        return;
    OnListBoxClick(this);
    ChooseListItem();
}

// ---------------------------------------------------------- completion

void TSkCustomComboBox::Change()
{
    TSkCustomEdit::Change();
    // Not armed at design time, with completion off, or while completion itself sets the text.
    if (!ComponentState().Contains(vcl::csDesigning) && autoComplete_ && !completing_ && completeTimer_)
        completeTimer_->SetEnabled(true);
}

void TSkCustomComboBox::AutoCompleteTimer(vcl::TObject*)
{
    completeTimer_->SetEnabled(false);
    const vcl::WideString typed = Text();
    // Shorter text, such as after a backspace, is only recorded, so a deletion is never completed
    // again.
    if (typed.size() < lastCompleted_.size()) {
        lastCompleted_ = typed;
        return;
    }
    if (typed == lastCompleted_ || completing_ || !Items())
        return;
    // lastCompleted_ holds the typed text, not the completed one.
    lastCompleted_ = typed;
    completing_ = true;
    const vcl::AnsiString wanted = AsciiLower(vcl::WideToAnsi(typed));
    // The first item in list order whose prefix matches, compared by ASCII case only, wins.
    for (int i = 0; i < Items()->Count(); ++i) {
        const vcl::AnsiString item = Items()->Strings(i);
        if (AsciiLower(item.substr(0, wanted.size())) != wanted)
            continue;
        SetText(ItemTextInCharset(item, Font()));
        const int length = static_cast<int>(Text().size());
        const int at = static_cast<int>(typed.size());
        // The appended tail is selected so the next key replaces it; for example typing "ca"
        // against "Cab" gives selection start 2 and length 1.
        SetSelStart(at);
        SetCaretPos(at);
        SetSelLength(length - at);
        break;
    }
    completing_ = false;
}

void TSkCustomComboBox::Loaded()
{
    // Suppresses arming the completion timer through Change while properties load; cleared on
    // either path.
    completing_ = true;
    try {
        TSkCustomEdit::Loaded();
    } catch (...) {
        completing_ = false;
        throw;
    }
    completing_ = false;
    lastCompleted_.clear();
    Realign();
}

void TSkCustomComboBox::SetParent(vcl::TWinControl* parent)
{
    TSkCustomEdit::SetParent(parent);
    // At design time the hidden list is placed at y 1000, with a 50 by 10 size.
    if (listBox_ && ComponentState().Contains(vcl::csDesigning))
        listBox_->SetBounds(0, 1000, 50, 10);
}

// ------------------------------------------------------------------ input

void TSkCustomComboBox::StepItemIndex(int delta)
{
    // Widened before the addition so the sum cannot overflow int; for example the maximum int plus
    // 1 clamps to the maximum int, and SetItemIndex then clamps it to the items.
    SetItemIndex(static_cast<int>(std::clamp<long long>(static_cast<long long>(itemIndex_) + delta, INT32_MIN, INT32_MAX)));
}

void TSkCustomComboBox::KeyDown(WORD& key, vcl::TShiftState shift)
{
    TSkCustomEdit::KeyDown(key, shift);
    const bool list = comboStyle_ == kcsDropDownList;
    bool stepped = true;
    // F4 is the desktop's other key for a drop-down list.
    if ((key == VK_DOWN && shift.Contains(vcl::ssAlt)) || (key == VK_F4 && shift.Empty())) {
        DropDown();
        return;
    }
    switch (key) {
    case VK_UP: StepItemIndex(-1); break;
    case VK_DOWN: StepItemIndex(1); break;
    // Page Up, Page Down, Home and End step only in list style; the pages step by 3.
    case VK_PRIOR: list ? StepItemIndex(-3) : void(stepped = false); break;
    case VK_NEXT: list ? StepItemIndex(3) : void(stepped = false); break;
    case VK_END: list && Items() ? SetItemIndex(Items()->Count() - 1) : void(stepped = false); break;
    case VK_HOME: list ? SetItemIndex(0) : void(stepped = false); break;
    default: stepped = false;
    }
    // A step from no selection lands on 0; with no items SetItemIndex still leaves -1.
    if (stepped && itemIndex_ < 0)
        SetItemIndex(0);
}

void TSkCustomComboBox::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    TSkCustomEdit::MouseDown(button, shift, x, y);
    // In list style a left or middle press anywhere opens the list, except the press that just
    // closed it.
    if (comboStyle_ == kcsDropDownList && (button == vcl::mbLeft || button == vcl::mbMiddle) &&
        !ComponentState().Contains(vcl::csDesigning) && !PressMadeWhileTheListWasOpen())
        DropDown();
}

void TSkCustomComboBox::SetHover(bool v)
{
    // Repaints only when the hover state changes.
    if (buttonHover_ == v)
        return;
    buttonHover_ = v;
    Invalidate();
}

void TSkCustomComboBox::CMMouseLeave(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    SetHover(false);
}

void TSkCustomComboBox::WMContextMenu(vcl::TMessage& m)
{
    // List style suppresses the edit's context menu.
    if (comboStyle_ == kcsDropDownList) {
        m.Result = 0;
        return;
    }
    DispatchFrom(StaticClass()->ClassParent(), m);
}

void TSkCustomComboBox::WMNCHitTest(vcl::TMessage& m)
{
    // The coordinates are signed 16-bit, so screens left of or above the primary one give negative
    // values.
    const POINT screen{static_cast<short>(LOWORD(static_cast<DWORD>(m.LParam))),
                       static_cast<short>(HIWORD(static_cast<DWORD>(m.LParam)))};
    const POINT p = ScreenToClient(screen);
    const RECT r = GetTextRect();
    // The vertical test uses the same mirrored bottom as GetButtonRect.
    const bool inText = p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < BoundsHeight() - r.top;
    m.Result = inText ? HTCLIENT : kButtonHitCode;
}

void TSkCustomComboBox::WMNCLButtonDown(vcl::TMessage& m)
{
    if (ComponentState().Contains(vcl::csDesigning)) {
        DefaultHandler(m);
        return;
    }
    // The press focuses the combo box before the list opens.
    if (!Focused() && CanFocus())
        SetFocus();
    const POINT screen{static_cast<short>(LOWORD(static_cast<DWORD>(m.LParam))),
                       static_cast<short>(HIWORD(static_cast<DWORD>(m.LParam)))};
    const POINT p = ScreenToClient(screen);
    const RECT b = GetButtonRect();
    if (p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom && !PressMadeWhileTheListWasOpen()) {
        buttonPressed_ = true;
        Invalidate();
        DropDown();
    }
    // A result of 0 marks the press as handled, including presses outside the button.
    m.Result = 0;
}

void TSkCustomComboBox::WMNCMouseMove(vcl::TMessage& m)
{
    const POINT screen{static_cast<short>(LOWORD(static_cast<DWORD>(m.LParam))),
                       static_cast<short>(HIWORD(static_cast<DWORD>(m.LParam)))};
    const POINT p = ScreenToClient(screen);
    const RECT b = GetButtonRect();
    // The button's hover look follows non-client moves, since the button lies outside the client
    // area.
    SetHover(p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom);
    DefaultHandler(m);
}

void TSkCustomComboBox::WMMouseMove(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    // Client-area moves are over the text, so hover is switched off.
    SetHover(false);
}

void TSkCustomComboBox::WMSetFocus(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    // List style has no caret and repaints so the selected item shows its focus highlight.
    if (comboStyle_ == kcsDropDownList) {
        HideEditCaret();
        Invalidate();
    }
}

void TSkCustomComboBox::WMKillFocus(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    // Repaints so the focus highlight and focus rectangle go away.
    Invalidate();
}

void TSkCustomComboBox::WheelBy(int steps)
{
    // A positive wheel step moves the index back; for example one notch up gives -1.
    StepItemIndex(-steps);
    if (itemIndex_ < 0)
        SetItemIndex(0);
    // In list style Change is raised after the step.
    if (comboStyle_ == kcsDropDownList)
        Change();
    Invalidate();
}

void TSkCustomComboBox::CMMouseWheel(vcl::TMessage& m)
{
    // The steps are scaled by the wheel-scroll-lines setting; a result of 1 marks the message
    // handled.
    WheelBy(WheelSteps(static_cast<short>(HIWORD(static_cast<DWORD>(m.WParam))), WheelScrollLines()));
    m.Result = 1;
}

void TSkCustomComboBox::WMMouseWheel(vcl::TMessage& m)
{
    // Integer division drops partial notches; for example a delta of 60 gives 0 steps, and -240
    // gives -2, which moves the index forward by 2.
    WheelBy(static_cast<short>(HIWORD(static_cast<DWORD>(m.WParam))) / WHEEL_DELTA);
    m.Result = 0;
}

void TSkCustomComboBox::WMSetCursor(vcl::TMessage& m)
{
    // In list style the client area shows the arrow cursor; other cases go to the parent class.
    if (comboStyle_ == kcsDropDownList && LOWORD(static_cast<DWORD>(m.LParam)) == HTCLIENT) {
        ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        m.Result = 1;
        return;
    }
    DispatchFrom(StaticClass()->ClassParent(), m);
}

}  // namespace skin
