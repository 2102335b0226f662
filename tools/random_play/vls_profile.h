#pragma once

// Random play of the engine on the demo: besides input anywhere, the places
// the demo reacts to (its things and people, the way out and back, dialogue
// choices, the inventory bar, the messenger, the menu's save and load
// screens) and restarts, which load the game the last menu saved.

#include "tools/random_play/random_input.h"

#include <string>
#include <vector>

namespace vls::random_play {

// The menu's save of the moment it opens, into the slot `name`, and at once
// the load of that slot; the mouse then goes back to (x, y), where the play
// left it. The click on the slot is taken by the frame that reads it, and
// the main loop loads before the next frame; the last step, 10 ms, outlasts
// the reading frame's look for input and ends before the next frame's, so
// its acknowledgement comes just after the load, before any frame has played
// the loaded game.
std::vector<std::string> SaveAndLoadLines(const std::string& name, int x, int y);

class VlsProfile : public PlayProfile {
public:
    explicit VlsProfile(SeededRandom& random) : random_(random), input_(random, kWidth, kHeight) {}

    // The demo's archive (its "resource." files) from the demo's folder.
    void Prepare(const std::filesystem::path& work, const std::filesystem::path& config,
        const std::filesystem::path& data) override;
    PlayAction Next() override;

    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

private:
    PlayAction UseSomething();
    PlayAction ChooseInDialogue();
    PlayAction UseAnItem();
    PlayAction Messenger();
    PlayAction SaveFromTheMenu();
    PlayAction LoadFromTheMenu();
    PlayAction WanderInTheMenu();

    SeededRandom& random_;
    RandomInput input_;
};

} // namespace vls::random_play
