#include "engine/app/default_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/app/kestrune_timer.h"
#include "engine/app/timer_block.h"
#include "engine/audio/kestrune_sound.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_particles.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "engine/ui/dialogue_block.h"
#include "engine/ui/inventory_block.h"
#include "engine/ui/kestrune_messenger.h"
#include "engine/ui/messenger_block.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/savegame_grammar.h"

uint32_t cKestruneDefaultMembers::ScriptIdentity(const cKestruneScript* script) { return script->SaveIdentity(); }

int32_t cKestruneDefaultMembers::LoadSavegame(cKestruneEngine& engine, const char* name)
{
    engine.loadRequest = 0;
    return engine.gameplay ? engine.gameplay->LoadGame(name) : -1;
}

namespace {

cKestruneDialogue* Dialogue(cKestruneEngine& engine) { return engine.gameplay ? engine.gameplay->dialogue : nullptr; }
cKestruneCharacter* Player(cKestruneEngine& engine)
{
    return engine.gameplay ? engine.gameplay->playerCharacter : nullptr;
}

// Each owner's saved state says which runs it will start; a state of a new
// kind has no answer here until it is given one, and does not build.
// Chosen options, contacts and items start no run of their own.
void AddSavedStarts(const SavedDialogue&, std::vector<SavedStart>&) {}
void AddSavedStarts(const SavedMessenger&, std::vector<SavedStart>&) {}
void AddSavedStarts(const SavedInventory&, std::vector<SavedStart>&) {}

void AddSavedStarts(const SavedTimers& saved, std::vector<SavedStart>& starts)
{
    for (const SavedTimer& timer : saved.timers)
        starts.push_back({timer.script, timer.functionName});
}

// The state an owner decoded, held until it is applied.
template <class State>
struct HeldState : SavedOwnerState {
    void AddStarts(std::vector<SavedStart>& starts) const override { AddSavedStarts(state, starts); }
    State state;
};

template <class State>
std::unique_ptr<SavedOwnerState> Decoded(bool (*decode)(const uint8_t*, size_t, State&, std::string&),
                                         const SavedBlock& block, std::string& why)
{
    auto held = std::make_unique<HeldState<State>>();
    if (!decode(block.payload, block.header.length, held->state, why))
        return nullptr;
    return held;
}

// DecodeBlock made the state of the owner it is handed back with.
template <class State>
State& Held(SavedOwnerState& state)
{
    return static_cast<HeldState<State>&>(state).state;
}

} // namespace

// A member that is absent writes nothing and its block is passed over (the
// base answers); the player read back is the one its setup function made.
void cKestruneEngineSavegameHost::SaveBlock(SavegameOwner owner, int file)
{
    switch (owner) {
    case SavegameOwner::Player:
        if (const cKestruneCharacter* const player = Player(engine_))
            player->SaveBlock(file, "$pc$");
        break;
    case SavegameOwner::Dialogue:
        if (const cKestruneDialogue* const dialogue = Dialogue(engine_))
            dialogue->SaveBlock(file);
        break;
    case SavegameOwner::Messenger:
        if (engine_.messenger)
            engine_.messenger->SaveBlock(file);
        break;
    case SavegameOwner::Inventory:
        if (engine_.inventory)
            engine_.inventory->SaveBlock(file);
        break;
    case SavegameOwner::Sound:
        if (engine_.sound)
            engine_.sound->SaveBlock(file);
        break;
    case SavegameOwner::Sprites:
        if (engine_.sprites)
            engine_.sprites->SaveBlock(file);
        break;
    case SavegameOwner::Timers:
        if (engine_.timer)
            engine_.timer->SaveBlock(file);
        break;
    case SavegameOwner::Scene:
        if (engine_.scene)
            engine_.scene->SaveBlock(file);
        break;
    default: break;
    }
}

// An owner that is absent passes its block over; the others are restored
// from what the grammar decoded.
void cKestruneEngineSavegameHost::RestoreOwner(SavegameOwner owner, const SavedOwners& owners)
{
    cKestruneCharacter* const player = Player(engine_);
    if (owner == SavegameOwner::Sound && engine_.sound)
        engine_.sound->Restore(owners.sound.state);
    else if (owner == SavegameOwner::Player && player)
        player->Restore(owners.player);
    else if (owner == SavegameOwner::Sprites && engine_.sprites)
        engine_.sprites->Restore(owners.sprites.state);
    else if (owner == SavegameOwner::Scene && engine_.scene)
        engine_.scene->Restore(owners.scene);
}

