// The launcher's random play on an installed game reaches every panel: each
// settings list and the check box change the registry, and the data files
// are removed and installed again. Without the installed game only the
// dimmed start screen would be played.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tools/random_play/forms_profile.h"
#include "tools/random_play/play_profiles.h"
#include "tools/random_play/random_player.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vls::random_play;

// Plays as the launcher's profile does, and looks at the settings folder
// before every action: what each registry value has been, and how many data
// files the install folder held.
class Watching : public PlayProfile {
public:
    explicit Watching(PlayProfile& inner) : inner_(inner) {}

    void Prepare(const fs::path& work, const fs::path& config, const fs::path& data) override
    {
        inner_.Prepare(work, config, data);
        config_ = config;
    }
    Environment ProgramEnvironment(const fs::path& config) override { return inner_.ProgramEnvironment(config); }
    bool MayEnd() const override { return inner_.MayEnd(); }
    PlayAction Next() override
    {
        Look();
        return inner_.Next();
    }

    std::map<std::string, std::set<std::string>> values;
    std::set<int> dataFileCounts;
    bool reinstalled = false;

private:
    void Look()
    {
        std::ifstream reg(config_ / "user.reg");
        for (std::string line; std::getline(reg, line);) {
            const auto equals = line.find("\"=");
            if (line.rfind('"', 0) == 0 && equals != std::string::npos)
                values[line.substr(1, equals - 1)].insert(line.substr(equals + 2));
        }
        int count = 0;
        std::error_code error;
        for (const auto& e : fs::directory_iterator(config_ / "game", error))
            count += e.path().filename().string().rfind("resource.", 0) == 0;
        if (count == kDataFileCount && dataFileCounts.count(0))
            reinstalled = true;
        dataFileCounts.insert(count);
    }

    PlayProfile& inner_;
    fs::path config_;
};

}  // namespace

TEST(LauncherRandomPlay, ReachesTheSettingsTheCheckBoxAndTheDataFiles)
{
    vls::test::TempDir scripts;
    SeededRandom random(5);
    std::unique_ptr<PlayProfile> profile = MakeProfile("vlslaunch", random, 100);
    ASSERT_NE(profile, nullptr);
    Watching watching(*profile);
    PlayOptions options;
    options.program = VLSLAUNCH_PROGRAM_PATH;
    options.data = DefaultData("vlslaunch", options.program);
    options.steps = 150;
    options.hangLimit = std::chrono::seconds(120);
    options.script = scripts / "play.txt";
    std::ostringstream progress;
    const PlayOutcome outcome = Play(watching, options, progress);
    EXPECT_FALSE(outcome.faultFound) << outcome.fault << "\n" << outcome.errors;

    // A value is written only when its list or the check box changes it.
    for (const char* name : {"Antialiasing", "Speakermode", "SoundBuffer", "SoundChannelsHW"})
        EXPECT_FALSE(watching.values[name].empty()) << name << " was never changed";
    EXPECT_TRUE(watching.dataFileCounts.count(0)) << "the data files were never removed";
    EXPECT_TRUE(watching.reinstalled) << "the data files were never installed again";
}
