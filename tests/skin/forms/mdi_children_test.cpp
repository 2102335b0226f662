#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/win32/backend/headless/headless_backend.h"
#include "skin/controls/sk_edit.h"
#include "skin/forms/sk_custom_form.h"
#include "skin/forms/sk_frame_menus.h"

using namespace skin;

namespace {

class TTestFrame : public TSkCustomForm {
public:
    using TSkCustomForm::Loaded;
    using TSkCustomForm::TSkCustomForm;
};

// An MDI parent with three framed children A, B and C (C on top), each
// holding an edit that has the keyboard while its child is active.
class MDIChildren : public ::testing::Test {
protected:
    void SetUp() override
    {
        vls::headless::UseManualClock();
        parent = new vcl::TForm(vcl::Application);
        parent->SetFormStyle(vcl::fsMDIForm);
        parent->SetBounds(20, 20, 640, 480);
        parent->SetCaption("Parent");
        (new TTestFrame(parent))->Loaded();
        parent->Show();
        for (const char* name : {"A", "B", "C"}) {
            auto* child = new vcl::TForm(parent);
            child->SetFormStyle(vcl::fsMDIChild);
            child->SetCaption(name);
            child->SetBounds(10, 10, 200, 150);
            (new TTestFrame(child))->Loaded();
            auto* edit = new TSkCustomEdit(child);
            edit->SetParent(child);
            edit->SetBounds(10, 10, 120, 21);
            child->SetActiveControl(edit);
            child->Show();
            vcl::Application->ProcessMessages();
        }
    }
    void TearDown() override
    {
        delete parent;
        vcl::Application->ProcessMessages();
        FreeHookList();
    }
    std::string Active() const
    {
        vcl::TCustomForm* child = parent->ActiveMDIChild();
        return child ? child->Caption() : "";
    }
    vcl::TCustomForm* Child(const char* name) const
    {
        for (int i = 0; i < parent->MDIChildCount(); ++i)
            if (parent->MDIChildren(i)->Caption() == name)
                return parent->MDIChildren(i);
        return nullptr;
    }
    static void Press(int vk, std::vector<int> modifiers)
    {
        for (int m : modifiers)
            vls::headless::Key(m, true);
        vls::headless::KeyTap(vk);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            vls::headless::Key(*it, false);
        vcl::Application->ProcessMessages();
    }
    // The keyboard is in the active child's edit.
    bool KeysInActiveChild() const
    {
        vcl::TCustomForm* child = parent->ActiveMDIChild();
        return child && child->ActiveControl() && ::GetFocus() == child->ActiveControl()->Handle();
    }
    vcl::TForm* parent = nullptr;
};

TEST_F(MDIChildren, ControlTabAndF6StepThroughEveryChildFromInsideAnEdit)
{
    struct Case {
        int key;
        std::vector<int> modifiers;
        std::vector<std::string> actives;  // after each of three presses
    };
    const Case cases[] = {
        {VK_TAB, {VK_CONTROL}, {"B", "A", "C"}},
        {VK_F6, {VK_CONTROL}, {"B", "A", "C"}},
        {VK_TAB, {VK_CONTROL, VK_SHIFT}, {"A", "B", "C"}},
        {VK_F6, {VK_CONTROL, VK_SHIFT}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Active(), "C");
        ASSERT_TRUE(KeysInActiveChild());
        for (const std::string& expected : c.actives) {
            Press(c.key, c.modifiers);
            EXPECT_EQ(Active(), expected) << "key " << c.key << " with " << c.modifiers.size() << " modifiers";
            EXPECT_TRUE(KeysInActiveChild()) << Active();
        }
    }
    // A plain Tab stays inside the child.
    Press(VK_TAB, {});
    EXPECT_EQ(Active(), "C");
}

TEST_F(MDIChildren, SteppingFromAMaximizedChildMaximizesTheNext)
{
    TSkCustomForm::FrameOf(Child("C"))->Maximize();
    Press(VK_F6, {VK_CONTROL});
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(TSkCustomForm::FrameOf(Child("B"))->WindowState(), kwsMaximized);
    EXPECT_EQ(TSkCustomForm::FrameOf(Child("C"))->WindowState(), kwsNormal);
}

TEST_F(MDIChildren, ClosingAMaximizedChildBringsTheNextUpMaximized)
{
    for (const vcl::TCloseAction action : {vcl::caFree, vcl::caHide}) {
        vcl::TCustomForm* top = parent->ActiveMDIChild();
        ASSERT_NE(top, nullptr);
        top->OnClose = [action](vcl::TObject*, vcl::TCloseAction& a) { a = action; };
        // The first close leaves the next child maximized already.
        if (TSkCustomForm::FrameOf(top)->WindowState() != kwsMaximized)
            TSkCustomForm::FrameOf(top)->Maximize();
        TSkCustomForm::FrameOf(top)->Close();
        vcl::Application->ProcessMessages();
        vcl::TCustomForm* next = parent->ActiveMDIChild();
        ASSERT_NE(next, nullptr);
        ASSERT_NE(next, top);
        EXPECT_TRUE(next->Visible());
        EXPECT_EQ(TSkCustomForm::FrameOf(next)->WindowState(), kwsMaximized) << action;
        EXPECT_EQ(parent->Caption(), "Parent - [" + next->Caption() + "]") << action;
        EXPECT_TRUE(KeysInActiveChild()) << action;
    }
    // The last child gone leaves no active one behind.
    TSkCustomForm::FrameOf(parent->ActiveMDIChild())->Restore();
    parent->ActiveMDIChild()->OnClose = [](vcl::TObject*, vcl::TCloseAction& a) { a = vcl::caFree; };
    TSkCustomForm::FrameOf(parent->ActiveMDIChild())->Close();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(parent->ActiveMDIChild(), nullptr);
}

TEST_F(MDIChildren, AChildHiddenMaximizedComesBackInPlaceOfTheMaximizedOne)
{
    vcl::TCustomForm* c = Child("C");
    c->OnClose = [](vcl::TObject*, vcl::TCloseAction& a) { a = vcl::caHide; };
    TSkCustomForm::FrameOf(c)->Maximize();
    TSkCustomForm::FrameOf(c)->Close();
    vcl::Application->ProcessMessages();
    ASSERT_EQ(Active(), "B");
    c->Show();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(Active(), "C");
    int maximized = 0;
    for (const char* name : {"A", "B", "C"})
        maximized += TSkCustomForm::FrameOf(Child(name))->WindowState() == kwsMaximized;
    EXPECT_EQ(maximized, 1);
    EXPECT_EQ(TSkCustomForm::FrameOf(c)->WindowState(), kwsMaximized);
    EXPECT_EQ(parent->Caption(), "Parent - [C]");
}

}  // namespace

