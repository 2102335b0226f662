/*
 * Implements a single-line text edit that the skin control draws itself. The text is kept in a
 * wide string, with a caret index and a selection stored as an anchor plus a signed delta. Keys,
 * mouse, clipboard and input-method messages all end in SetText, ReplaceSelection or
 * DeleteSelection. Those methods apply the character case and length limit and record undo steps,
 * and then SetCaretPos clamps the caret, scrolls and moves the system caret. A context menu is
 * built on first use through an installable factory and refreshed before each showing.
 */
#include "skin/controls/sk_edit.h"

#include <algorithm>

#include "platform/vcl/clipbrd.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/win32/imm32/imm.h"
#include "platform/win32/kernel/code_pages.h"
#include "platform/win32/kernel/locale.h"
#include "skin/controls/sk_edit_menu.h"
#include "skin/graphics/sk_options.h"
#include "skin/graphics/sk_strings.h"
#include "skin/graphics/sk_text.h"

namespace skin {

// Streaming names for the CharCase property registered below.
const vcl::TEnumInfo kEditCharCaseInfo{"TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}};
const vcl::TEnumInfo kPasswordKindInfo{"TPasswordKind",
                                       {"pkNone", "pkChar", "pkRect", "pkRoundRect", "pkCircle", "pkTriangle"}};

namespace {

// Process-wide menu factory, null until InstallEditMenus is called; while it is null no edit gets
// a context menu of its own.
IEditMenus* g_editMenus = nullptr;

}  // namespace

// Replaces any earlier factory, but an edit that has already built its menu keeps it, because
// BuildContextMenu returns early once contextMenu_ is set.
void InstallEditMenus(IEditMenus* menus) { g_editMenus = menus; }
IEditMenus* EditMenus() { return g_editMenus; }

VCL_IMPLEMENT_CLASS(TSkCustomEdit, TSkCustomControl, [](auto& b) {
    b.Component();
    b.Bool("AutoSelect", &TSkCustomEdit::AutoSelect, &TSkCustomEdit::SetAutoSelect, true);
    b.Bool("AutoSize", &TSkCustomEdit::AutoSize, &TSkCustomEdit::SetAutoSize, true);
    // The 1 and 3 given here agree with the bevel and border widths that the constructor sets.
    PublishBevels(b, kbvLowered, kbvLowered, 1, 3);
    b.Enum("CharCase", &kEditCharCaseInfo, &TSkCustomEdit::CharCase, &TSkCustomEdit::SetCharCase,
           std::optional<TEditCharCase>(ecNormal));
    b.template Enum<vcl::TImeMode>("ImeMode", &vcl::kImeModeInfo, &TSkCustomEdit::ImeMode, &TSkCustomEdit::SetImeMode,
           std::optional<vcl::TImeMode>(vcl::imDontCare));
    b.Str("ImeName", &TSkCustomEdit::ImeName, &TSkCustomEdit::SetImeName);
    b.Bool("HideSelection", &TSkCustomEdit::HideSelection, &TSkCustomEdit::SetHideSelection, true);
    b.Int("MaxLength", &TSkCustomEdit::MaxLength, &TSkCustomEdit::SetMaxLength, 0);
    b.Enum("PasswordKind", &kPasswordKindInfo, &TSkCustomEdit::PasswordKind, &TSkCustomEdit::SetPasswordKind,
           std::optional<TPasswordKind>(pkNone));
    // The password character streams as an integer through the PasswordCharValue accessors rather
    // than as a character.
    b.Int("PasswordWideChar", &TSkCustomEdit::PasswordCharValue, &TSkCustomEdit::SetPasswordCharValue, 0);
    b.Object("ContextMenuOptions", &TSkCustomEdit::ContextMenuOptions, &TSkCustomEdit::SetContextMenuOptions);
    b.Bool("ReadOnly", &TSkCustomEdit::ReadOnly, &TSkCustomEdit::SetReadOnly, false);
    b.WStr("Text", &TSkCustomEdit::GetWideText, &TSkCustomEdit::SetTextValue);
    b.Enum("TextAlignment", &vcl::kAlignmentInfo, &TSkCustomEdit::TextAlignment, &TSkCustomEdit::SetTextAlignment,
           std::optional<vcl::TAlignment>(vcl::taLeftJustify));
    // The default crIBeam agrees with the constructor, and the identifier map lets named cursors
    // stream by name.
    b.Int("Cursor", &TSkCustomEdit::EditCursorValue, &TSkCustomEdit::SetEditCursorValue, vcl::crIBeam).identMap =
        vcl::CursorIdentMap();
    b.Event("OnChange", &TSkCustomEdit::OnChange);
    b.Message(WM_GETDLGCODE, &TSkCustomEdit::WMGetDlgCode);
    b.Message(WM_CUT, &TSkCustomEdit::WMCut);
    b.Message(WM_COPY, &TSkCustomEdit::WMCopy);
    b.Message(WM_PASTE, &TSkCustomEdit::WMPaste);
    b.Message(WM_UNDO, &TSkCustomEdit::WMUndo);
    b.Message(WM_CONTEXTMENU, &TSkCustomEdit::WMContextMenu);
    b.Message(WM_LBUTTONDBLCLK, &TSkCustomEdit::WMLButtonDblClk);
    b.Message(WM_IME_STARTCOMPOSITION, &TSkCustomEdit::WMImeStartComposition);
    b.Message(WM_IME_COMPOSITION, &TSkCustomEdit::WMImeComposition);
    b.Message(vcl::CM_ENABLEDCHANGED, &TSkCustomEdit::CMEnabledChanged);
    b.Message(vcl::CM_FONTCHANGED, &TSkCustomEdit::CMFontChanged);
    b.Message(vcl::CM_TEXTCHANGED, &TSkCustomEdit::CMTextChanged);
})

TSkCustomEdit::TSkCustomEdit(vcl::TComponent* owner)
    : TSkCustomControl(owner), undo_(std::make_unique<TEditActionStack>(this)),
      contextMenuOptions_(new TSkPopupMenuOptions())
{
    SetPerformance(kspDoubleBuffer);
    SetBevelKind(kbkSingle);
    SetBevelWidth(1);
    SetBorderWidth(3);
    SetTabStop(true);
    // 121 by 21 is only the starting size; AutoSize later recomputes the height from the font.
    SetBounds(Left(), Top(), 121, 21);
    SetColor(vcl::clWindow);
    SetParentColor(false);
    // Capturing the mouse keeps MouseMove arriving while a drag selection runs outside the
    // control.
    controlStyle_.Include(vcl::csCaptureMouse);
    // Goes through this class's override, so crDefault is stored as crIBeam.
    SetCursor(vcl::crIBeam);
    // The height follows the font from the window's creation or the end of
    // loading on.
    InitAutoSize(true);
}

TSkCustomEdit::~TSkCustomEdit()
{
    // The menu was handed contextMenuOptions_ in UpdateContextMenu, so it is released before the
    // options object it may still point at.
    contextMenu_.reset();
    // contextMenuOptions_ is owned through the raw pointer made in the constructor.
    delete contextMenuOptions_;
}

// ------------------------------------------------------------ properties

void TSkCustomEdit::SetText(const vcl::WideString& v)
{
    // If CanChangeText vetoes the value, nothing happens: no case conversion, no caret clamp, no
    // event.
    if (!CanChangeText(v))
        return;
    const vcl::WideString old = text_;
    // An empty value or ecNormal is stored as given; otherwise the text goes through ANSI and the
    // ANSI case functions and comes back wide.
    if (v.empty() || charCase_ == ecNormal) {
        text_ = v;
    } else {
        const vcl::AnsiString ansi = vcl::WideToAnsi(v);
        text_ = vcl::AnsiToWide(charCase_ == ecUpperCase ? vcl::AnsiUpperCase(ansi) : vcl::AnsiLowerCase(ansi));
    }
    // Shorter text can leave the caret, anchor or selection end past the new end, so they are
    // clamped before painting.
    KeepCaretInText();
    Invalidate();
    // OnChange fires only on a real difference; for example, setting "abc" onto "ABC" under
    // ecUpperCase converts it to "ABC" and fires nothing.
    if (text_ != old)
        Change();
}

void TSkCustomEdit::KeepCaretInText()
{
    const int n = static_cast<int>(text_.size());
    // The selection end is clamped rather than the delta: with text of length 3, anchor 1 and
    // delta 5, the end 6 becomes 3 and the delta becomes 2.
    caretPos_ = std::clamp(caretPos_, 0, n);
    selAnchor_ = std::clamp(selAnchor_, 0, n);
    selDelta_ = std::clamp(selAnchor_ + selDelta_, 0, n) - selAnchor_;
    // firstVisible_ stays 1-based and is at least 1, even for empty text.
    firstVisible_ = std::clamp(firstVisible_, 1, std::max(n, 1));
}

void TSkCustomEdit::SetCursor(vcl::TCursor c) { vcl::TControl::SetCursor(c == vcl::crDefault ? vcl::crIBeam : c); }

void TSkCustomEdit::Change()
{
    Changed();
    // Re-placing the caret scrolls and moves the system caret against the new text; OnChange fires
    // last, once the edit's own state is settled.
    if (Enabled() && HandleAllocated())
        SetCaretPos(caretPos_);
    OnChange(this);
}

void TSkCustomEdit::SetCharCase(TEditCharCase v)
{
    if (charCase_ == v)
        return;
    charCase_ = v;
    // Switching to a case converts the current text by running it through SetText again; switching
    // back to ecNormal leaves the converted text as it is.
    if (v != ecNormal && !text_.empty())
        SetText(text_);
}

void TSkCustomEdit::SetHideSelection(bool v)
{
    if (hideSelection_ == v)
        return;
    hideSelection_ = v;
    Invalidate();
}

void TSkCustomEdit::SetPasswordWideChar(char16_t v)
{
    if (passwordChar_ == v)
        return;
    passwordChar_ = v;
    // A nonzero character also forces pkChar; setting 0 keeps the current kind and does not
    // repaint.
    if (v != 0) {
        passwordKind_ = pkChar;
        Invalidate();
        // The system caret is recomputed against the masked characters now drawn.
        SetCaretPos(caretPos_);
    }
}

void TSkCustomEdit::SetPasswordKind(TPasswordKind v)
{
    if (passwordKind_ == v)
        return;
    passwordKind_ = v;
    Invalidate();
}

void TSkCustomEdit::SetTextAlignment(vcl::TAlignment v)
{
    if (textAlignment_ == v)
        return;
    textAlignment_ = v;
    Invalidate();
}

// Assigns into the owned options object; contextMenuOptions_ itself is never replaced.
void TSkCustomEdit::SetContextMenuOptions(TSkPopupMenuOptions* v) { contextMenuOptions_->Assign(v); }

// ------------------------------------------------------------- selection

int TSkCustomEdit::GetSelStart() const
{
    // Anchor 5 with delta -3 selects 2 to 5, so the start is 2; with no selection the start is the
    // caret.
    if (selDelta_ > 0)
        return selAnchor_;
    if (selDelta_ < 0)
        return selAnchor_ + selDelta_;
    return caretPos_;
}

vcl::WideString TSkCustomEdit::GetSelText() const
{
    // The start is clamped to the text, and substr trims a length that runs past the end.
    const int start = std::clamp(GetSelStart(), 0, static_cast<int>(text_.size()));
    return text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(GetSelLength()));
}

void TSkCustomEdit::SetCaretPos(int v)
{
    // Central caret update that clamps to 0..size and scrolls to the caret.
    caretPos_ = std::clamp(v, 0, static_cast<int>(text_.size()));
    ScrollToCaret();
    // With no selection the anchor moves with the caret, so a later Shift move extends from where
    // the caret stands.
    if (selDelta_ == 0)
        selAnchor_ = caretPos_;
    // The system caret exists only while the edit is focused; it sits at the text rect's top, at
    // the x of the character position.
    if (HasFocus() && HandleAllocated())
        ::SetCaretPos(CharPosToX(caretPos_), GetTextRect().top);
}

void TSkCustomEdit::SetSelStart(int v)
{
    // Compares against the anchor, not GetSelStart, so passing the value the anchor already holds
    // leaves the selection and caret alone.
    if (v == selAnchor_)
        return;
    // Collapses any selection and moves the caret to the new start.
    selDelta_ = 0;
    selAnchor_ = v;
    SetCaretPos(v);
    Invalidate();
}

void TSkCustomEdit::SetSelLength(int v)
{
    if (selDelta_ == v)
        return;
    // Only the delta changes and the anchor stays, so SetSelStart has to come first, as SelectAll
    // does.
    selDelta_ = v;
    Invalidate();
}

void TSkCustomEdit::SelectAll()
{
    // Starting with no selection on "abc": the caret and anchor go to 3, SetSelStart(0) moves both
    // back to 0, and the delta becomes 3.
    SetCaretPos(static_cast<int>(text_.size()));
    SetSelStart(0);
    SetSelLength(static_cast<int>(text_.size()));
    Invalidate();
}

int TSkCustomEdit::PrevWordPos(int i) const
{
    int j = std::clamp(i, 0, static_cast<int>(text_.size()));
    // Skips the spaces left of i, then the word before them; only u' ' separates words. In "ab
    // cd", 6 gives 4 and 4 gives 0.
    while (j > 0 && text_[static_cast<std::size_t>(j - 1)] == u' ')
        --j;
    while (j > 0 && text_[static_cast<std::size_t>(j - 1)] != u' ')
        --j;
    return j;
}

int TSkCustomEdit::NextWordPos(int i) const
{
    const int n = static_cast<int>(text_.size());
    int j = std::clamp(i, 0, n);
    // Skips the rest of the current word, then the spaces after it. In "ab  cd", 0 gives 4; at the
    // end the length comes back.
    while (j < n && text_[static_cast<std::size_t>(j)] != u' ')
        ++j;
    while (j < n && text_[static_cast<std::size_t>(j)] == u' ')
        ++j;
    return j;
}

// ---------------------------------------------------------------- edits

void TSkCustomEdit::ReplaceSelection(const vcl::WideString& s)
{
    // Typing, paste and IME input all come through here, so a read-only edit ignores them all.
    if (readOnly_)
        return;
    const int start = std::clamp(GetSelStart(), 0, static_cast<int>(text_.size()));
    const vcl::WideString selected = GetSelText();
    vcl::WideString result = text_;
    result.replace(static_cast<std::size_t>(start), selected.size(), s);
    // An over-long result is rejected whole rather than trimmed. With MaxLength 5, "abcd" plus a
    // pasted "xy" changes nothing, but the selection collapses.
    if (maxLength_ > 0 && static_cast<int>(result.size()) > maxLength_) {
        selDelta_ = 0;
        Invalidate();
        return;
    }
    SetText(result);
    // A text that the edit refused to take records nothing.
    if (text_ != result && text_.size() != result.size())
        return;
    // Undo positions are 1-based, hence start + 1. The removal of the old selection is recorded
    // before the insertion, and the insertion is told whether a selection was replaced.
    undo_->RecordDelete(start + 1, selected);
    undo_->RecordInsert(start + 1, static_cast<int>(s.size()), !selected.empty());
    selDelta_ = 0;
    // The caret ends just after the inserted text.
    SetCaretPos(start + static_cast<int>(s.size()));
    Invalidate();
}

void TSkCustomEdit::DeleteSelection()
{
    if (readOnly_)
        return;
    const int start = std::clamp(GetSelStart(), 0, static_cast<int>(text_.size()));
    const vcl::WideString selected = GetSelText();
    // With no selection nothing is removed or recorded, but the caret still collapses to the
    // selection start.
    if (!selected.empty()) {
        vcl::WideString result = text_;
        result.erase(static_cast<std::size_t>(start), selected.size());
        // Recorded before SetText, at the 1-based position of the first removed character.
        undo_->RecordDelete(start + 1, selected);
        SetText(result);
    }
    selDelta_ = 0;
    SetCaretPos(start);
    Invalidate();
}

// Delegates to the action stack that was created with this edit as its owner.
void TSkCustomEdit::Undo() { undo_->Undo(); }

// ------------------------------------------------------------ clipboard

void TSkCustomEdit::CopyToClipboard()
{
    // Password text never reaches the clipboard, and an empty selection leaves the clipboard
    // unchanged.
    if (IsPassword() || GetSelLength() == 0)
        return;
    // NT-family systems receive Unicode text; otherwise the selection is converted to ANSI first.
    if (IsWinNT)
        vcl::Clipboard()->SetAsWideText(GetSelText());
    else
        vcl::Clipboard()->SetAsText(vcl::WideToAnsi(GetSelText()));
}

// Copy then delete: a password edit's cut deletes without copying, and a read-only edit's cut
// copies without deleting.
void TSkCustomEdit::CutToClipboard()
{
    CopyToClipboard();
    DeleteSelection();
}

void TSkCustomEdit::PasteFromClipboard()
{
    if (readOnly_)
        return;
    vcl::TClipboard* clipboard = vcl::Clipboard();
    vcl::WideString text;
    // Unicode text is preferred and is cut at the first NUL, so anything after an embedded
    // terminator is dropped.
    if (clipboard->HasFormat(CF_UNICODETEXT)) {
        text = clipboard->AsWideText();
        const auto end = text.find(u'\0');
        if (end != vcl::WideString::npos)
            text.resize(end);
    } else {
        text = vcl::AnsiToWide(clipboard->AsText());
    }
    // Pasting goes through ReplaceSelection, so read-only, MaxLength and undo all apply.
    ReplaceSelection(text);
}

// ----------------------------------------------------------------- keys

void TSkCustomEdit::ExtendSelection(int oldCaret, bool shift)
{
    // Called after caretPos_ has already moved. The anchor follows the caret and the delta grows
    // by the distance moved, so the far end stays fixed. For example, caret 3 with no selection,
    // Shift+Right twice gives anchor 5 and delta -2, which selects 3..5.
    if (shift) {
        selDelta_ += oldCaret - caretPos_;
        selAnchor_ = caretPos_;
    } else {
        selDelta_ = 0;
    }
    Invalidate();
}

void TSkCustomEdit::KeyDown(WORD& key, vcl::TShiftState shift)
{
    TSkCustomControl::KeyDown(key, shift);
    // Ctrl alone, with neither Shift nor Alt.
    const bool ctrlOnly = shift.Contains(vcl::ssCtrl) && !shift.Contains(vcl::ssShift) && !shift.Contains(vcl::ssAlt);
    const int length = static_cast<int>(text_.size());
    const int oldCaret = caretPos_;
    // Each movement key clamps into the text, then extends or collapses the selection measured
    // from the caret as it stood before the key.
    auto move = [&](int to) {
        caretPos_ = std::clamp(to, 0, length);
        ExtendSelection(oldCaret, shift.Contains(vcl::ssShift));
    };
    switch (key) {
    case VK_BACK:
    case VK_DELETE:
        if (readOnly_)
            break;
        if (GetSelLength() > 0) {
            // Shift+Delete or Shift+Backspace on a selection cuts it to the clipboard.
            if (shift.Contains(vcl::ssShift))
                CutToClipboard();
            else
                DeleteSelection();
        } else if (!text_.empty()) {
            // Delete removes the character at the caret, whose 1-based undo position is caretPos_
            // + 1.
            if (key == VK_DELETE && caretPos_ < length) {
                const vcl::WideString removed = text_.substr(static_cast<std::size_t>(caretPos_), 1);
                undo_->RecordDelete(caretPos_ + 1, removed);
                SetText(vcl::WideString(text_).erase(static_cast<std::size_t>(caretPos_), 1));
            } else if (key == VK_BACK && caretPos_ > 0) {
                // Backspace removes the character before the caret, whose 1-based position is
                // caretPos_ itself.
                const vcl::WideString removed = text_.substr(static_cast<std::size_t>(caretPos_ - 1), 1);
                undo_->RecordDelete(caretPos_, removed);
                const int at = caretPos_ - 1;
                SetText(vcl::WideString(text_).erase(static_cast<std::size_t>(at), 1));
                // The caret steps back only after SetText, which has already clamped it against
                // the shorter text.
                caretPos_ = at;
            }
        }
        break;
    case VK_END: move(length); break;
    case VK_HOME: move(0); break;
    // Ctrl moves by words, and Ctrl+Shift extends by words.
    case VK_LEFT: move(shift.Contains(vcl::ssCtrl) ? PrevWordPos(caretPos_) : caretPos_ - 1); break;
    case VK_RIGHT: move(shift.Contains(vcl::ssCtrl) ? NextWordPos(caretPos_) : caretPos_ + 1); break;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes.
        if (ctrlOnly)
            CopyToClipboard();
        else if (shift.Contains(vcl::ssShift))
            PasteFromClipboard();
        break;
    // The virtual-key codes of letter keys equal their uppercase ASCII letters.
    case 'C':
        if (ctrlOnly)
            CopyToClipboard();
        break;
    case 'V':
        if (ctrlOnly)
            PasteFromClipboard();
        break;
    case 'X':
        if (ctrlOnly)
            CutToClipboard();
        break;
    case 'Z':
        if (ctrlOnly)
            Undo();
        break;
    default: break;
    }
    // Every key, handled or not, ends by re-placing the caret so that scrolling and the system
    // caret follow caretPos_.
    SetCaretPos(caretPos_);
}

void TSkCustomEdit::KeyPress(char& key)
{
    TSkCustomControl::KeyPress(key);
    const auto code = static_cast<unsigned char>(key);
    // Codes below 32 are control characters, which KeyDown or nobody handles.
    if (code < 32 || readOnly_)
        return;
    char16_t wide = 0;
    // Each ANSI byte is converted through the active code page; a result other than exactly one
    // UTF-16 unit is dropped.
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &key, 1, reinterpret_cast<LPWSTR>(&wide), 1) == 1)
        ReplaceSelection(vcl::WideString(1, wide));
}

