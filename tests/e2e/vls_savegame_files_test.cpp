// The files the engine leaves beside its savegames: the temporary files of
// engines that ended while saving are removed at the next start (those of
// engines still running are kept), and a "lastgame" that cannot be written
// on a full disk is said to be so.
#include "tests/e2e/demo_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;

// The id of a process that has ended and been reaped.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(VlsSavegameFiles, TemporaryFilesOfEndedEnginesAreRemovedAtStart)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(getpid());
    const std::filesystem::path work = program.work.path();
    std::filesystem::create_directories(work / "savegames");
    const std::filesystem::path left[] = {work / ("lastgame." + ended + ".tmp"),
                                          work / ("lastgame.blocks." + ended + ".tmp"),
                                          work / "savegames" / ("tied.savegame." + ended + ".tmp")};
    const std::filesystem::path kept[] = {work / ("lastgame." + running + ".tmp"), work / "lastgame.notes.tmp",
                                          work / "savegames" / ("tied.savegame." + running + ".tmp")};
    for (const auto& path : left)
        program.work.write(std::filesystem::relative(path, work).string(), "half a save");
    for (const auto& path : kept)
        program.work.write(std::filesystem::relative(path, work).string(), "another engine's");
    const DemoRun run = PlayDemo(program, "step 100\nclose\nstep 1000\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const auto& path : left)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_NE(run.log.find("left by a process that ended while saving"), std::string::npos) << run.log;
}

// The engine's own temporary file for "lastgame" stands on a disk that is
// full: a file of a small filled memory disk, bound in its place (the
// program keeps the shell's process id). A device would be refused as no
// file at all.
TEST(VlsSavegameFiles, ALastgameOnAFullDiskIsSaidToBeSo)
{
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespace here";
    DrivenProgram program(VLS_PROGRAM_PATH);
    program.prefix = {"unshare", "-rm", "sh", "-c",
                      "mkdir full && mount -t tmpfs -o size=16k tmpfs full && touch full/save && "
                      "{ dd if=/dev/zero of=full/filler bs=4k 2>/dev/null; true; } && "
                      "touch lastgame.$$.tmp && mount --bind full/save lastgame.$$.tmp && exec \"$0\""};
    const DemoRun run = PlayDemo(program, std::string("step 200\n") + vls::e2e::kSaveAndClose);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.log.find("Savegame lastgame not written: the disk is full."), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("longer than the rest of the file"), std::string::npos) << run.log;
    EXPECT_TRUE(run.lastgame.empty()) << "no lastgame is made of a write that failed";
}

} // namespace
