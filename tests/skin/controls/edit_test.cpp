/*
 * Tests the skinned edit control by driving it through the headless platform. Each test makes an
 * edit on the fixture's form with MakeEdit and focuses it. It then feeds keys through Type, or
 * messages through Perform and SendMessageA, and checks the text, caret, selection, clipboard,
 * undo stack, painted pixels or menu calls. Type pumps the message loop after every key, so a
 * result can be read as soon as it returns. The context-menu tests swap in FakeMenus with
 * InstallEditMenus and put back whatever was installed before.
 */
#include <gtest/gtest.h>

#include <map>

#include "control_fixture.h"
#include "platform/vcl/clipbrd.h"
#include "platform/vcl/menus.h"
#include "skin/controls/sk_edit.h"
#include "skin/controls/sk_edit_menu.h"
#include "skin/graphics/sk_canvas.h"

using namespace skin;

namespace {

class SkEdit : public sktest::ControlTest {
protected:
    // The edit is owned by and placed on the fixture's form at (10, 10), which is why the paint
    // test adds 10 to edit coordinates. Pumping messages lets creation and the text settle before
    // a test reads them.
    TSkCustomEdit* MakeEdit(const char16_t* text = u"")
    {
        auto* edit = new TSkCustomEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 150, 21);
        edit->SetText(text);
        vcl::Application->ProcessMessages();
        return edit;
    }
    // Keys as the user types them: a letter, or a virtual key in braces
    // ("{Left}"), with ^ for Ctrl and + for Shift before either.
    static void Type(const std::string& keys)
    {
        // A name not in this map makes at() throw std::out_of_range, which fails the test.
        static const std::map<std::string, int> named = {
            {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Home", VK_HOME}, {"End", VK_END},
            {"Back", VK_BACK}, {"Del", VK_DELETE},  {"Ins", VK_INSERT}};
        // Modifiers apply only to the key that follows them and are cleared once it is sent.
        bool ctrl = false, shift = false;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const char c = keys[i];
            if (c == '^') {
                ctrl = true;
                continue;
            }
            if (c == '+') {
                shift = true;
                continue;
            }
            int vk = 0;
            if (c == '{') {
                // For "{Left}" starting at i, the name is substr(i + 1, 4), which is "Left". i
                // then moves to the '}' so the loop resumes after it.
                const std::size_t end = keys.find('}', i);
                vk = named.at(keys.substr(i + 1, end - i - 1));
                i = end;
            } else if (!ctrl && !shift) {
                vls::headless::Text(std::string(1, c));
                vcl::Application->ProcessMessages();
                continue;
            } else {
                // With a modifier, a letter is sent as its virtual key, which is the uppercase
                // ASCII code, so "^z" taps 'Z' with Ctrl held.
                vk = std::toupper(static_cast<unsigned char>(c));
            }
            // Modifiers go down before the tap and come up in reverse order after it.
            if (ctrl)
                vls::headless::Key(VK_CONTROL, true);
            if (shift)
                vls::headless::Key(VK_SHIFT, true);
            vls::headless::KeyTap(vk);
            if (shift)
                vls::headless::Key(VK_SHIFT, false);
            if (ctrl)
                vls::headless::Key(VK_CONTROL, false);
            vcl::Application->ProcessMessages();
            ctrl = shift = false;
        }
    }
};