void TSkCustomEdit::WMGetDlgCode(vcl::TMessage& m)
{
    DefaultHandler(m);
    // Keeps arrow keys and characters from being taken by dialog navigation, on top of whatever
    // the default handler returns.
    m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// ---------------------------------------------------------------- mouse

void TSkCustomEdit::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    // Focus is taken before the caret is placed from the click.
    if (CanFocus() && !Focused())
        SetFocus();
    // The second press of a double click is left to WMLButtonDblClk.
    if (button == vcl::mbLeft && !shift.Contains(vcl::ssDouble)) {
        mouseSelecting_ = true;
        selDelta_ = 0;
        SetCaretPos(XToCharPos(x));
        Invalidate();
    }
    TSkCustomControl::MouseDown(button, shift, x, y);
}

void TSkCustomEdit::MouseMove(vcl::TShiftState shift, int x, int y)
{
    TSkCustomControl::MouseMove(shift, x, y);
    // Runs only during a drag that MouseDown started.
    if (!mouseSelecting_)
        return;
    const int oldCaret = caretPos_;
    int to = XToCharPos(x);
    // Beyond the right edge of the text area each move reaches one more character, so dragging out
    // to the right walks the selection and scroll forward.
    if (x > GetTextRect().right)
        ++to;
    caretPos_ = std::clamp(to, 0, static_cast<int>(text_.size()));
    if (caretPos_ != oldCaret)
        ExtendSelection(oldCaret, true);
    SetCaretPos(caretPos_);
}

