// Writing and reading savegames: the file's own blocks here, every other
// block by its owner through the savegame host.

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/base/printable_text.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "engine/script/savegame_value.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_savegame.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/savegame_clock.h"
#include "engine/world/savegame_file.h"
#include "engine/world/savegame_host.h"
#include "engine/world/world_host.h"
#include "platform/crt/crt_io.h"
#include "platform/win32/kernel/time.h"

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void WriteInfoBlock(int file, const cKestruneGameplay& gameplay, const cKestruneScene* scene)
{
    SavegameInfo info;
    SavingTime(info.time);
    info.playerSetup = gameplay.playerSetup.GetText();
    if (scene) {
        info.sceneCaption = scene->saveName.GetText();
        info.sceneFile = scene->RoomName();
    }
    info.previousScene = SavegameHost().PreviousSceneName();
    const ScriptGlobalTable& globals = GetScriptGlobalTable();
    info.globalCount = static_cast<std::uint32_t>(globals.Count());
    info.gameState = gameplay.gameState;
    info.gameState2 = gameplay.gameState2;
    info.effectCount = SavegameHost().EffectCount();

    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    WriteSavegameInfo(writer, info);
    for (std::int32_t i = 0; i < globals.Count(); ++i)
        WriteSavegameValue(writer, globals.Entry(i));
    WriteSavegameBlockHeader(file, "INF", "", static_cast<std::uint32_t>(payload.size()));
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

void WriteScriptBlock(int file, const cKestruneScript* script, const char* name)
{
    if (script) {
        script->SaveBlock(file, name);
        return;
    }
    const std::vector<std::uint8_t> payload = WriteScriptBlock(ScriptBlock{});
    WriteSavegameBlockHeader(file, "SCR", name, static_cast<std::uint32_t>(payload.size()));
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

bool HasFunction(const cKestruneScript& script, const std::string& name)
{
    for (std::int32_t i = 0; i < script.functions.count; ++i) {
        const std::string& candidate = script.functions.data[i].name;
        if (candidate.size() == name.size()
            && std::equal(candidate.begin(), candidate.end(), name.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
            return true;
    }
    return false;
}

bool ReadWrittenBlocks(int file, std::vector<std::uint8_t>& bytes)
{
    const long size = _lseek(file, 0, SEEK_END);
    if (size < 0 || _lseek(file, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    return size == 0 || _read(file, bytes.data(), static_cast<unsigned>(size)) == size;
}

// Every owner's block that this engine writes is there, and every decoded
// block, judged by its owner, holds values the running game can take.
// Without a setup name no player was ever set up, and none was written.
bool OwnersValuesFit(SavegameContents& contents, std::string& why)
{
    for (int owner = 0; owner < kSavegameOwnerCount; ++owner) {
        const auto which = static_cast<SavegameOwner>(owner);
        const bool written = which != SavegameOwner::Player || !contents.info.playerSetup.empty();
        if (!SavedOwnerBlock(contents.owners, which).Present() && written && SavegameHost().WritesBlock(which)) {
            why = std::string("it has no ") + SavegameOwnerTag(which) + " block";
            return false;
        }
        if (contents.decoded[owner] && !SavegameHost().CheckBlock(which, *contents.decoded[owner], why))
            return false;
    }
    return true;
}

// Every run the blocks will start once loaded, with the script it names:
// the timers' (through their owner), the characters' animation and arrival
// events, and the view overlays' callbacks.
std::vector<SavedStart> SavedStarts(const SavegameContents& contents)
{
    std::vector<SavedStart> starts;
    for (const std::unique_ptr<SavedOwnerState>& decoded : contents.decoded)
        if (decoded)
            decoded->AddStarts(starts);
    const auto character = [&starts](const SavedCharacter& saved) {
        const CharacterBlock& block = saved.block.state;
        starts.push_back({block.slot1EventScriptId, block.slot1EventName});
        starts.push_back({block.slot2EventScriptId, block.slot2EventName});
        const ControllerBlock& controller = saved.controller.state;
        starts.push_back({controller.walk.scriptId, controller.walk.eventName});
        starts.push_back({controller.eventScriptId, controller.eventName});
    };
    if (contents.owners.player.block.Present())
        character(contents.owners.player);
    for (const SavedCharacter& saved : contents.owners.scene.characters)
        character(saved);
    for (const SavedPart<ViewBlock>& view : contents.owners.scene.views)
        for (const ViewOverlayBlock& overlay : view.state.overlays) {
            starts.push_back({overlay.endCallbackScriptId, overlay.endCallbackName});
            starts.push_back({overlay.frameCallbackScriptId, overlay.frameCallbackName});
        }
    return starts;
}

// A suspended script goes on only from a resume point ("#" and a code
// offset) that a block holds for it: each must be where a call of its code
// ends, and there must be one for each suspension it counts, or its stack
// would never be emptied again and no run could start in it.
bool ResumePointsFit(const std::vector<SavedStart>& starts, const ScriptBlock& block, const cKestruneScript& script,
                     const char* role, std::string& why)
{
    std::uint32_t held = 0;
    for (const SavedStart& start : starts) {
        if (start.script == 0 || start.script != block.identity || start.start.empty() || start.start[0] != '#')
            continue;
        if (!ScriptStartFits(start.start.c_str(), script)) {
            why = std::string("the ") + role + " script's resume point " + PrintableText(start.start)
                + " is not where a call of its code ends";
            return false;
        }
        ++held;
    }
    if (held != block.suspendCount) {
        why = std::string("the ") + role + " script counts " + std::to_string(block.suspendCount)
            + " suspensions but the blocks hold " + std::to_string(held) + " resume points for it";
        return false;
    }
    return true;
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// A character's model, and what hangs on it, is one the data has: a model
// the data lacks loads as nothing, and the character would stay invisible.
bool ModelsFit(const SavedCharacter& character, std::string& why)
{
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    for (const SavedPart<MeshSpriteBlock>* model : {&character.model, &character.linked}) {
        const std::string& name = model->state.name;
        if (!files || !model->Present() || name.empty() || files->Exists((name + ".gr2").c_str()))
            continue;
        why = "character " + PrintableText(character.block.Name()) + " has model " + PrintableText(name)
            + ", which the data lacks";
        return false;
    }
    return true;
}

bool SavedModelsFit(const SavedOwners& owners, std::string& why)
{
    if (owners.player.block.Present() && !ModelsFit(owners.player, why))
        return false;
    for (const SavedCharacter& character : owners.scene.characters)
        if (!ModelsFit(character, why))
            return false;
    return true;
}

std::int32_t Refuse(const char* fileName, const std::string& why)
{
    std::printf("Savegame %s refused: %s.\n", PrintableText(fileName).c_str(), why.c_str());
    std::fflush(stdout);
    ReportError("gameplay", "LoadGame", 0, "Savegame is damaged and could not be loaded.");
    return -1;
}

} // namespace

bool cKestruneGameplay::SaveGame(const char* fileName, std::vector<std::uint8_t>* written)
{
    // The blocks are written to a descriptor in memory and read back: the
    // disk sees only the whole file, and a full disk is told as one.
    const int file = memfd_create("savegame", MFD_CLOEXEC);
    if (file < 0) {
        std::printf("Savegame %s not written: the file could not be made.\n", fileName);
        std::fflush(stdout);
        ReportError("gameplay", "SaveGame", 0, "Savegame could not be written.");
        return false;
    }
    cKestruneSavegameHost& host = SavegameHost();
    const cKestruneScene* const scene = WorldHost().CurrentScene();
    WriteSavegameBlockHeader(file, "VLS", "Veilstrand Savegame", 0);
    WriteInfoBlock(file, *this, scene);
    WriteScriptBlock(file, projectScript, "$project$");
    WriteScriptBlock(file, scene ? scene->script : nullptr, "$scene$");
    for (int owner = 0; owner < kSavegameOwnerCount; ++owner)
        host.SaveBlock(static_cast<SavegameOwner>(owner), file);
    host.SaveEffects(file);
    WriteSavegameBlockHeader(file, "END", "Anyone reading this?", 0);
    std::vector<std::uint8_t> bytes;
    const bool whole = ReadWrittenBlocks(file, bytes);
    _close(file);

    // Only a file that reads back whole replaces the old one.
    SavegameContents contents;
    std::string why;
    if (!whole)
        why = "its blocks could not be read back";
    if (!whole || !CheckSavegame(bytes.data(), bytes.size(), contents, why) || !ReplaceFileWith(fileName, bytes, why)) {
        std::printf("Savegame %s not written: %s.\n", fileName, why.c_str());
        std::fflush(stdout);
        ReportError("gameplay", "SaveGame", 0, "Savegame could not be written.");
        return false;
    }
    if (written)
        *written = std::move(bytes);
    return true;
}

std::int32_t cKestruneGameplay::LoadGame(const char* fileName)
{
    // Judging the file makes scripts (the scene's, the owners' checks) that
    // are gone again once it is refused: they give back their serials, so a
    // refused file leaves the running game exactly as it was, down to the
    // identities the next scripts get.
    const ScriptSerialMark serials = MarkScriptSerials();
    const std::int32_t result = LoadJudgedGame(fileName);
    if (result != 0)
        ReturnScriptSerials(serials);
    return result;
}

std::int32_t cKestruneGameplay::LoadJudgedGame(const char* fileName)
{
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadSavegameFile(fileName, bytes, why))
        return why.empty() ? -1 : Refuse(fileName, why);
    SavegameContents contents;
    if (!CheckSavegame(bytes.data(), bytes.size(), contents, why))
        return Refuse(fileName, why);
    const SavegameInfo& info = contents.info;
    if (!MenuMayOpenIn(info.gameState))
        return Refuse(fileName, "its state word " + Hex(info.gameState) + " is not one the menu saves in");
    if (info.playerSetup.empty() && contents.owners.player.block.Present())
        return Refuse(fileName, "it holds a player character but no player setup name");
    if (!SavedModelsFit(contents.owners, why) || !OwnersValuesFit(contents, why))
        return Refuse(fileName, why);
    const std::string playerFunction = "pc_" + info.playerSetup;
    if (!projectScript || !ScriptBlockFits(contents.projectScript, *projectScript))
        return Refuse(fileName, "the project script does not match");
    const std::vector<SavedStart> starts = SavedStarts(contents);
    if (!ResumePointsFit(starts, contents.projectScript, *projectScript, "project", why))
        return Refuse(fileName, why);
    // An empty setup name means no player character was ever set up.
    if (!info.playerSetup.empty() && !HasFunction(*projectScript, playerFunction))
        return Refuse(fileName, "the project has no function " + playerFunction);

    cKestruneSavegameHost& host = SavegameHost();
    cKestruneScene* const scene = host.PrepareScene(info.sceneFile.c_str());
    const auto refuseScene = [&](const std::string& reason) {
        delete scene;
        return Refuse(fileName, reason);
    };
    if (!scene)
        return refuseScene("scene " + info.sceneFile + " cannot be opened");
    if (scene->script && !ScriptBlockFits(contents.sceneScript, *scene->script))
        return refuseScene("the scene script does not match");
    if (scene->script && !ResumePointsFit(starts, contents.sceneScript, *scene->script, "scene", why))
        return refuseScene(why);
    if (contents.owners.scene.block.Present() && !scene->SavedViewFits(contents.owners.scene, why))
        return refuseScene(why);
    // Only the player's place is judged: the scene's characters go on from
    // where their script set them going, often over a floor the script has
    // since given back to the player (the boat and the diver on the water).
    const SavedScene* const savedScene = contents.owners.scene.block.Present() ? &contents.owners.scene : nullptr;
    if (contents.owners.player.block.Present()
        && !scene->SavedPlaceFits(contents.owners.player, savedScene, "the player", why))
        return refuseScene(why);

    // Everything that can be judged beforehand has been: from here on the
    // running game is replaced.
    host.EnterRestoredScene(scene);
    host.SetPreviousSceneName(info.previousScene.c_str());
    scene->saveName = info.sceneCaption.c_str();
    ScriptGlobalTable& globals = GetScriptGlobalTable();
    globals.Clear();
    for (ScriptValue global : contents.globals) {
        global.object = kNoObject;
        globals.Add(global);
    }
    RestoreScriptBlock(contents.projectScript, *projectScript);
    if (scene->script)
        RestoreScriptBlock(contents.sceneScript, *scene->script);

    WorldHost().DeletePlayer();
    playerCharacter = nullptr;
    // Without a setup name there is no player to re-create, and a run would
    // only empty the restored stack of the project script.
    if (!info.playerSetup.empty())
        projectScript->Run(playerFunction.c_str());
    playerSetup = info.playerSetup.c_str();
    gameState = info.gameState & ~kInventoryBits;
    gameState2 = info.gameState2;

    // An owner that decoded its own block takes that state; every other
    // owner is restored from what the grammar made of its block and what is
    // nested in it, so no owner can see another's bytes.
    const SavedOwners& owners = contents.owners;
    for (int owner = 0; owner < kSavegameOwnerCount; ++owner) {
        const auto which = static_cast<SavegameOwner>(owner);
        if (contents.decoded[owner])
            host.ApplyBlock(which, *contents.decoded[owner]);
        else if (SavedOwnerBlock(owners, which).Present())
            host.RestoreOwner(which, owners);
    }
    for (const SavedPart<EffectBlock>& effect : owners.effects)
        host.RestoreEffect(effect);
    return 0;
}
