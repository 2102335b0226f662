#pragma once

// Block files that tests write on descriptors, read back the way the engine
// reads a savegame: from memory, through the savegame reader.

#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

#include <cstdint>
#include <vector>

namespace vls::test {

// The first header of the open descriptor `file` goes to header (zeroed
// when there is none), and the reader holds what follows it. A stated length
// that runs past the file is handed over as it stands, so an owner's reader
// can be shown a block whose file ends first.
inline SavegameReader ReadRestOfFile(int file, SavegameBlockHeader& header)
{
    ReadSavegameBlockHeader(file, header);
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    for (int got; (got = _read(file, piece, sizeof piece)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    return SavegameReader(std::move(bytes), header);
}

} // namespace vls::test
