#pragma once

// The lock on the settings file, an flock on "user.reg.lock" beside it: the
// file itself is replaced by rename on every write, so it cannot carry the
// lock.

#include <string>

namespace vls::win32 {

// Takes the lock (exclusive to write, shared to read) for as long as the
// object lives. Another process may hold it for good (a program stopped
// with Ctrl+Z while it writes): the lock is then waited for in steps, said
// on standard error after half a second, and given up at the time limit or
// at once on a close request. Given up, the settings folder is read-only
// for the rest of the run (said once): reads go on without the lock, which
// the rename makes safe, and no change is written.
class SettingsLock {
public:
    explicit SettingsLock(bool exclusive);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Why the settings folder of this run is read-only for its lock; "" while
// the lock has not been given up.
std::string SettingsLockProblem();

}  // namespace vls::win32
