#pragma once
// The scripts' snowfall: flakes appear at a height above the ground the screen shows, drift, settle
// on a fixed ground height, fade there and die. The scripts create it and call Update and Render from
// their own frame hooks; it belongs to no location. A fixed ring of flakes and the shared vertex
// buffer mean nothing is allocated while it snows.

#include <cstdint>

#include "foundation/math/vector.h"

struct Texture;

// a + n (b - a) / 32767 for a random whole n in 0 .. 32767.
float RandomRange(float a, float b);

class Snow {
public:
    static constexpr int kMaxFlakes = 990;
    static constexpr int kFadeStep = 8;

    struct Flake {
        uint8_t alive = 0;
        Vec3 position = {0.0f, 0.0f, 0.0f};
        // Added once per update; after landing y is 0 and z holds the fade (alpha 255 down to 0).
        Vec3 velocity = {0.0f, 0.0f, 0.0f};
        float speed = 0.0f;
    };

    // Takes the flake texture and sets the defaults.
    void Init();
    // Gives the flake texture back.
    void Release();
    void Start(float frequency, float height, float ground, float speedMin, float speedMax, float size);
    // Moves, lands, fades and kills flakes once per call, then spawns the flakes due by game time.
    void Update();
    // The alive flakes as camera-facing squares, in one strip.
    void Render();

    Texture* texture = nullptr;
    double startTime = 0.0;
    double spawnClock = 0.0;  // seconds of snowfall spawned since startTime
    float frequency = 1.0f;   // flakes per second of game time
    float height = 0.0f, ground = 0.0f, speedMin = 0.0f, speedMax = 0.0f;
    float size = 0.5f;  // half the side of a flake's square
    int32_t alive = 0;
    int32_t head = 0;  // next slot to spawn into
    Flake flakes[kMaxFlakes];
};
