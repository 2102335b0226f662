/*
 * A scene owns its views, environment layers, hotspots, object handles, script and a stack of
 * detail views. Load reads them all in order from one open resource slot, and LoadToPlay also
 * refuses a scene with no view to show. Enter and Leave reset the shared gameplay and host state
 * around the scene script's "on_enter" and "on_leave". Each frame, Update picks the walking view
 * the player stands in unless a detail view is showing. SaveBlock writes an "SCN" block followed
 * by view, object and character blocks. LoadBlock decodes them, and Restore matches them back to
 * views and script variables by name and file order.
 */
#include "engine/world/kestrune_scene.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/base/object_handles.h"
#include "engine/render/kestrune_image.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_format.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_environment_layer.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_hotspot.h"
#include "engine/world/kestrune_object_handle.h"
#include "engine/world/kestrune_view.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/view_format.h"
#include "engine/world/walk_floor.h"
#include "engine/world/world_block_io.h"
#include "engine/world/world_host.h"
#include "platform/crt/crt_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Enter writes this whole word, so kBarOpen (0x8) and kItemHeld start cleared. The bar stays open
// only when on_enter sets it again.
constexpr std::uint32_t kGameStateOnEnter = 0x207;
constexpr std::uint32_t kGameStateBarOpen = 0x08;

// The class name decides what kind of block an object variable saves as and receives.
bool IsObjectVariable(const ScriptValue& variable, const char* className)
{
    return variable.type == kScriptObject && std::strcmp(variable.className.GetText(), className) == 0;
}

std::string BlockName(const SavegameBlockHeader& header)
{
    // A name that fills the field has no terminator, so the copy is bounded by the field size.
    return std::string(header.name, strnlen(header.name, sizeof header.name));
}

} // namespace

cKestruneScene::cKestruneScene()
{
    // Each list starts with room for 5 entries and still grows past that.
    views.SetCapacity(5);
    detailStack.SetCapacity(5);
    layers.SetCapacity(5);
    hotspots.SetCapacity(5);
    characters.SetCapacity(5);
}

cKestruneScene::~cKestruneScene()
{
    for (std::int32_t i = 0; i < views.count; ++i)
        delete views.data[i];
    WorldHost().DeleteSceneCharacters(*this);
    for (std::int32_t i = 0; i < layers.count; ++i)
        delete layers.data[i];
    // Handles go before hotspots because a handle's destructor walks the scene's hotspots to clear
    // links to itself.
    for (std::int32_t i = 0; i < objectHandles.count; ++i)
        delete objectHandles.data[i];
    for (std::int32_t i = 0; i < hotspots.count; ++i)
        delete hotspots.data[i];
    DeleteScript(script);
    // A scene that was never entered (replaced while pending) still holds
    // its resource open.
    if (fileSlot > 0)
        if (cKestruneFileSystem* const files = cKestruneFileSystem::Current())
            files->Close(fileSlot);
}

