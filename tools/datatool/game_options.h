#pragma once
// The options every game-rules subcommand shares:
//   --config PATH  applies the game-rule keys of a config.txt in file order ("items", "spells",
//                  "combParams", "steps", "scaleLength", "lowCaseAfterPrefix", "fightDistFactor",
//                  "fightDistFactor2", "fightSpellDistFactor2"); other keys are ignored;
//   --lang LANG    loads the string tables of the language as "datatool strings" does, then the
//                  magic texts; without it every key is missing;
//   --seed N       seeds the random generator (default 1), with no random table loaded.
// Numbers are decimal or "0x" hex.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "datatool.h"

struct GameOptions {
    std::string config;
    std::string lang;
    uint32_t seed = 1;
};

// A decimal or "0x" hex number that fits in 32 bits; false for anything else.
bool ParseOptionNumber(const std::string& text, uint32_t& value);

// Takes the shared options out of args (the rest stay, in order). False, with the reason in error,
// for a missing or non-numeric value.
bool TakeGameOptions(std::vector<std::string>& args, GameOptions& options, std::string& error);

// Applies the options (the data roots must be in place). False, with the reason in error, when the
// config file cannot be opened or read. Undo with ResetGameOptions. An item or magic table the config
// names that gives no entry adds the line "\"FILE\": 0 entries" to notes, when given.
bool ApplyGameOptions(const GameOptions& options, std::string& error, std::string* notes = nullptr);
// Each line of the notes, after the prefix.
void WriteGameOptionNotes(std::ostream& out, const char* prefix, const std::string& notes);
// Drops the loaded strings and the item generator the config built (call it inside the render scope).
void ResetGameOptions();
