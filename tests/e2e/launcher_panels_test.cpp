// Every panel of vlslaunch played by the keyboard alone in a real window
// through the SDL backend and XTest, with and without a window manager. The
// stops and panels come from the launcher's own form (e2e_launcher_layout):
// Tab and Shift+Tab must visit each stop with its focus drawn, the lists
// and the box must take arrows and Space, each panel and message box must
// close by keys and hand the keyboard back to the button that opened it.
// What acted is read from what it leaves: the settings file, the data
// files, the page opener's record and the engine's start mark.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/launcher_on_screen.h"
#include "tests/e2e/real_window.h"

namespace {

using namespace std::chrono_literals;
using vls::e2e::DifferingPixels;
using vls::e2e::DrivenProgram;
using vls::test::ScreenImage;
using vls::test::XDriver;

struct Area {
    int left = 0, top = 0, width = 0, height = 0;
};
struct Stop {
    std::string name, kind;
    Area area;
    int items = 0;
};
struct Panel {
    std::string name;
    Area area;
    bool hides = false;
    std::vector<Stop> stops;  // from the stop the panel gives the keyboard to
    std::string opener;       // the button that brings it up
};
struct Layout {
    std::vector<Stop> main;
    std::vector<Panel> panels;
    std::vector<Stop> areas;  // clickable shapes of the picture
    int Index(const std::string& name) const
    {
        for (size_t i = 0; i < main.size(); ++i)
            if (main[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    // The panel with no hide button: the data files' progress.
    const Panel* Staying() const
    {
        for (const Panel& p : panels)
            if (!p.hides)
                return &p;
        return nullptr;
    }
    const Panel* Find(const std::string& name) const
    {
        for (const Panel& p : panels)
            if (p.name == name)
                return &p;
        return nullptr;
    }
};

// The launcher's form as the layout program writes it down, in an installed
// game of its own.
Layout ReadLayout(std::string& errors)
{
    DrivenProgram dump(LAUNCHER_LAYOUT_PATH);
    vls::e2e::InstallLauncherGame(dump);
    const std::string out = (dump.work / "layout.txt").string();
    const std::string folder = std::filesystem::path(VLSLAUNCH_PROGRAM_PATH).parent_path().string();
    dump.prefix = {"/bin/sh", "-c", "exec \"$0\" \"$1\" > \"$2\"", LAUNCHER_LAYOUT_PATH, folder, out};
    dump.Start("", "");
    Layout layout;
    if (dump.Wait(60s) != 0) {
        errors = dump.Errors();
        return layout;
    }
    std::istringstream in(dump.work.read("layout.txt"));
    std::string line;
    auto readArea = [](std::istringstream& words) {
        Area a;
        words >> a.left >> a.top >> a.width >> a.height;
        return a;
    };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "stop") {
            Stop s;
            words >> s.name >> s.kind;
            s.area = readArea(words);
            layout.main.push_back(s);
        } else if (what == "panel") {
            Panel p;
            std::string hides;
            words >> p.name;
            p.area = readArea(words);
            words >> hides;
            p.hides = hides == "hides";
            layout.panels.push_back(p);
        } else if (what == "panelstop") {
            std::string panel;
            Stop s;
            words >> panel >> s.name >> s.kind;
            s.area = readArea(words);
            words >> s.items;
            for (Panel& p : layout.panels)
                if (p.name == panel)
                    p.stops.push_back(s);
        } else if (what == "area") {
            Stop a;
            words >> a.name;
            a.kind = "area";
            a.area = readArea(words);
            layout.areas.push_back(a);
        } else if (what == "opens") {
            std::string button, panel;
            words >> button >> panel;
            for (Panel& p : layout.panels)
                if (p.name == panel)
                    p.opener = button;
        }
    }
    return layout;
}

ScreenImage Part(const ScreenImage& shot, Area a) { return vls::e2e::ShotPart(shot, a.left, a.top, a.width, a.height); }

// What a picture shows: `area` changed from `before`, or the whole picture
// is `before` again.
vls::e2e::LauncherOnScreen::Shows Changed(const ScreenImage& before, Area area)
{
    return [before, area](const ScreenImage& now) { return DifferingPixels(Part(before, area), Part(now, area)) > 4; };
}
vls::e2e::LauncherOnScreen::Shows Again(const ScreenImage& before)
{
    return [before](const ScreenImage& now) { return DifferingPixels(before, now) == 0; };
}

class LauncherPanels : public ::testing::TestWithParam<bool>, protected vls::e2e::LauncherOnScreen {
protected:
    LauncherPanels() : LauncherOnScreen(VLSLAUNCH_PROGRAM_PATH) {}
    bool Start(const std::function<void(DrivenProgram&)>& prepare = nullptr)
    {
        std::string errors;
        layout = ReadLayout(errors);
        EXPECT_FALSE(layout.main.empty()) << errors;
        if (layout.main.empty() || !LauncherOnScreen::Start(GetParam(), prepare))
            return false;
        first = run.WaitUntilStill();
        return true;
    }
    // Tab from stop `from` of `stops` on to stop `to`, each stop drawing the
    // focus as it takes it: its picture changes.
    ScreenImage TabTo(const std::vector<Stop>& stops, int from, int to, ScreenImage shot)
    {
        const int n = static_cast<int>(stops.size());
        for (int i = from; i != to; i = (i + 1) % n) {
            const Stop& next = stops[static_cast<size_t>((i + 1) % n)];
            ScreenImage now = Key("Tab", Changed(shot, next.area));
            EXPECT_GT(DifferingPixels(Part(shot, next.area), Part(now, next.area)), 4) << "no focus on " << next.name;
            shot = now;
        }
        return shot;
    }
    bool Has(const std::string& text) const
    {
        return std::filesystem::exists(run.program.config / "user.reg") &&
               run.program.config.read("user.reg").find(text) != std::string::npos;
    }
    size_t Windows() { return run.x->Windows(run.program.Pid()).size(); }
    // From the first stop, the close button by Tab and Return: the launcher
    // ends having opened no page and started no engine.
    void CloseByKeys(int from)
    {
        TabTo(layout.main, from, layout.Index("btnClose"), run.WaitUntilStill());
        run.x->KeyTap("Return");
        EXPECT_EQ(run.program.Wait(20s), 0) << run.program.Errors();
        EXPECT_EQ(Opened(), "");
        EXPECT_FALSE(EngineStarted());
    }

