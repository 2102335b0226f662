/*
 * Reads and writes item containers on a stream. A file starts with a length byte of 8 and an
 * eight-character signature chosen by the container kind. Next comes a count, then a table of
 * absolute record offsets, then the records. Each record opens with a flag byte that says which
 * optional parts follow: description, ident and data, with the data stored either raw or as a
 * block stream. Readers check every count, length and offset against the bytes left or the stream
 * size before using it, and throw EReadError with kDamaged when a check fails.
 */
#include "launcher/components/kit_records.h"

#include <algorithm>

#include "launcher/components/kit_lzrw.h"
#include "platform/vcl/sysutils.h"
#include "platform/win32/kernel/paths.h"

namespace kit {

namespace {

constexpr const char* kSignatures[] = {"KITIML30", "KITBML30", "KITWVL30", "KITSLL30", "KITGLL50", "KITRTL50"};
constexpr const char* kExtensions[] = {"iml", "bmp", "wav", "txt", "*", "rtf"};
constexpr const char* kDamaged = "Beschädigter Container";

// Every structural failure in a container goes through here, so all of them raise the same
// exception type with the same text.
[[noreturn]] void Damaged() { throw vcl::EReadError(kDamaged); }

std::int64_t Remaining(vcl::TStream* stream) { return stream->Size() - stream->Position(); }

std::uint32_t ReadU32(vcl::TStream* stream)
{
    std::uint8_t b[4];
    stream->ReadBuffer(b, 4);
    // Little-endian. The top byte is cast first because b[3] << 24 on a promoted int could reach
    // the sign bit.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint8_t ReadU8(vcl::TStream* stream)
{
    std::uint8_t b = 0;
    stream->ReadBuffer(&b, 1);
    return b;
}

void WriteU32(vcl::TStream* stream, std::uint32_t v)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    stream->WriteBuffer(b, 4);
}

void WriteU8(vcl::TStream* stream, std::uint8_t v) { stream->WriteBuffer(&v, 1); }

// Reads a count whose entries take at least `entryBytes` each.
std::uint32_t ReadCount(vcl::TStream* stream, std::int64_t entryBytes)
{
    // The product is computed in 64 bits, so even a count of 0xFFFFFFFF times 5 cannot overflow.
    // For example, a count of 1000 with 5 bytes per entry and 4000 bytes left gives 5000 > 4000,
    // which is reported as damaged.
    const std::uint32_t count = ReadU32(stream);
    if (static_cast<std::int64_t>(count) * entryBytes > Remaining(stream))
        Damaged();
    return count;
}

}  // namespace

// The kind's value indexes both six-entry tables, so it must lie within them.
const char* ContainerSignature(TKitContainerKind kind) { return kSignatures[static_cast<int>(kind)]; }
const char* ContainerExtension(TKitContainerKind kind) { return kExtensions[static_cast<int>(kind)]; }

void WriteItemRecord(vcl::TStream* stream, const TKitItemRecord& record)
{
    // Only the three format bits are taken from record.flags. The presence bits are always rebuilt
    // from which optionals are set, so stale bits cannot claim a part that is not written.
    std::uint8_t flags = record.flags & (kRecMono | kRec4Bit | kRec8Bit);
    if (record.compressed)
        flags |= kRecCompressed;
    if (record.description)
        flags |= kRecDescription;
    if (record.ident)
        flags |= kRecIdent;
    if (record.data)
        flags |= kRecData;
    WriteU8(stream, flags);
    if (record.description) {
        // The description is cut to 255 characters so its length fits the single length byte. A
        // 300-character description is written as a length byte of 255 followed by 255 bytes.
        const AnsiString text = record.description->substr(0, 255);
        WriteU8(stream, static_cast<std::uint8_t>(text.size()));
        stream->WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    }
    if (record.ident)
        WriteU32(stream, *record.ident);
    // No flag bit marks the strip header. A reader only finds it when its caller passes strip =
    // true, as ReadContainerFile does for ImageList.
    if (record.strip) {
        WriteU32(stream, static_cast<std::uint32_t>(record.strip->height));
        WriteU32(stream, static_cast<std::uint32_t>(record.strip->width));
        WriteU32(stream, static_cast<std::uint32_t>(record.strip->allocBy));
        WriteU8(stream, record.strip->masked ? 1 : 0);
    }
    if (record.data) {
        if (record.compressed) {
            WriteBlockStream(stream, *record.data);
        } else {
            WriteU32(stream, static_cast<std::uint32_t>(record.data->size()));
            stream->WriteBuffer(record.data->data(), static_cast<std::int32_t>(record.data->size()));
        }
    }
}

TKitItemRecord ReadItemRecord(vcl::TStream* stream, bool strip)
{
    TKitItemRecord record;
    const std::uint8_t flags = ReadU8(stream);
    record.flags = flags & (kRecMono | kRec4Bit | kRec8Bit);
    record.compressed = (flags & kRecCompressed) != 0;
    if (flags & kRecDescription) {
        const std::uint8_t length = ReadU8(stream);
        AnsiString text(length, '\0');
        stream->ReadBuffer(text.data(), length);
        record.description = text;
    }
    if (flags & kRecIdent)
        record.ident = ReadU32(stream);
    if (strip) {
        TKitStripHeader header;
        header.height = static_cast<std::int32_t>(ReadU32(stream));
        header.width = static_cast<std::int32_t>(ReadU32(stream));
        header.allocBy = static_cast<std::int32_t>(ReadU32(stream));
        header.masked = ReadU8(stream) != 0;
        record.strip = header;
    }
    if (flags & kRecData) {
        if (record.compressed) {
            record.data = ReadBlockStream(stream);
        } else {
            const std::uint32_t length = ReadU32(stream);
            // The length is checked against the bytes left before the buffer is allocated, so a
            // huge declared length cannot trigger a huge allocation.
            if (length > Remaining(stream))
                Damaged();
            std::vector<std::uint8_t> data(length);
            stream->ReadBuffer(data.data(), static_cast<std::int32_t>(length));
            record.data = std::move(data);
        }
    }
    return record;
}

void WriteContainerStream(vcl::TStream* stream, const std::vector<TKitItemRecord>& records, bool indexed)
{
    WriteU32(stream, static_cast<std::uint32_t>(records.size()));
    // When the container is indexed, a zero-filled offset table is reserved here and filled in
    // once every record's position is known.
    const std::int64_t table = stream->Position();
    std::vector<std::uint32_t> offsets;
    if (indexed)
        for (std::size_t i = 0; i < records.size(); ++i)
            WriteU32(stream, 0);
    for (const auto& record : records) {
        // Offsets are absolute stream positions truncated to 32 bits.
        offsets.push_back(static_cast<std::uint32_t>(stream->Position()));
        WriteItemRecord(stream, record);
    }
    if (!indexed)
        return;
    const std::int64_t end = stream->Position();
    stream->SetPosition(table);
    for (const std::uint32_t offset : offsets)
        WriteU32(stream, offset);
    // The position is moved back to the end so later writes append after the records instead of
    // overwriting them.
    stream->SetPosition(end);
}

std::vector<TKitItemRecord> ReadContainerStream(vcl::TStream* stream, bool indexed, bool strip)
{
    // Each entry needs at least 5 bytes when indexed (a 4-byte offset plus a flag byte), or 1 byte
    // otherwise.
    const std::uint32_t count = ReadCount(stream, indexed ? 5 : 1);
    if (indexed) {
        // The offsets are only range-checked here. The records are then read in order from the
        // current position.
        for (std::uint32_t i = 0; i < count; ++i)
            if (ReadU32(stream) >= stream->Size())
                Damaged();
    }
    std::vector<TKitItemRecord> records;
    for (std::uint32_t i = 0; i < count; ++i)
        records.push_back(ReadItemRecord(stream, strip));
    return records;
}

void WriteContainerFile(vcl::TStream* stream, TKitContainerKind kind, const std::vector<TKitItemRecord>& records)
{
    const char* signature = ContainerSignature(kind);
    WriteU8(stream, 8);
    stream->WriteBuffer(signature, 8);
    WriteContainerStream(stream, records, true);
}

std::vector<TKitItemRecord> ReadContainerFile(vcl::TStream* stream, TKitContainerKind kind, const AnsiString& fileName)
{
    char signature[9] = {};
    // Reading the nine bytes with Read rather than ReadBuffer lets a short file fall into the same
    // rejection as a wrong signature. That rejection is an open error naming the shown path, not
    // the damaged-container error.
    const bool whole = stream->Read(signature, 9) == 9;
    if (!whole || signature[0] != 8 || std::string(signature + 1, 8) != ContainerSignature(kind))
        throw vcl::EFOpenError(vcl::Format("%s: %s", vcl::consts::SFOpenError, vls::win32::ShownPath(fileName)));
    const std::uint32_t count = ReadCount(stream, 5);
    std::vector<std::uint32_t> offsets(count);
    for (auto& offset : offsets)
        offset = ReadU32(stream);
    const std::int64_t firstRecord = stream->Position();
    // An offset must point past the table and inside the stream. The records are then fetched by
    // seeking to each offset in table order, so they may lie anywhere after the table.
    for (const std::uint32_t offset : offsets)
        if (offset < firstRecord || offset >= stream->Size())
            Damaged();
    const bool strip = kind == TKitContainerKind::ImageList;
    std::vector<TKitItemRecord> records;
    for (const std::uint32_t offset : offsets) {
        stream->SetPosition(offset);
        records.push_back(ReadItemRecord(stream, strip));
    }
    return records;
}

}  // namespace kit