void TSkCustomEdit::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    mouseSelecting_ = false;
    TSkCustomControl::MouseUp(button, shift, x, y);
}

void TSkCustomEdit::WMLButtonDblClk(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    mouseSelecting_ = false;
    // The word under the click: a caret at a word's first character already
    // stands at its start, where the previous-word walk would go back one.
    const int n = static_cast<int>(text_.size());
    // "ab cd" with the caret at 4 is inside "cd" and not at its start, so start is 3 and end is 5.
    // The end includes any spaces that follow the word.
    const bool atWordStart = caretPos_ < n && text_[static_cast<std::size_t>(caretPos_)] != u' ' &&
                             (caretPos_ == 0 || text_[static_cast<std::size_t>(caretPos_ - 1)] == u' ');
    const int start = atWordStart ? caretPos_ : PrevWordPos(caretPos_);
    const int end = NextWordPos(start);
    selDelta_ = 0;
    // The selection ends with the caret at the word's end and a negative delta back to its start:
    // anchor 5, delta -2.
    caretPos_ = end;
    selAnchor_ = end;
    selDelta_ = start - end;
    SetCaretPos(end);
    Invalidate();
}

// ---------------------------------------------------------------- focus

void TSkCustomEdit::ShowEditCaret()
{
    if (!HandleAllocated())
        return;
    // Width 0 gives the system's default caret width; the height is one line of text.
    CreateCaret(Handle(), nullptr, 0, TextHeight());
    // Recorded so that FocusExit and font changes destroy only a caret this edit created.
    caretCreated_ = true;
    ShowCaret(Handle());
}

