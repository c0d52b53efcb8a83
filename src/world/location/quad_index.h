#pragma once
// The shared index table that draws runs of terrain quads (four vertices each) from one vertex
// buffer as a triangle list.

#include <cstdint>

constexpr int kQuadIndexQuads = 16384;
constexpr int kQuadIndexCount = kQuadIndexQuads * 6;

// Quad k uses vertices 4k .. 4k + 3 with the terrain's quad winding 2 1 0, 3 2 0.
extern uint16_t quadIndexTable[kQuadIndexCount];

// Fills quadIndexTable; the program start runs it once.
void BuildQuadIndexTable();
