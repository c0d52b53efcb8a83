#pragma once
// The frame textures of the demo effects: the rune ring of data\fx\demo\ring.rect and the smoke of
// data\fx\demo\smoke.trail.

// Writes ring0.tga .. ring3.tga and smoke0.tga, smoke1.tga into folder; false when one cannot be
// written (named on standard error).
bool WriteEffectFrames(const char* folder);
