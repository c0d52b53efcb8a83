#pragma once
// What the emitters copied from one loaded emitter share, read-only: six key-frame tracks over a
// particle's life or the generator's period, the blend and culling states, an optional constant
// acceleration, and three numbers derived once the emitter's lines are read (the generator's
// period, the particles' life and the ring's capacity).
//
// The lines of a particle definition file are a key followed by pairs of a label token, which is
// skipped, and a value:
//   genblend  S src  S dst              blend factors, hexadecimal, as the GL numbers 0, 1, 300..308
//   genaccel  S x  S z  S y             constant acceleration (note the order)
//   alpha     S time  S flags  S value  opacity 0..255 at a time in milliseconds (flags unused, hex)
//   color     S time  S flags  S rgb    colour, hexadecimal 0xRRGGBB
//   radius    S time  S flags  S r      half the particle's edge
//   flow      S time  S flags  S rate   particles per second
//   angle     S time  S flags  S lo S hi  half-angles of the emission cone, degrees
//   initvel   S time  S flags  S lo S hi  start speeds, units per second
// A value that does not parse is 0; unknown keys are ignored.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math/vector.h"
#include "fx/particles/particle_track.h"

struct ParticleDefinition {
    static constexpr int32_t kMinCapacity = 10;
    static constexpr int32_t kMaxCapacity = 200;

    // One key line (tokens[0] is the key; "generator" is the loader's). Problems are logged with the
    // file and line and the line or key is left out.
    void ReadLine(const std::vector<std::string>& tokens, const char* path, int line);
    // Once the emitter's lines are read: the default blending, the generator's period, the
    // particles' life and the ring's capacity.
    void Complete();

    uint32_t blendKey = 0;  // as cachedStateKey: bit 31 blending, 20..23 source, 16..19 destination, bit 1 no culling
    ParticleTrack alpha;    // x = y = opacity 0..255
    ParticleTrack colour;   // red, green, blue 0..255
    ParticleTrack radius;   // x
    ParticleTrack flow;     // x: particles per second
    ParticleTrack angle;    // x, y: smallest and largest cone half-angle, degrees
    ParticleTrack initvel;  // x, y: smallest and largest start speed
    Vec3 acceleration = {0.0f, 0.0f, 0.0f};
    uint8_t hasAcceleration = 0;
    int32_t generatorPeriod = 0;  // milliseconds
    int32_t particleLife = 0;     // milliseconds
    int32_t capacity = 0;         // ring slots of every emitter using the definition
};

// A blend factor as the file writes it (GL's numbers) as the Direct3D number stored in the key;
// other values are taken as Direct3D numbers already.
uint32_t ParticleBlendFactor(uint32_t fileValue);
