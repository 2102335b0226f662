/*
 * Checks a character standing in a one-layer walk scene: its constructed defaults, walks driven by
 * the host clock, idle picks, invisibility, destination and hotspot binding, and the saving and
 * loading of its block with the blocks nested after it. The fixture gives the walk host its scene
 * and lays a floor before each test. Frame moves the host clock forward and then calls
 * UpdateAnimation, so a character moves only when a test calls Frame or raises host.now and calls
 * UpdateAnimation itself. Control() is a static_cast to the default walking controller, so it is
 * valid only while the controller is of that kind.
 */
#include "engine/render/kestrune_mesh_sprite.h"
#include "tests/engine/savegame_blocks.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_hotspot.h"
#include "engine/world/player_control_default.h"
#include "platform/crt/crt_io.h"
#include "tests/engine/world/walk_map_fixture.h"
#include "tests/engine/world/world_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace vls::test {
namespace {

class CharacterTest : public WorldTest {
protected:
    CharacterTest()
    {
        host.scene = &scene;
        AddLayer(scene, HoleFloor());
    }
    // Valid only for a kDefault controller; ConstructionDefaults checks that a new character has
    // one.
    cKestrunePlayerControlDefault& Control() { return static_cast<cKestrunePlayerControlDefault&>(*character.controller); }
    // The clock is raised before the update, so each call covers exactly milliseconds of elapsed
    // time; the expected positions below are worked out for 1000 ms steps.
    void Frame(std::uint32_t milliseconds)
    {
        host.now += milliseconds;
        character.UpdateAnimation();
    }
    // Every walk in these tests keeps y at 0 and a fixed z, so x alone tracks progress.
    float X() const { return character.model->position[0]; }