    Layout layout;
    ScreenImage first;
};

// The bare picture: Tab goes round every stop and Shift+Tab back, each
// drawn focused as it comes, and the picture is the first one again.
TEST_P(LauncherPanels, TheMainPanelWalksRoundBothWays)
{
    if (!Start())
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    const int n = static_cast<int>(layout.main.size());
    ASSERT_GE(layout.Index("btnClose"), 0);
    ScreenImage shot = TabTo(layout.main, 0, n - 1, first);
    shot = Key("Tab", Again(first));
    EXPECT_EQ(DifferingPixels(first, shot), 0) << "Tab round does not come back to the first stop";
    for (int i = n - 1; i >= 0; --i) {
        const Stop& next = layout.main[static_cast<size_t>(i)];
        ScreenImage now = ShiftTab(Changed(shot, next.area));
        EXPECT_GT(DifferingPixels(Part(shot, next.area), Part(now, next.area)), 4) << "no focus on " << next.name;
        shot = now;
    }
    EXPECT_EQ(DifferingPixels(first, shot), 0) << "Shift+Tab round does not come back to the first stop";
    // Escape on the bare picture closes nothing.
    Key("Escape");
    EXPECT_TRUE(run.program.Poll() == std::nullopt);
    CloseByKeys(0);
}

// Each panel with controls: opened by Space on its button, walked round by
// Tab with every list moved by an arrow and the box ticked by Space, then
// closed three ways (Escape, Space and Return on its hide button); each
// time the panel goes, the picture is the one before it came, focus on its
// button included. The settings reach user.reg.
TEST_P(LauncherPanels, EachSettingsPanelTakesKeysAndClosesByKeys)
{
    if (!Start())
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    int played = 0;
    for (const Panel& panel : layout.panels) {
        if (panel.stops.empty() || !panel.hides)
            continue;
        SCOPED_TRACE(panel.name);
        ++played;
        const int opener = layout.Index(panel.opener);
        ASSERT_GE(opener, 0) << "no button opens " << panel.name;
        int hideButton = -1;
        for (size_t i = 0; i < panel.stops.size(); ++i)
            if (panel.stops[i].name == panel.name)
                hideButton = static_cast<int>(i);
        ASSERT_GE(hideButton, 0) << "Tab never reaches the hide button";
        const ScreenImage beforeOpen = TabTo(layout.main, 0, opener, first);
        const int n = static_cast<int>(panel.stops.size());
        for (const char* way : {"Escape", "space", "Return"}) {
            SCOPED_TRACE(way);
            ScreenImage shot = Key("space", Changed(beforeOpen, panel.area));
            ASSERT_GT(DifferingPixels(Part(beforeOpen, panel.area), Part(shot, panel.area)), 1000) << "no panel";
            if (std::string(way) == "Escape") {
                // Round every stop; arrows on the lists, Space on the box.
                for (int i = 0; i < n; ++i) {
                    const Stop& s = panel.stops[static_cast<size_t>(i)];
                    if (s.kind == "list")
                        shot = Key("Down", Changed(shot, s.area));
                    else if (s.kind == "box")
                        shot = Key("space", Changed(shot, s.area));
                    shot = TabTo(panel.stops, i, (i + 1) % n, shot);
                }
                shot = Key("Escape", Again(beforeOpen));
            } else {
                for (int i = 0; i < n - hideButton; ++i) {
                    const Stop& s = panel.stops[static_cast<size_t>((2 * n - i - 1) % n)];
                    shot = ShiftTab(Changed(shot, s.area));
                }
                shot = Key(way, Again(beforeOpen));
            }
            EXPECT_EQ(DifferingPixels(beforeOpen, shot), 0) << "the panel left something, or the focus elsewhere";
        }
    }
    EXPECT_GT(played, 0);
    EXPECT_TRUE(XDriver::WaitUntil(
        [&] {
            return Has("\"Antialiasing\"=dword:00000004") && Has("\"Speakermode\"=dword:00000001") &&
                   Has("\"SoundBuffer\"=dword:00000003") && Has("\"SoundChannelsHW\"=dword:00000000");
        },
        10s))
        << run.program.config.read("user.reg");
    // Back on the main panel, its first stop comes round again.
    const Panel* settings = layout.Find("SettingsPanel");
    ASSERT_NE(settings, nullptr);
    CloseByKeys(layout.Index(settings->opener));
}

// The data files' panel has no stops: Space on its button removes the
// files behind it and the keyboard is back on the button once it goes; with
// no disc the message box closes by Return, Space or Escape and gives the
// keyboard back to the button; with a disc the files come back.
TEST_P(LauncherPanels, TheDataFilesPanelAndItsMessageBoxCloseByKeys)
{
    if (!Start())
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    const Panel* copy = layout.Staying();
    ASSERT_NE(copy, nullptr);
    const int opener = layout.Index(copy->opener);
    ASSERT_GE(opener, 0) << "no button brings up " << copy->name;
    const auto& work = run.program.work;
    const ScreenImage installed = TabTo(layout.main, 0, opener, first);
    run.x->KeyTap("space");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return !std::filesystem::exists(work / "resource.016"); }, 10s));
    const ScreenImage removed = run.WaitUntilStill();
    // Only the button's caption changed, and it shows the focus: Tab takes
    // the focus off it and its picture changes.
    for (const Stop& s : layout.main) {
        if (s.name != copy->opener) {
            EXPECT_EQ(DifferingPixels(Part(installed, s.area), Part(removed, s.area)), 0) << s.name;
        }
    }
    const Area button = layout.main[static_cast<size_t>(opener)].area;
    EXPECT_GT(DifferingPixels(Part(removed, button), Part(Key("Tab", Changed(removed, button)), button)), 4);
    EXPECT_EQ(DifferingPixels(removed, ShiftTab(Again(removed))), 0);

    const size_t windows = Windows();
    for (const char* key : {"Return", "space", "Escape"}) {
        SCOPED_TRACE(key);
        run.x->KeyTap("space");
        ASSERT_TRUE(XDriver::WaitUntil([&] { return Windows() > windows; }, 10s)) << "no message box";
        run.x->Pause(300);
        // One button: Tab stays on it.
        run.x->KeyTap("Tab");
        run.x->Pause(100);
        EXPECT_GT(Windows(), windows);
        run.x->KeyTap(key);
        ASSERT_TRUE(XDriver::WaitUntil([&] { return Windows() == windows; }, 10s)) << "the box stays";
        XDriver::WaitUntil([&] { return Again(removed)(run.Shot()); }, 10s);
        EXPECT_EQ(DifferingPixels(removed, run.WaitUntilStill()), 0) << "the keyboard is not back on the button";
        // And keys reach it again.
        EXPECT_GT(DifferingPixels(removed, Key("Tab", Changed(removed, button))), 0)
            << "keys after the box reach no control";
        EXPECT_EQ(DifferingPixels(removed, ShiftTab(Again(removed))), 0);
    }

    // A disc in drive D: the files come back, the panel goes, and the
    // picture is the first one with the focus on the button.
    const vls::test::TempDir disc;
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "resource.%03d", i);
        disc.write(name, "data");
    }
    std::filesystem::create_directories(run.program.config / "drives");
    std::filesystem::create_directory_symlink(disc.path(), run.program.config / "drives" / "d:");
    run.x->KeyTap("space");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return std::filesystem::exists(work / "resource.016"); }, 10s));
    EXPECT_TRUE(XDriver::WaitUntil([&] { return DifferingPixels(installed, run.Shot()) == 0; }, 10s))
        << "the panel stays, or the focus is elsewhere";
    CloseByKeys(opener);
}

