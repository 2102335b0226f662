/*
 * Tests for the mesh animation, which plays a file's animation on a sprite's main slot or its
 * second, head-masked slot. Each test loads the fixture's figure sprite, builds a
 * cKestruneMeshAnimation on it with chosen flags, then calls Load, Play, Stop and Free and
 * inspects the sprite's base, main, second and fading controls. End times run on the world's
 * injected clock, world.frameSeconds. Other checks cover the stopped sprite's retired file data
 * and the savegame block round trip.
 */
#include "engine/render/kestrune_mesh_animation.h"
#include "platform/granny/animation_state.h"
#include "platform/granny/granny.h"
#include "tests/engine/render/sprite_fixture.h"
#include "tools/gr2_figure.h"

namespace vls::test {
namespace {

// The figure, a one-second walk and a two-second "raise" that turns the
// left arm from rest to a quarter turn, so direction can be told apart.
class MeshAnimations : public SpriteWorldTest {
protected:
    // All files are registered before StartSprites, and the figure is loaded after it, so every
    // test starts with a loaded sprite and the four files "figure", "walk", "raise" and "still".
    void SetUp() override
    {
        AddModel("figure", tools::MakeFigureScene());
        AddModel("walk", tools::MakeWalkScene());
        tools::Gr2Scene raise;
        raise.models.push_back(tools::MakeFigureSkeleton());
        tools::Gr2Animation animation;
        animation.name = "raise";
        animation.duration = 2.0f;
        tools::Gr2Track arm;
        arm.bone = "Bip01 L UpperArm";
        arm.rotationTimes = {0.0f, 2.0f};
        // Keys at 0 and 2 s: identity, then a turn of 2 × 0.785398 = π/2 about z. ArmAngle
        // therefore reads 0 at the start, 0.7854 at one second and 1.5708 at the end.
        arm.rotations = {{0, 0, 0, 1}, {0, 0, std::sin(0.785398163f), std::cos(0.785398163f)}};
        animation.tracks.push_back(arm);
        raise.animations.push_back(animation);
        AddModel("raise", raise);
        // A file with the skeleton and no animation, so that loading it as an animation fails.
        data.Add("still.gr2", tools::WriteGr2([] {
                     tools::Gr2Scene s;
                     s.models.push_back(tools::MakeFigureSkeleton());
                     return s;
                 }()));
        StartSprites();
        sprite = LoadSprite("figure");
    }

    // The angle (about z) the left arm's world matrix shows after an update.
    float ArmAngle()
    {
        // A zero-second update refreshes the world pose without moving any clock. atan2 of the
        // first row's x and y parts gives the bone's turn about z.
        sprite->Update(0.0f, 0);
        granny_int32 bone = -1;
        GrannyFindBoneByNameLowercase(GrannyGetSourceSkeleton(sprite->mainModel.instance), "Bip01 L UpperArm", &bone);
        const float* m = GrannyGetWorldPose4x4(sprite->mainModel.worldPose, bone);
        return std::atan2(m[1], m[0]);
    }

    // Owned by the fixture. Each animation in the tests gets only the raw pointer.
    std::unique_ptr<cKestruneMeshSprite> sprite;
};

// A missing file fails quietly: Load returns -1 but keeps the name and files no report. Every
// later call then returns -1, and no main control appears.
TEST_F(MeshAnimations, PlayBeforeLoadTouchesNothing)
{
    cKestruneMeshAnimation animation(sprite.get(), 0);
    EXPECT_EQ(animation.Load("nothing"), -1);
    EXPECT_EQ(animation.name, "nothing");
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(animation.Play(0.5f), -1);
    EXPECT_EQ(animation.Stop(0.5f), -1);
    EXPECT_EQ(animation.Free(), -1);
    EXPECT_EQ(sprite->mainControl, nullptr);
}

// The file exists but holds no animation, so this is the one case that files a report, under the
// "meshanimation" module.
TEST_F(MeshAnimations, FileWithoutAnimationIsAFatalReport)
{
    cKestruneMeshAnimation animation(sprite.get(), 0);
    EXPECT_EQ(animation.Load("still"), -1);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].module, "meshanimation");
    EXPECT_EQ(reports.reports[0].text, "File reading failed. Code: (00000000)");
    EXPECT_EQ(animation.grannyAnimation, nullptr);
}

