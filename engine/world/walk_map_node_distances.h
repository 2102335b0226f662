#pragma once

#include <cstddef>

// The straight distance of each of n nodes at (x[i], z[i]) from (px, pz)
// into out[i], in single precision as sqrt(dx * dx + dz * dz); returns the
// first node at the least distance, or n when no distance is finite (one
// that is not a number or infinite is never the least).
std::size_t MeasureNodeDistances(const float* x, const float* z, std::size_t n, float px, float pz, float* out);
