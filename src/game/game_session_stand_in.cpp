/*
 * Provides the global session object that the display-mode code calls.
 */
#include "game/game_session_stand_in.h"

GameSession gameSession;
