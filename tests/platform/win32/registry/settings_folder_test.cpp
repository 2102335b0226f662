// What the check of the settings folder finds where the end-to-end runs do
// not go: a folder still to be made, which is no problem where it can be
// made, and the settings folder as a fresh user has it.
#include "platform/win32/registry/settings_folder.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(SettingsFolder, AFolderStillToBeMadeServesWhereItCanBeMade)
{
    const vls::test::TempDir root;
    root.write("plain", "a file");
    struct Case {
        const char* folder;  // below root
        const char* reason;  // "" where the folder serves
    };
    const Case cases[] = {
        {"settings", ""},
        {"made/at/the/first/change", ""},
        {"plain/settings", "it does not exist, and {root}/plain above it is a file"},
        {"plain/deeper/settings", "it does not exist, and {root}/plain above it is a file"},
    };
    const char* const previous = std::getenv("VEILSTRAND_CONFIG");
    const std::string kept = previous ? previous : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        setenv("VEILSTRAND_CONFIG", (root / c.folder).c_str(), 1);
        std::string reason = c.reason;
        if (const auto at = reason.find("{root}"); at != std::string::npos)
            reason.replace(at, 6, root.path().string());
        const vls::win32::SettingsFolderProblem problem = vls::win32::CheckSettingsFolder();
        EXPECT_EQ(problem.reason, reason);
        EXPECT_EQ(vls::win32::DescribeSettingsFolderProblem(problem).empty(), reason.empty());
    }
    if (previous)
        setenv("VEILSTRAND_CONFIG", kept.c_str(), 1);
    else
        unsetenv("VEILSTRAND_CONFIG");
}

} // namespace
