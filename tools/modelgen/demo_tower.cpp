// The crate tower's own pieces (models/demo/tower_*): the ground storey's floor, the deck that floors
// the upper storey, the stair up to it and the deck's rail, and the two floor pictures the tower's
// storeys lay on their floors. They wear the crate's pictures, which lie beside them. Sizes are in model
// units (a placed model shows 50 world units to one); geometry is built in the program's frame (y up)
// and written in the file's (z up).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"

namespace {

struct TowerPoint {
    float x, y, z;
};

// One mesh of a tower piece: flat quads, corners counter-clockwise seen from their lit side.
class TowerMesh {
public:
    TowerMesh(const char* texture, const char* material) {
        desc.texture = texture;
        desc.material = material;
        desc.uvSets.resize(1);
    }

    void Quad(const std::array<TowerPoint, 4>& c, TowerPoint normal) {
        const uint32_t first = Corners(c.data(), 4, normal);
        desc.indices.insert(desc.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    void Triangle(const std::array<TowerPoint, 3>& c, TowerPoint normal) {
        const uint32_t first = Corners(c.data(), 3, normal);
        desc.indices.insert(desc.indices.end(), {first, first + 1, first + 2});
    }
    // The top of a box: a level quad facing up.
    void Top(float x0, float z0, float x1, float z1, float y) {
        Quad({{{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}}}, {0, 1, 0});
    }
    // The four upright sides and the bottom of the box lo..hi.
    void SidesAndBottom(TowerPoint lo, TowerPoint hi) {
        Quad({{{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}}}, {-1, 0, 0});
        Quad({{{hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}}}, {1, 0, 0});
        Quad({{{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}}}, {0, 0, -1});
        Quad({{{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}}, {0, 0, 1});
        Quad({{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}}, {0, -1, 0});
    }

    Mdl2MeshDesc desc;

private:
    uint32_t Corners(const TowerPoint* c, int count, TowerPoint normal) {
        const auto first = static_cast<uint32_t>(desc.positions.size() / 3);
        constexpr float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < count; ++i) {
            // (x, y, z) here is (x, -z, y) in the file.
            desc.positions.insert(desc.positions.end(), {c[i].x, -c[i].z, c[i].y});
            desc.normals.insert(desc.normals.end(), {normal.x, -normal.z, normal.y});
            desc.uvSets[0].insert(desc.uvSets[0].end(), {uv[i][0], 1.0f - uv[i][1]});
        }
        return first;
    }
};

// The tower stands on three crates a side: its floors reach half a unit past the outer crates' centres.
constexpr float kTowerHalf = 1.5f;
// The deck's thickness; its top is where the upper storey's people stand.
constexpr float kDeckTop = 0.1f;

// A slab over the tower's whole plan, from below down to its top: the top ("floor", which takes its
// storey's floor picture) first, so that it is the drawn chain's first piece, then its edges, then the
// same top once more as the network's walking surface ("_paths", not drawn).
std::string Slab(float below, float top) {
    TowerMesh floor("crate_lid", "floor");
    floor.Top(-kTowerHalf, -kTowerHalf, kTowerHalf, kTowerHalf, top);
    TowerMesh edges("crate_side", "wood");
    edges.SidesAndBottom({-kTowerHalf, below, -kTowerHalf}, {kTowerHalf, top, kTowerHalf});
    TowerMesh paths("crate_lid", "_paths");
    paths.Top(-kTowerHalf, -kTowerHalf, kTowerHalf, kTowerHalf, top);
    return WriteMdl2({floor.desc, edges.desc, paths.desc});
}

// A boarded picture for a floor: planks along u with a dark seam every eighth row, or square flags
// with a dark joint around each.
std::string FloorPicture(uint32_t fill, uint32_t joint, bool flags) {
    std::vector<uint32_t> texels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool seam = flags ? (x % 16 == 15 || y % 16 == 15) : (y % 8 == 7 || (x + 11 * (y / 8)) % 32 == 31);
            texels.push_back(seam ? joint : fill);
        }
    return WriteTga32(32, 32, texels);
}

}  // namespace

// The ground storey's floor: a slab level with the ground, a little proud of it.
std::string MakeTowerGroundFloor() { return Slab(-0.3f, 0.06f); }

// The deck: it lies on the ground storey's crates and is the upper storey's floor.
std::string MakeTowerDeck() { return Slab(0.0f, kDeckTop); }

// The stair: a wooden ramp two units wide from the ground north of the tower up to the deck's top
// (two crates' height and the deck's), with the same ramp as its walking surface.
std::string MakeTowerStair() {
    constexpr float kFoot = -kTowerHalf - 4.0f, kHead = -kTowerHalf, kHalfWidth = 1.0f, kRise = 2.0f + kDeckTop;
    const std::array<TowerPoint, 4> slope = {
        {{-kHalfWidth, kRise, kHead}, {kHalfWidth, kRise, kHead}, {kHalfWidth, 0, kFoot}, {-kHalfWidth, 0, kFoot}}};
    const TowerPoint up = {0, 0.885f, -0.465f};
    TowerMesh tread("crate_lid", "tread");
    tread.Quad(slope, up);
    // Its sides close down to the ground under the ramp's edges.
    TowerMesh sides("crate_side", "wood");
    sides.Triangle({{{-kHalfWidth, 0, kFoot}, {-kHalfWidth, 0, kHead}, {-kHalfWidth, kRise, kHead}}}, {-1, 0, 0});
    sides.Triangle({{{kHalfWidth, 0, kHead}, {kHalfWidth, 0, kFoot}, {kHalfWidth, kRise, kHead}}}, {1, 0, 0});
    TowerMesh paths("crate_lid", "_paths");
    paths.Quad(slope, up);
    return WriteMdl2({tread.desc, sides.desc, paths.desc});
}

// The deck's rail: a low board along its west, east and south edges; the north, where the stair
// arrives, is open.
std::string MakeTowerRail() {
    constexpr float kLow = kDeckTop + 0.3f, kHigh = kDeckTop + 0.5f, kIn = kTowerHalf - 0.06f;
    TowerMesh board("crate_side", "wood");
    board.SidesAndBottom({-kTowerHalf, kLow, kIn}, {kTowerHalf, kHigh, kTowerHalf});
    board.Top(-kTowerHalf, kIn, kTowerHalf, kTowerHalf, kHigh);
    board.SidesAndBottom({-kTowerHalf, kLow, -kTowerHalf}, {-kIn, kHigh, kIn});
    board.Top(-kTowerHalf, -kTowerHalf, -kIn, kIn, kHigh);
    board.SidesAndBottom({kIn, kLow, -kTowerHalf}, {kTowerHalf, kHigh, kIn});
    board.Top(kIn, -kTowerHalf, kTowerHalf, kIn, kHigh);
    return WriteMdl2({board.desc});
}

std::string MakeTowerBoards() { return FloorPicture(kTowerBoard, kCrateSeam, false); }
std::string MakeTowerFlags() { return FloorPicture(kTowerFlag, 0xFF4C4C48u, true); }

const std::vector<DemoModel>& TowerDemoModels() {
    static const std::vector<DemoModel> models = {
        {"models/demo/tower_floor.mdl", MakeTowerGroundFloor},
        {"models/demo/tower_deck.mdl", MakeTowerDeck},
        {"models/demo/tower_stair.mdl", MakeTowerStair},
        {"models/demo/tower_rail.mdl", MakeTowerRail},
        {"models/demo/tower_boards.tga", MakeTowerBoards},
        {"models/demo/tower_flags.tga", MakeTowerFlags},
    };
    return models;
}