// On any failure, the views, layers and hotspots already added stay in the lists; the destructor
// frees them.
std::int32_t cKestruneScene::Load(std::int32_t slot)
{
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    std::uint8_t headerBytes[kSceneHeaderSize];
    if (!files || files->Read(slot, headerBytes, sizeof headerBytes) != 0)
        return -1;
    DatafileByteReader reader(headerBytes, sizeof headerBytes);
    header = ReadSceneHeader(reader);
    // Every record is at least its fixed part long: counts the entry cannot
    // hold are refused before anything is read for them.
    const std::uint64_t least = std::uint64_t{header.viewCount} * kViewHeaderSize
        + std::uint64_t{header.layerCount} * kLayerHeaderSize + std::uint64_t{header.hotspotCount} * kHotspotHeaderSize;
    // Reports name the resource, which a damaged header cannot hide.
    const std::string resource = files->SlotName(slot);
    if (least > static_cast<std::uint64_t>(files->GetRemaining(slot))) {
        ReportError("gameplay", resource.c_str(), 0, "Scene file is shorter than its counts.");
        return -1;
    }

    // View records come first in the slot; each names a separate ".view" resource that is opened,
    // loaded and closed here.
    for (std::uint32_t i = 0; i < header.viewCount; ++i) {
        std::uint8_t record[kViewHeaderSize];
        if (files->Read(slot, record, sizeof record) != 0)
            return -1;
        DatafileByteReader recordReader(record, sizeof record);
        const std::string resource = ReadViewHeader(recordReader).name + ".view";
        // A view whose resource is missing is left out without a message.
        if (!files->Exists(resource.c_str()))
            continue;
        const std::int32_t viewSlot = files->Open(resource.c_str());
        if (viewSlot <= 0)
            continue;
        auto* const view = new cKestruneView();
        const std::int32_t loaded = view->Load(viewSlot, resource.c_str());
        files->Close(viewSlot);
        // A view that exists but fails to load fails the whole scene, unlike a missing one.
        if (loaded != 0) {
            delete view;
            return -1;
        }
        views.Add(view);
    }
    // Layers, hotspots and the script follow in the same slot, so this order must match the file.
    for (std::uint32_t i = 0; i < header.layerCount; ++i) {
        auto* const layer = new cKestruneEnvironmentLayer();
        if (layer->Load(slot) != 0) {
            delete layer;
            return -1;
        }
        layers.Add(layer);
    }
    for (std::uint32_t i = 0; i < header.hotspotCount; ++i) {
        auto* const hotspot = new cKestruneHotspot();
        if (hotspot->Load(slot) != 0) {
            delete hotspot;
            return -1;
        }
        hotspots.Add(hotspot);
    }
    script = new cKestruneScript();
    return script->Load(slot) == 0 ? 0 : -1;
}

std::int32_t cKestruneScene::LoadToPlay(std::int32_t slot)
{
    if (Load(slot) != 0)
        return -1;
    // Load succeeding is not enough; a scene that read fine but cannot be shown is reported and
    // refused.
    if (const char* const problem = UnplayableBecause()) {
        cKestruneFileSystem* const files = cKestruneFileSystem::Current();
        ReportError("gameplay", files ? files->SlotName(slot) : "", 0, "Scene cannot be played: %s.", problem);
        return -1;
    }
    return 0;
}

// A room with nothing to show (a body all zeros loads as a black room) is
// refused like a damaged one. A view to walk in with no walk map is a room
// the player stands in (a map, a title): hotspots, scripts and ways out work
// there as anywhere else.
const char* cKestruneScene::UnplayableBecause() const
{
    if (views.count == 0)
        return "it has no view that can be shown";
    return nullptr;
}

std::int32_t cKestruneScene::Enter(std::uint8_t restoring)
{
    cKestruneWorldHost& host = WorldHost();
    cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    if (gameplay)
        gameplay->gameState = kGameStateOnEnter;
    host.ClearSpecialBehavior();
    host.ResetDialogue();
    if (gameplay)
        gameplay->runOnDoubleClick = 1;

    // The first view that is not a detail view is shown on entry; with none, no view is switched
    // to.
    for (std::int32_t i = 0; i < views.count; ++i) {
        if (!views.data[i]->IsDetailView()) {
            SwitchView(i);
            break;
        }
    }
    inDetailView = 0;
    host.BindWalkMaps(*this);

    host.TickClock();
    // A restore runs no on_enter, because the savegame brings back what the script would set up.
    if (!restoring && script)
        script->Run("on_enter");
    host.TickClock();

    float x, y, z;
    // The player is put back on the floor height under its x and z, which the new scene's walk
    // maps give.
    if (host.PlayerPosition(x, y, z))
        host.SetPlayerPosition(x, host.PlayerFloorHeight(x, z), z);
    const std::uint32_t state = gameplay ? gameplay->gameState : 0;
    // The bar is closed unless something during entry, such as on_enter, set the open bit again.
    if (!(state & kGameStateBarOpen))
        host.CloseInventoryBar();
    return 0;
}

// A walk's arrival event belongs to the scene it was clicked in; the next
// scene's script must not have it run.
void cKestruneScene::DropPendingArrival()
{
    cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    if (gameplay && gameplay->playerCharacter && gameplay->playerCharacter->controller)
        gameplay->playerCharacter->controller->DropArrivalEvent();
}

