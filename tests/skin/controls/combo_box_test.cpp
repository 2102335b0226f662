#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "platform/vcl/extctrls.h"
#include "skin/controls/sk_combo_box.h"
#include "skin/menus/sk_menu_bar.h"
#include "skin/menus/sk_menu_item.h"
#include "skin/menus/sk_menus_unit.h"

using namespace skin;

namespace {

class SkComboBox : public sktest::ControlTest {
protected:
    TSkCustomComboBox* MakeCombo(std::initializer_list<const char*> items, int top = 10)
    {
        auto* combo = new TSkCustomComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, top, 150, 21);
        for (const char* item : items)
            combo->Items()->Add(item);
        vcl::Application->ProcessMessages();
        return combo;
    }
    static void Wait(int ms)
    {
        vls::headless::AdvanceClock(static_cast<std::uint32_t>(ms));
        vcl::Application->ProcessMessages();
    }
};

TEST_F(SkComboBox, ItemIndexIsClampedToTheItems)
{
    TSkCustomComboBox* combo = MakeCombo({"one", "two", "three"});
    struct Case {
        int set, want;
    };
    for (const Case& c : {Case{10, 2}, Case{-5, 0}, Case{-1, -1}, Case{1, 1}}) {
        combo->SetItemIndex(c.set);
        EXPECT_EQ(combo->ItemIndex(), c.want) << c.set;
    }
    EXPECT_EQ(combo->Text(), u"two");  // a free-text combo takes the item's text
    combo->Items()->Clear();
    for (int v : {5, 0, -7}) {
        combo->SetItemIndex(v);
        EXPECT_EQ(combo->ItemIndex(), -1) << v;
    }
}

TEST_F(SkComboBox, PickListStepsAndReportsEachChange)
{
    TSkCustomComboBox* combo = MakeCombo({"a", "b", "c", "d", "e"});
    combo->SetComboStyle(kcsDropDownList);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(combo->ReadOnly());
    EXPECT_EQ(combo->Text(), u"a");
    std::vector<int> changes;
    combo->OnChange = [&](vcl::TObject*) { changes.push_back(combo->ItemIndex()); };
    combo->SetFocus();
    vcl::Application->ProcessMessages();
    Tap(VK_UP);  // passes through -1 and back to 0
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(changes, (std::vector<int>{-1, 0}));
    changes.clear();
    Tap(VK_NEXT);
    EXPECT_EQ(combo->ItemIndex(), 3);
    Tap(VK_END);
    EXPECT_EQ(combo->ItemIndex(), 4);
    Tap(VK_HOME);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(changes, (std::vector<int>{3, 4, 0}));
    combo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), u"c");
    combo->SetComboStyle(kcsDropDown);
    EXPECT_FALSE(combo->ReadOnly());
}

TEST_F(SkComboBox, StreamedItemIndexWaitsForTheItems)
{
    TSkCustomComboBox* combo = MakeCombo({});
    combo->SetLoadingState(true);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), u"");
    combo->SetLoadingState(false);
}

TEST_F(SkComboBox, ListDropsDownAndAClickChooses)
{
    TSkCustomComboBox* combo = MakeCombo({"low", "medium", "high"});
    combo->SetItemIndex(1);
    int dropped = 0, closed = 0, changes = 0;
    combo->OnDropDown = [&](vcl::TObject*) { ++dropped; };
    combo->OnCloseUp = [&](vcl::TObject*) { ++closed; };
    combo->OnChange = [&](vcl::TObject*) { ++changes; };
    const RECT button = combo->GetButtonRect();
    ClickAt(combo, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(OpenDropDown(), combo);
    TSkComboWindow* window = combo->DropWindow();
    const POINT below = combo->ClientToScreen(POINT{0, combo->Height()});
    EXPECT_EQ(window->Left(), below.x);
    EXPECT_EQ(window->Top(), below.y);
    EXPECT_EQ(window->Width(), combo->Width());
    TSkCustomListBox* list = combo->ListBox();
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Selected(1));
    const RECT third = list->GetItemRect(2);
    ClickAt(list, (third.left + third.right) / 2, (third.top + third.bottom) / 2);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), u"high");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(OpenDropDown(), nullptr);
    EXPECT_EQ(list->Parent(), combo);
}

