#pragma once
// The temporary data of a navigation rebuild: the floor levels a character can stand on at each
// terrain vertex (the ground and the tops of bridges or building floors above it) and the walkable
// pieces each quarter of a terrain rect joins from its corners' levels. Nothing of it outlives the
// rebuild.

#include <cstdint>

#include "foundation/containers/dyn_array.h"

class LevelObject;
struct NavQuad;

// Levels closer than this are one surface: their objects are merged.
constexpr float kFloorMergeDistance = 10.0f;
// Least headroom between two floor levels of one vertex.
constexpr float kFloorHeadroom = 65.0f;
// Largest height difference of a fallback match between neighbouring levels.
constexpr float kFloorFallbackLimit = 20.0f;

struct FloorLevel {
    float height;
    LevelObject* object;      // null for the ground
    LevelObject* objects[4];  // merged into this level; the first is object itself when there is one
    int32_t number;           // vertex number of the network, -1 when unused
    uint8_t useCount;         // pieces using the level
    uint8_t objectCount;
};

struct FloorList {
    enum : int32_t { kGroundAdded = 1, kObjectsAdded = 2 };

    DynArray<FloorLevel> levels;  // ascending by TerrainVertex::CompareFloors
    int32_t listFlags = 0;
};

struct WalkPiece {
    int32_t floorNumbers[4];  // of the corner levels c0..c3
    uint8_t floorIndices[4];  // of the corner levels in their vertices' lists
    int32_t number;
    WalkPiece* linkLowX;
    WalkPiece* linkLowZ;
    WalkPiece* linkHighX;
    WalkPiece* linkHighZ;
    uint8_t reached;       // set by the navigation map's walk
    NavQuad* quad;         // the navigation map's quad for the piece
    LevelObject* carrier;  // object of the c0 level; null for ground
};

struct BlockedRange {
    float low, high;
};

// A rect's pieces and blocked height ranges, per quarter.
struct RectPieces {
    DynArray<WalkPiece> pieces[4];
    DynArray<BlockedRange> blocked[4];
};
