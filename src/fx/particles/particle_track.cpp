/*
 * Fills key tracks and samples them. AddKey keeps the times strictly rising, and Evaluate depends
 * on that for its binary search and for a nonzero gap to divide by.
 */
#include "fx/particles/particle_track.h"

#include <cstdint>

#include "foundation/containers/binary_search.h"

bool ParticleTrack::AddKey(int32_t time, const Vec3& value) {
    if (numNodes >= maxNodes) return false;
    if (numNodes > 0 && time <= keys[lastIndex].time) {
        // INT32_MAX has no successor, so the + 1 below would overflow.
        if (keys[lastIndex].time == INT32_MAX) return false;
        time = keys[lastIndex].time + 1;
    }
    keys[numNodes] = {time, value};
    lastIndex = numNodes++;
    return true;
}

Vec3 ParticleTrack::Evaluate(int32_t time) const {
    if (numNodes == 0) return {0.0f, 0.0f, 0.0f};
    if (time <= keys[0].time) return keys[0].value;
    if (time >= keys[lastIndex].time) return keys[lastIndex].value;
    int32_t index = 0;
    // A miss leaves index at the first later key; the range checks above keep it at 1 or more.
    if (BinarySearch(keys, numNodes, time, [](int32_t t, const ParticleKey& key) { return t < key.time ? -1 : t > key.time; },
                     &index))
        return keys[index].value;
    // Between keys[index - 1] and keys[index]; the difference of two times may not fit 32 bits.
    const ParticleKey& a = keys[index - 1];
    const ParticleKey& b = keys[index];
    // Keys at 100 and 300 read at 150 give 50 / 200 = 0.25.
    const float f = static_cast<float>(static_cast<double>(int64_t{time} - a.time) / static_cast<double>(int64_t{b.time} - a.time));
    return {a.value.x + f * (b.value.x - a.value.x), a.value.y + f * (b.value.y - a.value.y),
            a.value.z + f * (b.value.z - a.value.z)};
}
