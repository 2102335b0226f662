/*
 * Writes savegame block headers to C run-time descriptors, reads and checks them, and walks blocks
 * held in memory through SavegameReader. A header is a four-byte tag field, a 64-byte name and a
 * 32-bit payload length, written by DatafileByteWriter and decoded by DecodeHeader in that same
 * order. The reader treats pos_ to end_ as the current payload's window. NextHeader moves the
 * window to the next block, Read and Rest consume it, and ReadFollowing and SkipFollowing step
 * past records that lie after a payload. Faults never stop the reader; only the first is kept.
 */
#include "engine/script/savegame_block.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "platform/crt/crt_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

void DecodeHeader(const std::uint8_t* bytes, SavegameBlockHeader& header)
{
    DatafileByteReader reader(bytes, kSavegameBlockHeaderSize);
    reader.Bytes(header.tag, sizeof header.tag);
    reader.Bytes(header.name, sizeof header.name);
    header.length = reader.U32();
}

} // namespace

bool WriteSavegameBlockHeader(int file, const char* tag, const char* name, std::uint32_t length)
{
    std::vector<std::uint8_t> bytes;
    DatafileByteWriter writer(bytes);
    char tagField[4] = {};
    // Copying at most three characters into the zeroed field leaves the fourth byte NUL, which
    // CheckSavegameBlockTag requires; a longer tag such as "SCRX" is cut to "SCR".
    std::strncpy(tagField, tag, 3);
    writer.Bytes(tagField, sizeof tagField);
    writer.FixedText(name ? name : "", 64);
    writer.U32(length);
    // A short write or a failed one (-1) gives false; only a write of every encoded byte succeeds.
    return _write(file, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
}

bool ReadSavegameBlockHeader(int file, SavegameBlockHeader& header)
{
    std::uint8_t bytes[kSavegameBlockHeaderSize];
    // Zeroed before the read, so a short read leaves an empty header behind.
    header = SavegameBlockHeader{};
    if (_read(file, bytes, sizeof bytes) != static_cast<int>(sizeof bytes))
        return false;
    DecodeHeader(bytes, header);
    return true;
}

bool CheckSavegameBlockTag(const SavegameBlockHeader& header, const char* tag)
{
    if (std::strncmp(header.tag, tag, 3) == 0 && header.tag[3] == 0)
        return true;
    // Both fields may lack a terminator in a damaged file.
    const std::string module(header.tag, strnlen(header.tag, sizeof header.tag));
    const std::string where(header.name, strnlen(header.name, sizeof header.name));
    ReportError(module.c_str(), where.c_str(), 1, "Savegame block type or version mismatch.");
    return false;
}

SavegameReader::SavegameReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

SavegameReader::SavegameReader(std::vector<std::uint8_t> bytes)
    : owned_(std::move(bytes)), data_(owned_.data()), size_(owned_.size())
{
}

SavegameReader::SavegameReader(std::vector<std::uint8_t> bytes, const SavegameBlockHeader& current)
    : owned_(std::move(bytes)), data_(owned_.data()), size_(owned_.size()), current_(current)
{
    // A stated length is clipped to the bytes held: 100 with only 60 bytes gives end_ 60 and a
    // fault.
    end_ = std::min<std::size_t>(current.length, size_);
    if (end_ < current.length)
        NoteFault("block " + CurrentTag() + " is longer than the rest of the file");
}

bool SavegameReader::NextHeader(SavegameBlockHeader& header)
{
    // A payload left partly unread is a fault, though the next header is still taken at the stated
    // end.
    if (pos_ != end_)
        NoteFault("block " + CurrentTag() + " was read for " + std::to_string(current_.length - Left()) + " of its "
                  + std::to_string(current_.length) + " bytes");
    pos_ = end_;
    header = SavegameBlockHeader{};
    current_ = header;
    // Fewer bytes than a header is a plain end, not a fault.
    if (size_ - pos_ < kSavegameBlockHeaderSize)
        return false;
    SavegameBlockHeader next;
    DecodeHeader(data_ + pos_, next);
    // Written without adding to pos_, so no sum can wrap: size 200, pos 100 leaves 28 payload
    // bytes, and a length of 40 is refused.
    if (next.length > size_ - pos_ - kSavegameBlockHeaderSize) {
        // Set only so that CurrentTag names the bad block in the message.
        current_ = next;
        NoteFault("block " + CurrentTag() + " is longer than the rest of the file");
        current_ = header;
        return false;
    }
    pos_ += kSavegameBlockHeaderSize;
    end_ = pos_ + next.length;
    current_ = next;
    header = next;
    return true;
}

std::uint32_t SavegameReader::Read(void* out, std::uint32_t count)
{
    const std::uint32_t taken = std::min(count, Left());
    if (taken > 0)
        std::memcpy(out, data_ + pos_, taken);
    pos_ += taken;
    if (taken < count) {
        // The caller gets zeros for the missing tail, never stale bytes.
        std::memset(static_cast<std::uint8_t*>(out) + taken, 0, count - taken);
        NoteFault("the reader of block " + CurrentTag() + " wanted more than its " + std::to_string(current_.length)
                  + " bytes");
    }
    return taken;
}

std::vector<std::uint8_t> SavegameReader::Rest()
{
    std::vector<std::uint8_t> rest(data_ + pos_, data_ + end_);
    pos_ = end_;
    return rest;
}

void SavegameReader::SkipRest() { pos_ = end_; }

bool SavegameReader::ReadFollowing(void* out, std::size_t count)
{
    // Kept because SkipFollowing moves pos_.
    const std::size_t from = pos_;
    if (!SkipFollowing(count)) {
        std::memset(out, 0, count);
        return false;
    }
    if (count > 0)
        std::memcpy(out, data_ + from, count);
    return true;
}

bool SavegameReader::SkipFollowing(std::uint64_t count)
{
    // Allowed only once the payload is read whole. After a skip, end_ equals pos_, so the next
    // NextHeader reads there without a fault.
    if (pos_ != end_ || count > size_ - pos_) {
        NoteFault("the records after block " + CurrentTag() + " run past the file");
        return false;
    }
    pos_ += static_cast<std::size_t>(count);
    end_ = pos_;
    return true;
}

void SavegameReader::NoteFault(const std::string& why)
{
    if (fault_.empty())
        fault_ = why;
}

std::string SavegameReader::CurrentTag() const
{
    return std::string(current_.tag, strnlen(current_.tag, sizeof current_.tag));
}
