// What the engine says when its data is wrong names the file and what is
// wrong with it, in words a player can act on.
#include "tests/e2e/demo_run.h"
#include "tests/support/demo_data.h"
#include "tests/support/file_bytes.h"
#include "tools/demo/demo_data.h"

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

// The demo's project with one field of its script's header replaced.
std::string ProjectWithScriptField(std::size_t field, std::uint32_t value)
{
    std::vector<std::uint8_t> project = vls::tools::MakeDemoProject(vls::tools::DemoProjectScriptSource());
    // The script follows the project's 10076-byte header.
    const std::size_t at = 10076 + field;
    for (int i = 0; i < 4; ++i)
        project.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
    return std::string(project.begin(), project.end());
}

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A project whose script claims more than the entry holds cannot be played:
// the start ends with one box that names the project and says why, with the
// status of a start whose project cannot be read, and nothing is read from
// where the script would have ended.
TEST(VlsErrorTexts, AProjectScriptThatCannotLoadEndsTheStart)
{
    DrivenProgram unreadable(VLS_PROGRAM_PATH);
    unreadable.work.write("updates/project", std::string(100, 'p'));
    const DemoRun cut = PlayDemo(unreadable, kQuietScript);
    EXPECT_NE(cut.status, 0) << cut.log;

    const struct {
        const char* name;
        std::size_t field;
        std::uint32_t value;
    } kClaims[] = {{"code size", 0, 0x7FFFFFF0u}, {"variable count", 4, 0x01000000u}};
    for (const auto& claim : kClaims) {
        SCOPED_TRACE(claim.name);
        DrivenProgram program(VLS_PROGRAM_PATH);
        program.work.write("updates/project", ProjectWithScriptField(claim.field, claim.value));
        const DemoRun run = PlayDemo(program, kQuietScript);
        EXPECT_EQ(run.status, cut.status) << run.log;
        EXPECT_EQ(CountOf(run.log, "Error in module"), 1u) << run.log;
        EXPECT_NE(run.log.find("Error in module script[project]\n-> Compiled script is larger than the rest of its "
                               "resource.\n"),
            std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("-- Shut down successful."), std::string::npos) << run.log;
    }
}

}  // namespace