std::int32_t cKestruneScene::Leave(std::uint8_t restoring)
{
    cKestruneWorldHost& host = WorldHost();
    // Every failure while leaving is caught and printed, and Leave still returns 0, so a scene
    // change goes on.
    try {
        host.ClearGraphicsObjects();
        // on_leave runs after graphics objects are cleared but before timers, sounds, lights and
        // texts are dropped.
        if (!restoring && script)
            script->Run("on_leave");
        host.DropTimers();
        host.SetPreviousSceneName(RoomName());
        if (cKestruneGameplay* const gameplay = cKestruneGameplay::Current())
            gameplay->fadeActive = 0;
        host.ReleasePlayerSceneLinks();
        DropPendingArrival();
        host.StopSceneSounds();
        host.ClearLights();
        // A figure's object may come from the cache: it lets go of it
        // before the purge, not when the figure is deleted with the scene.
        for (std::int32_t i = 0; i < characters.count; ++i)
            characters.data[i]->UnlinkObject();
        host.PurgeMeshSpriteCache();
        host.ReleaseAllTexts();
    } catch (...) {
        std::printf("Handled exception in cKestruneScene::Leave.\n");
        std::fflush(stdout);
    }
    return 0;
}

void cKestruneScene::SwitchView(std::int32_t index)
{
    if (index < 0 || index >= views.count)
        return;
    cKestruneView* const next = views.data[index];
    // An overlay marked carryOver takes over the frame, and the play mode if it differs, of the
    // same-named overlay in the view being left. Its animation thus goes on across the switch.
    // With the index -1 nothing is carried over.
    if (currentViewIndex != index && currentViewIndex != -1 && currentViewIndex < views.count) {
        const cKestruneView* const leaving = views.data[currentViewIndex];
        for (std::int32_t i = 0; i < next->overlays.count; ++i) {
            cKestruneImage* const overlay = next->overlays.data[i];
            if (!overlay->carryOver)
                continue;
            for (std::int32_t j = 0; j < leaving->overlays.count; ++j) {
                const cKestruneImage* const old = leaving->overlays.data[j];
                if (std::strcmp(old->name.GetText(), overlay->name.GetText()) != 0)
                    continue;
                if (old->playMode != overlay->playMode)
                    overlay->SetPlayMode(old->playMode, old->currentFrame);
                else
                    overlay->SetFrame(old->currentFrame);
                break;
            }
        }
    }
    previousView = currentView;
    currentViewIndex = index;
    currentView = next;
    // Shown from now on: its picture is read the first time it gets here.
    next->LoadPicture();
    WorldHost().SetCamera(next->camera);
    // A detail view also marks the scene as in a detail view and binds its exit hotspot.
    if (next->IsDetailView()) {
        inDetailView = 1;
        WorldHost().BindExitHotspot(index);
    }
}

bool cKestruneScene::IsPlayerInView(const cKestruneView& view) const
{
    float x, y, z;
    if (!WorldHost().PlayerPosition(x, y, z))
        return false;
    for (std::int32_t i = 0; i < layers.count; ++i) {
        // The player counts as in a view when a layer attached to that view contains its x and z.
        if (layers.data[i]->view == &view && layers.data[i]->ContainsPoint(x, z))
            return true;
    }
    return false;
}

void cKestruneScene::SelectViewByPlayer()
{
    // When several walking views contain the player, the last one wins. When none does, the
    // current view stays.
    std::int32_t chosen = currentViewIndex;
    for (std::int32_t i = 0; i < views.count; ++i) {
        if (!views.data[i]->IsDetailView() && IsPlayerInView(*views.data[i]))
            chosen = i;
    }
    SwitchView(chosen);
}

void cKestruneScene::Update()
{
    if (!inDetailView)
        SelectViewByPlayer();
    WorldHost().UpdateSceneCharacters(*this);
}

void cKestruneScene::GoToDetailView(const char* name)
{
    // The current view is pushed first so that LeaveDetailView can return to it.
    for (std::int32_t i = 0; i < views.count; ++i) {
        if (std::strcmp(views.data[i]->Name(), name) != 0)
            continue;
        detailStack.Add(currentView);
        SwitchView(i);
        inDetailView = 1;
    }
}

