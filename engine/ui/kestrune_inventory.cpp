/*
 * Keeps the game's inventory: a fixed table of items named and located by the project header, a
 * short list of the items currently present (newest first), and the bar that slides up from the
 * screen's bottom to show them. An item is read from the packed "inventory" entry only when it is
 * added, and it counts as present only when it has an icon, a cursor image and a script. Removing
 * an item or pushing it off the end of the list does not unload it at once: it waits in
 * pendingRemoval until the next removal or the next Render, because one of its scripts may still
 * be running. Render draws the newest-item announcement and the sliding bar each frame, and the
 * click handlers pick up, use or look at the item under the mouse. Push and Pop save the present
 * list and restore it later.
 */
#include "engine/ui/kestrune_inventory.h"
#include "engine/base/retired_objects.h"

#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/image_resource.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_image.h"
#include "engine/script/kestrune_script.h"
#include "engine/ui/ui_host.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/world_host.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The instance the constructor registers and Current returns; the destructor clears it only while
// it still points at that instance.
cKestruneInventory* g_current = nullptr;

constexpr float kBarDepth = 1.1f;
// A mouse x within this many pixels of either screen edge belongs to an arrow, not to an item
// slot; Scroll and ItemAtMouse both test it.
constexpr int32_t kArrowStrip = 56;
constexpr int32_t kArrowWidth = 60;
constexpr int32_t kArrowHeight = 128;
constexpr int32_t kRightArrowX = 964;
constexpr int32_t kLeftHighlightBelow = 50;
constexpr int32_t kRightHighlightAbove = 974;
// The newest item's icon is drawn this far left of the right edge, at full strength for
// kAnnounceSeconds, then fading out until kAnnounceFadeEnd.
constexpr int32_t kAnnounceInset = 104;
constexpr int32_t kAnnounceY = 24;
constexpr double kAnnounceSeconds = 2.0;
constexpr double kAnnounceFadeEnd = 3.0;

// Falls back to the fixed screen size while no graphics object exists.
int32_t ScreenWidth()
{
    const cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    return graphics ? graphics->screenWidth : cKestruneGraphics::kScreenWidth;
}

int32_t ScreenHeight()
{
    const cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    return graphics ? graphics->screenHeight : cKestruneGraphics::kScreenHeight;
}


void RunItemScript(cKestruneScript* script, const char* function)
{
    if (script)
        script->Run(function);
}

// A picture of the packed entry at offset, or null when it lies outside the
// entry or does not load.
cKestruneImage* ReadItemImage(cKestruneFileSystem& files, int32_t slot, uint32_t offset, int32_t size)
{
    // An empty entry, an offset at or past the entry's end, or a failed seek gives null without
    // creating an image.
    if (size <= 0 || offset >= static_cast<uint32_t>(size) || files.Seek(slot, static_cast<int32_t>(offset)) != 0)
        return nullptr;
    auto* image = new cKestruneImage(0);
    if (image->Load(slot) != 0) {
        delete image;
        return nullptr;
    }
    // Item pictures play looped and are drawn without linear filtering.
    image->SetPlayMode(kImageLoop, 0);
    image->linearFiltering = 0;
    return image;
}

} // namespace

cKestruneInventory::cKestruneInventory()
{
    // kNone in pushed[0] means no list is saved; Push and Pop both test only that first byte.
    std::memset(pushed, kNone, sizeof pushed);
    g_current = this;
}

cKestruneInventory::~cKestruneInventory()
{
    // Clearing heldItem first keeps Unload from calling DropHeld, which would change the gameplay
    // state and the cursor during teardown.
    heldItem = nullptr;
    for (InventoryItem& item : items)
        Unload(item, true);
    delete barImage;
    delete arrowImage;
    if (g_current == this)
        g_current = nullptr;
}

cKestruneInventory* cKestruneInventory::Current() { return g_current; }