// Each row starts from a fresh edit, types its keys, undoes once, and checks the text and the
// selection the undo leaves.
TEST_F(SkEdit, UndoTable)
{
    struct Case {
        const char16_t* start;
        int maxLength;
        const char* keys;
        const char16_t* typed;        // the text after the keys
        const char16_t* undone;       // after one Ctrl+Z
        const char16_t* selected;     // the selection after the undo
    };
    // For the third row, three Backspaces from End remove f, e and d, giving "abc". One Ctrl+Z
    // puts all three back as a single step and selects "def". Rows with maxLength 0 type without a
    // limit. With maxLength 3 the fourth letter is refused.
    const Case cases[] = {
        {u"", 0, "abc", u"abc", u"", u""},
        {u"hello", 0, "xy", u"xy", u"hello", u"hello"},  // focus selects all; typing replaces it
        {u"abcdef", 0, "{End}{Back}{Back}{Back}", u"abc", u"abcdef", u"def"},
        {u"abcdef", 0, "{Home}{Del}{Del}", u"cdef", u"abcdef", u"ab"},
        {u"", 3, "abcd", u"abc", u"", u""},
        // Two deletions with a character between them stay apart: one undo
        // puts back only the later one, where it was.
        {u"abcdef", 0, "{Home}{Right}{Right}{Right}{Del}{Left}{Back}", u"acef", u"abcef", u"b"},
        {u"ab cd", 0, "{End}+{Left}+{Left}{Back}x", u"ab x", u"ab ", u""},
    };
    for (const Case& c : cases) {
        TSkCustomEdit* edit = MakeEdit(c.start);
        // The length limit is set before focus and typing, so it governs every key of the row.
        edit->SetMaxLength(c.maxLength);
        edit->SetFocus();
        vcl::Application->ProcessMessages();
        Type(c.keys);
        // Streaming the keys labels a failure with the row that caused it.
        EXPECT_EQ(edit->Text(), c.typed) << c.keys;
        Type("^z");
        EXPECT_EQ(edit->Text(), c.undone) << c.keys;
        EXPECT_EQ(edit->GetSelText(), c.selected) << c.keys;
        // Deleting each edit keeps the next row's edit alone on the form.
        delete edit;
    }
}

TEST_F(SkEdit, UndoGoesBackStepByStep)
{
    TSkCustomEdit* edit = MakeEdit(u"abcdef");
    edit->SetFocus();
    // Delete removes 'd' at caret 3, giving "abcef". Left then Backspace removes 'b', giving
    // "acef". These are two undo entries.
    Type("{Home}{Right}{Right}{Right}{Del}{Left}{Back}");
    Type("^z");
    Type("^z");
    EXPECT_EQ(edit->Text(), u"abcdef");
    // After both undos the count is zero, so an undone step leaves the stack rather than staying
    // for a redo.
    EXPECT_EQ(edit->UndoStack()->Count(), 0);
    edit->SetText(u"new");  // setting the text keeps the stack as it is
    EXPECT_EQ(edit->UndoStack()->Count(), 0);
}

TEST_F(SkEdit, WordPositions)
{
    TSkCustomEdit* edit = MakeEdit(u"ab cd ef");
    // In "ab cd ef" the words start at 0, 3 and 6, and the text ends at 8. The next position is
    // the start of the following word, or 8 when none follows, as for 6 and for 8.
    const int next[][2] = {{0, 3}, {3, 6}, {6, 8}, {1, 3}, {8, 8}};
    for (const auto& [from, to] : next)
        EXPECT_EQ(edit->NextWordPos(from), to) << from;
    // The previous position from inside a word or at its end is that word's start (4 gives 3, 8
    // gives 6). From a word's start it is the previous word's start (3 gives 0), and 0 stays 0.
    const int prev[][2] = {{4, 3}, {3, 0}, {8, 6}, {0, 0}, {6, 3}};
    for (const auto& [from, to] : prev)
        EXPECT_EQ(edit->PrevWordPos(from), to) << from;
    edit->SetFocus();
    // Ctrl+Right from 0 lands on 3. Ctrl+Shift+Right then selects 3 to 6, taking the blank with
    // the word.
    Type("{Home}^{Right}");
    EXPECT_EQ(edit->CaretPos(), 3);
    Type("^+{Right}");
    EXPECT_EQ(edit->GetSelText(), u"cd ");
    Type("^{Right}");
    EXPECT_EQ(edit->CaretPos(), 8);
}

