/*
 * Tests for cKestruneScene: loading a packed scene resource, the order of host calls on Enter and
 * Leave, view choice driven by the player's position and a stack of detail views, depth-map
 * sampling, refusal of damaged resources, savegame round trips with bounds checks, restoring
 * nested characters and objects, and handle lifetime. RecordingWorldHost installs itself as the
 * world host and logs host calls as strings. MarkNative appends "script <text>" to the same vector
 * through g_marks, so script callbacks and host calls interleave in one ordered log. SceneTest
 * works inside a temporary directory, packs the scene with three of its four views into an
 * archive, and LoadScene loads a scene from the opened slot.
 */
#include "engine/base/datafile_bytes.h"
#include "tests/engine/savegame_blocks.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_call_frame.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_environment_layer.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/player_control_default.h"
#include "engine/world/kestrune_hotspot.h"
#include "engine/world/kestrune_object_handle.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/kestrune_view.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/world_host.h"
#include "platform/crt/crt_io.h"
#include "tests/engine/world/layer_fixture.h"
#include "tests/engine/world/world_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_builder.h"
#include "tools/scene_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace vls::test {
namespace {

// Records what the scene asked of the members it does not own.
class RecordingWorldHost : public cKestruneNullWorldHost {
public:
    // Installs itself as the global world host for its lifetime; the destructor clears it so no
    // later code reaches a destroyed host.
    RecordingWorldHost() { SetWorldHost(this); }
    ~RecordingWorldHost() override { SetWorldHost(nullptr); }

    // Reports the stored position and whether there is a player; tests move the player between
    // layers by setting x and z.
    bool PlayerPosition(float& px, float& py, float& pz) override
    {
        px = x;
        py = y;
        pz = z;
        return hasPlayer;
    }
    void SetPlayerPosition(float px, float py, float pz) override
    {
        calls.push_back("place");
        x = px;
        y = py;
        z = pz;
    }
    // A fixed floor height; the Enter test expects y to become 7.5 after "place", while x keeps
    // its value.
    float PlayerFloorHeight(float, float) override { return 7.5f; }
    void BindWalkMaps(cKestruneScene&) override { calls.push_back("bind"); }
    void SetCamera(const granny_camera&) override { calls.push_back("camera"); }
    void ClearSpecialBehavior() override { calls.push_back("lunar off"); }
    void ResetDialogue() override { calls.push_back("dialogue off"); }
    void TickClock() override { calls.push_back("tick"); }
    void CloseInventoryBar() override { calls.push_back("close bar"); }
    void ClearGraphicsObjects() override { calls.push_back("objects"); }
    void DropTimers() override { calls.push_back("timers"); }
    void SetPreviousSceneName(const char* name) override { calls.push_back(std::string("previous ") + name); }
    void ReleasePlayerSceneLinks() override { calls.push_back("player links"); }
    void StopSceneSounds() override { calls.push_back("sounds"); }
    void ClearLights() override { calls.push_back("lights"); }
    // The cache frees what it holds, as the sprite system's does.
    void PurgeMeshSpriteCache() override
    {
        calls.push_back("sprites");
        delete cachedSprite;
        cachedSprite = nullptr;
    }
    // Frees every character the scene holds and zeroes the count, so a second call frees nothing
    // twice; unlike most overrides it logs nothing.
    void DeleteSceneCharacters(cKestruneScene& scene) override
    {
        for (std::int32_t i = 0; i < scene.characters.count; ++i)
            delete scene.characters.data[i];
        scene.characters.count = 0;
    }
    void ReleaseAllTexts() override { calls.push_back("texts"); }
    void BindExitHotspot(int32_t index) override { calls.push_back("exit " + std::to_string(index)); }
    // Characters stand in as a CHR block of four bytes.
    bool SaveCharacterBlock(uint32_t, const char* name, int file) override
    {
        WriteSavegameBlockHeader(file, "CHR", name, 4);
        _write(file, "body", 4);
        return true;
    }
    // Says whether the scene's first object variable was restored before the
    // character: the blocks are restored in file order.
    void RestoreCharacter(cKestruneScene& scene, ScriptValue* variable, const SavedCharacter& saved) override
    {
        // Variable 0 is the script's first object variable ("door"); a bound object there means an
        // object block was restored before this character.
        const bool objectFirst = scene.script && scene.script->Variable(0)->object != kNoObject;
        calls.push_back("character " + saved.block.Name() + (variable ? " into its variable" : " passed over")
                        + (objectFirst ? " after the object" : ""));
    }

