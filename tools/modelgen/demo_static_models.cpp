// The static demo models: a wooden crate with a blended label (models/demo/crate.*) and the editor's
// marker models (models/dev/...), each with small textures drawn from code. Geometry is built here in
// the program's frame (y up) and written in the file's (z up).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"

namespace {

struct P {
    float x, y, z;
};

P Sub(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P Cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
P Unit(P a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? P{a.x / l, a.y / l, a.z / l} : P{0, 1, 0};
}

// One mesh under construction.
class MeshBuilder {
public:
    MeshBuilder(const char* texture, const char* material) {
        desc.texture = texture;
        desc.material = material;
        desc.uvSets.resize(1);
    }

    // A flat polygon, corners counter-clockwise seen from outside, fanned from the first; uv in the
    // drawn sense (v down the texture).
    void Polygon(const std::vector<P>& corners, const std::vector<std::array<float, 2>>& uv) {
        const P normal = Unit(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])));
        const auto first = static_cast<uint32_t>(desc.positions.size() / 3);
        for (size_t i = 0; i < corners.size(); ++i) {
            const P& c = corners[i];
            // (x, y, z) here is (x, -z, y) in the file.
            desc.positions.insert(desc.positions.end(), {c.x, -c.z, c.y});
            desc.normals.insert(desc.normals.end(), {normal.x, -normal.z, normal.y});
            desc.uvSets[0].insert(desc.uvSets[0].end(), {uv[i][0], 1.0f - uv[i][1]});  // the file's v runs up
        }
        for (uint32_t i = 1; i + 1 < corners.size(); ++i)
            desc.indices.insert(desc.indices.end(), {first, first + i, first + i + 1});
    }
    void Triangle(P a, P b, P c) { Polygon({a, b, c}, {{0.5f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}); }
    // The faces of the box min..max named by the mask: 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z.
    void Box(P lo, P hi, int mask) {
        const std::vector<std::array<float, 2>> uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        if (mask & 1) Polygon({{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}}, uv);
        if (mask & 2) Polygon({{hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}}, uv);
        if (mask & 4) Polygon({{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}, uv);
        if (mask & 8) Polygon({{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}, uv);
        if (mask & 16) Polygon({{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}}, uv);
        if (mask & 32) Polygon({{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, uv);
    }
    // Eight triangles around the vertical axis: a ring of four points at height y, radius r, and
    // tips at y - down and y + up.
    void Spindle(float y, float r, float down, float up) {
        const P ring[4] = {{r, y, 0}, {0, y, -r}, {-r, y, 0}, {0, y, r}};
        const P top = {0, y + up, 0}, bottom = {0, y - down, 0};
        for (int i = 0; i < 4; ++i) {
            const P a = ring[i], b = ring[(i + 1) % 4];
            Triangle(a, b, top);
            Triangle(b, a, bottom);
        }
    }

    Mdl2MeshDesc desc;
};

// A texture of size x size texels from a function of (x, y).
template <typename Texel>
std::string Texture(int size, Texel texel) {
    std::vector<uint32_t> texels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) texels.push_back(texel(x, y));
    return WriteTga32(size, size, texels);
}

// A flat colour with a darker one-texel rim.
std::string RimmedTexture(uint32_t fill, uint32_t rim) {
    return Texture(8, [&](int x, int y) { return x == 0 || y == 0 || x == 7 || y == 7 ? rim : fill; });
}

constexpr float kCrateHalf = 0.5f;

}  // namespace

// The crate: a box of one unit (50 world units in a ModelObject), wooden sides, a lighter lid and
// base, and a label quad just in front of the +z side.
std::string MakeDemoCrate() {
    MeshBuilder sides("crate_side", "wood");
    sides.Box({-kCrateHalf, 0, -kCrateHalf}, {kCrateHalf, 1, kCrateHalf}, 1 | 2 | 16 | 32);
    MeshBuilder lid("crate_lid", "lid");
    lid.Box({-kCrateHalf, 0, -kCrateHalf}, {kCrateHalf, 1, kCrateHalf}, 4 | 8);
    MeshBuilder label("crate_label", "label");
    const float z = kCrateHalf + 0.01f;
    label.Polygon({{-0.3f, 0.3f, z}, {0.3f, 0.3f, z}, {0.3f, 0.7f, z}, {-0.3f, 0.7f, z}},
                  {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    return WriteMdl2({sides.desc, lid.desc, label.desc});
}

// The door's lock box: the crate's sides and lid on a box a fifth of its size, at the height of a
// hand on the door (a sub-model is drawn at its parent's scale, so its size lies in its mesh).
std::string MakeDemoLockBox() {
    constexpr float kHalf = 0.1f, kLow = 0.9f, kHigh = 1.1f;
    MeshBuilder sides("crate_side", "wood");
    sides.Box({-kHalf, kLow, -kHalf}, {kHalf, kHigh, kHalf}, 1 | 2 | 16 | 32);
    MeshBuilder lid("crate_lid", "lid");
    lid.Box({-kHalf, kLow, -kHalf}, {kHalf, kHigh, kHalf}, 4 | 8);
    return WriteMdl2({sides.desc, lid.desc});
}

std::string MakeDemoCrateMaterials() {
    return "// The label is a decal drawn blended over the crate's front.\r\n"
           "label blendFunc src_alpha one_minus_src_alpha sort\r\n";
}

// Planks: broad boards of kCratePlank with one dark seam between them.
std::string MakeCrateSideTexture() {
    return Texture(32, [](int, int y) { return y % 8 == 7 ? kCrateSeam : kCratePlank; });
}

std::string MakeCrateLidTexture() {
    return Texture(32, [](int x, int y) { return x % 16 == 15 || y % 16 == 15 ? kCrateSeam : kCrateLid; });
}

// A dark arrow pointing up on a clear ground.
std::string MakeCrateLabelTexture() {
    return Texture(32, [](int x, int y) {
        const bool head = y >= 4 && y < 16 && std::abs(x - 16) <= y - 4;
        const bool shaft = y >= 16 && y < 28 && x >= 12 && x < 20;
        return head || shaft ? 0xFF201810u : 0x00000000u;
    });
}

// The marker models of the editor, drawn in edit mode only.
std::string MakeWaterMarker() {
    MeshBuilder tile("water", "water");
    tile.Box({-0.3f, 0, -0.3f}, {0.3f, 0.04f, 0.3f}, 63);
    return WriteMdl2({tile.desc});
}

std::string MakeWaterMarkerTexture() { return RimmedTexture(0xFF3A7BD5u, 0xFF1B3F73u); }

std::string MakePointMarker() {
    MeshBuilder point("point", "point");
    point.Spindle(0.15f, 0.12f, 0.15f, 0.15f);
    return WriteMdl2({point.desc});
}

std::string MakePointMarkerTexture() { return RimmedTexture(0xFFF2D03Bu, 0xFF8A7418u); }

std::string MakeFxMarker() {
    MeshBuilder fx("fx", "fx");
    fx.Spindle(0.2f, 0.08f, 0.2f, 0.3f);
    fx.Spindle(0.2f, 0.18f, 0.04f, 0.04f);
    return WriteMdl2({fx.desc});
}

std::string MakeFxMarkerTexture() { return RimmedTexture(0xFFD040C8u, 0xFF6A1E66u); }

// A loudspeaker: a cabinet and a cone on its +z face.
std::string MakeSoundMarker() {
    MeshBuilder speaker("glosnik", "glosnik");
    speaker.Box({-0.12f, 0, -0.08f}, {0.12f, 0.32f, 0.08f}, 63);
    const float z0 = 0.08f, z1 = 0.16f;
    const P inner[4] = {{-0.05f, 0.11f, z0}, {0.05f, 0.11f, z0}, {0.05f, 0.21f, z0}, {-0.05f, 0.21f, z0}};
    const P outer[4] = {{-0.1f, 0.06f, z1}, {0.1f, 0.06f, z1}, {0.1f, 0.26f, z1}, {-0.1f, 0.26f, z1}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        speaker.Polygon({inner[i], inner[j], outer[j], outer[i]}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    }
    return WriteMdl2({speaker.desc});
}

std::string MakeSoundMarkerTexture() { return RimmedTexture(0xFF505A64u, 0xFF202428u); }

// A film camera for camera path keys, centred on the key and looking along -z as a key with no
// pitch and yaw does: a body, a lens tapering forward from its front and two reels on top. The
// editor draws it 60 times its size.
std::string MakeCameraMarker() {
    MeshBuilder camera("camera", "camera");
    camera.Box({-0.1f, -0.12f, -0.2f}, {0.1f, 0.12f, 0.2f}, 63);
    const float z0 = -0.2f, z1 = -0.34f;
    const P inner[4] = {{-0.05f, -0.05f, z0}, {0.05f, -0.05f, z0}, {0.05f, 0.05f, z0}, {-0.05f, 0.05f, z0}};
    const P outer[4] = {{-0.09f, -0.09f, z1}, {0.09f, -0.09f, z1}, {0.09f, 0.09f, z1}, {-0.09f, 0.09f, z1}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        camera.Polygon({inner[j], inner[i], outer[i], outer[j]}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    }
    camera.Box({-0.04f, 0.12f, -0.2f}, {0.04f, 0.3f, -0.02f}, 63);
    camera.Box({-0.04f, 0.12f, 0.02f}, {0.04f, 0.3f, 0.2f}, 63);
    return WriteMdl2({camera.desc});
}

std::string MakeCameraMarkerTexture() { return RimmedTexture(0xFF3C3C46u, 0xFFE0E0E8u); }

// The markers of the event objects: an active box and a path-control box (unit boxes that the
// location scales) and a light point.
std::string MakeActiveBoxMarker() {
    MeshBuilder box("active_box", "active_box");
    box.Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, 63);
    return WriteMdl2({box.desc});
}

std::string MakeActiveBoxTexture() { return RimmedTexture(0xFF40C070u, 0xFF1E5E36u); }

std::string MakePathBoxMarker() {
    MeshBuilder box("path_box", "path_box");
    box.Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, 63);
    return WriteMdl2({box.desc});
}

std::string MakePathBoxTexture() { return RimmedTexture(0xFFD07030u, 0xFF683818u); }

std::string MakeLightMarker() {
    MeshBuilder light("light", "light");
    light.Spindle(0.25f, 0.25f, 0.25f, 0.25f);
    return WriteMdl2({light.desc});
}

std::string MakeLightMarkerTexture() { return RimmedTexture(0xFFFFEE99u, 0xFF8A7A40u); }

namespace {

// The material file of a marker model: its one material blended. A one-model object draws only its
// blended materials, so a marker without this file would not show in the editor.
std::string MarkerMaterials(const char* material) {
    return std::string("// A marker of the editor: drawn blended.\r\n") + material +
           " blendFunc src_alpha one_minus_src_alpha\r\n";
}

// Markers blended their own way, each as the thing it marks would colour what lies behind it.
std::string MarkerMaterials(const char* why, const char* material, const char* from, const char* to) {
    return std::string("// A marker of the editor: ") + why + "\r\n" + material + " blendFunc " + from + " " + to + "\r\n";
}

std::string MakeWaterMarkerMaterials() {
    return MarkerMaterials("water tints what lies under it by its blue, twice the product of the two colours.",
                           "water", "dst_color", "src_color");
}
std::string MakePointMarkerMaterials() { return MarkerMaterials("point"); }
std::string MakeFxMarkerMaterials() {
    return MarkerMaterials("an effect glows: its colour is added the less the brighter what lies behind is, so "
                           "it never burns out to white.",
                           "fx", "one_minus_dst_color", "one");
}
std::string MakeSoundMarkerMaterials() {
    return MarkerMaterials("a loudspeaker is a dark cut-out: it darkens what lies behind it by its colour.",
                           "glosnik", "zero", "one_minus_src_color");
}
std::string MakeActiveBoxMaterials() {
    return MarkerMaterials("blended by the alpha already drawn: over the drawn scene, whose alpha is whole, the "
                           "box shows whole.",
                           "active_box", "dst_alpha", "one_minus_dst_alpha");
}
std::string MakePathBoxMaterials() { return MarkerMaterials("path_box"); }
std::string MakeLightMarkerMaterials() {
    return MarkerMaterials("a light adds its colour to what lies behind it.", "light", "one", "one");
}

}  // namespace

const std::vector<DemoModel>& StaticDemoModels() {
    static const std::vector<DemoModel> models = {
        {"models/demo/crate.mdl", MakeDemoCrate},
        {"models/demo/crate.mat", MakeDemoCrateMaterials},
        {"models/demo/crate_side.tga", MakeCrateSideTexture},
        {"models/demo/crate_lid.tga", MakeCrateLidTexture},
        {"models/demo/crate_label.tga", MakeCrateLabelTexture},
        {"models/demo/lockbox.mdl", MakeDemoLockBox},
        {"models/dev/water/water.mdl", MakeWaterMarker},
        {"models/dev/water/water.mat", MakeWaterMarkerMaterials},
        {"models/dev/water/water.tga", MakeWaterMarkerTexture},
        {"models/dev/point/point.mdl", MakePointMarker},
        {"models/dev/point/point.mat", MakePointMarkerMaterials},
        {"models/dev/point/point.tga", MakePointMarkerTexture},
        {"models/dev/fx/fx.mdl", MakeFxMarker},
        {"models/dev/fx/fx.mat", MakeFxMarkerMaterials},
        {"models/dev/fx/fx.tga", MakeFxMarkerTexture},
        {"models/dev/glosnik/GLOSNIK.mdl", MakeSoundMarker},
        {"models/dev/glosnik/GLOSNIK.mat", MakeSoundMarkerMaterials},
        {"models/dev/glosnik/glosnik.tga", MakeSoundMarkerTexture},
        {"models/dev/camera/camera.mdl", MakeCameraMarker},
        {"models/dev/camera/camera.tga", MakeCameraMarkerTexture},
        {"models/dev/active_box/active_box.mdl", MakeActiveBoxMarker},
        {"models/dev/active_box/active_box.mat", MakeActiveBoxMaterials},
        {"models/dev/active_box/active_box.tga", MakeActiveBoxTexture},
        {"models/dev/path_box/path_box.mdl", MakePathBoxMarker},
        {"models/dev/path_box/path_box.mat", MakePathBoxMaterials},
        {"models/dev/path_box/path_box.tga", MakePathBoxTexture},
        {"models/dev/light/light.mdl", MakeLightMarker},
        {"models/dev/light/light.mat", MakeLightMarkerMaterials},
        {"models/dev/light/light.tga", MakeLightMarkerTexture},
    };
    return models;
}