// A double click selects the word under it and the blanks after it; on a
// blank, the word before it.
TEST_F(SkEdit, DoubleClickSelectsTheWordUnderTheClick)
{
    TSkCustomEdit* edit = MakeEdit(u"ab cd ef");
    edit->SetFocus();
    // Three pixels below the text rectangle's top keeps the click inside the line of text.
    const int top = edit->GetTextRect().top + 3;
    struct Case {
        int at;
        const char16_t* selected;
        int caret;
    };
    // At 2, the blank after "ab", the word before is chosen: "ab " is selected and the caret goes
    // to 3.
    const Case cases[] = {
        {0, u"ab ", 3},  // the first character of the text
        {3, u"cd ", 6},  // the first character of a word
        {4, u"cd ", 6},  // inside a word
        {5, u"cd ", 6},  // after a word's last character
        {2, u"ab ", 3},  // on the blank after a word
        {6, u"ef", 8},   // the first character of the last word
        {8, u"ef", 8},   // the end of the text
    };
    for (const Case& c : cases) {
        edit->SetCaretPos(c.at);
        // One pixel past the character's left edge makes the hit fall on that character and not on
        // the boundary before it.
        const int x = edit->CharPosToX(c.at) + 1;
        edit->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, top));
        // The release ends the click, so the next case starts with no button held.
        edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, top));
        EXPECT_EQ(edit->GetSelText(), c.selected) << c.at;
        EXPECT_EQ(edit->CaretPos(), c.caret) << c.at;
    }
}

// Text set through the class library, shorter than before, brings the
// caret and the selection back into it, so editing goes on.
TEST_F(SkEdit, ClassLibraryTextKeepsTheCaretInside)
{
    TSkCustomEdit* edit = MakeEdit(u"a longer text");
    edit->SetFocus();
    // The selection is the last two characters, with the caret at 13 and the anchor at 11, both
    // past the end of the shorter text set next.
    Type("{End}+{Left}+{Left}");
    ASSERT_EQ(edit->GetSelLength(), 2);
    // Casting to vcl::TControl calls the base-class setter with a narrow string, bypassing the
    // edit's own SetText.
    static_cast<vcl::TControl*>(edit)->SetText("ab");
    EXPECT_LE(edit->CaretPos(), 2);
    EXPECT_LE(edit->SelAnchor(), 2);
    EXPECT_LE(edit->FirstVisible(), 2);
    // Backspace removes 'b', so the caret really sat at the new end, 2.
    Type("{Back}");
    EXPECT_EQ(edit->GetWideText(), u"a");
    Type("{Home}{Del}x");
    EXPECT_EQ(edit->GetWideText(), u"x");
}

TEST_F(SkEdit, CaretSelectionAndClipboard)
{
    TSkCustomEdit* edit = MakeEdit(u"one two");
    edit->SetFocus();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(edit->GetSelText(), u"one two");  // AutoSelect
    EXPECT_EQ(edit->CaretPos(), 0);
    // Three Shift+Left from 7 select 4 to 7, which is "two".
    Type("{End}+{Left}+{Left}+{Left}");
    EXPECT_EQ(edit->GetSelStart(), 4);
    EXPECT_EQ(edit->GetSelText(), u"two");
    Type("^c");
    EXPECT_EQ(vcl::Clipboard()->AsWideText(), u"two");
    // Pasting at 0 gives "twoone two" and leaves the caret after the three pasted characters.
    Type("{Home}^v");
    EXPECT_EQ(edit->Text(), u"twoone two");
    EXPECT_EQ(edit->CaretPos(), 3);
    // Shift+End selects from 3 to 10, "one two", and Ctrl+X moves it to the clipboard.
    Type("+{End}^x");
    EXPECT_EQ(edit->Text(), u"two");
    EXPECT_EQ(vcl::Clipboard()->AsWideText(), u"one two");
    // Shift+Home selects "two" and Shift+Ins pastes over it, putting back "one two".
    Type("+{Home}+{Ins}");
    EXPECT_EQ(edit->Text(), u"one two");
    edit->SetReadOnly(true);
    // In read-only mode, typing, Backspace and paste all leave the text as it was.
    Type("x{Back}^v");
    EXPECT_EQ(edit->Text(), u"one two");
}

