#pragma once

#include <string>

namespace vls::win32 {

// What keeps the settings folder from serving: it is not a folder (a file,
// a FIFO, a link to nothing), it cannot be made or written to, or its
// settings file cannot be read.
struct SettingsFolderProblem {
    std::string reason;      // "" when the folder serves
    bool settingsRead = false;  // its settings are still read, only changes are lost
};

// Looks at the settings folder as it is now.
SettingsFolderProblem CheckSettingsFolder();

// One sentence for the user: the folder, why it cannot be used and what
// follows; "" when it serves.
std::string DescribeSettingsFolderProblem(const SettingsFolderProblem& problem);

// Why a change of the settings was not kept, as one sentence for the
// message that says so: the folder's problem, or else that the settings
// file could not be written.
std::string WhyNoChangeIsKept();

// Says the problem of the settings folder on standard error and in the log,
// once for each folder a process uses; the registry calls it on its first
// use of a folder.
void SaySettingsFolderProblemOnce();

} // namespace vls::win32
