/*
 * The playing calls all answer false at once; Close alone changes state, clearing currentMovie
 * when it points to this player.
 */
#include "sound/movie_player_placeholder.h"

MoviePlayer* currentMovie = nullptr;

bool MoviePlayer::Open(const char*) { return false; }
bool MoviePlayer::Start(BackBufferDC*, void*, int, int, int, int, int) { return false; }
bool MoviePlayer::DrawNextFrame(BackBufferDC*) { return false; }
void MoviePlayer::Stop() {}
void MoviePlayer::Close() {
    if (currentMovie == this) currentMovie = nullptr;
}
