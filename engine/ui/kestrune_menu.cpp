/*
 * Runs the in-game menu over the running game: opening, the main, keys and confirmation screens,
 * drawing, and starting a new game; the options and load/save screens have their own handlers.
 * Open checks MayOpen, saves the game as "lastgame" into openedGame, loads the sounds, the main
 * pictures and the main areas, and copies the front buffer into capture. Each step, HandleInput
 * clears hover and cursor, then dispatches on screen to a handler that hit-tests areas, calls
 * AfterHover and TakeClicks, and acts on pressed. Render darkens the game and draws the current
 * screen's pictures. Screen ids above 100 are confirmations, and each stacks a single picture on
 * screenImages.
 */
#include "engine/ui/kestrune_menu.h"

#include "engine/audio/kestrune_sound.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/kestrune_fonts.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_image.h"
#include "engine/render/kestrune_particle_system.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/script_format.h"
#include "engine/script/script_globals.h"
#include "engine/ui/menu_host.h"
#include "engine/world/kestrune_gameplay.h"

#include <cstdio>

namespace {

// The full screen in pixels. It is the size of the captured front buffer and of the darkening
// rectangle.
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;
// Where the main and keys pictures sit; kSide is the x of the right-hand picture beside them.
constexpr int32_t kLeft = 256;
constexpr int32_t kTop = 128;
constexpr int32_t kSide = 768;
constexpr int32_t kConfirmTop = 256;
// The cursor index set while any item is hovered, the back area included; HandleInput restores 0
// each step.
constexpr int32_t kHoverCursor = 10;
// Alpha given to the black screen picture that dims the game behind the menu.
constexpr int32_t kDarkening = 128;
constexpr uint32_t kStopFlags = 2;

// In the order of the Sound enum, because Play finds each sound by its Sound value.
const char* const kSoundNames[] = {"generic_ui_mouse_over", "generic_ui_mouse_onclick", "generic_ui_close_menu"};
// In MainItem order. Entry 0's area is not a clickable item: moved by kLeft and kTop, it becomes
// the origin the other areas are relative to, while kClose is hit-tested through back.
const char* const kMainKeys[] = {"MENU_MAIN_MOOFS",   "MENU_MAIN_NEWGAME", "MENU_MAIN_LOADGAME", "MENU_MAIN_SAVEGAME",
                                 "MENU_MAIN_OPTIONS", "MENU_MAIN_KEYS",    "MENU_MAIN_QUIT"};
// These values are indices into mainRects and kMainKeys, and also what hovered and pressed hold on
// the main screen.
enum MainItem { kClose, kNewGame, kLoadGame, kSaveGame, kOptionsItem, kKeysItem, kQuit };

cKestruneGameplay* Gameplay() { return cKestruneGameplay::Current(); }

} // namespace

cKestruneMenu::cKestruneMenu()
{
    mainImages.SetCapacity(5);
    screenImages.SetCapacity(5);
    sounds.SetCapacity(5);
    mainRects.SetCapacity(5);
    screenRects.SetCapacity(5);
    savegames.SetCapacity(5);
}

// Close keeps the sounds, so they are freed here along with the capture and the pictures.
cKestruneMenu::~cKestruneMenu()
{
    ReleaseCapture();
    DeleteImages(mainImages);
    DeleteImages(screenImages);
    FreeSounds();
}

cKestruneImage* cKestruneMenu::AddImage(DynArray<cKestruneImage*>& list, const char* name, int32_t x, int32_t y)
{
    // A missing picture keeps its place in the list as null, so the pictures
    // after it are still found at their own index.
    cKestruneImage* image = nullptr;
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    // slot > 0 means the file opened. No file system, a missing name or a failed open all leave
    // image null.
    const int32_t slot = files && files->Exists(name) ? files->Open(name) : 0;
    if (slot > 0) {
        image = new cKestruneImage();
        const int32_t loaded = image->Load(slot);
        files->Close(slot);
        // Nonzero from Load is failure, so the half-made picture is deleted and null is appended
        // instead.
        if (loaded != 0) {
            delete image;
            image = nullptr;
        }
    }
    if (image) {
        image->SetPosition(x, y, -1, -1);
        image->linearFiltering = 0;
    }
    list.Add(image);
    return image;
}