    std::vector<std::string> calls;
    cKestruneMeshSprite* cachedSprite = nullptr;
    bool hasPlayer = false;
    float x = 0, y = 0, z = 0;
};

// Points at the host's log only while a SceneTest is alive, so MarkNative can write into the same
// list as the host.
std::vector<std::string>* g_marks = nullptr;

// Bound as test__Mark; logs its first argument, so on_enter shows up as "script enter" and
// on_leave as "script leave".
std::int32_t MarkNative(ScriptCallFrame* frame)
{
    g_marks->push_back(std::string("script ") + frame->Argument(0).GetText());
    return 0;
}

class SceneTest : public WorldTest {
protected:
    // The old working directory is captured before the switch to the temporary one and put back in
    // the destructor.
    SceneTest() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(work_.path());
        g_marks = &host.calls;
        // Registered before any scene loads, since the assembled script names test__Mark in its
        // callsite.
        RegisterScriptNative("test__Mark", MarkNative);
    }
    ~SceneTest() override
    {
        g_marks = nullptr;
        std::filesystem::current_path(previous_);
    }

    // Eight depths fill the 4 by 2 map exactly.
    static tools::ViewDescription View(const std::string& name, bool detail)
    {
        tools::ViewDescription view = CameraView(name, detail);
        view.mapWidth = 4;
        view.mapHeight = 2;
        view.depths = {1, 2, 3, 4, 5, 6, 7, 8};
        return view;
    }

    tools::SceneDescription Room()
    {
        tools::SceneDescription description;
        description.name = "room";
        // "missing" gets no resource in Pack, so loading skips it and leaves close (index 0, the
        // detail view), wide (1) and far (2).
        description.viewNames = {"close", "wide", "missing", "far"};
        LayerBuilder left;
        left.Rect(0, 0, 10, 10);
        LayerBuilder right;
        right.Rect(10, 0, 20, 10);
        // Only walkmap_floor matches the "walkmap" prefix; the view tests place the player at 5
        // for the left layer, 15 for the right and 50 for neither.
        description.layers = {{"walkmap_floor", left.data}, {"region_right", right.data}};
        HotspotData hotspot;
        hotspot.areas.emplace_back();
        hotspot.areas[0].polygonCount = 1;
        hotspot.polygons.push_back({4, 0, 0});
        hotspot.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        // Two hotspots share the same square of four points; savegame tests bind an object to
        // hotspot 1.
        description.hotspots = {hotspot, hotspot};
        // Variables are declared door, ghost, hero, so Variable(0) is door and Variable(1) is
        // ghost.
        description.script = tools::AssembleScriptBytes(
            "callsite mark test__Mark 1 int\n var door object class cObject\n var ghost object class cObject\n"
            "var hero object class cCharacter\n"
            "func on_enter\n push string \"enter\"\n native - mark\n ret\n"
            "func on_leave\n push string \"leave\"\n native - mark\n ret\n");
        return description;
    }

    // Packs the scene with its views (no "missing.view") and opens it.
    std::int32_t Pack(const std::vector<std::uint8_t>& sceneBytes)
    {
        tools::ArchiveBuilder builder;
        builder.Add("room.scene", sceneBytes);
        builder.Add("close.view", tools::WriteViewResource(View("close", true)));
        builder.Add("wide.view", tools::WriteViewResource(View("wide", false)));
        builder.Add("far.view", tools::WriteViewResource(View("far", false)));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(builder.Write(work_.path()));
        // A fresh file system is made after the archive is written so that Open sees it.
        files_ = std::make_unique<cKestruneFileSystem>();
        return files_->Open("room.scene");
    }

    std::unique_ptr<cKestruneScene> LoadScene()
    {
        auto scene = std::make_unique<cKestruneScene>();
        const std::int32_t slot = Pack(tools::WriteSceneResource(Room()));
        EXPECT_EQ(scene->Load(slot), 0);
        // The slot is closed right after Load; the scene is used afterwards without it.
        files_->Close(slot);
        return scene;
    }

