// What a character's own update or event lets go of while it still runs:
// a controller replaced from its own arrival event or before its model goes,
// and a replacement default animation dropped for a name that does not
// exist. On the sanitizer build a use of what was freed ends the test.

#include "engine/base/retired_objects.h"
#include "engine/natives/engine_natives.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/world/kestrune_player_control.h"
#include "platform/crt/crt_io.h"
#include "tests/engine/savegame_blocks.h"
#include "tests/engine/world/model_world_fixture.h"
#include "tests/support/temp_dir.h"

#include <string>

namespace vls::test {
namespace {

class CharacterLifetimeTest : public ModelWorldTest {
protected:
    void SetUp() override
    {
        RegisterCharacterNatives();
        AddLayer(scene, LayerBuilder().Rect(0, 0, 40, 40));
        StartWorld();
        figure = Figure();
        figure->controller->SetPosition(5, 0, 20);
    }
    void TearDown() override { DeleteRetiredObjects(); }

    // A script with the figure in "pc" and the given functions.
    std::unique_ptr<cKestruneScript> Script(const std::string& body)
    {
        auto script = LoadScript("var pc object class cCharacter\n var hits int\n"
                                 "callsite zodiac cCharacter__SetupZodiacControl 3 int\n"
                                 "callsite diver cCharacter__SetupDiverControl 1 int\n"
                                 "callsite infobot cCharacter__SetupInfoBotControl 0 int\n"
                                 "callsite moveto cCharacter__MoveTo 3 int\n"
                                 "callsite arrive cCharacter__SetPathfinderCallback 1 int\n"
                                 "callsite setdefault cCharacter__SetDefaultAnimation 1 int\n"
                                 "callsite play cCharacter__PlayAnimation 3 int\n"
                                 "callsite cycles cCharacter__SetWalkNRunCycle 2 int\n"
                                 + body);
        script->Variable(0)->object = figure->Handle();
        return script;
    }

