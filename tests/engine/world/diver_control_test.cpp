/*
 * Tests a diver controller on a flat floor inside a model-world fixture. SetUp builds the floor,
 * starts the world, makes a figure and installs a diver controller on it, then places it at x 2, z
 * 10, so every test begins with the controller owning the model. Each test steps frames with Run.
 * It then checks the model's position, the controller's walking and idle flags, the swim cycle
 * animation, the bubble particles and the saved block. Arrival is read from the counter script's
 * first variable reaching 1 after the "hit" arrival event.
 */
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_particles.h"
#include "engine/world/player_control_diver.h"
#include "tests/engine/world/model_world_fixture.h"

namespace vls::test {
namespace {

// A diver over a 20 x 20 sea floor lying at height 2.
class DiverTest : public ModelWorldTest {
protected:
    void SetUp() override
    {
        LayerBuilder floor;
        // The two triangles over the rectangle's four corners cover the whole 20 x 20 quad at
        // height 2, so GetHeight finds the floor anywhere the diver swims.
        floor.Rect(0, 0, 20, 20, false, 2.0f).Triangle(0, 1, 2).Triangle(0, 2, 3);
        AddLayer(scene, floor);
        StartWorld();
        diver = Figure();
        auto* control = new cKestrunePlayerControlDiver(diver.get());
        // The first name, "walk", is the one the round-trip test later finds as the swim cycle's
        // name; the other two are left empty.
        const cString names[3] = {"walk", "", ""};
        control->Setup(names);
        // The controller is made for the figure and only then handed over, so the SetPosition
        // below already goes through the diver controller.
        diver->ReplaceController(control);
        // The height given is the floor's, 2.0 at (2, 10); the first test finds the model at 2.9,
        // so the controller lifts the diver 0.9 above the height it is given.
        Diver().SetPosition(2, Diver().GetHeight(2, 10), 10);
    }
    cKestrunePlayerControl& Diver() { return *diver->controller; }
    // Unchecked cast: it holds only while SetUp's diver controller is the installed one.
    cKestrunePlayerControlDiver& Control() { return static_cast<cKestrunePlayerControlDiver&>(*diver->controller); }
    float X() const { return diver->model->position[0]; }

