#pragma once
// Drawing between frames: the loading screen (a full-screen text window from a bitmap description,
// shown for a number of frames with an optional script drawing function), the progress bar while a
// location loads, and full-screen movies, skippable by any key or mouse button.

#include <cstdint>

class SoundDevice;
class TextWindow;

struct ProgressBar {
    float framePosition[3] = {};  // outer rectangle
    float innerPosition[3] = {};  // the inner one is 2 pixels smaller in each direction
    float fillPosition[3] = {};
    float frameWidth = 0, frameHeight = 0;
    float fillWidth = 0, fillHeight = 0;  // the filled part at progress 1
    uint32_t frameColour = 0, innerColour = 0, fillColour = 0;
    float drawnProgress = 0;  // progress shown by the last drawing
    float progress = 0;       // 0 .. 1
    float step = 0;           // least advance worth a new drawing

    // A bar at (x, y) of width x height in the colour, its filled part inset by 2 pixels, on a
    // background of the colour darkened to 0.6; redrawn for each pixel of advance.
    void Init(float x, float y, float width, float height, uint32_t colour);
};

// Draws and presents the bar (behind it the window, when given) once progress has advanced by at
// least step since the last drawing.
void DrawProgressBar(ProgressBar& bar, TextWindow* window);
// Shows frames black frames with the description's window and the script function on top; false
// only when the description cannot be loaded and failIfMissing is set.
bool ShowLoadingScreen(const char* description, int frames, const char* scriptFunction, bool failIfMissing);
// Plays the movie in that rectangle of the screen until it ends or is skipped, holding the front
// surface's context meanwhile (nothing is played when it is taken); silent without a sound device.
void PlayMovie(const char* fileName, SoundDevice* sound, int left, int top, int right, int bottom);
