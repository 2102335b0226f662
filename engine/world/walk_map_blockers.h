#pragma once

#include <cstdint>

class WalkEdgeGrid;

// The edges that hid the latest places from one end of a walk. Nearby
// obstacles hide most of the floor from a point, so an edge that hid one
// place usually hides the next, and testing these first ends most blocked
// lines at once. A place is tested against all of them together, in the
// operations of the edge grid's crossing test for a segment from the place
// to the point, with the parts that depend only on the edge and the point
// kept from when the edge came in.
class WalkBlockers {
public:
    static constexpr int kMost = 4;

    void Reset(float x, float z);
    // Whether the segment from (x, z) to the point crosses one of the
    // edges; the first that does counts as used now.
    bool Hide(float x, float z);
    // Edge e of the grid, which a segment to the point was found to cross
    // (so its layer is enabled, as it stays while the walk is planned),
    // comes in, in place of the edge used least lately when all places are
    // taken.
    void Add(const WalkEdgeGrid& edges, std::uint32_t e);

private:
    // Field by field, so that the edges fill the lanes of one test; a place
    // not taken holds zeros, which no segment to the point crosses.
    alignas(16) float ax_[kMost], az_[kMost], dx_[kMost], dz_[kMost], bx_[kMost], bz_[kMost], pointSide_[kMost];
    // When each edge was last used or came in.
    std::uint32_t used_[kMost];
    std::uint32_t clock_ = 0;
    int count_ = 0;
    float x_ = 0.0f, z_ = 0.0f;

    // Bit k is set when the segment from (x, z) crosses the k-th edge.
    unsigned Crossing(float x, float z) const;
};
