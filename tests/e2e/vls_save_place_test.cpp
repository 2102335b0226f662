// Where a game was saved, played in every room of the demo: the save screen
// comes with the room's caption filled in as the name in its field under
// the picture, and the savegame records that caption as its place. The load
// screen takes no name: its field stays empty.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/screenshot_view.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tests/support/file_bytes.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_harbour_script.h"
#include "tools/demo/demo_lighthouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using vls::e2e::DrivenProgram;

// The place a savegame records: its INF block's caption.
std::string SavedPlace(const std::vector<std::uint8_t>& savegame)
{
    for (const vls::e2e::SavedBlock& block : vls::e2e::ReadBlocks(savegame))
        if (block.tag == "INF" && block.payload.size() >= 144)
            return std::string(reinterpret_cast<const char*>(block.payload.data() + 80),
                               strnlen(reinterpret_cast<const char*>(block.payload.data() + 80), 64));
    return "(no INF block)";
}

// The menu's name field on the screen, and the menu's items.
constexpr int kFieldLeft = 384, kFieldTop = 378, kFieldRight = 640, kFieldBottom = 418;
constexpr const char* kSaveTheFilledName = "key ESCAPE\nstep 100\nclick 500 344\nstep 300\nscreenshot save.bmp\n"
                                           "click 500 290\nstep 200\n";
constexpr const char* kShowTheLoadScreen = "key ESCAPE\nstep 100\nclick 500 280\nstep 300\nscreenshot load.bmp\n"
                                           "key ESCAPE\nstep 100\nkey ESCAPE\nstep 100\nclose\nstep 1000\n";

TEST(VlsSavePlace, EveryRoomNamesTheGamesSavedInIt)
{
    const struct {
        const char* caption;
        const char* way;
    } rooms[] = {
        {vls::tools::harbour::kCaption, "step 500\n"},
        {vls::tools::rock::kCaption, "step 500\nclick 380 440\nstep 10000\n"},
        {vls::tools::cove::kCaption, "step 500\nclick 18 528\nstep 12000\n"},
    };
    for (const auto& room : rooms) {
        SCOPED_TRACE(room.caption);
        DrivenProgram program(VLS_PROGRAM_PATH);
        const vls::e2e::DemoRun run =
            vls::e2e::PlayDemo(program, std::string(room.way) + kSaveTheFilledName + kShowTheLoadScreen);
        vls::e2e::ExpectOrderlyRun(run);
        const std::filesystem::path saved = program.work / "savegames" / (std::string(room.caption) + ".savegame");
        ASSERT_TRUE(std::filesystem::exists(saved)) << "saved under the name filled in\n" << run.log;
        EXPECT_EQ(SavedPlace(vls::test::ReadFileBytes(saved)), room.caption);
        EXPECT_EQ(SavedPlace(run.lastgame), room.caption);
        const vls::e2e::Screenshot save = vls::e2e::ReadScreenshot(program.work / "save.bmp");
        const vls::e2e::Screenshot load = vls::e2e::ReadScreenshot(program.work / "load.bmp");
        ASSERT_EQ(save.error, "");
        ASSERT_EQ(load.error, "");
        EXPECT_GT(save.CountBright(kFieldLeft, kFieldTop, kFieldRight, kFieldBottom, 160), 40)
            << "the save screen's field holds the place as the name";
        EXPECT_EQ(load.CountBright(kFieldLeft, kFieldTop, kFieldRight, kFieldBottom, 160), 0)
            << "the load screen's field is empty";
    }
}

} // namespace
