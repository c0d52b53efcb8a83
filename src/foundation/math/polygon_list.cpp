/*
 * Walks count-prefixed polygon records under one shared bounds test, so that each function steps
 * over a record only once it is known to fit.
 */
#include "foundation/math/polygon_list.h"

const uint32_t* PolygonListAdvance(std::span<const uint32_t> faces, uint32_t n) {
    size_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // at is already below the size here, so the subtraction cannot wrap, whereas at + 1 +
        // faces[at] could with a 32-bit size_t.
        if (at >= faces.size() || faces[at] > faces.size() - at - 1) return nullptr;
        at += size_t{1} + faces[at];
    }
    return faces.data() + at;
}

size_t PolygonListIndexCount(std::span<const uint32_t> faces, uint32_t n) {
    size_t count = 0;
    size_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (at >= faces.size() || faces[at] > faces.size() - at - 1) break;
        const uint32_t k = faces[at];
        // A face of 0 or 1 vertices must not take indices away from the others' share.
        if (k > 2) count += size_t{3} * (k - 2);
        at += size_t{1} + k;
    }
    return count;
}