    RecordingWorldHost host;
    ScopedConfig config_;
    TempDir work_;
    std::filesystem::path previous_;
    std::unique_ptr<cKestruneFileSystem> files_;
};

TEST_F(SceneTest, LoadsViewsLayersHotspotsAndScriptSkippingMissingViews)
{
    const auto scene = LoadScene();
    EXPECT_STREQ(scene->RoomName(), "room");
    // Three, not four: the missing view is skipped and the others keep their order, so wide sits
    // at index 1.
    ASSERT_EQ(scene->views.count, 3);
    EXPECT_STREQ(scene->views.data[1]->Name(), "wide");
    EXPECT_TRUE(scene->views.data[0]->IsDetailView());
    EXPECT_EQ(scene->layers.count, 2);
    EXPECT_EQ(scene->hotspots.count, 2);
    ASSERT_NE(scene->script, nullptr);
    // link.reports collects errors; a clean load reports none.
    EXPECT_TRUE(link.reports.empty());
    DynArray<cKestruneEnvironmentLayer*> walkable;
    // Returns the number of layers whose name starts with the prefix and appends them to the
    // array.
    EXPECT_EQ(scene->CollectAreasByPrefix("walkmap", walkable), 1);
    EXPECT_EQ(walkable.data[0], scene->layers.data[0]);
}

TEST_F(SceneTest, EnterAndLeaveRunTheirStepsInOrder)
{
    const auto scene = LoadScene();
    host.hasPlayer = true;
    host.x = 3;
    host.z = 4;
    // Clears the calls made during loading so only Enter's steps are compared.
    host.calls.clear();
    scene->Enter(0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"lunar off", "dialogue off", "camera", "bind", "tick",
                                                    "script enter", "tick", "place", "close bar"}));
    // View 0 is a detail view, so Enter settles on index 1.
    EXPECT_EQ(scene->currentViewIndex, 1) << "the first view that is not a detail view";
    EXPECT_EQ(scene->inDetailView, 0);
    EXPECT_EQ(host.y, 7.5f);
    EXPECT_EQ(host.x, 3.0f);

    host.calls.clear();
    scene->Leave(0);
    // "previous room" shows the scene's own name is handed to the host as the previous scene.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"objects", "script leave", "timers", "previous room",
                                                    "player links", "sounds", "lights", "sprites", "texts"}));
    host.calls.clear();
    scene->Enter(1);
    scene->Leave(1);
    // rfind with position 0 is a prefix test; with argument 1 to Enter and Leave, no on_enter or
    // on_leave mark may appear.
    for (const std::string& call : host.calls)
        EXPECT_EQ(call.rfind("script", 0), std::string::npos) << "restoring runs no script";
}

TEST_F(SceneTest, ViewsFollowThePlayerAndDetailViewsStack)
{
    const auto scene = LoadScene();
    scene->layers.data[0]->enabled = 1;
    scene->layers.data[1]->enabled = 1;
    // Each enabled layer names the view shown while the player stands in it: left to wide, right
    // to far.
    scene->layers.data[0]->view = scene->views.data[1];
    scene->layers.data[1]->view = scene->views.data[2];
    host.hasPlayer = true;
    scene->Enter(0);
    host.x = 15;
    host.z = 5;
    // At x 15 the player is in region_right, so Update switches to far (index 2) and records wide
    // as the previous view.
    scene->Update();
    EXPECT_EQ(scene->currentViewIndex, 2);
    EXPECT_EQ(scene->previousView, scene->views.data[1]);
    scene->Update();
    EXPECT_EQ(scene->previousView, scene->views.data[2]) << "a frame without a change names the current view";

    host.calls.clear();
    // Pushes the current view (far) onto the detail stack and binds exit hotspot 0.
    scene->GoToDetailView("close");
    EXPECT_EQ(scene->currentViewIndex, 0);
    EXPECT_EQ(scene->inDetailView, 1);
    EXPECT_EQ(host.calls.back(), "exit 0");
    scene->Update();
    EXPECT_EQ(scene->currentViewIndex, 0) << "detail views stay while the player moves";
    // A second push of the same detail view still stacks, giving far and close.
    scene->GoToDetailView("close");
    EXPECT_EQ(scene->detailStack.count, 2);
    scene->LeaveDetailView();
    EXPECT_EQ(scene->currentView, scene->views.data[0]) << "back to the detail view it came from";
    scene->LeaveDetailView();
    EXPECT_EQ(scene->currentView, scene->views.data[2]);
    EXPECT_EQ(scene->detailStack.count, 0);
    host.x = 5;
    // With the stack empty, leaving picks the view of the layer holding the player: x 5 is in
    // walkmap_floor, so wide.
    scene->LeaveDetailView();
    EXPECT_EQ(scene->currentViewIndex, 1) << "empty stack: the view holding the player";
    scene->GoToDetailView("close");
    // Collapsing empties the stack and picks the view by the player's position, as leaving does
    // when the stack is empty.
    scene->CollapseDetailViewStack();
    EXPECT_EQ(scene->detailStack.count, 0);
    EXPECT_EQ(scene->currentViewIndex, 1);
    // At x 50 the player is in neither layer, so no view is chosen and the index is -1.
    host.x = 50;
    scene->CollapseDetailViewStack();
    EXPECT_EQ(scene->currentViewIndex, -1) << "no view holds the player";
}