int32_t cKestruneInventory::LoadProject(const ProjectHeader& project)
{
    // On failure this returns -1 and may leave one of the two images loaded and the other null;
    // Render then draws no bar.
    delete barImage;
    delete arrowImage;
    barImage = LoadImageResource("ui_inventory_1.image");
    arrowImage = LoadImageResource("ui_inventory_2.image");
    if (!barImage || !arrowImage)
        return -1;
    // The bar rests with its bottom one row above the screen's bottom edge.
    barImage->SetPosition(0, ScreenHeight() - static_cast<int32_t>(barImage->header.height) - 1, -1, -1);
    for (cKestruneImage* image : {barImage, arrowImage}) {
        image->SetDepth(kBarDepth);
        image->linearFiltering = 0;
    }
    TakeItems(project);
    return 0;
}

void cKestruneInventory::TakeItems(const ProjectHeader& project)
{
    // Everything from the old project is unloaded before its names and offsets are replaced.
    RemoveAll();
    for (int32_t i = 0; i < kItemCount; ++i) {
        InventoryItem& item = items[i];
        item.name = project.itemNames[i].c_str();
        // Table 0 holds icon offsets, table 1 cursor offsets and table 2 script offsets inside the
        // packed "inventory" entry.
        item.iconOffset = project.itemTables[0][i];
        item.cursorOffset = project.itemTables[1][i];
        item.scriptOffset = project.itemTables[2][i];
    }
    std::fill(std::begin(shown), std::end(shown), nullptr);
}

int32_t cKestruneInventory::FindItem(const char* name) const
{
    for (int32_t i = 0; i < kItemCount; ++i)
        if (items[i].name == name)
            return i;
    ReportError("inventory", name, 0, "Inventory item not defined.");
    return -1;
}

bool cKestruneInventory::ReadItem(InventoryItem& item)
{
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    const int32_t slot = files ? files->Open("inventory") : -1;
    // A slot number of 0 or below is treated as a failed open.
    if (slot <= 0)
        return false;
    const int32_t size = files->GetSize(slot);
    item.icon = ReadItemImage(*files, slot, item.iconOffset, size);
    // Each stage runs only if the one before it succeeded: the cursor needs the icon, and the
    // script needs the cursor plus an in-range offset that can be sought.
    item.cursorImage = item.icon ? ReadItemImage(*files, slot, item.cursorOffset, size) : nullptr;
    if (item.cursorImage && item.scriptOffset < static_cast<uint32_t>(size) &&
        files->Seek(slot, static_cast<int32_t>(item.scriptOffset)) == 0) {
        item.script = new cKestruneScript();
        item.script->SetRole(std::string("inventory ") + item.name.GetText());
        if (item.script->Load(slot) != 0) {
            DeleteScript(item.script);
            item.script = nullptr;
        }
    }
    files->Close(slot);
    item.loaded = 1;
    if (item.script)
        return true;
    // Damaged packed data leaves the item absent rather than half made.
    Unload(item);
    return false;
}

int32_t cKestruneInventory::LoadItem(int32_t index, int32_t silent)
{
    if (index < 0 || index >= kItemCount)
        return -1;
    InventoryItem& item = items[index];
    if (&item == pendingRemoval) {
        // Removed and added again before the removal was carried out: it
        // stays loaded and comes back into the list.
        pendingRemoval = nullptr;
    } else if (item.loaded) {
        // Loaded and not pending means the item is already listed, so adding it again changes
        // nothing.
        return 0;
    } else if (!ReadItem(item)) {
        // A failed read is reported, yet 0 is returned just as on success, and nothing is listed.
        ReportError("inventory", "", 0, "Loading inventory item failed.");
        return 0;
    }
    Show(item, silent);
    return 0;
}

void cKestruneInventory::Show(InventoryItem& item, int32_t silent)
{
    const int32_t index = IndexOf(&item);
    // Silent adds, such as those Pop makes, show no announcement icon.
    if (!silent) {
        newestItem = index;
        newestTime = UiHost().FrameTime();
    }
    // The list shifts one place right and the new item takes slot 0; whatever was in the last slot
    // falls out.
    InventoryItem* const dropped = shown[kShownCount - 1];
    std::memmove(shown + 1, shown, (kShownCount - 1) * sizeof shown[0]);
    shown[0] = &item;
    if (dropped) {
        // An item pushed off the end is no longer present, so it is unloaded
        // like a removed one; otherwise it could never be added again.
        if (IndexOf(dropped) == newestItem)
            newestItem = -1;
        // Only one item can wait for unloading, so the one already waiting is freed before the
        // dropped item takes its place.
        FreePending();
        pendingRemoval = dropped;
    }
    Layout();
}

