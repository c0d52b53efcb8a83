#pragma once
// Stand-in for the location's cached lighting switch until the location's lighting lands: it keeps
// the state the callers set and answers the previous one, without touching the device.

inline bool cachedLightingState = true;

// Sets the lighting state; answers the state before.
inline bool SetLightingCached(bool on) {
    const bool previous = cachedLightingState;
    cachedLightingState = on;
    return previous;
}
