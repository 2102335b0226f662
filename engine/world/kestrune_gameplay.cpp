/*
 * Loads the project data (header, project script, ui_info lines, UI images and fonts) and sets up
 * the player's script global and a screen-edge exit hotspot. Each frame it then routes input and
 * updates the player and scene. The constructor registers the instance in g_current, and Current
 * returns it until its own destructor clears it. HandleInput stops at the first layer that takes
 * input: video, screen control, click wait, menu or dialogue. Otherwise it picks the cursor, opens
 * or closes the inventory bar by mouse height and dispatches pending button events. Bits of
 * gameState decide which target takes each click.
 */
#include "engine/world/kestrune_gameplay.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/datafile_text_reader.h"
#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/graphics_host.h"
#include "engine/render/kestrune_fonts.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/script_format.h"
#include "engine/script/script_globals.h"
#include "engine/world/kestrune_hotspot.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/world_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::int32_t kUiInfoChunk = 1023; // 1022 characters and the terminator
constexpr std::int32_t kExitBorder = 50;
constexpr std::uint32_t kItemNameSize = 64;
// Values of InventoryBarState; BarShown counts an opening bar as shown.
constexpr std::int32_t kBarHidden = 1;
constexpr std::int32_t kBarShown = 2;
constexpr std::int32_t kBarOpening = 3;
constexpr std::int32_t kBarClosing = 4;
// The bar opens only this far below the letterbox bottom and closes once the mouse is above it.
// The band between the two keeps a mouse near the edge from toggling it every frame.
constexpr std::int32_t kBarMargin = 64;
constexpr std::int32_t kMessengerPadCursor = 10;

cKestruneGameplay* g_current = nullptr;

bool BarShown(std::int32_t state) { return state == kBarShown || state == kBarOpening; }

} // namespace

// Layout: 64-byte name, 64-byte build, cursor count byte, 2 skipped bytes, 64-byte item names, one
// skipped byte, then the 32-bit tables.
ProjectHeader ParseProjectHeader(const std::uint8_t* bytes)
{
    DatafileByteReader reader(bytes, kProjectHeaderSize);
    ProjectHeader header;
    // At most 63 characters of each 64-byte field: a field may lack a terminator.
    header.name = reader.FixedText(63);
    reader.Take(1);
    header.build = reader.FixedText(63);
    reader.Take(1);
    header.cursorCount = reader.U8();
    reader.Take(2);
    for (std::string& name : header.itemNames) {
        name = reader.FixedText(kItemNameSize - 1);
        reader.Take(1);
    }
    reader.Take(1);
    for (auto& table : header.itemTables)
        for (std::uint32_t& value : table)
            value = reader.U32();
    return header;
}

// Stops at a line starting with '-', skips '#' lines and strips a trailing newline before storing.
void ReadUiInfoLines(cDatafileTextReader& reader, DynArray<cString>& lines)
{
    char line[kUiInfoChunk];
    while (reader.ReadLine(line, sizeof line)) {
        if (line[0] == '-')
            break;
        if (line[0] == '#')
            continue;
        const std::size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n')
            line[length - 1] = 0;
        lines.Add(cString(line));
    }
}

// The mouse starts centred and is limited to 4 pixels inside the screen. Loading happens only when
// a file system exists.
cKestruneGameplay::cKestruneGameplay(std::int32_t screenWidth, std::int32_t screenHeight)
{
    g_current = this;
    uiInfo.SetCapacity(5);
    mouseX = screenWidth / 2;
    mouseY = screenHeight / 2;
    mouseMaxX = screenWidth - 4;
    mouseMaxY = screenHeight - 4;
    if (cKestruneFileSystem* const files = cKestruneFileSystem::Current())
        Load(*files);
}

// One slot is read in order: header, project script, then UI images. Every early return closes the
// slot, and ok is set only after all steps succeed.
void cKestruneGameplay::Load(cKestruneFileSystem& files)
{
    const std::int32_t slot = files.Open("project");
    // Open yields a positive slot on success.
    if (slot <= 0)
        return;
    std::vector<std::uint8_t> bytes(kProjectHeaderSize);
    if (files.Read(slot, bytes.data(), kProjectHeaderSize) != 0) {
        files.Close(slot);
        return;
    }
    project = ParseProjectHeader(bytes.data());
    std::printf("Project, Build: %s, %s\n", project.name.c_str(), project.build.c_str());
    std::fflush(stdout);
    projectScript = new cKestruneScript();
    projectScript->SetRole("project");
    // The script's loader has reported why; a game without its project
    // script has no logic to run, and the cursors after it cannot be found.
    if (projectScript->Load(slot) != 0) {
        files.Close(slot);
        return;
    }
    if (project.cursorCount == 0) {
        ReportError("gameplay", "", 1, "Project does not have any cursor.");
        files.Close(slot);
        return;
    }
    const std::int32_t info = files.Open("ui_info");
    if (info > 0) {
        cDatafileTextReader reader(files, info);
        ReadUiInfoLines(reader, uiInfo);
        files.Close(info);
    }
    if (cKestruneGraphics* const graphics = cKestruneGraphics::Current())
        graphics->LoadUIImages(slot, project.cursorCount);
    if (cKestruneFonts* const fonts = cKestruneFonts::Current())
        fonts->Load();
    WorldHost().TakeProjectItems(project);
    WorldHost().CreateDialogue();
    files.Close(slot);

    // Registers a global script object "pc" under the name "___playercharacter".
    ScriptValue player(kScriptObject);
    player.name = "pc";
    player.globalName = "___playercharacter";
    GetScriptGlobalTable().Add(player);

    exitHotspot = new cKestruneHotspot();
    exitHotspot->MakeScreenFrameHotspot(kExitBorder, 1);
    ok = 1;
}