int32_t cKestruneInventory::ShownPosition(const InventoryItem* item) const
{
    for (int32_t k = 0; k < kShownCount; ++k)
        if (shown[k] == item)
            return k;
    return -1;
}

int32_t cKestruneInventory::RemoveItem(int32_t index)
{
    if (index < 0 || index >= kItemCount)
        return 0;
    // A removed item stops being announced.
    if (index == newestItem)
        newestItem = -1;
    InventoryItem& item = items[index];
    const int32_t at = ShownPosition(&item);
    if (at >= 0) {
        // The entries after it close the gap, keeping the present items packed at the front of
        // shown.
        std::memmove(shown + at, shown + at + 1, (kShownCount - 1 - at) * sizeof shown[0]);
        shown[kShownCount - 1] = nullptr;
    }
    if (item.loaded && &item != pendingRemoval) {
        // A script of the item may be running now: it is freed at the next
        // frame or the next removal.
        FreePending();
        pendingRemoval = &item;
    }
    Layout();
    return 0;
}

int32_t cKestruneInventory::HasItem(int32_t index) const
{
    if (index < 0 || index >= kItemCount)
        return 0;
    return ShownPosition(&items[index]) >= 0 ? 1 : 0;
}

int32_t cKestruneInventory::PresentCount() const
{
    int32_t n = 0;
    for (const InventoryItem* entry : shown)
        n += entry ? 1 : 0;
    return n;
}

void cKestruneInventory::Unload(InventoryItem& item, bool now)
{
    // A held item that unloads is dropped first, since its cursor image goes with it.
    if (&item == heldItem)
        DropHeld();
    // Only the destructor passes now; at other times the images are retired so the current frame
    // can still use them.
    if (now) {
        delete item.icon;
        delete item.cursorImage;
    } else {
        // The frame may still draw them (the held item's cursor, the bar).
        RetireForDeletion(item.icon);
        RetireForDeletion(item.cursorImage);
    }
    DeleteScript(item.script);
    item.icon = nullptr;
    item.cursorImage = nullptr;
    item.script = nullptr;
    item.loaded = 0;
    item.hidden = 1;
}

void cKestruneInventory::FreePending()
{
    if (!pendingRemoval)
        return;
    InventoryItem* const item = pendingRemoval;
    // The pending slot is cleared before Unload, so FreePending never sees the same item twice.
    pendingRemoval = nullptr;
    // A pending item that came back into the list is no longer pending.
    if (ShownPosition(item) < 0)
        Unload(*item);
}

void cKestruneInventory::DropHeld()
{
    heldItem = nullptr;
    if (cKestruneGameplay* const gameplay = cKestruneGameplay::Current()) {
        if (gameplay->gameState & cKestruneGameplay::kItemHeld) {
            gameplay->gameState &= ~cKestruneGameplay::kItemHeld;
            WorldHost().SetCursor(0);
        }
    }
}

void cKestruneInventory::RemoveAll()
{
    for (int32_t i = 0; i < kItemCount; ++i)
        RemoveItem(i);
    // Each RemoveItem frees the previous pending item as the next one takes the slot; this call
    // frees the last one, so no item stays loaded.
    FreePending();
}

int32_t cKestruneInventory::Clear()
{
    RemoveAll();
    return 0;
}

int32_t cKestruneInventory::Push()
{
    // Only one list is saved: a second Push before Pop does nothing. An empty inventory saves
    // nothing either, because pushed[0] stays kNone.
    if (pushed[0] != kNone)
        return 0;
    for (int32_t k = 0; k < kShownCount; ++k)
        pushed[k] = shown[k] ? static_cast<uint8_t>(IndexOf(shown[k])) : kNone;
    RemoveAll();
    return 0;
}

void cKestruneInventory::RestoreFromList(const uint8_t* list, int32_t count)
{
    // The list is walked backwards because Show puts each item at the front: for saved [A, B, C]
    // the loads go C, B, A and give back A, B, C. Entries of kItemCount or more are skipped.
    for (int32_t k = count - 1; k >= 0; --k)
        if (list[k] < kItemCount)
            LoadItem(list[k], 1);
}

