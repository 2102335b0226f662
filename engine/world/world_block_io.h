#pragma once

#include <cstdint>
#include <vector>

// Writes a block header with the payload's own length (or stated, when the
// block's stated length leaves out what follows it) and the payload.
void WriteWorldBlock(int file, const char* tag, const char* name, const std::vector<std::uint8_t>& payload,
                     std::uint32_t statedLength);
