/*
 * Fills the shared quad index table; the last quad, 16383, ends at vertex 65535, the largest
 * 16-bit index.
 */
#include "world/location/quad_index.h"

uint16_t quadIndexTable[kQuadIndexCount];

void BuildQuadIndexTable() {
    static constexpr uint16_t kPattern[6] = {2, 1, 0, 3, 2, 0};
    for (int quad = 0; quad < kQuadIndexQuads; ++quad)
        for (int i = 0; i < 6; ++i) quadIndexTable[quad * 6 + i] = static_cast<uint16_t>(quad * 4 + kPattern[i]);
}