int32_t cKestruneInventory::Pop()
{
    if (pushed[0] == kNone)
        return 0;
    RemoveAll();
    uint8_t list[kShownCount];
    // The saved list is copied and cleared before any item loads, so pushed is already empty when
    // the restore runs.
    std::memcpy(list, pushed, sizeof list);
    std::memset(pushed, kNone, sizeof pushed);
    RestoreFromList(list, kShownCount);
    return 0;
}

int32_t cKestruneInventory::CloseBar()
{
    if (cKestruneGameplay* const gameplay = cKestruneGameplay::Current())
        gameplay->gameState &= ~cKestruneGameplay::kBarOpen;
    barState = kBarClosing;
    // The slide starts at the full bar height and Render lowers it frame by frame.
    slide = barImage ? static_cast<int32_t>(barImage->header.height) : 0;
    return Render();
}

int32_t cKestruneInventory::Layout()
{
    const int32_t n = PresentCount();
    // Fewer items than the scrolled columns pull the scroll back; it stops
    // at 0 so the icons never move right of the first column.
    if (n < scroll + kColumns && scroll >= 1)
        scroll = std::max(0, n - kColumns);
    // The icon row rides with the bar, so icons move in step while it slides.
    const int32_t y = ScreenHeight() - slide + iconY;
    for (int32_t k = 0; k < n; ++k) {
        InventoryItem& item = *shown[k];
        const int32_t column = k - scroll;
        item.hidden = column >= 0 && column < kColumns ? 0 : 1;
        if (!item.hidden && item.icon)
            item.icon->SetPosition(slotWidth * column + firstSlotX, y, -1, -1);
    }
    // An arrow shows only while items lie scrolled off that side.
    leftArrow = scroll > 0 ? 1 : 0;
    rightArrow = n - scroll > kColumns ? 1 : 0;
    return 0;
}

int32_t cKestruneInventory::Render()
{
    // A removal left waiting from the last frame can be freed here, since nothing from that frame
    // draws it any more.
    FreePending();
    cKestruneUiHost& host = UiHost();
    const int32_t width = ScreenWidth(), height = ScreenHeight();
    if (newestItem >= 0) {
        const uint32_t now = host.FrameTime();
        // The difference is taken as signed, so a frame time earlier than newestTime gives 0
        // instead of a huge unsigned gap.
        const double t = static_cast<int32_t>(now - newestTime) > 0 ? (now - newestTime) / 1000.0 : 0.0;
        cKestruneImage* const icon = items[newestItem].icon;
        if (t >= kAnnounceFadeEnd || !icon) {
            newestItem = -1;
        } else {
            icon->SetPosition(width - kAnnounceInset, kAnnounceY, -1, -1);
            if (t < kAnnounceSeconds) {
                icon->Render(1);
            } else {
                // The alpha falls from 255 at t = 2.0, through 127 at t = 2.5, toward 0 just
                // before 3.0.
                icon->SetAlpha(static_cast<int32_t>((t - kAnnounceFadeEnd) * -255.0));
                icon->vertexAlpha = 1;
                icon->Render(1);
                icon->vertexAlpha = 0;
            }
        }
    }
    if (slide < 0)
        slide = 0;
    // Without the kBarMayOpen flag only the announcement is drawn; the bar and its icons are not.
    if (!(UiGameState() & cKestruneGameplay::kBarMayOpen) || !barImage || !arrowImage)
        return 0;
    const int32_t barHeight = static_cast<int32_t>(barImage->header.height);
    // The slide moves four bar heights per second, so a full open or close takes about a quarter
    // second. The step is truncated, so a very short frame can move it 0.
    const int32_t step = static_cast<int32_t>(barHeight * host.FrameDeltaSeconds() * 4.0f);
    switch (barState) {
    case kBarOpening:
        slide += step;
        if (slide >= barHeight) {
            slide = barHeight;
            barState = kBarShown;
        }
        break;
    case kBarClosing:
        slide -= step;
        // Once less than one row is left, the bar is hidden and not drawn this frame.
        if (slide < 1) {
            barState = kBarHidden;
            return 0;
        }
        break;
    case kBarShown:
        slide = barHeight;
        break;
    // A hidden bar draws nothing.
    default:
        return 0;
    }
    const int32_t top = height - slide;
    barImage->SetPosition(0, top, -1, -1);
    barImage->Render(1);
    const cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    const int32_t mouseX = gameplay ? gameplay->mouseX : 0;
    // The arrow image holds four 60-pixel strips: the left arrow plain at 0 and bright at 128, the
    // right arrow plain at 68 and bright at 196.
    if (leftArrow) {
        if (mouseX < kLeftHighlightBelow)
            arrowImage->SetSourceRect(128, 0, 188, 128);
        else
            arrowImage->SetSourceRect(0, 0, 60, 128);
        arrowImage->SetPosition(0, top, kArrowWidth, kArrowHeight);
        arrowImage->Render(1);
    }
    if (rightArrow) {
        if (mouseX > kRightHighlightAbove)
            arrowImage->SetSourceRect(196, 0, 256, 128);
        else
            arrowImage->SetSourceRect(68, 0, 128, 128);
        arrowImage->SetPosition(kRightArrowX, top, kArrowWidth, kArrowHeight);
        arrowImage->Render(1);
    }
    // Layout runs every frame so the icon positions follow the current slide.
    Layout();
    for (InventoryItem* item : shown)
        if (item && item->loaded && !item->hidden && item->icon)
            item->icon->Render(1);
    return 0;
}

