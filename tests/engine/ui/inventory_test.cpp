// The inventory: its recent-first list, the bar's layout and clicks, push
// and pop, the held item, and its savegame block.

#include "engine/ui/inventory_block.h"
#include "engine/ui/kestrune_inventory.h"
#include "tests/engine/ui/ui_fixture.h"

#include <cstring>

namespace vls::test {
namespace {

// Fixture for every inventory test: it packs one item description, installs the two bar images,
// starts the game and loads a project in which every item points at that one packed entry.
class Inventory : public UiWorld {
protected:
    // Every project item shares one packed icon, cursor and script; the
    // script marks its two events.
    void StartInventory(bool damaged = false)
    {
        tools::InventoryItemDescription description;
        description.icon = tools::WriteImage({}, {Solid(32, 32, 0xFF2040A0)});
        description.cursor = tools::WriteImage({}, {Solid(16, 16, 0xFF2040A0)});
        description.script = MarkingScript({"inv_useinv", "inv_look"});
        // The resource is written once, and its offsets for the single description are reused for
        // all items below.
        const tools::InventoryResource packed = tools::WriteInventoryResource({description});
        data.Add("inventory", Bytes(packed.bytes));
        // The layout checks below expect a bar 128 pixels high whose top is at y 768 - 128.
        data.Add("ui_inventory_1.image", ImageBytes(Solid(1024, 128, 0xFF303030)));
        data.Add("ui_inventory_2.image", ImageBytes(Solid(256, 128, 0xFF808080)));
        // The tables are filled after StartGame and take effect only through LoadProject at the
        // end.
        StartGame();
        // Each item gets its own name "item<i>", which FindItem looks up, and the same three table
        // offsets.
        for (int32_t i = 0; i < cKestruneInventory::kItemCount; ++i) {
            project.itemNames[i] = "item" + std::to_string(i);
            for (int part = 0; part < 3; ++part)
                project.itemTables[part][i] = packed.offsets[part][0];
        }
        // Pointing item 7's first offset 10 bytes past the end of the packed data makes only that
        // item fail to load.
        if (damaged)
            project.itemTables[0][7] = static_cast<uint32_t>(packed.bytes.size()) + 10;
        // LoadProject still succeeds with the damaged offset; the failure shows only when item 7
        // is loaded.
        ASSERT_EQ(inventory.LoadProject(project), 0);
    }

    // Turns the shown list into item indices, front first, by subtracting the items array base
    // from each pointer; null slots are skipped, so a hole never appears in the result.
    std::vector<int32_t> List() const
    {
        std::vector<int32_t> out;
        for (const InventoryItem* item : inventory.shown)
            if (item)
                out.push_back(static_cast<int32_t>(item - inventory.items));
        return out;
    }

    // Opens the bar fully without the sliding animation, then renders once so the layout and hit
    // areas match the open bar.
    void OpenBar()
    {
        gameplay->gameState |= cKestruneGameplay::kBarOpen;
        inventory.barState = cKestruneInventory::kBarShown;
        inventory.Render();
    }

    ProjectHeader project;
    cKestruneInventory inventory;
};

TEST_F(Inventory, NewestFirstAndASixtySixthItemUnloadsTheOldest)
{
    StartInventory();
    EXPECT_EQ(inventory.FindItem("item12"), 12);
    EXPECT_EQ(inventory.FindItem("nothing"), -1);
    // An unknown name yields -1 and exactly one report that names the missing item.
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].text, "Inventory item not defined.");
    EXPECT_EQ(reports.reports[0].where, "nothing");
    EXPECT_EQ(inventory.LoadItem(-1, 0), -1);

    // 66 loads into a list that holds 65 push out item 0, the oldest; only the last load passes 0,
    // and that is the one that sets the announcement.
    for (int32_t i = 0; i < 66; ++i)
        inventory.LoadItem(i, i == 65 ? 0 : 1);
    EXPECT_EQ(inventory.newestItem, 65);
    EXPECT_EQ(inventory.newestTime, ui.now);
    EXPECT_EQ(List().front(), 65);
    // The front is the newest, 65, and the back is 1, since 0 was dropped.
    EXPECT_EQ(List().back(), 1);
    EXPECT_EQ(inventory.HasItem(0), 0);
    // Item 0 stays loaded until the next frame; Render is what frees it.
    inventory.Render();
    EXPECT_EQ(inventory.items[0].loaded, 0) << "no longer present, so unloaded";
    // It can come back, first again.
    inventory.LoadItem(0, 1);
    EXPECT_EQ(List().front(), 0);
    EXPECT_EQ(inventory.HasItem(0), 1);
    EXPECT_EQ(inventory.HasItem(1), 0);

