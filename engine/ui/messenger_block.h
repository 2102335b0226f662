#pragma once

#include "engine/render/kestrune_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One contact as an "MSN" savegame block holds it; its picture is loaded
// when the block is checked, before anything of the game changes.
struct SavedContact {
    std::string name;
    std::string pictureName;
    std::string modelName;
    std::uint32_t speechColour = 0;
    std::unique_ptr<cKestruneImage> picture;
};

struct SavedMessenger {
    std::vector<SavedContact> contacts;
};

// Decodes an "MSN" payload: whole 196-byte contact records and nothing else.
// False, with the reason, otherwise.
bool DecodeMessengerBlock(const std::uint8_t* payload, std::size_t size, SavedMessenger& saved, std::string& why);

// Loads the picture of every decoded contact that the game has; a contact
// without one is left out when the messenger is restored.
void LoadSavedContactPictures(SavedMessenger& saved);
