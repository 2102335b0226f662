#pragma once

#include <chrono>

namespace vls::test {

// How many times longer than on the plain build the tests wait for a program
// of their own build: the sanitizer build runs several times slower, more so
// beside the rest of the suite. The limits are there to end a hang or to let
// a picture settle, not to time the program, so every wait for a program (a
// condition, a pause, an exit) goes through Patience and none of them is
// widened test by test.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSlowdown = 3;
#else
inline constexpr int kSlowdown = 1;
#endif
#else
inline constexpr int kSlowdown = 1;
#endif

template <typename Rep, typename Period>
constexpr std::chrono::duration<Rep, Period> Patience(std::chrono::duration<Rep, Period> limit)
{
    return limit * kSlowdown;
}

}  // namespace vls::test
