#pragma once

#include <string>

class cKestruneEngine;

// What the player can see and act on, in one line of tab-separated
// "key=value" fields: the room and its view, the player's place, controller
// and walk target, the item in hand and the state word, the inventory, the
// messenger, the dialogue and whether the menu is open or may open. A driver
// compares two games by these lines, so each field is read from the object
// that keeps it and written exactly (positions to the last bit of a float).
std::string PlayDigest(const cKestruneEngine& engine);

// Takes VEILSTRAND_DIGEST out of the environment (a program started from
// this one does not write there too). When it names a file, the engine
// appends "<step>\t<digest>" to it at the end of every step of its input
// script, just before the step is acknowledged.
void StartPlayDigest();
