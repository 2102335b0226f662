/*
 * Maps each savegame owner to its block tag and its decoded block by the enum's order, supplies
 * the null host whose answers pass every block over, and opens scenes for every host. The
 * installed host sits behind one pointer that starts at the null host, so SavegameHost always has
 * an object to return, and SetSavegameHost given null falls back to it. PrepareScene loads a scene
 * without entering it; EnterRestoredScene then takes that scene.
 */
#include "engine/world/savegame_host.h"

#include "engine/base/kestrune_file_system.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/world_host.h"

#include <string>

namespace {

// A block passed over whole: it restores nothing, so it starts nothing.
struct PassedOverState : SavedOwnerState {
    // It adds no runs, so the load's check of the scripts that blocks start finds nothing from a
    // passed-over block.
    void AddStarts(std::vector<SavedStart>&) const override {}
};

cKestruneNullSavegameHost g_baseHost;
cKestruneSavegameHost* g_host = &g_baseHost;

} // namespace

const char* SavegameOwnerTag(SavegameOwner owner)
{
    // Indexed by the enum's value, so this order must match SavegameOwner's: Sound is 0 and gets
    // "SND", Scene is 7 and gets "SCN".
    static const char* const kTags[kSavegameOwnerCount] = {"SND", "CHR", "DLG", "MSN", "INV", "SPR", "TMR", "SCN"};
    return kTags[static_cast<int>(owner)];
}

const SavedBlock& SavedOwnerBlock(const SavedOwners& owners, SavegameOwner owner)
{
    // Same order as the tags; the player and scene entries point at the CHR and SCN blocks
    // themselves, not at the blocks nested under them.
    const SavedBlock* const blocks[kSavegameOwnerCount] = {&owners.sound,     &owners.player.block, &owners.dialogue,
                                                           &owners.messenger, &owners.inventory,    &owners.sprites,
                                                           &owners.timers,    &owners.scene.block};
    return *blocks[static_cast<int>(owner)];
}

bool DecodedByOwner(SavegameOwner owner)
{
    // These four are the owners that SavedOwners keeps as bare SavedBlock spans with no decoded
    // state; the other four are decoded by this layer's grammar.
    return owner == SavegameOwner::Dialogue || owner == SavegameOwner::Messenger || owner == SavegameOwner::Inventory
        || owner == SavegameOwner::Timers;
}

void cKestruneNullSavegameHost::SaveBlock(SavegameOwner, int) {}
void cKestruneNullSavegameHost::RestoreOwner(SavegameOwner, const SavedOwners&) {}
bool cKestruneNullSavegameHost::WritesBlock(SavegameOwner) { return false; }
// Without the owners there is nothing to decode into: their blocks are
// passed over whole, as every other block here.
std::unique_ptr<SavedOwnerState> cKestruneNullSavegameHost::DecodeBlock(SavegameOwner, const SavedBlock&, std::string&)
{
    return std::make_unique<PassedOverState>();
}
// Every passed-over state is accepted, so with the null host a load never fails at the check step.
bool cKestruneNullSavegameHost::CheckBlock(SavegameOwner, SavedOwnerState&, std::string&) { return true; }
void cKestruneNullSavegameHost::ApplyBlock(SavegameOwner, SavedOwnerState&) {}
std::uint32_t cKestruneNullSavegameHost::EffectCount() { return 0; }
void cKestruneNullSavegameHost::SaveEffects(int) {}
void cKestruneNullSavegameHost::RestoreEffect(const SavedPart<EffectBlock>&) {}

cKestruneScene* cKestruneSavegameHost::PrepareScene(const char* fileName)
{
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    const std::string resource = std::string(fileName) + ".scene";
    // Short-circuiting keeps Open from running when there is no file system or no such resource; a
    // slot of 0 or below means nothing was opened.
    const std::int32_t slot = files && files->Exists(resource.c_str()) ? files->Open(resource.c_str()) : 0;
    if (slot <= 0)
        return nullptr;
    auto* scene = new cKestruneScene();
    // The slot is set only for the Load call and cleared once the file is closed, so the scene
    // keeps no slot of a closed file.
    scene->fileSlot = slot;
    const std::int32_t loaded = scene->Load(slot);
    files->Close(slot);
    scene->fileSlot = 0;
    // Any nonzero result from Load is a failure; the half-loaded scene is freed so the caller gets
    // null with nothing changed.
    if (loaded != 0) {
        delete scene;
        return nullptr;
    }
    return scene;
}

void cKestruneNullSavegameHost::EnterRestoredScene(cKestruneScene* scene)
{
    scene->Enter(1);
    WorldHost().TickClock();
}

const char* cKestruneNullSavegameHost::PreviousSceneName() { return ""; }
// Setting still reaches the world host, although this host's reading side answers an empty name.
void cKestruneNullSavegameHost::SetPreviousSceneName(const char* name) { WorldHost().SetPreviousSceneName(name); }

void SetSavegameHost(cKestruneSavegameHost* host) { g_host = host ? host : &g_baseHost; }
cKestruneSavegameHost& SavegameHost() { return *g_host; }
