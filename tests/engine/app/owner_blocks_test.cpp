// The dialogue's, messenger's, inventory's and timers' blocks of the demo's
// own savegames, made by the real program in each room, changed one way at
// a time: cut, grown, with counts that disagree with what follows them,
// with records naming what the project lacks, and with records added (the
// demo's messenger contact among them) or lists shortened as a writer may.
// Loaded through the engine's own load path, a damaged block is refused with
// the running game as it was; a block that is whole loads, and the game then
// saves exactly the bytes it loaded (or, where the variant only wrote a list
// shorter or named what the game cannot give, the original's). A contact
// whose picture the game lacks and an item it cannot read are reported and
// left out, the rest of the game loaded.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "tests/engine/app/demo_savegames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vls::test {
namespace {

// Loads: loads, and what it saves loads again.
enum class Outcome { Refused, LoadsAsWritten, LoadsAsOriginal, Loads };

struct Variant {
    std::string what;
    Bytes bytes;
    Outcome outcome;
    // What the load reports of what it left out; empty: nothing.
    std::string reported;
};

constexpr std::size_t kNameField = 64;
constexpr std::size_t kContactRecord = 196;
constexpr std::size_t kTimerRecord = 136;
constexpr std::size_t kInventoryPlaces = 65;

// The block's payload replaced by `payload`, its length field to match.
Bytes WithPayload(const Bytes& save, const Block& block, const Bytes& payload)
{
    Bytes bytes(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(block.at + kBlockHeader));
    PutU32(bytes, block.at + kLengthField, static_cast<std::uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.insert(bytes.end(), save.begin() + static_cast<std::ptrdiff_t>(block.at + kBlockHeader + block.length),
                 save.end());
    return bytes;
}

Bytes PayloadOf(const Bytes& save, const Block& block)
{
    const auto from = save.begin() + static_cast<std::ptrdiff_t>(block.at + kBlockHeader);
    return Bytes(from, from + block.length);
}

void PutName(Bytes& bytes, std::size_t at, const char* name)
{
    std::memset(bytes.data() + at, 0, kNameField);
    std::memcpy(bytes.data() + at, name, std::strlen(name));
}

Bytes U32Bytes(std::uint32_t value)
{
    Bytes bytes(4);
    PutU32(bytes, 0, value);
    return bytes;
}

// Variants of one block of a save, each with its payload changed one way.
struct BlockVariants {
    BlockVariants(const Bytes& save, const Block& block, std::vector<Variant>& out)
        : save(save), block(block), out(out), payload(PayloadOf(save, block))
    {
    }
    void Add(const std::string& what, const std::function<void(Bytes&)>& change, Outcome outcome,
             const std::string& reported = "")
    {
        Bytes bytes = payload;
        change(bytes);
        out.push_back({block.tag + " " + what, WithPayload(save, block, bytes), outcome, reported});
    }

    const Bytes& save;
    const Block& block;
    std::vector<Variant>& out;
    const Bytes payload;
};

// Where each dialogue record starts, as the writer lays them out.
std::vector<std::size_t> DialogueRecords(const Bytes& payload)
{
    std::vector<std::size_t> records;
    std::size_t at = 1;
    while (at + kNameField + 4 <= payload.size()) {
        records.push_back(at);
        at += kNameField + 4 + 4 * U32At(payload, at + kNameField);
    }
    return records;
}

void DialogueVariants(BlockVariants& variants)
{
    const Bytes& payload = variants.payload;
    variants.Add("count byte one above its records", [](Bytes& b) { ++b[0]; }, Outcome::Refused);
    variants.Add("cut by one byte", [](Bytes& b) { b.pop_back(); }, Outcome::Refused);
    variants.Add("with two bytes after its records", [](Bytes& b) { b.insert(b.end(), 2, 0); }, Outcome::Refused);
    variants.Add("without its count byte", [](Bytes& b) { b.clear(); }, Outcome::Refused);
    Bytes record(kNameField, 0);
    PutName(record, 0, "extra");
    for (const std::uint32_t value : {2u, 0u, 1u}) {
        const Bytes field = U32Bytes(value);
        record.insert(record.end(), field.begin(), field.end());
    }
    const auto addRecord = [&](Bytes& b) {
        ++b[0];
        b.insert(b.end(), record.begin(), record.end());
    };
    variants.Add("with a record added", addRecord, Outcome::LoadsAsWritten);
    const std::vector<std::size_t> records = DialogueRecords(payload);
    if (!records.empty()) {
        const std::size_t last = records.back() + kNameField;
        variants.Add("whose last record counts a flag more than it holds",
                     [&](Bytes& b) { PutU32(b, last, U32At(b, last) + 1); }, Outcome::Refused);
        variants.Add("whose last record counts 0xFFFFFFFF flags", [&](Bytes& b) { PutU32(b, last, 0xFFFFFFFFu); },
                     Outcome::Refused);
    }
}

// The demo's keeper, as the messenger's script adds him.
Bytes KeeperContact(const char* picture)
{
    Bytes contact(kContactRecord, 0);
    PutName(contact, 0, "keeper");
    PutName(contact, kNameField, picture);
    PutName(contact, 2 * kNameField, "keeper_head");
    PutU32(contact, 3 * kNameField, 0xFF3080C0u);
    return contact;
}

void MessengerVariants(BlockVariants& variants)
{
    const Bytes keeper = KeeperContact("messenger_keeper");
    const Bytes stranger = KeeperContact("no_such_picture");
    const auto add = [](const Bytes& contact) {
        return [&contact](Bytes& b) { b.insert(b.end(), contact.begin(), contact.end()); };
    };
    variants.Add("with the keeper added", add(keeper), Outcome::LoadsAsWritten);
    const auto both = [&](const Bytes& second) {
        return [&, second](Bytes& b) {
            add(keeper)(b);
            add(second)(b);
        };
    };
    variants.Add("with the keeper added twice", both(keeper), Outcome::LoadsAsWritten);
    const std::string noPicture = "Error in module messenger[12]\n-> File reading failed.";
    variants.Add("with a contact whose picture the game lacks", add(stranger), Outcome::LoadsAsOriginal, noPicture);
    variants.Add("with the keeper and then one whose picture the game lacks", both(stranger), Outcome::Loads,
                 noPicture);
    const auto keeperCut = [&](Bytes& b) {
        add(keeper)(b);
        b.pop_back();
    };
    variants.Add("with the keeper cut by one byte", keeperCut, Outcome::Refused);
    variants.Add("grown by part of a contact", [](Bytes& b) { b.insert(b.end(), 100, 0); }, Outcome::Refused);
}

void InventoryVariants(BlockVariants& variants)
{
    const Bytes& payload = variants.payload;
    ASSERT_EQ(payload.size(), 2 + 2 * kInventoryPlaces);
    const std::size_t pushed = 2 + kInventoryPlaces;
    variants.Add("cut by one byte", [](Bytes& b) { b.pop_back(); }, Outcome::Refused);
    variants.Add("grown by one byte", [](Bytes& b) { b.push_back(255); }, Outcome::Refused);
    variants.Add("whose list counts one place fewer than it holds", [](Bytes& b) { --b[0]; }, Outcome::Refused);
    variants.Add("whose pushed list counts 255 places", [](Bytes& b) { b[1] = 255; }, Outcome::Refused);
    // A pushed list is read when it is popped.
    variants.Add("whose pushed list names item 200", [&](Bytes& b) { b[pushed] = 200; }, Outcome::LoadsAsWritten);
    const std::string unreadable = "Error in module inventory[]\n-> Loading inventory item failed.";
    if (payload[pushed - 1] == 255)
        variants.Add("whose last place names item 130", [&](Bytes& b) { b[pushed - 1] = 130; },
                     Outcome::LoadsAsOriginal, unreadable);
    if (payload[2] != 255)
        variants.Add("whose first item is in its second place too", [](Bytes& b) { b[3] = b[2]; }, Outcome::Loads);
    if (payload[2] != 255 && payload[3] == 255)
        variants.Add("whose only item is in its second place too", [](Bytes& b) { b[3] = b[2]; },
                     Outcome::LoadsAsOriginal);
    // The writer fills the places after the last item with none; a list
    // that leaves them out holds the same items.
    if (payload[pushed - 1] == 255 && payload[pushed + kInventoryPlaces - 1] == 255)
        variants.Add("with both lists one place shorter",
                     [&](Bytes& b) {
                         b.erase(b.begin() + static_cast<std::ptrdiff_t>(pushed + kInventoryPlaces - 1));
                         b.erase(b.begin() + static_cast<std::ptrdiff_t>(pushed - 1));
                         --b[0];
                         --b[1];
                     },
                     Outcome::LoadsAsOriginal);
}

void TimerVariants(BlockVariants& variants)
{
    Bytes timer(kTimerRecord, 0);
    PutName(timer, 0, "initiate");
    PutU32(timer, 2 * kNameField + 4, 60000); // a minute left: it does not fire here
    variants.Add("grown by four bytes", [](Bytes& b) { b.insert(b.end(), 4, 0); }, Outcome::Refused);
    const auto added = [&](std::ptrdiff_t extra) {
        return [&timer, extra](Bytes& b) {
            b.insert(b.end(), timer.begin(), timer.end());
            b.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b.size()) + extra));
        };
    };
    variants.Add("with a timer and a byte", added(1), Outcome::Refused);
    variants.Add("with a timer cut by one byte", added(-1), Outcome::Refused);
    variants.Add("with a timer of no script added", added(0), Outcome::LoadsAsWritten);
}

std::vector<Variant> Variants(const Bytes& save, bool& sawEach)
{
    std::vector<Variant> variants;
    int kinds = 0;
    const std::pair<const char*, void (*)(BlockVariants&)> kKinds[] = {
        {"DLG", DialogueVariants}, {"MSN", MessengerVariants}, {"INV", InventoryVariants}, {"TMR", TimerVariants}};
    for (const Block& block : Blocks(save))
        for (const auto& [tag, variantsOf] : kKinds)
            if (block.tag == tag) {
                BlockVariants of(save, block, variants);
                variantsOf(of);
                ++kinds;
            }
    sawEach = kinds == 4;
    return variants;
}

using OwnerBlocksTest = DemoSavegameTest;

TEST_F(OwnerBlocksTest, DamagedBlocksAreRefusedUnchangedAndWholeOnesLoadAsWritten)
{
    const std::vector<Bytes> originals = SavesInEveryRoom();
    ASSERT_EQ(originals.size(), std::size(kRooms));
    StartNewGame();
    std::size_t tried = 0, refused = 0;
    for (std::size_t r = 0; r < originals.size(); ++r) {
        SCOPED_TRACE(kRooms[r].name);
        std::string said;
        ASSERT_EQ(Load(originals[r], said), 0) << said;
        // The game as this engine saves it once loaded, which loads into
        // the same game again: what a whole variant must save.
        const Bytes original = Save();
        bool sawEach = false;
        const std::vector<Variant> variants = Variants(original, sawEach);
        EXPECT_TRUE(sawEach) << "every save holds the four blocks";
        for (const Variant& variant : variants) {
            SCOPED_TRACE(variant.what);
            ++tried;
            const int result = Load(variant.bytes, said);
            if (variant.outcome == Outcome::Refused) {
                ++refused;
                EXPECT_NE(result, 0) << said;
                EXPECT_NE(said.find("refused"), std::string::npos) << said;
                EXPECT_EQ(FirstDifference(Save(), before_), "") << "refused, the game is as it was: " << said;
            } else {
                ASSERT_EQ(result, 0) << said;
                EXPECT_EQ(said.find("Error in module") != std::string::npos, !variant.reported.empty()) << said;
                if (!variant.reported.empty()) {
                    EXPECT_NE(said.find(variant.reported), std::string::npos) << said;
                }
                if (variant.outcome == Outcome::Loads) {
                    std::string again;
                    EXPECT_EQ(Load(Save(), again), 0) << again;
                } else {
                    const Bytes& expected = variant.outcome == Outcome::LoadsAsWritten ? variant.bytes : original;
                    EXPECT_EQ(FirstDifference(Save(), expected), "") << "loaded, the game is the file's";
                }
            }
            ASSERT_EQ(Load(originals[r], said), 0) << said;
        }
    }
    std::printf("%zu variants of the owners' blocks: %zu refused, %zu loaded.\n", tried, refused, tried - refused);
}

} // namespace
} // namespace vls::test
