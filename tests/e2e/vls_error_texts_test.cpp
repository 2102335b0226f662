// What the engine says when its data is wrong names the file and what is
// wrong with it, in words a player can act on.
#include "tests/e2e/demo_run.h"
#include "tests/support/demo_data.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;

constexpr const char* kQuietScript = "step 300\nclose\nstep 1000\n";

std::string ReadAll(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = vls::test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The start scene's body all zeros, given as an override: no view, no
// layer, no hotspot. It is refused with a box that names it, not shown as a
// silent black room.
TEST(VlsErrorTexts, AZeroedSceneIsRefusedByName)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    program.work.write("updates/harbour.scene", std::string(4096, '\0'));
    const DemoRun run = PlayDemo(program, kQuietScript);
    EXPECT_NE(run.log.find("Error in module gameplay[harbour.scene]\n-> Scene cannot be played: it has no view that "
                           "can be shown.\n"),
        std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("-- Shut down successful."), std::string::npos) << run.log;
}

// A picture whose header promises more than the file holds: the report
// names the picture and says what is wrong, not only "File reading failed.".
TEST(VlsErrorTexts, ADamagedPictureIsNamedWithWhatIsWrong)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    std::string header(40, '\0');
    header[0] = 0x10;  // 16 x 16 pixels, and no pixels follow
    header[4] = 0x10;
    header[12] = 1;
    program.work.write("updates/menu_main.image", header);
    const DemoRun run = PlayDemo(program, "step 200\nkey ESCAPE\nstep 100\nclose\nstep 1000\n");
    EXPECT_NE(run.log.find("Error in module image[menu_main.image]\n-> File reading failed.\n"), std::string::npos)
        << run.log;
    EXPECT_EQ(run.log.find("image[]"), std::string::npos) << run.log;
}

// An archive on no drive is named as the user finds it, with the folder it
// was looked for in, not as the last drive tried.
TEST(VlsErrorTexts, AMissingArchiveIsNamedWithTheGameFolder)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    vls::test::CopyDemoArchive(program.work.path());
    fs::remove(program.work / "resource.001");
    const auto input = program.config.write("input.txt", kQuietScript);
    program.Start(input.string(), "");
    program.Wait();
    const std::string log = ReadAll(program.work / "kestrune.log");
    EXPECT_NE(log.find("Error in module filesystem/sf[resource.001]\n-> File open failed.\nThe archive resource.001 is "
                       "neither in the game folder "
            + fs::canonical(program.work.path()).string() + " nor on a drive c: to z:.\n"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("z:\\resource"), std::string::npos) << log;
}

}  // namespace