// A settings folder that cannot be written to: the first change of a list
// says so in a box of the program's own; Return closes it and the keys go
// on to the list, and Escape to the panel.
TEST_P(LauncherPanels, TheBoxOfALostSettingGivesTheKeysBackToTheList)
{
    const auto readOnlySettings = [](DrivenProgram& p) {
        // Permissions bind a user without privileges only: as root, the
        // launcher runs as nobody.
        if (geteuid() == 0) {
            p.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            for (const std::filesystem::path& folder : {p.work.path(), p.runtime.path()})
                chmod(folder.c_str(), 0777);
        }
        p.environment.emplace_back("HOME", p.work.path().string());
        chmod(p.config.path().c_str(), 0555);
    };
    if (!Start(readOnlySettings))
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    const Panel* settings = layout.Find("SettingsPanel");
    ASSERT_NE(settings, nullptr);
    ASSERT_FALSE(settings->stops.empty());
    const Stop& list = settings->stops.front();
    ASSERT_EQ(list.kind, "list");
    const ScreenImage beforeOpen = TabTo(layout.main, 0, layout.Index(settings->opener), first);
    Key("space", Changed(beforeOpen, settings->area));
    const size_t windows = Windows();
    run.x->KeyTap("Down");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return Windows() > windows; }, 10s)) << "no box" << run.program.Errors();
    run.x->Pause(300);
    run.x->KeyTap("Return");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return Windows() == windows; }, 10s)) << "the box stays";
    const ScreenImage afterBox = run.WaitUntilStill();
    const ScreenImage moved = Key("Up", Changed(afterBox, list.area));
    EXPECT_GT(DifferingPixels(Part(afterBox, list.area), Part(moved, list.area)), 4)
        << "keys after the box do not reach the list";
    EXPECT_EQ(DifferingPixels(beforeOpen, Key("Escape", Again(beforeOpen))), 0) << "the panel stays, or the focus is elsewhere";
    EXPECT_NE(run.program.Errors().find("The setting could not be saved"), std::string::npos)
        << run.program.Errors();
    chmod(run.program.config.path().c_str(), 0755);
    CloseByKeys(layout.Index(settings->opener));
}