void cKestruneScene::LeaveDetailView()
{
    inDetailView = 0;
    // Clearing the index makes the next switch count as a change and skips carrying overlays from
    // the detail view.
    currentViewIndex = -1;
    if (detailStack.count == 0) {
        SelectViewByPlayer();
        return;
    }
    cKestruneView* const top = detailStack.data[detailStack.count - 1];
    // The top entry is popped even when it is no longer a view of this scene; SwitchView then does
    // nothing for the index -1.
    SwitchView(ViewIndexOf(top));
    detailStack.RemoveAt(detailStack.count - 1);
}

void cKestruneScene::CollapseDetailViewStack()
{
    inDetailView = 0;
    currentViewIndex = -1;
    // The whole stack is dropped at once and the view is chosen by where the player stands.
    detailStack.count = 0;
    SelectViewByPlayer();
}

void cKestruneScene::Submit(DynArray<RenderQueueEntry>& queue)
{
    if (currentView)
        currentView->Submit(queue);
}

std::int32_t cKestruneScene::CollectAreasByPrefix(const char* prefix, DynArray<cKestruneEnvironmentLayer*>& list) const
{
    // The list is cleared first. An empty prefix compares zero characters and so matches every
    // layer.
    list.count = 0;
    const std::size_t length = std::strlen(prefix);
    for (std::int32_t i = 0; i < layers.count; ++i) {
        if (std::strncmp(layers.data[i]->Name().GetText(), prefix, length) == 0)
            list.Add(layers.data[i]);
    }
    return list.count;
}

void cKestruneScene::UpdateLayerTriggers()
{
    float x = 0, y = 0, z = 0;
    const bool hasPlayer = WorldHost().PlayerPosition(x, y, z);
    // Layers get the player flag too, so they can react when there is no player position.
    for (std::int32_t i = 0; i < layers.count; ++i)
        layers.data[i]->UpdateTrigger(hasPlayer, x, z, script);
}

std::int32_t cKestruneScene::ViewIndexOf(const cKestruneView* view) const
{
    for (std::int32_t i = 0; i < views.count; ++i) {
        if (views.data[i] == view)
            return i;
    }
    return -1;
}

std::uint32_t cKestruneScene::TokenOf(const cKestruneView* view) const
{
    const std::int32_t index = ViewIndexOf(view);
    // Tokens are 1-based: index 2 gives 3, and null or a view of another scene gives 0.
    return index < 0 ? 0 : static_cast<std::uint32_t>(index + 1);
}

cKestruneView* cKestruneScene::ViewOfToken(std::uint32_t token) const
{
    // Token 0 always stands for no view.
    if (token == 0)
        return nullptr;
    for (std::int32_t i = 0; i < views.count; ++i) {
        if (views.data[i]->token == token)
            return views.data[i];
    }
    return nullptr;
}

cKestruneObjectHandle* cKestruneScene::CreateObjectHandle()
{
    // The scene owns the handle and deletes it in its destructor.
    auto* const handle = new cKestruneObjectHandle(this);
    objectHandles.Add(handle);
    return handle;
}

void cKestruneScene::SaveBlock(int file) const
{
    const auto stack = static_cast<std::uint32_t>(detailStack.count);
    const auto layerCount = static_cast<std::uint32_t>(layers.count);
    // The length counts 4 bytes per detail-stack entry and 160 bytes per layer on top of the fixed
    // part. For example, 2 stack entries and 3 layers give (2 + 120) * 4 = 488 bytes plus the
    // fixed size.
    const std::uint32_t length = (stack + layerCount * 40) * 4 + kPayloadFixedSize;
    WriteSavegameBlockHeader(file, "SCN", saveName.GetText(), length);
    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    writer.FixedText(saveName.GetText(), 64);
    writer.U32(static_cast<std::uint32_t>(views.count));
    writer.U32(TokenOf(currentView));
    writer.U32(TokenOf(previousView));
    writer.U8(inDetailView);
    // One padding byte and two padding bytes follow the flag in the fixed part.
    writer.U8(0);
    writer.U16(0);
    writer.U32(stack);
    writer.U32(layerCount);
    for (std::int32_t i = 0; i < detailStack.count; ++i)
        writer.U32(TokenOf(detailStack.data[i]));
    for (std::int32_t i = 0; i < layers.count; ++i) {
        std::uint8_t record[cKestruneEnvironmentLayer::kStateRecordSize];
        layers.data[i]->SaveState(record, TokenOf(layers.data[i]->view));
        writer.Bytes(record, sizeof record);
    }
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
    // One view block follows per view, each marked with token i + 1, the same numbering TokenOf
    // uses.
    for (std::int32_t i = 0; i < views.count; ++i)
        views.data[i]->SaveBlock(file, static_cast<std::uint32_t>(i + 1));
    if (!script)
        return;
    for (std::int32_t i = 0; i < script->variables.count; ++i) {
        const ScriptValue& variable = script->variables.data[i];
        // Only object variables that hold an object get a block; cObject and cCharacter are the
        // only classes written.
        if (variable.type != kScriptObject || variable.object == kNoObject)
            continue;
        if (IsObjectVariable(variable, "cObject")) {
            if (const auto* const handle = ResolveObjectAs<cKestruneObjectHandle>(variable.object, ObjectKind::Object))
                handle->SaveBlock(file, variable.name.GetText());
        } else if (IsObjectVariable(variable, "cCharacter")) {
            WorldHost().SaveCharacterBlock(variable.object, variable.name.GetText(), file);
        }
    }
}

