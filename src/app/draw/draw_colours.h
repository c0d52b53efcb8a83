#pragma once
// Process-wide colours of drawing, as ARGB words.

#include <cstdint>

// Written into the vertices of skeletal models when it is neither 0 nor 0xFFFFFFFF (none); objects
// set it around their drawing and put 0xFFFFFFFF back.
extern uint32_t vertexColour;
// The colour last given to the device's ambient light by the scripts.
extern uint32_t ambientColour;

// A colour channel from 0 .. 1 (below 0 and NaN give 0, above 1 gives 1) as a byte, truncated.
uint32_t ColourChannel(double value);
