#pragma once
// Polygon lists as imported meshes store them: each polygon is a 32-bit vertex count followed by
// that many 32-bit vertex indices. Both helpers stay inside the list they are given, whatever the
// counts say.

#include <cstddef>
#include <cstdint>
#include <span>

// Record n of the list (records 0 .. n - 1 skipped), or null when the list holds fewer than n whole
// records. With n equal to the number of records the result is the end of the list.
const uint32_t* PolygonListAdvance(std::span<const uint32_t> list, uint32_t n);

// The number of indices that the fan triangulation of the first n records needs: 3 per triangle, a
// polygon of k vertices giving k - 2 triangles and one of fewer than 3 vertices none. Counting stops
// at a record that does not fit in the list.
size_t PolygonListIndexCount(std::span<const uint32_t> list, uint32_t n);
