/*
 * Tests an info-robot controller. It holds still and keeps its motor silent until a dialogue runs,
 * then turns once to a heading of 140 degrees. The turn eases in and out, and the motor volume
 * follows the turn's speed. SetUp places the robot at (3, 1, 4) facing heading 0. Step advances
 * the fixture clock and then updates the character. Heading derives degrees from the controller's
 * facing axis.
 */
#include "engine/world/player_control_infobot.h"
#include "tests/engine/world/model_world_fixture.h"

namespace vls::test {
namespace {

class InfobotTest : public ModelWorldTest {
protected:
    void SetUp() override
    {
        StartWorld();
        robot = Figure();
        auto* control = new cKestrunePlayerControlInfobot(robot.get());
        control->Setup(nullptr);
        robot->ReplaceController(control);
        Robot().SetPosition(3, 1, 4);
        Robot().SetRotation(0, 0, 0);
    }
    cKestrunePlayerControl& Robot() { return *robot->controller; }
    cKestrunePlayerControlInfobot& Control() { return static_cast<cKestrunePlayerControlInfobot&>(*robot->controller); }
    // The heading in degrees, 0..360.
    float Heading()
    {
        float up[3], facing[3];
        Robot().GetAxes(up, facing);
        // Dividing by pi/180 turns radians into degrees. For example, a facing of (-0.766, 0,
        // -0.643) gives atan2(0.643, -0.766), which is 140 degrees.
        const float degrees = std::atan2(-facing[2], facing[0]) / 0.017453292f;
        // Only values below -0.01 are wrapped by adding 360, so a rounding error just under zero
        // still reads as 0 rather than 359.99.
        return degrees < -0.01f ? degrees + 360.0f : degrees;
    }
    float Motor() { return Channel(cKestrunePlayerControlInfobot::kMotorTag)->volume; }
    void Step(std::uint32_t ms)
    {
        Frame(ms);
        robot->UpdateAnimation();
    }

    std::unique_ptr<cKestruneCharacter> robot;
};

TEST_F(InfobotTest, StaysStillAndSilentWithoutADialogue)
{
    ASSERT_NE(Channel(cKestrunePlayerControlInfobot::kMotorTag), nullptr) << "the motor sound runs from the set-up";
    for (int i = 0; i < 200; ++i)
        Step(25);
    EXPECT_NEAR(Heading(), 0.0f, 1e-3);
    EXPECT_EQ(Motor(), 0.0f);
    EXPECT_EQ(Control().idle, 1) << "the model is still animated by the character";
    EXPECT_EQ(robot->model->position[0], 3.0f);
}

TEST_F(InfobotTest, DuringADialogueItTurnsTo140DegreesInOneEasedTurn)
{
    // Full effect volume, so the motor volume read back is the turn's own level without being
    // scaled down.
    soundHost.settings.SFXVolume = 255;
    clock.dialogueState = 1;
    Step(25);
    ASSERT_EQ(Control().turning, 1);
    // 140 degrees at 50 a second take 2.8 s; eased in over the first half
    // and out over the second, with the motor loudest in the middle.
    struct Case {
        std::uint32_t ms;
        float heading;
        float motor;
    };
    // Each case adds 700 ms. The turn covers 17.5 degrees at 0.7 s (a quarter of the first half's
    // 70), 70 at 1.4 s and 122.5 at 2.1 s, and it has finished at 2.8 s. The motor reads 0.25, 1,
    // 0.25 and then 0.
    for (const Case& c : {Case{700, 17.5f, 0.25f}, Case{700, 70.0f, 1.0f}, Case{700, 122.5f, 0.25f},
                          Case{700, 140.0f, 0.0f}, Case{2000, 140.0f, 0.0f}}) {
        SCOPED_TRACE(c.heading);
        Step(c.ms);
        EXPECT_NEAR(Heading(), c.heading, 0.05f);
        EXPECT_NEAR(Motor(), c.motor, 1e-3);
    }
    EXPECT_EQ(Control().turning, 0) << "it keeps its heading for the rest of the dialogue";
}

// About 24.9 days after the system started, the tick clock passes 2^31 ms.
TEST_F(InfobotTest, TurnsWhenTheTickClockIsPast2To31Milliseconds)
{
    // The tick clock starts past 2^31 ms; the turn must still start and reach 140 degrees, as it
    // does at low tick values.
    clock.now = 0x80000000u + 5000u;
    clock.dialogueState = 1;
    Step(25);
    EXPECT_EQ(Control().turning, 1);
    for (int i = 0; i < 5; ++i)
        Step(700);
    EXPECT_NEAR(Heading(), 140.0f, 0.05f);
}

TEST_F(InfobotTest, ALineOnScreenCountsOnlyWhileItLocksInput)
{
    cKestruneGameplay gameplay;
    // Dialogue state 2 alone does not start a turn; it does so only once gameplay locks input.
    clock.dialogueState = 2;
    Step(25);
    EXPECT_EQ(Control().turning, 0);
    gameplay.gameState = cKestruneGameplay::kInputLocked;
    Step(25);
    EXPECT_EQ(Control().turning, 1);
}

TEST_F(InfobotTest, AlreadyOnItsHeadingItDoesNotTurn)
{
    // The robot starts at 140 degrees, so there is nothing to turn: it must not start turning, and
    // turnRate must still be a finite number.
    Robot().SetRotation(0, 140.0f * 0.017453292f, 0);
    clock.dialogueState = 1;
    for (int i = 0; i < 10; ++i)
        Step(25);
    EXPECT_EQ(Control().turning, 0);
    EXPECT_NEAR(Heading(), 140.0f, 0.01f);
    EXPECT_TRUE(std::isfinite(Control().turnRate));
}

TEST_F(InfobotTest, PcrBlockIsEmpty)
{
    SavegameBlockHeader header;
    SavegameReader in = SaveAndReopen([&](int out) { Robot().SaveBlock(out); }, header);
    EXPECT_STREQ(header.tag, "PCR");
    EXPECT_STREQ(header.name, "PCtrlInfobot");
    // The infobot's controller block has a zero-length payload, so loading it must go straight to
    // the END header with no report.
    EXPECT_EQ(header.length, 0u);
    cKestrunePlayerControlInfobot loaded(robot.get());
    loaded.LoadBlock(in, header);
    EXPECT_STREQ(header.tag, "END");
    EXPECT_TRUE(reports.reports.empty());
}

} // namespace
} // namespace vls::test
