// Scenery of the camp south of the entry (models/demo/scenery/): a sign board, a lantern on a post
// with its closed shutter and its flame, and a shed's plank wall with a low stand-in of it. Geometry
// is built in the program's frame (y up, one unit is 50 world units) and written in the file's (z up).

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"

namespace {

struct Corner {
    float x, y, z;
};

// One textured mesh made of boxes and quads.
class Mesh {
public:
    explicit Mesh(const char* texture) {
        desc.texture = texture;
        desc.material = texture;
        desc.uvSets.resize(1);
    }
    // A quad, corners counter-clockwise seen from its front.
    void Quad(Corner a, Corner b, Corner c, Corner d) {
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= l, ny /= l, nz /= l;
        const auto first = static_cast<uint32_t>(desc.positions.size() / 3);
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // the file's v runs up
        int i = 0;
        for (const Corner& p : {a, b, c, d}) {
            desc.positions.insert(desc.positions.end(), {p.x, -p.z, p.y});
            desc.normals.insert(desc.normals.end(), {nx, -nz, ny});
            desc.uvSets[0].insert(desc.uvSets[0].end(), {uv[i][0], uv[i][1]});
            ++i;
        }
        desc.indices.insert(desc.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    // The four upright sides and the top of the box lo..hi.
    void Box(Corner lo, Corner hi) {
        Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
        Quad({hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z});
        Quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z});
        Quad({hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z});
        Quad({lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z});
    }
    Mdl2MeshDesc desc;
};

template <typename Texel>
std::string Picture(int size, Texel texel) {
    std::vector<uint32_t> texels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) texels.push_back(texel(x, y));
    return WriteTga32(size, size, texels);
}

// The board faces +z (its front is what turns to the camera), on a post.
std::string MakeSign() {
    Mesh post("sign_post");
    post.Box({-0.05f, 0.0f, -0.05f}, {0.05f, 1.2f, 0.05f});
    Mesh board("sign_board");
    board.Box({-0.5f, 0.8f, -0.03f}, {0.5f, 1.3f, 0.03f});
    return WriteMdl2({post.desc, board.desc});
}

std::string MakeLanternPost() {
    Mesh post("sign_post");
    post.Box({-0.05f, 0.0f, -0.05f}, {0.05f, 1.5f, 0.05f});
    post.Box({-0.05f, 1.45f, -0.05f}, {0.35f, 1.5f, 0.05f});
    return WriteMdl2({post.desc});
}

// The lantern hangs from the post's arm: its shutter closed by day, its flame by night.
std::string MakeLanternShutter() {
    Mesh glass("lantern_shutter");
    glass.Box({0.2f, 1.1f, -0.1f}, {0.4f, 1.4f, 0.1f});
    return WriteMdl2({glass.desc});
}

std::string MakeLanternFlame() {
    Mesh flame("lantern_flame");
    flame.Box({0.22f, 1.12f, -0.08f}, {0.38f, 1.38f, 0.08f});
    return WriteMdl2({flame.desc});
}

// A plank wall two units long and two high, thin along z.
std::string MakeShedWall() {
    Mesh wall("shed_planks");
    wall.Box({-1.0f, 0.0f, -0.05f}, {1.0f, 2.0f, 0.05f});
    return WriteMdl2({wall.desc});
}

// Its stand-in while it hides the hero: the wall cut down to a knee-high rim.
std::string MakeShedWallLow() {
    Mesh wall("shed_planks");
    wall.Box({-1.0f, 0.0f, -0.05f}, {1.0f, 0.3f, 0.05f});
    return WriteMdl2({wall.desc});
}

std::string MakeSignPostPicture() {
    return Picture(8, [](int x, int) { return x % 4 == 3 ? 0xFF3A2614u : 0xFF5C3E22u; });
}