// Each box the launcher shows holds the whole window while it is up: the
// box of a missing disc, and the box of a data file that could not be
// copied (over the copy panel). A click on every control and every
// clickable area of the window under it runs nothing (no page, no engine,
// no panel, no setting) and leaves the box in front; Return then answers it.
TEST_P(LauncherPanels, EveryBoxHoldsTheWholeWindow)
{
    const auto noDataFiles = [](DrivenProgram& p) {
        for (int i = 1; i <= 16; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "resource.%03d", i);
            std::filesystem::remove(p.work / name);
        }
    };
    if (!Start(noDataFiles))
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    const Panel* copy = layout.Staying();
    ASSERT_NE(copy, nullptr);
    const int opener = layout.Index(copy->opener);
    ASSERT_GE(opener, 0);
    std::vector<Stop> targets = layout.main;
    targets.insert(targets.end(), layout.areas.begin(), layout.areas.end());
    ASSERT_GE(layout.areas.size(), 1u) << "the layout lists no clickable area";
    const std::string settings = run.program.config.read("user.reg");
    const auto window = run.Window();
    ASSERT_TRUE(window);
    TabTo(layout.main, 0, opener, first);

    // A disc whose third file cannot be read.
    const vls::test::TempDir disc;
    struct Kind {
        const char* name;
        std::function<void()> prepare;
    };
    const Kind kinds[] = {
        {"no-disc", [] {}},
        {"copy-failed", [&] {
             for (int i = 1; i <= 16; ++i) {
                 char name[16];
                 std::snprintf(name, sizeof name, "resource.%03d", i);
                 if (i == 3)
                     std::filesystem::create_directories(disc.path() / name);
                 else
                     disc.write(name, "data");
             }
             std::filesystem::create_directories(run.program.config / "drives");
             std::filesystem::create_directory_symlink(disc.path(), run.program.config / "drives" / "d:");
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        kind.prepare();
        const auto before = run.x->Windows(run.program.Pid());
        run.x->KeyTap("space");
        std::optional<vls::test::XWindowInfo> box;
        XDriver::WaitUntil(
            [&] {
                for (const auto& w : run.x->Windows(run.program.Pid()))
                    if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.id == w.id; }))
                        box = w;
                return box.has_value();
            },
            10s);
        ASSERT_TRUE(box) << "no box showed";
        const auto boxInFront = [&] {
            const auto now = run.x->Windows(run.program.Pid());
            return !now.empty() && now.back().id == box->id;
        };
        ASSERT_TRUE(XDriver::WaitUntil(boxInFront, 10s));
        const ScreenImage withBox = run.WaitUntilStill();
        const std::size_t windows = Windows();
        for (const Stop& target : targets) {
            SCOPED_TRACE(target.name);
            const int x = target.area.left + target.area.width / 2;
            const int y = target.area.top + target.area.height / 2;
            // A control the box lies over is out of the user's reach.
            if (window->x + x >= box->x && window->x + x < box->x + box->width && window->y + y >= box->y &&
                window->y + y < box->y + box->height)
                continue;
            run.x->Pause(600);  // no double click with the click before
            run.Click(x, y);
            ASSERT_TRUE(run.x->Ping(run.program.Pid())) << "the launcher answers no ping";
            EXPECT_TRUE(XDriver::WaitUntil(boxInFront, 10s)) << "the box is not in front";
            ScreenImage now;
            EXPECT_TRUE(XDriver::WaitUntil([&] { return DifferingPixels(withBox, now = run.Shot()) == 0; }, 5s))
                << "the click under the box changed the window";
            if (const char* folder = std::getenv("VLS_SHOTS_DIR"); folder && HasFailure()) {
                vls::test::WritePng(std::filesystem::path(folder) / (std::string(kind.name) + "-with-box.png"), withBox);
                vls::test::WritePng(std::filesystem::path(folder) / (std::string(kind.name) + "-after-" + target.name + ".png"), now);
            }
            EXPECT_EQ(Windows(), windows) << "the click under the box opened a window";
            EXPECT_EQ(Opened(), "") << "the click under the box opened a page";
            EXPECT_FALSE(EngineStarted()) << "the click under the box started the engine";
            EXPECT_EQ(run.program.config.read("user.reg"), settings);
            if (HasFailure())
                break;
        }
        run.x->KeyTap("Return");
        ASSERT_TRUE(XDriver::WaitUntil([&] { return Windows() < windows; }, 10s)) << "Return did not answer the box";
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(XDriver::WaitUntil([&] { return Windows() == 1; }, 10s));
    CloseByKeys(opener);
}