TEST_F(MeshAnimations, PlayOnceWithoutEasing)
{
    cKestruneMeshAnimation animation(sprite.get(), 0);
    ASSERT_EQ(animation.Load("walk"), 0);
    // A fading control is planted first, to show that Play without ease-in drops it at once.
    sprite->fadingControl = sprite->PlayTrackGroup(sprite->baseAnimation, nullptr);
    ASSERT_EQ(animation.Play(0.3f), 0);
    ASSERT_NE(sprite->mainControl, nullptr);
    EXPECT_EQ(animation.control, sprite->mainControl);
    EXPECT_EQ(animation.playing, 1);
    EXPECT_EQ(sprite->fadingControl, nullptr);
    EXPECT_EQ(GrannyGetControlWeight(sprite->baseControl), 0.0f);
    EXPECT_EQ(GrannyGetControlWeight(sprite->mainControl), 1.0f);
    // Without kEaseOut no end time is set.
    EXPECT_EQ(animation.endTime, 0.0f);
    // Play once: complete after its one second.
    GrannySetControlClock(sprite->mainControl, 0.9f);
    EXPECT_FALSE(GrannyControlIsComplete(sprite->mainControl));
    GrannySetControlClock(sprite->mainControl, 1.0f);
    EXPECT_TRUE(GrannyControlIsComplete(sprite->mainControl));
}

TEST_F(MeshAnimations, EachFlagOnAnInjectedClock)
{
    // The injected clock. Ease-out end times below are this value plus an offset.
    world.frameSeconds = 100.0f;
    {
        SCOPED_TRACE("loop: forever, and no end time even with ease-out");
        cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kEaseOut);
        animation.Load("walk");
        animation.loop = 1;
        animation.endTime = 5.0f;
        animation.Play(0.0f);
        EXPECT_EQ(GrannyGetControlLoopCount(sprite->mainControl), 0);
        // With loop set, Play leaves the preset end time alone and the control loops forever (loop
        // count 0).
        EXPECT_EQ(animation.endTime, 5.0f);
    }
    {
        SCOPED_TRACE("ease-out on a play-once animation sets the end time");
        cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kEaseOut);
        animation.Load("raise");
        animation.Play(0.0f);
        // 101.8 is the clock of 100 plus 1.8 for the two-second raise.
        EXPECT_FLOAT_EQ(animation.endTime, 101.8f);
    }
    {
        SCOPED_TRACE("ease in: the main control rises while the base one falls");
        cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kEaseIn);
        animation.Load("walk");
        granny_control* fading = sprite->PlayTrackGroup(sprite->baseAnimation, nullptr);
        sprite->fadingControl = fading;
        GrannySetControlWeight(sprite->baseControl, 1.0f);
        animation.Play(0.5f);
        EXPECT_EQ(sprite->fadingControl, fading);
        EXPECT_EQ(GrannyGetControlWeight(sprite->baseControl), 1.0f);
        EXPECT_EQ(sprite->mainControl->easeFrom, 0.0f);
        EXPECT_EQ(sprite->mainControl->easeTo, 1.0f);
        EXPECT_EQ(sprite->baseControl->easeTo, 0.0f);
        // The fade lasts the 0.5 s passed to Play, while the base weight stays 1 for now.
        EXPECT_FLOAT_EQ(sprite->baseControl->easeEnd - sprite->baseControl->easeStart, 0.5f);
    }
    {
        SCOPED_TRACE("backwards: from the end toward the start");
        cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kBackwards);
        animation.Load("raise");
        animation.Play(0.0f);
        EXPECT_EQ(sprite->mainControl->speed, -1.0f);
        // Speed -1 starts at the last key (π/2). One second later it reaches the midpoint, π/4.
        EXPECT_NEAR(ArmAngle(), 1.5707964f, 1e-4f);
        sprite->Update(1.0f, 0);
        EXPECT_NEAR(ArmAngle(), 0.785398f, 1e-4f);
    }
    {
        SCOPED_TRACE("forwards for comparison");
        cKestruneMeshAnimation animation(sprite.get(), 0);
        animation.Load("raise");
        animation.Play(0.0f);
        EXPECT_NEAR(ArmAngle(), 0.0f, 1e-4f);
        sprite->Update(0.5f, 0);
        // 0.5 s is a quarter of the two seconds, so π/2 × 0.25 = π/8 ≈ 0.3927.
        EXPECT_NEAR(ArmAngle(), 0.392699f, 1e-4f);
    }
    {
        SCOPED_TRACE("ground snap on play and on stop");
        // Snapping needs hasPlayer. The floor height is what the world returns, and each query's
        // (x, z) is logged in heightAsked.
        world.hasPlayer = true;
        world.floorHeight = -1.5f;
        sprite->SetPosition(2, 0, 3);
        cKestruneMeshAnimation animation(sprite.get(),
                                         cKestruneMeshAnimation::kSnapOnPlay | cKestruneMeshAnimation::kSnapOnStop);
        animation.Load("walk");
        animation.Play(0.0f);
        EXPECT_EQ(sprite->position[1], -1.5f);
        EXPECT_EQ(sprite->world._42, -1.5f);
        // One query, at the sprite's x = 2 and z = 3. The y becomes -1.5 in both position and the
        // world matrix.
        ASSERT_EQ(world.heightAsked.size(), 1u);
        EXPECT_EQ(world.heightAsked[0], std::make_pair(2.0f, 3.0f));
        world.floorHeight = -0.5f;
        animation.Stop(0.0f);
        EXPECT_EQ(sprite->position[1], -0.5f);
        world.hasPlayer = false;
    }
}

