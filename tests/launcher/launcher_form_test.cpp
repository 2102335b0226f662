// The launcher's real form, built in process on the headless backend: its
// components take the text table, and its settings panel paints as one.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "launcher/components/kit_application.h"
#include "launcher/launcher_form.h"
#include "launcher/launcher_settings.h"
#include "platform/vcl/registry.h"
#include "platform/win32/backend/headless/headless_backend.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/shell/shellapi.h"
#include "skin/skins/sk_units.h"
#include "tests/launcher/text_table_file.h"
#include "tests/support/temp_dir.h"

using namespace launcher;
namespace fs = std::filesystem;

namespace {

class LauncherFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vls::headless::UseManualClock();
        skin::InitializeSkinUnits();
        kit::InitializeKitUnits();
        std::vector<std::u16string> lines(kLauncherLineCount);
        for (int i = 0; i < kLauncherLineCount; ++i)
            lines[static_cast<size_t>(i)] = u"t " + vcl::AnsiToWide(std::to_string(i));
        lines[kLineInstallValue] = u"InstallPath";
        lines[kLineFlags] = u"x";
        launcher::test::WriteTable(launcherDir / "launcher.str", lines);
        installDir.write("vls", "#!/bin/sh\n");
        fs::permissions(installDir / "vls", fs::perms::owner_all);
        vcl::TRegistry reg;
        reg.OpenKey(kRegistryKey, true);
        reg.WriteString("InstallPath", vls::win32::ToWindowsPath(installDir.path().string()));
        reg.CloseKey();

        form = new TfrmLauncher(vcl::Application);
        form->Controller().FormCreate(vls::win32::ToWindowsPath(launcherDir.path().string()) + "\\");
        form->Show();
        vcl::Application->ProcessMessages();
    }
    void TearDown() override
    {
        delete form;
        vcl::Application->ProcessMessages();
        kit::FinalizeKitUnits();
        skin::FinalizeSkinUnits();
    }
    // The form's face as painted now, at a point of `area`'s client area.
    std::uint32_t PixelAt(vcl::TWinControl* area, int x, int y)
    {
        skin::TSkBitmap shot;
        shot.SetSize(form->Width(), form->Height());
        shot.Fill(0xFF000000);
        form->PaintTo(shot.DC(), 0, 0);
        const POINT p = form->ScreenToClient(area->ClientToScreen(POINT{x, y}));
        return shot.GetPixel(p.x, p.y) & 0xFFFFFF;
    }

    static void Tap(int vk)
    {
        vls::headless::KeyTap(vk);
        vcl::Application->ProcessMessages();
    }
    static void ShiftTap(int vk)
    {
        vls::headless::Key(VK_SHIFT, true);
        Tap(vk);
        vls::headless::Key(VK_SHIFT, false);
        vcl::Application->ProcessMessages();
    }
    // The names of the controls the focus visits, one Tab (or Shift+Tab)
    // each, starting with the one that has it.
    std::vector<std::string> TabWalk(int steps, bool back = false)
    {
        std::vector<std::string> names;
        for (int i = 0; i < steps; ++i) {
            vcl::TWinControl* c = form->ActiveControl();
            names.push_back(c ? c->Name() : "");
            if (back)
                ShiftTap(VK_TAB);
            else
                Tap(VK_TAB);
        }
        return names;
    }

    vls::test::ScopedConfig config;
    vls::test::TempDir launcherDir, installDir;
    TfrmLauncher* form = nullptr;
};

}  // namespace