    WalkHost host;
    cKestruneScene scene;
    cKestruneCharacter character;
};

TEST_F(CharacterTest, ConstructionDefaults)
{
    EXPECT_EQ(character.hotspotIndex, -1);
    EXPECT_EQ(character.speechColor, 0xFFFFFF40u);
    EXPECT_EQ(character.idleMin, 5.0f);
    EXPECT_EQ(character.idleMax, 10.0f);
    ASSERT_NE(character.controller, nullptr);
    EXPECT_EQ(character.controller->typeId, cKestrunePlayerControl::kDefault);
    EXPECT_EQ(character.model->state, 1);
    // The handle resolves, under the Character kind, back to this very object.
    EXPECT_EQ(ResolveObjectAs<cKestruneCharacter>(character.Handle(), ObjectKind::Character), &character);
}

TEST_F(CharacterTest, WalksOnTheClockAndRunsItsArrivalEventOnce)
{
    // arrived sets the script's only variable to 1; Variable(0) reads it, and setting it back to 0
    // shows whether the event runs a second time.
    auto script = LoadScript("var hits int\n func arrived\n push ref hits\n push int 1\n assign\n ret\n");
    character.visible = 1;
    character.controller->SetPosition(1, 0, 1);
    character.controller->WalkTo(9, 0, 1, 0, 1);
    EXPECT_EQ(character.controller->walking, 1);
    character.controller->SetArrivalEvent(script.get(), "arrived", nullptr);
    Frame(1000);
    // One second at walking pace carries the figure from x 1 to about 2.2, which is 1.2 units a
    // second.
    EXPECT_NEAR(X(), 2.2f, 0.05f);
    EXPECT_EQ(character.controller->idle, 0) << "walking: the controller moves the model";
    character.controller->SetRun(1);
    Frame(1000);
    // The second second adds about 2.4 units, from 2.2 to 4.6, twice the walking pace.
    EXPECT_NEAR(X(), 4.6f, 0.05f) << "running doubles the pace";
    // The remaining 4.4 units take less than two seconds at 2.4 a second; the extra frames check
    // that the figure stops exactly at 9 and that the event does not fire again.
    for (int i = 0; i < 10; ++i)
        Frame(1000);
    EXPECT_FLOAT_EQ(X(), 9.0f);
    EXPECT_EQ(character.controller->walking, 0);
    EXPECT_EQ(character.controller->idle, 1);
    EXPECT_EQ(script->Variable(0)->intValue, 1);
    script->Variable(0)->intValue = 0;
    Frame(1000);
    EXPECT_EQ(script->Variable(0)->intValue, 0) << "fired exactly once";
    // Without a walk cycle the steps make no progress: one footstep as the
    // walk starts and one as it ends.
    EXPECT_EQ(Control().footsteps, 2u);

    // From x 9 a walk back toward 1 gets the event, and a second WalkTo to 2 follows before any
    // frame; twelve seconds are enough to finish, and the event must not run.
    character.controller->WalkTo(1, 0, 1, 0, 0);
    character.controller->SetArrivalEvent(script.get(), "arrived", nullptr);
    character.controller->WalkTo(2, 0, 1, 0, 0);
    for (int i = 0; i < 12; ++i)
        Frame(1000);
    EXPECT_FLOAT_EQ(X(), 2.0f);
    EXPECT_EQ(script->Variable(0)->intValue, 0) << "a new walk cancels the pending event";
}

// Weights come from scripts and savegames as any 32-bit values; the pick
// that sums them never overflows, whatever the list holds.
TEST_F(CharacterTest, IdlePicksTakeWeightsOfAnySize)
{
    // The lists mix the extreme int32 values, so a sum in 32 bits would overflow for several of
    // them, e.g. kMost + kMost.
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    const std::vector<std::vector<std::int32_t>> lists = {
        {kMost, kMost}, {-5, kLeast}, {kLeast, kLeast, kLeast}, {kMost, kLeast, kMost}, {0, 0}, {1, -1},
    };
    character.visible = 1;
    for (const std::vector<std::int32_t>& weights : lists) {
        // Clearing the count reuses the same array for each list.
        character.idleAnimations.count = 0;
        for (const std::int32_t weight : weights)
            character.idleAnimations.Add(IdleAnimation{cString("yawn"), weight});
        for (int pick = 0; pick < 8; ++pick)
            Frame(20000); // past the longest idle interval: one pick each
    }
    // The last list, {1, -1}, is left in place; the picks must not change its length.
    EXPECT_EQ(character.idleAnimations.count, 2);
}

TEST_F(CharacterTest, InvisibleCharactersNeitherMoveNorFireEvents)
{
    auto script = LoadScript("var hits int\n func arrived\n push ref hits\n push int 1\n assign\n ret\n");
    character.controller->SetPosition(1, 0, 1);
    character.controller->WalkTo(3, 0, 1, 0, 0);
    character.controller->SetArrivalEvent(script.get(), "arrived", nullptr);
    // visible keeps its constructed value here, unlike the other tests; 100 seconds would carry
    // any walking figure from x 1 to x 3.
    Frame(100000);
    EXPECT_FLOAT_EQ(X(), 1.0f);
    EXPECT_EQ(script->Variable(0)->intValue, 0);
    DynArray<RenderQueueEntry> queue;
    // An invisible character adds nothing to the render queue.
    character.controller->Submit(queue);
    EXPECT_EQ(queue.count, 0);
}

TEST_F(CharacterTest, UnreachableTargetsLeaveTheCharacterIdle)
{
    character.visible = 1;
    character.controller->SetPosition(1, 0, 1);
    // The target lies outside the floor, so WalkTo leaves walking at 0 at once, and one short
    // frame is enough to make the controller idle.
    character.controller->WalkTo(200, 0, 200, 0, 0);
    EXPECT_EQ(character.controller->walking, 0);
    Frame(25);
    EXPECT_EQ(character.controller->idle, 1);
}

TEST_F(CharacterTest, DestinationAndHotspotBinding)
{
    // An angle of 1.5707963 (a quarter turn) gives the direction (0, -1): destDirX follows the
    // cosine, 0, and destDirZ the negated sine, -1.
    character.SetPathfinderDest(2, 3, 1.5707963f);
    EXPECT_EQ(character.destX, 2.0f);
    EXPECT_NEAR(character.destDirX, 0.0f, 1e-6);
    EXPECT_NEAR(character.destDirZ, -1.0f, 1e-6);
    character.EnsureHotspot();
    // The second call adds nothing; the character keeps the single hotspot it already has.
    character.EnsureHotspot();
    ASSERT_EQ(scene.hotspots.count, 1);
    EXPECT_EQ(scene.hotspots.data[0]->character, &character);
    {
        // This character registers its hotspot in the fixture's scene too, as the count of 2
        // shows.
        cKestruneCharacter doomed;
        doomed.EnsureHotspot();
        ASSERT_EQ(scene.hotspots.count, 2);
    }
    // When doomed is destroyed, its hotspot entry stays in the list, but its character pointer is
    // cleared.
    EXPECT_EQ(scene.hotspots.data[1]->character, nullptr) << "a deleted character leaves no hotspot pointing at it";
}

TEST_F(CharacterTest, ChrAndPcrRoundTripInTheMiddleOfAWalk)
{
    TempDir dir;
    const std::string file = (dir / "save").string();
    auto script = LoadScript("var hits int\n func arrived\n push ref hits\n push int 1\n assign\n ret\n");
    // With the saved identity set, the script reference in the block resolves back to this same
    // script on load, which is what slot1EventScript checks.
    script->id = script->SaveIdentity();
    character.visible = 1;
    character.enabled = 1;
    character.speechColor = 0xFF102030;
    character.displayName = "Skipper";
    character.hotspotCursor = 4;
    character.idleMin = 2;
    character.idleMax = 3;
    character.SetPathfinderDest(4, 5, 0);
    character.slot1EventName = "later";
    character.slot1EventScript = script.get();
    IdleAnimation idle;
    idle.name = "yawn";
    idle.weight = 3;
    character.idleAnimations.Add(idle);
    Control().SetWalkSpeedFactor(1.5f);
    character.controller->SetPosition(2, 0, 5);
    character.controller->WalkTo(8, 0, 5, 0, 1);
    character.controller->SetArrivalEvent(script.get(), "arrived", nullptr);
    Frame(1000);
    // One frame into the walk, the path holds more than one record, so the save must carry a path
    // made of several records.
    const std::size_t records = Control().walkMap.path.size();
    ASSERT_GT(records, 1u);

    int out = _open(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
    ASSERT_GE(out, 0);
    character.SaveBlock(out, "$pc$");
    // The END marker ends the chain, so after the load the header shows whether every nested block
    // was used up.
    WriteSavegameBlockHeader(out, "END", "", 0);
    _close(out);

    int in = _open(file.c_str(), _O_RDONLY | _O_BINARY);
    SavegameBlockHeader header;
    SavegameReader inBlocks = ReadRestOfFile(in, header);
    ASSERT_NE(header.tag[0], 0);
    // The stated length covers only the fixed payload; the model and controller follow as blocks
    // of their own.
    EXPECT_EQ(header.length, cKestruneCharacter::kPayloadSize);
    cKestruneCharacter loaded;
    ASSERT_TRUE(loaded.LoadBlock(inBlocks, header));
    _close(in);
    EXPECT_STREQ(header.tag, "END") << "every nested block was read";
    EXPECT_EQ(loaded.speechColor, 0xFF102030u);
    EXPECT_STREQ(loaded.displayName.GetText(), "Skipper");
    EXPECT_EQ(loaded.hotspotCursor, 4);
    EXPECT_EQ(loaded.idleMax, 3.0f);
    EXPECT_EQ(loaded.destX, 4.0f);
    EXPECT_EQ(loaded.slot1EventScript, script.get());
    ASSERT_EQ(loaded.idleAnimations.count, 1);
    EXPECT_STREQ(loaded.idleAnimations.data[0].name.GetText(), "yawn");
    EXPECT_EQ(loaded.idleAnimations.data[0].weight, 3);
    // enabled was set before saving, so loading gives the character a hotspot.
    EXPECT_NE(loaded.hotspotIndex, -1) << "an enabled character gets a hotspot in the scene";
    ASSERT_EQ(loaded.controller->typeId, cKestrunePlayerControl::kDefault);
    auto& control = static_cast<cKestrunePlayerControlDefault&>(*loaded.controller);
    EXPECT_EQ(control.walkSpeedFactor, 1.5f);
    EXPECT_EQ(control.walkMap.path.size(), records);
    EXPECT_EQ(control.walking, 1);

    // The walk goes on from where he stood (as near as the segment's
    // distance table places him), not from the start of the segment he was
    // on, half a unit behind.
    const float stood = X();
    EXPECT_NEAR(loaded.model->position[0], stood, 1e-4);
    // Ten milliseconds move the figure almost nothing, so it must start close to where it stood
    // and not back at the start of its segment.
    host.now += 10;
    loaded.UpdateAnimation();
    EXPECT_NEAR(loaded.model->position[0], stood, 0.05f);
    // Twenty seconds are more than enough to cover what is left of the walk to x 8.
    for (int i = 0; i < 20; ++i) {
        host.now += 1000;
        loaded.UpdateAnimation();
    }
    EXPECT_NEAR(loaded.model->position[0], 8.0f, 1e-4);
    EXPECT_EQ(script->Variable(0)->intValue, 1) << "the walk resumed and arrived";
}

// A character block is read only with the blocks its grammar nests after
// it: without its model and a controller block of the kind it names, it is
// refused and the character stays as it was.
TEST_F(CharacterTest, ACharacterWithoutItsModelOrWithAnotherKindOfControllerIsRefusedUnchanged)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        std::vector<std::pair<const char*, const char*>> nested; // tag, name
    } const cases[] = {
        {"a controller kind nobody knows", 9, {}},
        {"no model and no controller", cKestrunePlayerControl::kInfobot, {}},
        {"a model and no controller", cKestrunePlayerControl::kInfobot, {{"MSP", "figure"}}},
        {"the robot's kind with the boat's block", cKestrunePlayerControl::kInfobot,
         {{"MSP", "figure"}, {"PCR", "PCtrlZodiac"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string file = (dir / "save").string();
        int out = _open(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        // The payload is all zeros apart from the enabled byte at offset 0 and the controller
        // kind, a 32-bit value, at offset 144.
        std::vector<std::uint8_t> payload(cKestruneCharacter::kPayloadSize, 0);
        payload[0] = 1; // enabled
        std::memcpy(payload.data() + 144, &c.kind, 4);
        WriteSavegameBlockHeader(out, "CHR", "npc", cKestruneCharacter::kPayloadSize);
        _write(out, payload.data(), static_cast<unsigned>(payload.size()));
        for (const auto& [tag, name] : c.nested) {
            // Model bodies take the model block's size; the other bodies take 284 bytes, the boat
            // controller's exact length.
            const std::vector<std::uint8_t> body(std::string(tag) == "MSP" ? cKestruneMeshSprite::kBlockSize : 284, 0);
            WriteSavegameBlockHeader(out, tag, name, static_cast<std::uint32_t>(body.size()));
            _write(out, body.data(), static_cast<unsigned>(body.size()));
        }
        WriteSavegameBlockHeader(out, "END", "", 0);
        _close(out);
        int in = _open(file.c_str(), _O_RDONLY | _O_BINARY);
        SavegameBlockHeader header;
        SavegameReader inBlocks = ReadRestOfFile(in, header);
        cKestruneCharacter loaded;
        // The pointers are kept so the test can show that a refused load swaps neither the model
        // nor the controller.
        const cKestruneMeshSprite* const model = loaded.model;
        const cKestrunePlayerControl* const controller = loaded.controller;
        EXPECT_FALSE(loaded.LoadBlock(inBlocks, header));
        _close(in);
        EXPECT_EQ(loaded.model, model);
        EXPECT_EQ(loaded.controller, controller);
        // The payload says enabled, yet the flag stays 0: nothing from a refused block is applied.
        EXPECT_EQ(loaded.enabled, 0);
        // The header is emptied, not left at a nested block or at END.
        EXPECT_STREQ(header.tag, "") << "no chained reader takes the block again";
    }
}

} // namespace
} // namespace vls::test
