#pragma once
// The navigation file beside a location file (extension "area"): the network's triangles and
// vertices, the quads of every cell and the quads carried by level objects, little-endian, without
// a header. The cell count is not stored: it is the reading map's grid.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math/vector.h"

class Stream;

struct NavFileTriangle {
    int32_t corners[3];
    float edgeCosts[3];
    int32_t neighbours[3];  // -1 none
    int32_t groundType;
    int32_t exclusionFlags;
    int32_t passageFlags;
    uint8_t blocked;
};

struct NavFileQuad {
    int32_t triangleA, triangleB;
    uint8_t lowX, lowZ;  // index in the neighbour cell, 255 none
};

struct NavFileCarrier {
    int32_t objectId;
    std::vector<int32_t> packedIds;  // as written, from the record's last quad to its first
};

struct NavFileData {
    int32_t walkableCount = 0;
    std::vector<NavFileTriangle> triangles;
    std::vector<Vec3> vertices;
    std::vector<int16_t> indexPairs;
    std::vector<std::vector<NavFileQuad>> cells;  // grid order; cells past the file's end are empty
    std::vector<NavFileCarrier> carriers;
};

// Reads and checks the file's bytes for a grid of cellCount cells: counts must fit the bytes left,
// corners must name vertices and quads triangles. False with error set otherwise.
bool ParseNavigationFile(const uint8_t* bytes, size_t size, int32_t cellCount, NavFileData& out, std::string& error);
// The same from a game or host path; error names what failed (not the path).
bool LoadNavigationFile(const char* fileName, int32_t cellCount, NavFileData& out, std::string& error, bool* opened);
