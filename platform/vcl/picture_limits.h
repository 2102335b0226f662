#pragma once

#include <cstdint>

namespace vcl {

// The longest bitmap file a picture reads: one larger than any screen needs
// is something else under its name.
constexpr std::uint64_t kMaxBitmapBytes = 256u << 20;

}  // namespace vcl