TEST_F(SceneTest, DepthMapSamplesInsideTheBandOnly)
{
    const auto scene = LoadScene();
    // A view's depth map is read when the view is shown.
    scene->SwitchView(1);
    const cKestruneView& view = *scene->views.data[1];
    // Only this sample lies inside the map; each neighbour one step off in x or y, and a row far
    // below, returns -1.
    EXPECT_EQ(view.SampleFloatMap(1, 129), 6.0f);
    EXPECT_EQ(view.SampleFloatMap(0, 129), -1.0f);
    EXPECT_EQ(view.SampleFloatMap(1, 128), -1.0f);
    EXPECT_EQ(view.SampleFloatMap(4, 129), -1.0f);
    EXPECT_EQ(view.SampleFloatMap(1, 300), -1.0f) << "below the map's last row";
    EXPECT_NE(view.camera.FOVY, 0.0f);
}

TEST_F(SceneTest, DamagedScenesAreRefusedCleanly)
{
    const tools::SceneDescription description = Room();
    const std::vector<std::uint8_t> good = tools::WriteSceneResource(description);
    // Each kind of damage is applied to the same good bytes and loaded into a fresh scene,
    // expecting -1 and at least one report.
    for (const auto damage : {tools::SceneDamage::kViewCountPastEnd, tools::SceneDamage::kLayerDataPastEnd,
                              tools::SceneDamage::kHotspotCountPastEnd, tools::SceneDamage::kNoScript}) {
        // Cleared per case so a report from an earlier case cannot satisfy this one.
        link.reports.clear();
        cKestruneScene scene;
        const std::int32_t slot = Pack(tools::DamageScene(good, description, damage));
        EXPECT_EQ(scene.Load(slot), -1) << static_cast<int>(damage);
        EXPECT_FALSE(link.reports.empty()) << static_cast<int>(damage);
        files_->Close(slot);
    }
}