void TSkCustomEdit::HideEditCaret()
{
    if (HandleAllocated())
        HideCaret(Handle());
}

void TSkCustomEdit::FocusEnter()
{
    TSkCustomControl::FocusEnter();
    ShowEditCaret();
    // Entering focus always resets to caret 0 with no selection, then selects everything if
    // AutoSelect is on.
    selDelta_ = 0;
    SetCaretPos(0);
    if (autoSelect_)
        SelectAll();
}

void TSkCustomEdit::FocusExit()
{
    TSkCustomControl::FocusExit();
    if (caretCreated_)
        DestroyCaret();
    caretCreated_ = false;
    Invalidate();
}

void TSkCustomEdit::CMEnabledChanged(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    // Keeps the window's own enabled state in step, except at design time.
    if (!ComponentState().Contains(vcl::csDesigning) && HandleAllocated())
        EnableWindow(Handle(), Enabled());
    Invalidate();
}

void TSkCustomEdit::CMFontChanged(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    PaintFont()->Assign(Font());
    // The text height changed, so the auto height follows.
    AdjustSize();
    // A focused edit needs a new caret, because the caret's height was fixed from the old text
    // height when it was created.
    if (HasFocus()) {
        if (caretCreated_)
            DestroyCaret();
        ShowEditCaret();
        SetCaretPos(caretPos_);
    }
}