bool cKestruneInventory::Scroll(int32_t x)
{
    // A click in either arrow strip returns true even when that arrow is hidden, so the click is
    // used up and no item is picked.
    if (x > ScreenWidth() - kArrowStrip)
        scroll += rightArrow ? 1 : 0;
    else if (x < kArrowStrip)
        scroll -= leftArrow ? 1 : 0;
    else
        return false;
    Layout();
    return true;
}

InventoryItem* cKestruneInventory::ItemAtMouse() const
{
    const cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    if (!gameplay)
        return nullptr;
    const int32_t x = gameplay->mouseX;
    if (x > ScreenWidth() - kArrowStrip || x < kArrowStrip)
        return nullptr;
    // The column under the mouse plus the scroll gives a position in shown; a position past the
    // present items finds null there.
    const int32_t position = (x + firstSlotX) / slotWidth + scroll - 1;
    return position >= 0 && position < kShownCount ? shown[position] : nullptr;
}

bool cKestruneInventory::IsMouseOverItem() const { return ItemAtMouse() != nullptr; }

bool cKestruneInventory::BarClick(cKestruneGameplay*& gameplay, InventoryItem*& item)
{
    gameplay = cKestruneGameplay::Current();
    // BarClick fails when there is no gameplay or when the click went to an arrow strip; otherwise
    // item may still be null for an empty slot.
    if (!gameplay || Scroll(gameplay->mouseX))
        return false;
    item = ItemAtMouse();
    return true;
}

void cKestruneInventory::OnLeftClick()
{
    cKestruneGameplay* gameplay = nullptr;
    InventoryItem* item = nullptr;
    if (!BarClick(gameplay, item) || !item)
        return;
    if (gameplay->gameState & cKestruneGameplay::kItemHeld) {
        // While an item is held, the clicked item's "inv_useinv" runs, and the held item stays
        // held.
        RunItemScript(item->script, "inv_useinv");
        return;
    }
    // An item is picked up only when none is held; the cursor then changes to the held-item
    // cursor.
    heldItem = item;
    gameplay->gameState |= cKestruneGameplay::kItemHeld;
    WorldHost().SetCursor(WorldHost().HeldItemCursor());
}

void cKestruneInventory::OnRightClick()
{
    cKestruneGameplay* gameplay = nullptr;
    InventoryItem* item = nullptr;
    if (!BarClick(gameplay, item))
        return;
    // A right click on an item runs its "inv_look"; on an empty slot it drops the held item, if
    // any.
    if (item)
        RunItemScript(item->script, "inv_look");
    else if (gameplay->gameState & cKestruneGameplay::kItemHeld)
        DropHeld();
}
