#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 72-byte header in front of every savegame block: a three-letter tag
// with a NUL, a 64-byte name and the payload length the writer computed.
// Blocks are written to C run-time descriptors and read from memory.
struct SavegameBlockHeader {
    char tag[4] = {};
    char name[64] = {};
    std::uint32_t length = 0;
};

constexpr std::uint32_t kSavegameBlockHeaderSize = 72;

bool WriteSavegameBlockHeader(int file, const char* tag, const char* name, std::uint32_t length);
// False on a short read (the header is then zeroed).
bool ReadSavegameBlockHeader(int file, SavegameBlockHeader& header);
// The first three bytes must be the tag and the fourth a NUL; otherwise
// "Savegame block type or version mismatch." is reported as fatal, under the
// header's tag and name, and the result is false.
bool CheckSavegameBlockTag(const SavegameBlockHeader& header, const char* tag);

// The one way a savegame's blocks are read: from bytes held in memory, one
// block at a time, each payload a window of exactly its stated length. A
// block's reader cannot see the next block's header nor misplace it: the
// next header is always taken where the stated length ends. A reader that
// wants more than its block holds gets zeros, and one that leaves part of
// its block unread is noticed at the next header; both make the reader
// faulty, with the first fault kept as the reason.
class SavegameReader {
public:
    // Bytes that start with a block header.
    SavegameReader(const std::uint8_t* data, std::size_t size);
    explicit SavegameReader(std::vector<std::uint8_t> bytes);
    // Bytes that start with the payload of `current`, whose header was taken
    // from somewhere else.
    SavegameReader(std::vector<std::uint8_t> bytes, const SavegameBlockHeader& current);
    SavegameReader(SavegameReader&&) = default;
    SavegameReader& operator=(SavegameReader&&) = default;

    // Ends the current block and reads the next header. False, with the
    // header zeroed, at the end of the bytes, or (faulty) when the header's
    // length runs past them.
    bool NextHeader(SavegameBlockHeader& header);
    // Reads from the current block's payload; what lies past its end is
    // zero-filled and makes the reader faulty. The count actually read.
    std::uint32_t Read(void* out, std::uint32_t count);
    // The rest of the current block's payload.
    std::vector<std::uint8_t> Rest();
    // Passes over the rest of the current block's payload on purpose (a
    // kind of block, or a later writer's longer record, that is not read).
    void SkipRest();
    // Records that a block's writer puts after its payload, outside its
    // stated length; read once the payload is read whole, and bounded only
    // by the bytes.
    bool ReadFollowing(void* out, std::size_t count);
    bool SkipFollowing(std::uint64_t count);

    std::uint32_t Left() const { return static_cast<std::uint32_t>(end_ - pos_); }
    // The bytes from where the reader stands to the end of all it holds: for
    // a decoder that takes a block together with the blocks nested after it.
    const std::uint8_t* Unread(std::size_t& size) const
    {
        size = size_ - pos_;
        return data_ + pos_;
    }
    // Where the next unread byte stands in the bytes.
    std::size_t Position() const { return pos_; }
    bool Faulty() const { return !fault_.empty(); }
    const std::string& Fault() const { return fault_; }

private:
    void NoteFault(const std::string& why);
    std::string CurrentTag() const;

    std::vector<std::uint8_t> owned_;
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    // The end of the current block's payload.
    std::size_t end_ = 0;
    SavegameBlockHeader current_;
    std::string fault_;
};
