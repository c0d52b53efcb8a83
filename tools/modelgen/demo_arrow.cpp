// The demo arrow (models/demo/arrow/), the bow's missile: a thin square shaft along +z, the way a
// missile flies, on one bone (arrow_0), swelling into a head at its point, in the program's skeleton
// and mesh text files with its box and texture. Dynamic objects draw their models 50 times larger,
// so the 0.6 units here fly as a 30-unit arrow. arrow.mdl, which puts them together, is kept in the
// repository.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "skeletal_files.h"

namespace {

constexpr float kArrowLength = 0.6f;
constexpr int kArrowSides = 4;
// Cross-sections from the nock to the point: x and half width. The head is wide enough to be seen
// from a distance.
constexpr float kArrowRings[][2] = {
    {0, 0.012f}, {kArrowLength - 0.12f, 0.012f}, {kArrowLength - 0.1f, 0.032f}, {kArrowLength, 0.004f}};
constexpr int kArrowRingCount = 4;
constexpr int kArrowVertexCount = kArrowRingCount * kArrowSides + 2;

int ArrowRingVertex(int ring, int side) { return ring * kArrowSides + side % kArrowSides; }

}  // namespace

std::string MakeArrowSkeleton() {
    std::string out = "# The arrow's skeleton: one bone along z.\n(Skeleton\n";
    out += "  SkeletonName arrow\n  SkeletonId 0\n  BonesCount 1\n";
    for (int v = 0; v < kArrowVertexCount; ++v)
        out += "  Influence " + std::to_string(kSubmeshId) + " vertex " + std::to_string(v) +
               " bone 0 weight 1 extra 0\n";
    out += "  (Bones\n    origin 0 0 0 QUATERNIONabsmatrix 0 0 0 1 QUATERNION 0 0 0 1 len " + TextNumber(kArrowLength) +
           " end\n  )\n)\n";
    return out;
}

std::string MakeArrowMesh() {
    std::string out =
        "# The arrow: a square shaft with a head at its point, closed at both ends.\nSubMeshCount 1\n(SubMesh\n";
    out += "  id " + std::to_string(kSubmeshId) + "\n  VertexCount " + std::to_string(kArrowVertexCount) +
           "\n  FacesCount " +
           std::to_string((kArrowRingCount - 1) * kArrowSides * 2 + 2 * kArrowSides) +
           "\n  TextureCoordinateCount 1\n  Material TextureName arrow_paint.tga []\n";
    // Laid out along x like the club, then turned a quarter round y so that x becomes z.
    auto vertex = [&](int index, float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        out += "  (vertex v " + std::to_string(index) + " OryginalId " + std::to_string(index) + " position " +
               TextNumber(-z) + " " + TextNumber(y) + " " + TextNumber(x) + " normal " + TextNumber(-nz) + " " +
               TextNumber(ny) + " " + TextNumber(nx) + " uv " + TextNumber(u) + " " + TextNumber(v) + ")\n";
    };
    for (int ring = 0; ring < kArrowRingCount; ++ring) {
        for (int side = 0; side < kArrowSides; ++side) {
            const float a = kPi / 4 + kPi / 2 * static_cast<float>(side);
            const float ny = std::cos(a), nz = std::sin(a);
            const float r = kArrowRings[ring][1] * std::sqrt(2.0f);
            vertex(ArrowRingVertex(ring, side), kArrowRings[ring][0], r * ny, r * nz, 0, ny, nz,
                   kArrowRings[ring][0] / kArrowLength, static_cast<float>(side) / kArrowSides);
        }
    }
    const int nock = kArrowRingCount * kArrowSides, point = nock + 1;
    vertex(nock, 0, 0, 0, -1, 0, 0, 0, 0.5f);
    vertex(point, kArrowLength, 0, 0, 1, 0, 0, 1, 0.5f);
    AppendTubeFaces(out, kArrowRingCount, kArrowSides, nock, point);
    return out + ")\n";
}

std::string MakeArrowBox() {
    std::string out;
    AppendBoxHeader(out, 1);
    const float half = kArrowRings[2][1] * std::sqrt(2.0f);
    AppendBox(out, {-half, -half, 0, half, half, kArrowLength});
    return out;
}

// A shaft painted bright yellow, so the arrow stands out against sky and ground.
std::string MakeArrowPaint() {
    std::vector<uint32_t> texels(8 * 8, kArrowPaint);
    return WriteTga32(8, 8, texels);
}

const std::vector<DemoModel>& ArrowDemoModels() {
    static const std::vector<DemoModel> files = {
        {"models/demo/arrow/arrow_skeleton.raw", MakeArrowSkeleton},
        {"models/demo/arrow/arrow_mesh.raw", MakeArrowMesh},
        {"models/demo/arrow/arrow.box", MakeArrowBox},
        {"models/demo/arrow/arrow_paint.tga", MakeArrowPaint},
    };
    return files;
}
