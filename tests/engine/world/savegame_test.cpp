/*
 * Tests the savegame round trip through cKestruneGameplay's SaveGame and LoadGame. A fake world
 * host supplies the current scene, and a fake savegame host keeps every other owner's state as raw
 * bytes. Each test starts inside the restored "room" scene, after the fixture moves into a
 * temporary folder, packs the scene archives there and loads the project script. FillGame puts a
 * value into every kind of block. The tests check byte-identical re-saves, loading only from the
 * checked bytes, refusal of damaged files with the game unchanged and one non-fatal report, and
 * that a failed write keeps the old save.
 */
#include "engine/audio/sound_block.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_particles.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_call_frame.h"
#include "engine/script/script_savegame.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/savegame_file.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/savegame_host.h"
#include "engine/world/savegame_payloads.h"
#include "engine/world/world_host.h"
#include "platform/crt/crt_io.h"
#include "tests/engine/world/world_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_builder.h"
#include "tools/scene_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace vls::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Points at the running fixture's call log between its constructor and destructor. DeletePlayer
// checks it for null, while MarkNative assumes it is set.
std::vector<std::string>* g_calls = nullptr;

// Bound to "test__Mark": logs its first string argument, so the scripts' marks show up in the
// order of calls.
std::int32_t MarkNative(ScriptCallFrame* frame)
{
    g_calls->push_back(std::string("script ") + frame->Argument(0).GetText());
    return 0;
}

// A sprite-system payload with its light count and that many lights.
Bytes SpritesPayload(std::int32_t lights)
{
    // Makes the fixed part plus one kLightRecordSize record per light, and writes the count 8
    // bytes before the fixed part's end, where the payload checks read it.
    Bytes payload(cKestruneSprites::kBlockFixedSize + lights * kLightRecordSize, 0);
    std::memcpy(payload.data() + cKestruneSprites::kBlockFixedSize - 8, &lights, 4);
    return payload;
}

// A character's payload with no idle entries and no animation slots, whose
// controller is the robot's (its "PCR" block is empty).
Bytes RobotPayload()
{
    Bytes payload(cKestruneCharacter::kPayloadSize, 0);
    const std::int32_t kind = cKestrunePlayerControl::kInfobot;
    // Byte 144 holds the controller kind. kInfobot makes the character's controller block the
    // empty PCtrlInfobot one that FakeOwners writes after it.
    std::memcpy(payload.data() + 144, &kind, 4);
    return payload;
}

// The current scene, for the scene's and the writer's questions.
class SceneWorldHost : public cKestruneNullWorldHost {
public:
    // Registers itself as the world host for exactly its own lifetime.
    SceneWorldHost() { SetWorldHost(this); }
    ~SceneWorldHost() override { SetWorldHost(nullptr); }
    cKestruneScene* CurrentScene() override { return scene; }
    void DeletePlayer() override
    {
        if (g_calls)
            g_calls->push_back("delete player");
    }
    cKestruneScene* scene = nullptr;
};

// The first payload byte by which an owner that decodes its own block finds
// it undecodable, or finds a value the running game lacks.
constexpr std::uint8_t kUndecodable = 0xEE;
constexpr std::uint8_t kUnknownValue = 0xEF;

// The timers' bytes are laid out as the timers' block: 136-byte records of a
// start name, 64 unused bytes, the script's identity and the time left.
struct HeldBytes : SavedOwnerState {
    static constexpr std::size_t kTimerRecord = 136;

    void AddStarts(std::vector<SavedStart>& starts) const override
    {
        // Only the timers owner yields starts. Records are taken in 136-byte steps, and a trailing
        // part shorter than a record is skipped. For FillGame's record this gives one start: the
        // project script's identity with the name "#12".
        for (std::size_t at = 0; timers && at + kTimerRecord <= bytes.size(); at += kTimerRecord) {
            const char* const name = reinterpret_cast<const char*>(bytes.data() + at);
            std::uint32_t script = 0;
            std::memcpy(&script, bytes.data() + at + 128, 4);
            // The name is read up to the first zero byte or 64 bytes, so a name filling its field
            // still reads correctly.
            starts.push_back({script, std::string(name, strnlen(name, 64))});
        }
    }
    Bytes bytes;
    bool timers = false;
};

