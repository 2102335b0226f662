/*
 * Checks how cKestruneEngine starts, runs and shuts down, using FakeMembers, which records each
 * call as a string. Each test compares that call list with an expected one. The tests cover the
 * order in which members are created and destroyed, starts that fail part way, objects retired as
 * a member goes, settings read from the registry, the demo-data probe, the order of steps in Run's
 * loop, scene switching, the live script list, and quitting. Stdout is captured wherever Init
 * prints its stage lines.
 */
#include "engine/app/default_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/base/retired_objects.h"
#include "tests/engine/app/fake_members.h"
#include "tests/support/temp_dir.h"

#include "platform/win32/registry/registry.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using vls::test::FakeMembers;
using Calls = std::vector<std::string>;

// The order in which Init creates the members. When a member fails to start, the calls made are a
// prefix of this list.
const Calls kFullStart = {"create timer", "create fileSystem", "create graphics", "create sprites", "create sound",
    "create fonts", "create inventory", "create messenger", "create gameplay", "create hints", "create menu",
    "create video", "create queuedVideo"};

// The order of destruction. It includes the scene and the pending scene, which Init never creates,
// and it is the whole list however far the start got.
const Calls kShutDown = {"destroy messenger", "destroy menu", "destroy hints", "destroy inventory", "destroy scene",
    "destroy pendingScene", "destroy video", "destroy queuedVideo", "destroy gameplay", "destroy sound",
    "destroy fonts", "destroy sprites", "destroy graphics", "destroy fileSystem", "destroy timer"};

class EngineTest : public ::testing::Test {
protected:
    vls::test::ScopedConfig config;
    FakeMembers members;
};

// There are fewer log lines than members, because the lines mark stages rather than members;
// hints, menu and video print nothing.
TEST_F(EngineTest, StartsMembersInOrderAndLogsEachStage)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine.Init(), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(members.calls, kFullStart);
    EXPECT_EQ(log,
        "Reading configuration...\n"
        "Initializing datafile...\n"
        "Initializing graphics...\n"
        "Initializing sprites...\n"
        "Initializing sound...\n"
        "Initializing text...\n"
        "Initializing messenger...\n"
        "Initializing gameplay...\n");
}

// A tested member that does not start, or any member that cannot be
// allocated, ends the start; shut-down still runs.
TEST_F(EngineTest, AMemberThatFailsEndsTheStartAndShutDownStillRuns)
{
    // The case table stops at the menu, so video and queued video, the last two entries of
    // kFullStart, are never made to fail here.
    struct Case {
        KestruneMember failing;
        int32_t result;
        size_t created; // members asked for, including the failing one
    };
    // For example, when Sound fails, created is 5: timer, fileSystem, graphics, sprites and sound,
    // with sound included as the member that was asked for.
    const std::vector<Case> cases = {
        {KestruneMember::Timer, -1, 1},
        {KestruneMember::FileSystem, -1, 2},
        {KestruneMember::Graphics, -1, 3},
        {KestruneMember::Sprites, -1, 4},
        {KestruneMember::Sound, -1, 5},
        {KestruneMember::Fonts, -1, 6},
        {KestruneMember::Inventory, -1, 7},
        {KestruneMember::Messenger, -1, 8},
        {KestruneMember::Gameplay, -1, 9},
        {KestruneMember::Hints, -1, 10},
        {KestruneMember::Menu, -1, 11},
    };
    for (const Case& c : cases) {
        // A fresh fake for each case, so its call list starts empty and only one member fails.
        FakeMembers fake;
        fake.failing = {c.failing};
        {
            cKestruneEngine engine(nullptr, nullptr, "", &fake);
            testing::internal::CaptureStdout();
            EXPECT_EQ(engine.Init(), c.result) << FakeMembers::Name(c.failing);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(fake.calls, Calls(kFullStart.begin(), kFullStart.begin() + c.created))
                << FakeMembers::Name(c.failing);
            // Clearing the list here leaves only the calls made by the engine's destructor.
            fake.calls.clear();
        }
        EXPECT_EQ(fake.calls, kShutDown) << FakeMembers::Name(c.failing);
    }
}

// A member that goes retires what it held (the dialogue its line texts):
// nothing runs between two members, so that goes before the next member,
// whatever it stands on, and nothing is left for a safe point that never
// comes (the engine shuts down from an exit handler).
TEST_F(EngineTest, WhatAMemberRetiresAsItGoesIsDeletedBeforeTheNext)
{
    // When gameplay is destroyed, the member retires a Noted object. That object's destructor
    // appends a marker to the same call list, so the test can see where the deletion falls.
    struct Retiring : FakeMembers {
        void Destroy(cKestruneEngine& engine, KestruneMember member) override
        {
            FakeMembers::Destroy(engine, member);
            if (member == KestruneMember::Gameplay)
                RetireForDeletion(new Noted(calls));
        }
        struct Noted {
            explicit Noted(std::vector<std::string>& calls) : calls(calls) {}
            ~Noted() { calls.push_back("retired text deleted"); }
            std::vector<std::string>& calls;
        };
    } fake;
    {
        cKestruneEngine engine(nullptr, nullptr, "", &fake);
        // Clearing the list drops any calls made by the constructor, so only the shut-down
        // sequence is recorded.
        fake.calls.clear();
    }
    // The marker must come right after "destroy gameplay" and before the next member's destroy
    // call.
    const auto gameplay = std::find(fake.calls.begin(), fake.calls.end(), "destroy gameplay");
    ASSERT_NE(gameplay, fake.calls.end());
    ASSERT_NE(gameplay + 1, fake.calls.end());
    EXPECT_EQ(*(gameplay + 1), "retired text deleted");
    // Once shut-down is over, nothing is left in the retired list.
    EXPECT_EQ(RetiredObjectCount(), 0u);
}