// Pale boards with a dark arrow pointing on.
std::string MakeSignBoardPicture() {
    return Picture(32, [](int x, int y) {
        const bool arrow = (y >= 12 && y < 20 && x >= 4 && x < 20) || (x >= 20 && x < 28 && std::abs(y - 16) <= 27 - x);
        return arrow ? 0xFF201810u : (y % 8 == 7 ? 0xFF9C7A50u : 0xFFD8B888u);
    });
}

std::string MakeLanternShutterPicture() {
    return Picture(8, [](int x, int y) { return x == 0 || y == 0 || x == 7 || y == 7 ? 0xFF202020u : 0xFF404850u; });
}

std::string MakeLanternFlamePicture() {
    return Picture(8, [](int x, int y) {
        const int d = std::abs(x - 4) + std::abs(y - 4);
        return d < 3 ? 0xFFFFF0B0u : 0xFFFFA030u;
    });
}

std::string MakeShedPlanksPicture() {
    return Picture(32, [](int x, int y) { return x % 8 == 7 ? 0xFF402A18u : (y % 16 == 0 ? 0xFF6A4A2Au : 0xFF86603Au); });
}

// The lantern's shutter is smoked glass: it darkens what lies behind it by its own colour, and its far
// panes show through the near ones. Its flame glows: its colour is added over what lies behind, the
// more of it the more the flame's alpha leaves room for.
std::string MakeLanternShutterMaterials() {
    return "// Smoked glass: what lies behind is multiplied by the glass's colour; seen from both sides.\r\n"
           "lantern_shutter blendFunc zero src_color twosided\r\n";
}

std::string MakeLanternFlameMaterials() {
    return "// A glow that adds its colour to what lies behind it.\r\n"
           "lantern_flame blendFunc src_alpha_saturate one\r\n";
}

// The beacon's flame flickers through four frames of the torch's paint: deep orange to pale yellow.
std::string MakeBeaconPaint0() { return MakeObjectsPaintWithFlame(0xFFE05010u, 0xFFFFB040u); }
std::string MakeBeaconPaint1() { return MakeObjectsPaintWithFlame(0xFFF07018u, 0xFFFFD060u); }
std::string MakeBeaconPaint2() { return MakeObjectsPaintWithFlame(0xFFFF9028u, 0xFFFFF090u); }
std::string MakeBeaconPaint3() { return MakeObjectsPaintWithFlame(0xFFF06818u, 0xFFFFC850u); }

}  // namespace

const std::vector<DemoModel>& SceneryExtraDemoModels() {
    static const std::vector<DemoModel> models = {
        {"models/demo/scenery/sign.mdl", MakeSign},
        {"models/demo/scenery/lantern_post.mdl", MakeLanternPost},
        {"models/demo/scenery/lantern_shutter.mdl", MakeLanternShutter},
        {"models/demo/scenery/lantern_flame.mdl", MakeLanternFlame},
        {"models/demo/scenery/lantern_shutter.mat", MakeLanternShutterMaterials},
        {"models/demo/scenery/lantern_flame.mat", MakeLanternFlameMaterials},
        {"models/demo/scenery/shed_wall.mdl", MakeShedWall},
        {"models/demo/scenery/shed_wall_low.mdl", MakeShedWallLow},
        {"models/demo/scenery/sign_post.tga", MakeSignPostPicture},
        {"models/demo/scenery/sign_board.tga", MakeSignBoardPicture},
        {"models/demo/scenery/lantern_shutter.tga", MakeLanternShutterPicture},
        {"models/demo/scenery/lantern_flame.tga", MakeLanternFlamePicture},
        {"models/demo/scenery/shed_planks.tga", MakeShedPlanksPicture},
        {"models/demo/scenery/beacon_paint0.tga", MakeBeaconPaint0},
        {"models/demo/scenery/beacon_paint1.tga", MakeBeaconPaint1},
        {"models/demo/scenery/beacon_paint2.tga", MakeBeaconPaint2},
        {"models/demo/scenery/beacon_paint3.tga", MakeBeaconPaint3},
    };
    return models;
}
