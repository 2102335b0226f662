// The savegame reader hands each block's reader exactly its block: whatever
// a reader takes or leaves, the next header is found where the stated length
// ends, and taking too much or too little is noticed.
#include "engine/base/datafile_bytes.h"
#include "engine/script/savegame_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vls::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends a block header and its payload: a four-byte tag field holding at most three characters
// and a NUL, the tag again as 64-byte fixed text, then the stated length; after it come written
// bytes of fill, which may differ from length so that a block can claim more than it holds.
void Block(Bytes& bytes, const char* tag, std::uint32_t length, std::uint8_t fill, std::uint32_t written)
{
    DatafileByteWriter writer(bytes);
    char tagField[4] = {};
    std::strncpy(tagField, tag, 3);
    writer.Bytes(tagField, 4);
    writer.FixedText(tag, 64);
    writer.U32(length);
    bytes.insert(bytes.end(), written, fill);
}

// "AAA" of 8 bytes, then "BBB" of 4.
Bytes TwoBlocks()
{
    Bytes bytes;
    Block(bytes, "AAA", 8, 0xA1, 8);
    Block(bytes, "BBB", 4, 0xB2, 4);
    return bytes;
}

TEST(SavegameReader, EachReaderGetsExactlyItsBlock)
{
    struct Case {
        const char* what;
        std::uint32_t taken;  // of the first block's 8 bytes
        std::uint32_t got;    // what the read yields
        const char* fault;    // "" for none
    };
    // When taken is 5, the next NextHeader skips the 3 bytes left and records the short read; when
    // it is 12, only 8 bytes come back and the overreach is recorded.
    const Case cases[] = {
        {"the whole block", 8, 8, ""},
        {"less than the block", 5, 5, "block AAA was read for 5 of its 8 bytes"},
        {"more than the block", 12, 8, "the reader of block AAA wanted more than its 8 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = TwoBlocks();
        SavegameReader reader(bytes.data(), bytes.size());
        SavegameBlockHeader header;
        ASSERT_TRUE(reader.NextHeader(header));
        EXPECT_STREQ(header.tag, "AAA");
        // Filled with 0xFF first, so the zeros expected past byte 8 show that the read clears what
        // it cannot fill instead of taking the next header's bytes.
        Bytes taken(c.taken, 0xFF);
        EXPECT_EQ(reader.Read(taken.data(), c.taken), c.got);
        for (std::uint32_t i = 0; i < c.taken; ++i)
            EXPECT_EQ(taken[i], i < 8 ? 0xA1 : 0) << "byte " << i << ": the next header is never read as payload";
        ASSERT_TRUE(reader.NextHeader(header));
        EXPECT_STREQ(header.tag, "BBB");
        // Rest yields what is left of the current block, here BBB's four 0xB2 bytes.
        EXPECT_EQ(reader.Rest(), Bytes(4, 0xB2));
        EXPECT_FALSE(reader.NextHeader(header)) << "the end of the bytes";
        // A failed NextHeader leaves an empty tag.
        EXPECT_EQ(header.tag[0], 0);
        EXPECT_EQ(reader.Fault(), c.fault);
    }
}

TEST(SavegameReader, ALengthPastTheBytesEndsTheBlocks)
{
    Bytes bytes;
    // The header states 9 bytes but only 8 follow, so no header is handed out.
    Block(bytes, "AAA", 9, 0xA1, 8);
    SavegameReader reader(bytes.data(), bytes.size());
    SavegameBlockHeader header;
    EXPECT_FALSE(reader.NextHeader(header));
    EXPECT_EQ(header.tag[0], 0);
    EXPECT_EQ(reader.Fault(), "block AAA is longer than the rest of the file");
}

// A character's idle entries follow its payload outside its stated length.
TEST(SavegameReader, RecordsAfterAPayloadAreReadOnlyOnceItIsWhole)
{
    Bytes bytes;
    Block(bytes, "CHR", 2, 0xC3, 2);
    // Three bytes outside CHR's stated 2, before END: ReadFollowing takes them only after Rest has
    // used up the payload, and END is found after them.
    bytes.insert(bytes.end(), 3, 0xE4);
    Block(bytes, "END", 0, 0, 0);
    SavegameReader reader(bytes.data(), bytes.size());
    SavegameBlockHeader header;
    ASSERT_TRUE(reader.NextHeader(header));
    EXPECT_EQ(reader.Rest(), Bytes(2, 0xC3));
    std::uint8_t entries[3] = {};
    EXPECT_TRUE(reader.ReadFollowing(entries, 3));
    EXPECT_EQ(entries[2], 0xE4);
    ASSERT_TRUE(reader.NextHeader(header));
    EXPECT_STREQ(header.tag, "END");
    EXPECT_FALSE(reader.Faulty());

    // Two wrong orders, each marking the reader faulty: ReadFollowing before the payload is read,
    // and SkipFollowing of more than the file holds.
    SavegameReader early(bytes.data(), bytes.size());
    ASSERT_TRUE(early.NextHeader(header));
    EXPECT_FALSE(early.ReadFollowing(entries, 3)) << "the payload is not read yet";
    SavegameReader past(bytes.data(), bytes.size());
    ASSERT_TRUE(past.NextHeader(header));
    past.SkipRest();
    EXPECT_FALSE(past.SkipFollowing(bytes.size()));
    EXPECT_TRUE(early.Faulty() && past.Faulty());
}

} // namespace
} // namespace vls::test
