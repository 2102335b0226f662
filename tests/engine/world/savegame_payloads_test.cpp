// The owners' payloads in a savegame are whole only when their counts
// account for their length exactly; a kind of block without a decoder or a
// rule is never taken on trust.
#include "engine/audio/sound_block.h"
#include "engine/base/datafile_bytes.h"
#include "engine/render/effect_block.h"
#include "engine/render/mesh_blocks.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/render/sprites_block.h"
#include "engine/script/savegame_block.h"
#include "engine/world/character_block.h"
#include "engine/world/controller_block.h"
#include "engine/world/scene_blocks.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/savegame_payloads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vls::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One payload under test: a label for failures, the header's tag and name, a writer for the
// payload's bytes, and whether Whole must accept it.
struct Case {
    const char* what;
    const char* tag;
    const char* name;
    std::function<void(DatafileByteWriter&)> write;
    bool whole;
};

// Writes three fixed words, then the mirror and overlay counts, then recordBytes zero bytes as the
// records. The cases accept exactly 16 + 308 record bytes for one mirror and one overlay.
void View(DatafileByteWriter& w, std::uint32_t mirrors, std::uint32_t overlays, std::size_t recordBytes)
{
    w.U32(1);
    w.I32(-1);
    w.U32(0);
    w.U32(mirrors);
    w.U32(overlays);
    const Bytes records(recordBytes, 0);
    w.Bytes(records.data(), records.size());
}

// A controller's fixed part, then its walk: the fixed walk record counts
// the path records after it.
void Walk(DatafileByteWriter& w, std::size_t fixed, std::int32_t counted, std::uint32_t written)
{
    // Writes fixed zero bytes, then the signed count, then 84 bytes for the rest of the walk
    // record and written path records of 112 bytes each. For example, Walk(w, 516, 2, 2) gives 516
    // + 4 + 84 + 224 = 828 bytes.
    const Bytes head(fixed, 0);
    w.Bytes(head.data(), head.size());
    w.I32(counted);
    const Bytes rest(84 + written * 112, 0);
    w.Bytes(rest.data(), rest.size());
}

void Zeros(DatafileByteWriter& w, std::size_t n)
{
    const Bytes zeros(n, 0);
    w.Bytes(zeros.data(), zeros.size());
}

// The sprite system's fixed part with its light count, then light records.
void Sprites(DatafileByteWriter& w, std::int32_t counted, std::size_t recordBytes)
{
    // The light count sits 8 bytes before the end of the fixed part. So this writes
    // kBlockFixedSize - 8 zero bytes, then the 4-byte count, then the fixed part's last 4 bytes
    // together with the record bytes.
    Zeros(w, cKestruneSprites::kBlockFixedSize - 8);
    w.I32(counted);
    Zeros(w, 4 + recordBytes);
}

// A sound payload: the footstep, the two counts, the music name, records.
void Sound(DatafileByteWriter& w, std::uint32_t definitions, std::uint32_t channels, std::size_t recordBytes)
{
    // Writes the footstep as -1, then the definition and channel counts, then 64 bytes for the
    // music name and the records. The cases size one definition at 268 bytes and each channel at
    // 116.
    w.I32(-1);
    w.U32(definitions);
    w.U32(channels);
    Zeros(w, 64 + recordBytes);
}

// A scene's fixed part counting its detail stack and layers, then records.
void Scene(DatafileByteWriter& w, std::uint32_t stack, std::uint32_t layers, std::size_t recordBytes)
{
    // The fixed part is the 64-byte room name, 16 more bytes and the two 4-byte counts, 88 bytes
    // in all. That is why Zeros(w, 87) is cut inside it. The cases give each stack entry 4 bytes
    // and each layer 160.
    w.FixedText("harbour", 64);
    Zeros(w, 16);
    w.U32(stack);
    w.U32(layers);
    Zeros(w, recordBytes);
}

// Runs one decoder on a freshly built state and returns only its verdict; the reason it writes is
// dropped.
template <class State>
bool Decodes(bool (*decode)(const SavegameBlockHeader&, const std::uint8_t*, State&, std::string&),
             const SavegameBlockHeader& header, const std::uint8_t* payload)
{
    State state;
    std::string why;
    return decode(header, payload, state, why);
}

// The kinds whose decoders judge their payloads, and the rules of the rest.
bool Whole(const SavegameBlockHeader& header, const std::uint8_t* payload)
{
    // Only the first three tag bytes are compared, so this dispatch does not depend on the byte
    // after the tag.
    const std::string tag(header.tag, 3);
    if (tag == "SND")
        return Decodes(DecodeSoundBlock, header, payload);
    if (tag == "SPR")
        return Decodes(DecodeSpritesBlock, header, payload);
    if (tag == "PAR")
        return Decodes(DecodeEffectBlock, header, payload);
    if (tag == "PCR")
        return Decodes(DecodeControllerBlock, header, payload);
    if (tag == "MSP")
        return Decodes(DecodeMeshSpriteBlock, header, payload);
    if (tag == "MAN")
        return Decodes(DecodeMeshAnimationBlock, header, payload);
    if (tag == "CHR")
        return Decodes(DecodeCharacterBlock, header, payload);
    if (tag == "SCN")
        return Decodes(DecodeSceneBlock, header, payload);
    if (tag == "VIE")
        return Decodes(DecodeViewBlock, header, payload);
    if (tag == "OBJ")
        return Decodes(DecodeObjectBlock, header, payload);
    // Tags without a decoder here, such as END and any unknown kind, go to OwnerPayloadFits. The
    // cases expect it to accept an empty END and to refuse an END with a payload and any unknown
    // tag.
    return OwnerPayloadFits(header, payload);
}

TEST(SavegamePayloads, CountsMustAccountForTheLengthExactly)
{
    // Each group of cases brackets one limit. The exact size passes, while one byte short, one
    // byte over, a record more counted or a negative count fails. Path records stop at 1003,
    // particles at 65536 and a character's idle entries at 10000.
    const std::vector<Case> cases = {
        {"scene", "SCN", "harbour", [](auto& w) { Scene(w, 2, 1, 2 * 4 + 160); }, true},
        {"scene without stack or layers", "SCN", "harbour", [](auto& w) { Scene(w, 0, 0, 0); }, true},
        {"scene layer cut", "SCN", "harbour", [](auto& w) { Scene(w, 2, 1, 2 * 4 + 159); }, false},
        {"scene counting a layer more", "SCN", "harbour", [](auto& w) { Scene(w, 2, 2, 2 * 4 + 160); }, false},
        {"scene cut in the fixed part", "SCN", "harbour", [](auto& w) { Zeros(w, 87); }, false},
        {"view", "VIE", "wide", [](auto& w) { View(w, 1, 1, 16 + 308); }, true},
        {"view overlay cut", "VIE", "wide", [](auto& w) { View(w, 1, 1, 16 + 307); }, false},
        {"view counts more mirrors", "VIE", "wide", [](auto& w) { View(w, 2, 1, 16 + 308); }, false},
        {"view shorter than its counts", "VIE", "wide", [](auto& w) { Zeros(w, 12); }, false},
        {"object", "OBJ", "door", [](auto& w) { Zeros(w, 92); }, true},
        {"object of a later writer", "OBJ", "door", [](auto& w) { Zeros(w, 100); }, true},
        {"object cut", "OBJ", "door", [](auto& w) { Zeros(w, 91); }, false},
        {"walking controller", "PCR", "PCtrlDefault", [](auto& w) { Walk(w, 516, 2, 2); }, true},
        {"walking controller's path cut", "PCR", "PCtrlDefault", [](auto& w) { Walk(w, 516, 2, 1); }, false},
        {"walking controller's negative count", "PCR", "PCtrlDefault", [](auto& w) { Walk(w, 516, -1, 0); }, false},
        {"walking controller cut", "PCR", "PCtrlDefault", [](auto& w) { Zeros(w, 516); }, false},
        {"walking controller of the most path records a walk plans", "PCR", "PCtrlDefault",
         [](auto& w) { Walk(w, 516, 1003, 1003); }, true},
        {"walking controller of one path record more", "PCR", "PCtrlDefault",
         [](auto& w) { Walk(w, 516, 1004, 1004); }, false},
        {"walking controller of 100,000 path records", "PCR", "PCtrlDefault",
         [](auto& w) { Walk(w, 516, 100000, 100000); }, false},
        {"diver", "PCR", "PCtrlDiver", [](auto& w) { Walk(w, 64, 1, 1); }, true},
        {"diver with bytes over", "PCR", "PCtrlDiver", [](auto& w) { Walk(w, 64, 0, 1); }, false},
        {"boat", "PCR", "PCtrlZodiac", [](auto& w) { Zeros(w, 284); }, true},
        {"boat cut", "PCR", "PCtrlZodiac", [](auto& w) { Zeros(w, 283); }, false},
        {"robot", "PCR", "PCtrlInfobot", [](auto&) {}, true},
        {"robot with a payload", "PCR", "PCtrlInfobot", [](auto& w) { Zeros(w, 4); }, false},
        {"controller of a kind this engine lacks", "PCR", "PCtrlOther", [](auto& w) { Zeros(w, 3); }, false},
        {"character", "CHR", "fisher", [](auto& w) { Zeros(w, 268); }, true},
        {"character with bytes over", "CHR", "fisher", [](auto& w) { Zeros(w, 272); }, false},
        {"character cut", "CHR", "fisher", [](auto& w) { Zeros(w, 267); }, false},
        {"character of the most idle entries", "CHR", "fisher",
         [](auto& w) { Zeros(w, 260); w.U32(10000); w.U32(10000); }, true},
        {"character of more idle entries", "CHR", "fisher", [](auto& w) { Zeros(w, 260); w.U32(10001); w.U32(0); }, false},
        {"mesh sprite", "MSP", "figure", [](auto& w) { Zeros(w, 204); }, true},
        {"mesh sprite cut", "MSP", "figure", [](auto& w) { Zeros(w, 203); }, false},
        {"mesh sprite with bytes over", "MSP", "figure", [](auto& w) { Zeros(w, 208); }, false},
        {"animation", "MAN", "idle", [](auto& w) { Zeros(w, 16); }, true},
        {"animation cut", "MAN", "idle", [](auto& w) { Zeros(w, 12); }, false},
        {"fountain", "PAR", "Fountain", [](auto& w) { Zeros(w, 28); }, true},
        {"fountain of the most particles", "PAR", "Fountain", [](auto& w) { Zeros(w, 24); w.I32(65536); }, true},
        {"fountain of more particles", "PAR", "Fountain", [](auto& w) { Zeros(w, 24); w.I32(65537); }, false},
        {"rain of fewer than none", "PAR", "WeatherRain", [](auto& w) { Zeros(w, 24); w.I32(-1); Zeros(w, 8); }, false},
        {"snow with bytes over", "PAR", "WeatherSnow", [](auto& w) { Zeros(w, 40); }, false},
        {"effect of another kind", "PAR", "Smoke", [](auto& w) { Zeros(w, 3); }, true},
        {"sound", "SND", "", [](auto& w) { Sound(w, 1, 2, 268 + 2 * 116); }, true},
        {"sound without records", "SND", "", [](auto& w) { Sound(w, 0, 0, 0); }, true},
        {"sound channel cut", "SND", "", [](auto& w) { Sound(w, 1, 2, 268 + 2 * 116 - 1); }, false},
        {"sound counting more definitions", "SND", "", [](auto& w) { Sound(w, 2, 2, 268 + 2 * 116); }, false},
        {"sound shorter than its counts", "SND", "", [](auto& w) { Zeros(w, 75); }, false},
        {"sprites", "SPR", "", [](auto& w) { Sprites(w, 2, 2 * 40); }, true},
        {"sprites without lights", "SPR", "", [](auto& w) { Sprites(w, 0, 0); }, true},
        {"sprites light cut", "SPR", "", [](auto& w) { Sprites(w, 2, 2 * 40 - 1); }, false},
        {"sprites counting fewer lights", "SPR", "", [](auto& w) { Sprites(w, 1, 2 * 40); }, false},
        {"sprites of fewer lights than none", "SPR", "", [](auto& w) { Sprites(w, -1, 0); }, false},
        {"sprites cut in the fixed part", "SPR", "", [](auto& w) { Zeros(w, 423); }, false},
        {"end", "END", "Anyone reading this?", [](auto&) {}, true},
        {"end with a payload", "END", "", [](auto& w) { Zeros(w, 4); }, false},
        {"a kind of block without a rule", "XYZ", "", [](auto&) {}, false},
    };
    for (const Case& c : cases) {
        Bytes payload;
        // The writer appends to payload, so payload.size() afterwards is exactly what the case
        // wrote.
        DatafileByteWriter writer(payload);
        c.write(writer);
        SavegameBlockHeader header;
        // Only the three tag letters are copied; whatever follows them in header.tag is left as
        // the header was built.
        std::memcpy(header.tag, c.tag, 3);
        // At most size - 1 bytes are copied, so a name too long for the field is cut short.
        std::strncpy(header.name, c.name, sizeof header.name - 1);
        // The length is taken before the extra byte below is pushed, so that byte lies outside the
        // payload the header states.
        header.length = static_cast<std::uint32_t>(payload.size());
        payload.push_back(0); // a payload of length 0 still has an address
        // The label printed on a mismatch names the failing case, since every case runs in one
        // test.
        EXPECT_EQ(Whole(header, payload.data()), c.whole) << c.what;
    }
}