TEST_F(SceneTest, ScnBlockRoundTripsViewsLayersAndObjects)
{
    auto scene = LoadScene();
    scene->Enter(0);
    // Sets up state to survive the round trip: a layer's view and callback, a detail stack, and an
    // object bound to hotspot 1.
    scene->layers.data[1]->view = scene->views.data[2];
    scene->layers.data[1]->enabled = 1;
    scene->layers.data[1]->enterCallback = "in_right";
    scene->GoToDetailView("close");
    cKestruneObjectHandle* const door = scene->CreateObjectHandle();
    door->name = "door";
    door->Bind(1);
    door->enabled = 1;
    door->SetCursor(12);
    // An angle near pi/2; after loading the test expects dirZ near -1 for it.
    door->SetDestination(2.0f, 3.0f, 1.5707964f);
    // Binding door to variable 0 gives the save an object block; ghost stays empty and gets none.
    scene->script->Variable(0)->object = door->Handle();
    scene->saveName = "room";

    // A second scene loaded from the same resource is the restore target.
    auto restored = LoadScene();
    SavegameBlockHeader header;
    ASSERT_TRUE(RoundTripScene(*scene, *restored, (work_.path() / "save.bin").string(), header));
    // The header comes back holding the block after the scene's nested blocks, for the caller to
    // handle.
    EXPECT_STREQ(header.tag, "END") << "the block after the nested ones is left for the caller";
    EXPECT_EQ(restored->inDetailView, 1);
    EXPECT_EQ(restored->currentViewIndex, 0);
    ASSERT_EQ(restored->detailStack.count, 1);
    EXPECT_EQ(restored->detailStack.data[0], restored->views.data[1]);
    EXPECT_EQ(restored->layers.data[1]->view, restored->views.data[2]);
    EXPECT_STREQ(restored->layers.data[1]->enterCallback.GetText(), "in_right");
    const auto* const object = ResolveObjectAs<cKestruneObjectHandle>(restored->script->Variable(0)->object,
                                                                       ObjectKind::Object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->objectIndex, 1);
    // The restored object is linked back to hotspot 1 because it was bound to index 1.
    EXPECT_EQ(restored->hotspots.data[1]->object, object);
    EXPECT_STREQ(object->name.GetText(), "door");
    EXPECT_EQ(object->cursor, 12) << "the object's cursor survives the load";
    EXPECT_EQ(object->destX, 2.0f);
    EXPECT_NEAR(object->dirZ, -1.0f, 1e-6f);
    EXPECT_EQ(restored->script->Variable(1)->object, kNoObject) << "no block for an empty variable";
    // Restoring into a detail view binds exit hotspot 0 again, as GoToDetailView did.
    EXPECT_EQ(host.calls.back(), "exit 0");
}

// Lengths and counts in a savegame are checked against what is left of the
// file before anything is allocated for them.
TEST_F(SceneTest, BlockSizesPastTheEndOfTheFileAreRefused)
{
    auto scene = LoadScene();
    cKestruneView* const view = scene->views.data[0];
    // A marker value: if it stays 77 the view block was never applied.
    view->token = 77;
    // The first case claims a huge SCN length with a huge detail stack count; the second a single
    // view whose block length far exceeds the file.
    const struct {
        const char* what;
        std::uint32_t scnLength, viewCount, stack, viewLength;
        bool reported;
    } cases[] = {
        {"a detail stack of a billion entries", 0xFFFFFFF0u, 0, 0x3FFFFFE0u, 0, true},
        {"a view block of four gigabytes", 88, 1, 0, 0xFFFFFF00u, true},
    };
    const std::string path = (work_.path() / "damaged.bin").string();
    for (const auto& c : cases) {
        link.reports.clear();
        std::vector<std::uint8_t> payload;
        DatafileByteWriter writer(payload);
        // The payload holds the room name in 64 bytes, the view count, and the detail stack count
        // in the fifth word after it, with zeros elsewhere.
        writer.FixedText("room", 64);
        writer.U32(c.viewCount);
        writer.U32(0);
        writer.U32(0);
        writer.U32(0);
        writer.U32(c.stack);
        writer.U32(0);
        int file = _open(path.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, 0644);
        WriteSavegameBlockHeader(file, "SCN", "room", c.scnLength);
        _write(file, payload.data(), static_cast<unsigned>(payload.size()));
        if (c.viewCount) {
            WriteSavegameBlockHeader(file, "VIE", view->Name(), c.viewLength);
            // Only four bytes of body follow, far fewer than the declared view block length.
            _write(file, "\x01\0\0\0", 4);
        }
        _close(file);

        file = _open(path.c_str(), _O_RDONLY | _O_BINARY);
        SavegameBlockHeader header;
        // Reads the first block header and returns a reader over the rest of the file.
        SavegameReader fileBlocks = ReadRestOfFile(file, header);
        ASSERT_NE(header.tag[0], 0);
        scene->LoadBlock(fileBlocks, header);
        _close(file);
        EXPECT_EQ(!link.reports.empty(), c.reported) << c.what;
        // An unchanged marker and an empty stack show that the oversized sizes were refused before
        // anything was read into the scene.
        EXPECT_EQ(view->token, 77u) << c.what;
        EXPECT_EQ(scene->detailStack.count, 0) << c.what;
    }
}