TEST_F(LauncherFormTest, ComponentsTakeTheTextTableAndKeepTheirPlaces)
{
    EXPECT_EQ(form->btnStart->Caption(), u"t 0");
    EXPECT_EQ(form->btnFullInstall->Caption(), u"t 2");
    EXPECT_TRUE(form->btnFullInstall->Visible());
    EXPECT_EQ(form->btnOptions->Caption(), u"t 4");
    EXPECT_EQ(form->btnUpdate->Caption(), u"t 5");
    EXPECT_EQ(form->btnForum->Caption(), u"t 6");
    EXPECT_EQ(form->CopyPanel->Caption(), u"t 12");
    EXPECT_EQ(form->lbAA->Caption(), u"t 17");
    EXPECT_EQ(form->lbSpeaker->Caption(), u"t 21");
    EXPECT_EQ(form->lbBufferSize->Caption(), u"t 31");
    EXPECT_EQ(form->cbNoHardware->Caption(), u"t 32");
    EXPECT_EQ(form->cbAA->Items()->Count(), 3);
    EXPECT_EQ(form->cbAA->Items()->Strings(2), "t 20");
    EXPECT_EQ(form->cbSpeaker->Items()->Count(), 6);
    EXPECT_EQ(form->cbBufferSize->Items()->Strings(0), "50 ms (Default)");

    EXPECT_EQ(form->ClientWidth(), 620);
    EXPECT_EQ(form->ClientHeight(), 400);
    struct Place {
        vcl::TControl* control;
        vcl::TWinControl* parent;
        int left, top, width;
    };
    for (const Place& p : {Place{form->btnClose, form, 592, 8, 20}, Place{form->btnStart, form, 190, 240, 241},
                           Place{form->btnForum, form, 190, 360, 241},
                           Place{form->SettingsPanel, form, 157, 184, 305},
                           Place{form->cbBufferSize, form->SettingsPanel, 32, 144, 241},
                           Place{form->cbNoHardware, form->SettingsPanel, 56, 176, 201},
                           Place{form->CopyProgress, form->CopyPanel, 32, 104, 241}}) {
        SCOPED_TRACE(p.control->Name());
        EXPECT_EQ(p.control->Parent(), p.parent);
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
    }
    EXPECT_EQ(form->btnClose->TabOrder(), 0);
    EXPECT_EQ(form->btnForum->TabOrder(), 5);
    EXPECT_EQ(form->cbNoHardware->TabOrder(), 3);
    EXPECT_EQ(form->ActiveControl(), form->btnStart);
    EXPECT_EQ(form->cbNoHardware->SkinManager(), nullptr);
    EXPECT_EQ(form->cbAA->SkinManager(), form->SkSkinManager);
}

// The labels and the check box see through to the translucent panel behind
// them: each shows the pixels the panel shows where they are hidden.
TEST_F(LauncherFormTest, SettingsPanelsLabelsAndCheckBoxShowThePanelBehindThem)
{
    form->Controller().OptionsClick();
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(form->SettingsPanel->Visible());
    EXPECT_EQ(form->SettingsPanel->Caption(), u"   t 16");

    // A blank corner of the label, and the blank end of the check box.
    const std::uint32_t overLabel = PixelAt(form->SettingsPanel, 34, 34);
    const std::uint32_t overBox = PixelAt(form->SettingsPanel, 250, 186);
    form->lbAA->SetVisible(false);
    form->cbNoHardware->SetVisible(false);
    form->SkSkinLabel1->SetVisible(false);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(overLabel, PixelAt(form->SettingsPanel, 34, 34));
    EXPECT_EQ(overBox, PixelAt(form->SettingsPanel, 250, 186));
    // The panel is a mix, not its own colour.
    EXPECT_NE(overLabel, 0xFFFFFFu);
}

namespace {

// Every showing control below `parent` that a skin object paints, with the
// name of that object.
void CollectSkinned(vcl::TWinControl* parent, std::vector<std::pair<vcl::TControl*, std::string>>& out)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        vcl::TControl* c = parent->Controls(i);
        if (!c->Visible())
            continue;
        const vcl::TPropInfo* manager = c->ClassType()->FindProperty("SkinManager");
        const vcl::TPropInfo* object = c->ClassType()->FindProperty("SkinObject");
        if (manager && object && manager->getObject(c))
            out.emplace_back(c, object->getStr(c));
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c))
            CollectSkinned(w, out);
    }
}

// The pixels of `window` painted now, with the key colour's count inside
// the screen rectangle `area`.
int KeyPixelsIn(vcl::TWinControl* window, RECT area)
{
    skin::TSkBitmap shot;
    shot.SetSize(window->Width(), window->Height());
    shot.Fill(0xFF000000);
    window->PaintTo(shot.DC(), 0, 0);
    const POINT origin = window->ClientToScreen(POINT{0, 0});
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const int wx = x - origin.x, wy = y - origin.y;
            if (wx >= 0 && wy >= 0 && wx < window->Width() && wy < window->Height() &&
                (shot.GetPixel(wx, wy) & 0xFFFFFF) == (skin::KeyColor & 0xFFFFFF))
                ++count;
        }
    return count;
}

RECT ScreenRect(vcl::TControl* c)
{
    const POINT p = c->ClientToScreen(POINT{0, 0});
    return RECT{p.x, p.y, p.x + c->Width(), p.y + c->Height()};
}

}  // namespace

