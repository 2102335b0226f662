/*
 * Writes one savegame block: the shared block header carrying the caller's stated length, then the
 * payload bytes, with no payload write when the payload is empty.
 */
#include "engine/world/world_block_io.h"

#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

void WriteWorldBlock(int file, const char* tag, const char* name, const std::vector<std::uint8_t>& payload,
                     std::uint32_t statedLength)
{
    WriteSavegameBlockHeader(file, tag, name, statedLength);
    if (!payload.empty())
        _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}
