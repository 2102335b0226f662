/*
 * Builds a character from its saved blocks, puts its handle into the script variable and adds it
 * to the scene's list, which owns it until DeleteSceneCharacters frees every entry.
 */
#include "engine/world/scene_characters.h"

#include "engine/script/script_value.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_scene.h"

#include <cstdint>

void RestoreSceneCharacter(cKestruneScene& scene, ScriptValue* variable, const SavedCharacter& saved)
{
    if (!variable)
        return;
    auto* const character = new cKestruneCharacter();
    character->Restore(saved, true);
    variable->object = character->Handle();
    scene.characters.Add(character);
}

void DeleteSceneCharacters(cKestruneScene& scene)
{
    for (std::int32_t i = 0; i < scene.characters.count; ++i)
        delete scene.characters.data[i];
    scene.characters.count = 0;
}
