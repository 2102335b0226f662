/*
 * Writes the messenger's contacts as one "MSN" savegame block and reads it back in three stages.
 * Each contact is a fixed record of three 64-byte texts and a 32-bit colour, 3 × 64 + 4 = 196
 * bytes, so the block length alone gives the contact count. DecodeMessengerBlock turns the payload
 * into plain SavedContact data, LoadSavedContactPictures loads each picture, and Restore then
 * moves the records and their pictures into the messenger. Because every picture is loaded during
 * the check, a failing load can drop a contact without leaving the messenger half changed.
 */
#include "engine/ui/messenger_block.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/base/printable_text.h"
#include "engine/script/savegame_block.h"
#include "engine/ui/kestrune_messenger.h"
#include "platform/crt/crt_io.h"

// The payload is built in memory first, because the block header has to state its byte length
// before the bytes are written.
void cKestruneMessenger::SaveBlock(int file) const
{
    std::vector<uint8_t> payload;
    DatafileByteWriter writer(payload);
    for (const ContactEntry& contact : contacts) {
        writer.FixedText(contact.name.GetText(), kNameSize);
        writer.FixedText(contact.pictureName.GetText(), kNameSize);
        writer.FixedText(contact.modelName.GetText(), kNameSize);
        writer.U32(contact.speechColour);
    }
    WriteSavegameBlockHeader(file, "MSN", "", static_cast<uint32_t>(payload.size()));
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

bool DecodeMessengerBlock(const uint8_t* payload, size_t size, SavedMessenger& saved, std::string& why)
{
    saved = SavedMessenger{};
    // The size must be a whole number of records. For example, 392 bytes decode as two contacts,
    // while 200 bytes are refused and leave saved empty, since it was reset above.
    if (size % cKestruneMessenger::kRecordSize != 0) {
        why = "the MSN block's " + std::to_string(size) + " bytes are not whole contacts";
        return false;
    }
    DatafileByteReader reader(payload, size);
    saved.contacts.resize(size / cKestruneMessenger::kRecordSize);
    for (SavedContact& contact : saved.contacts) {
        contact.name = reader.FixedText(cKestruneMessenger::kNameSize);
        contact.pictureName = reader.FixedText(cKestruneMessenger::kNameSize);
        contact.modelName = reader.FixedText(cKestruneMessenger::kNameSize);
        contact.speechColour = reader.U32();
    }
    return true;
}

void LoadSavedContactPictures(SavedMessenger& saved)
{
    for (SavedContact& contact : saved.contacts)
        contact.picture.reset(cKestruneMessenger::LoadContactPicture(contact.pictureName.c_str()));
}

// A contact whose picture the game lacks is reported and left out, as when
// a script adds it; the other contacts come back in their saved order.
void cKestruneMessenger::Restore(SavedMessenger& saved)
{
    // The old contacts go first, so the restored list holds only what the block saved. A contact
    // whose picture did not load is skipped, not kept.
    DropContacts();
    for (SavedContact& from : saved.contacts) {
        if (!from.picture) {
            ReportError("messenger", "12", 0, "File reading failed.");
            continue;
        }
        ContactEntry contact;
        contact.name = from.name.c_str();
        contact.pictureName = from.pictureName.c_str();
        // release hands the picture to the ContactEntry, which owns it, so the SavedContact no
        // longer deletes it.
        contact.picture = from.picture.release();
        contact.modelName = from.modelName.c_str();
        contact.speechColour = from.speechColour;
        contacts.push_back(contact);
    }
}
