#pragma once

#include <filesystem>

namespace vls::win32 {

// A folder of files that live only while processes run (window
// announcements, named mutexes). Every process that uses one holds a shared
// flock on its ".users" file for the rest of its life; the last one out
// takes the lock exclusively and removes the folder, and with it its parent
// when that is left empty. A process joining while the folder is being
// removed finds its ".users" gone once it has the lock, and makes the
// folder afresh.

// Joins `folder` (which exists), `parent` being the folder to remove after
// it when empty (or empty). False when the folder went away meanwhile or
// cannot be joined: the caller makes it again and retries.
bool JoinStateFolder(const std::filesystem::path& folder, const std::filesystem::path& parent);

// Leaves every state folder this process joined, removing those it is the
// last one in. Runs at the process's exit by itself; a program that ends
// at once (_exit, or a signal's default action) calls it first. Only calls
// that are safe in a signal handler. The process joins none after it.
void LeaveStateFolders();

// Whether LeaveStateFolders has run in this process.
bool StateFoldersLeft();

} // namespace vls::win32
