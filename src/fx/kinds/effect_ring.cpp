/*
 * Checks a ring's division count, builds its vertex columns and triangles, and draws them. Build
 * sizes the arrays, fills the index list, then positions and u, and makes the sort triangles last
 * because they are computed from both indices and positions. The size of u carries the division
 * count for the other methods. Sorting rewrites the index list in place, and Render submits that
 * list as it then stands.
 */
#include "fx/kinds/effect_ring.h"

#include <algorithm>
#include <cstring>

#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/effect_colour.h"
#include "fx/core/texture_frames.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

namespace {

// A negative alpha keeps the colour as given; otherwise the top byte is replaced, so alpha 128
// turns 0xFF336699 into 0x80336699.
uint32_t WithAlpha(uint32_t colour, int alpha) {
    if (alpha < 0) return colour;
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) & 0xFFu) << 24;
}

}  // namespace

int ReadRingDivisions(ParconCursor& key) {
    const float value = key.NextFloat(true, 0.0f);
    // The range is tested on the float, before the cast, so a huge value or a NaN never reaches
    // the conversion to int. 12.9 gives 12, 32766.5 still gives 32766, and 0.5 is refused.
    if (value >= 1.0f && value < static_cast<float>(kMaxRingDivisions + 1)) return static_cast<int>(value);
    const char* file = key.list && key.list->sourceFile ? key.list->sourceFile : "?";
    debugLog->Printf("%s, line %d: \"divisions\" %g is outside 1 .. %d; the ring is not drawn\n", file,
                     key.list ? key.list->line : 0, static_cast<double>(value), kMaxRingDivisions);
    return -1;
}

bool RingDivisionsGiven(int divisions, const std::string& fileName) {
    // Just the 0 of a key never read is logged here; the -1 of a refused count was already
    // reported by ReadRingDivisions.
    if (divisions == 0)
        debugLog->Printf("%s: no \"divisions\"; the ring is not drawn\n", fileName.empty() ? "?" : fileName.c_str());
    return EffectRing::Usable(divisions);
}

bool EffectRing::Build(int divisions, float firstRadius, float secondRadius, float height, int repeats) {
    Clear();
    if (!Usable(divisions)) return false;
    // For 4 divisions this makes 10 positions, 5 u values, 8 sort triangles and 24 indices. At the
    // limit of 32766 the last vertex is number 65533, which still fits 16 bits.
    const auto d = static_cast<size_t>(divisions);
    positions.resize(2 * (d + 1));
    u.resize(d + 1);
    sortTriangles.resize(2 * d);
    indices.resize(6 * d);
    // Each pass joins column i to column i + 1: column 1 gives the triangles 2, 3, 4 and 4, 3, 5.
    for (size_t i = 0; i < d; ++i) {
        const auto first = static_cast<uint16_t>(2 * i);
        uint16_t* triangles = &indices[6 * i];
        triangles[0] = first;
        triangles[1] = static_cast<uint16_t>(first + 1);
        triangles[2] = static_cast<uint16_t>(first + 2);
        triangles[3] = static_cast<uint16_t>(first + 2);
        triangles[4] = static_cast<uint16_t>(first + 1);
        triangles[5] = static_cast<uint16_t>(first + 3);
    }
    SetPositions(firstRadius, secondRadius, height);
    BuildTextureU(repeats);
    InitSortTriangles();
    return true;
}

void EffectRing::Clear() {
    positions.clear();
    indices.clear();
    u.clear();
    sortTriangles.clear();
}

void EffectRing::SetPositions(float firstRadius, float secondRadius, float height) {
    const int d = Divisions();
    // The count comes from u, so this check keeps the loop inside positions if the two arrays
    // disagree.
    if (d < 1 || positions.size() != 2 * (static_cast<size_t>(d) + 1)) return;
    const float step = kTwoPi / static_cast<float>(d);
    // The loop includes d: with 4 divisions the step is a quarter turn, and column 4 comes round
    // to the place of column 0.
    for (int j = 0; j <= d; ++j) {
        const float angle = static_cast<float>(j) * step;
        const float c = FastCos(angle), s = FastSin(angle);
        positions[2 * static_cast<size_t>(j)] = {firstRadius * c, 0.0f, firstRadius * s};
        positions[2 * static_cast<size_t>(j) + 1] = {secondRadius * c, height, secondRadius * s};
    }
}

