#pragma once
// The game's own group of script globals (297 names, registered after the script host's), and the
// call-outs through which the rest of the program calls script globals the game's scripts define.

#include <string>

// Registers the game's script functions as globals of scriptState, in one table's order. Start-up
// calls it once, after the sound manager and before the session, _main.lua and the GUI manager.
void RegisterScriptFunctions();

// The call-outs. Each calls its script global when it is a function; a script error inside stops the
// game for the script error (the console's state 2) and goes no further than here. A missing global
// calls nothing and changes nothing.
//
// "MouseText" with the text, the line shown at the mouse; nothing for a null text.
void ShowMouseText(const char* text);
// "HudClear", after a location change made the new location current.
void CallHudClear();
// Captures the screen for a save thumbnail first, then calls "MenuInWork" with 1 (withOne) or nil.
void CallMenuInWork(bool withOne);
// "ShowFps" with 1 (on) or nil.
void CallShowFps(bool on);

// The folder named by the script global "gc_savedGamesDir", accepted only as a folder inside the
// user's data folder; the empty string otherwise (also when the global is no string).
std::string GetSavedGamesDir();
