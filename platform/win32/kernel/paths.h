#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vls::win32 {

// The settings folder: $VEILSTRAND_CONFIG, else $XDG_CONFIG_HOME/veilstrand,
// else ~/.config/veilstrand. It is not created here.
std::filesystem::path ConfigFolder();

// Writes $VEILSTRAND_CONFIG, when set, in the one form every spelling of its
// folder shares: absolute, without "." or ".." or a trailing slash, and
// through its links when it leads to a folder. Each program calls it first
// thing, so the folder's identity - which programs see each other, which
// settings the engine started by the launcher reads from another working
// folder - never depends on how the variable was written. Does nothing once
// the form is settled.
void SettleConfigFolder();

// The settled form of a settings folder name (see SettleConfigFolder).
std::filesystem::path SettledFolderName(const std::filesystem::path& folder);

// The per-user folder for files that live only while processes run:
// ${XDG_RUNTIME_DIR:-/tmp}/veilstrand-<uid>, and below it a folder of its
// own for each settings folder named by $VEILSTRAND_CONFIG (one folder named
// as the default one shares the default's), so that processes with different settings
// folders (such as tests running side by side) never see each other's
// windows and mutexes. Created (mode 0700) on demand and joined as a state
// folder, which the last process to leave removes; an empty path when that
// fails, when the name is held by something that is not our own folder, or
// once the process has left its state folders at its end.
std::filesystem::path RuntimeFolder();

// Maps a Windows-style name to the Linux path it stands for. Backslashes and
// slashes both separate; each component is matched case-insensitively against
// the folder it is in (an exact match wins); "." and ".." are folded, and ".."
// never climbs above the root it started from. "c:" ... "z:" start at the
// folder the link <config>/drives/<letter>: points to. A last component ending
// in ".exe" that matches nothing stands for the file without that ending.
// Components that match nothing are kept as written, so the result can name a
// file that is about to be created. Empty result: a missing drive, or an empty
// name (GetLastError says which).
std::optional<std::string> MapPath(std::string_view windowsPath);

// Turns a Linux path into the form the Windows-era callers split and join:
// slashes become backslashes.
std::string ToWindowsPath(std::string_view linuxPath);

// A name in the backslashed form as a message shows it to the user: the
// file it stands for on this system, through a drive's link to the folder
// it points to, with slashes; the last name is kept even when it is a link. A name on a missing drive keeps its letters,
// with slashes. The last error is left as it was.
std::string ShownPath(std::string_view windowsPath);

} // namespace vls::win32
