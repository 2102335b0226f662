/*
 * Decodes the owners' part of a savegame, the blocks after the scripts, into spans and decoded
 * states without changing the game. Every block is a header, made of a 3-letter tag with a NUL, a
 * name and a 32-bit payload length, followed by its payload; TakeSavedBlock checks one block and
 * moves a cursor past it. Decoder walks that cursor through the top-level owners in a fixed rank
 * order, each present at most once, then an optional scene, any number of effect blocks and a
 * final END with nothing after it. Characters and scenes own blocks nested after them, and Close
 * widens their spans to cover those. DecodeSavedCharacter and DecodeSavedScene run the same nested
 * decoding for a block whose header was read elsewhere.
 */
#include "engine/world/savegame_grammar.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/printable_text.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/savegame_payloads.h"

#include <cstring>

namespace {

// The top-level owners in the order the file holds them, after the scripts.
enum Rank { kSound, kPlayer, kDialogue, kMessenger, kInventory, kSprites, kTimers, kScene, kEffects, kEnd };
// Indexed by Rank, so the two lists must keep the same order.
const char* const kRankTags[] = {"SND", "CHR", "DLG", "MSN", "INV", "SPR", "TMR", "SCN", "PAR", "END"};

bool Is(const SavegameBlockHeader& header, const char* tag)
{
    // Tags fill four bytes, the three letters and then a NUL, so a fourth letter after SND does
    // not match SND.
    return std::strncmp(header.tag, tag, 3) == 0 && header.tag[3] == 0;
}

std::string TagText(const SavegameBlockHeader& header)
{
    // The tag may lack a NUL, so its length is bounded by the field.
    return PrintableText(std::string_view(header.tag, strnlen(header.tag, sizeof header.tag)));
}

class Decoder {
public:
    Decoder(const std::uint8_t* data, std::size_t size, std::string& why) : data_(data), size_(size), why_(why) {}