// The head one-shot takes the second control and leaves the body's main control in place. It never
// sets playing, and its target carries the head mask.
TEST_F(MeshAnimations, SecondSlotPlaysOnceOnTheHead)
{
    cKestruneMeshAnimation body(sprite.get(), 0);
    body.Load("walk");
    body.Play(0.0f);
    granny_control* main = sprite->mainControl;
    cKestruneMeshAnimation head(sprite.get(), cKestruneMeshAnimation::kSecondSlot);
    head.Load("walk");
    ASSERT_EQ(head.Play(0.0f), 0);
    ASSERT_NE(sprite->secondControl, nullptr);
    EXPECT_EQ(sprite->mainControl, main);
    EXPECT_EQ(head.playing, 0);
    EXPECT_EQ(head.control, sprite->secondControl);
    ASSERT_FALSE(sprite->secondControl->targets.empty());
    EXPECT_TRUE(sprite->secondControl->targets[0].hasMask);
    GrannySetControlClock(sprite->secondControl, 1.0f);
    EXPECT_TRUE(GrannyControlIsComplete(sprite->secondControl));
    // Stopping the second slot frees only that control.
    EXPECT_EQ(head.Stop(0.0f), 0);
    EXPECT_EQ(sprite->secondControl, nullptr);
    EXPECT_EQ(sprite->mainControl, main);
}

