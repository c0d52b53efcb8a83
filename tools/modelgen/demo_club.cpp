// The demo club (models/demo/club/), hung on the demo worm's head: a square shaft along +x on a chain
// of two bones, the grip (club_0, 4 units) and the head (club_1, 3 units), thickening into a knob, in
// the program's skeleton and mesh text files with its box and wood texture. club.mdl, which puts them
// together, is kept in the repository.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "skeletal_files.h"

namespace {

constexpr float kGrip = 4.0f, kHead = 3.0f;
constexpr int kSides = 4;
// The shaft's cross-sections from the grip's end to the knob's end: x and half width.
constexpr float kRings[][2] = {{0, 0.3f}, {kGrip, 0.4f}, {kGrip + 1, 0.9f}, {kGrip + kHead, 0.9f}};
constexpr int kRingCount = 4;
constexpr int kVertexCount = kRingCount * kSides + 2;  // the rings, then the two end centres
constexpr int kFaceCount = (kRingCount - 1) * kSides * 2 + 2 * kSides;

int RingVertex(int ring, int side) { return ring * kSides + side % kSides; }

}  // namespace

std::string MakeClubSkeleton() {
    std::string out = "# The club's skeleton: the grip and the head along x.\n(Skeleton\n";
    out += "  SkeletonName club\n  SkeletonId 0\n  BonesCount 2\n";
    for (int v = 0; v < kVertexCount; ++v) {
        const bool head = v == kVertexCount - 1 || (v < kRingCount * kSides && v / kSides >= 2);
        out += "  Influence " + std::to_string(kSubmeshId) + " vertex " + std::to_string(v) + " bone " +
               (head ? "1" : "0") + " weight 1 extra 0\n";
    }
    out += "  (Bones\n    origin 0 0 0 QUATERNIONabsmatrix 0 0 0 1 QUATERNION 0 0 0 1 len " + TextNumber(kGrip) +
           " end\n    QUATERNION 0 0 0 1 len " + TextNumber(kHead) + " end\n  )\n)\n";
    return out;
}

std::string MakeClubMesh() {
    std::string out = "# The club: a square shaft swelling into a knob, closed at both ends.\nSubMeshCount 1\n(SubMesh\n";
    out += "  id " + std::to_string(kSubmeshId) + "\n  VertexCount " + std::to_string(kVertexCount) + "\n  FacesCount " +
           std::to_string(kFaceCount) + "\n  TextureCoordinateCount 1\n  Material TextureName club_wood.tga []\n";
    auto vertex = [&](int index, float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        out += "  (vertex v " + std::to_string(index) + " OryginalId " + std::to_string(index) + " position " +
               TextNumber(x) + " " + TextNumber(y) + " " + TextNumber(z) + " normal " + TextNumber(nx) + " " +
               TextNumber(ny) + " " + TextNumber(nz) + " uv " + TextNumber(u) + " " + TextNumber(v) + ")\n";
    };
    const float length = kGrip + kHead;
    for (int ring = 0; ring < kRingCount; ++ring) {
        for (int side = 0; side < kSides; ++side) {
            // Corners at 45, 135, 225 and 315 degrees round the x axis.
            const float a = kPi / 4 + kPi / 2 * static_cast<float>(side);
            const float ny = std::cos(a), nz = std::sin(a);
            const float r = kRings[ring][1] * std::sqrt(2.0f);
            vertex(RingVertex(ring, side), kRings[ring][0], r * ny, r * nz, 0, ny, nz, kRings[ring][0] / length,
                   static_cast<float>(side) / kSides);
        }
    }
    const int gripEnd = kRingCount * kSides, knobEnd = gripEnd + 1;
    vertex(gripEnd, 0, 0, 0, -1, 0, 0, 0, 0.5f);
    vertex(knobEnd, length, 0, 0, 1, 0, 0, 1, 0.5f);
    AppendTubeFaces(out, kRingCount, kSides, gripEnd, knobEnd);
    return out + ")\n";
}

std::string MakeClubBox() {
    std::string out;
    AppendBoxHeader(out, 1);
    const float half = 0.9f * std::sqrt(2.0f);
    AppendBox(out, {0, -half, -half, kGrip + kHead, half, half});
    return out;
}

// Pale wood with darker grain running along the shaft.
std::string MakeClubWood() {
    std::vector<uint32_t> texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) texels.push_back(y % 4 == 1 ? 0xFF6E4A28u : 0xFFA8804Eu);
    return WriteTga32(16, 16, texels);
}

const std::vector<DemoModel>& ClubDemoModels() {
    static const std::vector<DemoModel> files = {
        {"models/demo/club/club_skeleton.raw", MakeClubSkeleton},
        {"models/demo/club/club_mesh.raw", MakeClubMesh},
        {"models/demo/club/club.box", MakeClubBox},
        {"models/demo/club/club_wood.tga", MakeClubWood},
    };
    return files;
}
