#include "engine/app/play_digest.h"

#include "engine/app/kestrune_engine.h"
#include "engine/base/engine_link.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/ui/kestrune_dialogue.h"
#include "engine/ui/kestrune_inventory.h"
#include "engine/ui/kestrune_menu.h"
#include "engine/ui/kestrune_messenger.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/kestrune_view.h"
#include "engine/world/player_control_default.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/step_end.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Enough digits that a float read back is the same float.
std::string Exact(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

const char* TextOf(const cString& text) { return text.GetText() ? text.GetText() : ""; }

class Fields {
public:
    void Add(const char* key, const std::string& value)
    {
        if (!line_.empty())
            line_ += '\t';
        line_ += key;
        line_ += '=';
        // Names come from the data: a tab or a line end in one would break the line.
        for (const char c : value)
            line_ += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    }
    const std::string& Line() const { return line_; }

private:
    std::string line_;
};

void AddScene(Fields& fields, const cKestruneScene* scene)
{
    if (!scene) {
        fields.Add("room", "-");
        fields.Add("view", "-");
        return;
    }
    fields.Add("room", scene->RoomName());
    std::string view = std::to_string(scene->currentViewIndex) + " "
        + (scene->currentView ? scene->currentView->Name() : "-");
    if (scene->inDetailView)
        view += " detail " + std::to_string(scene->detailStack.count);
    fields.Add("view", view);
}

void AddPlayer(Fields& fields, const cKestruneCharacter* player)
{
    if (!player) {
        fields.Add("pc", "-");
        fields.Add("walk", "-");
        return;
    }
    float at[3] = {};
    if (player->model)
        player->model->GetPosition(&at[0], &at[1], &at[2]);
    fields.Add("pc", Exact(at[0]) + " " + Exact(at[1]) + " " + Exact(at[2]) + (player->visible ? "" : " hidden"));
    const cKestrunePlayerControl* const control = player->controller;
    if (!control) {
        fields.Add("walk", "none");
        return;
    }
    std::string walk = std::to_string(control->typeId) + (control->walking ? " walking" : " standing");
    // Only the walking controller plans paths, walked or run; its target is
    // the path's end (a finished walk keeps its path until the next one).
    if (const auto* const walker = dynamic_cast<const cKestrunePlayerControlDefault*>(control);
        walker && control->walking && !walker->walkMap.path.empty()) {
        if (walker->walkMap.mode == 2)
            walk = std::to_string(control->typeId) + " running";
        const PathRecord& target = walker->walkMap.path.back();
        walk += " to " + Exact(target.x) + " " + Exact(target.z);
    }
    fields.Add("walk", walk);
}

void AddInventory(Fields& fields, const cKestruneInventory* inventory)
{
    if (!inventory) {
        fields.Add("held", "-");
        fields.Add("bar", "-");
        fields.Add("inv", "-");
        return;
    }
    // The pointer names the item last picked up; it is the hand only while
    // the state word says an item is held.
    const cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    const bool holding = gameplay && (gameplay->gameState & cKestruneGameplay::kItemHeld) && inventory->Held();
    fields.Add("held", holding ? TextOf(inventory->Held()->name) : "-");
    // A closing bar takes no clicks: its slide is a picture, not a state
    // the player acts on (entering a room closes the bar that way).
    const bool barOut = inventory->barState == cKestruneInventory::kBarShown
        || inventory->barState == cKestruneInventory::kBarOpening;
    fields.Add("bar", barOut ? "open" : "closed");
    std::string items;
    for (const InventoryItem* item : inventory->shown)
        if (item)
            items += (items.empty() ? "" : ",") + std::string(TextOf(item->name));
    fields.Add("inv", items);
}

void AddMessenger(Fields& fields, const cKestruneMessenger* messenger)
{
    if (!messenger) {
        fields.Add("msn", "-");
        return;
    }
    std::string shown = "closed";
    // The shown contact and the call are the open device's; opening it
    // starts them afresh, so a closed one's are left over, not seen.
    const cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    if (gameplay && (gameplay->gameState & cKestruneGameplay::kMessengerOpen))
        shown = "open " + std::to_string(messenger->selectedContact) + (messenger->connected ? " calling" : " idle");
    std::string contacts;
    for (const ContactEntry& contact : messenger->contacts)
        contacts += (contacts.empty() ? "" : ",") + std::string(TextOf(contact.name));
    fields.Add("msn", shown + " " + contacts);
}

void AddDialogue(Fields& fields, const cKestruneDialogue* dialogue)
{
    if (!dialogue) {
        fields.Add("dlg", "-");
        return;
    }
    std::string shown = std::to_string(dialogue->state) + " " + TextOf(dialogue->name) + " "
        + std::to_string(dialogue->currentLevel);
    if (dialogue->state == cKestruneDialogue::kChoosing)
        for (const DialogueEntry* entry : dialogue->entries)
            if (entry && !entry->hidden)
                shown += " [" + std::string(TextOf(entry->caption)) + "]";
    fields.Add("dlg", shown);
    // Which options were chosen decides what the next talk offers.
    std::string chosen;
    for (const DialogueRecord& record : dialogue->records) {
        chosen += (chosen.empty() ? "" : ";") + std::string(TextOf(record.name)) + ":";
        for (const std::uint32_t flag : record.flags)
            chosen += flag ? '1' : '0';
    }
    fields.Add("chosen", chosen);
}

std::FILE* g_digestFile = nullptr;

void WriteDigest(std::uint32_t step)
{
    const std::string line = std::to_string(step) + "\t" + (g_engine ? PlayDigest(*g_engine) : "-") + "\n";
    // Flushed at once: the driver reads the file as soon as the step is acknowledged.
    if (std::fputs(line.c_str(), g_digestFile) < 0 || std::fflush(g_digestFile) != 0) {
        std::fprintf(stderr, "VEILSTRAND_DIGEST: cannot write: %s; no more digests\n", std::strerror(errno));
        std::fclose(g_digestFile);
        g_digestFile = nullptr;
        vls::win32::SetStepEndHook({});
    }
}

} // namespace

std::string PlayDigest(const cKestruneEngine& engine)
{
    Fields fields;
    AddScene(fields, engine.scene);
    const cKestruneGameplay* const gameplay = engine.gameplay;
    AddPlayer(fields, gameplay ? gameplay->playerCharacter : nullptr);
    AddInventory(fields, engine.inventory);
    fields.Add("state", gameplay ? Hex(gameplay->gameState) : "-");
    AddMessenger(fields, engine.messenger);
    AddDialogue(fields, gameplay ? gameplay->dialogue : nullptr);
    fields.Add("menu", !engine.menu ? "-" : engine.menu->open ? "open" : engine.menu->MayOpen() ? "may" : "no");
    return fields.Line();
}

void StartPlayDigest()
{
    const char* const named = std::getenv("VEILSTRAND_DIGEST");
    const std::string path = named ? named : "";
    unsetenv("VEILSTRAND_DIGEST");
    if (path.empty())
        return;
    const int file = vls::win32::OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    g_digestFile = file >= 0 ? fdopen(file, "a") : nullptr;
    if (!g_digestFile) {
        std::fprintf(stderr, "VEILSTRAND_DIGEST: cannot write \"%s\": %s\n", path.c_str(), std::strerror(errno));
        if (file >= 0)
            close(file);
        return;
    }
    vls::win32::SetStepEndHook(WriteDigest);
}
