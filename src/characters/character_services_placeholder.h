#pragma once
// Stand-ins for the character services that start-up and shutdown call until the characters
// subsystem lands.

#include <cstdint>

class ParconCursor;

// Frees the effect attachments of the stun effect.
void ClearStunEffects();
// Stand-in until actor status effects land: config.txt's "stunFx" list (the items after the cursor).
void LoadStunEffects(ParconCursor& cursor);
// Stand-in until actor speech lands: the folder of the talking heads; null clears it.
void SetHeadSpeaksDir(const char* folder);

// The AI behaviour profiles. Stand-in until they land: the table file is not read.
class AiProfileTable {
public:
    static void Load(const char* path);
};
// Packs the first characters of the text into a four-character tag and makes it the hero tag.
uint32_t SetHeroTagFromString(const char* text, int length);

class Building;
class GameObject;

// The building (a group of kind bit 0x800) whose part the hero stands on, with that part's level
// number and flags; null for none. Stand-in until characters track their ground object: none.
Building* HeroBuildingQuery(GameObject* hero, int32_t* level, int32_t* flags);