namespace {

// Ctrl+F4 from inside the active child's edit closes that child through its
// own close handling; the next child comes up with the keyboard. A child
// that refuses to close stays.
TEST_F(MDIChildren, ControlF4ClosesTheActiveChildFromInsideAnEdit)
{
    bool refuse = true;
    Child("C")->OnCloseQuery = [&](vcl::TObject*, bool& can) { can = !refuse; };
    Child("C")->OnClose = [](vcl::TObject*, vcl::TCloseAction& a) { a = vcl::caFree; };
    Press(VK_F4, {VK_CONTROL});
    EXPECT_EQ(Active(), "C");
    EXPECT_TRUE(Child("C")->Visible());
    refuse = false;
    Press(VK_F4, {VK_CONTROL});
    EXPECT_EQ(Child("C"), nullptr);
    EXPECT_EQ(Active(), "B");
    EXPECT_TRUE(KeysInActiveChild());
    EXPECT_TRUE(parent->Visible());
}

}  // namespace

namespace {

// Menus that record which frame asked for its system menu, with the entries.
class TRecordedMenus : public IFrameMenus {
public:
    struct Shown {
        TSkCustomForm* frame;
        std::vector<TSkSystemMenuEntry> entries;
    };
    std::vector<Shown> shown;

    bool MenuBarIsShortCut(vcl::TControl*, const vcl::TMessage&) override { return false; }
    bool MenuBarTrackMenu(vcl::TControl*) override { return false; }
    void MenuBarShowWindowButtons(vcl::TControl*, TSkCustomForm*) override {}
    void MenuBarHideWindowButtons(vcl::TControl*) override {}
    void PopupLinkedMenu(vcl::TPopupMenu*, TSkPopupMenuOptions*, bool, POINT) override {}
    void PopupSystemMenu(TSkCustomForm* frame, const std::vector<TSkSystemMenuEntry>& entries, TSkPopupMenuOptions*,
                         bool, POINT, const std::function<void(const vcl::AnsiString&)>&) override
    {
        shown.push_back({frame, entries});
    }
};

// Alt+Space is the parent's system menu and Alt+- the active child's own,
// from inside the child's edit, whether the chord is let go in reverse (held)
// or in the order it was pressed (a key macro's quick chord). The child's
// Close reads the key that closes a child, not the one that ends the program.
TEST_F(MDIChildren, AltSpaceAndAltMinusOpenTheParentsAndTheChildsSystemMenu)
{
    TRecordedMenus menus;
    InstallFrameMenus(&menus);
    struct Uninstall {
        ~Uninstall() { InstallFrameMenus(nullptr); }
    } uninstall;
    struct Case {
        const char* name;
        int key;
        bool quick;
        const char* owner;  // caption of the form whose frame shows its menu
        const char* closeKey;
    };
    const Case cases[] = {
        {"alt+space held", VK_SPACE, false, "Parent", "Alt+F4"},
        {"alt+space quick", VK_SPACE, true, "Parent", "Alt+F4"},
        {"alt+- held", VK_OEM_MINUS, false, "C", "Ctrl+F4"},
        {"alt+- quick", VK_OEM_MINUS, true, "C", "Ctrl+F4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(KeysInActiveChild());
        menus.shown.clear();
        vls::headless::Key(VK_MENU, true);
        vls::headless::Key(c.key, true);
        vls::headless::Key(c.quick ? VK_MENU : c.key, false);
        vls::headless::Key(c.quick ? c.key : VK_MENU, false);
        vcl::Application->ProcessMessages();
        ASSERT_EQ(menus.shown.size(), 1u);
        EXPECT_EQ(menus.shown[0].frame, TSkCustomForm::FrameOf(c.owner == std::string("Parent") ? parent : Child(c.owner)));
        ASSERT_FALSE(menus.shown[0].entries.empty());
        EXPECT_EQ(menus.shown[0].entries.back().ShortCutText, c.closeKey);
    }
}

}  // namespace

namespace {

// A rolled-up child shows only its caption: typing changes none of the
// controls hidden under it, and unrolled (restored or maximized) the child's
// edit has the keyboard again.
TEST_F(MDIChildren, TypingIntoARolledUpChildChangesNothingHidden)
{
    for (const bool byMaximize : {false, true}) {
        SCOPED_TRACE(byMaximize ? "unrolled by maximize" : "unrolled by restore");
        vcl::TCustomForm* c = Child("C");
        auto* edit = dynamic_cast<TSkCustomEdit*>(c->ActiveControl());
        ASSERT_NE(edit, nullptr);
        edit->SetText(u"kept");
        ASSERT_TRUE(KeysInActiveChild());
        TSkCustomForm::FrameOf(c)->Rollup();
        vcl::Application->ProcessMessages();
        Press('X', {});
        EXPECT_EQ(edit->Text(), u"kept");
        if (byMaximize)
            TSkCustomForm::FrameOf(c)->Maximize();
        else
            TSkCustomForm::FrameOf(c)->Restore();
        vcl::Application->ProcessMessages();
        EXPECT_TRUE(KeysInActiveChild());
        TSkCustomForm::FrameOf(c)->Restore();
        vcl::Application->ProcessMessages();
    }
}

}  // namespace
