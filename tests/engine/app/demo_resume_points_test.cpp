// The demo's scripts, each loaded by its own carrier in the running engine,
// take a resume point exactly where one of their calls ends, as their code
// reads instruction by instruction from its start; and every resume point
// that the running game hands out, as every function of every script runs,
// is one that a load takes.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/app/kestrune_timer.h"
#include "engine/render/kestrune_image.h"
#include "engine/render/kestrune_video.h"
#include "engine/script/kestrune_script.h"
#include "engine/ui/kestrune_dialogue.h"
#include "engine/ui/kestrune_screen_control.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/script/script_savegame.h"
#include "tests/engine/app/demo_savegames.h"
#include "tests/engine/app/demo_scripts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vls::test {
namespace {

// A resume point the running game holds, with what holds it.
struct HeldResume {
    std::string holder;
    const cKestruneScript* script;
    std::string start;
    bool operator<(const HeldResume& other) const
    {
        return std::tie(holder, script, start) < std::tie(other.holder, other.script, other.start);
    }
};

class DemoResumePointsTest : public DemoSavegameTest {
protected:
    // A new game in the harbour it goes to, entered as the main loop does.
    void StartInTheHarbour()
    {
        StartNewGame();
        ASSERT_NE(engine_->pendingScene, nullptr);
        cKestruneScene* const harbour = engine_->pendingScene;
        engine_->pendingScene = nullptr;
        ASSERT_EQ(engine_->SetScene(harbour, 0), 0);
    }

    // Every resume point that something of the game holds now: the line
    // being spoken, the timers (a printed line's wait), the video playing
    // or waiting, the lighter control.
    std::vector<HeldResume> HeldResumePoints() const
    {
        std::vector<HeldResume> held;
        const auto add = [&held](const char* holder, const cKestruneScript* script, const char* start) {
            if (script && start[0] == '#')
                held.push_back({holder, script, start});
        };
        const cKestruneDialogue& dialogue = *engine_->gameplay->dialogue;
        if (dialogue.state == cKestruneDialogue::kLine)
            add("line", dialogue.lineScript.Get(), dialogue.lineResume.GetText());
        const DynArray<ScriptTimer>& timers = engine_->timer->timers;
        for (std::int32_t i = 0; i < timers.count; ++i)
            add("timer", timers.data[i].script.Get(), timers.data[i].functionName.GetText());
        for (const cKestruneVideo* video : {engine_->video, engine_->queuedVideo})
            if (video && video->image)
                add("video", video->image->endCallbackScript.Get(), video->image->endCallbackName.GetText());
        auto* const control = static_cast<cKestruneScreenControl*>(engine_->gameplay->screenControl);
        if (const auto* const lighter = dynamic_cast<const cKestruneLighterControl*>(control))
            add("lighter", lighter->script.Get(), lighter->resume.GetText());
        return held;
    }

    // The video a run started ends unseen, so that the next run may start
    // a video or a screen control again.
    void DropVideo()
    {
        cKestruneVideo* const video = engine_->video ? engine_->video : engine_->queuedVideo;
        if (!video)
            return;
        if (video->image)
            video->image->endCallbackScript = nullptr;
        engine_->video = engine_->queuedVideo = nullptr;
        engine_->Members().DeleteVideo(video);
    }
};

TEST_F(DemoResumePointsTest, EveryScriptTakesAResumePointExactlyWhereACallEnds)
{
    StartNewGame();
    const DemoScripts scripts(*engine_);
    std::set<std::string> kinds;
    for (const DemoScripts::Entry& entry : scripts.entries) {
        SCOPED_TRACE(entry.what);
        ASSERT_NE(entry.script, nullptr);
        kinds.insert(entry.kind);
        const std::vector<std::uint32_t> ends = CallEndsInCodeOrder(*entry.script);
        EXPECT_FALSE(ends.empty());
        const std::set<std::uint32_t> callEnds(ends.begin(), ends.end());
        std::vector<std::uint32_t> disagree;
        for (std::uint32_t offset = 0; offset <= entry.script->codeSize + 1; ++offset) {
            const std::string start = "#" + std::to_string(offset);
            if (ScriptStartFits(start.c_str(), *entry.script) != (callEnds.count(offset) > 0))
                disagree.push_back(offset);
        }
        EXPECT_EQ(disagree, std::vector<std::uint32_t>{}) << "offsets where the two readings disagree";
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"project", "scene", "dialogue", "item"})) << "every kind of script";
}

// Every function of every script runs twice, once with no dialogue (a
// printed line is spoken) and once while a dialogue offers its options (a
// printed line waits on a timer instead).
TEST_F(DemoResumePointsTest, EveryResumePointTheRunningGameHandsOutIsOneALoadTakes)
{
    StartInTheHarbour();
    const DemoScripts scripts(*engine_);
    cKestruneGameplay& gameplay = *engine_->gameplay;
    cKestruneDialogue& dialogue = *gameplay.dialogue;
    std::set<HeldResume> seen;
    for (const DemoScripts::Entry& entry : scripts.entries) {
        for (std::int32_t f = 0; f < entry.script->functions.count; ++f) {
            const std::string function = entry.script->functions.data[f].name;
            for (const bool choosing : {false, true}) {
                SCOPED_TRACE(entry.what + " " + function + (choosing ? " while options are offered" : ""));
                dialogue.Reset();
                dialogue.state = choosing ? cKestruneDialogue::kChoosing : cKestruneDialogue::kIdle;
                dialogue.printed = 0;
                gameplay.gameState = cKestruneGameplay::kInputEnabled | cKestruneGameplay::kFloorWalks
                    | cKestruneGameplay::kBarMayOpen;
                entry.script->Run(function.c_str());
                for (const HeldResume& held : HeldResumePoints()) {
                    EXPECT_TRUE(ScriptStartFits(held.start.c_str(), *held.script))
                        << held.holder << " holds " << held.start;
                    seen.insert(held);
                }
                DropVideo();
            }
        }
    }
    std::map<std::string, int> holders;
    for (const HeldResume& held : seen)
        ++holders[held.holder];
    // The lighter is opened only on the door the mouse is over; the ui
    // tests judge its resume point.
    for (const char* holder : {"line", "timer", "video"})
        EXPECT_GT(holders[holder], 0) << "no " << holder << " held a resume point";
}

} // namespace
} // namespace vls::test
