#pragma once
// The game's own second group of script functions, registered by start-up once the game services
// are up. So far it holds ScreenShot; the rest of the group comes with game flow.

// Registers the game's script functions as globals of scriptState.
void RegisterScriptFunctions();
