#pragma once
// The grid of background tiles over the screen. Placeholder: Resize has no grid to size yet.

class Screen {
public:
    // Sizes the grid to the device after a window resize or a display-mode change.
    void Resize();
};

extern Screen screen;