// A decoded character goes to the character variable of its name and an
// object to the object variable of its name, in the order of the file; one
// that matches none is passed over.
TEST_F(SceneTest, RestoredCharactersAndObjectsReachTheirVariables)
{
    // Copies at most one less than the field's size, so its last byte is never overwritten.
    const auto named = [](SavedBlock& block, const char* name) {
        std::strncpy(block.header.name, name, sizeof block.header.name - 1);
    };
    SavedScene saved;
    // "door" matches variable 0; "window" matches no variable.
    saved.objects.resize(2);
    saved.objects[0].state.variableName = "door";
    saved.objects[0].state.name = "front door";
    saved.objects[1].state.variableName = "window";
    saved.characters.resize(2);
    // "hero" matches the character variable; "stranger" matches none.
    named(saved.characters[0].block, "hero");
    named(saved.characters[1].block, "stranger");
    using Nested = SavedScene::Nested;
    // Interleaved, so the second character is restored after the first object, which
    // RestoreCharacter logs as "after the object".
    saved.order = {Nested::Character, Nested::Object, Nested::Character, Nested::Object};

    auto restored = LoadScene();
    host.calls.clear();
    restored->Restore(saved);
    std::vector<std::string> seen;
    for (const std::string& call : host.calls)
        if (call.rfind("character ", 0) == 0)
            seen.push_back(call);
    EXPECT_EQ(seen, (std::vector<std::string>{"character hero into its variable",
                                              "character stranger passed over after the object"}));
    const auto* const door = ResolveObjectAs<cKestruneObjectHandle>(restored->script->Variable(0)->object,
                                                                     ObjectKind::Object);
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->name.GetText(), "front door");
    // Only door got a handle; "window" matched no variable.
    EXPECT_EQ(restored->objectHandles.count, 1) << "no handle for an object without a variable";
}

// A figure's object taken from the sprite cache is let go before the cache
// is purged; the figure itself goes later, with the scene.
TEST_F(SceneTest, LeavingUnlinksTheFiguresCachedObjectsBeforeThePurge)
{
    auto scene = LoadScene();
    auto* const figure = new cKestruneCharacter();
    host.cachedSprite = new cKestruneMeshSprite();
    // Marks the sprite as taken from the cache, which the host's purge deletes.
    host.cachedSprite->cached = 1;
    figure->linkedObject = host.cachedSprite;
    scene->characters.Add(figure);
    // Leave purges the cache, and the host deletes the sprite; the figure's link must already be
    // cleared or it would point at freed memory.
    scene->Leave(0);
    EXPECT_EQ(host.cachedSprite, nullptr) << "purged";
    EXPECT_EQ(figure->linkedObject, nullptr);
    // Destroying the scene is what removes the figure; the test never deletes it itself.
    scene.reset();
}

// A walk clicked in a scene ends in the next one without its event.
TEST_F(SceneTest, LeavingDropsThePlayersPendingArrivalEvent)
{
    auto scene = LoadScene();
    cKestruneGameplay gameplay;
    auto player = std::make_unique<cKestruneCharacter>();
    // Registered with gameplay so Leave can find the player; cleared at the end because player is
    // destroyed before gameplay.
    gameplay.playerCharacter = player.get();
    // Assumes a new character's controller is the default player control.
    auto& walker = static_cast<cKestrunePlayerControlDefault&>(*player->controller);
    // Sets a pending arrival event on the scene's script; Leave must drop it so the walk ends in
    // the next scene without it.
    walker.SetArrivalEvent(scene->script, cString("on_use"), nullptr);
    ASSERT_TRUE(walker.walkMap.eventScript);
    scene->Leave(0);
    EXPECT_FALSE(walker.walkMap.eventScript);
    gameplay.playerCharacter = nullptr;
}

TEST_F(SceneTest, AHandleGoesStaleWithItsScene)
{
    // Declared outside the block so the handle outlives the scene it came from.
    ObjectHandle handle;
    {
        const auto scene = LoadScene();
        handle = scene->CreateObjectHandle()->Handle();
        EXPECT_NE(ResolveObject(handle, ObjectKind::Object), nullptr);
        // A handle resolves only as the kind it was made for.
        EXPECT_EQ(ResolveObject(handle, ObjectKind::Character), nullptr);
    }
    // Once the scene is destroyed the handle resolves to null.
    EXPECT_EQ(ResolveObject(handle, ObjectKind::Object), nullptr);
}

} // namespace
} // namespace vls::test