    // Adding a present item changes neither the order nor the announcement.
    const std::vector<int32_t> before = List();
    // Item 30 is already present, so even with 0 it neither moves nor becomes the announced item.
    inventory.LoadItem(30, 0);
    EXPECT_EQ(List(), before);
    EXPECT_EQ(inventory.newestItem, 65);
}

TEST_F(Inventory, RemovedItemsStayLoadedUntilTheNextFrameAndComeBackWhenReAdded)
{
    StartInventory();
    inventory.LoadItem(3, 1);
    inventory.LoadItem(4, 1);
    // Removal takes 3 out of the list at once but keeps its data loaded.
    inventory.RemoveItem(3);
    EXPECT_EQ(inventory.HasItem(3), 0);
    EXPECT_EQ(inventory.items[3].loaded, 1) << "its script may be running";
    // Re-adding before the next Render cancels the pending unload, and 3 goes to the front again.
    inventory.LoadItem(3, 1);
    inventory.Render();
    EXPECT_EQ(List(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(inventory.items[3].loaded, 1) << "re-added in the same frame: kept";

    // Only one removal waits for the frame: removing 3 frees 4 at once and leaves 3 pending until
    // Render.
    inventory.RemoveItem(4);
    inventory.RemoveItem(3);
    EXPECT_EQ(inventory.items[4].loaded, 0) << "the next removal frees the one before";
    EXPECT_EQ(inventory.items[3].loaded, 1);
    inventory.Render();
    EXPECT_EQ(inventory.items[3].loaded, 0);
}

TEST_F(Inventory, LayoutPullsTheScrollBackAfterARemoval)
{
    StartInventory();
    for (int32_t i = 0; i < 12; ++i)
        inventory.LoadItem(i, 1);
    // Slide 128 is the fully open bar; scroll 3 with 12 items leaves exactly nine columns, so no
    // right arrow remains.
    inventory.slide = 128;
    inventory.scroll = 3;
    inventory.Layout();
    EXPECT_EQ(inventory.leftArrow, 1);
    EXPECT_EQ(inventory.rightArrow, 0);
    // With 11 items the largest scroll that still fills nine columns is 11 - 9 = 2, so RemoveItem
    // lays the bar out again and pulls the scroll back.
    inventory.RemoveItem(5);
    EXPECT_EQ(inventory.scroll, 2);
    EXPECT_EQ(inventory.leftArrow, 1);
    // Column 0 holds the third item of the list (newest first: 11, 10, 9, ...).
    const InventoryItem& first = inventory.items[9];
    EXPECT_EQ(first.hidden, 0);
    // Column 0's icon sits at x 56, past the left arrow's strip, and 28 pixels below the bar's top
    // at 768 - 128.
    EXPECT_EQ(TopLeft(first.icon), std::make_pair(56, 768 - 128 + 28));
    EXPECT_EQ(inventory.items[10].hidden, 1);
    // Removing down to five items stops the scroll at 0, not below.
    for (int32_t i : {0, 1, 2, 3, 4, 6})
        inventory.RemoveItem(i);
    EXPECT_EQ(inventory.scroll, 0);
    EXPECT_EQ(TopLeft(inventory.items[11].icon).first, 56);
}

TEST_F(Inventory, ClicksOnTheBarPickUpUseAndLook)
{
    StartInventory();
    for (int32_t i = 0; i < 11; ++i)
        inventory.LoadItem(i, 1);
    // Eleven items in nine columns leave two columns off the right end at scroll 0.
    OpenBar();
    struct Case {
        int32_t x;
        int32_t item; // -1 none
    };
    // Newest first: column 0 is item 10; the strips of the arrows take no item.
    const Case cases[] = {{40, -1}, {56, 10}, {151, 10}, {152, 9}, {900, 2}, {968, 2}, {969, -1}};
    for (const Case& c : cases) {
        gameplay->mouseX = c.x;
        EXPECT_EQ(inventory.IsMouseOverItem(), c.item >= 0) << c.x;
    }
    // x 160 lies in column 1, item 9; a left click with nothing held picks it up and sets
    // kItemHeld.
    gameplay->mouseX = 160;
    inventory.OnLeftClick();
    ASSERT_EQ(inventory.Held(), &inventory.items[9]);
    EXPECT_TRUE(gameplay->gameState & cKestruneGameplay::kItemHeld);
    // x 300 lies in column 2; with an item held, a left click there runs the use event and a right
    // click the look event, and the item stays held.
    gameplay->mouseX = 300;
    inventory.OnLeftClick();
    inventory.OnRightClick();
    EXPECT_EQ(Marks(), (std::vector<std::string>{"inv_useinv", "inv_look"}));
    EXPECT_EQ(inventory.Held(), &inventory.items[9]);

    // The right arrow scrolls; an empty place drops the held item.
    gameplay->mouseX = 1000;
    inventory.OnLeftClick();
    EXPECT_EQ(inventory.scroll, 1);
    inventory.OnLeftClick();
    EXPECT_EQ(inventory.scroll, 2);
    inventory.OnLeftClick();
    EXPECT_EQ(inventory.scroll, 2) << "no right arrow any more";
    // After three removals eight items remain and the scroll returns to 0, so x 900 is past the
    // last column and the right click drops what is held.
    for (int32_t i : {0, 1, 2})
        inventory.RemoveItem(i);
    gameplay->mouseX = 900;
    inventory.OnRightClick();
    EXPECT_EQ(inventory.Held(), nullptr);
    EXPECT_FALSE(gameplay->gameState & cKestruneGameplay::kItemHeld);
}

TEST_F(Inventory, UnloadingTheHeldItemDropsItFromTheCursor)
{
    StartInventory();
    inventory.LoadItem(2, 1);
    OpenBar();
    // x 100 is in column 0, the only item.
    gameplay->mouseX = 100;
    inventory.OnLeftClick();
    ASSERT_EQ(inventory.Held(), &inventory.items[2]);
    // Clear unloads every item, so it also has to empty the hand and clear kItemHeld.
    inventory.Clear();
    EXPECT_EQ(inventory.Held(), nullptr);
    EXPECT_FALSE(gameplay->gameState & cKestruneGameplay::kItemHeld);
}

TEST_F(Inventory, ThePressedListComesBackOnceInItsOrder)
{
    StartInventory();
    for (int32_t i : {5, 6, 7})
        inventory.LoadItem(i, 1);
    // Push moves the whole list aside and leaves the bar empty.
    inventory.Push();
    EXPECT_TRUE(List().empty());
    inventory.LoadItem(9, 1);
    // A push while a list is already kept is ignored, so item 9 stays shown.
    inventory.Push();
    EXPECT_EQ(List(), std::vector<int32_t>{9}) << "a second push does nothing";
    // Pop replaces the current list, dropping item 9, and marks the kept list empty with kNone, so
    // a second Pop does nothing.
    inventory.Pop();
    EXPECT_EQ(List(), (std::vector<int32_t>{7, 6, 5}));
    EXPECT_EQ(inventory.pushed[0], cKestruneInventory::kNone);
    inventory.Pop();
    EXPECT_EQ(List(), (std::vector<int32_t>{7, 6, 5}));
}

TEST_F(Inventory, TheBarSlidesInAQuarterSecondAndDrawsItsArrows)
{
    StartInventory();
    for (int32_t i = 0; i < 10; ++i)
        inventory.LoadItem(i, 1);
    inventory.barState = cKestruneInventory::kBarOpening;
    // The slide grows by 128 * delta / 0.25 per frame: 128 * 0.1 / 0.25 = 51.2, truncated to 51.
    ui.delta = 0.1f;
    inventory.Render();
    EXPECT_EQ(inventory.slide, 51);
    // After 0.3 seconds the slide would pass 128; it stops at 128 and the state turns to shown.
    inventory.Render();
    inventory.Render();
    EXPECT_EQ(inventory.barState, cKestruneInventory::kBarShown);
    EXPECT_EQ(inventory.slide, 128);
    Device().ClearRecord();
    inventory.Render();
    // The bar, the right arrow and nine icons.
    int draws = 0;
    for (const auto& call : Device().Calls())
        draws += call.name == "DrawPrimitive" || call.name == "DrawPrimitiveUP";
    EXPECT_EQ(draws, 11);
    // Without kBarMayOpen nothing at all is drawn, even though barState is still shown.
    gameplay->gameState &= ~cKestruneGameplay::kBarMayOpen;
    Device().ClearRecord();
    inventory.Render();
    EXPECT_TRUE(Device().Calls().empty()) << "the bar needs game state 0x4";
    gameplay->gameState |= cKestruneGameplay::kBarMayOpen | cKestruneGameplay::kBarOpen;
    // CloseBar clears kBarOpen at once and starts the closing slide.
    inventory.CloseBar();
    EXPECT_FALSE(gameplay->gameState & cKestruneGameplay::kBarOpen);
    EXPECT_EQ(inventory.barState, cKestruneInventory::kBarClosing);
}

TEST_F(Inventory, TheAnnouncementShowsTwoSecondsAndFadesDuringTheThird)
{
    StartInventory();
    // Loading with 0 announces item 4; the bar is kept shut so only the announcement draws.
    inventory.LoadItem(4, 0);
    gameplay->gameState &= ~cKestruneGameplay::kBarMayOpen;
    cKestruneImage* icon = inventory.items[4].icon;
    // At 1999 ms the icon is still at its announcement spot, 104 from the right edge and 24 from
    // the top.
    ui.now += 1999;
    inventory.Render();
    EXPECT_EQ(TopLeft(icon), std::make_pair(1024 - 104, 24));
    EXPECT_EQ(inventory.newestItem, 4);
    // At 2500 ms it is fading but still drawn; at 3000 ms the announcement ends and newestItem
    // returns to -1.
    ui.now += 501;
    Device().ClearRecord();
    inventory.Render();
    ASSERT_FALSE(Device().Calls().empty());
    ui.now += 500;
    inventory.Render();
    EXPECT_EQ(inventory.newestItem, -1);
}

TEST_F(Inventory, DamagedPackedDataLeavesTheItemAbsent)
{
    StartInventory(true);
    // Item 7's offset lies past the packed data, so loading fails with a report, no list entry and
    // no announcement.
    inventory.LoadItem(7, 0);
    EXPECT_EQ(inventory.HasItem(7), 0);
    EXPECT_EQ(inventory.items[7].loaded, 0);
    EXPECT_TRUE(reports.Has("Loading inventory item failed."));
    EXPECT_EQ(inventory.newestItem, -1);
}

TEST_F(Inventory, TheBlockKeepsOrderAndPushedItems)
{
    StartInventory();
    // 129 and 128 sit at the top of the table; these three are kept by Push, and then 1 and 2 form
    // the current list.
    for (int32_t i : {129, 3, 128})
        inventory.LoadItem(i, 1);
    inventory.Push();
    for (int32_t i : {1, 2})
        inventory.LoadItem(i, 1);
    SavegameBlockHeader header;
    SavegameReader file = SaveAndReopen([&](int f) { inventory.SaveBlock(f); }, header);
    // 132 bytes matches two count bytes plus two fields of 65 entries, the list's capacity.
    EXPECT_EQ(header.length, 132u);
    const std::vector<uint8_t> payload = file.Rest();
    // Clear and the kNone fill wipe both lists, so whatever comes back comes from the block.
    inventory.Clear();
    std::memset(inventory.pushed, cKestruneInventory::kNone, sizeof inventory.pushed);
    SavedInventory saved;
    std::string why;
    // Decoding only checks and copies; ReadySaved prepares the items and Restore then changes the
    // game.
    ASSERT_TRUE(DecodeInventoryBlock(payload.data(), payload.size(), saved, why)) << why;
    inventory.ReadySaved(saved);
    inventory.Restore(saved);
    EXPECT_EQ(List(), (std::vector<int32_t>{2, 1}));
    inventory.Pop();
    // The kept list comes back in its saved order, newest first.
    EXPECT_EQ(List(), (std::vector<int32_t>{128, 3, 129}));

    // Shorter lists than the fields; a gap of none is passed over.
    const std::vector<uint8_t> shorter = {3, 1, 5, 255, 6, 9};
    ASSERT_TRUE(DecodeInventoryBlock(shorter.data(), shorter.size(), saved, why)) << why;
    inventory.ReadySaved(saved);
    inventory.Restore(saved);
    EXPECT_EQ(List(), (std::vector<int32_t>{5, 6}));
    inventory.Pop();
    EXPECT_EQ(List(), (std::vector<int32_t>{9}));
}

// Only a layout that is not the block's is refused, before the items
// change, without a word on the screen.
TEST_F(Inventory, ABlockOfAnotherLayoutIsRefusedBeforeTheItemsChange)
{
    StartInventory();
    inventory.LoadItem(4, 1);
    reports.reports.clear();
    // Each payload breaks the layout: a count over 65, a kept count over 65, fewer entries than
    // counted, one byte more than counted, no kept count, and no bytes at all.
    const std::vector<std::vector<uint8_t>> payloads = {
        {66, 0}, {0, 66}, {3, 0, 5, 6}, {1, 0, 5, 6}, {1}, {},
    };
    for (const std::vector<uint8_t>& payload : payloads) {
        SavedInventory saved;
        std::string why;
        EXPECT_FALSE(DecodeInventoryBlock(payload.data(), payload.size(), saved, why)) << payload.size();
        // The refusal reason names the block with "INV".
        EXPECT_NE(why.find("INV"), std::string::npos) << why;
    }
    // A refusal leaves both the list and the reports untouched.
    EXPECT_EQ(List(), (std::vector<int32_t>{4}));
    EXPECT_TRUE(reports.reports.empty());
}

// The listed items are added back as the script's LoadItem adds them: an
// item named twice stays at the place it was added first (the last place of
// the list), and an item the project does not define, past the table or
// with damaged packed data is reported once per place and left out while
// the rest loads. The pushed list is kept as it was; popping it loads what
// can be loaded.
TEST_F(Inventory, ListedItemsAreAddedBackAsTheScriptsAddThem)
{
    StartInventory(true);
    // Emptying item 20's name and taking the names again makes it undefined; StartInventory(true)
    // also leaves item 7 damaged.
    project.itemNames[20] = "";
    inventory.TakeItems(project);
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        std::vector<int32_t> list;
        std::size_t failures;
    };
    // Entries go in from the last to the first, each put in front as LoadItem would: in {5, 6, 5}
    // the last 5 goes in first, 6 goes before it and the first 5 is already present, so the list
    // is {6, 5}.
    const Case cases[] = {
        {"an item twice in the list", {3, 0, 5, 6, 5}, {6, 5}, 0},
        {"an item in its first and second place", {3, 0, 5, 5, 6}, {5, 6}, 0},
        {"an index past the table", {3, 0, 5, 130, 6}, {5, 6}, 1},
        {"an item the project does not define", {2, 0, 20, 6}, {6}, 1},
        {"an item whose packed data is damaged, twice", {4, 0, 7, 5, 7, 6}, {5, 6}, 2},
        {"an item twice in the pushed list", {1, 2, 5, 6, 6}, {5}, 0},
        {"a pushed index past the table", {1, 1, 5, 200}, {5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Item 4, loaded before each restore, shows that Restore replaces the list instead of
        // adding to it.
        inventory.Clear();
        inventory.LoadItem(4, 1);
        reports.reports.clear();
        SavedInventory saved;
        std::string why;
        ASSERT_TRUE(DecodeInventoryBlock(c.payload.data(), c.payload.size(), saved, why)) << why;
        // ReadySaved must neither report nor touch the list; failures appear only in Restore.
        inventory.ReadySaved(saved);
        EXPECT_TRUE(reports.reports.empty()) << "nothing is said before the game changes";
        EXPECT_EQ(List(), (std::vector<int32_t>{4}));
        inventory.Restore(saved);
        EXPECT_EQ(List(), c.list);
        ASSERT_EQ(reports.reports.size(), c.failures);
        for (const auto& report : reports.reports) {
            EXPECT_EQ(report.module, "inventory");
            EXPECT_EQ(report.text, "Loading inventory item failed.");
        }
        // The kept list is copied as decoded, duplicates and bad indices included; they are only
        // dealt with by Pop.
        EXPECT_EQ(std::memcmp(inventory.pushed, saved.pushed, sizeof saved.pushed), 0);
    }
    // Popping a pushed list with a duplicate and a stranger loads the one
    // item once and passes the stranger over.
    const std::vector<uint8_t> pushedOdd = {0, 3, 6, 200, 6};
    SavedInventory saved;
    std::string why;
    ASSERT_TRUE(DecodeInventoryBlock(pushedOdd.data(), pushedOdd.size(), saved, why)) << why;
    inventory.ReadySaved(saved);
    inventory.Restore(saved);
    inventory.Pop();
    EXPECT_EQ(List(), (std::vector<int32_t>{6}));
}

// A load leaves the hand empty: the block keeps no item in hand.
TEST_F(Inventory, RestoringEmptiesTheHand)
{
    StartInventory();
    inventory.LoadItem(3, 1);
    // The hand is set directly, without a click, to show that Restore empties it whatever put the
    // item there.
    inventory.heldItem = &inventory.items[3];
    const std::vector<uint8_t> payload = {1, 0, 3};
    SavedInventory saved;
    std::string why;
    ASSERT_TRUE(DecodeInventoryBlock(payload.data(), payload.size(), saved, why)) << why;
    inventory.ReadySaved(saved);
    inventory.Restore(saved);
    EXPECT_EQ(List(), (std::vector<int32_t>{3}));
    EXPECT_EQ(inventory.Held(), nullptr);
}

} // namespace
} // namespace vls::test