// Every owner but the scene keeps its state as bytes; the player's block
// carries two nested blocks, as a character's does.
class FakeOwners : public cKestruneNullSavegameHost {
public:
    // Registers as the savegame host now and unregisters in the destructor, so the host lives
    // exactly as long as the fixture member.
    explicit FakeOwners(SceneWorldHost& world) : world_(world) { SetSavegameHost(this); }
    ~FakeOwners() override { SetSavegameHost(nullptr); }

    void SaveBlock(SavegameOwner owner, int file) override
    {
        // The scene writes its own block through the real scene object; with no scene, nothing is
        // written.
        if (owner == SavegameOwner::Scene) {
            if (world_.scene)
                world_.scene->SaveBlock(file);
            return;
        }
        const auto found = state.find(owner);
        // An owner with no bytes set in state writes no block at all.
        if (found == state.end())
            return;
        Write(file, SavegameOwnerTag(owner), found->second);
        // The player block is followed by a kBlockSize MSP of bytes set to 3 and an empty infobot
        // PCR. The PCR matches the controller kind RobotPayload records.
        if (owner == SavegameOwner::Player) {
            Write(file, "MSP", Bytes(cKestruneMeshSprite::kBlockSize, 3));
            WriteNamed(file, "PCR", "PCtrlInfobot", {});
        }
        if (failAfter == owner)
            _write(file, "\x01\x02", 2); // bytes no block accounts for: a torn write
    }
    void RestoreOwner(SavegameOwner owner, const SavedOwners& owners) override
    {
        SavegameBlockHeader header;
        // Each owner reads from the block already checked and held in owners, not from the file on
        // disk, as the test that replaces the file depends on.
        SavegameReader file = ReaderOf(SavedOwnerBlock(owners, owner), header);
        if (owner == SavegameOwner::Scene) {
            world_.scene->LoadBlock(file, header);
            return;
        }
        loaded[owner] = Read(file, header);
        // Read returns the current payload and leaves header on the next block. For the player,
        // this loop takes each following MSP or PCR block and records it as tag and size, for
        // example "MSP:204" and "PCR:0".
        while (owner == SavegameOwner::Player && (Is(header, "MSP") || Is(header, "PCR"))) {
            const std::string tag = header.tag;
            nested.push_back(tag + ":" + std::to_string(Read(file, header).size()));
        }
    }
    std::unique_ptr<SavedOwnerState> DecodeBlock(SavegameOwner owner, const SavedBlock& block, std::string& why) override
    {
        // The owner's payload is copied whole. A first byte of kUndecodable makes decoding fail
        // with a reason, which the damaged-file test expects to abort the load.
        auto held = std::make_unique<HeldBytes>();
        held->timers = owner == SavegameOwner::Timers;
        held->bytes.assign(block.payload, block.payload + block.header.length);
        if (!held->bytes.empty() && held->bytes[0] == kUndecodable) {
            why = "undecodable";
            return nullptr;
        }
        return held;
    }
    bool CheckBlock(SavegameOwner, SavedOwnerState& state, std::string& why) override
    {
        const Bytes& bytes = static_cast<HeldBytes&>(state).bytes;
        if (!bytes.empty() && bytes[0] == kUnknownValue) {
            why = "unknown value";
            return false;
        }
        return true;
    }
    void ApplyBlock(SavegameOwner owner, SavedOwnerState& state) override
    {
        // Applying only stores the bytes in loaded, which the round-trip test then feeds back into
        // state to save again.
        loaded[owner] = static_cast<HeldBytes&>(state).bytes;
    }
    std::uint32_t EffectCount() override { return static_cast<std::uint32_t>(effects.size()); }
    void SaveEffects(int file) override
    {
        for (const auto& [name, payload] : effects)
            WriteNamed(file, "PAR", name, payload);
    }
    void RestoreEffect(const SavedPart<EffectBlock>& effect) override
    {
        SavegameBlockHeader header;
        SavegameReader file = ReaderOf(effect, header);
        const std::string name = header.name;
        loadedEffects.emplace_back(name, Read(file, header));
    }
    cKestruneScene* PrepareScene(const char* fileName) override
    {
        // whilePreparing lets a test act after the file was checked, before any part of it is
        // used.
        if (whilePreparing)
            whilePreparing();
        return cKestruneNullSavegameHost::PrepareScene(fileName);
    }
    void EnterRestoredScene(cKestruneScene* scene) override
    {
        // The log names the room to show the order of calls. The old scene is then freed and
        // replaced before the restored one is entered.
        g_calls->push_back("enter restored " + std::string(scene->RoomName()));
        delete world_.scene;
        world_.scene = scene;
        scene->Enter(1);
    }
    const char* PreviousSceneName() override { return previous.c_str(); }
    void SetPreviousSceneName(const char* name) override { previous = name; }

