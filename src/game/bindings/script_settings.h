#pragma once
// The settings, high-score and mini-game functions of the game's script globals: the localisation
// ident, the game switches the scripts keep, the three-entry high-score files and the file of the
// available mini games. Registered by the game's table (script_bindings.cpp).
//
// High-score file: three little-endian 32-bit entries, best first; an entry is a signed integer
// (AddHighScore, AddHighScore2 with the first value in bits 16-31 and the second in bits 0-15) or a
// float (AddHighScoreFloat); an empty entry is -1 or -1.0. A shorter file holds the entries its size
// allows. Mini-game file "mg_av" in the saved-games folder: one byte per game 1 .. 5, 0 for not
// available. Both are written whole through a temporary file, and only where scripts may write.

#include <cstdint>

struct lua_State;

// The item-mode word: bit 0 is the repair mode (RepairMode sets the whole word), the other bits
// belong to the item screens. While it is not 0 the camera leaves part of its mouse steering.
extern uint32_t repairMode;
// Switches the scripts set and read (GCEditor, GCFullStart, GCFullBalance); the start screens read
// them too.
extern uint8_t gcEditor;
extern uint8_t gcFullStart;
extern uint8_t gcFullBalance;
// In developer mode, while neither a full start nor a full balance is asked for, the users list has a
// developer's entry besides the profiles.
bool DeveloperUserEntryShown();
// The scripts' own difficulty number (Difficulty) and autosave switch (AutoSave); the game's
// difficulty setting is another value.
extern int32_t scriptDifficulty;
extern uint8_t scriptAutoSave;
// The number kept with the localisation ident (SetIdent, GetIdent); the ident text is localIdent.
extern int32_t localIdentNumber;

// Compares two packed score pairs: the larger difference of first minus second wins, on equal
// differences the larger first value. Positive when a beats b.
int32_t CompareScorePair(uint32_t a, uint32_t b);

int ScriptGetIdent(lua_State* L);
int ScriptSetIdent(lua_State* L);
int ScriptGCDemo(lua_State* L);
int ScriptGCEditor(lua_State* L);
int ScriptGCFullStart(lua_State* L);
int ScriptGCFullBalance(lua_State* L);
int ScriptSetBeginTrn(lua_State* L);
int ScriptRepairMode(lua_State* L);
int ScriptDifficulty(lua_State* L);
int ScriptAutoSave(lua_State* L);
int ScriptAddHighScore(lua_State* L);
int ScriptAddHighScore2(lua_State* L);
int ScriptAddHighScoreFloat(lua_State* L);
int ScriptGetHighScores(lua_State* L);
int ScriptGetHighScoresFloat(lua_State* L);
int ScriptSetMiniGameAvailable(lua_State* L);
int ScriptGetMiniGamesAvailable(lua_State* L);