TEST_F(MeshAnimations, StopReturnsToTheBaseAnimation)
{
    {
        SCOPED_TRACE("without ease-out the main control goes at once");
        cKestruneMeshAnimation animation(sprite.get(), 0);
        animation.Load("walk");
        animation.Play(0.0f);
        // The clock is moved so the test can tell the old base control from the new one that Stop
        // makes.
        GrannySetControlClock(sprite->baseControl, 0.5f);
        ASSERT_EQ(animation.Stop(0.4f), 0);
        EXPECT_EQ(animation.playing, 0);
        EXPECT_EQ(sprite->mainControl, nullptr);
        // The replacement starts at clock 0, loops forever and takes full weight.
        EXPECT_EQ(GrannyGetControlClock(sprite->baseControl), 0.0f);  // a new base control
        EXPECT_EQ(GrannyGetControlLoopCount(sprite->baseControl), 0);
        EXPECT_EQ(GrannyGetControlWeight(sprite->baseControl), 1.0f);
    }
    {
        SCOPED_TRACE("with ease-out it fades and is freed once complete");
        // With a clock of 10 the end time would be non-zero, so its reset to 0 by Stop is visible.
        world.frameSeconds = 10.0f;
        cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kEaseOut);
        animation.Load("raise");
        animation.Play(0.0f);
        granny_control* main = sprite->mainControl;
        ASSERT_EQ(animation.Stop(0.4f), 0);
        EXPECT_EQ(animation.endTime, 0.0f);
        EXPECT_EQ(sprite->mainControl, nullptr);
        EXPECT_EQ(sprite->fadingControl, main);
        sprite->Update(0.45f, 0);
        // At 0.45 s the faded control is still held. By 0.55 s it has been freed.
        EXPECT_EQ(sprite->fadingControl, main);
        sprite->Update(0.1f, 0);
        EXPECT_EQ(sprite->fadingControl, nullptr);
    }
    {
        SCOPED_TRACE("without a main control only the flags change");
        cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kEaseOut);
        animation.Load("walk");
        // Marked playing without ever calling Play, so no main control exists. Stop then only
        // clears playing and endTime and keeps the same base control.
        animation.playing = 1;
        animation.endTime = 3.0f;
        granny_control* base = sprite->baseControl;
        EXPECT_EQ(animation.Stop(0.2f), 0);
        EXPECT_EQ(animation.playing, 0);
        EXPECT_EQ(animation.endTime, 0.0f);
        EXPECT_EQ(sprite->baseControl, base);
    }
}

// Free on a playing ease-out animation clears kEaseOut first, so the stop leaves no fading
// control.
TEST_F(MeshAnimations, FreeOfAPlayingAnimationStopsWithoutEaseOut)
{
    cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kEaseOut);
    animation.Load("walk");
    animation.Play(0.0f);
    EXPECT_EQ(animation.Free(), 0);
    EXPECT_EQ(animation.flags & cKestruneMeshAnimation::kEaseOut, 0u);
    EXPECT_EQ(animation.playing, 0);
    EXPECT_EQ(sprite->mainControl, nullptr);
    EXPECT_EQ(sprite->fadingControl, nullptr);
}

TEST_F(MeshAnimations, RetiredAnimationDataOutlivesItsObject)
{
    // Heap-held so it can be destroyed while its control still fades on the sprite.
    auto animation = std::make_unique<cKestruneMeshAnimation>(sprite.get(), cKestruneMeshAnimation::kEaseOut);
    animation->Load("walk");
    animation->Play(0.0f);
    animation->Stop(0.5f);  // easing out on the sprite
    animation.reset();
    // Destroying the object hands its file data to the sprite's retired list, because the fading
    // control still needs it.
    ASSERT_EQ(sprite->retiredAnimations.count, 1);
    ASSERT_NE(sprite->fadingControl, nullptr);
    // The fading control still samples the retired file's animation.
    sprite->Update(0.2f, 0);
    EXPECT_EQ(sprite->retiredAnimations.count, 1);
    // 0.7 s in all exceeds the 0.5 s fade, so the control and then its retired file are released.
    sprite->Update(0.5f, 0);
    EXPECT_EQ(sprite->fadingControl, nullptr);
    EXPECT_EQ(sprite->retiredAnimations.count, 0) << "released once nothing plays it";
}