    // Runs after the file was checked and before anything of it is used.
    std::function<void()> whilePreparing;
    std::map<SavegameOwner, Bytes> state;
    std::map<SavegameOwner, Bytes> loaded;
    std::vector<std::pair<std::string, Bytes>> effects;
    std::vector<std::pair<std::string, Bytes>> loadedEffects;
    std::vector<std::string> nested;
    std::string previous;
    // -1 matches no owner, so no torn write happens unless a test sets an owner here.
    SavegameOwner failAfter = static_cast<SavegameOwner>(-1);

private:
    // Compares four bytes, the three tag letters and the zero after them, so a longer tag does not
    // match.
    static bool Is(const SavegameBlockHeader& header, const char* tag) { return std::strncmp(header.tag, tag, 4) == 0; }
    static void Write(int file, const char* tag, const Bytes& payload) { WriteNamed(file, tag, "", payload); }
    static void WriteNamed(int file, const char* tag, const std::string& name, const Bytes& payload)
    {
        WriteSavegameBlockHeader(file, tag, name.c_str(), static_cast<std::uint32_t>(payload.size()));
        _write(file, payload.data(), static_cast<unsigned>(payload.size()));
    }
    static Bytes Read(SavegameReader& file, SavegameBlockHeader& header)
    {
        const Bytes payload = file.Rest();
        file.NextHeader(header);
        return payload;
    }
    SceneWorldHost& world_;
};

// The project's variables 0 to 4 are score, title, two both named twin, and an object. pc_hero
// calls the mark native with "pc", which the load's log expects as "script pc".
const char* const kProject =
    "callsite mark test__Mark 1 int\n"
    "var score int\n var title string\n var twin int\n var twin int\n var thing object class cObject\n"
    "func pc_hero\n push string \"pc\"\n native - mark\n popreg\n ret\n"
    "func initiate\n ret\n";

const char* const kSceneScript =
    "callsite mark test__Mark 1 int\n var visits int\n var door object class cObject\n"
    "func on_enter\n push string \"enter\"\n native - mark\n ret\n";

