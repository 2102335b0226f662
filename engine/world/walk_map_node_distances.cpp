#include "engine/world/walk_map_node_distances.h"

#include "engine/world/walk_map_lanes.h"

#include <cmath>
#include <limits>

namespace {

// The nodes go by in runs of this many, each run yielding only its least
// distance: the least of all is then looked for in the one run where it
// first appeared, instead of every node carrying it along.
constexpr std::size_t kRun = 64;

float Distance(const float* x, const float* z, std::size_t i, float px, float pz)
{
    const float dx = x[i] - px, dz = z[i] - pz;
    return std::sqrt(dx * dx + dz * dz);
}

// A run of kRun nodes from `from`; its least distance, infinite when none
// is finite.
float MeasureRun(const float* x, const float* z, std::size_t from, float px, float pz, float* out)
{
    float least = std::numeric_limits<float>::infinity();
    for (std::size_t i = from; i < from + kRun; ++i) {
        out[i] = Distance(x, z, i, px, pz);
        least = out[i] < least ? out[i] : least;
    }
    return least;
}

#if defined(WALK_EIGHT_LANES)
// MeasureRun eight lanes at a time, each rounding as Distance does. Two
// sets of lanes keep the least distances, so neither waits for the other;
// a distance that is not a number leaves a lane as it was.
__attribute__((target("avx"))) float MeasureRun8(const float* x, const float* z, std::size_t from, float px,
                                                  float pz, float* out)
{
    const __m256 lx = _mm256_set1_ps(px), lz = _mm256_set1_ps(pz);
    const __m256 far = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256 low[2] = {far, far};
    for (std::size_t i = from; i < from + kRun; i += 16) {
        for (std::size_t k = 0; k < 2; ++k) {
            const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(x + i + 8 * k), lx);
            const __m256 dz = _mm256_sub_ps(_mm256_loadu_ps(z + i + 8 * k), lz);
            const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dz, dz)));
            _mm256_storeu_ps(out + i + 8 * k, d);
            low[k] = _mm256_min_ps(d, low[k]);
        }
    }
    float lanes[8];
    _mm256_storeu_ps(lanes, _mm256_min_ps(low[0], low[1]));
    float least = lanes[0];
    for (const float v : lanes)
        least = v < least ? v : least;
    return least;
}
#endif

} // namespace

std::size_t MeasureNodeDistances(const float* x, const float* z, std::size_t n, float px, float pz, float* out)
{
    float least = std::numeric_limits<float>::infinity();
    // Where the least distance so far first appeared: the first node at it
    // is there or after.
    std::size_t from = n;
    std::size_t i = 0;
#if defined(WALK_EIGHT_LANES)
    if (WalkHasEightLanes()) {
        for (; i + kRun <= n; i += kRun) {
            const float low = MeasureRun8(x, z, i, px, pz, out);
            if (low < least) {
                least = low;
                from = i;
            }
        }
    }
#endif
    for (; i + kRun <= n; i += kRun) {
        const float low = MeasureRun(x, z, i, px, pz, out);
        if (low < least) {
            least = low;
            from = i;
        }
    }
    for (; i < n; ++i) {
        out[i] = Distance(x, z, i, px, pz);
        if (out[i] < least) {
            least = out[i];
            from = i;
        }
    }
    if (from == n)
        return n;
    while (out[from] != least)
        ++from;
    return from;
}
