#pragma once
// The ring mesh of the shock wave and the tube: columns of two vertices around the local vertical
// axis, the first edge (even vertices) at height 0 and the second edge (odd vertices) at a height
// of its own, two triangles between neighbouring columns. The last column repeats the first at a
// full turn, so the texture seam has vertices of its own and the index list needs no wrap.
//
// It is built once per loaded file; running effects copy it. Only a host that knows the eye asks
// for the triangles back to front; everyone else draws them in the order they were built.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math/matrix.h"
#include "models/mesh/sub_mesh.h"

class ParconCursor;
struct TextureFrames;

// 2d + 2 vertices must fit the 16-bit indices and the shared vertex buffer.
constexpr int kMaxRingDivisions = 32766;

// "divisions N", N read as a float and truncated toward zero. A count the ring cannot take is
// refused with a log line naming the file and line, and gives -1.
int ReadRingDivisions(ParconCursor& key);
// Whether a ring of that many divisions can be built; 0 (the key never given) is logged as missing
// from the file.
bool RingDivisionsGiven(int divisions, const std::string& fileName);

// How one draw looks: the texture frame, the faces, the blending and the vertex colours. Alphas of
// 0 or more replace the colour's alpha byte (their low 8 bits) on their edge.
struct RingStyle {
    const TextureFrames* frames = nullptr;
    int frameIndex = 0;
    bool twosided = true;
    bool additive = false;
    uint32_t colour = 0;
    int firstAlpha = -1;
    int secondAlpha = -1;
    float firstV = 1.0f;
    float secondV = 0.0f;
};

class EffectRing {
public:
    static bool Usable(int divisions) { return divisions >= 1 && divisions <= kMaxRingDivisions; }

    // 0 without a mesh.
    int Divisions() const { return u.empty() ? 0 : static_cast<int>(u.size()) - 1; }
    bool Empty() const { return indices.empty(); }

    // The whole mesh for d divisions: indices, positions, u and sort triangles. A count that is not
    // usable leaves no mesh and gives false.
    bool Build(int divisions, float firstRadius, float secondRadius, float height, int repeats);
    void Clear();
    // Every column again at these radii; the sort triangles keep their centres.
    void SetPositions(float firstRadius, float secondRadius, float height);
    // u of column j = (j x repeats) / d, the product in whole numbers.
    void BuildTextureU(int repeats);
    // Each sort triangle from the index list as it stands (it may have been sorted).
    void InitSortTriangles();
    void ScrollU(float amount);
    // The other's positions, index list and sort triangles as they stand; u made afresh.
    void CopyMesh(const EffectRing& other, int repeats);
    // Back to front for an eye in world space, the ring placed by world; the index list is rewritten
    // in that order. A singular rotation sorts in the untransformed frame.
    void SortForEye(const Mat34& world, const Vec3& eye);
    // One indexed draw through the shared vertex buffer, placed by orientation and position. Nothing
    // without a mesh; the states are set around the draw even when the buffer has no room.
    void Render(const Mat3& orientation, const Vec3& position, const RingStyle& style) const;

    std::vector<Vec3> positions;                // 2 (d + 1)
    std::vector<uint16_t> indices;              // 6 d
    std::vector<float> u;                       // d + 1
    std::vector<SortedTriangle> sortTriangles;  // 2 d, one per triangle of the index list
};