class SavegameTest : public WorldTest {
protected:
    // The working folder becomes the temporary folder first, so the packed archives and every
    // relative save path resolve there.
    SavegameTest() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(work_.path());
        g_calls = &calls;
        RegisterScriptNative("test__Mark", MarkNative);
        // Both rooms are packed before files_ is made, so "room" and "harbour" can be prepared as
        // scenes.
        Pack({"room", "harbour"});
        gameplay.projectScript = LoadScript(kProject).release();
        gameplay.playerSetup = "hero";
        // The fixture starts inside "room", and the log is cleared so each test sees only its own
        // calls.
        owners.EnterRestoredScene(owners.PrepareScene("room"));
        calls.clear();
    }
    ~SavegameTest() override
    {
        // world.scene is set by EnterRestoredScene, which frees each earlier scene, so only the
        // last one is freed here.
        delete world.scene;
        g_calls = nullptr;
        std::filesystem::current_path(previous_);
    }

    void Pack(const std::vector<std::string>& rooms)
    {
        tools::ArchiveBuilder builder;
        for (const std::string& room : rooms) {
            tools::SceneDescription description;
            description.name = room;
            description.script = tools::AssembleScriptBytes(kSceneScript);
            builder.Add(room + ".scene", tools::WriteSceneResource(description));
        }
        ASSERT_TRUE(builder.Write(work_.path()));
        files_ = std::make_unique<cKestruneFileSystem>();
    }

    // A game holding every kind of block.
    void FillGame()
    {
        cKestruneScript& project = *gameplay.projectScript;
        project.Run("pc_hero"); // as the game's start does; a load runs it again
        project.Variable(0)->intValue = 42;
        project.Variable(1)->SetText(std::string(64, 'x').c_str()); // fills its field: stored without a NUL
        // The suspended project script is left with two values on its stack, so the load has to
        // bring back both the stack and the suspension.
        project.Push(ScriptValue::Integer(7));
        project.Push(ScriptValue::String("waiting"));
        project.suspendCount = 1;
        ScriptValue global = ScriptValue::Integer(5);
        global.name = "tide";
        global.globalName = "g_tide";
        // A single global, so after a load the count of 1 and the value 5 under g_tide can both be
        // checked.
        globals.StoreGlobal(global);
        world.scene->saveName = "The Harbour";
        world.scene->script->Variable(0)->intValue = 3;
        gameplay.gameState = 0x207;
        gameplay.gameState2 = 9;
        owners.previous = "market";
        SoundBlock sound;
        sound.musicName = "theme";
        owners.state[SavegameOwner::Sound] = WriteSoundBlock(sound);
        owners.state[SavegameOwner::Player] = RobotPayload(); // no idle entries
        owners.state[SavegameOwner::Dialogue] = {0}; // no records
        owners.state[SavegameOwner::Messenger] = Bytes(196, 2);
        owners.state[SavegameOwner::Inventory] = {1, 0, 3}; // one item shown, none pushed
        owners.state[SavegameOwner::Sprites] = SpritesPayload(1);
        // The suspended project script's resume point, held by a timer:
        // where the call of pc_hero ends, after its 5-byte push.
        Bytes timer(HeldBytes::kTimerRecord, 0);
        std::memcpy(timer.data(), "#12", 3);
        const std::uint32_t identity = project.SaveIdentity();
        std::memcpy(timer.data() + 128, &identity, 4);
        owners.state[SavegameOwner::Timers] = timer;
        Bytes fountain(kFountainSize, 6);
        // The fountain is filled with 6s, but the upper three bytes of its particle count are
        // cleared so the count stays small rather than exceeding the particle limit.
        fountain[kParticleCountOffset + 1] = fountain[kParticleCountOffset + 2] = fountain[kParticleCountOffset + 3] = 0;
        // Two effects: a Fountain of the decoded size and a one-byte Smoke, a kind with no size
        // rule.
        owners.effects = {{"Fountain", fountain}, {"Smoke", {7}}};
    }

    std::filesystem::path Path(const std::string& name) const { return work_.path() / name; }

    // The saving time differs between two saves; everything else must not.
    static Bytes WithoutTime(Bytes bytes)
    {
        // The 16 bytes at offset 144, the start of the payload at kInfPayload, hold the saving
        // time and are zeroed before files are compared.
        std::fill(bytes.begin() + 144, bytes.begin() + 160, 0);
        return bytes;
    }

    static constexpr std::size_t kFountainSize = 28;
    std::vector<std::string> calls;
    ScopedConfig config_;
    TempDir work_;
    std::filesystem::path previous_;
    std::unique_ptr<cKestruneFileSystem> files_;
    SceneWorldHost world;
    FakeOwners owners{world};
    cKestruneGameplay gameplay;
};