void TSkCustomEdit::CMTextChanged(vcl::TMessage& m)
{
    DispatchFrom(StaticClass()->ClassParent(), m);
    // Pulls the base window text back into text_ through ANSI. This bypasses SetText, so no case
    // conversion, MaxLength, undo record or OnChange happens here.
    text_ = vcl::AnsiToWide(vcl::TWinControl::GetText());
    SetSelLength(0);
    KeepCaretInText();
    if (HandleAllocated())
        SetCaretPos(caretPos_);
    Invalidate();
}

// --------------------------------------------------------- input method

void TSkCustomEdit::WMImeStartComposition(vcl::TMessage& m)
{
    DefaultHandler(m);
    if (!HandleAllocated())
        return;
    HIMC context = ImmGetContext(Handle());
    // Without an input context there is nothing to place.
    if (!context)
        return;
    LOGFONTA font{};
    // The IME draws composition text in the edit's font, read into an ANSI LOGFONT.
    GetObjectA(Font()->Handle(), sizeof(font), &font);
    ImmSetCompositionFontA(context, &font);
    COMPOSITIONFORM form{};
    // CFS_RECT puts the composition window at the caret and confines it to the text rect.
    form.dwStyle = CFS_RECT;
    form.ptCurrentPos = POINT{CharPosToX(caretPos_), GetTextRect().top};
    form.rcArea = GetTextRect();
    ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(Handle(), context);
}