// The skin's transparent parts never reach the screen as the key colour:
// every skinned control on every panel, and each combo box's open list,
// shows none of it; and every control object of the skin is among those seen.
TEST_F(LauncherFormTest, NoSkinnedControlShowsTheKeyColour)
{
    std::set<std::string> seen;
    const auto checkForm = [&](const char* panel) {
        vcl::Application->ProcessMessages();
        std::vector<std::pair<vcl::TControl*, std::string>> skinned;
        CollectSkinned(form, skinned);
        for (const auto& [control, object] : skinned) {
            SCOPED_TRACE(std::string(panel) + ": " + control->Name() + " (" + object + ")");
            EXPECT_EQ(KeyPixelsIn(form, ScreenRect(control)), 0);
            seen.insert(object);
        }
    };
    checkForm("start");
    form->Controller().OptionsClick();
    checkForm("settings");
    // The launcher's own check box goes without the skin; one that the skin
    // paints, in each state, on the same panel.
    auto* box = new skin::TSkSkinCheckBox(form);
    box->SetParent(form->SettingsPanel);
    box->SetBounds(32, 8, 120, 17);
    box->SetSkinManager(form->SkSkinManager);
    for (const skin::TCheckBoxState state : {skin::cbUnchecked, skin::cbChecked, skin::cbGrayed}) {
        box->SetState(state);
        checkForm("settings with a skinned check box");
    }
    delete box;
    for (skin::TSkSkinComboBox* combo : {form->cbAA, form->cbSpeaker, form->cbBufferSize}) {
        SCOPED_TRACE(combo->Name());
        const RECT button = combo->GetButtonRect();
        const POINT at = combo->ClientToScreen(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        vls::headless::Click(at.x, at.y);
        vcl::Application->ProcessMessages();
        ASSERT_TRUE(combo->DroppedDown());
        auto* list = combo->ListBox();
        auto* window = dynamic_cast<vcl::TWinControl*>(list->Parent());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(KeyPixelsIn(window, ScreenRect(window)), 0);
        EXPECT_EQ(KeyPixelsIn(form, ScreenRect(combo)), 0);
        seen.insert(list->ClassType()->FindProperty("SkinObject")->getStr(list));
        vls::headless::KeyTap(VK_ESCAPE);
        vcl::Application->ProcessMessages();
    }
    form->Controller().OptionsClick();
    form->ShowPanel(u"copy");
    form->CopyProgress->SetMax(4);
    form->Step();
    form->Step();
    checkForm("copy");

    skin::TSkSkinSource* source = form->SkSkinManager->Source();
    for (int i = 0; i < source->GetObjectCount(); ++i) {
        const std::string name = source->GetObject(i)->Name();
        if (name != "Form") {
            EXPECT_TRUE(seen.count(name)) << name << " paints no control the launcher shows";
        }
    }
}

// Tab and Shift+Tab visit only the controls the user sees: the buttons on
// the bare picture; the lists, the check box, the close button and the
// panel's own hide button with the settings panel over the other buttons;
// the buttons again once it goes.
TEST_F(LauncherFormTest, TabVisitsOnlyTheControlsOfTheShownPanel)
{
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Record);
    using Names = std::vector<std::string>;
    // The form's first control is told it has the keyboard as the form
    // gets it, and draws the focus.
    ASSERT_EQ(form->ActiveControl(), form->btnStart);
    EXPECT_TRUE(form->btnStart->HasFocus());
    EXPECT_EQ(TabWalk(7), (Names{"btnStart", "btnFullInstall", "btnOptions", "btnUpdate", "btnForum", "btnClose",
                                 "btnStart"}));
    EXPECT_EQ(TabWalk(3, true), (Names{"btnFullInstall", "btnStart", "btnClose"}));

    // Space on the focused Hardware Settings opens the panel and takes the
    // focus into it, away from the button the panel now hides.
    ShiftTap(VK_TAB);
    ShiftTap(VK_TAB);
    ASSERT_EQ(form->ActiveControl(), form->btnOptions);
    Tap(VK_SPACE);
    ASSERT_TRUE(form->SettingsPanel->Visible());
    EXPECT_EQ(TabWalk(7), (Names{"cbAA", "cbSpeaker", "cbBufferSize", "cbNoHardware", "btnClose", "SettingsPanel",
                                 "cbAA"}));
    EXPECT_EQ(TabWalk(7, true), (Names{"cbSpeaker", "cbAA", "SettingsPanel", "btnClose", "cbNoHardware",
                                       "cbBufferSize", "cbSpeaker"}));
    for (vcl::TWinControl* hidden : std::initializer_list<vcl::TWinControl*>{
             form->btnStart, form->btnFullInstall, form->btnOptions, form->btnUpdate, form->btnForum})
        EXPECT_FALSE(hidden->CanFocus()) << hidden->Name();
    EXPECT_TRUE(form->btnClose->CanFocus());

    // The panel's own hide button gives the focus back to the button that
    // opened it, and the buttons take keys again.
    form->SettingsPanel->SetVisible(false);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(form->ActiveControl(), form->btnOptions);
    EXPECT_TRUE(form->btnOptions->HasFocus());
    EXPECT_FALSE(form->cbAA->HasFocus());
    EXPECT_EQ(TabWalk(3), (Names{"btnOptions", "btnUpdate", "btnForum"}));
    EXPECT_TRUE(vls::win32::TakeRecordedShellLaunches().empty());
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Automatic);
}

