#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define WALK_EIGHT_LANES 1

// Whether the processor runs the planner's eight-lane loops, which are
// compiled for it apart from the rest; asked once.
inline bool WalkHasEightLanes()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif
