#pragma once

class cKestruneScene;
class ScriptValue;
struct SavedCharacter;

// The characters a scene owns: restored from a savegame into the scene and
// the script variable that names them, and freed with the scene.

// A character without a variable to hold it is passed over.
void RestoreSceneCharacter(cKestruneScene& scene, ScriptValue* variable, const SavedCharacter& saved);
void DeleteSceneCharacters(cKestruneScene& scene);
