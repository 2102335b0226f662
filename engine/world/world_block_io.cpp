#include "engine/world/world_block_io.h"

#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

#include <cstring>

void WriteWorldBlock(int file, const char* tag, const char* name, const std::vector<std::uint8_t>& payload,
                     std::uint32_t statedLength)
{
    WriteSavegameBlockHeader(file, tag, name, statedLength);
    if (!payload.empty())
        _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

bool ReadWorldBlockPayload(SavegameReader& file, const SavegameBlockHeader& header, std::uint32_t limit,
                           std::vector<std::uint8_t>& payload)
{
    if (header.length > limit)
        return false;
    payload = file.Rest();
    return payload.size() == header.length;
}

bool IsWorldBlock(const SavegameBlockHeader& header, const char* tag)
{
    return std::strncmp(header.tag, tag, 3) == 0 && header.tag[3] == 0;
}
