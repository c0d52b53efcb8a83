#pragma once
// What the demo's skeletal models share in writing the program's skeleton, mesh and animation text
// files and their .box files.

#include <cstdint>
#include <initializer_list>
#include <string>

// A number as the text files write it ("%.6g").
std::string TextNumber(float value);

// The .box format: a box count and an unused 4-byte value, then per box six little-endian floats
// (minimum x, y, z, then maximum x, y, z).
void AppendBoxHeader(std::string& out, int32_t count);
void AppendBox(std::string& out, std::initializer_list<float> minThenMax);

// The faces of a closed tube mesh: rings of sides vertices (ring r, side s is vertex r * sides + s),
// two triangles per quad between neighbouring rings, and a fan to the tail cap vertex before the
// first ring and to the head cap vertex after the last.
void AppendTubeFaces(std::string& out, int rings, int sides, int tailCap, int headCap);