// No value has been written under the key, so every setting keeps its default.
TEST_F(EngineTest, SettingsDefaultWithoutARegistryKey)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    testing::internal::CaptureStdout();
    engine.Init();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.SimpleShadows, 0);
    EXPECT_EQ(engine.MaxActorRating, 10);
    EXPECT_EQ(engine.Antialiasing, 0);
    EXPECT_EQ(engine.Speakermode, 0);
    EXPECT_EQ(engine.SoundBuffer, 0);
    EXPECT_EQ(engine.SoundChannelsHW, 255);
    EXPECT_EQ(engine.MusicVolume, 127);
    EXPECT_EQ(engine.DialogueVolume, 127);
    EXPECT_EQ(engine.SFXVolume, 255);
    EXPECT_EQ(engine.Subtitle, 0);
    EXPECT_EQ(engine.Gamma, 127);
    EXPECT_EQ(engine.windows95, 0);
}

TEST_F(EngineTest, SettingsPresentInTheRegistryReplaceTheirDefaults)
{
    HKEY key = nullptr;
    // Writes three values under the key that Init reads its settings from.
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Quarrybend\\Veilstrand", &key), ERROR_SUCCESS);
    const DWORD antialiasing = 4;
    const DWORD music = 20;
    RegSetValueExA(key, "Antialiasing", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&antialiasing), 4);
    RegSetValueExA(key, "MusicVolume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&music), 4);
    // The type is not examined: four bytes of anything are taken as the value.
    RegSetValueExA(key, "Gamma", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x05\0\0\0"), 4);
    RegCloseKey(key);

    cKestruneEngine engine(nullptr, nullptr, "", &members);
    testing::internal::CaptureStdout();
    engine.Init();
    testing::internal::GetCapturedStdout();
    // Only the three values written are replaced; SFXVolume and MaxActorRating keep their defaults
    // of 255 and 10.
    EXPECT_EQ(engine.Antialiasing, 4);
    EXPECT_EQ(engine.MusicVolume, 20);
    EXPECT_EQ(engine.Gamma, 5);
    EXPECT_EQ(engine.SFXVolume, 255);
    EXPECT_EQ(engine.MaxActorRating, 10);
}

// The engine's constructor checks the current folder for Resource.DSG; an empty file is enough to
// set demoData.
TEST_F(EngineTest, DemoDataFollowsTheProbeFileInTheWorkingFolder)
{
    const vls::test::TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        const cKestruneEngine engine(nullptr, nullptr, "", &members);
        EXPECT_EQ(engine.demoData, 0);
    }
    dir.write("Resource.DSG", "");
    {
        const cKestruneEngine engine(nullptr, nullptr, "", &members);
        EXPECT_EQ(engine.demoData, 1);
    }
    // Moves back to the previous working folder, so later tests do not run inside the temporary
    // one.
    std::filesystem::current_path(previous);
}

// With the default lastgame result, "run initiate" follows the load; with lastgameResult set to 0,
// the game resumes and no initiate call is made. Either way the loop draws one frame.
TEST_F(EngineTest, RunStartsANewGameWithoutALastGame)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    engine.Run();
    EXPECT_EQ(members.calls,
        (Calls{"state 519", "load lastgame", "run initiate", "due", "sound", "input", "frame"}));

    FakeMembers resumed;
    resumed.lastgameResult = 0;
    cKestruneEngine again(nullptr, nullptr, "", &resumed);
    again.Run();
    EXPECT_EQ(resumed.calls, (Calls{"state 519", "load lastgame", "due", "sound", "input", "frame"}));
}

// The new-game and load requests are served before the frame gate is first polled. The gate
// answers false, true, false: the pending scene 7 is loaded, closed and entered only after the
// first "due". With no old scene, no leave or delete call appears.
TEST_F(EngineTest, RequestsAreServedBeforeTheFrameGateAndTheSceneSwitchAfterIt)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    members.lastgameResult = 0;
    members.frameAnswers = {false, true, false};
    members.framesUntilQuit = 1;
    engine.newGameRequest = 1;
    engine.loadRequest = 1;
    engine.savegameName = "slot3";
    engine.pendingScene = FakeMembers::Object<cKestruneScene>(7);
    engine.Run();
    EXPECT_EQ(members.calls,
        (Calls{"state 519", "load lastgame", "new game", "load slot3", "not due", "due", "load scene 7", "close 7",
            "enter 7 0", "not due", "sound", "input", "frame"}));
    EXPECT_EQ(engine.scene, FakeMembers::Object<cKestruneScene>(7));
    EXPECT_EQ(engine.pendingScene, nullptr);
    // Cleared before the engine goes, so shut-down finds no scene from this test.
    engine.scene = nullptr;
}

