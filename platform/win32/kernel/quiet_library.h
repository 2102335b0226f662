#pragma once

#include <utility>

namespace vls::win32 {

// Sends the process's standard error nowhere while it lives, for a call
// into a library that writes lines of its own there (a sound library probing
// for devices that the machine does not have): they mean nothing to the
// user, who gets the program's own line on what it does instead. Our own
// last words still reach the real standard error meanwhile
// (OwnStandardError). Nested quiet stretches keep the outermost one's.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    bool quieted_ = false;
};

// Runs `call` inside a quiet stretch and gives back what it returns.
template <typename Call>
decltype(auto) WithLibraryQuiet(Call&& call)
{
    const QuietStandardError quiet;
    return std::forward<Call>(call)();
}

// Where the program's own urgent lines go: the real standard error, also
// while a library is kept quiet. Safe in a signal handler.
int OwnStandardError();

}  // namespace vls::win32