void TSkCustomEdit::WMImeComposition(vcl::TMessage& m)
{
    HIMC context = HandleAllocated() ? ImmGetContext(Handle()) : nullptr;
    // Only the finished result string is taken over; intermediate composition stages go to the
    // default handler.
    if (!context || !(static_cast<DWORD>(m.LParam) & GCS_RESULTSTR)) {
        if (context)
            ImmReleaseContext(Handle(), context);
        DefaultHandler(m);
        return;
    }
    // The first call returns the size in bytes, and halving it gives UTF-16 units.
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    vcl::WideString result;
    if (bytes > 0) {
        result.resize(static_cast<std::size_t>(bytes) / 2);
        const LONG got = ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
        // The second call's count is clamped to the first size, and a negative error count leaves
        // the string empty.
        result.resize(static_cast<std::size_t>(std::clamp<LONG>(got, 0, bytes)) / 2);
    }
    ImmReleaseContext(Handle(), context);
    // Each unit goes through its own ReplaceSelection call, so each is a separate undo step and
    // MaxLength can stop the string part way.
    for (char16_t c : result)
        ReplaceSelection(vcl::WideString(1, c));
    // Skipping the default handler keeps the result from also arriving as character messages.
    m.Result = 0;
}

// --------------------------------------------------------- context menu