// A long play of one-shots on the body and the head keeps only the files
// that a control still plays, so a long session stays flat.
TEST_F(MeshAnimations, RetiredAnimationDataIsReleasedWhenNothingPlaysIt)
{
    // Every odd pass eases out and every fifth uses the second slot. Every third loads "raise",
    // the rest "walk", so controls of several files overlap across passes.
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t flags = (i % 2 ? cKestruneMeshAnimation::kEaseOut : 0)
            | (i % 5 == 0 ? cKestruneMeshAnimation::kSecondSlot : 0);
        auto animation = std::make_unique<cKestruneMeshAnimation>(sprite.get(), flags);
        animation->Load(i % 3 ? "walk" : "raise");
        animation->Play(0.0f);
        sprite->Update(0.4f, 0);
        animation->Stop(0.3f);
        animation.reset();
        sprite->Update(0.2f, 0);
        // Sampling poses each pass makes any control still pointing at released file data get
        // used.
        ArmAngle(); // samples what still plays
    }
    EXPECT_LE(sprite->retiredAnimations.count, 2);
}

TEST_F(MeshAnimations, SavegameBlockRoundTrip)
{
    world.frameSeconds = 50.0f;
    cKestruneMeshAnimation animation(sprite.get(), cKestruneMeshAnimation::kEaseOut);
    animation.Load("raise");
    animation.Play(0.0f);
    // 51.8 = 50 + 1.8.
    ASSERT_FLOAT_EQ(animation.endTime, 51.8f);
    SavegameBlockHeader header;
    SavegameReader in = SaveAndReopen([&](int out) { animation.SaveBlock(out); }, header);
    EXPECT_EQ(std::string(header.tag), "MAN");
    EXPECT_EQ(std::string(header.name), "raise");
    // The block holds 16 bytes of payload.
    EXPECT_EQ(header.length, 16u);

    // The end time is saved as the 1.8 s still left and rebased on load: 7 + 1.8 = 8.8.
    world.frameSeconds = 7.0f;
    {
        auto other = LoadSprite("figure");
        cKestruneMeshAnimation loaded(other.get(), 0);
        SavegameBlockHeader copy = header;
        // restart 1 plays the animation again, hence the new main control. LoadBlock reads the
        // following header into copy, which is why it shows "END".
        loaded.LoadBlock(copy, in, 1);
        EXPECT_EQ(std::string(copy.tag), "END");
        EXPECT_EQ(loaded.playing, 1);
        EXPECT_EQ(loaded.flags, cKestruneMeshAnimation::kEaseOut);
        EXPECT_NEAR(loaded.endTime, 8.8f, 1e-4f);
        EXPECT_NE(other->mainControl, nullptr);
    }

    // Restored with restart 0, a playing animation stays stopped.
    in = SaveAndReopen([&](int out) { animation.SaveBlock(out); }, header);
    cKestruneMeshAnimation stopped(sprite.get(), 0);
    // With restart 0 the playing state from the save is not kept.
    stopped.LoadBlock(header, in, 0);
    EXPECT_EQ(stopped.playing, 0);

    // An unset end time stays unset, whatever the two clocks read.
    cKestruneMeshAnimation looping(sprite.get(), cKestruneMeshAnimation::kEaseOut);
    looping.Load("walk");
    looping.loop = 1;
    looping.Play(0.0f);
    ASSERT_EQ(looping.endTime, 0.0f);
    // Saving at 30 and loading at 90 would turn any rebased non-zero time into 60, so the 0 shows
    // it was not rebased.
    world.frameSeconds = 30.0f;
    in = SaveAndReopen([&](int out) { looping.SaveBlock(out); }, header);
    world.frameSeconds = 90.0f;
    cKestruneMeshAnimation restored(sprite.get(), 0);
    restored.LoadBlock(header, in, 1);
    EXPECT_EQ(restored.loop, 1);
    EXPECT_EQ(restored.endTime, 0.0f);

    in = SaveAndReopen([&](int out) { WriteSavegameBlockHeader(out, "MSP", "x", 0); }, header);
    restored.LoadBlock(header, in, 1);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].text, "Savegame block type or version mismatch.");
}

} // namespace
} // namespace vls::test
