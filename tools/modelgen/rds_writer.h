#pragma once
// The program's own texture format, RDS, with a whole mip chain: the texture quality setting drops
// the largest levels of such a file when it loads, which a TGA (one level) cannot offer.

#include <cstdint>
#include <string>
#include <vector>

// A 32-bit ARGB RDS file of width x height texels (powers of two, rows top first) with every level
// down to 1 x 1, each made by averaging 2 x 2 texels of the level above (alpha included).
std::string WriteRds32WithMips(int width, int height, const std::vector<uint32_t>& texels);
