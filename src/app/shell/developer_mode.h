#pragma once
// The developer flag, set by the "-editor" switch: while it is set, the location editor runs with its
// displays and property panel, and content that cannot be found is noted in files of the user's data
// folder ("model_missing.txt").
//
// Beside it the game-mode byte: set when a location is reached the game's way (GameSession::
// LoadLocation: a game begun, the hero choice, a portal) or a saved game is loaded, and cleared when
// the session is back without a game (GameSession::ReleaseLocations). A game runs while it is set and
// a current location exists (GameSession::GameRuns). In developer mode a location loaded by a designer
// (the console's TerrainLoad, the editor's reload) is no game's: the editor is on there, the day clock
// stands still and the game-flow events wait; a game is played as without the switch.

#include <cstdint>

extern uint8_t developerMode;
extern uint8_t gameMode;