void cKestruneMenu::DeleteImages(DynArray<cKestruneImage*>& list)
{
    // Deleting a null entry does nothing, so missing pictures need no check; count is reset but
    // the storage stays.
    for (int32_t i = 0; i < list.count; ++i)
        delete list.data[i];
    list.count = 0;
}

cKestruneImage* cKestruneMenu::ImageAt(const DynArray<cKestruneImage*>& list, int32_t index)
{
    // Out-of-range indices, including the -1 of no hover, give null, which the draw helpers skip.
    return index >= 0 && index < list.count ? list.data[index] : nullptr;
}

MenuEntry cKestruneMenu::GetRect(const char* key) const
{
    MenuEntry entry;
    if (const cKestruneGameplay* const gameplay = Gameplay()) {
        const cString value = gameplay->GetUiInfo(key);
        // A missing or malformed key gives an empty area, which nothing is inside.
        if (std::sscanf(value.GetText(), "%d,%d,%d,%d", &entry.left, &entry.top, &entry.right, &entry.bottom) != 4)
            entry = MenuEntry{};
    }
    return entry;
}

void cKestruneMenu::AddRect(DynArray<MenuEntry>& list, const char* key, int32_t dx, int32_t dy)
{
    // Only left and top are moved: the key "10,20,100,60" with dx 256 and dy 128 gives
    // 266,148,100,60. Only mainRects[0] is shifted, and only its left and top are then read, as an
    // origin.
    MenuEntry entry = GetRect(key);
    entry.left += dx;
    entry.top += dy;
    list.Add(entry);
}

const MenuEntry& cKestruneMenu::RectAt(const DynArray<MenuEntry>& list, int32_t index)
{
    // A shared empty entry, so callers may keep the reference. As an origin it adds 0, and as an
    // area nothing is inside it.
    static const MenuEntry kNone;
    return index >= 0 && index < list.count ? list.data[index] : kNone;
}

bool cKestruneMenu::IsMouseIn(const MenuEntry& entry, int32_t dx, int32_t dy) const
{
    const cKestruneGameplay* const gameplay = Gameplay();
    if (!gameplay)
        return false;
    const int32_t x = gameplay->mouseX;
    const int32_t y = gameplay->mouseY;
    // Strict on all four sides, with the offset added to both edges: left 10, right 20 and dx 5
    // accept x from 16 to 24.
    return entry.left + dx < x && x < entry.right + dx && entry.top + dy < y && y < entry.bottom + dy;
}

void cKestruneMenu::Play(Sound sound)
{
    cKestruneSound* const player = cKestruneSound::Current();
    // sounds is empty when no player existed at Open, so the count check keeps the index in range;
    // null entries are skipped.
    if (player && sound < sounds.count && sounds.data[sound])
        player->PlayUISound(sounds.data[sound], 1.0f);
}

void cKestruneMenu::FreeSounds()
{
    cKestruneSound* const player = cKestruneSound::Current();
    // count is reset even without a player, in which case the entries are dropped without being
    // freed.
    for (int32_t i = 0; i < sounds.count; ++i)
        if (player && sounds.data[i])
            player->FreeUISound(sounds.data[i]);
    sounds.count = 0;
}

void cKestruneMenu::ReleaseCapture()
{
    // One Release drops the menu's reference to the surface, and setting it to null makes a second
    // call do nothing.
    if (capture)
        capture->Release();
    capture = nullptr;
}

void cKestruneMenu::ReleaseTexts()
{
    for (ObjectHandle* text : {&slotNameText, &dateText, &dateShadowText, &editText})
        ReleaseLiveText(*text);
}

void cKestruneMenu::SetCursor(int32_t index)
{
    if (cKestruneGraphics* const graphics = cKestruneGraphics::Current())
        graphics->cursorIndex = index;
}

