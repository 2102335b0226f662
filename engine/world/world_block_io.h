#pragma once

#include <cstdint>
#include <vector>

class SavegameReader;
struct SavegameBlockHeader;

// Writes a block header with the payload's own length (or stated, when the
// block's stated length leaves out what follows it) and the payload.
void WriteWorldBlock(int file, const char* tag, const char* name, const std::vector<std::uint8_t>& payload,
                     std::uint32_t statedLength);
// Reads the stated payload of header into payload: false when it is longer
// than limit (a damaged length).
bool ReadWorldBlockPayload(SavegameReader& file, const SavegameBlockHeader& header, std::uint32_t limit,
                           std::vector<std::uint8_t>& payload);
// Whether header opens a block of tag (three letters and a NUL), without
// reporting anything: for a reader asking which optional block comes next.
bool IsWorldBlock(const SavegameBlockHeader& header, const char* tag);