    std::unique_ptr<cKestruneCharacter> diver;
};

TEST_F(DiverTest, SwimsAtWalkingPaceAboveTheFloorAndNeverRuns)
{
    auto script = Counter();
    EXPECT_FLOAT_EQ(diver->model->position[1], 2.9f);
    // The target is x 12 on the same z 10, so progress shows in X alone.
    Diver().WalkTo(12, 0, 10, 0, 0);
    Diver().SetArrivalEvent(script.get(), "hit", nullptr);
    EXPECT_EQ(Control().walking, 1);
    Run(*diver, 1, 1000);
    // One 1000 ms frame from x 2 reaches about 3.2, a pace of 1.2 units a second.
    EXPECT_NEAR(X(), 3.2f, 0.05f);
    EXPECT_FLOAT_EQ(diver->model->position[1], 2.9f) << "0.9 above the floor";
    // Asking to run does switch the walk map's mode to 1, but the pace stays 1.2: the next second
    // goes from 3.2 to 4.4.
    Diver().SetRun(1);
    EXPECT_EQ(Control().walkMap.mode, 1);
    Run(*diver, 1, 1000);
    EXPECT_NEAR(X(), 4.4f, 0.05f) << "the diver never runs";
    // Twelve more seconds are more than the 7.6 units left, so the diver must stop exactly on 12,
    // leave walking for idle and fire the arrival event once.
    Run(*diver, 12, 1000);
    EXPECT_FLOAT_EQ(X(), 12.0f);
    EXPECT_EQ(Control().walking, 0);
    EXPECT_EQ(Control().idle, 1);
    EXPECT_EQ(script->Variable(0)->intValue, 1);
}

TEST_F(DiverTest, TheSwimCycleReplacesAOneShotAndFollowsTheDistance)
{
    ASSERT_NE(Control().swimCycle, nullptr);
    // A one-shot is made to play on slot 1 first, so the test can show that starting the swim
    // clears it.
    diver->PlaySlot1("wave", 0);
    ASSERT_EQ(diver->oneShotPlaying, 1);
    Diver().WalkTo(12, 0, 10, 0, 0);
    Run(*diver, 1, 500);
    EXPECT_EQ(diver->slot1, nullptr);
    EXPECT_EQ(diver->oneShotPlaying, 0);
    EXPECT_EQ(Control().swimCycle->playing, 1);
    EXPECT_EQ(Control().idle, 0);
    // The main control is sampled only after the swim has begun, so the clock's next advance
    // measures swimming alone.
    granny_control* const swim = diver->model->mainControl;
    const float before = GrannyGetControlClock(swim);
    Run(*diver, 1, 500);
    // Half a second at 1.2 units a second covers 0.6 units in this step, so the clock must advance
    // by 0.6 × 0.85 = 0.51 s.
    EXPECT_NEAR(Control().walkMap.stepDistance, 0.6f, 0.02f);
    EXPECT_NEAR(GrannyGetControlClock(swim) - before, Control().walkMap.stepDistance * 0.85f, 1e-5)
        << "0.85 s of cycle per unit swum";
    // By now the diver is at about 3.2, and 30 half-second steps cover far more than the 8.8 units
    // still to go, so the swim ends on arrival.
    Run(*diver, 30, 500);
    EXPECT_EQ(Control().swimCycle->playing, 0) << "stopped on arrival";
    EXPECT_EQ(Control().idle, 1);
}

TEST_F(DiverTest, BubblesRiseFromTheHeadEveryThreeSeconds)
{
    ASSERT_GE(Control().headBone, 0);
    // One frame is stepped first, so the model's pose and the head bone position exist before the
    // queue is filled.
    Run(*diver, 1);
    DynArray<RenderQueueEntry> queue;
    Diver().Submit(queue);
    // Submit queues exactly two entries, the model first and the bubble emitter second.
    ASSERT_EQ(queue.count, 2);
    EXPECT_EQ(queue.data[0].object, diver->model);
    EXPECT_EQ(queue.data[1].object, Control().bubbles);
    const float* head = GrannyGetWorldPose4x4(diver->model->mainModel.worldPose, Control().headBone);
    // The emitter's height term must equal the height in the head bone's world pose, so the
    // bubbles follow the head and not the model's origin.
    EXPECT_FLOAT_EQ(Control().bubbles->emitter._42, head[13]);
    EXPECT_GT(Control().bubbles->emitter._42, diver->model->position[1] + 1.0f) << "up at the head";

    // A particle counts as spawned only when the top byte of its colour is non-zero.
    const auto spawned = [this] {
        int count = 0;
        for (const ParticleNode* p = Control().bubbles->particles; p; p = p->next)
            count += (p->colour >> 24) != 0;
        return count;
    };
    EXPECT_EQ(spawned(), 0);
    const std::int32_t channels = sound->channels.count;
    // 3100 ms at 25 ms a frame is 124 frames, just past the three-second interval, so exactly one
    // burst and one bubble sound are expected.
    Run(*diver, 3100 / 25);
    EXPECT_GT(spawned(), 0) << "a burst after three seconds";
    EXPECT_EQ(sound->channels.count, channels + 1) << "with its bubble sound";
}

TEST_F(DiverTest, PcrRoundTripMidSwimKeepsTheSwimCycleApartFromTheSlots)
{
    auto script = Counter();
    // The counter script gets a save identity so that the saved arrival event can name it and be
    // bound to it again after the load.
    script->id = script->SaveIdentity();
    diver->PlaySlot2("nod", cKestruneMeshAnimation::kSecondSlot);
    Diver().WalkTo(12, 0, 10, 0, 0);
    Diver().SetArrivalEvent(script.get(), "hit", nullptr);
    // Two seconds in, the diver is about 4.4 along and still swimming, so walking, the swim cycle
    // and slot 2 are all saved while active.
    Run(*diver, 2, 1000);

    SavegameBlockHeader header;
    SavegameReader in = SaveAndReopen([&](int out) { diver->SaveBlock(out, "npc"); }, header);
    cKestruneCharacter loaded;
    ASSERT_TRUE(loaded.LoadBlock(in, header));
    EXPECT_STREQ(header.tag, "END") << "every nested block was read";
    EXPECT_TRUE(reports.reports.empty());
    ASSERT_EQ(loaded.controller->typeId, cKestrunePlayerControl::kDiver);
    auto& control = static_cast<cKestrunePlayerControlDiver&>(*loaded.controller);
    ASSERT_NE(control.swimCycle, nullptr);
    EXPECT_STREQ(control.swimCycle->name.GetText(), "walk");
    EXPECT_EQ(control.swimCycle->playing, 1);
    ASSERT_NE(loaded.slot2, nullptr) << "the slot's own block was not taken for the swim cycle";
    EXPECT_STREQ(loaded.slot2->name.GetText(), "nod");
    EXPECT_EQ(control.walking, 1);

    // The loaded controller is put where the original now is, so the twelve seconds below only
    // have to finish the remaining path.
    loaded.controller->SetPosition(X(), diver->model->position[1], 10);
    // Twelve 1000 ms frames are more than enough to cover the distance from about 4.4 to 12 at 1.2
    // a second.
    for (int i = 0; i < 12; ++i) {
        Frame(1000);
        loaded.UpdateAnimation();
    }
    EXPECT_FLOAT_EQ(loaded.model->position[0], 12.0f);
    EXPECT_EQ(script->Variable(0)->intValue, 1) << "the swim resumed and arrived";
}

} // namespace
} // namespace vls::test
