#pragma once
// Stand-in for the movie player until the sound and video subsystem lands: no movie opens, so a
// movie request returns at once.

#include <cstdint>

struct BackBufferDC;

class MoviePlayer {
public:
    MoviePlayer() = default;
    ~MoviePlayer() { Close(); }
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    bool Open(const char* fileName);
    // A negative width or height means the movie's own.
    bool Start(BackBufferDC* context, void* sound, int x, int y, int width, int height, int volumeOffset);
    // False at the end of the movie.
    bool DrawNextFrame(BackBufferDC* context);
    void Stop();
    void Close();
};

// The movie that plays, or null.
extern MoviePlayer* currentMovie;
