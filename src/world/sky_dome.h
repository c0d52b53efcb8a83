#pragma once
// Stand-in for the sky dome until it lands: the built flag the location sets.

#include <cstdint>

class SkyDome {
public:
    // Sets built; a built dome builds its layers (it has none yet).
    void Build() { built = 1; }

    uint8_t built = 0;
};
