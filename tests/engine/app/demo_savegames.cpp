/*
 * Plays the demo in the real program to reach each room and keeps the saves it writes. It compares
 * two saves block by block, with their saving times masked. It also gives the in-process fixture
 * the steps its tests chain together: start a new game, load bytes, run frames and save. Load
 * snapshots the current game into before_ before it loads, so a test can compare the two.
 */
#include "tests/engine/app/demo_savegames.h"

#include "engine/app/engine_members.h"
#include "engine/audio/kestrune_sound.h"
#include "engine/base/retired_objects.h"
#include "engine/world/kestrune_gameplay.h"
#include "tests/e2e/demo_run.h"
#include "tests/support/file_bytes.h"

#include <algorithm>

namespace vls::test {

namespace {

// The info record's saving time, after the first two block headers.
constexpr std::size_t kSavingTime = 2 * kBlockHeader;

// Zeroes the 16 bytes at kSavingTime so that two saves made at different moments can compare
// equal; a save too short to hold them is returned untouched.
Bytes WithoutTime(Bytes bytes)
{
    if (bytes.size() >= kSavingTime + 16)
        std::fill(bytes.begin() + kSavingTime, bytes.begin() + kSavingTime + 16, 0);
    return bytes;
}

} // namespace

std::string FirstDifference(const Bytes& first, const Bytes& second)
{
    const Bytes a = WithoutTime(first), b = WithoutTime(second);
    const std::vector<Block> left = Blocks(a), right = Blocks(b);
    // Runs to the longer block list; with 5 blocks against 6, index 5 is reported as in one save
    // only.
    for (std::size_t i = 0; i < left.size() || i < right.size(); ++i) {
        if (i >= left.size() || i >= right.size())
            return "block " + std::to_string(i) + " is in one save only";
        const Block& l = left[i];
        const Block& r = right[i];
        // A block differs when its bytes from at to end differ; the tag and name in the message
        // come from the first save.
        if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(l.at), a.begin() + static_cast<std::ptrdiff_t>(l.end),
                        b.begin() + static_cast<std::ptrdiff_t>(r.at), b.begin() + static_cast<std::ptrdiff_t>(r.end))
            || l.end - l.at != r.end - r.at)
            return "block " + std::to_string(i) + " (" + l.tag + " \"" + l.name + "\")";
    }
    // All blocks matched, but bytes outside the blocks can still differ; empty only on full
    // equality, the time aside.
    return a == b ? "" : "the bytes after the blocks";
}

// Each script clicks at window coordinates and steps time until the player is in the room;
// kSaveAndClose is appended when it runs.
const Room kRooms[4] = {
    {"the harbour at start", "step 500\n"},
    {"the harbour with the rope in hand",
     "step 500\nclick 150 528\nstep 6000\nmove 100 740\nstep 600\nclick 100 740\nstep 200\n"},
    {"the lighthouse", "step 500\nclick 380 440\nstep 10000\n"},
    {"the cove", "step 500\nclick 18 528\nstep 9000\n"},
};

Bytes SaveIn(const Room& room)
{
    e2e::DrivenProgram program(VLS_PROGRAM_PATH);
    // A failed run is recorded as a test failure, but its lastgame bytes are still returned.
    const e2e::DemoRun run = e2e::PlayDemo(program, std::string(room.script) + e2e::kSaveAndClose);
    EXPECT_EQ(run.status, 0) << room.name << "\n" << run.errors;
    return run.lastgame;
}

std::vector<Bytes> SavesInEveryRoom()
{
    std::vector<Bytes> saves;
    for (const Room& room : kRooms) {
        Bytes save = SaveIn(room);
        EXPECT_FALSE(Blocks(save).empty()) << room.name;
        // Stops at the first room whose save has no blocks, so saves[i] still belongs to
        // kRooms[i].
        if (Blocks(save).empty())
            break;
        saves.push_back(std::move(save));
    }
    return saves;
}

void DemoSavegameTest::StartNewGame()
{
    StartEngine();
    engine_->Members().RunProjectFunction(*engine_, "initiate");
}

int DemoSavegameTest::Load(const Bytes& bytes, std::string& said)
{
    // The music is stopped at once and the sound updated for three frames before the game is saved
    // into before_, so every load starts from the same sound.
    engine_->sound->StopMusic(0.0f, 0);
    for (int frame = 0; frame < 3; ++frame)
        engine_->Members().UpdateSound(*engine_);
    before_ = Save();
    WriteFileBytes(work_.path() / "variant", bytes);
    // Only what LoadGame prints is captured and handed back in said.
    testing::internal::CaptureStdout();
    const int result = engine_->gameplay->LoadGame("variant");
    said = testing::internal::GetCapturedStdout();
    return result;
}

void DemoSavegameTest::RunFrames(int count)
{
    cKestruneMembers& members = engine_->Members();
    for (int frame = 0; frame < count; ++frame) {
        // Each step moves the fixture's clock 40 ms; when no frame is due, nothing runs, so count
        // is clock steps, not frames drawn.
        microseconds_ += 40'000;
        if (!members.FrameDue(*engine_))
            continue;
        members.UpdateSound(*engine_);
        members.InputStep(*engine_);
        members.DrawFrame(*engine_);
        // Retired objects are freed at the end of each frame, as at the main loop's safe point.
        DeleteRetiredObjects();
    }
}

Bytes DemoSavegameTest::Save()
{
    Bytes saved;
    // Saves into memory under the name "next"; a failed save fails the test and returns whatever
    // saved holds.
    EXPECT_TRUE(engine_->gameplay->SaveGame("next", &saved));
    return saved;
}

} // namespace vls::test
