// The engine's own hosts answer from the members it holds: hints from the
// scene's script and view, a realtime video's tracks into the sprite camera
// and the player's model, mirror views and overlays from the current scene,
// and one scripted-wait test for every key and the menu.

#include "engine/app/default_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/app/kestrune_timer.h"
#include "engine/natives/engine_natives.h"
#include "engine/render/kestrune_hints.h"
#include "engine/render/kestrune_image.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/render/kestrune_video.h"
#include "engine/ui/menu_host.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_natives.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/kestrune_view.h"
#include "tests/engine/app/fake_members.h"
#include "tests/support/temp_dir.h"
#include "tools/script_assembler.h"

#include <gtest/gtest.h>

#include <string>

namespace vls::test {
namespace {

// Fixture that builds an engine on FakeMembers together with the default members that wrap it. A
// script global table and a native cache are installed for the length of each test.
class EngineHostsTest : public ::testing::Test {
protected:
    EngineHostsTest()
    {
        // Both tables are installed before the engine natives are registered, so the registration
        // and every script the test assembles use this fixture's tables.
        SetScriptGlobalTable(&globals);
        SetScriptNativeCache(&natives);
        RegisterEngineNatives();
    }
    // Deletes what the tests built with new: the scene, and the player character, which is reached
    // only through gameplay. Gameplay and sprites go through DeleteMember.
    ~EngineHostsTest() override
    {
        delete engine.scene;
        engine.scene = nullptr;
        // Only some tests create gameplay. The character has to be deleted before gameplay,
        // because it is reached through it.
        if (engine.gameplay) {
            delete engine.gameplay->playerCharacter;
            engine.gameplay->playerCharacter = nullptr;
        }
        DeleteMember(engine.gameplay);
        DeleteMember(engine.sprites);
        // The tables are fixture fields that are destroyed after this body, so the global pointers
        // are cleared first and never point at a destroyed table.
        SetScriptGlobalTable(nullptr);
        SetScriptNativeCache(nullptr);
    }

    // A scene of `views` empty views, the second one current, with a script.
    cKestruneScene* MakeScene(int views, const std::string& script)
    {
        engine.scene = new cKestruneScene();
        // MakeScene makes view 1 the current view and reads views.data[1], so callers pass at
        // least 2 views.
        for (int i = 0; i < views; ++i)
            engine.scene->views.Add(new cKestruneView());
        engine.scene->currentViewIndex = 1;
        engine.scene->currentView = engine.scene->views.data[1];
        // The script text is assembled to bytecode and loaded from memory; a load result of 0 is
        // expected.
        const std::vector<std::uint8_t> bytes = tools::AssembleScriptBytes(script);
        engine.scene->script = new cKestruneScript();
        EXPECT_EQ(engine.scene->script->LoadFromMemory(bytes.data(), bytes.size()), 0);
        return engine.scene;
    }

    // An image that carries only a name, for the mirror and overlay lookups below.
    static cKestruneImage* Named(const char* name)
    {
        auto* image = new cKestruneImage(0);
        image->name = name;
        return image;
    }

