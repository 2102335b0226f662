// A settings folder that the programs cannot use is said once, naming the
// folder and the reason, and a change that cannot be kept says so.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/driven_program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using vls::e2e::DrivenProgram;
namespace fs = std::filesystem;

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct Form {
    const char* name;
    // Puts the unusable form at `settings`, with `registry` for the text of
    // a settings file where it has one; returns the reason the programs are
    // to give.
    std::function<std::string(const fs::path& settings, const std::string& registry)> make;
    const char* consequence;
};

const char* const kNothingRead = "the default settings are used, and no change is kept.";
const char* const kOnlyRead = "its settings are read, but no change is kept.";

const Form kForms[] = {
    {"a FIFO",
        [](const fs::path& settings, const std::string&) {
            mkfifo(settings.c_str(), 0600);
            return std::string("it is a FIFO, not a folder");
        },
        kNothingRead},
    {"a file",
        [](const fs::path& settings, const std::string& registry) {
            std::ofstream(settings) << registry;
            return std::string("it is a file, not a folder");
        },
        kNothingRead},
    {"a link to nothing",
        [](const fs::path& settings, const std::string&) {
            const fs::path target = settings.parent_path() / "gone";
            fs::create_symlink(target, settings);
            return "it is a link to " + target.string() + ", which does not exist";
        },
        kNothingRead},
    {"a read-only folder",
        [](const fs::path& settings, const std::string& registry) {
            fs::create_directory(settings);
            std::ofstream(settings / "user.reg") << registry;
            chmod(settings.c_str(), 0555);
            return std::string("it cannot be written to (Permission denied)");
        },
        kOnlyRead},
    {"a folder whose settings file cannot be read",
        [](const fs::path& settings, const std::string& registry) {
            fs::create_directory(settings);
            chmod(settings.c_str(), 0777);
            std::ofstream(settings / "user.reg") << registry;
            chmod((settings / "user.reg").c_str(), 0);
            return std::string("its settings file user.reg cannot be read (Permission denied)");
        },
        kNothingRead},
};

// Permissions bind a user without privileges only: run as root, the test
// runs the program as nobody, in folders nobody may use.
void RunUnprivileged(DrivenProgram& program)
{
    program.environment.emplace_back("HOME", program.work.path().string());
    if (geteuid() != 0)
        return;
    program.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const fs::path& folder : {program.work.path(), program.config.path(), program.runtime.path()})
        chmod(folder.c_str(), 0777);
}

// The engine leaves its options screen (which keeps its settings), always
// within reach. The launcher's hardware settings are there only for an
// installed game, which only a settings file that is read can name: it
// ticks their check box.
const char* const kEngineScript =
    "step 300\nkey ESCAPE\nstep 100\nclick 500 410\nstep 100\nclick 763 360\nstep 100\nkey ESCAPE\nstep 100\n"
    "close\nstep 1000\n";
const char* const kLauncherScript = "step 300\nclick 310 324\nstep 100\nclick 220 370\nstep 100\nclose\nstep 300\n";

std::string Registry(const std::string& installPath)
{
    return "REGEDIT4\n\n[Software\\Quarrybend\\Veilstrand]\n\"Subtitle\"=dword:00000001\n\"InstallPath\"=\"" +
           installPath + "\"\n";
}

TEST(SettingsFolder, OneThatCannotBeUsedIsSaidOnceAndALostChangeSaysSo)
{
    for (const bool engine : {true, false}) {
        for (const Form& form : kForms) {
            SCOPED_TRACE(std::string(engine ? "engine, " : "launcher, ") + form.name);
            DrivenProgram program(engine ? VLS_PROGRAM_PATH : VLSLAUNCH_PROGRAM_PATH);
            RunUnprivileged(program);
            // The launcher's installed game.
            program.work.write("vls", "#!/bin/sh\n");
            const fs::path settings = program.config / "settings";
            const std::string reason = form.make(settings, Registry(program.work.path().string()));
            const std::string said =
                "the settings folder " + settings.string() + " cannot be used: " + reason + "; " + form.consequence;
            program.environment.emplace_back("VEILSTRAND_CONFIG", settings.string());
            program.environment.emplace_back("SDL_AUDIODRIVER", "dummy");
            std::string errors;
            std::string lost;
            if (engine) {
                const vls::e2e::DemoRun run = vls::e2e::PlayDemo(program, kEngineScript);
                EXPECT_EQ(run.status, 0) << run.errors;
                lost = "The settings could not be saved:\n" + said;
                // Said at the start, and again where the change was lost.
                EXPECT_EQ(Count(run.log, said), 2) << run.log;
                EXPECT_EQ(Count(run.log, lost), 1) << run.log;
                errors = run.errors;
            } else {
                lost = form.consequence == kOnlyRead ? "The setting could not be saved: " + said : "";
                const auto input = program.config.write("input.txt", kLauncherScript);
                program.Start(input.string(), "");
                EXPECT_EQ(program.Wait(), 0) << program.Errors();
                errors = program.Errors();
            }
            const std::string name = engine ? "vls: " : "vlslaunch: ";
            EXPECT_EQ(Count(errors, name + said + "\n"), 1) << errors;
            if (!lost.empty()) {
                EXPECT_EQ(Count(errors, lost), 1) << errors;
            }
            chmod(settings.c_str(), 0700);
        }
    }
}

}  // namespace
