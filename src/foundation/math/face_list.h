#pragma once
// Face lists as meshes store them: each face is a 32-bit vertex count followed by that many 32-bit
// vertex indices. Both helpers stay inside the list they are given, whatever the counts say.

#include <cstddef>
#include <cstdint>
#include <span>

// Face n of the list, or null when the list holds fewer than n whole faces. With n equal to the
// number of faces the result is the end of the list.
const uint32_t* SkipFaces(std::span<const uint32_t> faces, uint32_t n);

// The number of indices that the fan triangulation of the first n faces needs: 3 per triangle, a
// face of k vertices giving k - 2 triangles and one of fewer than 3 vertices none. Counting stops
// at a face that does not fit in the list.
size_t CountFanIndices(std::span<const uint32_t> faces, uint32_t n);