TEST_F(SkEdit, PasswordsKeepTheClipboard)
{
    TSkCustomEdit* edit = MakeEdit(u"secret");
    edit->SetPasswordKind(pkCircle);
    vcl::Clipboard()->SetAsWideText(u"before");
    edit->SetFocus();
    edit->SelectAll();
    // With a password kind set, copy and cut leave the clipboard holding "before". Cut still
    // removes the selected text.
    edit->CopyToClipboard();
    EXPECT_EQ(vcl::Clipboard()->AsWideText(), u"before");
    edit->CutToClipboard();
    EXPECT_EQ(edit->Text(), u"");
    EXPECT_EQ(vcl::Clipboard()->AsWideText(), u"before");
    edit->SetPasswordWideChar(u'*');
    // Setting a password character switches the kind to pkChar.
    EXPECT_EQ(edit->PasswordKind(), pkChar);
}

TEST_F(SkEdit, CharCaseAndChangeEvents)
{
    TSkCustomEdit* edit = MakeEdit();
    int changes = 0;
    edit->OnChange = [&](vcl::TObject*) { ++changes; };
    // The case is set before the text, so the text is converted as it is stored, é included.
    edit->SetCharCase(ecUpperCase);
    edit->SetText(u"Mixed Case \u00e9");
    EXPECT_EQ(edit->Text(), u"MIXED CASE \u00c9");
    EXPECT_EQ(changes, 1);
    // The same mixed-case text converts to what the edit already holds, so no change event fires.
    edit->SetText(u"Mixed Case \u00e9");
    EXPECT_EQ(changes, 1);
    // Switching the case rewrites the held text, and that counts as one change.
    edit->SetCharCase(ecLowerCase);
    EXPECT_EQ(edit->Text(), u"mixed case \u00e9");
    EXPECT_EQ(changes, 2);
}

TEST_F(SkEdit, InputMethodComposition)
{
    TSkCustomEdit* edit = MakeEdit();
    edit->SetFocus();
    vcl::Application->ProcessMessages();
    // The whole string comes in as one text event. The caret ends after its three UTF-16 units,
    // and one undo removes all of it.
    vls::headless::Text("\xD0\x9F\xD1\x80\xD0\xB8");  // Cyrillic: through the input method
    vcl::Application->ProcessMessages();
    EXPECT_EQ(edit->Text(), u"\u041f\u0440\u0438");
    EXPECT_EQ(edit->CaretPos(), 3);
    Type("^z");
    EXPECT_EQ(edit->Text(), u"");
}

TEST_F(SkEdit, ClickPlacesTheCaret)
{
    TSkCustomEdit* edit = MakeEdit(u"abc");
    // Right-justified, "abc" sits against the right of the text rectangle. A click near the left
    // edge lands before the text (caret 0) and one near the right lands after it (caret 3).
    edit->SetTextAlignment(vcl::taRightJustify);
    const RECT text = edit->GetTextRect();
    ClickAt(edit, text.left + 2, text.top + 3);
    EXPECT_EQ(edit->CaretPos(), 0);
    ClickAt(edit, text.right - 1, text.top + 3);
    EXPECT_EQ(edit->CaretPos(), 3);
    edit->SetTextAlignment(vcl::taLeftJustify);
    // After switching back to left-justified, a click one pixel into character 1 puts the caret at
    // 1.
    ClickAt(edit, edit->CharPosToX(1) + 1, text.top + 3);
    EXPECT_EQ(edit->CaretPos(), 1);
    // Dragging right past the end selects to the end (a second press
    // later than the double-click time).
    vls::headless::AdvanceClock(1000);
    // The press is at character 1 and the release is near the right edge, past the text, so "bc"
    // is selected.
    PressAndRelease(edit, POINT{edit->CharPosToX(1) + 1, text.top + 3}, POINT{edit->Width() - 2, text.top + 3});
    EXPECT_EQ(edit->GetSelText(), u"bc");
}

TEST_F(SkEdit, LongTextScrollsToTheCaret)
{
    TSkCustomEdit* edit = MakeEdit(u"");
    // At 60 pixels wide the typed sentence cannot fit, so the view has to scroll.
    edit->SetWidth(60);
    edit->SetFocus();
    Type("the quick brown fox jumps");
    EXPECT_GT(edit->FirstVisible(), 1);
    EXPECT_LE(edit->CharPosToX(edit->CaretPos()), edit->GetTextRect().right);
    Type("{Home}");
    // FirstVisible counts from 1: at Home it is back to 1.
    EXPECT_EQ(edit->FirstVisible(), 1);
}