// The members live as long as the engine; the player's block is written
// once its setup has run, and a loaded game always has a scene.
bool cKestruneEngineSavegameHost::WritesBlock(SavegameOwner owner)
{
    switch (owner) {
    case SavegameOwner::Player: return engine_.gameplay != nullptr;
    case SavegameOwner::Dialogue: return Dialogue(engine_) != nullptr;
    case SavegameOwner::Messenger: return engine_.messenger != nullptr;
    case SavegameOwner::Inventory: return engine_.inventory != nullptr;
    case SavegameOwner::Sound: return engine_.sound != nullptr;
    case SavegameOwner::Sprites: return engine_.sprites != nullptr;
    case SavegameOwner::Timers: return engine_.timer != nullptr;
    case SavegameOwner::Scene: return true;
    }
    return false;
}

// A block is decoded whether or not its member is there, so that the same
// file is judged alike by every engine; an absent member's state is then
// neither checked nor applied.
std::unique_ptr<SavedOwnerState> cKestruneEngineSavegameHost::DecodeBlock(SavegameOwner owner, const SavedBlock& block,
                                                                         std::string& why)
{
    switch (owner) {
    case SavegameOwner::Dialogue: return Decoded(DecodeDialogueBlock, block, why);
    case SavegameOwner::Messenger: return Decoded(DecodeMessengerBlock, block, why);
    case SavegameOwner::Inventory: return Decoded(DecodeInventoryBlock, block, why);
    case SavegameOwner::Timers: return Decoded(DecodeTimerBlock, block, why);
    default: break;
    }
    why = std::string("block ") + SavegameOwnerTag(owner) + " has no decoder";
    return nullptr;
}

bool cKestruneEngineSavegameHost::CheckBlock(SavegameOwner owner, SavedOwnerState& state, std::string&)
{
    if (owner == SavegameOwner::Inventory && engine_.inventory)
        engine_.inventory->ReadySaved(Held<SavedInventory>(state));
    if (owner == SavegameOwner::Messenger && engine_.messenger)
        LoadSavedContactPictures(Held<SavedMessenger>(state));
    return true;
}

void cKestruneEngineSavegameHost::ApplyBlock(SavegameOwner owner, SavedOwnerState& state)
{
    cKestruneDialogue* const dialogue = Dialogue(engine_);
    if (owner == SavegameOwner::Dialogue && dialogue)
        dialogue->Restore(std::move(Held<SavedDialogue>(state)));
    else if (owner == SavegameOwner::Messenger && engine_.messenger)
        engine_.messenger->Restore(Held<SavedMessenger>(state));
    else if (owner == SavegameOwner::Inventory && engine_.inventory)
        engine_.inventory->Restore(Held<SavedInventory>(state));
    else if (owner == SavegameOwner::Timers && engine_.timer)
        engine_.timer->Restore(Held<SavedTimers>(state));
}

uint32_t cKestruneEngineSavegameHost::EffectCount()
{
    return engine_.graphics ? static_cast<uint32_t>(engine_.graphics->objects.count) : 0;
}

void cKestruneEngineSavegameHost::SaveEffects(int file)
{
    if (!engine_.graphics)
        return;
    DynArray<cKestruneParticleSystem*>& objects = engine_.graphics->objects;
    for (int32_t i = 0; i < objects.count; ++i)
        objects.data[i]->WriteBlock(file);
}

void cKestruneEngineSavegameHost::RestoreEffect(const SavedPart<EffectBlock>& effect)
{
    if (!engine_.graphics)
        return;
    if (cKestruneParticleSystem* const made = MakeEffect(effect.state))
        engine_.graphics->objects.Add(made);
}

void cKestruneEngineSavegameHost::EnterRestoredScene(cKestruneScene* scene)
{
    cKestruneMembers& members = engine_.Members();
    if (engine_.scene) {
        members.LeaveScene(engine_.scene, 1);
        cKestruneScene* const old = engine_.scene;
        engine_.scene = nullptr;
        members.DeleteScene(old);
    }
    engine_.SetPendingScene(nullptr);
    engine_.scene = scene;
    members.EnterScene(scene, 1);
    if (engine_.timer)
        engine_.timer->Tick();
}

const char* cKestruneEngineSavegameHost::PreviousSceneName() { return engine_.previousSceneName.GetText(); }
void cKestruneEngineSavegameHost::SetPreviousSceneName(const char* name) { engine_.previousSceneName = name; }