TEST_F(SavegameTest, WriteReadWriteGivesTheSameBytes)
{
    FillGame();
    // The identities are read before saving, so the load has to restore these exact values rather
    // than hand out new ones.
    const std::uint32_t projectIdentity = gameplay.projectScript->SaveIdentity();
    const std::uint32_t sceneIdentity = world.scene->script->SaveIdentity();
    ASSERT_TRUE(gameplay.SaveGame(Path("first").string().c_str()));
    const Bytes first = ReadFileBytes(Path("first"));

    // Another game: a fresh project script and scene, other globals.
    delete gameplay.projectScript;
    gameplay.projectScript = LoadScript(kProject).release();
    gameplay.gameState = 0;
    globals.Clear();
    owners.state.clear();
    owners.effects.clear();
    calls.clear();

    ASSERT_EQ(gameplay.LoadGame(Path("first").string().c_str()), 0);
    // The load enters the saved scene, deletes the player and then runs pc_hero again, in exactly
    // that order.
    EXPECT_EQ(calls, (std::vector<std::string>{"enter restored room", "delete player", "script pc"}));
    EXPECT_EQ(gameplay.projectScript->SaveIdentity(), projectIdentity);
    EXPECT_EQ(world.scene->script->SaveIdentity(), sceneIdentity);
    EXPECT_EQ(gameplay.projectScript->Variable(0)->intValue, 42);
    EXPECT_EQ(std::string(gameplay.projectScript->Variable(1)->GetText()), std::string(64, 'x'));
    EXPECT_EQ(world.scene->script->Variable(0)->intValue, 3);
    EXPECT_STREQ(world.scene->saveName.GetText(), "The Harbour");
    EXPECT_EQ(gameplay.gameState, 0x207u);
    EXPECT_EQ(gameplay.gameState2, 9u);
    EXPECT_EQ(owners.previous, "market");
    ASSERT_EQ(globals.Count(), 1);
    EXPECT_EQ(globals.FetchGlobal("g_tide", kScriptInteger).intValue, 5);
    // The player's nested blocks come back in order: the 204-byte model and the empty infobot
    // controller.
    EXPECT_EQ(owners.nested, (std::vector<std::string>{"MSP:204", "PCR:0"}));
    ASSERT_EQ(owners.loadedEffects.size(), 2u);
    EXPECT_EQ(owners.loadedEffects[1].first, "Smoke");
    EXPECT_EQ(gameplay.projectScript->suspendCount, 1);
    // The top of the stack is the last value pushed. It is pushed back so that the re-save sees
    // the stack as it was saved.
    EXPECT_STREQ(gameplay.projectScript->Pop().GetText(), "waiting") << "the stack comes back as it was";
    gameplay.projectScript->Push(ScriptValue::String("waiting"));

    // Saving again from what was loaded must reproduce the first file byte for byte, apart from
    // the time.
    owners.state = owners.loaded;
    owners.effects = owners.loadedEffects;
    ASSERT_TRUE(gameplay.SaveGame(Path("second").string().c_str()));
    const Bytes second = WithoutTime(ReadFileBytes(Path("second")));
    const Bytes expected = WithoutTime(first);
    ASSERT_EQ(second.size(), expected.size());
    const auto differ = std::mismatch(second.begin(), second.end(), expected.begin());
    // On a mismatch, the offset of the first differing byte is printed.
    EXPECT_EQ(differ.first, second.end()) << "first difference at byte " << (differ.first - second.begin());
}

// Another engine saving over the file while this one loads it changes
// nothing of the load: every block comes from the bytes that were checked.
TEST_F(SavegameTest, AFileReplacedDuringTheLoadDoesNotMixTwoGames)
{
    FillGame();
    ASSERT_TRUE(gameplay.SaveGame(Path("first").string().c_str()));
    const Bytes first = ReadFileBytes(Path("first"));
    // The other save differs in its inventory and has no globals, so either of them would show if
    // the wrong bytes were used.
    owners.state[SavegameOwner::Inventory] = {2, 0, 4, 5};
    globals.Clear();
    ASSERT_TRUE(gameplay.SaveGame(Path("other").string().c_str()));
    const Bytes other = ReadFileBytes(Path("other"));
    // The callback overwrites the file after the check, yet the load must still use the first
    // file's globals and inventory.
    owners.whilePreparing = [&] { WriteFileBytes(Path("first"), other); };

    ASSERT_EQ(gameplay.LoadGame(Path("first").string().c_str()), 0);
    EXPECT_EQ(globals.Count(), 1) << "the globals of the checked file";
    EXPECT_EQ(owners.loaded[SavegameOwner::Inventory], (Bytes{1, 0, 3})) << "and its inventory";
    EXPECT_EQ(ReadFileBytes(Path("first")), other) << "the file was replaced during the load";
}

