/*
 * Reads and writes the resource map: a signed 32-bit record count followed by that many 84-byte
 * records, each a 68-byte name, a 4-byte archive suffix and three 32-bit values. ParseDatafileMap
 * checks the count against the buffer before decoding any record, and EncodeDatafileMap writes the
 * same layout back.
 */
#include "engine/base/datafile_map.h"

#include "engine/base/datafile_bytes.h"

void EncodeDatafileMapEntry(const DatafileMapEntry& entry, std::vector<std::uint8_t>& out)
{
    DatafileByteWriter writer(out);
    writer.FixedText(entry.name, kDatafileNameSize);
    writer.FixedText(entry.archive, kDatafileSuffixSize);
    writer.U32(entry.offset);
    writer.U32(entry.size);
    writer.U32(entry.unused);
}

DatafileMapEntry DecodeDatafileMapEntry(const std::uint8_t* record)
{
    // The reader sees exactly one record, so the caller must supply all 84 bytes.
    DatafileByteReader reader(record, kDatafileMapEntrySize);
    DatafileMapEntry entry;
    entry.name = reader.FixedText(kDatafileNameSize);
    entry.archive = reader.FixedText(kDatafileSuffixSize);
    entry.offset = reader.U32();
    entry.size = reader.U32();
    entry.unused = reader.U32();
    return entry;
}

bool DatafileMapCountFits(std::int32_t count, std::uint64_t fileSize)
{
    if (count < 0 || fileSize < kDatafileMapHeaderSize)
        return false;
    // Division avoids multiplying a large count: a 172-byte file leaves (172 - 4) / 84 = 2
    // records, so a count of 3 is refused; bytes after the counted records are allowed.
    return static_cast<std::uint64_t>(count) <= (fileSize - kDatafileMapHeaderSize) / kDatafileMapEntrySize;
}

bool ParseDatafileMap(const std::uint8_t* data, std::size_t size, std::vector<DatafileMapEntry>& out, std::string* why)
{
    // Cleared first, so on failure out holds nothing.
    out.clear();
    DatafileByteReader reader(data, size);
    const std::int32_t count = reader.I32();
    std::string problem;
    // The checks run in order, so an empty buffer and one of 1 to 3 bytes each get their own
    // message before the count itself is judged.
    if (size == 0)
        problem = "it is empty";
    else if (reader.Failed())
        problem = "it ends inside its record count, after " + std::to_string(size) + " of 4 bytes";
    else if (count < 0)
        problem = "its record count " + std::to_string(count) + " is negative";
    else if (count == 0 && size > kDatafileMapHeaderSize)
        // An empty map is its count alone: bytes after a count of 0 (a file
        // of zeros, as a failed copy leaves) say the count is what is wrong.
        problem = "its record count is 0, yet " + std::to_string(size - kDatafileMapHeaderSize)
            + " bytes follow it";
    else if (!DatafileMapCountFits(count, size))
        problem = "it is cut short: its count promises " + std::to_string(count) + " records of "
            + std::to_string(kDatafileMapEntrySize) + " bytes, and " + std::to_string(size - kDatafileMapHeaderSize)
            + " bytes follow the count";
    if (!problem.empty()) {
        if (why)
            *why = problem;
        return false;
    }
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        out.push_back(DecodeDatafileMapEntry(reader.Take(kDatafileMapEntrySize)));
    return true;
}

std::vector<std::uint8_t> EncodeDatafileMap(const std::vector<DatafileMapEntry>& entries)
{
    std::vector<std::uint8_t> out;
    // The count goes first, then each record is appended to the same vector.
    DatafileByteWriter(out).I32(static_cast<std::int32_t>(entries.size()));
    for (const DatafileMapEntry& entry : entries)
        EncodeDatafileMapEntry(entry, out);
    return out;
}
