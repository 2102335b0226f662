#include "engine/ui/dialogue_block.h"

#include "engine/base/datafile_bytes.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

namespace {
constexpr size_t kRecordHeadSize = cKestruneDialogue::kRecordNameSize + 4;
}

// The count byte holds only the low 8 bits of the number of records, so the
// decoder takes records while the payload has them, not as many as the byte
// says: 128 records or more come back as they were written.
void cKestruneDialogue::SaveBlock(int file) const
{
    std::vector<uint8_t> payload;
    DatafileByteWriter writer(payload);
    writer.U8(static_cast<uint8_t>(records.size() & 0xFF));
    for (const DialogueRecord& record : records) {
        writer.FixedText(record.name.GetText(), kRecordNameSize);
        writer.U32(static_cast<uint32_t>(record.flags.size()));
        for (const uint32_t flag : record.flags)
            writer.U32(flag);
    }
    WriteSavegameBlockHeader(file, "DLG", "", static_cast<uint32_t>(payload.size()));
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

bool DecodeDialogueBlock(const uint8_t* payload, size_t size, SavedDialogue& saved, std::string& why)
{
    saved = SavedDialogue{};
    if (size < 1) {
        why = "the DLG block has no record count";
        return false;
    }
    DatafileByteReader reader(payload, size);
    const uint8_t counted = reader.U8();
    while (reader.Remaining() >= kRecordHeadSize) {
        DialogueRecord record;
        record.name = reader.FixedText(cKestruneDialogue::kRecordNameSize).c_str();
        const uint32_t count = reader.U32();
        if (count > reader.Remaining() / 4) {
            why = "DLG record " + std::to_string(saved.records.size()) + " counts " + std::to_string(count)
                + " flags, more than the block holds";
            return false;
        }
        const size_t flagsAt = reader.Position();
        record.flags.resize(count);
        for (uint32_t& flag : record.flags)
            flag = reader.U32();
        // Records of the older form carry no flags: what was read as flags is
        // the next record, which is read again (the record keeps them).
        if (count > 0 && record.flags[0] > 1) {
            reader = DatafileByteReader(payload, size);
            reader.Take(flagsAt);
        }
        saved.records.push_back(std::move(record));
    }
    if (reader.Remaining() != 0) {
        why = "the DLG block ends inside a record";
        return false;
    }
    if ((saved.records.size() & 0xFF) != counted) {
        why = "the DLG block counts " + std::to_string(counted) + " records but holds "
            + std::to_string(saved.records.size());
        return false;
    }
    return true;
}

void cKestruneDialogue::Restore(SavedDialogue saved)
{
    records = std::move(saved.records);
    chosenRecord = static_cast<int32_t>(records.size()) - 1;
}
