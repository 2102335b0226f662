#pragma once

#include "engine/audio/sound_block.h"
#include "engine/render/effect_block.h"
#include "engine/render/mesh_blocks.h"
#include "engine/render/sprites_block.h"
#include "engine/script/savegame_block.h"
#include "engine/world/character_block.h"
#include "engine/world/controller_block.h"
#include "engine/world/scene_blocks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The owners' blocks of a savegame (from "SND" to "END") decoded by their
// grammar into plain spans of the file's bytes, before anything is read into
// the game. What the grammar admits is exactly what the owners' readers take,
// block by block; what it refuses never reaches them.
//
//   owners    := SND? character? DLG? MSN? INV? SPR? TMR? scene? PAR* END <end of file>
//   character := CHR <idle entries> model model? PCR[of the CHR's kind] MAN[diver's swim cycle]?
//                MAN[slot 1, when CHR says so] MAN[slot 2, when CHR says so]
//   model     := MSP MAN[its animation, when MSP says so]?
//   scene     := SCN VIE{as many as SCN counts} (OBJ | character)*
//
// Every payload must also be one its kind's decoder takes (a block's state,
// kept beside its span) or fit its record layout (savegame_payloads.h); the
// blocks of the owners above this layer (DecodedByOwner) are decoded by
// those owners when the whole file is checked (savegame_file.h).

// One block as the file holds it. `bytes`/`size` span its header and
// everything nested in it: what its owner's reader is handed.
struct SavedBlock {
    SavegameBlockHeader header;
    const std::uint8_t* payload = nullptr;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;

    bool Present() const { return bytes != nullptr; }
    std::string Name() const;
};

// A block whose payload was decoded into its plain state, which is what the
// owner restores itself from.
template <class State>
struct SavedPart : SavedBlock {
    State state;
};

struct SavedCharacter {
    SavedPart<CharacterBlock> block;
    SavedPart<MeshSpriteBlock> model;
    SavedPart<MeshSpriteBlock> linked;
    // Its span and its state hold the swim cycle's block when there is one.
    SavedPart<ControllerBlock> controller;
    SavedPart<MeshAnimationBlock> slot1;
    SavedPart<MeshAnimationBlock> slot2;
};

struct SavedScene {
    enum class Nested { Object, Character };

    SavedPart<SceneBlock> block;
    std::vector<SavedPart<ViewBlock>> views;
    std::vector<SavedPart<ObjectBlock>> objects;
    std::vector<SavedCharacter> characters;
    // The kinds of the OBJ and CHR blocks in file order, which is the order
    // they are restored in: an object may refer to a character before it.
    std::vector<Nested> order;
};

// In the order the owners read them; absent owners' blocks are not present.
struct SavedOwners {
    SavedPart<SoundBlock> sound;
    SavedCharacter player;
    SavedBlock dialogue;
    SavedBlock messenger;
    SavedBlock inventory;
    SavedPart<SpritesBlock> sprites;
    SavedBlock timers;
    SavedScene scene;
    std::vector<SavedPart<EffectBlock>> effects;
};

// Takes the block that starts at `at`, which must be of tag and lie within
// size, and moves `at` past its payload. False, with the reason, otherwise.
bool TakeSavedBlock(const std::uint8_t* data, std::size_t size, std::size_t& at, const char* tag, SavedBlock& block,
                    std::string& why);

// Decodes a character whose "CHR" header was taken already: data holds its
// payload and whatever follows it. `consumed` is how many bytes of data are
// the character's. The character's block then has no header bytes of its
// own: its `bytes` are its payload's.
bool DecodeSavedCharacter(const SavegameBlockHeader& header, const std::uint8_t* data, std::size_t size,
                          SavedCharacter& character, std::size_t& consumed, std::string& why);

// The same for a scene whose "SCN" header was taken already, with its
// views, objects and characters after its payload.
bool DecodeSavedScene(const SavegameBlockHeader& header, const std::uint8_t* data, std::size_t size, SavedScene& scene,
                      std::size_t& consumed, std::string& why);

// A reader over a decoded block's span, with its header taken into header.
SavegameReader ReaderOf(const SavedBlock& block, SavegameBlockHeader& header);

// Decodes data (which starts at the "SND" place) into owners. False, with
// the reason, when the bytes are not what the grammar above admits.
bool DecodeSavedOwners(const std::uint8_t* data, std::size_t size, SavedOwners& owners, std::string& why);