    ScopedConfig config;
    FakeMembers fake;
    ScriptGlobalTable globals;
    ScriptNativeCache natives;
    // FakeMembers stands in for the members the engine would otherwise create. It must be declared
    // above, because the engine takes its address.
    cKestruneEngine engine{nullptr, nullptr, "", &fake};
    // Declared after the engine, so it is built from a constructed engine and destroyed before it.
    cKestruneDefaultMembers members{engine};
};

// The scene script binds the callsite "hint" to cOutput__AddHint with five ints. It pushes 1, 300,
// 200, 2 and 0. The record's kind is 1, and 1 is the only value pushed, so the first push becomes
// the kind.
TEST_F(EngineHostsTest, HintKeyRunsTheSceneScriptsHintFunctionForTheCurrentView)
{
    ASSERT_TRUE(members.Create(engine, KestruneMember::Hints));
    MakeScene(2, "callsite hint cOutput__AddHint 5 int\n"
                 "func _hint\n push int 1\n push int 300\n push int 200\n push int 2\n push int 0\n"
                 " native - hint\n ret\nend\n");
    // ShowHints runs the scene script's _hint function, then starts the first fade-in.
    members.ShowHints(engine, true);
    ASSERT_EQ(engine.hints->records.count, 1);
    EXPECT_EQ(engine.hints->records.data[0].kind, 1);
    EXPECT_EQ(engine.hints->state, cKestruneHints::kFirstFadeIn);
    int32_t view = -1;
    // HintsHost reads the current view index that MakeScene set to 1.
    ASSERT_TRUE(HintsHost().CurrentView(view));
    EXPECT_EQ(view, 1);
    members.Destroy(engine, KestruneMember::Hints);
}

TEST_F(EngineHostsTest, WithoutASceneTheHintsStayHidden)
{
    ASSERT_TRUE(members.Create(engine, KestruneMember::Hints));
    // With no scene there is no script to run, so no hint is shown and the state stays hidden.
    members.ShowHints(engine, true);
    EXPECT_EQ(engine.hints->state, cKestruneHints::kHidden);
    int32_t view = -1;
    EXPECT_FALSE(HintsHost().CurrentView(view));
    members.Destroy(engine, KestruneMember::Hints);
}

TEST_F(EngineHostsTest, RealtimeVideoTracksMoveTheSpriteCameraAndThePlayersHeight)
{
    ASSERT_TRUE(members.Create(engine, KestruneMember::Video));
    // Sprites, gameplay and the player character are created here; the fixture's destructor
    // deletes them.
    engine.sprites = new cKestruneSprites();
    engine.gameplay = new cKestruneGameplay();
    engine.gameplay->playerCharacter = new cKestruneCharacter();
    cKestruneMeshSprite* const model = engine.gameplay->playerCharacter->model;
    model->SetPosition(4.0f, 1.0f, -2.0f);

    float position[3] = {};
    // PlayerPosition copies the model's position; x and z are checked against the values set
    // above.
    ASSERT_TRUE(VideoHost().PlayerPosition(position));
    EXPECT_FLOAT_EQ(position[0], 4.0f);
    EXPECT_FLOAT_EQ(position[2], -2.0f);

    // SetPlayerHeight writes y into both the position and the y translation of the world matrix,
    // _42, and leaves x as it was.
    VideoHost().SetPlayerHeight(2.5f);
    EXPECT_FLOAT_EQ(model->position[1], 2.5f);
    EXPECT_FLOAT_EQ(model->world._42, 2.5f);
    EXPECT_FLOAT_EQ(model->position[0], 4.0f);

    // A record of 14 floats; index 12 holds 0.8. The expected FOVY works out as (1.5666666 - 0.8 ×
    // 0.1928) × 0.8, which is about 1.1299.
    float record[14] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0.8f, 0};
    VideoHost().SetCameraFromMotion(record);
    EXPECT_FLOAT_EQ(engine.sprites->camera.FOVY, (1.5666666f - 0.8f * 0.1928f) * 0.8f);
    members.Destroy(engine, KestruneMember::QueuedVideo);
}

TEST_F(EngineHostsTest, AVideoWithoutAPlayerLeavesTheHeightAlone)
{
    ASSERT_TRUE(members.Create(engine, KestruneMember::Video));
    float position[3] = {};
    // There are no sprites and no gameplay. The test passes only if PlayerPosition reports false
    // and both setters return without touching anything.
    EXPECT_FALSE(VideoHost().PlayerPosition(position));
    VideoHost().SetPlayerHeight(1.0f);
    VideoHost().SetCameraFromMotion(std::vector<float>(14, 1.0f).data());
    members.Destroy(engine, KestruneMember::QueuedVideo);
}

TEST_F(EngineHostsTest, TheMirrorViewIsTheCurrentViewsMirrorSetUp)
{
    cKestruneScene* const scene = MakeScene(2, "end\n");
    cKestruneEngineGraphicsHost host(engine);
    KestruneMirrorView mirror;
    // A view without a mirror layer makes GetMirrorView return false.
    EXPECT_FALSE(host.GetMirrorView(mirror)) << "a view without a mirror layer has no mirror passes";

    cKestruneView* const view = scene->currentView;
    view->images.Add(Named("floor"));
    view->mirrorLayer = Named("water");
    view->floorMirror = 1;
    // One mirror plane with b = 1 and d = -0.5. The host copies it as it stands, and reports the
    // first image of the view as the background.
    view->mirrors.Add({{0.0f, 1.0f, 0.0f, -0.5f}});
    ASSERT_TRUE(host.GetMirrorView(mirror));
    EXPECT_EQ(mirror.background, view->images.data[0]);
    EXPECT_EQ(mirror.mirrorLayer, view->mirrorLayer);
    EXPECT_TRUE(mirror.floorMirror);
    ASSERT_EQ(mirror.mirrors.size(), 1u);
    EXPECT_FLOAT_EQ(mirror.mirrors[0].b, 1.0f);
    EXPECT_FLOAT_EQ(mirror.mirrors[0].d, -0.5f);
}

// The lookup walks the views in order, and within each view its overlays in order. "lamp" is
// skipped, and a name that appears nowhere gives an empty list.
TEST_F(EngineHostsTest, OverlaysAreFoundByNameInEveryViewOfTheScene)
{
    cKestruneScene* const scene = MakeScene(2, "end\n");
    scene->views.data[0]->overlays.Add(Named("screen"));
    scene->views.data[1]->overlays.Add(Named("lamp"));
    scene->views.data[1]->overlays.Add(Named("screen"));
    cKestruneEngineGraphicsHost host(engine);
    const std::vector<cKestruneImage*> named = host.SceneOverlaysNamed("screen");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0], scene->views.data[0]->overlays.data[0]);
    EXPECT_EQ(named[1], scene->views.data[1]->overlays.data[1]);
    EXPECT_TRUE(host.SceneOverlaysNamed("door").empty());
}

