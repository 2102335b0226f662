#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The edge grid's crossing test in pieces, for code that tests many lines
// of sight to one point and keeps the parts that do not change: the side of
// a point from a line through (ax, az) along (dx, dz), and whether two sides
// are strictly opposite. The grid computes each direction by the same
// subtraction and each side by the same operations, so all round alike.
inline float WalkSide(float px, float pz, float ax, float az, float dx, float dz)
{
    return (pz - az) * dx - (px - ax) * dz;
}

inline bool WalkOpposite(float s, float t) { return s != 0.0f && t != 0.0f && (s < 0.0f) != (t < 0.0f); }

#if defined(__SSE2__)
// The same lane by lane; the comparisons answer for a value that is not a
// number as the plain ones do.
inline __m128 WalkSideLanes(__m128 px, __m128 pz, __m128 ax, __m128 az, __m128 dx, __m128 dz)
{
    return _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(pz, az), dx), _mm_mul_ps(_mm_sub_ps(px, ax), dz));
}

inline __m128 WalkOppositeLanes(__m128 s, __m128 t)
{
    const __m128 zero = _mm_setzero_ps();
    return _mm_and_ps(_mm_and_ps(_mm_cmpneq_ps(s, zero), _mm_cmpneq_ps(t, zero)),
                      _mm_xor_ps(_mm_cmplt_ps(s, zero), _mm_cmplt_ps(t, zero)));
}
#endif