TEST_F(SkEdit, PaintsSelectionAndPasswordCells)
{
    TSkCustomEdit* edit = MakeEdit(u"abcd");
    // pkRect draws each character as a cell of GetPasswordCharWidth pixels.
    edit->SetPasswordKind(pkRect);
    // HideSelection off makes the selection paint even without focus.
    edit->SetHideSelection(false);
    edit->SetSelStart(2);
    edit->SetSelLength(2);
    Snapshot();
    const RECT text = edit->GetTextRect();
    const int cell = edit->GetPasswordCharWidth();
    // The edit sits at (10, 10) on the form, while the text rectangle is in the edit's own
    // coordinates.
    const int y = 10 + (text.top + text.bottom) / 2;
    const int x0 = 10 + edit->CharPosToX(0);
    // Cells 0 and 1 are unselected and cells 2 and 3 are selected, since the selection starts at 2
    // with length 2. Sampling one pixel in from a cell's edge hits its margin, and sampling at its
    // centre hits its fill.
    EXPECT_EQ(Rgb(x0 + cell / 2, y), Px(vcl::clWindowText));                // a filled cell
    EXPECT_EQ(Rgb(x0 + 1, y), Px(vcl::clWindow));                           // its margin
    EXPECT_EQ(Rgb(x0 + 2 * cell + cell / 2, y), Px(vcl::clHighlightText));  // selected cells
    EXPECT_EQ(Rgb(x0 + 2 * cell + 1, y), Px(vcl::clHighlight));
    EXPECT_EQ(Rgb(x0 + 4 * cell + 2, y), Px(vcl::clWindow));
}

// A context menu that records what the edit asks of it.
class FakeMenu : public TSkEditMenu {
public:
    // Every caption is recorded, separators included, but only real commands enter items, each one
    // enabled at first.
    void AddItem(const vcl::AnsiString& caption, int command, const std::function<void()>& onClick) override
    {
        captions.push_back(caption);
        if (command != kecSeparator)
            items[command] = {onClick, true};
    }
    bool HasItem(int command) const override { return items.count(command) != 0; }
    void SetItemEnabled(int command, bool enabled) override { items[command].enabled = enabled; }
    // at() throws for a command that was never added.
    bool ItemEnabled(int command) const override { return items.at(command).enabled; }
    // The test expects 3 after three context-menu messages, one call per popup.
    void SetOptions(TSkPopupMenuOptions*) override { ++optionsSet; }
    // Popup records the owner and the point instead of showing anything, so the test never blocks.
    void Popup(vcl::TComponent* component, POINT at) override
    {
        popupFor = component;
        popupAt = at;
    }
    struct Item {
        std::function<void()> onClick;
        bool enabled;
    };
    std::vector<vcl::AnsiString> captions;
    std::map<int, Item> items;
    int optionsSet = 0;
    vcl::TComponent* popupFor = nullptr;
    POINT popupAt{};
};

class FakeMenus : public IEditMenus {
public:
    TSkEditMenu* CreateMenu(vcl::TComponent*) override { return last = new FakeMenu(); }
    FakeMenu* last = nullptr;
};