// The script waiting for a queued video that a newer one replaces goes on,
// at the next frame: the replacing native belongs to another script's run.
TEST_F(EngineHostsTest, AReplacedQueuedVideoResumesItsScriptAtTheNextFrame)
{
    // The replacement schedules the waiting script through the timer, so the engine needs one.
    engine.timer = new cKestruneTimer();
    const std::vector<std::uint8_t> bytes = tools::AssembleScriptBytes("end\n");
    cKestruneScript waiting;
    ASSERT_EQ(waiting.LoadFromMemory(bytes.data(), bytes.size()), 0);
    // Each video gets its own image, because the end callback is held on the image.
    auto videoWithImage = [] {
        auto* video = new cKestruneVideo();
        video->image = new cKestruneImage(0);
        return video;
    };
    engine.video = videoWithImage();
    cKestruneVideo* const first = videoWithImage();
    first->image->endCallbackScript = &waiting;
    // The script and function name that the first video's end would call.
    first->image->endCallbackName = "#12";
    cKestruneEngineNativeHost host(engine);
    host.QueueVideo(first);
    EXPECT_EQ(engine.queuedVideo, first);
    // Nothing was queued before, so queueing the first video schedules nothing.
    EXPECT_EQ(engine.timer->timers.count, 0);

    cKestruneVideo* const second = videoWithImage();
    host.QueueVideo(second);
    EXPECT_EQ(engine.queuedVideo, second);
    // Replacing the first video adds one timer that calls "#12" in the waiting script. The script
    // resumes at the next timer walk, not inside this call.
    ASSERT_EQ(engine.timer->timers.count, 1);
    EXPECT_EQ(engine.timer->timers.data[0].script, &waiting);
    EXPECT_STREQ(engine.timer->timers.data[0].functionName.GetText(), "#12");

    DeleteMember(engine.video);
    DeleteMember(engine.queuedVideo);
    DeleteMember(engine.timer);
    // The fake members only record the deletion the host asked for.
    cKestruneVideo* replaced = first;
    DeleteMember(replaced);
}

// The hosts the engine installs read and write its own fields.
TEST_F(EngineHostsTest, SettingsNamesAndTheSceneAreTheEnginesOwn)
{
    // The menu, native, savegame, world and graphics hosts are all built from the same engine, so
    // each reads the engine's own fields.
    engine.Gamma = 42;
    engine.previousSceneName = "quay";
    cKestruneScene* const scene = MakeScene(2, "end\n");
    cKestruneEngineMenuHost menu(engine);
    cKestruneEngineNativeHost natives(engine);
    cKestruneEngineSavegameHost savegame(engine);
    cKestruneEngineWorldHost world(engine);
    cKestruneEngineGraphicsHost graphics(engine);
    EXPECT_EQ(menu.Setting(MenuSetting::Gamma), 42);
    // Setting returns a reference, so this assignment writes engine.Gamma, which the graphics host
    // then reports.
    menu.Setting(MenuSetting::Gamma) = 7;
    EXPECT_EQ(engine.Gamma, 7);
    EXPECT_EQ(graphics.Gamma(), 7);
    EXPECT_STREQ(natives.PreviousSceneName(), "quay");
    EXPECT_STREQ(savegame.PreviousSceneName(), "quay");
    EXPECT_EQ(world.CurrentScene(), scene);
    EXPECT_TRUE(graphics.HasScene());
}

// A click armed by a script and a running fade both hold back the keys, the
// menu and the scripts' messenger test alike.
TEST_F(EngineHostsTest, ClickWaitAndFadeAreTheScriptedWait)
{
    engine.gameplay = new cKestruneGameplay();
    EXPECT_FALSE(members.ScriptedWaitPending(engine));
    // The click-wait bit of gameState is enough on its own to make a scripted wait pending.
    engine.gameplay->gameState |= cKestruneGameplay::kClickWait;
    EXPECT_TRUE(members.ScriptedWaitPending(engine));
    // The bit is cleared first, so the next check shows that fadeActive alone also counts.
    engine.gameplay->gameState &= ~cKestruneGameplay::kClickWait;
    engine.gameplay->fadeActive = 1;
    EXPECT_TRUE(members.ScriptedWaitPending(engine));
}

} // namespace
} // namespace vls::test
