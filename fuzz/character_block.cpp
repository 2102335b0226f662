// Any bytes as a character's "CHR" block with the blocks nested in it (its
// models, its controller of whichever kind the block names, its one-shot
// animations): a refusal is fine, a crash, a hang or a read past the bytes is
// not.

#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_character.h"
#include "fuzz/silent_engine_link.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        std::freopen("/dev/null", "w", stdout);
        static SilentLink link;
        SetEngineLink(&link);
        return true;
    }();
    (void)started;
    SavegameReader reader(data, size);
    SavegameBlockHeader header;
    if (reader.NextHeader(header)) {
        cKestruneCharacter character;
        character.LoadBlock(reader, header, false);
    }
    return 0;
}