// A block with its header, as a savegame holds it.
void Block(DatafileByteWriter& w, const char* tag, const char* name, const Bytes& payload)
{
    // The 72-byte header holds the 3-byte tag and a zero byte, the name from byte 4 for at most 63
    // bytes, and the length in native byte order at byte 68.
    char header[72] = {};
    std::memcpy(header, tag, 3);
    std::strncpy(header + 4, name, 63);
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header + 68, &length, 4);
    w.Bytes(header, sizeof header);
    w.Bytes(payload.data(), payload.size());
}

// A model saved with an animation of its own wrote that animation's block
// right after it: the model takes it, and only when its flag says so.
TEST(SavegamePayloads, AModelSavedWithItsAnimationTakesThatAnimationsBlock)
{
    // Writes a character's CHR, MSP, MAN and PCR blocks in that order. The character record's byte
    // 144 holds kind 4, named robot, which matches the empty PCtrlInfobot controller block. Byte
    // 48 of the model's payload is the flag that says the MAN block belongs to the model.
    const auto character = [](std::uint8_t animationFlag) {
        Bytes bytes;
        DatafileByteWriter w(bytes);
        Bytes record(268, 0);
        const std::int32_t robot = 4;
        std::memcpy(record.data() + 144, &robot, 4);
        Block(w, "CHR", "guard", record);
        Bytes model(204, 0);
        model[48] = animationFlag;
        Block(w, "MSP", "guard", model);
        Bytes animation(16, 0);
        // This is the only non-zero byte of the animation; the test expects it back as playing ==
        // 1.
        animation[0] = 1;
        Block(w, "MAN", "hover", animation);
        Block(w, "PCR", "PCtrlInfobot", {});
        return bytes;
    };
    // With the flag at 0, the MAN block belongs to no one. The character must then be refused
    // rather than decoded around it.
    for (const std::uint8_t flag : {1, 0}) {
        SCOPED_TRACE(flag);
        const Bytes bytes = character(flag);
        SavegameBlockHeader header;
        // The first 72 bytes are copied straight into the header, so this relies on
        // SavegameBlockHeader having the layout Block writes.
        std::memcpy(&header, bytes.data(), 72);
        SavedCharacter saved;
        std::size_t consumed = 0;
        std::string why;
        // The payload pointer and size start after the first header, so consumed counts only bytes
        // past it.
        const bool decoded = DecodeSavedCharacter(header, bytes.data() + 72, bytes.size() - 72, saved, consumed, why);
        EXPECT_EQ(decoded, flag != 0) << why;
        if (!decoded)
            continue;
        // A full decode consumes every byte after the first header: the CHR payload and the three
        // blocks that follow.
        EXPECT_EQ(consumed, bytes.size() - 72) << "the character spans every block";
        ASSERT_TRUE(saved.model.state.animation.has_value());
        EXPECT_EQ(saved.model.state.animation->name, "hover");
        EXPECT_EQ(saved.model.state.animation->playing, 1);
        EXPECT_EQ(saved.controller.state.kind, 4);
    }
}

} // namespace
} // namespace vls::test
