// The engine's answers for the player character's savegame block.

#include "engine/app/default_members.h"
#include "tests/engine/savegame_blocks.h"
#include "engine/app/kestrune_engine.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_natives.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/savegame_host.h"
#include "platform/crt/crt_io.h"
#include "tests/engine/app/fake_members.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vls::test {
namespace {

// Fixture with an engine on fake members, a gameplay it creates and frees itself, and a host that
// saves and restores the player's block through a file in a temporary folder; Load reads the file
// that Save last wrote.
class SavegameMembersTest : public ::testing::Test {
protected:
    SavegameMembersTest()
    {
        // The global table and native cache are installed before any character is made and are
        // cleared again in the destructor, so no test sees another's tables.
        SetScriptGlobalTable(&globals);
        SetScriptNativeCache(&natives);
        gameplay = new cKestruneGameplay();
        engine.gameplay = gameplay;
    }
    ~SavegameMembersTest() override
    {
        // The engine's pointer goes first; the player is then freed and its pointer nulled, so the
        // gameplay holds no freed player when it is deleted.
        engine.gameplay = nullptr;
        delete gameplay->playerCharacter;
        gameplay->playerCharacter = nullptr;
        delete gameplay;
        SetScriptGlobalTable(nullptr);
        SetScriptNativeCache(nullptr);
    }

    // Writes the player's block followed by an end marker.
    void Save()
    {
        const int out = _open(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        ASSERT_GE(out, 0);
        host.SaveBlock(SavegameOwner::Player, out);
        // Closes the file with an END header that has an empty name and zero length, after the
        // player's block if one was written.
        WriteSavegameBlockHeader(out, "END", "", 0);
        _close(out);
    }
    // Decodes the blocks as the savegame reader does and has the host
    // restore the player from them; "END" when they decoded, else why not.
    std::string Load()
    {
        const std::vector<std::uint8_t> bytes = vls::test::ReadFileBytes(file);
        SavedOwners owners;
        std::string why;
        // On a failed decode the reason is returned in place of "END", so a test comparing against
        // "END" prints why.
        if (!DecodeSavedOwners(bytes.data(), bytes.size(), owners, why))
            return why;
        // Restore runs only when a player block was decoded; with none, the current player is left
        // as it is.
        if (owners.player.block.Present()) {
            EXPECT_EQ(owners.player.block.Name(), "$pc$");
            host.RestoreOwner(SavegameOwner::Player, owners);
        }
        return "END";
    }

    ScopedConfig config;
    FakeMembers members;
    ScriptGlobalTable globals;
    ScriptNativeCache natives;
    // Members are built in declaration order, so the engine is made after the members, globals and
    // natives it uses, and the host after the engine it is built from.
    cKestruneEngine engine{nullptr, nullptr, "", &members};
    cKestruneGameplay* gameplay = nullptr;
    cKestruneEngineSavegameHost host{engine};
    TempDir dir;
    // Needs dir above it, for the same reason of declaration order.
    std::string file = (dir / "save").string();
};

TEST_F(SavegameMembersTest, ThePlayerBlockComesBackIntoThePlayerTheSetupMade)
{
    auto* const saved = new cKestruneCharacter();
    gameplay->playerCharacter = saved;
    saved->displayName = "PC";
    saved->visible = 1;
    saved->speechColor = 0xFF102030;
    saved->SetPathfinderDest(4.0f, -2.0f, 0.0f);
    saved->idleAnimations.Add(IdleAnimation{cString("yawn"), 3});
    saved->model->SetPosition(1.0f, 0.0f, 9.0f);
    Save();

    // The setup function re-creates a player before its block is read.
    delete saved;
    // The fresh character stands in for the one the setup makes; the checks then require that the
    // restore filled this same object rather than putting in a new one, and that it has a
    // controller.
    auto* const fresh = new cKestruneCharacter();
    gameplay->playerCharacter = fresh;
    EXPECT_EQ(Load(), "END");
    ASSERT_EQ(gameplay->playerCharacter, fresh);
    EXPECT_STREQ(fresh->displayName.GetText(), "PC");
    EXPECT_EQ(fresh->visible, 1);
    EXPECT_EQ(fresh->speechColor, 0xFF102030u);
    EXPECT_EQ(fresh->destX, 4.0f);
    EXPECT_EQ(fresh->destZ, -2.0f);
    ASSERT_EQ(fresh->idleAnimations.count, 1);
    EXPECT_STREQ(fresh->idleAnimations.data[0].name.GetText(), "yawn");
    EXPECT_EQ(fresh->model->position[2], 9.0f);
    EXPECT_NE(fresh->controller, nullptr);
}

TEST_F(SavegameMembersTest, AnObjectTheSetupLinkedFromTheCacheStaysWithTheCache)
{
    auto* const saved = new cKestruneCharacter();
    gameplay->playerCharacter = saved;
    saved->linkedObject = new cKestruneMeshSprite();
    saved->linkedObject->parent = saved->model;
    Save();
    delete saved;

    // The cached sprite lives on the stack, so the load must drop the link to it without freeing
    // it; the saved sprite takes its place and is parented to the fresh model.
    cKestruneMeshSprite cachedLantern;
    cachedLantern.cached = 1;
    auto* const fresh = new cKestruneCharacter();
    fresh->linkedObject = &cachedLantern;
    gameplay->playerCharacter = fresh;
    EXPECT_EQ(Load(), "END");
    ASSERT_NE(fresh->linkedObject, nullptr);
    EXPECT_NE(fresh->linkedObject, &cachedLantern) << "the saved linked object replaces it, the cache keeps it";
    EXPECT_EQ(fresh->linkedObject->parent, fresh->model);
}

TEST_F(SavegameMembersTest, WithoutAPlayerNothingIsWrittenAndTheBlockIsPassedOver)
{
    // With no player, only the END header is written, and Load still succeeds.
    Save();
    EXPECT_EQ(Load(), "END");

    gameplay->playerCharacter = new cKestruneCharacter();
    gameplay->playerCharacter->displayName = "PC";
    Save();
    // The file now holds a player block, but no player exists to read it into, so Load must skip
    // the block.
    delete gameplay->playerCharacter;
    gameplay->playerCharacter = nullptr;
    EXPECT_EQ(Load(), "END") << "a setup that made no player skips the block and its nested ones";
}

TEST_F(SavegameMembersTest, ASceneVariableHoldingThePlayerWritesNoSceneCharacter)
{
    cKestruneEngineWorldHost world(engine);
    cKestruneCharacter guard;
    gameplay->playerCharacter = new cKestruneCharacter();
    const int out = _open(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
    ASSERT_GE(out, 0);
    // For the player's handle nothing is written and false comes back; the file offset stays 0. An
    // ordinary character's block is written, which moves the offset past 0.
    EXPECT_FALSE(world.SaveCharacterBlock(gameplay->playerCharacter->Handle(), "pc", out));
    EXPECT_EQ(_tell(out), 0) << "nothing written for the player";
    EXPECT_TRUE(world.SaveCharacterBlock(guard.Handle(), "guard", out));
    EXPECT_GT(_tell(out), 0);
    _close(out);
}

} // namespace
} // namespace vls::test