// Replaces whatever ScrollU has added. With 4 divisions and 2 repeats the columns get 0, 0.5, 1,
// 1.5 and 2; the 64-bit product keeps a large repeat count from overflowing.
void EffectRing::BuildTextureU(int repeats) {
    if (u.empty()) return;
    const int d = Divisions();
    for (int j = 0; j <= d; ++j)
        u[static_cast<size_t>(j)] = static_cast<float>(static_cast<int64_t>(j) * repeats) / static_cast<float>(d);
}

void EffectRing::InitSortTriangles() {
    const size_t count = std::min(sortTriangles.size(), indices.size() / 3);
    for (size_t t = 0; t < count; ++t) {
        SortedTriangle& triangle = sortTriangles[t];
        std::memcpy(triangle.indices, &indices[3 * t], sizeof triangle.indices);
        triangle.Init(positions[triangle.indices[0]], positions[triangle.indices[1]], positions[triangle.indices[2]]);
        triangle.key = 0;
    }
}

// The shift adds up from call to call and is not wrapped.
void EffectRing::ScrollU(float amount) {
    for (float& value : u) value += amount;
}

void EffectRing::CopyMesh(const EffectRing& other, int repeats) {
    positions = other.positions;
    indices = other.indices;
    sortTriangles = other.sortTriangles;
    // u needs its size before BuildTextureU, which takes the division count from it; the source's
    // scroll is not carried over.
    u.assign(other.u.size(), 0.0f);
    BuildTextureU(repeats);
}

// The eye is brought into the ring's own space once, which spares transforming every triangle into
// the world.
void EffectRing::SortForEye(const Mat34& world, const Vec3& eye) {
    if (sortTriangles.empty()) return;
    Mat34 inverse;
    Mat34Inverse(world, &inverse);  // singular: the identity and no translation
    Vec3 local = eye;
    inverse.Transform(&local);
    for (SortedTriangle& triangle : sortTriangles) triangle.ComputeKey(local);
    // Larger keys come first. Triangles with equal keys may change places, as std::sort does not
    // keep their order.
    std::sort(sortTriangles.begin(), sortTriangles.end(),
              [](const SortedTriangle& a, const SortedTriangle& b) { return a.key > b.key; });
    const size_t count = std::min(sortTriangles.size(), indices.size() / 3);
    // Every sort triangle carries its own three indices, so only the index list changes order and
    // the vertices stay put.
    for (size_t t = 0; t < count; ++t) std::memcpy(&indices[3 * t], sortTriangles[t].indices, sizeof(uint16_t[3]));
}

void EffectRing::Render(const Mat3& orientation, const Vec3& position, const RingStyle& style) const {
    RenderDevice* device = renderDevice;
    if (!device || Empty()) return;
    // The states changed here are put back at the end under the same conditions, to fixed values:
    // culling on, ordinary alpha blending and the identity world matrix.
    if (!style.twosided) SetCulling(false);
    SetBlendFactors(D3DBLEND_SRCALPHA, style.additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    if (style.frames) BindFrame(*style.frames, style.frameIndex);
    device->SetWorldMatrix(Mat34{orientation, position});

    const int columns = Divisions() + 1;
    const int vertexCount = 2 * columns;
    int start = 0;
    if (SharedVertex* out = LockSharedVertices(vertexCount, &start)) {
        const uint32_t first = WithAlpha(style.colour, style.firstAlpha);
        const uint32_t second = WithAlpha(style.colour, style.secondAlpha);
        for (int j = 0; j < columns; ++j) {
            const auto column = static_cast<size_t>(j);
            // The pointer advances only with the nz write, so both statements fill the same
            // vertex.
            SetVertex(*out, positions[2 * column], first, u[column], style.firstV);
            out++->nz = 1.0f;
            SetVertex(*out, positions[2 * column + 1], second, u[column], style.secondV);
            out++->nz = 1.0f;
        }
        UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, vertexCount, indices.data(),
                      static_cast<int>(indices.size()));
    }

    if (style.additive) SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (!style.twosided) SetCulling(true);
    device->SetWorldMatrix(identityMatrix);
}