void cKestruneScene::LoadBlock(SavegameReader& file, SavegameBlockHeader& blockHeader)
{
    if (!CheckSavegameBlockTag(blockHeader, "SCN"))
        return;
    std::size_t size = 0;
    const std::uint8_t* const rest = file.Unread(size);
    SavedScene saved;
    std::size_t consumed = 0;
    std::string why;
    // On failure the header is emptied, so the caller reads no further block from here.
    if (!DecodeSavedScene(blockHeader, rest, size, saved, consumed, why)) {
        ReportError("SCN", BlockName(blockHeader).c_str(), 1, "Savegame block type or version mismatch.");
        blockHeader = SavegameBlockHeader{};
        return;
    }
    Restore(saved);
    // Besides its own payload, the decode took the nested view, object and character blocks that
    // follow, and these are skipped past.
    file.SkipRest();
    file.SkipFollowing(consumed - blockHeader.length);
    file.NextHeader(blockHeader);
}

void cKestruneScene::Restore(const SavedScene& saved)
{
    const SceneBlock& block = saved.block.state;
    std::vector<std::uint32_t> layerTokens(static_cast<std::size_t>(layers.count), 0);
    // Layers are restored pairwise, for as many as both the scene and the saved block have. Any
    // extra layers keep their state, and their view token stays 0.
    for (std::size_t i = 0; i < block.layers.size() && i < layerTokens.size(); ++i) {
        layers.data[i]->Restore(block.layers[i]);
        layerTokens[i] = block.layers[i].viewToken;
    }

    const std::vector<std::int32_t> restored = ViewsOfSavedBlocks(saved);
    for (std::size_t k = 0; k < restored.size(); ++k)
        if (restored[k] >= 0)
            views.data[restored[k]]->Restore(saved.views[k].state);

    // View links are resolved only after the views are restored, so ViewOfToken matches against
    // the tokens the views now hold.
    for (std::int32_t i = 0; i < layers.count; ++i)
        layers.data[i]->view = ViewOfToken(layerTokens[static_cast<std::size_t>(i)]);
    detailStack.count = 0;
    for (const std::uint32_t token : block.detailStack) {
        if (cKestruneView* const view = ViewOfToken(token))
            detailStack.Add(view);
    }
    currentView = ViewOfToken(block.currentViewToken);
    currentViewIndex = ViewIndexOf(currentView);
    // The current view's picture is read now, as SwitchView would do, because Restore sets the
    // view without switching.
    if (currentView)
        currentView->LoadPicture();
    previousView = ViewOfToken(block.previousViewToken);

    // In file order, the i-th OBJ block of a name goes to the i-th cObject
    // variable of that name; a character goes to the first cCharacter
    // variable of its name.
    std::map<std::string, int> objectsSeen;
    std::size_t nextObject = 0, nextCharacter = 0;
    for (const SavedScene::Nested nested : saved.order) {
        if (nested == SavedScene::Nested::Character) {
            // Characters always take skip 0. A second character of the same name goes to the same
            // variable, and with no such variable the host gets null.
            const SavedCharacter& character = saved.characters[nextCharacter++];
            WorldHost().RestoreCharacter(*this, ObjectVariable("cCharacter", character.block.Name(), 0), character);
            continue;
        }
        const SavedPart<ObjectBlock>& object = saved.objects[nextObject++];
        // For example, two blocks for "door" go to the first and second cObject variables named
        // door. A block with no matching variable is dropped and no handle is made.
        if (ScriptValue* const target = ObjectVariable("cObject", object.state.variableName, objectsSeen[object.state.variableName]++)) {
            cKestruneObjectHandle* const handle = CreateObjectHandle();
            target->object = handle->Handle();
            handle->Restore(object.state);
        }
    }
    inDetailView = block.inDetailView;
    // A restored detail view needs its exit hotspot bound again.
    if (inDetailView)
        WorldHost().BindExitHotspot(currentViewIndex);
}

