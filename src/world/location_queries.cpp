/*
 * Answers position queries on a location with fixed results: no cell, no terrain rectangle, no
 * vertex, and ground height and kind 0. Only the terrain height can vary, because it comes from a
 * callable held by the location.
 */
#include "world/location.h"

int32_t Location::CellAt(float /*x*/, float /*z*/, int32_t& column, int32_t& row) const {
    // Both outputs are set even on a miss, so a caller never reads them uninitialised.
    column = row = -1;
    return -1;
}

TerrainRect* Location::TerrainRectAt(float /*x*/, float /*z*/) const { return nullptr; }

float Location::TerrainHeightAt(float x, float z) const { return terrainHeightAnswer ? terrainHeightAnswer(x, z) : 0.0f; }

float Location::GroundHeightAt(float /*x*/, float /*z*/) const { return 0.0f; }

int32_t Location::GroundKindAt(float /*x*/, float /*y*/, float /*z*/) const { return 0; }

void Location::AssignWaterBodies() {}

TerrainVertex* Location::VertexNear(float /*x*/, float /*z*/) const { return nullptr; }

bool Location::VertexIndexAt(float /*x*/, float /*z*/, int32_t& column, int32_t& row) const {
    column = row = -1;
    return false;
}

void Location::SnapToVertexGrid(float& /*x*/, float& /*z*/) const {}
