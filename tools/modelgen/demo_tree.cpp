// The demo tree of the model definition demo (models/demo/tree.model): a trunk and a crown as an MDL2
// model, three key frames of the same two meshes swaying in the wind, the bark texture and five
// leaf textures (the crown's own and four tints that a texture sequence cycles through). Geometry is
// built in the program's frame (y up) and written in the file's (z up).

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "rds_writer.h"

namespace {

struct TreePoint {
    float x, y, z;
};

constexpr float kTrunkTop = 0.6f;
constexpr float kTreeTop = 1.4f;

// How far the tree leans at the top in each key frame; the rest model stands upright.
constexpr float kSway[3] = {-0.12f, 0.12f, -0.12f};

// A mesh under construction; every point is bent sideways by lean, more the higher it stands.
class Builder {
public:
    Builder(const char* texture, float lean_) : lean(lean_) {
        desc.texture = texture;
        desc.uvSets.resize(1);
    }

    void Triangle(TreePoint a, TreePoint b, TreePoint c, float v0, float v1) {
        const TreePoint corners[3] = {Bend(a), Bend(b), Bend(c)};
        const TreePoint e1 = {corners[1].x - corners[0].x, corners[1].y - corners[0].y, corners[1].z - corners[0].z};
        const TreePoint e2 = {corners[2].x - corners[0].x, corners[2].y - corners[0].y, corners[2].z - corners[0].z};
        TreePoint n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = length > 0 ? TreePoint{n.x / length, n.y / length, n.z / length} : TreePoint{0, 1, 0};
        const float uv[3][2] = {{0, v0}, {1, v0}, {0.5f, v1}};
        for (int i = 0; i < 3; ++i) {
            const TreePoint& p = corners[i];
            desc.positions.insert(desc.positions.end(), {p.x, -p.z, p.y});  // (x, y, z) is (x, -z, y) in the file
            desc.normals.insert(desc.normals.end(), {n.x, -n.z, n.y});
            desc.uvSets[0].insert(desc.uvSets[0].end(), {uv[i][0], uv[i][1]});
            desc.indices.push_back(static_cast<uint32_t>(desc.indices.size()));
        }
    }

    Mdl2MeshDesc desc;

private:
    TreePoint Bend(TreePoint p) const {
        const float h = p.y / kTreeTop;
        return {p.x + lean * h * h, p.y, p.z};
    }
    float lean;
};

// A square trunk: four sides from the ground to kTrunkTop.
Mdl2MeshDesc Trunk(float lean) {
    Builder b("tree_bark", lean);
    constexpr float r = 0.06f;
    const TreePoint ring[4] = {{r, 0, r}, {r, 0, -r}, {-r, 0, -r}, {-r, 0, r}};
    for (int i = 0; i < 4; ++i) {
        const TreePoint a = ring[i], c = ring[(i + 1) % 4];
        const TreePoint top0 = {a.x, kTrunkTop, a.z}, top1 = {c.x, kTrunkTop, c.z};
        b.Triangle(a, c, top0, 1, 0);
        b.Triangle(c, top1, top0, 1, 0);
    }
    return b.desc;
}

// A crown of two eight-sided cones joined at its widest ring.
Mdl2MeshDesc Crown(float lean) {
    Builder b("tree_leaves", lean);
    constexpr int kSides = 8;
    constexpr float r = 0.4f, ringY = 0.85f;
    const TreePoint top = {0, kTreeTop, 0}, bottom = {0, kTrunkTop - 0.05f, 0};
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kSides, a1 = 2 * kPi * static_cast<float>(i + 1) / kSides;
        const TreePoint p0 = {r * std::cos(a0), ringY, -r * std::sin(a0)}, p1 = {r * std::cos(a1), ringY, -r * std::sin(a1)};
        b.Triangle(p0, p1, top, 1, 0);
        b.Triangle(p1, p0, bottom, 1, 0);
    }
    return b.desc;
}

// Writes the crown first so that the chain (an MDL2 file's last mesh first) holds the trunk as
// sub-mesh 0 and the crown as sub-mesh 1, which tree.model names.
std::string Tree(float lean) { return WriteMdl2({Crown(lean), Trunk(lean)}); }

// Leaves: a colour with lighter flecks.
std::string Leaves(uint32_t colour, uint32_t fleck) {
    std::vector<uint32_t> texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) texels.push_back((x * 7 + y * 3) % 5 == 0 ? fleck : colour);
    return WriteTga32(16, 16, texels);
}

}  // namespace

std::string MakeDemoTree() { return Tree(0); }
std::string MakeTreeSway0() { return Tree(kSway[0]); }
std::string MakeTreeSway1() { return Tree(kSway[1]); }
std::string MakeTreeSway2() { return Tree(kSway[2]); }

std::string MakeTreeBark() {
    // Four dark furrows across, at 64 texels with its mip chain (RDS), so the texture quality setting
    // coarsens the trunks.
    constexpr int kSize = 64;
    std::vector<uint32_t> texels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) texels.push_back(x % 16 < 4 ? 0xFF3B2612u : 0xFF6B4A2Au);
    return WriteRds32WithMips(kSize, kSize, texels);
}

std::string MakeTreeLeaves() { return Leaves(0xFF2F7A2Cu, 0xFF5FA84Au); }
std::string MakeTreeLeaves0() { return Leaves(0xFF2F7A2Cu, 0xFF6FBF55u); }
std::string MakeTreeLeaves1() { return Leaves(0xFF367F30u, 0xFF8FD06Au); }
std::string MakeTreeLeaves2() { return Leaves(0xFF2A6E28u, 0xFF5FA84Au); }
std::string MakeTreeLeaves3() { return Leaves(0xFFB8651Eu, 0xFFE0A040u); }