// g_current is cleared only if it still points here, so a newer instance stays current.
cKestruneGameplay::~cKestruneGameplay()
{
    DeleteScript(projectScript);
    WorldHost().DeletePlayer();
    WorldHost().DeleteDialogue();
    WorldHost().DeleteScreenControl();
    delete exitHotspot;
    if (g_current == this)
        g_current = nullptr;
}

cKestruneGameplay* cKestruneGameplay::Current() { return g_current; }

// Lines have the form "key value". A match needs the key followed by a space, so "key" does not
// match "keyboard x". Example: "title Main Menu" with key "title" gives "Main Menu"; no match
// gives an empty string.
cString cKestruneGameplay::GetUiInfo(const char* key) const
{
    const std::size_t length = std::strlen(key);
    for (std::int32_t i = 0; i < uiInfo.count; ++i) {
        const char* const line = uiInfo.data[i].GetText();
        if (std::strncmp(line, key, length) == 0 && line[length] == ' ')
            return cString(line + length + 1);
    }
    return cString("");
}

bool cKestruneGameplay::ScriptedWaitPending() const { return (gameState & kClickWait) != 0 || fadeActive != 0; }

// Checks a state word: input must be enabled, and none of messenger, lock or click wait may be
// set.
bool cKestruneGameplay::MenuMayOpenIn(std::uint32_t state)
{
    return (state & kInputEnabled) && !(state & (kMessengerOpen | kInputLocked | kClickWait));
}

// Button 0 is left and any other button is right. The event is cleared only when it equals value
// (1 single, 2 double click).
bool cKestruneGameplay::ConsumeEvent(std::int32_t button, std::int32_t value)
{
    std::int32_t& slot = button == 0 ? leftEvent : rightEvent;
    if (slot != value)
        return false;
    slot = 0;
    return true;
}

// The fade counts as over once the time since fadeStart, scaled by fadeRate, reaches 1.
bool cKestruneGameplay::FadeOver() const
{
    return GraphicsSecondsSince(fadeStart, fadeRate) >= 1.0;
}

std::int32_t cKestruneGameplay::HandleInput()
{
    cKestruneWorldHost& host = WorldHost();
    if (host.HasVideo())
        return 0;
    if (host.HasScreenControl()) {
        if (!host.ScreenControlDone())
            host.ScreenControlInput();
        else
            host.DeleteScreenControl();
        return 0;
    }
    // Only a single click of either button ends the wait. The script reference is taken and
    // cleared before CBCLICK runs.
    if (gameState & kClickWait) {
        if (!ConsumeEvent(0, 1) && !ConsumeEvent(1, 1))
            return 0;
        cKestruneScript* const script = clickCallbackScript.Get();
        clickCallbackScript = nullptr;
        if (script)
            script->Run("CBCLICK");
        gameState &= ~kClickWait;
        return 0;
    }
    // The fade callback runs once. A scene change pending afterwards keeps the fade active.
    if (fadeActive && FadeOver()) {
        fadeActive = 0;
        cKestruneScript* const script = fadeScript.Get();
        fadeScript = nullptr;
        if (script)
            script->Run(fadeFunction.GetText());
        if (host.ScenePending())
            fadeActive = 1;
    }
    if (host.MenuOpen()) {
        host.MenuInput();
        return 0;
    }
    const std::int32_t dialogueState = host.DialogueState();
    // While a dialogue is active it takes the frame, unless it is in state 2 and input is not
    // locked.
    if (dialogueState > 0) {
        host.UpdateDialogue();
        if (!(dialogueState == 2 && !(gameState & kInputLocked)))
            return 0;
    }

    // The cursor is reset each frame and then refined, and later settings win: hover, then a held
    // item over the bar, then the messenger.
    host.SetCursor(0);
    const std::int32_t bar = host.InventoryBarState();
    cKestruneScene* const scene = host.CurrentScene();
    if (!BarShown(bar) && !(gameState & kMessengerOpen) && scene) {
        // Hover testing subtracts the letterbox top from the mouse y.
        const bool over = host.UpdateHoverHotspot(*scene, mouseX, mouseY - host.LetterboxTop());
        if (gameState & kItemHeld) {
            const std::int32_t hovered = over ? host.HoverHotspotCursor(*scene) : -1;
            // The held item's cursor moves to the next one over a hotspot whose cursor is 10 or
            // 12.
            host.SetCursor(host.HeldItemCursor() + ((hovered == 10 || hovered == 12) ? 1 : 0));
        } else if (over) {
            host.SetCursor(host.HoverHotspotCursor(*scene));
        }
    }
    if (BarShown(bar) && (gameState & kItemHeld))
        host.SetCursor(host.HeldItemCursor() + (host.InventoryMouseOverItem() ? 1 : 0));
    if ((gameState & kMessengerOpen) && Enabled())
        host.SetCursor(host.MessengerOverPad() ? kMessengerPadCursor : 0);

    if ((gameState & kBarMayOpen) && (gameState & kInputEnabled) && !(gameState & (kMessengerOpen | kInputLocked))) {
        const std::int32_t bottom = host.LetterboxBottom();
        if (mouseY > bottom + kBarMargin && bar == kBarHidden) {
            host.SetInventoryBarState(kBarOpening);
            gameState ^= kBarOpen;
            host.SetCursor((gameState & kItemHeld) ? host.HeldItemCursor() : 0);
        } else if (mouseY < bottom && (gameState & kBarOpen)) {
            host.SetInventoryBarState(kBarClosing);
            gameState &= ~kBarOpen;
        }
    }
    // Gameplay that is not enabled closes a fully shown bar.
    if (host.InventoryBarState() == kBarShown && !Enabled()) {
        host.SetInventoryBarState(kBarClosing);
        gameState &= ~kBarOpen;
    }

    // Each event is cleared before its handler runs, so it fires only once.
    if (leftEvent == 1) {
        leftEvent = 0;
        OnLeftClick();
    } else if (leftEvent == 2) {
        leftEvent = 0;
        OnLeftDoubleClick();
    }
    if (rightEvent == 1) {
        rightEvent = 0;
        OnRightClick();
    } else if (rightEvent == 2) {
        rightEvent = 0;
        OnRightDoubleClick();
    }
    return 0;
}

