// The first files the engine reads and writes - its log and the resource
// map - in every form the user may leave them: the engine neither hangs
// nor follows a name elsewhere, and says which file, in which folder, and
// what is wrong with it.
#include "tests/e2e/driven_program.h"
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using vls::e2e::DrivenProgram;

constexpr const char* kQuietScript = "step 100\nclose\nstep 1000\n";

std::string ReadIfFile(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return "";
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Started outside the game folder, or with a map it cannot use, the engine
// stops with a report that names the map, the folder it looked in and what
// is wrong, in its log and on the terminal.
TEST(VlsStartFiles, AMapTheEngineCannotUseIsNamedWithItsFolderAndWhatIsWrong)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& game, const fs::path& map)> make;
        bool runsElsewhere;  // started in an empty folder beside the game's
        const char* says;    // after "The resource map resource.map"
    };
    const auto cut = [](const fs::path&, const fs::path& map) { fs::resize_file(map, fs::file_size(map) - 10); };
    const Case cases[] = {
        {"outside the game folder", [](const fs::path&, const fs::path&) {}, true,
            " is not in the folder @: the engine is started in the game folder, which holds it."},
        {"no map", [](const fs::path&, const fs::path& map) { fs::remove(map); }, false,
            " is not in the folder @: the engine is started in the game folder, which holds it."},
        {"an empty map", [](const fs::path&, const fs::path& map) { fs::resize_file(map, 0); }, false,
            " in the folder @ is damaged: it is empty."},
        {"a cut map", cut, false, " in the folder @ is damaged: it is cut short: its count promises "},
        {"a map of zeros",
            [](const fs::path&, const fs::path& map) {
                fs::remove(map);
                std::ofstream(map, std::ios::binary) << std::string(4096, '\0');
            },
            false, " in the folder @ is damaged: its record count is 0, yet 4092 bytes follow it."},
        {"a map longer than any",
            [](const fs::path&, const fs::path& map) { fs::resize_file(map, std::uintmax_t{3} << 30); }, false,
            " in the folder @ could not be read: it is 3221225472 bytes long, more than any resource map (67108864)."},
        {"a FIFO", [](const fs::path&, const fs::path& map) { fs::remove(map); mkfifo(map.c_str(), 0600); }, false,
            " in the folder @ could not be read: it is a FIFO, not a file."},
        {"a folder", [](const fs::path&, const fs::path& map) { fs::remove(map); fs::create_directory(map); }, false,
            " in the folder @ could not be read: it is a folder, not a file."},
        {"a link to /dev/zero",
            [](const fs::path&, const fs::path& map) { fs::remove(map); fs::create_symlink("/dev/zero", map); }, false,
            " in the folder @ could not be read: it is a link to /dev/zero, which is a device, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenProgram program(VLS_PROGRAM_PATH);
        vls::test::CopyDemoArchive(program.work.path());
        c.make(program.work.path(), program.work / "resource.map");
        vls::test::TempDir elsewhere;
        if (c.runsElsewhere)
            program.folder = elsewhere.path();
        const fs::path ranIn = fs::canonical(c.runsElsewhere ? elsewhere.path() : program.work.path());
        const auto input = program.config.write("input.txt", kQuietScript);
        program.Start(input.string(), "");
        EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 1) << program.Errors();
        std::string says = std::string("Reading resource map file failed.\nThe resource map resource.map") + c.says;
        says.replace(says.find('@'), 1, ranIn.string());
        EXPECT_NE(ReadIfFile(ranIn / "kestrune.log").find(says), std::string::npos) << ReadIfFile(ranIn / "kestrune.log");
        EXPECT_NE(program.Errors().find(says), std::string::npos) << program.Errors();
    }
}

// A log in a form the engine cannot write is said with what stands there,
// not with the errno it came to ("Permission denied" for a FIFO); a link to
// nothing is not followed to make its target.
TEST(VlsStartFiles, ALogThatCannotBeWrittenIsSaidAsWhatItIs)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& log)> make;
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& log) { mkfifo(log.c_str(), 0600); }, "it is a FIFO, not a file"},
        {"a folder", [](const fs::path& log) { fs::create_directory(log); }, "it is a folder, not a file"},
        {"a link to nothing", [](const fs::path& log) { fs::create_symlink(log.parent_path() / "made.log", log); },
            "it is a link to @/made.log, which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenProgram program(VLS_PROGRAM_PATH);
        vls::test::CopyDemoArchive(program.work.path());
        c.make(program.work / "kestrune.log");
        const auto input = program.config.write("input.txt", kQuietScript);
        program.Start(input.string(), "");
        EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 0) << program.Errors();
        std::string says = c.says;
        if (const size_t at = says.find('@'); at != std::string::npos)
            says.replace(at, 1, program.work.path().string());
        const std::string errors = program.Errors();
        EXPECT_NE(errors.find("vls: cannot write the log kestrune.log in " + fs::canonical(program.work.path()).string()
                      + ": " + says + "\n"),
            std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("Permission denied"), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(program.work / "made.log"));
    }
}

}  // namespace
