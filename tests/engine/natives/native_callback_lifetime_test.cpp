// Every registered native, called from inside every kind of callback the
// engine runs scripts from: a walk's arrival, a one-shot animation's end, a
// room timer, a screen control's input step, a sound's end and the end of a
// dialogue line. Each callback goes on with its own object after the script
// returns, and the frame goes on with the rest; what a native lets go of
// must last until the frame's safe point. The rows come from the native
// table itself, so a native added later is called here too. On the
// sanitizer build a use of what was freed ends the test.

#include "engine/audio/kestrune_sound.h"
#include "engine/base/retired_objects.h"
#include "engine/natives/engine_natives.h"
#include "engine/natives/native_host.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_video.h"
#include "engine/script/script_call_frame.h"
#include "engine/ui/kestrune_dialogue.h"
#include "engine/ui/kestrune_screen_control.h"
#include "engine/world/kestrune_object_handle.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/kestrune_scene.h"
#include "platform/fmod/null_output.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/engine/world/model_world_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace vls::test {
namespace {

// Room timers as the engine's timer keeps them: fired by the frame.
class TimerNatives : public cKestruneNullNativeHost {
public:
    TimerNatives() { SetNativeHost(this); }
    ~TimerNatives() override { SetNativeHost(nullptr); }
    void AddRoomTimer(cKestruneScript* script, const char* function, float seconds) override
    {
        timers.push_back({script, function, seconds});
    }
    // As the engine's queue: an opened video joined the video queue already.
    void QueueVideo(cKestruneVideo* video) override
    {
        for (cKestruneVideo* queued = VideoHost().QueuedVideo(); queued; queued = queued->next)
            if (queued == video)
                return;
        delete video;
    }
    struct Timer {
        cScriptRef script;
        std::string function;
        float seconds;
    };
    std::vector<Timer> timers;
};

// The row under way: the native that the callbacks call, and what the
// natives are called on.
struct Row {
    std::string native;
    ObjectHandle character = kNoObject;
    ObjectHandle object = kNoObject;
    int calls = 0;
};
Row* g_row = nullptr;

// Values that read as something real whatever view a native takes: the text
// names an animation, a model, a sound or a picture of the data folder, the
// numbers are small, the object is the player.
std::vector<ScriptValue> Arguments(const char* text, std::int32_t number, float real, ObjectHandle object)
{
    ScriptValue value = ScriptValue::String(text);
    value.intValue = number;
    value.floatValue = real;
    value.boolValue = number != 0;
    value.object = object;
    return std::vector<ScriptValue>(8, value);
}

// test__Sweep: the callback's body. Calls the row's native with each set of
// arguments, on the object its class acts on, for the calling script.
std::int32_t Sweep(ScriptCallFrame* caller)
{
    Row& row = *g_row;
    const ScriptNative native = FindScriptNative(row.native.c_str());
    const ObjectHandle self = row.native.rfind("cCharacter__", 0) == 0 ? row.character
        : row.native.rfind("cObject__", 0) == 0                      ? row.object
                                                                      : kNoObject;
    for (const std::vector<ScriptValue>& arguments :
         {Arguments("nod", 0, 0.0f, row.character), Arguments("wave", 1, 1.0f, row.character),
          Arguments("figure", 2, 0.5f, row.character), Arguments("hum", 0, 3.0f, kNoObject)}) {
        ScriptCallFrame frame;
        frame.script = caller->script;
        frame.object = self;
        for (const ScriptValue& argument : arguments)
            frame.arguments.Add(argument);
        native(&frame);
    }
    ++row.calls;
    return 0;
}

class NativeCallbackLifetime : public ModelWorldTest {
public:
    void SetUp() override
    {
        RegisterEngineNatives();
        RegisterScriptNative("test__Sweep", Sweep);
        AddLayer(scene, LayerBuilder().Rect(0, 0, 40, 40));
        data.Add("font1", TestFontBytes());
        data.Add("font2", TestFontBytes());
        data.Add("tick.wav", tools::WriteWav(tools::MakeSine(44100, 1, 441, 0.05, 8000)));
        data.Add("figure.image", ImageBytes(Solid(8, 8, 0xFF808080)));
        StartWorld();
        fonts->Load();
        scene.hotspots.Add(new cKestruneHotspot());
        gameplay = std::make_unique<cKestruneGameplay>();
        gameplay->gameState = 0x207;
        gameplay->dialogue = &dialogue;
    }
    void TearDown() override
    {
        EndRow();
        gameplay->dialogue = nullptr;
        gameplay.reset();
        DeleteRetiredObjects();
        UnregisterScriptNative("test__Sweep");
    }

    // One frame in the engine's order: timers, the figures' updates, the
    // input step (the screen control, the dialogue), the sound's update,
    // then the safe point.
    void EngineFrame()
    {
        Frame(50);
        ui.now = clock.now;
        fmod::NullOutputAdvance(44100 / 20);
        std::vector<TimerNatives::Timer> due;
        due.swap(natives.timers);
        for (TimerNatives::Timer& timer : due)
            if (cKestruneScript* const script = timer.script.Get())
                script->Run(timer.function.c_str());
        if (gameplay->playerCharacter)
            gameplay->playerCharacter->UpdateAnimation();
        for (std::int32_t i = 0; i < scene.characters.count; ++i)
            scene.characters.data[i]->UpdateAnimation();
        if (auto* const control = static_cast<cKestruneScreenControl*>(gameplay->screenControl)) {
            control->Input();
            if (auto* const current = static_cast<cKestruneScreenControl*>(gameplay->screenControl); current->done) {
                delete current;
                gameplay->screenControl = nullptr;
            }
        }
        dialogue.Update();
        sound->Update();
        DeleteRetiredObjects();
    }

