#pragma once
// One key-frame track of a particle definition: up to twelve keys at strictly increasing times in
// milliseconds, each with three values, read with linear interpolation between keys and the
// nearest key's value outside them.

#include <cstdint>

#include "foundation/math/vector.h"

struct ParticleKey {
    int32_t time;  // milliseconds
    Vec3 value;
};

struct ParticleTrack {
    static constexpr int32_t maxNodes = 12;

    // Appends a key; a time not after the last key's is raised to the last key's time + 1. False,
    // with nothing stored, when the track is full or no later time exists.
    bool AddKey(int32_t time, const Vec3& value);
    // 0 without keys; the first or last key's value before or after them.
    Vec3 Evaluate(int32_t time) const;
    float EvaluateScalar(int32_t time) const { return Evaluate(time).x; }
    // The last key's time, or 0 without keys.
    int32_t LastTime() const { return numNodes > 0 ? keys[lastIndex].time : 0; }

    int32_t numNodes = 0;
    int32_t lastIndex = 0;  // numNodes - 1 after the first key
    ParticleKey keys[maxNodes] = {};
};