namespace {

// A null scene counts as outside the detail view.
bool InDetailView(const cKestruneScene* scene) { return scene && scene->inDetailView; }

} // namespace

// Priority order: messenger, open bar, hovered hotspot, then walking. Walking needs kFloorWalks
// outside the detail view and neither kNoWalking nor kBarOpen set.
void cKestruneGameplay::OnLeftClick()
{
    if (!Enabled())
        return;
    cKestruneWorldHost& host = WorldHost();
    cKestruneScene* const scene = host.CurrentScene();
    if (gameState & kMessengerOpen) {
        host.MessengerClick();
    } else if ((gameState & kBarOpen) && BarShown(host.InventoryBarState())) {
        host.InventoryClick(false);
    } else if (scene && host.HasHoverHotspot(*scene)) {
        host.HotspotUse(*scene, false);
    } else if (!InDetailView(scene) && (gameState & kFloorWalks) && !(gameState & (kNoWalking | kBarOpen))) {
        host.WalkToScreenPoint(mouseX, mouseY, false);
    }
}

// With runOnDoubleClick at 0, a double click sends ONWANTRUN to the scene script instead of using
// a hotspot or walking. A running walk is also refused while an item is held.
void cKestruneGameplay::OnLeftDoubleClick()
{
    if (!Enabled())
        return;
    cKestruneWorldHost& host = WorldHost();
    cKestruneScene* const scene = host.CurrentScene();
    if (gameState & kMessengerOpen) {
        host.MessengerClick();
    } else if ((gameState & kBarOpen) && BarShown(host.InventoryBarState())) {
        host.InventoryClick(false);
    } else if (runOnDoubleClick == 0) {
        if (scene && scene->script)
            scene->script->Run("ONWANTRUN");
    } else if (scene && host.HasHoverHotspot(*scene)) {
        host.HotspotUse(*scene, true);
    } else if (!InDetailView(scene) && !(gameState & (kNoWalking | kBarOpen | kItemHeld))) {
        host.WalkToScreenPoint(mouseX, mouseY, true);
    }
}

// Both right-button handlers: after the messenger test, a held item is only
// dropped; otherwise the inventory bar or the hovered hotspot takes the click.
void cKestruneGameplay::RightClick(bool run)
{
    if (!Enabled() || (gameState & kMessengerOpen))
        return;
    if (gameState & kItemHeld) {
        gameState &= ~kItemHeld;
        return;
    }
    cKestruneWorldHost& host = WorldHost();
    cKestruneScene* const scene = host.CurrentScene();
    if ((gameState & kBarOpen) && BarShown(host.InventoryBarState()))
        host.InventoryClick(true);
    else if (scene && host.HasHoverHotspot(*scene))
        host.HotspotLook(*scene, run);
}

void cKestruneGameplay::OnRightClick() { RightClick(false); }
void cKestruneGameplay::OnRightDoubleClick() { RightClick(true); }

// The player is updated before the scene. Layer triggers run every frame, and the scene update is
// skipped while a video plays.
std::int32_t cKestruneGameplay::Update()
{
    cKestruneWorldHost& host = WorldHost();
    host.UpdatePlayer();
    cKestruneScene* const scene = host.CurrentScene();
    if (!scene)
        return 0;
    scene->UpdateLayerTriggers();
    if (!host.HasVideo())
        scene->Update();
    return 0;
}
