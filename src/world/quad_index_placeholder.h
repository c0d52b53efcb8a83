#pragma once
// Stand-in until the terrain lands: the shared index table of terrain quads.

// Fills the shared 16-bit index table of 16384 terrain quads.
void BuildQuadIndexTable();