// The user turns to another program while a list of the settings panel is
// open: the list closes, the keys typed in the other program stay there, and
// the settings file is as it was.
TEST_P(LauncherPanels, KeysTypedInAnotherProgramLeaveTheSettingsAlone)
{
    if (!Start())
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    const Panel* settings = layout.Find("SettingsPanel");
    ASSERT_NE(settings, nullptr);
    ASSERT_FALSE(settings->stops.empty());
    ASSERT_EQ(settings->stops.front().kind, "list");
    const ScreenImage beforeOpen = TabTo(layout.main, 0, layout.Index(settings->opener), first);
    Key("space", Changed(beforeOpen, settings->area));
    const auto window = run.Window();
    ASSERT_TRUE(window);
    // Beside the launcher where the screen has room, else in a corner.
    const bool room = window->x + window->width + 130 <= 1024;
    vls::test::OtherProgram other(run.screen.Name(), room ? window->x + window->width + 10 : 0, room ? window->y : 0,
                                  120, 100);
    ASSERT_TRUE(other.Ready());
    const std::string saved = run.program.config.read("user.reg");
    const std::size_t windows = Windows();
    run.x->KeyTap("F4");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return Windows() > windows; }, 10s)) << "the list did not open";
    run.x->Ping(run.program.Pid());  // up on the launcher's side too
    other.TakeKeyboard();
    ASSERT_TRUE(XDriver::WaitUntil([&] { return other.HasKeyboard(); }, 10s));
    EXPECT_TRUE(XDriver::WaitUntil([&] { return Windows() == windows; }, 10s)) << "the list stays open";
    run.x->Ping(run.program.Pid());
    for (const char* key : {"Down", "Down", "Return"})
        run.x->KeyTap(key);
    EXPECT_TRUE(XDriver::WaitUntil([&] { return other.KeysReceived() >= 3; }, 10s))
        << "the keys did not reach the other program";
    run.x->Ping(run.program.Pid());
    EXPECT_TRUE(other.HasKeyboard()) << "the launcher took the keyboard back";
    EXPECT_EQ(run.program.config.read("user.reg"), saved) << "keys typed in the other program changed a setting";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, LauncherPanels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EvilWm" : "Bare"; });

}  // namespace
