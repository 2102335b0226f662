/*
 * Exercises cKestruneMenu against a real gameplay object, a recording menu host and a set of
 * layout rectangles, inside a temporary working folder with its own registry file. Each test sets
 * the mouse position and click flags on the gameplay object and runs HandleInput, then checks the
 * screen, the host's answers, the files on disk and the registry values. The paths covered are
 * opening the menu, the rectangle lookup and hit test, moving between screens and confirmations,
 * the option sliders, listing and loading savegames, typing and writing a savegame, and the
 * savegame name helpers.
 */
#include "engine/ui/kestrune_menu.h"
#include "engine/ui/menu_host.h"
#include "engine/ui/savegame_list.h"
#include "engine/world/kestrune_gameplay.h"
#include "platform/win32/registry/registry.h"
#include "tests/engine/world/world_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace vls::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Host double that registers itself as the menu host for its lifetime and records the file the
// menu asks to load; its other answers come from the public fields.
class RecordingMenuHost : public cKestruneNullMenuHost {
public:
    RecordingMenuHost() { SetMenuHost(this); }
    ~RecordingMenuHost() override { SetMenuHost(nullptr); }
    int32_t DialogueState() override { return dialogue; }
    bool VideoPlaying() override { return video; }
    bool DemoData() override { return demo; }
    void RequestLoad(const char* fileName) override { loadName = fileName; }
    int32_t dialogue = 0;
    bool video = false;
    bool demo = false;
    std::string loadName;
};

// Each line is a key and four numbers, left, top, right and bottom; a MOOFS entry holds a screen's
// offset, and ALLOWEDKEYS lists the characters the name field accepts.
const char* const kUiInfo[] = {
    "MENU_MAIN_MOOFS 10,20,0,0",        "MENU_MAIN_NEWGAME 0,0,100,30",     "MENU_MAIN_LOADGAME 0,40,100,70",
    "MENU_MAIN_SAVEGAME 0,80,100,110",  "MENU_MAIN_OPTIONS 0,120,100,150",  "MENU_MAIN_KEYS 0,160,100,190",
    "MENU_MAIN_QUIT 0,200,100,230",     "MENU_OPT_MOOFS 0,0,0,0",           "MENU_OPT_VOLMM 10,10,140,30",
    "MENU_OPT_VOLMD 10,40,140,60",      "MENU_OPT_VOLME 10,70,140,90",      "MENU_OPT_VOLMG 10,100,140,120",
    "MENU_OPT_VOLMS 10,130,40,150",     "MENU_SAVEGAME_WINDOW 0,0,300,300", "MENU_SAVEGAME_LARROW 10,300,42,332",
    "MENU_SAVEGAME_RARROW 60,300,92,332", "MENU_SAVEGAME_MOOFS 0,0,200,100", "MENU_SAVEGAME_EDITFIELD 0,0,200,20",
    "MENU_SAVEGAME_ALLOWEDKEYS abcdefghijklmnopqrstuvwxyz ./",
};

class MenuTest : public WorldTest {
protected:
    // previous_ is taken before the folder changes so the destructor can go back to it.
    MenuTest() : previous_(std::filesystem::current_path())
    {
        // Working in the temporary folder makes lastgame and the savegames folder land there.
        std::filesystem::current_path(work_.path());
        for (const char* line : kUiInfo)
            gameplay.uiInfo.Add(cString(line));
        // The state under which Open succeeds; the first test's refused cases depart from it or
        // from a host answer.
        gameplay.gameState = 0x207;
    }
    // The destructor body runs before the members are destroyed, so the working folder is left
    // before TempDir goes.
    ~MenuTest() override { std::filesystem::current_path(previous_); }

    // Sets a one-shot left or right click flag at the position and runs one input pass.
    void Click(int32_t x, int32_t y, bool right = false)
    {
        gameplay.mouseX = x;
        gameplay.mouseY = y;
        (right ? gameplay.rightEvent : gameplay.leftEvent) = 1;
        menu.HandleInput();
    }
    // Moves the mouse without a click and runs one input pass.
    void Hover(int32_t x, int32_t y)
    {
        gameplay.mouseX = x;
        gameplay.mouseY = y;
        menu.HandleInput();
    }
    // A main item's centre: its rectangle plus the offset (10, 20) and (256, 128).
    void ClickMain(int32_t item) { Click(266 + 50, 148 + item * 40 - 25); }