    std::unique_ptr<cKestruneCharacter> figure;
};

// Getting into a boat (or the water, or a robot) at the end of a walk: the
// arrival event replaces the controller whose update delivers it, and that
// update goes on once the event returns.
TEST_F(CharacterLifetimeTest, AnArrivalEventMayReplaceTheControllerThatRunsIt)
{
    struct Case {
        const char* first;  // the controller that walks, set up first
        const char* second; // the one the arrival sets up
        std::int32_t type;
    };
    const std::string zodiac = " push string \"\"\n push string \"\"\n push string \"Boat\"\n native pc zodiac\n";
    const std::string diver = " push string \"walk\"\n native pc diver\n";
    for (const Case& c : {Case{"", "zodiac", cKestrunePlayerControl::kZodiac},
                          Case{"", "diver", cKestrunePlayerControl::kDiver},
                          Case{"", "infobot", cKestrunePlayerControl::kInfobot},
                          Case{"zodiac", "zodiac", cKestrunePlayerControl::kZodiac},
                          Case{"zodiac", "diver", cKestrunePlayerControl::kDiver},
                          Case{"diver", "zodiac", cKestrunePlayerControl::kZodiac}}) {
        SCOPED_TRACE(std::string(*c.first ? c.first : "walker") + " then " + c.second);
        figure = Figure();
        figure->controller->SetPosition(5, 0, 20);
        const auto setup = [&](const std::string& kind) {
            return kind == "zodiac" ? zodiac : kind == "diver" ? diver : kind == "infobot" ? " native pc infobot\n" : "";
        };
        auto script = Script("func start\n" + setup(c.first)
                             + " push float 12\n push float 20\n push float 0\n native pc moveto\n"
                               " push string \"board\"\n native pc arrive\n ret\n"
                               "func board\n inc ref hits\n"
                             + setup(c.second) + " ret\n");
        script->Run("start");
        for (int i = 0; i < 800 && script->Variable(1)->intValue == 0; ++i)
            Run(*figure, 1);
        ASSERT_EQ(script->Variable(1)->intValue, 1) << "arrived";
        EXPECT_EQ(figure->controller->typeId, c.type);
        EXPECT_EQ(figure->controller->owner, figure.get());
        EXPECT_GE(RetiredObjectCount(), 1u) << "the old controller waits for the safe point";
        DeleteRetiredObjects();
        Run(*figure, 20);
        EXPECT_EQ(figure->controller->typeId, c.type);
    }
}

// What the figure lets go of plays on its model until it goes: a controller
// replaced (a player setup, run again by every load before the player's
// block is read, gives the walk cycles and then installs the diver's) and
// an object unlinked. Whichever way the model goes before the frame's safe
// point (the block read brings a model of its own, the figure is deleted
// with its scene, or retired and deleted at the safe point), what plays on
// it goes first, at that moment.
TEST_F(CharacterLifetimeTest, WhatPlaysOnAModelGoesBeforeTheModelWhereverThatGoes)
{
    TempDir work;
    const std::string blockPath = (work.path() / "figure").string();
    {
        const int out = _open(blockPath.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        figure->SaveBlock(out, "$pc$");
        _close(out);
    }
    const auto readBlock = [&](cKestruneCharacter& character) {
        const int in = _open(blockPath.c_str(), _O_RDONLY | _O_BINARY);
        SavegameBlockHeader header;
        SavegameReader reader = ReadRestOfFile(in, header);
        _close(in);
        EXPECT_TRUE(character.LoadBlock(reader, header));
    };
    const std::string setup = "func setup\n push string \"walk\"\n push string \"walk2\"\n native pc cycles\n popreg\n"
                              " push string \"walk\"\n native pc diver\n popreg\n ret\n";
    enum class Gone { kBlockRead, kDeleted, kRetired };
    for (const bool unlinked : {false, true}) {
        for (const Gone gone : {Gone::kBlockRead, Gone::kDeleted, Gone::kRetired}) {
            SCOPED_TRACE(std::string(unlinked ? "an unlinked object" : "a replaced controller")
                         + (gone == Gone::kBlockRead ? ", a block read" : gone == Gone::kDeleted ? ", deleted" : ", retired"));
            figure = Figure();
            auto script = Script(setup);
            if (unlinked) {
                figure->LinkObject("lantern", "Bip01 Head", 0, 0, 0, 0, 0, 0);
                Run(*figure, 4);
                figure->UnlinkObject();
            } else {
                script->Run("setup");
                ASSERT_EQ(figure->controller->typeId, cKestrunePlayerControl::kDiver);
                Run(*figure, 4);
            }
            ASSERT_EQ(RetiredObjectCount(), 1u) << "it waits for the safe point";
            if (gone == Gone::kBlockRead) {
                readBlock(*figure);
                EXPECT_EQ(RetiredObjectCount(), 0u) << "gone with the model it played on";
                Run(*figure, 20);
            } else if (gone == Gone::kDeleted) {
                figure.reset();
                EXPECT_EQ(RetiredObjectCount(), 0u) << "gone with the model it played on";
            } else {
                cKestruneCharacter::Retire(figure.release());
                EXPECT_EQ(RetiredObjectCount(), 2u);
            }
            DeleteRetiredObjects();
        }
    }
}

// A replacement default animation given up for a name that does not exist
// leaves the model's own default, not a pointer into the file that goes;
// the next restart of the default (a one-shot's stop, another replacement)
// plays what is still there.
TEST_F(CharacterLifetimeTest, AMissingDefaultAnimationRestoresTheModelsOwn)
{
    granny_animation* const own = figure->model->baseAnimation;
    ASSERT_NE(own, nullptr);
    auto script = Script("func replace\n push string \"idle\"\n native pc setdefault\n ret\n"
                         "func missing\n push string \"nowhere\"\n native pc setdefault\n ret\n"
                         "func nod\n push string \"nod\"\n push int 0\n push string \"\"\n native pc play\n ret\n");
    script->Run("replace");
    ASSERT_NE(figure->model->animation, nullptr);
    EXPECT_EQ(figure->model->baseAnimation, figure->model->animation->grannyAnimation);
    Run(*figure, 4);
    script->Run("missing");
    EXPECT_EQ(figure->model->animation, nullptr);
    EXPECT_EQ(figure->model->baseAnimation, own) << "the model's own default again";
    Run(*figure, 4); // the dropped file is released here
    script->Run("nod");
    Run(*figure, 80); // the nod ends and the default takes over again
    EXPECT_EQ(figure->slot1, nullptr);
    script->Run("missing");
    script->Run("replace");
    Run(*figure, 4);
    EXPECT_EQ(figure->model->baseAnimation, figure->model->animation->grannyAnimation);
}

// What points into a dropped animation file keeps it: a default pointer left
// in the retired file holds it until it points elsewhere.
TEST_F(CharacterLifetimeTest, ARetiredAnimationFileStaysWhileTheDefaultPointsIntoIt)
{
    cKestruneMeshSprite& model = *figure->model;
    auto* const replacement = new cKestruneMeshAnimation(&model, 0);
    replacement->Load("idle");
    granny_animation* const own = model.baseAnimation;
    model.previousBaseAnimation = own;
    model.baseAnimation = replacement->grannyAnimation;
    delete replacement;
    Run(*figure, 2);
    EXPECT_EQ(model.retiredAnimations.count, 1) << "still the default";
    EXPECT_GT(model.baseAnimation->Duration, 0.0f);
    model.baseAnimation = own;
    model.previousBaseAnimation = nullptr;
    Run(*figure, 2);
    EXPECT_EQ(model.retiredAnimations.count, 0);
}

} // namespace
} // namespace vls::test