bool cKestruneMenu::MayOpen() const
{
    cKestruneMenuHost& host = MenuHost();
    const cKestruneGameplay* const gameplay = Gameplay();
    // gameplay is checked first because the state tests after it read it.
    if (!gameplay || host.VideoPlaying() || gameplay->screenControl || host.DialogueState() > 0)
        return false;
    return cKestruneGameplay::MenuMayOpenIn(gameplay->gameState) && !gameplay->ScriptedWaitPending();
}

void cKestruneMenu::Open()
{
    if (!MayOpen())
        return;
    cKestruneGameplay* const gameplay = Gameplay();
    // The bytes saved now are what the save screen stores later; a failed save leaves openedGame
    // empty.
    if (!gameplay->SaveGame("lastgame", &openedGame))
        openedGame.clear();
    screen = kMain;
    // The last visit's sounds were kept so that its closing sound was heard.
    FreeSounds();
    if (cKestruneSound* const player = cKestruneSound::Current())
        for (const char* name : kSoundNames)
            sounds.Add(player->LoadUISound(name, 0));
    // The order matters: 0 is the main picture, 1 the right-hand picture, and 2 the mouse-over
    // sheet that Render crops for each item.
    AddImage(mainImages, "menu_main.image", kLeft, kTop);
    AddImage(mainImages, "menu_right_up.image", kSide, kTop);
    AddImage(mainImages, "menu_main_mo.image", kSide, kTop);
    // Close leaves mainRects filled, so without this reset a second Open would append another set
    // after the first.
    mainRects.count = 0;
    // Only entry 0 is moved onto the screen. The item areas stay relative to it, and its left and
    // top are added when they are tested and drawn.
    AddRect(mainRects, kMainKeys[0], kLeft, kTop);
    for (int32_t i = 1; i <= kQuit; ++i)
        AddRect(mainRects, kMainKeys[i]);
    SetCursor(0);
    hovered = -1;
    open = 1;

    // Any earlier surface is dropped first, so only one is ever held.
    ReleaseCapture();
    cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    IDirect3DDevice8* const device = graphics ? graphics->device : nullptr;
    // A screen-sized A8R8G8B8 surface receives a copy of what is on screen, and is kept only if
    // the copy succeeds.
    if (device && SUCCEEDED(device->CreateImageSurface(kScreenWidth, kScreenHeight, D3DFMT_A8R8G8B8, &capture))) {
        if (SUCCEEDED(device->GetFrontBuffer(capture))) {
            // The opening click and the hover reset happen only on this path, when the capture
            // worked.
            Play(kClick);
            previousHovered = -1;
        } else {
            ReleaseCapture();
        }
    }
}

// The sounds stay until the next Open or the menu's end: freeing them now
// would cut off the closing sound that was just started.
void cKestruneMenu::Close()
{
    // Sounds and mainRects stay: the closing sound may still be playing, and Open resets the
    // areas.
    DeleteImages(mainImages);
    DeleteImages(screenImages);
    open = 0;
    ReleaseCapture();
}

void cKestruneMenu::ReturnToMain()
{
    previousHovered = 0;
    // A confirmation added only its picture on top, so only the last picture goes.
    if (screen > 100) {
        if (screenImages.count > 0) {
            delete screenImages.data[screenImages.count - 1];
            screenImages.RemoveAt(screenImages.count - 1);
        }
    } else {
        // The options settings are written as that screen is left.
        if (screen == kOptions)
            WriteSettings();
        DeleteImages(screenImages);
    }
    ReleaseTexts();
    savegames.count = 0;
    screen = kMain;
}

// Leaving every item is remembered too, so coming back to the same item
// sounds again.
void cKestruneMenu::AfterHover(bool withSound)
{
    // hovered 0 (close or back) still gets the hover cursor, but never the sound, which needs an
    // item above 0.
    if (hovered >= 0)
        SetCursor(kHoverCursor);
    // Without sound, previousHovered is not updated either, as on the confirmation screens.
    if (!withSound)
        return;
    if (hovered > 0 && hovered != previousHovered)
        Play(kMouseOver);
    previousHovered = hovered;
}

