#pragma once
// datatool trn shot TRN OUT [--size W H]: draws a location as the game shows it and writes the
// picture. The GL device opens a hidden W x H window (800 x 600 unless given; under
// SDL_VIDEODRIVER=offscreen when no video driver is named), the location is loaded with the default
// terrain libraries and seen through its own camera; two frames of visibility, the water reflection
// when water shows, the location and its overlay are drawn, and the second frame goes to OUT (a host
// path) as an uncompressed 32-bit TGA: type 2, descriptor 0x28 (top row first), pixels blue, green,
// red, alpha. Exit 2 when the location cannot be loaded, 1 when the device cannot start or OUT cannot
// be written, 64 on a usage error.

#include "datatool.h"

// context.args holds the arguments after "shot": TRN OUT [--size W H].
int TrnShot(DatatoolContext& context);

// datatool trn map TRN OUT [--pixels N]: the location's map picture as the editor exports it, the
// ground, its vertex colours and the placed models seen from above at N pixels per cell (8 unless
// given, 1 .. 64) on a power-of-two texture, written to OUT (a host path) as a TGA. Exit codes as
// for shot.
constexpr int kMaxMapPixelsPerCell = 64;
// context.args holds the arguments after "map".
int TrnMap(DatatoolContext& context);
