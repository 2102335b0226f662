/*
 * Keeps up to four edges that recently blocked a segment from the walk's fixed point, so a new
 * place can be tested against them first. Reset sets the point and empties every slot, Add files a
 * blocking edge taken from the grid, and Hide tests a place against all slots at once and stamps
 * the first crossing slot as just used.
 */
#include "engine/world/walk_map_blockers.h"

#include "engine/world/walk_map_edge_grid.h"
#include "engine/world/walk_map_side_lanes.h"

#include <algorithm>

void WalkBlockers::Reset(float x, float z)
{
    x_ = x;
    z_ = z;
    count_ = 0;
    clock_ = 0;
    // Every slot is zeroed because the SSE path tests all four lanes whatever count_ is, and an
    // all-zero edge is never crossed.
    for (float* field : {ax_, az_, dx_, dz_, bx_, bz_, pointSide_})
        std::fill(field, field + kMost, 0.0f);
}

unsigned WalkBlockers::Crossing(float x, float z) const
{
    const float dx = x_ - x, dz = z_ - z;
#if defined(__SSE2__)
    const __m128 px = _mm_set1_ps(x), pz = _mm_set1_ps(z), lineX = _mm_set1_ps(dx), lineZ = _mm_set1_ps(dz);
    const __m128 ax = _mm_load_ps(ax_), az = _mm_load_ps(az_);
    const __m128 across = WalkOppositeLanes(WalkSideLanes(ax, az, px, pz, lineX, lineZ),
                                            WalkSideLanes(_mm_load_ps(bx_), _mm_load_ps(bz_), px, pz, lineX, lineZ));
    const __m128 beyond =
        WalkOppositeLanes(_mm_load_ps(pointSide_), WalkSideLanes(px, pz, ax, az, _mm_load_ps(dx_), _mm_load_ps(dz_)));
    // Bit k of the mask comes from lane k, so it names slot k.
    return static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(across, beyond)));
#else
    unsigned bits = 0;
    for (int k = 0; k < count_; ++k) {
        if (WalkOpposite(WalkSide(ax_[k], az_[k], x, z, dx, dz), WalkSide(bx_[k], bz_[k], x, z, dx, dz))
            && WalkOpposite(pointSide_[k], WalkSide(x, z, ax_[k], az_[k], dx_[k], dz_[k])))
            bits |= 1u << k;
    }
    return bits;
#endif
}

bool WalkBlockers::Hide(float x, float z)
{
    const unsigned bits = Crossing(x, z);
    if (bits == 0)
        return false;
    // bits is non-zero here, so ctz is defined and picks the lowest crossing slot.
    used_[__builtin_ctz(bits)] = ++clock_;
    return true;
}

void WalkBlockers::Add(const WalkEdgeGrid& edges, std::uint32_t e)
{
    int k = count_;
    if (count_ < kMost)
        ++count_;
    else
        k = static_cast<int>(std::min_element(used_, used_ + kMost) - used_);
    float ax, az, bx, bz;
    edges.EdgeEnds(e, ax, az, bx, bz);
    ax_[k] = ax;
    az_[k] = az;
    bx_[k] = bx;
    bz_[k] = bz;
    dx_[k] = bx - ax;
    dz_[k] = bz - az;
    // The point's side of the edge is kept, since the point stays fixed until the next Reset.
    pointSide_[k] = WalkSide(x_, z_, ax, az, dx_[k], dz_[k]);
    used_[k] = ++clock_;
}