TEST_F(SkEdit, ContextMenuThroughTheSeam)
{
    FakeMenus menus;
    // The menus installed before are kept so they can be put back at the end.
    IEditMenus* installed = EditMenus();
    InstallEditMenus(&menus);
    TSkCustomEdit* edit = MakeEdit(u"word");
    // An empty clipboard keeps Paste disabled in the first popup.
    vcl::Clipboard()->SetAsWideText(u"");
    edit->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(40, 50));
    ASSERT_NE(menus.last, nullptr);
    FakeMenu& menu = *menus.last;
    EXPECT_EQ(menu.captions, (std::vector<vcl::AnsiString>{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-",
                                                           "Select All"}));
    EXPECT_EQ(menu.popupFor, edit);
    EXPECT_EQ(menu.popupAt.x, 40);
    // With nothing typed there is nothing to undo, and with no selection there is nothing to copy.
    EXPECT_FALSE(menu.ItemEnabled(kecUndo));
    EXPECT_FALSE(menu.ItemEnabled(kecCopy));
    EXPECT_FALSE(menu.ItemEnabled(kecPaste));
    EXPECT_TRUE(menu.ItemEnabled(kecSelectAll));
    menu.items[kecSelectAll].onClick();
    EXPECT_EQ(edit->GetSelText(), u"word");
    // The same FakeMenu is checked again, so the edit keeps the menu it created and refreshes only
    // the enabled states.
    edit->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(40, 50));
    EXPECT_TRUE(menu.ItemEnabled(kecCut));
    // Select All is disabled once all the text is selected.
    EXPECT_FALSE(menu.ItemEnabled(kecSelectAll));
    menu.items[kecCut].onClick();
    EXPECT_EQ(edit->Text(), u"");
    edit->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(40, 50));
    // The cut made an undo step and put "word" on the clipboard, so Undo and Paste are enabled.
    EXPECT_TRUE(menu.ItemEnabled(kecUndo));
    EXPECT_TRUE(menu.ItemEnabled(kecPaste));
    EXPECT_EQ(menu.optionsSet, 3);
    InstallEditMenus(installed);
}

// Counts the times it is popped up instead of tracking.
class CountedPopup : public vcl::TPopupMenu {
public:
    using vcl::TPopupMenu::TPopupMenu;
    void Popup(int, int) override { ++shown; }
    int shown = 0;
};

TEST_F(SkEdit, RightClickShowsTheEditsMenuNotTheParents)
{
    FakeMenus menus;
    IEditMenus* installed = EditMenus();
    InstallEditMenus(&menus);
    auto* formMenu = new CountedPopup(form);
    form->SetPopupMenu(formMenu);
    TSkCustomEdit* edit = MakeEdit(u"word");
    // The window's way: a right button release over the edit.
    SendMessageA(edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()), MAKELPARAM(40, 50));
    ASSERT_NE(menus.last, nullptr);
    EXPECT_EQ(menus.last->popupFor, edit);
    // The form's own popup menu was never shown for a click on the edit.
    EXPECT_EQ(formMenu->shown, 0);
    // A menu of the edit's own takes the click in place of the built-in one.
    auto* own = new CountedPopup(form);
    edit->SetPopupMenu(own);
    menus.last = nullptr;
    SendMessageA(edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()), MAKELPARAM(40, 50));
    EXPECT_EQ(own->shown, 1);
    EXPECT_EQ(formMenu->shown, 0);
    // No built-in menu was created when the edit had a menu of its own.
    EXPECT_EQ(menus.last, nullptr);
    InstallEditMenus(installed);
}

TEST_F(SkEdit, AutoSizeHoldsTheHeightToTheFontUntilSwitchedOff)
{
    TSkCustomEdit* edit = MakeEdit(u"Pq");
    ASSERT_TRUE(edit->AutoSize());
    const int fitted = edit->Height();
    const RECT text = edit->GetTextRect();
    // The fitted height puts the same margin above and below the text: twice the text top plus the
    // text height.
    EXPECT_EQ(fitted, 2 * text.top + (text.bottom - text.top));
    edit->SetBounds(10, 10, 200, 80);  // only the width is free
    EXPECT_EQ(edit->Width(), 200);
    EXPECT_EQ(edit->Height(), fitted);
    EXPECT_EQ(edit->BoundsHeight(), fitted);  // paints at the size it took

    // A larger font grows the fitted height while AutoSize is on.
    edit->Font()->SetSize(edit->Font()->Size() * 2);
    EXPECT_GT(edit->Height(), fitted);
    edit->SetBorderWidth(0);  // a thinner frame takes the height down with it
    const RECT thin = edit->GetTextRect();
    EXPECT_EQ(edit->Height(), 2 * thin.top + (thin.bottom - thin.top));

    edit->SetAutoSize(false);
    edit->SetHeight(80);
    EXPECT_EQ(edit->Height(), 80);
    const vcl::TPropInfo* prop = TSkCustomEdit::StaticClass()->FindProperty("AutoSize");
    ASSERT_NE(prop, nullptr);
    // The property is stored because off differs from its default.
    EXPECT_TRUE(prop->IsStoredFor(edit));  // off differs from the default
}

}  // namespace
