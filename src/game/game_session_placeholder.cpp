#include "game/game_session_placeholder.h"

GameSession gameSession;
