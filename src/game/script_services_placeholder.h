#pragma once
// The game's own second group of script functions, registered by start-up once the game services
// are up. So far it holds ScreenShot; the rest of the group comes with game flow.

// Registers the game's script functions as globals of scriptState.
void RegisterScriptFunctions();

// Hands the text to the script global "MouseText", the line shown at the mouse; nothing for a null
// text or without that global. A failed call stops the game for the script error.
void ShowMouseText(const char* text);

// The editor's menu: calls the script global "MenuInWork" with 1 (withOne) or nil. Stand-in until
// the editor's script bindings land.
void CallMenuInWork(bool withOne);