// The new scene is loaded and closed before the old one leaves and is deleted. The second argument
// to SetScene shows up in both the leave and the enter calls.
TEST_F(EngineTest, SetSceneLoadsTheNewSceneBeforeTheOldOneGoesAndKeepsItWhenTheLoadFails)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    engine.scene = FakeMembers::Object<cKestruneScene>(1);
    EXPECT_EQ(engine.SetScene(FakeMembers::Object<cKestruneScene>(2), 1), 0);
    EXPECT_EQ(members.calls, (Calls{"load scene 2", "close 2", "leave 1 1", "delete 1", "enter 2 1"}));

    // A scene that does not load goes, and the game stays where it was.
    members.calls.clear();
    members.sceneLoadResult = -1;
    EXPECT_EQ(engine.SetScene(FakeMembers::Object<cKestruneScene>(3), 0), -1);
    EXPECT_EQ(members.calls, (Calls{"load scene 3", "close 3", "delete 3"}));
    EXPECT_EQ(engine.scene, FakeMembers::Object<cKestruneScene>(2));
    engine.scene = nullptr;
}

// The second pending scene replaces the first, and the first is deleted at once; no other call is
// made.
TEST_F(EngineTest, ASecondPendingSceneReplacesAndDeletesTheFirst)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    engine.SetPendingScene(FakeMembers::Object<cKestruneScene>(4));
    engine.SetPendingScene(FakeMembers::Object<cKestruneScene>(5));
    EXPECT_EQ(members.calls, (Calls{"delete 4"}));
    EXPECT_EQ(engine.pendingScene, FakeMembers::Object<cKestruneScene>(5));
    engine.pendingScene = nullptr;
}

// The live script list starts with a capacity of 5. Scripts a, b and c are given ids 1, 12 and 12
// through the fake.
TEST_F(EngineTest, LiveScriptListAnswersLookups)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    EXPECT_EQ(engine.scripts.capacity, 5);
    auto* const a = FakeMembers::Object<cKestruneScript>(11);
    auto* const b = FakeMembers::Object<cKestruneScript>(12);
    auto* const c = FakeMembers::Object<cKestruneScript>(13);
    members.scriptIds = {{a, 1}, {b, 12}, {c, 12}};
    AddLiveScript(a);
    AddLiveScript(b);
    AddLiveScript(c);
    EXPECT_TRUE(engine.IsScriptAlive(a));
    EXPECT_TRUE(IsLiveScript(b));
    // Two scripts share id 12; the lookup returns b, the first one added. No script has id 13, so
    // that lookup returns null.
    EXPECT_EQ(engine.FindScriptById(12), b);
    EXPECT_EQ(engine.FindScriptById(13), nullptr);
    RemoveLiveScript(b);
    // Once b is removed, c answers for id 12.
    EXPECT_EQ(engine.FindScriptById(12), c);
    RemoveLiveScript(a);
    EXPECT_FALSE(engine.IsScriptAlive(a));
    // The free functions and the engine's own methods work on one list, so after removing a and b
    // only c remains.
    EXPECT_EQ(engine.scripts.count, 1);
}

// The quit is posted before Run starts, yet one whole frame is drawn before the loop sees the
// message and sets quit, even though framesUntilQuit would allow 100 frames.
TEST_F(EngineTest, AQuitMessageEndsTheLoopAfterTheFramesDrawn)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    members.lastgameResult = 0;
    members.framesUntilQuit = 100;
    PostQuitMessage(0);
    engine.Run();
    EXPECT_EQ(members.calls, (Calls{"state 519", "load lastgame", "due", "sound", "input", "frame"}));
    EXPECT_EQ(engine.quit, 1);
}

// Inactive reports the engine's inactive flag only while quit is not set. Pumping a posted quit
// message, or setting quit directly, makes it false.
TEST_F(EngineTest, TheFramesInactiveWaitEndsWhenTheProgramQuits)
{
    cKestruneEngine engine(nullptr, nullptr, "", &members);
    cKestruneEngineGraphicsHost host(engine);
    engine.inactive = 1;
    EXPECT_TRUE(host.Inactive());
    PostQuitMessage(0);
    host.PumpMessages();
    EXPECT_FALSE(host.Inactive());

    engine.quit = 0;
    engine.inactive = 1;
    // Here quit is set by hand with no message at all; it still overrides inactive.
    engine.quit = 1;
    EXPECT_FALSE(host.Inactive());
}

} // namespace