TEST_F(SavegameTest, ScriptRecordsBindByExactNameAndLeaveObjectsAlone)
{
    cKestruneScript& project = *gameplay.projectScript;
    ScriptBlock block = CaptureScriptBlock(project);
    // Variables 2 and 3 share the name "twin", so each record binds to both, and the later value 9
    // is what both end up with.
    block.variables[2].intValue = 8; // the first "twin"
    block.variables[3].intValue = 9; // the second: the later record wins for both
    block.variables[4].intValue = 1;
    // The record claims to be an object with value 1; restoring must leave the live object handle
    // 77 in place.
    block.variables[4].type = kScriptObject;
    project.Variable(4)->object = 77;
    ScriptValue stranger = ScriptValue::Integer(5);
    // Differs from "score" only in case, so this record binds to nothing and score keeps its 0.
    stranger.name = "SCORE";
    block.variables.push_back(stranger);
    ScriptBlock read;
    const Bytes payload = WriteScriptBlock(block);
    ASSERT_TRUE(ReadScriptBlock(payload.data(), payload.size(), read));
    RestoreScriptBlock(read, project);
    EXPECT_EQ(project.Variable(2)->intValue, 9);
    EXPECT_EQ(project.Variable(3)->intValue, 9);
    EXPECT_EQ(project.Variable(4)->object, 77u);
    EXPECT_EQ(project.Variable(0)->intValue, 0) << "names match exactly";
}

TEST_F(SavegameTest, ARestoredIdentityStaysUnique)
{
    auto other = LoadScript(kSceneScript);
    auto restored = LoadScript(kSceneScript);
    // Adopting another script's identity must not leave two live scripts sharing it, and a script
    // loaded later must get neither identity.
    restored->AdoptSaveIdentity(other->SaveIdentity());
    EXPECT_NE(other->SaveIdentity(), restored->SaveIdentity());
    auto later = LoadScript(kSceneScript);
    EXPECT_NE(later->SaveIdentity(), restored->SaveIdentity());
    EXPECT_NE(later->SaveIdentity(), other->SaveIdentity());
}

// Offsets into the file FillGame saves.
constexpr std::size_t kInf = 72;
// kInfPayload is 72 bytes past kInf, and kProjectScr adds 288 + 240 more to reach the project
// script's SCR header in the file FillGame saves.
constexpr std::size_t kInfPayload = kInf + 72;
constexpr std::size_t kProjectScr = kInfPayload + 288 + 240;

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Returns the first offset where all 4 bytes match, the tag's zero byte included, or npos; a match
// inside a payload also counts.
std::size_t FindTag(const Bytes& bytes, const char* tag)
{
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, tag, 4) == 0)
            return i;
    return std::string::npos;
}