// A press on the combo box while its list is open closes the list and is
// not taken as a new drop, however the list was opened; the next press
// opens it again.
TEST_F(SkComboBox, APressOnTheComboClosesItsOpenListWithoutOpeningItAgain)
{
    struct Case {
        const char* name;
        TSkComboStyle style;
        bool openByKey;   // F4, else a click on the button
        bool onTheFace;   // the press lands on the pick list's face, else on the button
    };
    const Case cases[] = {
        {"free text, f4, button", kcsDropDown, true, false},
        {"free text, button, button", kcsDropDown, false, false},
        {"pick list, f4, button", kcsDropDownList, true, false},
        {"pick list, button, face", kcsDropDownList, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSkCustomComboBox* combo = MakeCombo({"low", "medium", "high"});
        combo->SetComboStyle(c.style);
        combo->SetItemIndex(0);
        int dropped = 0;
        combo->OnDropDown = [&](vcl::TObject*) { ++dropped; };
        const RECT button = combo->GetButtonRect();
        const auto pressButton = [&] { ClickAt(combo, (button.left + button.right) / 2, (button.top + button.bottom) / 2); };
        combo->SetFocus();
        vcl::Application->ProcessMessages();
        if (c.openByKey)
            Tap(VK_F4);
        else
            pressButton();
        ASSERT_TRUE(combo->DroppedDown());
        if (c.onTheFace)
            ClickAt(combo, 10, combo->Height() / 2);
        else
            pressButton();
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(dropped, 1);
        EXPECT_EQ(GetFocus(), combo->Handle());
        // A press made later, as a person's next one is.
        Wait(50);
        pressButton();
        EXPECT_TRUE(combo->DroppedDown());
        EXPECT_EQ(dropped, 2);
        Tap(VK_ESCAPE);
        delete combo;
    }
}

// The keys of a drop-down list: Alt+Down or F4 opens it, Escape leaves the
// choice as it was, F4 (like Return) takes the highlighted item; the combo
// box has the keyboard again either way.
TEST_F(SkComboBox, KeysOpenAndCloseTheList)
{
    struct Case {
        const char* name;
        bool altDown;    // opened by Alt+Down, else by F4
        WORD closeKey;
        int itemIndex;   // after Down in the list and the closing key
    };
    const Case cases[] = {
        {"alt-down, escape", true, VK_ESCAPE, 0},
        {"f4, f4", false, VK_F4, 1},
        {"f4, return", false, VK_RETURN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSkCustomComboBox* combo = MakeCombo({"low", "medium", "high"});
        combo->SetItemIndex(0);
        combo->SetFocus();
        vcl::Application->ProcessMessages();
        if (c.altDown)
            vls::headless::Key(VK_MENU, true);
        vls::headless::Key(c.altDown ? VK_DOWN : VK_F4, true);
        vls::headless::Key(c.altDown ? VK_DOWN : VK_F4, false);
        if (c.altDown)
            vls::headless::Key(VK_MENU, false);
        vcl::Application->ProcessMessages();
        ASSERT_TRUE(combo->DroppedDown());
        EXPECT_EQ(GetFocus(), combo->ListBox()->Handle());
        for (const WORD key : {static_cast<WORD>(VK_DOWN), c.closeKey}) {
            vls::headless::Key(key, true);
            vls::headless::Key(key, false);
            vcl::Application->ProcessMessages();
        }
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(combo->ItemIndex(), c.itemIndex);
        EXPECT_EQ(GetFocus(), combo->Handle());
        delete combo;
    }
}

// The user turns to another program while the list is open: the list
// closes and the keyboard stays with that program; back in the form, the
// combo box has the keys again.
TEST_F(SkComboBox, AListClosedByTurningToAnotherProgramHandsNoKeysBack)
{
    TSkCustomComboBox* combo = MakeCombo({"low", "medium", "high"});
    combo->SetItemIndex(0);
    combo->SetFocus();
    vls::headless::KeyTap(VK_F4);
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(combo->DroppedDown());
    // The open list is the active window: it is the one the desktop takes the keys from.
    const HWND list = GetActiveWindow();
    ASSERT_NE(list, form->Handle());
    vls::headless::DesktopFocus(list, false);
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(GetActiveWindow(), nullptr) << "the closing list took the keyboard back";
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(combo->ItemIndex(), 0);
    vls::headless::DesktopFocus(form->Handle(), true);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(GetFocus(), combo->Handle());
    delete combo;
}

// Alt and a letter typed in the open list is meant for the window's menus:
// the list closes and the form of the combo box gets the letter.
TEST_F(SkComboBox, AltAndALetterInTheOpenListCloseItAndReachTheFormsMenus)
{
    std::vector<LPARAM> keyMenus;
    const vcl::TWndMethod formProc = form->WindowProc;
    form->WindowProc = [&keyMenus, formProc](vcl::TMessage& m) {
        if (m.Msg == WM_SYSCOMMAND && (m.WParam & 0xFFF0) == SC_KEYMENU)
            keyMenus.push_back(m.LParam);
        formProc(m);
    };
    struct Restore {
        vcl::TForm* form;
        vcl::TWndMethod proc;
        ~Restore() { form->WindowProc = proc; }
    } restore{form, formProc};
    for (const int key : {'F', 'W'}) {
        SCOPED_TRACE(static_cast<char>(key));
        keyMenus.clear();
        TSkCustomComboBox* combo = MakeCombo({"low", "medium", "high"});
        combo->SetFocus();
        vls::headless::KeyTap(VK_F4);
        vcl::Application->ProcessMessages();
        ASSERT_TRUE(combo->DroppedDown());
        vls::headless::Key(VK_MENU, true);
        vls::headless::KeyTap(key);
        vls::headless::Key(VK_MENU, false);
        vcl::Application->ProcessMessages();
        EXPECT_FALSE(combo->DroppedDown());
        ASSERT_EQ(keyMenus.size(), 1u);
        EXPECT_EQ(keyMenus[0], key - 'A' + 'a');
        delete combo;
    }
}

int g_visiblePopups = 0;

BOOL CALLBACK CountVisiblePopups(HWND h, LPARAM)
{
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    if (IsWindowVisible(h) && std::string(name) == "TSkPopupWindow")
        ++g_visiblePopups;
    return TRUE;
}

int VisiblePopups()
{
    g_visiblePopups = 0;
    EnumWindows(&CountVisiblePopups, 0);
    return g_visiblePopups;
}

// Another program (the window manager) moves the form while a menu or a
// list of the form is open over it: the popup closes rather than stay
// behind where the form was, and a key typed at once after the move, as
// every one after it, goes to the control with the keyboard.
TEST_F(SkComboBox, APopupOpenWhenAnotherProgramMovesItsFormClosesAndTheKeysReturn)
{
    InitMenusUnit();
    struct Finalize {
        ~Finalize() { FinalizeMenusUnit(); }
    } finalize;
    const auto moveFromOutside = [this] { vls::headless::PlaceFromOutside(form->Handle(), 40, 30, 320, 240); };
    struct Case {
        const char* name;
        // Opens the popup, has the form moved while it is up, and tells
        // whether the popup was seen open.
        std::function<bool(TSkCustomComboBox*, TSkCustomMenuBar*)> openAndMove;
    };
    const Case cases[] = {
        {"menu bar's popup",
         [&](TSkCustomComboBox*, TSkCustomMenuBar* bar) {
             // The menu loop holds the thread: the move is played from
             // inside it, once the title's popup is on the screen.
             bool seenOpen = false;
             int tries = 0;
             HWND helper = nullptr;
             // Spare escapes end a loop that the move would leave running;
             // sent to the helper, they stay apart from the keys the user types.
             const auto postEscapes = [&helper] {
                 for (int i = 0; i < 4; ++i)
                     PostMessageA(helper, WM_KEYDOWN, VK_ESCAPE, 0);
             };
             helper = vcl::AllocateHWnd([&](vcl::TMessage& m) {
                 if (m.Msg != WM_USER + 1)
                     return;
                 if (VisiblePopups() == 1) {
                     seenOpen = true;
                     moveFromOutside();
                     vls::headless::KeyTap(VK_DOWN);
                     postEscapes();
                 } else if (++tries < 50) {
                     vls::headless::AdvanceClock(10);  // past the popup's opening animation
                     PostMessageA(helper, WM_USER + 1, 0, 0);
                 } else {
                     postEscapes();
                 }
             });
             PostMessageA(form->Handle(), WM_KEYDOWN, VK_DOWN, 0);
             PostMessageA(helper, WM_USER + 1, 0, 0);
             bar->TrackMenu();
             int escapes = 0;
             MSG msg;
             while (PeekMessageA(&msg, helper, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
                 ++escapes;
             vcl::DeallocateHWnd(helper);
             EXPECT_EQ(escapes, 4) << "the menu stayed open after the move";
             vcl::Application->ProcessMessages();
             return seenOpen;
         }},
        {"combo box's list",
         [&](TSkCustomComboBox* combo, TSkCustomMenuBar*) {
             Tap(VK_F4);
             const bool seenOpen = combo->DroppedDown() && VisiblePopups() == 0 && GetActiveWindow() != form->Handle();
             moveFromOutside();
             vls::headless::KeyTap(VK_DOWN);
             vcl::Application->ProcessMessages();
             EXPECT_FALSE(combo->DroppedDown());
             return seenOpen;
         }},
    };
    auto* bar = new TSkCustomMenuBar(form);
    bar->SetParent(form);
    bar->SetAlign(vcl::alTop);
    auto* file = new TSkCustomItem(form);
    file->SetCaption("&File");
    bar->Items()->Add(file);
    auto* save = new TSkCustomItem(form);
    save->SetCaption("&Save");
    file->Add(save);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->SetBounds(0, 0, 320, 240);
        vcl::Application->ProcessMessages();
        TSkCustomComboBox* combo = MakeCombo({"low", "medium", "high"}, 40);
        combo->SetItemIndex(0);
        combo->SetFocus();
        ASSERT_EQ(GetFocus(), combo->Handle());

        EXPECT_TRUE(c.openAndMove(combo, bar)) << "the popup never opened";
        RECT r{};
        GetWindowRect(form->Handle(), &r);
        EXPECT_EQ(r.left, 40);
        EXPECT_EQ(r.top, 30);
        EXPECT_EQ(VisiblePopups(), 0);
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(GetActiveWindow(), form->Handle());
        EXPECT_EQ(GetFocus(), combo->Handle());
        EXPECT_EQ(combo->ItemIndex(), 1) << "the key typed just after the move did not reach the combo box";
        Tap(VK_DOWN);
        EXPECT_EQ(combo->ItemIndex(), 2) << "the next key did not reach the combo box";
        EXPECT_FALSE(combo->DroppedDown());
        delete combo;
        vcl::Application->ProcessMessages();
    }
}

TEST_F(SkComboBox, VetoedChangesStillCloseTheList)
{
    TSkCustomComboBox* combo = MakeCombo({"x", "y", "z"});
    combo->SetItemIndex(0);
    std::vector<std::pair<int, vcl::AnsiString>> asked;
    combo->OnAllowChange = [&](vcl::TObject*, int index, const vcl::AnsiString& text, bool& allow) {
        asked.emplace_back(index, text);
        allow = false;
    };
    combo->DropDown();
    combo->ListBox()->SetItemIndex(2);
    combo->ChooseListItem();
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_FALSE(combo->DroppedDown());
    // Enter in the open list asks too.
    combo->DropDown();
    combo->ListBox()->SetItemIndex(1);
    Tap(VK_RETURN);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(asked, (std::vector<std::pair<int, vcl::AnsiString>>{{2, "z"}, {1, "y"}}));
    combo->OnAllowChange = nullptr;
    combo->DropDown();
    combo->ListBox()->SetItemIndex(1);
    Tap(VK_SPACE);
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->DropDown();
    Tap(VK_ESCAPE);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1);
}

// A list that holds all its items opens at the first one, whichever item is
// chosen; a longer list shows the chosen one in its last row.
TEST_F(SkComboBox, OpenListShowsTheFirstItemsWhenTheyFit)
{
    TSkCustomComboBox* combo = MakeCombo({"a", "b", "c", "d", "e", "f", "g"});
    combo->SetComboStyle(kcsDropDownList);
    TSkCustomListBox* list = combo->ListBox();
    struct Case {
        int dropDownCount, chosen, firstShown;
    };
    for (const Case& c : {Case{7, 6, 0}, Case{7, 3, 0}, Case{8, 6, 0}, Case{3, 6, 4}, Case{3, 1, 1}}) {
        combo->SetDropDownCount(c.dropDownCount);
        combo->SetItemIndex(c.chosen);
        combo->DropDown();
        EXPECT_EQ(list->ItemIndex(), c.chosen) << c.dropDownCount << " " << c.chosen;
        EXPECT_EQ(list->FirstShown(), c.firstShown) << c.dropDownCount << " " << c.chosen;
        EXPECT_EQ(list->ItemAtPos(POINT{20, list->PaintRect().top + 2}, true), c.firstShown);
        combo->CloseDropDown();
    }
}

// An owner-drawn pick list paints its chosen item on its own face, through
// the canvas its handler is given and through the list's canvas alike.
TEST_F(SkComboBox, OwnerDrawnPickListPaintsItsChoiceOnItsFace)
{
    TSkCustomComboBox* combo = MakeCombo({"red", "green"});
    combo->SetComboStyle(kcsDropDownList);
    combo->SetListStyle(lbOwnerDrawFixed);
    std::vector<int> drawn;
    for (const bool throughList : {false, true}) {
        SCOPED_TRACE(throughList ? "the list's canvas" : "the given canvas");
        combo->ListBox()->OnDrawItem = [&](TSkCustomListBox* list, vcl::TCanvas* canvas, int index, const RECT& r,
                                           TOwnerDrawState) {
            drawn.push_back(index);
            vcl::TCanvas* target = throughList ? list->Canvas() : canvas;
            target->Brush()->SetColor(index == 0 ? vcl::clRed : vcl::clLime);
            target->FillRect(r);
        };
        combo->SetItemIndex(1);
        combo->Invalidate();
        Snapshot();
        const RECT text = combo->GetTextRect();
        EXPECT_EQ(Rgb(10 + (text.left + text.right) / 2, 10 + (text.top + text.bottom) / 2), Px(vcl::clLime));
        EXPECT_EQ(drawn.back(), 1);
        combo->SetItemIndex(0);
    }
}

TEST_F(SkComboBox, NearTheBottomTheListOpensUpwards)
{
    form->SetBounds(0, 600, 320, 160);
    TSkCustomComboBox* combo = MakeCombo({"a", "b"}, 120);
    combo->DropDown();
    const int rows = combo->DropDownCount() * combo->ItemHeight();
    EXPECT_EQ(combo->DropWindow()->Top(), combo->ClientToScreen(POINT{0, 0}).y - rows);
    combo->CloseDropDown();
}

TEST_F(SkComboBox, TypingCompletesToTheFirstMatch)
{
    TSkCustomComboBox* combo = MakeCombo({"Beta", "alpha", "ALPINE", "apple"});
    combo->SetAutoComplete(true);
    combo->SetFocus();
    vcl::Application->ProcessMessages();
    vls::headless::Text("a");
    vcl::Application->ProcessMessages();
    Wait(100);
    EXPECT_EQ(combo->Text(), u"alpha");
    EXPECT_EQ(combo->GetSelText(), u"lpha");
    vls::headless::Text("p");
    vcl::Application->ProcessMessages();
    Wait(100);
    EXPECT_EQ(combo->Text(), u"apple");  // "al..." no longer matches "ap"
    EXPECT_EQ(combo->GetSelText(), u"ple");
    EXPECT_EQ(combo->CaretPos(), 2);
    Tap(VK_BACK);  // removes the completed part
    Wait(100);
    EXPECT_EQ(combo->Text(), u"ap");
    Tap(VK_BACK);
    Wait(100);
    EXPECT_EQ(combo->Text(), u"a");  // deleting never completes
    vls::headless::Text("L");
    vcl::Application->ProcessMessages();
    Wait(100);
    EXPECT_EQ(combo->Text(), u"alpha");  // ASCII case folding; the first in list order
}

TEST_F(SkComboBox, PickListPaintsItsItemHighlightedWhenFocused)
{
    TSkCustomComboBox* combo = MakeCombo({"first", "second"});
    combo->SetComboStyle(kcsDropDownList);
    Snapshot();
    const RECT text = combo->GetTextRect();
    const int x = 10 + text.left + 1, y = 10 + text.top + 1;
    EXPECT_EQ(Rgb(x, y), Px(vcl::clWindow));
    combo->SetFocus();
    vcl::Application->ProcessMessages();
    Snapshot();
    EXPECT_EQ(Rgb(x - 1, y + 1), Px(vcl::clHighlight));  // left of the text
    // The button sits beside the text, in the button face.
    const RECT button = combo->GetButtonRect();
    EXPECT_EQ(Rgb(10 + button.left + 3, 10 + button.top + 3), Px(vcl::clBtnFace));
}

}  // namespace