    // A fresh player on the water's floor, an object of the scene's hotspot,
    // and the row's script: its callback sweeps the row's native.
    void StartRow(const std::string& native)
    {
        row = Row{native};
        g_row = &row;
        // A room's sounds, as its entry sets them up (leaving took the last).
        sound->SetupSound(0, "hum", kSound3D | kSoundLoop);
        sound->SetupSound(1, "hum", 0);
        sound->SetupSound(2, "tick", 0);
        auto* const player = new cKestruneCharacter();
        player->model->Load("figure");
        player->visible = 1;
        player->StartIdleTimer();
        player->controller->SetPosition(5, 0, 20);
        gameplay->playerCharacter = player;
        row.character = player->Handle();
        row.object = scene.CreateObjectHandle()->Handle();
        script = LoadScript("var pc object class cCharacter\n callsite sweep test__Sweep 0 int\n"
                            "callsite say cCharacter__Say 2 int\n"
                            "func cb\n native - sweep\n popreg\n ret\n"
                            "func talk\n push string \"hello there\"\n push string \"\"\n native pc say\n popreg\n"
                            " native - sweep\n popreg\n ret\n");
        script->Variable(0)->object = player->Handle();
    }

    // What the row left goes as a scene change would take it.
    void EndRow()
    {
        cKestruneCharacter::Retire(gameplay->playerCharacter);
        gameplay->playerCharacter = nullptr;
        RetireForDeletion(static_cast<cKestruneScreenControl*>(gameplay->screenControl));
        gameplay->screenControl = nullptr;
        dialogue.ClearLines();
        sound->StopSounds();
        sound->PurgeStopped();
        natives.timers.clear();
        for (cKestruneVideo** video : {&VideoHost().CurrentVideo(), &VideoHost().QueuedVideo()})
            while (cKestruneVideo* const first = *video) {
                *video = first->next;
                delete first;
            }
        for (std::int32_t i = 0; i < scene.characters.count; ++i)
            cKestruneCharacter::Retire(scene.characters.data[i]);
        scene.characters.count = 0;
        DeleteRetiredObjects();
        script.reset();
        g_row = nullptr;
    }

    cKestruneCharacter& Player() { return *gameplay->playerCharacter; }
    cKestruneSound& Sound() { return *sound; }

    FakeUiHost ui;
    TimerNatives natives;
    cKestruneDialogue dialogue;
    std::unique_ptr<cKestruneGameplay> gameplay;
    std::unique_ptr<cKestruneScript> script;
    Row row;
};

TEST_F(NativeCallbackLifetime, EveryNativeRunsFromEveryKindOfCallback)
{
    struct Kind {
        const char* name;
        std::function<void(NativeCallbackLifetime&)> arm;
    };
    const std::vector<Kind> kinds = {
        {"arrival",
         [](NativeCallbackLifetime& t) {
             t.Player().controller->WalkTo(8, 0, 20, 1, 0);
             t.Player().controller->SetArrivalEvent(t.script.get(), "cb", nullptr);
         }},
        {"animation end",
         [](NativeCallbackLifetime& t) {
             t.Player().PlaySlot1("nod", 0);
             t.Player().slot1EventName = "cb";
             t.Player().slot1EventScript = t.script.get();
         }},
        {"timer", [](NativeCallbackLifetime& t) { t.natives.AddRoomTimer(t.script.get(), "cb", 0.1f); }},
        {"screen control input",
         [](NativeCallbackLifetime& t) {
             t.gameplay->screenControl = new cKestruneDiaryControl("diary", 1, t.script.get(), "cb");
             t.gameplay->mouseX = 10;
             t.gameplay->mouseY = 10;
             t.gameplay->leftEvent = 1;
         }},
        {"sound end", [](NativeCallbackLifetime& t) { t.Sound().PlaySound(2, 1.0f, 0.0f, t.script.get(), "cb", 0); }},
        {"dialogue line end", [](NativeCallbackLifetime& t) { t.script->Run("talk"); }},
    };
    const std::vector<std::string> names = RegisteredScriptNativeNames();
    ASSERT_GT(names.size(), 100u);
    int rows = 0;
    for (const std::string& native : names) {
        if (native.rfind("test__", 0) == 0)
            continue;
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(native + " from a " + kind.name);
            StartRow(native);
            kind.arm(*this);
            // Until the callback ran, then on for a while: what the native
            // set going runs, and the callback's owner goes on.
            int after = 0;
            for (int frame = 0; frame < 200 && after < 10; ++frame) {
                EngineFrame();
                if (row.calls > 0)
                    ++after;
            }
            EXPECT_GE(row.calls, 1) << "the callback ran";
            EndRow();
            ++rows;
        }
    }
    RecordProperty("rows", rows);
    std::printf("%d rows: %zu natives from %zu kinds of callback\n", rows, names.size() - 1, kinds.size());
}

} // namespace
} // namespace vls::test