TEST_F(SavegameTest, DamagedSavegamesAreRefusedWithTheGameIntact)
{
    FillGame();
    ASSERT_TRUE(gameplay.SaveGame(Path("good").string().c_str()));
    const Bytes good = ReadFileBytes(Path("good"));
    // The scene script's block is found through its "$scene$" name, which starts 4 bytes after the
    // tag, and it must then read as an SCR block.
    const std::size_t sceneScr = FindTag(good, "$scene$") - 4;
    ASSERT_EQ(std::memcmp(good.data() + sceneScr, "SCR", 4), 0);
    const std::size_t par = FindTag(good, "PAR");
    const std::size_t scn = FindTag(good, "SCN");
    const std::size_t end = FindTag(good, "END");

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Offsets add 72 to pass a block header, and offset 68 is a header's length field. For
    // example, kInf + 68 set to 0xFFFFFFF0 makes the INF block longer than the whole file.
    const std::vector<Case> cases = {
        {"empty file", [](Bytes& b) { b.clear(); }},
        {"first tag", [](Bytes& b) { b[0] = 'X'; }},
        {"tag without NUL", [](Bytes& b) { b[kInf + 3] = 'F'; }},
        {"global count past the block", [](Bytes& b) { PutU32(b, kInfPayload + 272, 1000000); }},
        {"block longer than the file", [](Bytes& b) { PutU32(b, kInf + 68, 0xFFFFFFF0u); }},
        {"stack deeper than the machine's", [](Bytes& b) { PutU32(b, kProjectScr + 72 + 16, 20000); }},
        {"pc past the code", [](Bytes& b) { PutU32(b, kProjectScr + 72 + 12, 100000); }},
        {"scene pc past the code", [=](Bytes& b) { PutU32(b, sceneScr + 72 + 12, 100000); }},
        {"variable count", [](Bytes& b) { PutU32(b, kProjectScr + 72 + 28, 6); }},
        {"ends after an effect", [=](Bytes& b) { b.resize(end); }},
        {"ends inside the scene", [=](Bytes& b) { b.resize(scn + 100); }},
        {"ends inside a header", [=](Bytes& b) { b.resize(par + 30); }},
        {"unknown block", [=](Bytes& b) { std::memcpy(b.data() + scn, "ZZZ", 3); }},
        {"blocks out of order", [=](Bytes& b) { std::memcpy(b.data() + par, "SND", 3); }},
        {"light count past the lights", [=](Bytes& b) { PutU32(b, FindTag(b, "SPR") + 72 + cKestruneSprites::kBlockFixedSize - 8, 2); }},
        {"fountain of the wrong size", [=](Bytes& b) { PutU32(b, par + 68, 27); }},
        {"dialogue its owner cannot decode", [=](Bytes& b) { b[FindTag(b, "DLG") + 72] = kUndecodable; }},
        {"inventory naming what the game lacks", [=](Bytes& b) { b[FindTag(b, "INV") + 72] = kUnknownValue; }},
        {"scene counting a view that does not follow", [=](Bytes& b) { PutU32(b, scn + 72 + 64, 1); }},
        {"scene that cannot be opened", [](Bytes& b) { std::memcpy(b.data() + kInfPayload + 144, "nowhere", 8); }},
        {"player function missing", [](Bytes& b) { std::memcpy(b.data() + kInfPayload + 16, "ghost", 6); }},
    };
    // Every refusal must keep the same scene object, log no calls, leave project variable 0 at 42
    // and one global, and give exactly one non-fatal report.
    const cKestruneScene* const scene = world.scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        WriteFileBytes(Path("damaged"), damaged);
        link.reports.clear();
        calls.clear();
        EXPECT_EQ(gameplay.LoadGame(Path("damaged").string().c_str()), -1);
        EXPECT_EQ(world.scene, scene);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(gameplay.projectScript->Variable(0)->intValue, 42);
        EXPECT_EQ(globals.Count(), 1);
        ASSERT_EQ(link.reports.size(), 1u);
        EXPECT_EQ(link.reports[0].fatal, 0);
    }
    link.reports.clear();
    // A file that does not exist is refused without any report at all.
    EXPECT_EQ(gameplay.LoadGame(Path("absent").string().c_str()), -1);
    EXPECT_TRUE(link.reports.empty()) << "a missing savegame is no error";
}

// Why a savegame was refused reaches the log: the bytes of a damaged tag
// show as escapes, never as raw control characters.
TEST_F(SavegameTest, ARefusalShowsTheFilesBytesAsEscapes)
{
    FillGame();
    ASSERT_TRUE(gameplay.SaveGame(Path("good").string().c_str()));
    const Bytes good = ReadFileBytes(Path("good"));
    const std::size_t scn = FindTag(good, "SCN");
    const std::pair<const char*, const char*> tags[] = {
        {"\x1b[2", "\\x1B[2"}, {"\n\r\x7f", "\\x0A\\x0D\\x7F"}, {"Z\x90\x01", "Z\\x90\\x01"}};
    for (const auto& [tag, shown] : tags) {
        Bytes damaged = good;
        std::memcpy(damaged.data() + scn, tag, 3);
        SavegameContents contents;
        std::string why;
        EXPECT_FALSE(CheckSavegame(damaged.data(), damaged.size(), contents, why));
        EXPECT_NE(why.find(shown), std::string::npos) << why;
        // Besides the escapes, no byte below 0x20 and no 0x7F may appear anywhere in the reason.
        for (const char c : why)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) << why;
    }
}