bool cKestruneMenu::TakeClicks()
{
    cKestruneGameplay* const gameplay = Gameplay();
    if (!gameplay)
        return false;
    // A left press or double click records whatever is hovered, -1 when nothing is; the caller
    // clears pressed after acting on it.
    if (gameplay->ConsumeEvent(0, 1) || gameplay->ConsumeEvent(0, 2))
        pressed = hovered;
    // The right press is consumed either way; the handlers here ignore the result.
    return gameplay->ConsumeEvent(1, 1);
}

void cKestruneMenu::HandleInput()
{
    hovered = -1;
    SetCursor(0);
    switch (screen) {
    case kMain: HandleMainInput(); break;
    case kKeys: HandleKeysInput(); break;
    case kOptions: HandleOptionsInput(); break;
    case kLoad:
    case kSave: HandleLoadSaveInput(); break;
    case kConfirmQuit:
    case kConfirmNewGame: HandleConfirmInput(); break;
    default: break;
    }
}

void cKestruneMenu::OpenConfirmation(int32_t screenId)
{
    previousHovered = 0;
    screen = screenId;
    // Appended to screenImages, so ReturnToMain's removal of the last picture takes exactly this
    // one.
    AddImage(screenImages, "menu_confirm.image", kLeft, kConfirmTop);
    hovered = -1;
}

void cKestruneMenu::HandleMainInput()
{
    // back stands for item 0. The item loop runs after it, so an item overlapping back wins, and
    // so does the later of two overlapping items.
    if (IsMouseIn(back))
        hovered = kClose;
    const MenuEntry& offset = RectAt(mainRects, 0);
    for (int32_t i = kNewGame; i <= kQuit; ++i)
        if (IsMouseIn(RectAt(mainRects, i), offset.left, offset.top))
            hovered = i;
    AfterHover(true);
    TakeClicks();
    // pressed is -1 unless a click came this step. It is cleared before acting, so a screen change
    // does not see it again.
    const int32_t item = pressed;
    if (item < 0)
        return;
    pressed = -1;
    switch (item) {
    case kClose:
        Play(kCloseMenu);
        Close();
        break;
    case kNewGame:
        Play(kClick);
        OpenConfirmation(kConfirmNewGame);
        break;
    case kLoadGame:
        Play(kClick);
        OpenLoadSave(kLoad);
        break;
    case kSaveGame:
        Play(kClick);
        OpenLoadSave(kSave);
        break;
    case kOptionsItem:
        Play(kClick);
        OpenOptions();
        break;
    case kKeysItem:
        Play(kClick);
        // The keys screen is opened here directly: its picture and the right-hand one go onto
        // screenImages for Render's kKeys case.
        screen = kKeys;
        AddImage(screenImages, "menu_keys.image", kLeft, kTop);
        AddImage(screenImages, "menu_right_down.image", kSide, kTop);
        previousHovered = 0;
        hovered = -1;
        break;
    case kQuit:
        Play(kClick);
        OpenConfirmation(kConfirmQuit);
        break;
    default: break;
    }
}

void cKestruneMenu::HandleKeysInput()
{
    if (IsMouseIn(back))
        hovered = 0;
    AfterHover(true);
    TakeClicks();
    // Only a click on back counts; any other click is discarded by the reset below.
    if (pressed == 0) {
        Play(kCloseMenu);
        ReturnToMain();
    }
    pressed = -1;
}

void cKestruneMenu::HandleConfirmInput()
{
    if (IsMouseIn(confirmNo))
        hovered = 0;
    // Tested after No, so Yes wins where the two areas overlap.
    if (IsMouseIn(confirmYes))
        hovered = 1;
    AfterHover(false);
    TakeClicks();
    if (pressed < 0)
        return;
    // Saved before ReturnToMain sets screen back to kMain.
    const int32_t confirmed = screen;
    Play(kCloseMenu);
    ReturnToMain();
    // Yes closes the menu and hands quit or new game to the host; No only leaves the menu on its
    // main screen.
    if (pressed == 1) {
        Close();
        if (confirmed == kConfirmQuit)
            MenuHost().RequestQuit();
        else
            MenuHost().RequestNewGame();
    }
    pressed = -1;
}

