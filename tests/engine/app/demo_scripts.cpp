/*
 * Walks a script's bytecode opcode by opcode to list where each native call ends. It also gathers
 * every script the demo has: the project's, each scene's and each dialogue's, read from the file
 * system's records, and each named inventory item's. Scenes and dialogue scripts are created here
 * and owned by DemoScripts, so the pointers in entries are valid only while it lives.
 */
#include "tests/engine/app/demo_scripts.h"

#include "engine/app/kestrune_engine.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/script_format.h"
#include "engine/ui/kestrune_inventory.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/savegame_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vls::test {

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    // Strictly longer, so a record named just ".scene" is not taken.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The length of the typed operand at p, or 0 when the code ends inside it.
std::uint32_t OperandLength(const std::uint8_t* code, std::uint32_t size, std::uint32_t p)
{
    if (p >= size)
        return 0;
    // A non-string operand takes five bytes from p, its type byte included; 0 when they run past
    // the code.
    if (code[p] != kScriptString)
        return p + 5 <= size ? 5 : 0;
    // A string runs from its type byte through its NUL; type at 10 and NUL at 14 give 14 + 1 - 10
    // = 5. With no NUL before the end, 0.
    const void* const nul = std::memchr(code + p + 1, 0, size - p - 1);
    return nul ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - code) + 1 - p : 0;
}

} // namespace

std::vector<std::uint32_t> CallEndsInCodeOrder(const cKestruneScript& script)
{
    std::vector<std::uint32_t> ends;
    const std::uint8_t* const code = script.code;
    const std::uint32_t size = script.codeSize;
    // Opcodes not named below take one byte.
    for (std::uint32_t p = 0; p < size;) {
        std::uint32_t length = 1;
        switch (code[p]) {
        case kOpPush:
        case kOpPushVariable:
        case kOpIncrement:
        case kOpDecrement:
            // With a truncated operand the length is just the opcode, so the walk still advances.
            length = 1 + OperandLength(code, size, p + 1);
            break;
        case kOpJump:
        case kOpJumpIfFalse:
        case kOpJumpIfTrue:
            // A jump takes three bytes in all.
            length = 3;
            break;
        case kOpCallNative:
            length = 7;
            // A native call takes seven bytes; its end is kept only if it lies within the code,
            // and an end equal to codeSize counts. A call at 20 ends at 27.
            if (p + length <= size)
                ends.push_back(p + length);
            break;
        default:
            break;
        }
        p += length;
    }
    return ends;
}

DemoScripts::DemoScripts(cKestruneEngine& engine)
{
    entries.push_back({"project", "the project", engine.gameplay->projectScript});
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    for (const DatafileMapEntry& record : files->records) {
        if (EndsWith(record.name, ".scene")) {
            // Drops the six characters of ".scene": "harbour.scene" becomes "harbour".
            const std::string name = record.name.substr(0, record.name.size() - 6);
            cKestruneScene* const scene = SavegameHost().PrepareScene(name.c_str());
            EXPECT_NE(scene, nullptr) << record.name;
            if (!scene)
                continue;
            scenes_.push_back(scene);
            entries.push_back({"scene", record.name, scene->script});
        } else if (EndsWith(record.name, ".dialogue")) {
            // A dialogue's script follows its option count.
            const std::int32_t slot = files->Open(record.name.c_str());
            // The option count is read first so that Load starts on the script.
            std::uint32_t options = 0;
            EXPECT_GT(slot, 0) << record.name;
            EXPECT_EQ(files->Read(slot, &options, sizeof options), 0) << record.name;
            auto script = std::make_unique<cKestruneScript>();
            EXPECT_EQ(script->Load(slot), 0) << record.name;
            // The slot is closed once loaded; dialogues_ keeps the script alive for the pointer in
            // entries.
            files->Close(slot);
            entries.push_back({"dialogue", record.name, script.get()});
            dialogues_.push_back(std::move(script));
        }
    }
    cKestruneInventory& inventory = *engine.inventory;
    for (std::int32_t index = 0; index < cKestruneInventory::kItemCount; ++index) {
        InventoryItem& item = inventory.items[index];
        // Slots without a name hold no item and are skipped.
        if (item.name.GetLength() == 0)
            continue;
        // An item whose script is not yet loaded is loaded here.
        if (!item.script)
            inventory.LoadItem(index, 1);
        EXPECT_NE(item.script, nullptr) << item.name.GetText();
        if (item.script)
            entries.push_back({"item", item.name.GetText(), item.script});
    }
}

DemoScripts::~DemoScripts()
{
    // Only the scenes prepared here are deleted; dialogue scripts go with their unique_ptr, and
    // project and item scripts are not freed here.
    for (cKestruneScene* scene : scenes_)
        delete scene;
}

} // namespace vls::test