// With the settings panel up, every key on every list and the check box,
// Return (the hidden Start is the default button) and Space included, acts
// on that control only: no page opens and no engine starts behind the panel.
TEST_F(LauncherFormTest, KeysOnTheSettingsPanelNeverReachTheButtonsItHides)
{
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Record);
    form->btnForum->SetFocus();
    form->Controller().OptionsClick();
    vcl::Application->ProcessMessages();
    ASSERT_EQ(form->ActiveControl(), form->cbAA);
    for (int stop = 0; stop < 4; ++stop) {
        SCOPED_TRACE(form->ActiveControl()->Name());
        for (int vk : {VK_SPACE, VK_RETURN, VK_DOWN})
            Tap(vk);
        EXPECT_TRUE(form->SettingsPanel->Visible());
        Tap(VK_TAB);
    }
    EXPECT_TRUE(vls::win32::TakeRecordedShellLaunches().empty());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->ActiveControl(), form->btnClose);
    // The keys reached the lists and the box: each moved one item on.
    const HardwareSettings s = ReadHardwareSettings();
    EXPECT_EQ(s.antialiasingItem, 2);
    EXPECT_EQ(s.speakerItem, 1);
    EXPECT_EQ(s.bufferItem, 1);
    EXPECT_TRUE(s.noHardwareMixing);
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Automatic);
}

// A button the logic dimmed stays off through a copy of the data files and
// under a panel; the others come back when both are over.
TEST_F(LauncherFormTest, DimmedWorkingAndHiddenButtonsComeBackAsTheLogicLeftThem)
{
    form->SetEnabled(kBtnUpdate, false);
    form->SetWorking(true);
    form->Controller().OptionsClick();
    vcl::Application->ProcessMessages();
    form->SetWorking(false);
    EXPECT_FALSE(form->btnStart->Enabled());
    form->SettingsPanel->SetVisible(false);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(form->btnStart->Enabled());
    EXPECT_TRUE(form->btnForum->Enabled());
    EXPECT_FALSE(form->btnUpdate->Enabled());
    form->SetEnabled(kBtnUpdate, true);
    EXPECT_TRUE(form->btnUpdate->Enabled());
}

// The settings panel closes by keys as by its hide button: Escape from any
// of its controls, Space or Return on the hide button that Shift+Tab
// reaches from the first list. Each time the click sound's handler runs,
// the keyboard goes back to Hardware Settings, and nothing is written.
TEST_F(LauncherFormTest, TheSettingsPanelClosesByKeysAndGivesTheKeyboardBack)
{
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Record);
    struct Way {
        const char* what;
        int tabs;  // from the first list; -1 is Shift+Tab
        int key;
    };
    for (const Way& way : {Way{"Escape on the first list", 0, VK_ESCAPE}, Way{"Escape on the box", 3, VK_ESCAPE},
                           Way{"Space on the hide button", -1, VK_SPACE},
                           Way{"Return on the hide button", -1, VK_RETURN},
                           Way{"Escape on the hide button", -1, VK_ESCAPE}}) {
        SCOPED_TRACE(way.what);
        form->btnOptions->SetFocus();
        Tap(VK_SPACE);
        ASSERT_TRUE(form->SettingsPanel->Visible());
        ASSERT_EQ(form->ActiveControl(), form->cbAA);
        if (way.tabs < 0) {
            ShiftTap(VK_TAB);
            EXPECT_EQ(form->ActiveControl(), form->SettingsPanel);
            EXPECT_TRUE(form->SettingsPanel->HasFocus());
        }
        for (int i = 0; i < way.tabs; ++i)
            Tap(VK_TAB);
        Tap(way.key);
        EXPECT_FALSE(form->SettingsPanel->Visible());
        EXPECT_EQ(form->ActiveControl(), form->btnOptions);
        EXPECT_TRUE(form->btnOptions->HasFocus());
        EXPECT_TRUE(form->btnStart->Enabled());
    }
    // Escape with the panel gone closes nothing else.
    Tap(VK_ESCAPE);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->ActiveControl(), form->btnOptions);
    EXPECT_TRUE(vls::win32::TakeRecordedShellLaunches().empty());
    vcl::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kRegistryKey));
    for (const char* value : {"Antialiasing", "Speakermode", "SoundBuffer", "SoundChannelsHW"})
        EXPECT_FALSE(reg.ValueExists(value)) << value;
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Automatic);
}
