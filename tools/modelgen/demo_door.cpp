// The demo door of the model definition demo (models/demo/door.model): a wooden leaf one unit wide and
// two high on a chain of two bones in the program's skeleton, mesh and animation text files. Bone 0
// (door_0) is the hinge, bone 1 (door_1) sits at the leaf's far edge; the idle animation swings the
// leaf open and shut about the hinge. door.anim, which puts the files together, is kept in the
// repository.
//
// The text files keep every rotation conjugated (the reader conjugates them back).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "skeletal_files.h"

namespace {

constexpr float kWidth = 1.0f, kHeight = 2.0f, kHalfThickness = 0.05f;
constexpr float kEdgeBone = 0.1f;  // length of the far edge's bone
constexpr float kDuration = 4.0f;
constexpr int kFrames = 9;

// The hinge's opening angle at time t of the swing: shut, open 1.2 radians half-way, shut again.
float Opening(float t) { return 0.6f * (1.0f - std::cos(2 * kPi * t / kDuration)); }

// Both bones, the hinge turned about y by angle.
std::string Bones(float angle, const char* indent) {
    return std::string(indent) + "origin 0 0 0 QUATERNIONabsmatrix 0 0 0 1 QUATERNION 0 " + TextNumber(-std::sin(angle / 2)) +
           " 0 " + TextNumber(std::cos(angle / 2)) + " len " + TextNumber(kWidth) + " end\n" + indent + "QUATERNION 0 0 0 1 len " +
           TextNumber(kEdgeBone) + " end\n";
}

// The leaf's faces: four corners each, counter-clockwise seen from outside, with their normal.
struct Face {
    float corners[4][3];
    float normal[3];
};

std::vector<Face> LeafFaces() {
    const float x0 = 0, x1 = kWidth, y0 = 0, y1 = kHeight, z0 = -kHalfThickness, z1 = kHalfThickness;
    return {
        {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1}},
        {{{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, {0, 0, -1}},
        {{{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, {1, 0, 0}},
        {{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, {-1, 0, 0}},
        {{{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}, {0, 1, 0}},
        {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0}},
    };
}

// The space the leaf sweeps while the hinge turns from shut up to angle, either way round.
void AppendSweptBox(std::string& out, float angle) {
    const float reach = kWidth * std::sin(angle) + kHalfThickness;
    const float low = std::min(0.0f, kWidth * std::cos(angle)) - kHalfThickness;
    AppendBox(out, {low, 0.0f, -reach, kWidth + kHalfThickness, kHeight, reach});
}

float FrameTime(int frame) { return kDuration * static_cast<float>(frame) / (kFrames - 1); }

}  // namespace

std::string MakeDoorSkeleton() {
    std::string out = "# The door's skeleton: the hinge and the far edge.\n(Skeleton\n";
    out += "  SkeletonName door\n  SkeletonId 0\n  BonesCount 2\n";
    // The whole leaf turns with the hinge.
    for (size_t v = 0; v < LeafFaces().size() * 4; ++v)
        out += "  Influence " + std::to_string(kSubmeshId) + " vertex " + std::to_string(v) + " bone 0 weight 1 extra 0\n";
    out += "  (Bones\n" + Bones(0, "    ") + "  )\n)\n";
    return out;
}

std::string MakeDoorMesh() {
    const std::vector<Face> faces = LeafFaces();
    std::string out = "# The door's leaf: a plank box.\nSubMeshCount 1\n(SubMesh\n";
    out += "  id " + std::to_string(kSubmeshId) + "\n  VertexCount " + std::to_string(faces.size() * 4) +
           "\n  FacesCount " + std::to_string(faces.size() * 2) + "\n  TextureCoordinateCount 1\n";
    out += "  Material TextureName door_wood.tga []\n";
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    int vertex = 0;
    for (const Face& face : faces) {
        for (int c = 0; c < 4; ++c, ++vertex) {
            const float* p = face.corners[c];
            out += "  (vertex v " + std::to_string(vertex) + " OryginalId " + std::to_string(vertex) + " position " +
                   TextNumber(p[0]) + " " + TextNumber(p[1]) + " " + TextNumber(p[2]) + " normal " + TextNumber(face.normal[0]) + " " +
                   TextNumber(face.normal[1]) + " " + TextNumber(face.normal[2]) + " uv " + TextNumber(uv[c][0]) + " " + TextNumber(uv[c][1]) + ")\n";
        }
    }
    for (int f = 0; f < static_cast<int>(faces.size()); ++f) {
        const int a = f * 4;
        out += "  (face vertices " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 2) + ")\n";
        out += "  (face vertices " + std::to_string(a) + " " + std::to_string(a + 2) + " " + std::to_string(a + 3) + ")\n";
    }
    return out + ")\n";
}

std::string MakeDoorSwing() {
    std::string out = "# The door's swing: open and shut about the hinge.\n(Animation\n  SkeletonName door\n";
    out += "  SkeletonId 0\n  duration " + TextNumber(kDuration) + "\n  Frames " + std::to_string(kFrames) +
           "\n  BonesCount 2\n";
    for (int f = 0; f < kFrames; ++f)
        out += "  (Frame time " + TextNumber(FrameTime(f)) + "\n" + Bones(Opening(FrameTime(f)), "    ") + "  )\n";
    return out + ")\n";
}

std::string MakeDoorBox() {
    std::string out;
    AppendBoxHeader(out, 1);
    AppendSweptBox(out, Opening(kDuration / 2));
    return out;
}

std::string MakeDoorSwingBoxes() {
    std::string out;
    AppendBoxHeader(out, kFrames);
    for (int f = 0; f < kFrames; ++f) AppendSweptBox(out, Opening(FrameTime(f)));
    return out;
}

// Vertical planks with dark seams and a lighter rail across the middle.
std::string MakeDoorWood() {
    std::vector<uint32_t> texels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t texel = x % 8 == 7 ? 0xFF3A2412u : 0xFF7A5030u;
            if (y >= 14 && y < 18) texel = 0xFF946640u;
            texels.push_back(texel);
        }
    return WriteTga32(32, 32, texels);
}
