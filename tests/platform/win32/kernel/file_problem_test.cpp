/*
 * The tests set up odd things at a name, or where its folder should be, in a new temporary folder,
 * then check that FileProblem describes what is there. It returns an empty string when nothing is
 * in the way. A second test takes away access rights and checks the messages for reading, writing
 * and creating files in a folder. A third test checks that OpenRegularFile refuses a link that
 * points to nothing, creates a name that is missing, and writes through a link to a real file.
 */
#include "platform/win32/kernel/file_problem.h"
#include "platform/win32/kernel/open_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using vls::win32::FileProblem;
using vls::win32::OpenRegularFile;

// What stands at a name, or in its folder's place, is what the message
// gives: not the errno that the open turned it into.
TEST(FileProblem, SaysWhatStandsInTheFilesOrItsFoldersPlace)
{
    // make builds whatever stands at the name before the call, and access is passed to FileProblem
    // unchanged as R_OK or W_OK.
    struct Case {
        const char* what;
        const char* name;  // under the test folder
        std::function<void(const fs::path& dir)> make;
        int access;
        // An empty string means the name can be used as asked: a plain file to read, or a missing
        // name to create for writing.
        std::string expected;  // "@" stands for the test folder
    };
    const Case cases[] = {
        {"a FIFO", "kestrune.log", [](const fs::path& d) { mkfifo((d / "kestrune.log").c_str(), 0600); }, W_OK,
            "it is a FIFO, not a file"},
        {"a folder", "launcher.str", [](const fs::path& d) { fs::create_directory(d / "launcher.str"); }, R_OK,
            "it is a folder, not a file"},
        {"a link to a device", "launcher.bmp",
            [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "launcher.bmp"); }, R_OK,
            "it is a link to /dev/zero, which is a device, not a file"},
        {"a link to nothing", "kestrune.log",
            [](const fs::path& d) { fs::create_symlink(d / "gone/x.log", d / "kestrune.log"); }, W_OK,
            "it is a link to @/gone/x.log, which does not exist"},
        {"a link in a circle", "lastgame", [](const fs::path& d) { fs::create_symlink(d / "lastgame", d / "lastgame"); },
            R_OK, "it is a link that leads round in a loop"},
        {"nothing", "resource.map", [](const fs::path&) {}, R_OK, "it does not exist"},
        {"nothing, to be made", "lastgame", [](const fs::path&) {}, W_OK, ""},
        {"a FIFO for a folder", "savegames/abc.savegame",
            [](const fs::path& d) { mkfifo((d / "savegames").c_str(), 0600); }, W_OK,
            "its folder @/savegames is a FIFO, not a folder"},
        {"a file for a folder", "savegames/abc.savegame",
            [](const fs::path& d) { std::ofstream(d / "savegames") << "x"; }, W_OK,
            "its folder @/savegames is a file, not a folder"},
        {"no folder", "savegames/deep/abc.savegame", [](const fs::path&) {}, W_OK,
            "its folder @/savegames does not exist"},
        {"a link to no folder", "savegames/abc.savegame",
            [](const fs::path& d) { fs::create_symlink(d / "away", d / "savegames"); }, W_OK,
            "its folder @/savegames is a link to @/away, which does not exist"},
        {"a file", "launcher.mus", [](const fs::path& d) { std::ofstream(d / "launcher.mus") << "x"; }, R_OK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own fresh folder, so nothing one case makes can show up in another.
        const vls::test::TempDir dir;
        c.make(dir.path());
        std::string expected = c.expected;
        // Up to two '@' are replaced, because the message for a folder that links to nothing names
        // the test folder twice.
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, dir.path().string());
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, dir.path().string());
        // For "savegames/deep/abc.savegame", the expected message names @/savegames, the first
        // folder on the path that is missing, not the deepest one.
        EXPECT_EQ(FileProblem((dir / c.name).string(), c.access), expected);
    }
}

// Rights mean nothing to the superuser, so these are only seen without them.
TEST(FileProblem, SaysWhatMayNotBeDone)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may read and write everything";
    const vls::test::TempDir dir;
    const auto file = dir.write("user.reg", "x");
    // With no rights at all, reading and writing both fail, so each call reports the action its
    // own access asks for.
    fs::permissions(file, fs::perms::none);
    EXPECT_EQ(FileProblem(file.string(), R_OK), "reading it is not allowed");
    EXPECT_EQ(FileProblem(file.string(), W_OK), "writing it is not allowed");
    fs::create_directory(dir / "shut");
    // Read and search rights but no write right: the folder can be listed, but no file can be
    // created in it.
    fs::permissions(dir / "shut", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(FileProblem((dir / "shut/new.log").string(), W_OK),
        "making files in its folder " + (dir / "shut").string() + " is not allowed");
    // Write rights are given back so the folder's contents can be removed when the test is cleaned
    // up.
    fs::permissions(dir / "shut", fs::perms::owner_all);
}

// A write through a link to nothing would make the link's target wherever
// it points; the open refuses it and leaves nothing behind, while a missing
// name is made and a link to a file is written through.
TEST(OpenRegularFile, NeverMakesTheTargetOfALinkToNothing)
{
    const vls::test::TempDir dir;
    fs::create_symlink(dir / "target.log", dir / "kestrune.log");
    // Plain create, create with truncate, and create with append are each refused the same way.
    for (const int flags : {O_WRONLY | O_CREAT, O_RDWR | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_APPEND}) {
        // errno is cleared so the check below sees only what this open set.
        errno = 0;
        EXPECT_EQ(OpenRegularFile((dir / "kestrune.log").string(), flags, 0644), -1);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_FALSE(fs::exists(dir / "target.log"));
    }
    // A name with nothing at it is created as a regular file.
    const int made = OpenRegularFile((dir / "new.log").string(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(made, 0);
    close(made);
    EXPECT_TRUE(fs::is_regular_file(dir / "new.log"));
    // Now the link's target exists, so the same link opens and writes go through to the target.
    dir.write("target.log", "old");
    const int through = OpenRegularFile((dir / "kestrune.log").string(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(through, 0);
    EXPECT_EQ(write(through, "new", 3), 3);
    close(through);
    // O_TRUNC cleared "old", leaving only the three bytes just written.
    EXPECT_EQ(dir.read("target.log"), "new");
}

}  // namespace
