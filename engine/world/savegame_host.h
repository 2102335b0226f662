#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cKestruneScene;
class SavegameReader;
struct EffectBlock;
struct SavedBlock;
struct SavedOwners;
template <class State>
struct SavedPart;
struct SavegameBlockHeader;

// The state-keeping members whose blocks a savegame holds, in file order
// after the two script blocks. Their effects ("PAR") follow the scene.
enum class SavegameOwner { Sound, Player, Dialogue, Messenger, Inventory, Sprites, Timers, Scene };

constexpr int kSavegameOwnerCount = 8;
// The tag of each owner's block.
const char* SavegameOwnerTag(SavegameOwner owner);
// The block the decoder found for an owner (not present when there was none).
const SavedBlock& SavedOwnerBlock(const SavedOwners& owners, SavegameOwner owner);

// Whether an owner's block is decoded by the owner itself, above this layer,
// through the host's DecodeBlock; the others are read by this layer's grammar.
bool DecodedByOwner(SavegameOwner owner);

// A run that a savegame's block will start in a script once loaded: the
// script's saved identity and the function name or "#" resume point.
struct SavedStart {
    std::uint32_t script = 0;
    std::string start;
};

// What an owner above this layer made of its block: its plain state, decoded
// whole before anything changes and handed back to the same owner to apply.
class SavedOwnerState {
public:
    virtual ~SavedOwnerState() = default;
    // The runs the block will start (its timers' and events'), so that the
    // load can judge them against the scripts they name. Every owner's state
    // answers, even when it holds none, so a block that gains runs cannot
    // slip past the check unseen.
    virtual void AddStarts(std::vector<SavedStart>&) const = 0;
};

// What the savegame writer and reader ask of the members that own blocks and
// of the engine's scene switch. Each owner's block is its own business: the
// engine's host hands the call to the member; a member that is absent writes
// nothing, and on reading its block is passed over.
class cKestruneSavegameHost {
public:
    virtual ~cKestruneSavegameHost() = default;

    virtual void SaveBlock(SavegameOwner owner, int file) = 0;
    // Restores an owner from its decoded block, which is present, with code
    // that cannot fail: the decoder has judged every byte of it.
    virtual void RestoreOwner(SavegameOwner owner, const SavedOwners& owners) = 0;
    // Whether this engine writes the owner's block in every savegame of a game
    // that it holds (the player's, in one whose player was set up): a
    // savegame without it is not one of this engine's.
    virtual bool WritesBlock(SavegameOwner owner) = 0;
    // The block of an owner that decodes its own (DecodedByOwner), decoded
    // into its plain state; null, with the reason, when the bytes are not a
    // block of its kind. Changes nothing: every savegame judged is decoded.
    virtual std::unique_ptr<SavedOwnerState> DecodeBlock(SavegameOwner owner, const SavedBlock& block,
                                                         std::string& why) = 0;
    // Whether a decoded state holds only values the running game can take
    // (the items its project defines, pictures it has), readying what applying
    // it needs; false, with the reason, otherwise. Asked of every decoded
    // block of a load before anything of the game changes.
    virtual bool CheckBlock(SavegameOwner owner, SavedOwnerState& state, std::string& why) = 0;
    // Puts a checked state into its owner; cannot fail.
    virtual void ApplyBlock(SavegameOwner owner, SavedOwnerState& state) = 0;

    // The graphics object list: its length, the blocks of its objects in
    // order, and the effect of one decoded "PAR" block, appended.
    virtual std::uint32_t EffectCount() = 0;
    virtual void SaveEffects(int file) = 0;
    virtual void RestoreEffect(const SavedPart<EffectBlock>& effect) = 0;

    // The scene a savegame names, opened and loaded but not entered; null
    // (with nothing changed) when it cannot be opened or loaded.
    // Kept: opening and loading a scene is this folder's own work.
    virtual cKestruneScene* PrepareScene(const char* fileName);
    // Leaves and deletes the current and any pending scene without their
    // scripts, and enters scene the same way; the frame clock ticks once.
    virtual void EnterRestoredScene(cKestruneScene* scene) = 0;
    virtual const char* PreviousSceneName() = 0;
    virtual void SetPreviousSceneName(const char* name) = 0;
};

// The answers of an engine with none of the owners above: every block is
// passed over. What the reader sees before the engine installs its host, and
// the base of test fakes.
class cKestruneNullSavegameHost : public cKestruneSavegameHost {
public:
    void SaveBlock(SavegameOwner owner, int file) override;
    void RestoreOwner(SavegameOwner owner, const SavedOwners& owners) override;
    bool WritesBlock(SavegameOwner owner) override;
    std::unique_ptr<SavedOwnerState> DecodeBlock(SavegameOwner owner, const SavedBlock& block,
                                                 std::string& why) override;
    bool CheckBlock(SavegameOwner owner, SavedOwnerState& state, std::string& why) override;
    void ApplyBlock(SavegameOwner owner, SavedOwnerState& state) override;
    std::uint32_t EffectCount() override;
    void SaveEffects(int file) override;
    void RestoreEffect(const SavedPart<EffectBlock>& effect) override;
    void EnterRestoredScene(cKestruneScene* scene) override;
    const char* PreviousSceneName() override;
    void SetPreviousSceneName(const char* name) override;
};

// Null restores the null host (the answers of an engine without members).
void SetSavegameHost(cKestruneSavegameHost* host);
cKestruneSavegameHost& SavegameHost();
