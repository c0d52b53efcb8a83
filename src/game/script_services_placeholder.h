#pragma once
// Stand-in for a service of game flow and scripting that start-up calls until it lands: the game's
// own second group of script functions.

// Registers the game's script functions as globals.
void RegisterScriptFunctions();