    // Reads a DWORD under the game's key in the current user's hive; 0xDEAD comes back when the
    // key cannot be opened, which lets the options test see that nothing has been written yet.
    static DWORD RegistryValue(const char* name)
    {
        HKEY key = nullptr;
        DWORD value = 0xDEAD;
        DWORD size = sizeof value;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quarrybend\\Veilstrand", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }

    // Declared first, so it is built before and destroyed after every other member.
    ScopedConfig config_;
    TempDir work_;
    std::filesystem::path previous_;
    // host comes before gameplay and menu, so it is registered before they are built and
    // unregistered only after they are destroyed.
    RecordingMenuHost host;
    cKestruneGameplay gameplay;
    cKestruneMenu menu;
};

TEST_F(MenuTest, OpensOnlyWhenNothingElseHasTheInputAndWritesLastgame)
{
    struct Case {
        const char* what;
        uint32_t state;
        int32_t dialogue;
        bool video;
    };
    // Each refused case departs from the accepted state in the one way its text names.
    const Case refused[] = {{"input off", 0x206, 0, false},
                            {"messenger open", 0x607, 0, false},
                            {"script waits for a click", 0x307, 0, false},
                            {"dialogue line", 0x207, 1, false},
                            {"video", 0x207, 0, true}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        gameplay.gameState = c.state;
        host.dialogue = c.dialogue;
        host.video = c.video;
        menu.Open();
        EXPECT_EQ(menu.open, 0);
        // A refused Open must not write lastgame either.
        EXPECT_FALSE(std::filesystem::exists(work_.path() / "lastgame"));
    }
    gameplay.gameState = 0x207;
    host.dialogue = 0;
    host.video = false;
    menu.Open();
    EXPECT_EQ(menu.open, 1);
    EXPECT_EQ(menu.screen, cKestruneMenu::kMain);
    EXPECT_TRUE(std::filesystem::exists(work_.path() / "lastgame"));
    // Seven main rectangles with MOOFS first: its stored rectangle is the offset (10, 20) plus
    // (256, 128), while the others keep their listed values, such as LOADGAME's top of 40.
    ASSERT_EQ(menu.mainRects.count, 7);
    EXPECT_EQ(menu.mainRects.data[0].left, 266);
    EXPECT_EQ(menu.mainRects.data[0].top, 148);
    EXPECT_EQ(menu.mainRects.data[2].top, 40);
}

TEST_F(MenuTest, RectanglesAreStrictAndBadKeysAreEmpty)
{
    // With only two numbers the entry is refused and comes back all zero, like a missing key.
    gameplay.uiInfo.Add(cString("BROKEN 1,2"));
    const MenuEntry broken = menu.GetRect("BROKEN");
    EXPECT_EQ(broken.right, 0);
    EXPECT_EQ(menu.GetRect("MISSING").bottom, 0);
    const MenuEntry area{10, 10, 20, 20};
    const struct {
        int32_t x, y;
        bool inside;
    } points[] = {{15, 15, true}, {10, 15, false}, {20, 15, false}, {15, 10, false}, {15, 20, false}, {11, 19, true}};
    for (const auto& p : points) {
        gameplay.mouseX = p.x;
        gameplay.mouseY = p.y;
        EXPECT_EQ(menu.IsMouseIn(area), p.inside) << p.x << "," << p.y;
    }
    gameplay.mouseX = 115;
    gameplay.mouseY = 215;
    // With offset (100, 200) the area spans 110 to 120 by 210 to 220, so (115, 215) is inside.
    EXPECT_TRUE(menu.IsMouseIn(area, 100, 200)) << "an offset moves all four sides";
}

TEST_F(MenuTest, NavigatesBetweenScreensAndConfirmations)
{
    menu.Open();
    // Main item 5 is KEYS, 6 is QUIT and 1 is NEWGAME, by their order in mainRects.
    ClickMain(5);
    EXPECT_EQ(menu.screen, cKestruneMenu::kKeys);
    Click(760, 350); // the back arrow
    EXPECT_EQ(menu.screen, cKestruneMenu::kMain);

    ClickMain(6);
    EXPECT_EQ(menu.screen, cKestruneMenu::kConfirmQuit);
    Click(550, 380); // no
    EXPECT_EQ(menu.screen, cKestruneMenu::kMain);
    EXPECT_FALSE(host.quit);
    EXPECT_EQ(menu.open, 1);

    ClickMain(1);
    EXPECT_EQ(menu.screen, cKestruneMenu::kConfirmNewGame);
    Click(470, 400); // yes
    // Yes on the new game confirmation closes the menu and asks the host for a new game without
    // quitting.
    EXPECT_EQ(menu.open, 0);
    EXPECT_TRUE(host.newGame);
    EXPECT_FALSE(host.quit);

    menu.Open();
    ClickMain(6);
    Click(470, 400);
    EXPECT_TRUE(host.quit);
    EXPECT_EQ(menu.open, 0);

    menu.Open();
    // On the main screen the back arrow closes the menu instead of changing screen.
    Click(760, 350); // the back arrow closes the main screen
    EXPECT_EQ(menu.open, 0);
}

TEST_F(MenuTest, OptionsFollowTheMouseAndReachTheRegistryOnLeaving)
{
    menu.Open();
    ClickMain(4);
    ASSERT_EQ(menu.screen, cKestruneMenu::kOptions);
    // Music slider: area 10..140 plus 256 → track from x 266.
    Click(268, 148);
    EXPECT_EQ(host.Setting(MenuSetting::MusicVolume), 0) << "(268 - 266) * 2 - 10 is below 0";
    // (395 - 266) * 2 - 10 = 248.
    Click(395, 148);
    EXPECT_EQ(host.Setting(MenuSetting::MusicVolume), 248);
    // VOLMD spans y 168 to 188 after the offset; (300 - 266) * 2 - 10 = 58.
    Click(300, 178); // dialogue slider
    EXPECT_EQ(host.Setting(MenuSetting::DialogueVolume), 58);
    host.Setting(MenuSetting::SFXVolume) = 3;
    // VOLME, the effects slider, spans y 198 to 218; a right click sets its default whatever the
    // x.
    Click(300, 208, true);
    EXPECT_EQ(host.Setting(MenuSetting::SFXVolume), 255) << "a right click restores the default";
    const int32_t subtitle = host.Setting(MenuSetting::Subtitle);
    // VOLMS, at x 266 to 296 and y 258 to 278, is the subtitle switch: a right click leaves it and
    // a left click flips it.
    Click(270, 268, true);
    EXPECT_EQ(host.Setting(MenuSetting::Subtitle), subtitle) << "no default for the switch";
    Click(270, 268);
    EXPECT_EQ(host.Setting(MenuSetting::Subtitle), subtitle ? 0 : 1);
    EXPECT_EQ(RegistryValue("MusicVolume"), 0xDEADu) << "nothing is written before leaving";

    // Leaving the options screen writes all five settings; Gamma, never touched, goes out as 127.
    menu.ReturnToMain(); // Escape
    EXPECT_EQ(RegistryValue("MusicVolume"), 248u);
    EXPECT_EQ(RegistryValue("DialogueVolume"), 58u);
    EXPECT_EQ(RegistryValue("SFXVolume"), 255u);
    EXPECT_EQ(RegistryValue("Gamma"), 127u);
    EXPECT_EQ(RegistryValue("Subtitle"), static_cast<DWORD>(subtitle ? 0 : 1));

    // They stand in the registry file itself, under the game's key, where the
    // next start reads them.
    std::ifstream file(config_.path() / "user.reg");
    std::stringstream text;
    text << file.rdbuf();
    const std::string saved = text.str();
    const std::size_t key = saved.find("[Software\\Quarrybend\\Veilstrand]");
    ASSERT_NE(key, std::string::npos) << saved;
    // 248, 58, 255 and 127 as the file writes them in hex; each has to stand after the key's
    // header line.
    for (const char* line : {"\"MusicVolume\"=dword:000000f8", "\"DialogueVolume\"=dword:0000003a",
                             "\"SFXVolume\"=dword:000000ff", "\"Gamma\"=dword:0000007f"})
        EXPECT_GT(saved.find(line), key) << line << " in\n" << saved;
}

// The press on "Options" belongs to the main screen: a slider under the
// mouse on the new screen is not dragged by it, only by a press of its own.
TEST_F(MenuTest, OnlyAPressOnTheOptionsScreenDragsASlider)
{
    menu.Open();
    ClickMain(4);
    ASSERT_EQ(menu.screen, cKestruneMenu::kOptions);
    // Hovering after the press that opened this screen only marks the slider as hovered.
    Hover(300, 148); // music slider
    EXPECT_EQ(menu.hovered, 1);
    EXPECT_EQ(menu.DraggedSlider(), 0);
    Hover(600, 600);
    EXPECT_EQ(menu.DraggedSlider(), 0) << "a press over nothing has not happened yet";
    // A click over empty space is a press on this screen, so hovering back over the slider now
    // drags it.
    Click(600, 600);
    Hover(300, 148);
    EXPECT_EQ(menu.DraggedSlider(), 1) << "a press that began on this screen";
    menu.ReturnToMain();
    // Leaving and coming back resets the press, so the slider is not dragged.
    ClickMain(4);
    Hover(300, 148);
    EXPECT_EQ(menu.DraggedSlider(), 0) << "each visit starts without one";
}

// A valid savegame whose saving time is set to the given year.
Bytes SavegameOfYear(const Bytes& base, uint16_t year)
{
    // The year is copied in native byte order into the two bytes at offset 144.
    Bytes bytes = base;
    std::memcpy(bytes.data() + 144, &year, 2);
    return bytes;
}

TEST_F(MenuTest, ListsSavegamesNewestFirstAndSkipsDamagedOnes)
{
    // The lastgame the game writes is the template for every file below.
    ASSERT_TRUE(gameplay.SaveGame("lastgame"));
    const Bytes base = ReadFileBytes(work_.path() / "lastgame");
    WriteFileBytes(work_.path() / "savegames" / "old one.savegame", SavegameOfYear(base, 2001));
    WriteFileBytes(work_.path() / "savegames" / "newest.savegame", SavegameOfYear(base, 2020));
    WriteFileBytes(work_.path() / "savegames" / "middle.savegame", SavegameOfYear(base, 2010));
    Bytes damaged = base;
    // Cut by 10 bytes or padded with 72 zero bytes, a file is damaged and left out; the demo game
    // is left out while the host reports no demo data.
    damaged.resize(damaged.size() - 10);
    WriteFileBytes(work_.path() / "savegames" / "torn.savegame", damaged);
    Bytes padded = base;
    padded.insert(padded.end(), 72, 0);
    WriteFileBytes(work_.path() / "savegames" / "padded.savegame", padded);
    WriteFileBytes(work_.path() / "savegames" / "trial.demogame", base);

    menu.Open();
    ClickMain(2);
    ASSERT_EQ(menu.screen, cKestruneMenu::kLoad);
    // Only the three intact savegames remain, ordered by the year field from newest to oldest.
    ASSERT_EQ(menu.savegames.count, 3);
    EXPECT_STREQ(menu.savegames.data[0].displayName, "newest");
    EXPECT_STREQ(menu.savegames.data[1].displayName, "middle");
    EXPECT_STREQ(menu.savegames.data[2].displayName, "old one");
    EXPECT_TRUE(link.reports.empty()) << "a damaged file is left out quietly";

    // Paging stops at both ends; the entry loads the shown savegame.
    Click(280, 440); // left arrow on the first entry: not there
    EXPECT_EQ(menu.slotIndex, 0);
    // Three right-arrow clicks stop at index 2, the last of three entries.
    Click(330, 440);
    Click(330, 440);
    Click(330, 440);
    EXPECT_EQ(menu.slotIndex, 2);
    Click(280, 440);
    EXPECT_EQ(menu.slotIndex, 1);
    // A click inside the window rectangle loads the shown entry, index 1, and closes the menu.
    Click(300, 200);
    EXPECT_EQ(host.loadName, ".\\savegames\\middle.savegame");
    EXPECT_EQ(menu.open, 0);

    // With demo data the save screen lists the new-savegame entry first, then only the demo game.
    host.demo = true;
    menu.Open();
    ClickMain(3);
    ASSERT_EQ(menu.screen, cKestruneMenu::kSave);
    ASSERT_EQ(menu.savegames.count, 2) << "the new-savegame entry and the one demo game";
    EXPECT_STREQ(menu.savegames.data[1].displayName, "trial");
}

TEST_F(MenuTest, SaveScreenTypesANameAndCopiesLastgame)
{
    menu.Open();
    ClickMain(3);
    ASSERT_EQ(menu.screen, cKestruneMenu::kSave);
    for (char c : std::string("harbour"))
        menu.TypeChar(static_cast<uint32_t>(c));
    // 'X' is not an allowed key and is ignored; 8 erases the last character and 'r' puts it back.
    menu.TypeChar('X'); // not an allowed key
    menu.TypeChar(8);
    menu.TypeChar('r');
    EXPECT_EQ(std::u16string(menu.typedName.GetText()), u"harbour");
    // 13 confirms the name; the next HandleInput writes the slot and closes the menu.
    menu.TypeChar(13);
    menu.HandleInput();
    EXPECT_EQ(menu.open, 0);
    EXPECT_EQ(ReadFileBytes(work_.path() / "savegames" / "harbour.savegame"), ReadFileBytes(work_.path() / "lastgame"));

    menu.Open();
    ClickMain(3);
    // The name stops at 24 characters, the same limit the display names keep below.
    for (int i = 0; i < 30; ++i)
        menu.TypeChar('a');
    EXPECT_EQ(menu.typedName.GetLength(), 24);

    // Names that could leave the folder are refused: no file is written and the confirmation is
    // cleared.
    menu.typedName.Assign(u"..");
    menu.TypeChar(13);
    menu.HandleInput();
    EXPECT_FALSE(std::filesystem::exists(work_.path() / "savegames" / "...savegame"));
    menu.typedName.Assign(u"../escape");
    menu.TypeChar(13);
    menu.HandleInput();
    EXPECT_FALSE(std::filesystem::exists(work_.path() / "escape.savegame"));
    EXPECT_EQ(menu.nameConfirmed, 0) << "a refused name is dropped, not kept for later";
}

// Another engine on the same folder writes "lastgame" while this one's menu
// is open: the slot gets the game this menu opened on.
TEST_F(MenuTest, SaveScreenStoresTheGameItsMenuOpenedOn)
{
    menu.Open();
    const Bytes mine = ReadFileBytes(work_.path() / "lastgame");
    ClickMain(3);
    // Year 1999 makes the other engine's lastgame differ from this menu's copy.
    Bytes theirs = SavegameOfYear(mine, 1999);
    WriteFileBytes(work_.path() / "lastgame", theirs);
    menu.typedName.Assign(u"mine");
    menu.TypeChar(13);
    menu.HandleInput();
    EXPECT_EQ(menu.open, 0);
    // The slot holds the bytes captured at Open, and the folder holds no leftover temporary file.
    EXPECT_EQ(ReadFileBytes(work_.path() / "savegames" / "mine.savegame"), mine);
    for (const auto& entry : std::filesystem::directory_iterator(work_.path() / "savegames"))
        EXPECT_EQ(entry.path().extension(), ".savegame") << "no temporary file stays: " << entry.path();
}

// A slot that cannot be written is reported and the save screen stays, so
// the player can try again; nothing claims a save that did not happen.
TEST_F(MenuTest, AFailedSaveIsReportedAndKeepsTheSaveScreen)
{
    WriteFileBytes(work_.path() / "savegames", Bytes{'x'}); // no folder can be made there
    menu.Open();
    ClickMain(3);
    menu.typedName.Assign(u"kept");
    // Stdout is captured to check the logged message with the slot's path.
    testing::internal::CaptureStdout();
    menu.TypeChar(13);
    menu.HandleInput();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(menu.open, 1);
    EXPECT_EQ(menu.screen, cKestruneMenu::kSave);
    ASSERT_EQ(link.reports.size(), 1u);
    EXPECT_EQ(link.reports[0].text, "Savegame could not be written.");
    EXPECT_NE(log.find("Savegame .\\savegames\\kept.savegame could not be written"), std::string::npos) << log;

    // Once the blocking file is gone, a second Enter on the same screen and name writes the slot.
    std::filesystem::remove(work_.path() / "savegames");
    menu.TypeChar(13);
    menu.HandleInput();
    EXPECT_EQ(menu.open, 0);
    EXPECT_EQ(ReadFileBytes(work_.path() / "savegames" / "kept.savegame"), ReadFileBytes(work_.path() / "lastgame"));

    // A menu whose own "lastgame" could not be written has nothing to store.
    std::filesystem::create_directory(work_.path() / ("lastgame." + std::to_string(getpid()) + ".tmp"));
    link.reports.clear();
    menu.Open();
    ClickMain(3);
    menu.typedName.Assign(u"empty");
    menu.TypeChar(13);
    menu.HandleInput();
    // One report for the lastgame write at Open and one for the slot, which is not created.
    EXPECT_EQ(link.reports.size(), 2u) << "the menu's own write and the slot's";
    EXPECT_FALSE(std::filesystem::exists(work_.path() / "savegames" / "empty.savegame"));
    EXPECT_EQ(menu.screen, cKestruneMenu::kSave);
}

// Files the lists leave out are named in the log with the reason; a FIFO in
// a savegame's place is not opened, so the list does not wait on it.
TEST_F(MenuTest, SavegamesLeftOutOfTheListAreLogged)
{
    ASSERT_TRUE(gameplay.SaveGame("lastgame"));
    Bytes torn = ReadFileBytes(work_.path() / "lastgame");
    torn.resize(torn.size() / 2);
    WriteFileBytes(work_.path() / "savegames" / "torn.savegame", torn);
    // The FIFO takes a savegame's name; listing must not open it, or it would wait for a writer.
    ASSERT_EQ(mkfifo((work_.path() / "savegames" / "pipe.savegame").c_str(), 0644), 0);
    testing::internal::CaptureStdout();
    DynArray<SavegameSlot> list;
    ListSavegames(kSavegameFolder, false, list);
    const std::string log = testing::internal::GetCapturedStdout();
    // Both files are left out, the torn one with its reason and the FIFO as not a readable file.
    EXPECT_EQ(list.count, 0);
    EXPECT_NE(log.find("Savegame .\\savegames\\torn.savegame left out of the list: "), std::string::npos) << log;
    EXPECT_NE(log.find("Savegame .\\savegames\\pipe.savegame left out of the list: it cannot be read as a file."),
              std::string::npos) << log;
}

TEST(SavegameNames, DisplayThumbnailAndAllowedNames)
{
    EXPECT_EQ(SavegameDisplayName("harbour.savegame"), "harbour");
    // Display names drop the extension and keep at most 24 characters: 26 letters become the first
    // 24.
    EXPECT_EQ(SavegameDisplayName("abcdefghijklmnopqrstuvwxyz.savegame"), "abcdefghijklmnopqrstuvwx");
    // Only the last extension goes, so "a.b" keeps its dot.
    EXPECT_EQ(SavegameDisplayName("a.b.savegame"), "a.b");
    EXPECT_EQ(SavegameThumbnailName("x.savegame"), "x.bmp");
    // A thumbnail name exists only for the .savegame extension.
    EXPECT_EQ(SavegameThumbnailName("x.demogam"), "");
    // Empty and dot-only names, path separators and a drive colon are refused; spaces and inner
    // dots are allowed.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x"})
        EXPECT_FALSE(IsSavegameNameAllowed(bad)) << bad;
    for (const char* good : {"harbour", "day 2", "a.b"})
        EXPECT_TRUE(IsSavegameNameAllowed(good)) << good;
}

} // namespace
} // namespace vls::test