TSkEditMenu* TSkCustomEdit::CreatePopupMenu(vcl::TComponent* owner)
{
    // Null when no factory is installed; callers then show no menu.
    return EditMenus() ? EditMenus()->CreateMenu(owner) : nullptr;
}

void TSkCustomEdit::BuildContextMenu()
{
    // The menu is built once per edit, on first use.
    if (contextMenu_)
        return;
    contextMenu_.reset(CreatePopupMenu(this));
    if (!contextMenu_)
        return;
    // Entries without a method are separators, so their caption id -1 is never loaded.
    struct Entry {
        int caption;
        TSkEditCommand command;
        void (TSkCustomEdit::*run)();
    };
    const Entry entries[] = {
        {sksEditUndo, kecUndo, &TSkCustomEdit::Undo},
        {-1, kecSeparator, nullptr},
        {sksEditCut, kecCut, &TSkCustomEdit::CutToClipboard},
        {sksEditCopy, kecCopy, &TSkCustomEdit::CopyToClipboard},
        {sksEditPaste, kecPaste, &TSkCustomEdit::PasteFromClipboard},
        {sksEditDelete, kecDelete, &TSkCustomEdit::DeleteSelection},
        {-1, kecSeparator, nullptr},
        {sksEditSelectAll, kecSelectAll, &TSkCustomEdit::SelectAll},
    };
    for (const Entry& e : entries) {
        if (!e.run) {
            contextMenu_->AddItem("-", kecSeparator, {});
            continue;
        }
        auto run = e.run;
        // Each item captures this, which is safe only because the edit owns the menu and its
        // destructor releases the menu first.
        contextMenu_->AddItem(SkLoadString(e.caption), e.command, [this, run] { (this->*run)(); });
    }
}