TEST_F(SavegameTest, AFailedWriteKeepsTheOldSave)
{
    FillGame();
    ASSERT_TRUE(gameplay.SaveGame(Path("slot").string().c_str()));
    const Bytes old = ReadFileBytes(Path("slot"));
    // Two stray bytes after the inventory block tear the file. The save must fail, keep the old
    // file, leave no slot.tmp behind and give one non-fatal report.
    owners.failAfter = SavegameOwner::Inventory;
    link.reports.clear();
    EXPECT_FALSE(gameplay.SaveGame(Path("slot").string().c_str()));
    EXPECT_EQ(ReadFileBytes(Path("slot")), old);
    EXPECT_FALSE(std::filesystem::exists(Path("slot.tmp")));
    ASSERT_EQ(link.reports.size(), 1u);
    EXPECT_EQ(link.reports[0].fatal, 0);

    owners.failAfter = static_cast<SavegameOwner>(-1);
    // A folder that does not exist makes the save fail as well.
    EXPECT_FALSE(gameplay.SaveGame(Path("no/such/folder/slot").string().c_str()));
}

TEST_F(SavegameTest, AGameWithoutEffectsEndsWithTheSceneAndEnd)
{
    gameplay.playerSetup = ""; // no player character set up: no "pc_" function is needed
    ASSERT_TRUE(gameplay.SaveGame(Path("plain").string().c_str()));
    const Bytes bytes = ReadFileBytes(Path("plain"));
    ASSERT_GE(bytes.size(), 72u);
    // The last 72 bytes are the END header; its first 24 bytes must be "END", a zero byte and the
    // fixed name that follows.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + bytes.size() - 72), 24),
              std::string("END\0Anyone reading this?", 24));
    EXPECT_EQ(FindTag(bytes, "PAR"), std::string::npos);
    // With no effects at all, the file still loads, and no effect is restored.
    EXPECT_EQ(gameplay.LoadGame(Path("plain").string().c_str()), 0);
    EXPECT_TRUE(owners.loadedEffects.empty());
}

} // namespace
} // namespace vls::test

namespace vls::test {
namespace {

// A player block as characters write it: the 268-byte payload counts its
// idle animations, whose 68-byte entries follow outside the stated length.
Bytes WithCharacterEntries(const Bytes& save, std::uint32_t counted, std::uint32_t written)
{
    const std::size_t chr = FindTag(save, "CHR");
    std::uint32_t oldLength = 0;
    std::memcpy(&oldLength, save.data() + chr + 68, 4);
    // Copies everything up to the CHR header's length field, then writes 268 as the length
    // whatever the count, so the idle entries lie outside the stated payload.
    Bytes out(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(chr) + 68);
    Bytes payload = RobotPayload();
    // The idle count sits at byte 260 of the 268-byte payload.
    std::memcpy(payload.data() + 260, &counted, 4);
    const std::uint32_t length = 268;
    out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(&length), reinterpret_cast<const std::uint8_t*>(&length) + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    // Each idle entry is 68 bytes of 'i', so {2, 2} adds 136 bytes after the payload.
    out.insert(out.end(), written * 68, 'i');
    // Picks up again at the block after the old CHR payload, which the old length says where to
    // find.
    out.insert(out.end(), save.begin() + static_cast<std::ptrdiff_t>(chr + 72 + oldLength), save.end());
    return out;
}

TEST_F(SavegameTest, ACharactersIdleEntriesAreSteppedOverWhenTheFileIsChecked)
{
    FillGame();
    ASSERT_TRUE(gameplay.SaveGame(Path("good").string().c_str()));
    const Bytes good = ReadFileBytes(Path("good"));
    struct Case {
        std::uint32_t counted, written;
        bool accepted;
    } const cases[] = {{0, 0, true}, {2, 2, true}, {2, 1, false}, {0x7FFFFFFF, 2, false}};
    for (const Case& c : cases) {
        const Bytes save = WithCharacterEntries(good, c.counted, c.written);
        SavegameContents contents;
        std::string why;
        EXPECT_EQ(CheckSavegame(save.data(), save.size(), contents, why), c.accepted)
            << c.counted << " counted, " << c.written << " written: " << why;
    }
}

} // namespace
} // namespace vls::test