// The i-th VIE block of a name goes to the i-th view of that name; -1 for a
// block that no view takes.
std::vector<std::int32_t> cKestruneScene::ViewsOfSavedBlocks(const SavedScene& saved) const
{
    std::vector<std::int32_t> restored;
    std::map<std::string, int> viewsSeen;
    for (const SavedPart<ViewBlock>& view : saved.views) {
        const std::string& name = view.state.name;
        // For example, views a, b, a and saved blocks a, a, a give 0, 2 and -1.
        int skip = viewsSeen[name]++;
        std::int32_t taker = -1;
        for (std::int32_t v = 0; v < views.count && taker < 0; ++v)
            if (name == views.data[v]->Name() && skip-- == 0)
                taker = v;
        restored.push_back(taker);
    }
    return restored;
}

bool cKestruneScene::SavedViewFits(const SavedScene& saved, std::string& why) const
{
    const std::uint32_t current = saved.block.state.currentViewToken;
    // A saved scene with no current view always fits.
    if (current == 0)
        return true;
    const std::vector<std::int32_t> restored = ViewsOfSavedBlocks(saved);
    for (std::size_t k = 0; k < restored.size(); ++k)
        if (restored[k] >= 0 && saved.views[k].state.token == current)
            return true;
    why = "its current view token " + std::to_string(current) + " names no view of scene " + RoomName();
    return false;
}

bool cKestruneScene::SavedPlaceFits(const SavedCharacter& character, const SavedScene* saved, const std::string& who,
                                    std::string& why) const
{
    const std::optional<FloorSpot> point = SavedFloorSpot(character.block.state.controllerKind,
                                                            character.controller.state, character.model.state.position);
    // A character kind with no floor spot to check always fits.
    if (!point)
        return true;
    DynArray<cKestruneEnvironmentLayer*> floor;
    CollectAreasByPrefix(kFloorLayerPrefix, floor);
    // The restore takes the saved states of as many layers as both have.
    const std::vector<LayerStateBlock> none;
    const std::vector<LayerStateBlock>& states = saved ? saved->block.state.layers : none;
    std::vector<std::uint8_t> enabled;
    for (std::int32_t i = 0; i < floor.count; ++i) {
        std::size_t index = 0;
        // Every floor entry was collected from layers, so this search ends on it.
        while (layers.data[index] != floor.data[i])
            ++index;
        // A floor layer past the saved states keeps its present enabled flag, as Restore leaves
        // it.
        enabled.push_back(index < states.size() ? states[index].enabled : floor.data[i]->enabled);
    }
    // With no floor layer enabled there is nothing to stand on to test against, so the place is
    // accepted.
    if (std::none_of(enabled.begin(), enabled.end(), [](std::uint8_t counts) { return counts != 0; }))
        return true;
    if (OnFloor(floor, point->x, point->z, enabled.data()))
        return true;
    char place[64];
    std::snprintf(place, sizeof place, "(%.2f, %.2f)", point->x, point->z);
    why = who + (point->heading ? " heads for " : " stands at ") + place + ", off the floor of scene " + RoomName();
    return false;
}

ScriptValue* cKestruneScene::ObjectVariable(const char* className, const std::string& name, int skip) const
{
    // Matches of class and name are counted off by skip, so skip 1 gives the second match. Without
    // a script the result is null.
    for (std::int32_t v = 0; script && v < script->variables.count; ++v) {
        ScriptValue& variable = script->variables.data[v];
        if (IsObjectVariable(variable, className) && name == variable.name.GetText() && skip-- == 0)
            return &variable;
    }
    return nullptr;
}