void TSkCustomEdit::UpdateContextMenu()
{
    BuildContextMenu();
    if (!contextMenu_)
        return;
    const bool selection = GetSelLength() > 0;
    // Text in either clipboard form counts as pasteable.
    const bool hasClipboardText = !vcl::Clipboard()->AsWideText().empty() || !vcl::Clipboard()->AsText().empty();
    contextMenu_->SetItemEnabled(kecUndo, undo_->Count() > 0 && !readOnly_);
    contextMenu_->SetItemEnabled(kecCut, selection && !IsPassword() && !readOnly_);
    contextMenu_->SetItemEnabled(kecCopy, selection && !IsPassword());
    contextMenu_->SetItemEnabled(kecPaste, hasClipboardText && !readOnly_);
    contextMenu_->SetItemEnabled(kecDelete, selection && !readOnly_);
    // Select All is disabled only when everything is already selected, which includes an empty
    // edit.
    contextMenu_->SetItemEnabled(kecSelectAll, GetSelText() != text_);
    // The options are reapplied each time before the menu shows.
    contextMenu_->SetOptions(contextMenuOptions_);
}

void TSkCustomEdit::WMContextMenu(vcl::TMessage& m)
{
    // A popup menu given to the edit itself comes first; without one the
    // edit's own menu stands in, and the click is not passed on to the
    // parent, whose menu acts on the window rather than on the text.
    if (PopupMenu() && PopupMenu()->AutoPopup()) {
        DispatchFrom(StaticClass()->ClassParent(), m);
        return;
    }
    // At design time the edit shows no menu of its own.
    if (ComponentState().Contains(vcl::csDesigning))
        return;
    UpdateContextMenu();
    if (!contextMenu_)
        return;
    if (vcl::TCustomForm* form = ParentForm(); form && form->HandleAllocated())
        SendMessageA(form->Handle(), WM_CANCELMODE, 0, 0);
    // The coordinates are signed 16-bit screen values, so a monitor to the left of or above the
    // primary one yields negative numbers.
    POINT at{static_cast<short>(LOWORD(static_cast<DWORD>(m.LParam))),
             static_cast<short>(HIWORD(static_cast<DWORD>(m.LParam)))};
    // -1 marks a menu opened from the keyboard; it opens just below the caret.
    if (m.LParam == -1)
        at = ClientToScreen(POINT{CharPosToX(caretPos_), GetTextRect().bottom});
    contextMenu_->Popup(this, at);
    m.Result = 1;
}

// --------------------------------------------------------------- sizing

void TSkCustomEdit::Loaded()
{
    TSkCustomControl::Loaded();
    AdjustSize();
}

void TSkCustomEdit::CreateWnd()
{
    TSkCustomControl::CreateWnd();
    AdjustSize();
}

void TSkCustomEdit::BorderChanged()
{
    TSkCustomControl::BorderChanged();
    // Border widths move the text rect, and with it the auto height.
    AdjustSize();
}

bool TSkCustomEdit::CanAutoSize(int&, int& newHeight)
{
    // Text height plus the text rect's top offset on both sides; for example, top 4 and a 13-pixel
    // font give 21.
    newHeight = 2 * GetTextRect().top + TextHeight();
    return true;
}

}  // namespace skin
