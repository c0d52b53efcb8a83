#pragma once
// The grid of background tiles over the screen. Placeholder until the background's tiles land:
// start-up sizes it, shutdown frees it, Resize has no grid to size yet.

class Screen {
public:
    // False when the grid cannot be made.
    bool Init(int tileWidth, int tileHeight);
    void Free();
    // Sizes the grid to the device after a window resize or a display-mode change.
    void Resize();

    int tileWidth = 0;
    int tileHeight = 0;
};

extern Screen screen;