    bool Owners(SavedOwners& owners);
    // A character's blocks after its "CHR" block, which was taken.
    bool CharacterAfter(SavedCharacter& character);
    // A scene's blocks after its "SCN" block, which was taken.
    bool SceneAfter(SavedScene& scene);
    std::size_t At() const { return at_; }
    void Skip(std::size_t bytes) { at_ += bytes; }

private:
    // Whether the next block is one of tag, without taking it.
    bool Next(const char* tag) const;
    // Takes the next block, which must be of tag and fit its layout.
    bool Take(const char* tag, SavedBlock& block);
    // Takes the next block, which must be of tag and be one its decoder
    // takes; the decoder's state is kept with it.
    template <class State>
    bool Take(const char* tag, SavedPart<State>& part,
              bool (*decode)(const SavegameBlockHeader&, const std::uint8_t*, State&, std::string&));
    bool Character(SavedCharacter& character);
    bool Model(SavedPart<MeshSpriteBlock>& model);
    bool Scene(SavedScene& scene);
    // Ends a block's span where the decoder now stands.
    void Close(SavedBlock& block) const { block.size = static_cast<std::size_t>(data_ + at_ - block.bytes); }
    bool Fail(const std::string& why)
    {
        why_ = why;
        return false;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::string& why_;
};

bool Decoder::Next(const char* tag) const
{
    // Peeks at the tag only. With less than a whole header left it reports no match, and the
    // caller's Take or END check gives the reason.
    if (size_ - at_ < kSavegameBlockHeaderSize)
        return false;
    SavegameBlockHeader header;
    std::memcpy(header.tag, data_ + at_, sizeof header.tag);
    return Is(header, tag);
}

bool Decoder::Take(const char* tag, SavedBlock& block)
{
    if (!TakeSavedBlock(data_, size_, at_, tag, block, why_))
        return false;
    // A plain block's payload must fit the record layout its header names.
    if (!OwnerPayloadFits(block.header, block.payload))
        return Fail("block " + TagText(block.header) + " does not match its counts");
    return true;
}

template <class State>
bool Decoder::Take(const char* tag, SavedPart<State>& part,
                   bool (*decode)(const SavegameBlockHeader&, const std::uint8_t*, State&, std::string&))
{
    if (!TakeSavedBlock(data_, size_, at_, tag, part, why_))
        return false;
    std::string why;
    if (!decode(part.header, part.payload, part.state, why))
        return Fail("block " + TagText(part.header) + (why.empty() ? " does not match its counts" : " " + why));
    return true;
}

bool Decoder::Character(SavedCharacter& character)
{
    return Take("CHR", character.block, DecodeCharacterBlock) && CharacterAfter(character);
}

bool Decoder::CharacterAfter(SavedCharacter& character)
{
    SavedPart<CharacterBlock>& block = character.block;
    // Entry bytes are computed in 64 bits from the decoded counts and checked against what is left
    // before any entry is decoded.
    const std::uint64_t entries = CharacterEntryBytes(block.state);
    if (entries > size_ - at_)
        return Fail("the CHR block's animation entries run past the file");
    DecodeCharacterEntries(data_ + at_, block.state);
    at_ += static_cast<std::size_t>(entries);

    // The character's model always follows; a second MSP directly after it is the linked object's
    // model.
    if (!Model(character.model) || (Next("MSP") && !Model(character.linked)))
        return false;

    const std::int32_t kind = block.state.controllerKind;
    // The controller kind picks the name its PCR block must carry; an unknown kind fails before
    // that block is read.
    const char* const controllerName = PlayerControlBlockName(kind);
    if (!controllerName)
        return Fail("character " + block.Name() + " names controller kind " + std::to_string(kind)
                    + ", which no controller has");
    if (!TakeSavedBlock(data_, size_, at_, "PCR", character.controller, why_))
        return false;
    if (character.controller.Name() != controllerName)
        return Fail("character " + block.Name() + " has a controller of kind " + std::to_string(kind)
                    + " but its PCR block is " + PrintableText(character.controller.Name()));
    ControllerBlock& controller = character.controller.state;
    std::string why;
    if (!DecodeControllerBlock(character.controller.header, character.controller.payload, controller, why))
        return Fail("block PCR " + PrintableText(character.controller.Name()) + " does not match its counts");
    // A controller with a swim cycle wrote that cycle's MAN block right after its own. The cycle
    // is taken into the controller's state, and Close below widens the PCR span over it.
    if (!controller.swimCycleName.empty()) {
        SavedPart<MeshAnimationBlock> swimCycle;
        if (!Take("MAN", swimCycle, DecodeMeshAnimationBlock))
            return false;
        controller.swimCycle = swimCycle.state;
    }
    Close(character.controller);

    // Slot animations follow, each as a MAN block, only when the character block's fields say so.
    if (block.state.slot1 && !Take("MAN", character.slot1, DecodeMeshAnimationBlock))
        return false;
    if (block.state.slot2 && !Take("MAN", character.slot2, DecodeMeshAnimationBlock))
        return false;
    // The CHR span ends after everything nested in it, from the entries to the slots.
    Close(block);
    return true;
}

bool Decoder::Model(SavedPart<MeshSpriteBlock>& model)
{
    if (!Take("MSP", model, DecodeMeshSpriteBlock))
        return false;
    // A model saved with an animation of its own wrote that animation's
    // block right after it; without one following, it has none.
    if (model.state.animationSaved && Next("MAN")) {
        SavedPart<MeshAnimationBlock> animation;
        if (!Take("MAN", animation, DecodeMeshAnimationBlock))
            return false;
        model.state.animation = animation.state;
        // Only a model whose animation follows has its span widened over the MAN block.
        Close(model);
    }
    return true;
}

bool Decoder::Scene(SavedScene& scene)
{
    return Take("SCN", scene.block, DecodeSceneBlock) && SceneAfter(scene);
}

bool Decoder::SceneAfter(SavedScene& scene)
{
    const std::uint32_t views = scene.block.state.viewCount;
    // Each view's block is at least a header; a count beyond that is not
    // reserved for.
    if (views > (size_ - at_) / kSavegameBlockHeaderSize)
        return Fail("the SCN block counts more views than follow it");
    // resize runs only after that bound, so a corrupt count of millions fails instead of
    // allocating millions of views.
    scene.views.resize(views);
    for (SavedPart<ViewBlock>& view : scene.views)
        if (!Take("VIE", view, DecodeViewBlock))
            return false;
    // Objects and characters may interleave; order records, for each nested block, which list it
    // went to.
    for (;;) {
        if (Next("OBJ")) {
            scene.objects.emplace_back();
            scene.order.push_back(SavedScene::Nested::Object);
            if (!Take("OBJ", scene.objects.back(), DecodeObjectBlock))
                return false;
        } else if (Next("CHR")) {
            scene.characters.emplace_back();
            scene.order.push_back(SavedScene::Nested::Character);
            if (!Character(scene.characters.back()))
                return false;
        } else {
            break;
        }
    }
    Close(scene.block);
    return true;
}

bool Decoder::Owners(SavedOwners& owners)
{
    // Indexed by rank up to kTimers; the entry is null where the loop below takes a rank with its
    // own decoder (sound, player, sprites).
    SavedBlock* const plain[] = {nullptr,           nullptr,          &owners.dialogue, &owners.messenger,
                                 &owners.inventory, nullptr,          &owners.timers};
    int rank = kSound;
    // Each rank is tried once, in turn, and skipped when absent. A block out of rank order ends up
    // unmatched: with INV before DLG, the loop passes DLG's rank, and the END check then reports
    // DLG as out of place.
    for (; rank < kScene; ++rank) {
        if (!Next(kRankTags[rank]))
            continue;
        bool taken = false;
        if (rank == kSound)
            taken = Take("SND", owners.sound, DecodeSoundBlock);
        else if (rank == kPlayer)
            taken = Character(owners.player);
        else if (rank == kSprites)
            taken = Take("SPR", owners.sprites, DecodeSpritesBlock);
        else
            taken = Take(kRankTags[rank], *plain[rank]);
        if (!taken)
            return false;
    }
    if (Next("SCN") && !Scene(owners.scene))
        return false;
    // Any number of effect blocks may follow the scene.
    while (Next("PAR")) {
        owners.effects.emplace_back();
        if (!Take("PAR", owners.effects.back(), DecodeEffectBlock))
            return false;
    }
    SavedBlock end;
    if (!Next("END")) {
        if (size_ - at_ < kSavegameBlockHeaderSize)
            return Fail("the file ends before its END block");
        SavegameBlockHeader header;
        std::memcpy(header.tag, data_ + at_, sizeof header.tag);
        return Fail("block " + TagText(header) + " is out of place");
    }
    if (!Take("END", end))
        return false;
    // The END block must end the data exactly.
    if (at_ != size_)
        return Fail(std::to_string(size_ - at_) + " bytes follow the END block");
    return true;
}

} // namespace

bool TakeSavedBlock(const std::uint8_t* data, std::size_t size, std::size_t& at, const char* tag, SavedBlock& block,
                    std::string& why)
{
    // at must not pass size; the unsigned difference then gives the bytes left.
    if (size - at < kSavegameBlockHeaderSize) {
        why = std::string("the file ends where block ") + tag + " belongs";
        return false;
    }
    DatafileByteReader reader(data + at, size - at);
    SavegameBlockHeader header;
    reader.Bytes(header.tag, sizeof header.tag);
    reader.Bytes(header.name, sizeof header.name);
    header.length = reader.U32();
    if (!Is(header, tag)) {
        why = "block " + TagText(header) + " stands where block " + tag + " belongs";
        return false;
    }
    // The length is checked against the bytes after the header, so a payload never runs past the
    // data.
    if (header.length > reader.Remaining()) {
        why = "block " + TagText(header) + " is longer than the rest of the file";
        return false;
    }
    block = SavedBlock{};
    block.header = header;
    block.bytes = data + at;
    block.payload = reader.Take(header.length);
    block.size = kSavegameBlockHeaderSize + header.length;
    // The cursor moves only on success, past header and payload: with header size H and length 10
    // it moves by H + 10.
    at += block.size;
    return true;
}

namespace {

// A block whose header was taken already: its payload by its decoder, then
// the blocks nested after it by `after`.
template <typename Saved, typename DecodePayload, typename After>
bool DecodeNested(const char* tag, const SavegameBlockHeader& header, const std::uint8_t* data, std::size_t size,
                  Saved& saved, DecodePayload decodePayload, After after, std::size_t& consumed, std::string& why)
{
    // Starts from an empty record so no nested blocks from an earlier call remain.
    saved = Saved{};
    auto& block = saved.block;
    block.header = header;
    // The caller already read the header, so the span starts at the payload.
    block.payload = block.bytes = data;
    block.size = header.length;
    // A wrong tag, a length past the data and a payload the decoder rejects all give the same
    // reason.
    if (!Is(header, tag) || header.length > size || !decodePayload(header, data, block.state, why)) {
        why = "block " + TagText(header) + " does not match its counts";
        return false;
    }
    Decoder decoder(data, size, why);
    // The new decoder's cursor starts after the payload, where the nested blocks begin.
    decoder.Skip(header.length);
    if (!after(decoder, saved))
        return false;
    // consumed covers the payload and every nested block taken after it.
    consumed = decoder.At();
    return true;
}

}  // namespace

bool DecodeSavedCharacter(const SavegameBlockHeader& header, const std::uint8_t* data, std::size_t size,
                          SavedCharacter& character, std::size_t& consumed, std::string& why)
{
    return DecodeNested(
        "CHR", header, data, size, character, DecodeCharacterBlock,
        [](Decoder& decoder, SavedCharacter& saved) { return decoder.CharacterAfter(saved); }, consumed, why);
}

bool DecodeSavedScene(const SavegameBlockHeader& header, const std::uint8_t* data, std::size_t size, SavedScene& scene,
                      std::size_t& consumed, std::string& why)
{
    return DecodeNested(
        "SCN", header, data, size, scene, DecodeSceneBlock,
        [](Decoder& decoder, SavedScene& saved) { return decoder.SceneAfter(saved); }, consumed, why);
}

SavegameReader ReaderOf(const SavedBlock& block, SavegameBlockHeader& header)
{
    // The reader covers the whole span, header included, and has already read the header when it
    // is returned.
    SavegameReader reader(block.bytes, block.size);
    reader.NextHeader(header);
    return reader;
}

// strnlen bounds the name at the field's size, for names that fill it without a NUL.
std::string SavedBlock::Name() const { return std::string(header.name, strnlen(header.name, sizeof header.name)); }

bool DecodeSavedOwners(const std::uint8_t* data, std::size_t size, SavedOwners& owners, std::string& why)
{
    // Decoding starts at the first byte of data, so callers pass the bytes that follow the script
    // blocks.
    owners = SavedOwners{};
    return Decoder(data, size, why).Owners(owners);
}
