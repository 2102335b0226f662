#pragma once

#include "engine/base/dynarray.h"
#include "engine/base/kestrune_string.h"
#include "engine/render/render_queue.h"
#include "engine/world/scene_format.h"

#include <cstdint>
#include <string>
#include <vector>

class cKestruneScript;
class cKestruneView;
class cKestruneEnvironmentLayer;
class cKestruneHotspot;
class cKestruneCharacter;
class cKestruneObjectHandle;
class SavegameReader;
class ScriptValue;
struct SavedCharacter;
struct SavedScene;
struct SavegameBlockHeader;

// A room of the game: its views, environment layers, hotspots, the
// characters its script creates and the script itself, loaded from
// "<room>.scene". Scenes are entered once and deleted when left.
class cKestruneScene {
public:
    static constexpr std::uint32_t kPayloadFixedSize = 88;

    cKestruneScene();
    ~cKestruneScene();
    cKestruneScene(const cKestruneScene&) = delete;
    cKestruneScene& operator=(const cKestruneScene&) = delete;

    // Reads the scene from fileSlot's position. 0, or -1 when the resource is
    // damaged (reported; such a scene is never entered).
    std::int32_t Load(std::int32_t slot);
    // Load, and refuse with a report a scene with nothing to show (see
    // UnplayableBecause): the load of a room to be entered.
    std::int32_t LoadToPlay(std::int32_t slot);
    // Why the loaded scene cannot be played, or null when it can.
    const char* UnplayableBecause() const;
    std::int32_t Enter(std::uint8_t restoring);
    std::int32_t Leave(std::uint8_t restoring);

    // Views: the per-frame step, the choice by the player's position, the
    // switch and the detail-view stack.
    void Update();
    void SelectViewByPlayer();
    void SwitchView(std::int32_t index);
    bool IsPlayerInView(const cKestruneView& view) const;
    void GoToDetailView(const char* name);
    void LeaveDetailView();
    void CollapseDetailViewStack();
    void Submit(DynArray<RenderQueueEntry>& queue);

    std::int32_t CollectAreasByPrefix(const char* prefix, DynArray<cKestruneEnvironmentLayer*>& list) const;
    // The per-frame enter and leave triggers of every layer.
    void UpdateLayerTriggers();

    void SaveBlock(int file) const;
    // Leaves in header the block that follows the SCN block's nested blocks;
    // a block whose decoder refuses it (with what is nested in it) is
    // reported, changes nothing and leaves an empty header.
    void LoadBlock(SavegameReader& file, SavegameBlockHeader& header);
    // Takes a decoded scene block: its views, layers and detail stack, and
    // its objects and characters into the script variables that name them.
    void Restore(const SavedScene& saved);
    // Whether a decoded scene block shows a view of this scene once
    // restored: a current view token that no restored view carries would
    // leave the room black. False, with the reason, otherwise.
    bool SavedViewFits(const SavedScene& saved, std::string& why) const;
    // Whether a decoded character (`who` in the reason) goes on from a
    // point of its controller's floor in this scene, its layers' states as
    // `saved` holds them (the scene file's own without it). A floor with no
    // layer enabled, a room without one, judges nothing: the character
    // stands where the room puts it. False, with the reason, otherwise.
    bool SavedPlaceFits(const SavedCharacter& character, const SavedScene* saved, const std::string& who,
                        std::string& why) const;

    // A new script object handle of this scene, owned by it.
    cKestruneObjectHandle* CreateObjectHandle();

    const char* RoomName() const { return header.name.c_str(); }
    std::int32_t ViewIndexOf(const cKestruneView* view) const;

    // Fields, in the engine's order.
    SceneHeader header;
    cKestruneScript* script = nullptr;
    cString saveName;
    std::int32_t fileSlot = 0;
    DynArray<cKestruneView*> views;
    cKestruneView* currentView = nullptr;
    cKestruneView* previousView = nullptr;
    std::int32_t currentViewIndex = 0;
    std::uint8_t inDetailView = 0;
    DynArray<cKestruneView*> detailStack;
    DynArray<cKestruneEnvironmentLayer*> layers;
    DynArray<cKestruneHotspot*> hotspots;
    cKestruneHotspot* hoverHotspot = nullptr;
    DynArray<cKestruneCharacter*> characters;
    // The object handles made for the script's cObject variables.
    DynArray<cKestruneObjectHandle*> objectHandles;

private:
    void DropPendingArrival();
    std::uint32_t TokenOf(const cKestruneView* view) const;
    cKestruneView* ViewOfToken(std::uint32_t token) const;
    std::vector<std::int32_t> ViewsOfSavedBlocks(const SavedScene& saved) const;
    // The script's object variable of that class and name, the skip-th of
    // them; null when there is none.
    ScriptValue* ObjectVariable(const char* className, const std::string& name, int skip) const;
};