void cKestruneMenu::DrawPart(cKestruneImage* image, const MenuEntry& source, int32_t x, int32_t y)
{
    if (!image)
        return;
    // The destination gets the source's own size, so the cropped part is drawn 1:1 at x, y.
    image->SetSourceRect(source.left, source.top, source.right, source.bottom);
    image->SetPosition(x, y, source.right - source.left, source.bottom - source.top);
    image->Render(1);
}

void cKestruneMenu::Render()
{
    cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    if (graphics && graphics->device) {
        // Pictures draw with their alpha; what the frame drew last may have
        // left other blend factors.
        graphics->device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        graphics->device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    // Vertex alpha is on only for this draw, so other users of blackScreen draw it unchanged.
    if (graphics && graphics->blackScreen) {
        cKestruneImage* const black = graphics->blackScreen;
        black->SetPosition(0, 0, kScreenWidth, kScreenHeight);
        black->SetAlpha(kDarkening);
        black->vertexAlpha = 1;
        black->Render(0);
        black->vertexAlpha = 0;
    }
    auto draw = [](cKestruneImage* image) {
        if (image)
            image->Render(1);
    };
    switch (screen) {
    case kMain: {
        draw(ImageAt(mainImages, 0));
        draw(ImageAt(mainImages, 1));
        // Item 0 has no mouse-over crop, so only hovered items above 0 are highlighted.
        if (hovered > 0) {
            const MenuEntry& offset = RectAt(mainRects, 0);
            const MenuEntry& item = RectAt(mainRects, hovered);
            // The item area is both the crop in the sheet and, plus the origin, the place on
            // screen: origin 266,148 and an item at 20,40 draw at 286,188.
            DrawPart(ImageAt(mainImages, 2), item, item.left + offset.left, item.top + offset.top);
        }
        break;
    }
    case kKeys:
        draw(ImageAt(screenImages, 0));
        draw(ImageAt(screenImages, 1));
        break;
    case kOptions: RenderOptions(); break;
    case kLoad:
    case kSave: RenderLoadSave(); break;
    case kConfirmQuit:
    case kConfirmNewGame:
        // Only the newest picture, the confirmation's, is drawn.
        if (screenImages.count > 0)
            draw(screenImages.data[screenImages.count - 1]);
        break;
    default: break;
    }
}

int32_t cKestruneMenu::StartNewGame()
{
    cKestruneMenuHost& host = MenuHost();
    // Closes the menu as Close does, then clears the world piece by piece before the project
    // script starts again.
    DeleteImages(mainImages);
    DeleteImages(screenImages);
    open = 0;
    ReleaseCapture();
    host.ClearInventory();
    GetScriptGlobalTable().Clear();
    host.DeleteScene();
    cKestruneGameplay* const gameplay = Gameplay();
    if (gameplay)
        gameplay->gameState = 0;
    if (cKestruneSound* const player = cKestruneSound::Current()) {
        player->StopMusic(1.0f, kStopFlags);
        player->StopSounds();
        player->PurgeStopped();
    }
    host.ClearMessengerItems();
    if (cKestruneGraphics* const graphics = cKestruneGraphics::Current()) {
        for (int32_t i = 0; i < graphics->objects.count; ++i)
            graphics->objects.data[i]->Destroy();
        graphics->objects.count = 0;
    }
    host.SetPreviousSceneName("");
    host.ClearDialogueRecords();
    // Without a project script the world stays cleared and nothing is started.
    if (!gameplay || !gameplay->projectScript)
        return 0;
    cKestruneScript& project = *gameplay->projectScript;
    // Every project variable returns to the zero value of each of its kinds, text included.
    for (int32_t i = 0; i < project.variables.count; ++i) {
        ScriptValue& variable = project.variables.data[i];
        variable.intValue = 0;
        variable.floatValue = 0.0f;
        variable.boolValue = 0;
        variable.object = kNoObject;
        variable.SetText("");
    }
    // The player object goes into the freshly cleared global table before "initiate" runs, so that
    // function can use it.
    ScriptValue player(kScriptObject);
    player.name = "pc";
    player.globalName = "___playercharacter";
    GetScriptGlobalTable().Add(player);
    project.Run("initiate");
    return 0;
}
