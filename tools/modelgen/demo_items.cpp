// The demo items' own models (models/demo/items/): a little pile of gold coins, a copper ring, a
// potion flask in red and in blue, a stone, the sword, the bow, the pistol and the staff, for
// the magic items a scroll, a book and the demon's orb, and the item table's further weapons,
// armour and rings; and the standing torch and barrel, the torch's burning flicker and its sway
// from a blow
// (models/demo/objects/). Each is a one-bone skeletal model (the torch a chain of two standing up)
// in the program's skeleton and mesh text files with its .box, all painted from one palette texture
// (items_paint.tga, and its copy objects_paint.tga): a row of flat colour bands, each face taking
// the centre of its colour's band, so no texel of a neighbour bleeds in. The shapes are built in the program's
// frame (y up, the ground at y = 0); dynamic objects draw them 50 times larger, so a 0.3-unit coin
// pile lies 15 units wide, big enough to be seen and clicked from the play camera. The .mdl files
// that put them together are kept in the repository.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "skeletal_files.h"

namespace {

struct V3 {
    float x, y, z;
};

V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The palette's colours, one band each.
enum Paint : int {
    kGold,
    kGoldRim,
    kCopper,
    kGlass,
    kRedPotion,
    kBluePotion,
    kCork,
    kStone,
    kStoneDark,
    kWood,
    kString,
    kMetal,
    kGem,
    kParchment,
    kDemon,
    kSteel,
    kFlame,
    kFlameTip,
    kIron,
    kStave,
    kLeather,
    kChain,
    kEmber,
    kSilver,
    kGreenGem,
    kShieldRed,
    kPaintCount
};
constexpr uint32_t kPalette[kPaintCount] = {
    kItemPaintGold,       0xFFB08020u,       kItemPaintCopper, 0xFFC8E4EEu,         kItemPaintRedPotion,
    kItemPaintBluePotion, 0xFF8A5A30u,       kItemPaintStone,  0xFF66625Cu,         kItemPaintWood,
    0xFFEEEEDCu,          kItemPaintMetal,   0xFF50D0FFu,      kItemPaintParchment, kItemPaintDemon,
    kItemPaintSteel,      kObjectPaintFlame, 0xFFFFE070u,      0xFF34363Cu,         kObjectPaintStave,
    kItemPaintLeather,    kItemPaintChain,   kItemPaintEmber,  kItemPaintSilver,    kItemPaintGreenGem,
    kItemPaintShieldRed,
};
constexpr int kBand = 4;  // texels per colour band
constexpr int kPaintWidth = kBand * 32;
static_assert(kPaintCount <= kPaintWidth / kBand);

float PaintU(int paint) { return (static_cast<float>(paint * kBand) + kBand / 2.0f) / kPaintWidth; }

// A point of a solid of revolution's outline: height and radius, and the paint of the band up to the
// next point.
struct Outline {
    float y, r;
    int paint;
};

// One model under construction: triangles with their own corners, flat shaded.
class Solid {
public:
    // Corners counter-clockwise seen from outside.
    void Triangle(V3 a, V3 b, V3 c, int paint) {
        const V3 n = Cross(b - a, c - a);
        const float length = Length(n);
        if (length < 1e-9f) return;  // a pole's empty corner
        const V3 unit = {n.x / length, n.y / length, n.z / length};
        for (const V3& p : {a, b, c}) corners.push_back({p, unit, paint});
    }
    void Quad(V3 a, V3 b, V3 c, V3 d, int paint) {
        Triangle(a, b, c, paint);
        Triangle(a, c, d, paint);
    }
    // A box from lo to hi.
    void Box(V3 lo, V3 hi, int paint) {
        const V3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        Quad(p[0], p[3], p[2], p[1], paint);  // -z
        Quad(p[4], p[5], p[6], p[7], paint);  // +z
        Quad(p[0], p[4], p[7], p[3], paint);  // -x
        Quad(p[1], p[2], p[6], p[5], paint);  // +x
        Quad(p[0], p[1], p[5], p[4], paint);  // -y
        Quad(p[3], p[7], p[6], p[2], paint);  // +y
    }
    // The outline, bottom to top, turned round the y axis in sides steps; place maps each point of
    // the surface (and may bend or move it). A closed outline (a torus) joins its last point to its
    // first. An outline that does not start or end on the axis is closed by a flat cap.
    void Lathe(const std::vector<Outline>& outline, int sides, bool closed,
               const std::function<V3(V3, int, int)>& place) {
        const int rows = static_cast<int>(outline.size());
        auto at = [&](int row, int side) {
            const Outline& o = outline[static_cast<size_t>(row % rows)];
            const float a = 2 * kPi * static_cast<float>(side % sides) / static_cast<float>(sides);
            return place({o.r * std::cos(a), o.y, o.r * std::sin(a)}, row % rows, side % sides);
        };
        const int segments = closed ? rows : rows - 1;
        for (int row = 0; row < segments; ++row)
            for (int side = 0; side < sides; ++side)
                Quad(at(row, side), at(row + 1, side), at(row + 1, side + 1), at(row, side + 1),
                     outline[static_cast<size_t>(row)].paint);
        if (closed) return;
        if (outline.front().r > 0) {
            const V3 centre = place({0, outline.front().y, 0}, 0, 0);
            for (int side = 0; side < sides; ++side)
                Triangle(centre, at(0, side), at(0, side + 1), outline.front().paint);
        }
        if (outline.back().r > 0) {
            const V3 centre = place({0, outline.back().y, 0}, rows - 1, 0);
            for (int side = 0; side < sides; ++side)
                Triangle(centre, at(rows - 1, side + 1), at(rows - 1, side),
                         outline[static_cast<size_t>(rows - 2)].paint);
        }
    }
    void Lathe(const std::vector<Outline>& outline, int sides, V3 offset = {0, 0, 0}) {
        Lathe(outline, sides, false, [offset](V3 p, int, int) { return p + offset; });
    }

    // Every point factor times as far from the origin.
    void Scale(float factor) {
        for (Corner& c : corners) c.p = {c.p.x * factor, c.p.y * factor, c.p.z * factor};
    }

    // One bone along x, or, with upright lengths, a chain of bones standing up the y axis from the
    // ground (NAME_0 at the foot, each next one where the one below ends): a vertex belongs to the
    // bone its height lies on, so effects bound to a bone sit where its part of the shape is.
    // An item's skeleton: the chain "chuck" (one bone at the origin along +x, which every vertex
    // follows), by which a holder's hand or a wearer's body holds it; a weapon that swings adds the
    // chain "blade" (two bones along the far part of it, where the trail is drawn), one that shoots
    // the bone "fire_0" at its far end, where the missile leaves.
    enum class Hang { kChuck, kBlade, kFire };
    // The chuck bone's origin and turn (a quaternion as the files write it) say how the item sits on
    // the bone that holds it, whose x runs along the hand or up the head and body.
    std::string HangingSkeleton(const char* name, Hang hang, V3 chuckAt, const char* chuckTurn) const {
        const auto [lo, hi] = Bounds();
        const float reach = std::max(hi.x, 0.01f), middleY = 0.5f * (lo.y + hi.y), middleZ = 0.5f * (lo.z + hi.z);
        std::string out = std::string("# The ") + name + "'s skeleton: the bone it is held by" +
                          (hang == Hang::kBlade  ? ", and its blade"
                           : hang == Hang::kFire ? ", and the bone a shot leaves from"
                                                 : "") +
                          ".\n(Skeleton\n  SkeletonName chuck\n  SkeletonId 0\n  BonesCount 1\n";
        for (size_t v = 0; v < corners.size(); ++v)
            out += "  Influence " + std::to_string(kSubmeshId) + " vertex " + std::to_string(v) + " bone 0 weight 1 extra 0\n";
        out += "  (Bones\n    origin " + TextNumber(chuckAt.x) + " " + TextNumber(chuckAt.y) + " " + TextNumber(chuckAt.z) +
               " QUATERNIONabsmatrix " + chuckTurn + " QUATERNION 0 0 0 1 len " + TextNumber(reach) + " end\n  )\n)\n";
        auto chain = [&](const char* chainName, V3 origin, const std::vector<float>& lengths) {
            out += std::string("(Skeleton\n  SkeletonName ") + chainName + "\n  SkeletonId 0\n  BonesCount " +
                   std::to_string(lengths.size()) + "\n  (Bones\n";
            for (size_t b = 0; b < lengths.size(); ++b) {
                out += "    ";
                if (b == 0)
                    out += "origin " + TextNumber(origin.x) + " " + TextNumber(origin.y) + " " + TextNumber(origin.z) +
                           " QUATERNIONabsmatrix 0 0 0 1 ";
                out += "QUATERNION 0 0 0 1 len " + TextNumber(lengths[b]) + " end\n";
            }
            out += "  )\n)\n";
        };
        if (hang == Hang::kBlade) chain("blade", {0.3f * reach, middleY, middleZ}, {0.35f * reach, 0.35f * reach});
        if (hang == Hang::kFire) chain("fire", {reach, middleY, middleZ}, {0.05f * reach});
        return out;
    }

    std::string Skeleton(const char* name, const std::vector<float>& upright = {}) const {
        const auto [lo, hi] = Bounds();
        const std::vector<float> lengths = upright.empty() ? std::vector<float>{std::max(hi.y - lo.y, 0.01f)} : upright;
        std::string out = std::string("# The ") + name + "'s skeleton: " +
                          (upright.empty() ? std::string("one bone") : "bones standing from the ground up") +
                          ".\n(Skeleton\n  SkeletonName " + name + "\n  SkeletonId 0\n  BonesCount " +
                          std::to_string(lengths.size()) + "\n";
        for (size_t v = 0; v < corners.size(); ++v) {
            size_t bone = 0;
            for (float base = 0; bone + 1 < lengths.size() && corners[v].p.y >= base + lengths[bone] - 1e-6f;)
                base += lengths[bone++];
            out += "  Influence " + std::to_string(kSubmeshId) + " vertex " + std::to_string(v) + " bone " +
                   std::to_string(bone) + " weight 1 extra 0\n";
        }
        // A quarter turn about z stands the chain's x axis up along y.
        out += std::string("  (Bones\n    origin 0 0 0 QUATERNIONabsmatrix ") +
               (upright.empty() ? "0 0 0 1" : "0 0 0.707107 0.707107") + " ";
        for (size_t b = 0; b < lengths.size(); ++b)
            out += std::string(b == 0 ? "" : "    ") + "QUATERNION 0 0 0 1 len " + TextNumber(lengths[b]) + " end\n";
        return out + "  )\n)\n";
    }
    std::string Mesh(const char* name, const char* paint = "items_paint.tga", bool twoSided = false) const {
        std::string out =
            std::string("# The ") + name + ", flat shaded in the palette's colours.\nSubMeshCount 1\n(SubMesh\n";
        out += "  id " + std::to_string(kSubmeshId) + "\n  VertexCount " + std::to_string(corners.size()) +
               "\n  FacesCount " + std::to_string(corners.size() / 3) +
               "\n  TextureCoordinateCount 1\n  Material TextureName " + paint + (twoSided ? " [twosided]\n" : " []\n");
        for (size_t v = 0; v < corners.size(); ++v) {
            const Corner& c = corners[v];
            out += "  (vertex v " + std::to_string(v) + " OryginalId " + std::to_string(v) + " position " +
                   TextNumber(c.p.x) + " " + TextNumber(c.p.y) + " " + TextNumber(c.p.z) + " normal " +
                   TextNumber(c.n.x) + " " + TextNumber(c.n.y) + " " + TextNumber(c.n.z) + " uv " +
                   TextNumber(PaintU(c.paint)) + " 0.5)\n";
        }
        for (size_t f = 0; f < corners.size(); f += 3)
            out += "  (face vertices " + std::to_string(f) + " " + std::to_string(f + 1) + " " + std::to_string(f + 2) +
                   ")\n";
        return out + ")\n";
    }
    std::string BoxFile() const {
        std::string out;
        AppendBoxHeader(out, 1);
        const auto [lo, hi] = Bounds();
        AppendBox(out, {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
        return out;
    }

    std::pair<V3, V3> Bounds() const {
        V3 lo = {0, 0, 0}, hi = {0, 0, 0};
        if (!corners.empty()) lo = hi = corners.front().p;
        for (const Corner& c : corners) {
            lo = {std::min(lo.x, c.p.x), std::min(lo.y, c.p.y), std::min(lo.z, c.p.z)};
            hi = {std::max(hi.x, c.p.x), std::max(hi.y, c.p.y), std::max(hi.z, c.p.z)};
        }
        return {lo, hi};
    }

private:
    struct Corner {
        V3 p, n;
        int paint;
    };
    std::vector<Corner> corners;
};

// A coin: a flat disc of radius r, gold faces and a darker rim, tilted by tilt radians about the
// z axis and then turned by turn about y, its centre at centre.
void Coin(Solid& s, V3 centre, float tilt, float turn) {
    constexpr float r = 0.07f, half = 0.009f;
    const std::vector<Outline> outline = {{-half, 0, kGold}, {-half, r, kGoldRim}, {half, r, kGold}, {half, 0, kGold}};
    s.Lathe(outline, 12, false, [=](V3 p, int, int) {
        const V3 tilted = {p.x * std::cos(tilt) - p.y * std::sin(tilt), p.x * std::sin(tilt) + p.y * std::cos(tilt),
                           p.z};
        const V3 turned = {tilted.x * std::cos(turn) + tilted.z * std::sin(turn), tilted.y,
                           -tilted.x * std::sin(turn) + tilted.z * std::cos(turn)};
        return turned + centre;
    });
}

Solid GoldPile() {
    Solid s;
    // A stack of four in the middle, three lying beside it and one leaning on the stack.
    for (int i = 0; i < 4; ++i)
        Coin(s,
             {0.01f * static_cast<float>(i % 2), 0.009f + 0.018f * static_cast<float>(i),
              0.008f * static_cast<float>(i)},
             0, 0);
    Coin(s, {0.12f, 0.009f, 0.03f}, 0, 0);
    Coin(s, {-0.09f, 0.009f, 0.09f}, 0, 0);
    Coin(s, {-0.05f, 0.009f, -0.11f}, 0, 0);
    Coin(s, {0.05f, 0.06f, -0.07f}, 0.6f, 1.1f);
    return s;
}

// A ring lying flat: a tube of radius 0.03 round a circle of radius 0.12.
Solid Ring() {
    Solid s;
    std::vector<Outline> outline;
    for (int i = 0; i < 8; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / 8;
        outline.push_back({0.03f + 0.03f * std::sin(t), 0.12f + 0.03f * std::cos(t), kCopper});
    }
    s.Lathe(outline, 20, true, [](V3 p, int, int) { return p; });
    return s;
}

// A round-bellied flask of the potion's colour with a glass neck and a cork.
Solid Flask(int potion) {
    Solid s;
    s.Lathe({{0, 0, potion},
             {0, 0.08f, potion},
             {0.05f, 0.12f, potion},
             {0.13f, 0.12f, potion},
             {0.2f, 0.09f, potion},
             {0.25f, 0.045f, kGlass},
             {0.34f, 0.04f, kGlass},
             {0.35f, 0.05f, kGlass},
             {0.37f, 0.05f, kGlass},
             {0.37f, 0.03f, kCork},
             {0.42f, 0.035f, kCork},
             {0.42f, 0, kCork}},
            10);
    return s;
}

// A lumpy stone, flattened below: a sphere's outline whose points are pushed in and out by a fixed
// pattern, darker underneath.
Solid Stone() {
    Solid s;
    std::vector<Outline> outline;
    constexpr int kRows = 7;
    for (int i = 0; i <= kRows; ++i) {
        const float a = kPi * static_cast<float>(i) / kRows - kPi / 2;
        outline.push_back({0.1f + 0.1f * std::sin(a), 0.15f * std::cos(a), i < 3 ? kStoneDark : kStone});
    }
    s.Lathe(outline, 9, false, [](V3 p, int row, int side) {
        const float bump = 0.85f + 0.2f * std::sin(static_cast<float>(row * 5 + side) * 2.3f) *
                                       std::cos(static_cast<float>(side * 3 + row) * 1.7f);
        return V3{p.x * bump * 1.2f, std::max(p.y * (0.8f + 0.2f * bump), 0.0f), p.z * bump * 0.9f};
    });
    return s;
}

// The weapons lie flat on the ground (y from 0 up), their grip at the origin and pointing along +x
// as the club does.

// A bow: an arc of the given pieces bent along +x away from its string, which runs along z through
// the origin.
Solid ArcBow(int pieces, float halfSpan, float bend, int paint) {
    Solid s;
    constexpr float kHalfWidth = 0.012f, kThick = 0.025f;
    auto arc = [&](int i) {
        const float t = -1 + 2 * static_cast<float>(i) / pieces;
        return V3{bend * (1 - t * t), 0, halfSpan * t};
    };
    for (int i = 0; i < pieces; ++i) {
        const V3 a = arc(i), b = arc(i + 1);
        s.Box({std::min(a.x, b.x) - kHalfWidth, 0, a.z}, {std::max(a.x, b.x) + kHalfWidth, kThick, b.z}, paint);
    }
    s.Box({-0.004f, 0.008f, -halfSpan}, {0.004f, 0.016f, halfSpan}, kString);
    return s;
}

// The bow: a wooden arc.
Solid Bow() { return ArcBow(8, 0.3f, 0.1f, kWood); }

// The pistol on its side: a barrel along +x over the body, the grip along -z.
Solid Pistol() {
    Solid s;
    s.Box({-0.05f, 0, -0.13f}, {0.03f, 0.045f, 0}, kWood);
    s.Box({-0.065f, 0, 0}, {0.09f, 0.05f, 0.065f}, kMetal);
    s.Box({0.09f, 0.01f, 0.016f}, {0.29f, 0.04f, 0.052f}, kMetal);
    return s;
}

// The staff: a wooden pole along +x with a blue stone at its head.
Solid Staff() {
    Solid s;
    constexpr float kLift = 0.04f;  // the stone's radius: the pole lies on the ground beside it
    // Turned round y's outline onto x: (x, y, z) becomes (y, -x, z), a quarter turn round z.
    auto lay = [](V3 p, int, int) { return V3{p.y, -p.x + kLift, p.z}; };
    s.Lathe({{0, 0, kWood}, {0, 0.015f, kWood}, {0.7f, 0.02f, kWood}, {0.7f, 0, kWood}}, 6, false, lay);
    s.Lathe({{0.68f, 0, kGem}, {0.72f, 0.04f, kGem}, {0.77f, 0.03f, kGem}, {0.8f, 0, kGem}}, 6, false, lay);
    return s;
}

// The sword: a grip, a cross guard and a steel blade along +x, lying flat.
Solid Sword() {
    Solid s;
    s.Box({0, 0.004f, -0.012f}, {0.1f, 0.02f, 0.012f}, kWood);
    s.Box({0.1f, 0, -0.06f}, {0.12f, 0.024f, 0.06f}, kMetal);
    s.Box({0.12f, 0.006f, -0.025f}, {0.56f, 0.018f, 0.025f}, kSteel);
    s.Lathe({{0, 0, kSteel}, {0, 0.025f, kSteel}, {0.06f, 0, kSteel}}, 4, false, [](V3 p, int, int) {
        return V3{p.y + 0.56f, std::clamp(-p.x, -0.006f, 0.006f) + 0.012f, p.z};
    });
    return s;
}

// The item table's further weapons, lying flat along +x from the grip like the sword.

// A wooden cudgel thickening towards its head.
Solid Club() {
    Solid s;
    auto lay = [](V3 p, int, int) { return V3{p.y, -p.x + 0.045f, p.z}; };
    s.Lathe({{0, 0, kWood}, {0, 0.02f, kWood}, {0.35f, 0.035f, kWood}, {0.45f, 0.045f, kWood}, {0.48f, 0, kWood}}, 7,
            false, lay);
    return s;
}

// A shaft along +x with a head at its far end, drawn by head (given the shaft's length).
Solid Hafted(float length, void (*head)(Solid&, float)) {
    Solid s;
    s.Box({0, 0, -0.012f}, {length, 0.024f, 0.012f}, kWood);
    head(s, length);
    return s;
}
Solid Axe() {
    return Hafted(0.5f, [](Solid& s, float l) { s.Box({l - 0.12f, 0.002f, 0.012f}, {l - 0.02f, 0.022f, 0.14f}, kSteel); });
}
Solid Mace() {
    return Hafted(0.42f, [](Solid& s, float l) {
        s.Lathe({{0, 0, kIron}, {0.04f, 0.06f, kIron}, {0.1f, 0.06f, kIron}, {0.14f, 0, kIron}}, 8, false,
                [l](V3 p, int, int) { return V3{p.y + l - 0.02f, -p.x + 0.06f, p.z}; });
    });
}
Solid Spear() {
    return Hafted(0.9f, [](Solid& s, float l) {
        s.Lathe({{0, 0, kSteel}, {0.03f, 0.025f, kSteel}, {0.16f, 0, kSteel}}, 4, false,
                [l](V3 p, int, int) { return V3{p.y + l, std::clamp(-p.x, -0.008f, 0.008f) + 0.012f, p.z}; });
    });
}

// The sword's grip and guard with a blade of its own length and colour.
Solid Blade(float length, int blade, int guard) {
    Solid s;
    s.Box({0, 0.004f, -0.012f}, {0.12f, 0.02f, 0.012f}, kWood);
    s.Box({0.12f, 0, -0.07f}, {0.14f, 0.024f, 0.07f}, guard);
    s.Box({0.14f, 0.006f, -0.027f}, {0.14f + length, 0.018f, 0.027f}, blade);
    s.Lathe({{0, 0, blade}, {0, 0.027f, blade}, {0.07f, 0, blade}}, 4, false, [length](V3 p, int, int) {
        return V3{p.y + 0.14f + length, std::clamp(-p.x, -0.006f, 0.006f) + 0.012f, p.z};
    });
    return s;
}
Solid LongSword() { return Blade(0.62f, kSteel, kMetal); }
Solid EmberBlade() { return Blade(0.56f, kEmber, kShieldRed); }

// Three small knives side by side.
Solid Knives() {
    Solid s;
    for (int k = 0; k < 3; ++k) {
        const float z = 0.05f * static_cast<float>(k - 1);
        s.Box({0, 0, z - 0.008f}, {0.07f, 0.014f, z + 0.008f}, kWood);
        s.Box({0.07f, 0.003f, z - 0.012f}, {0.19f, 0.011f, z + 0.012f}, kSteel);
    }
    return s;
}

// The long bow: the hunting bow's build, larger and darker.
Solid LongBow() { return ArcBow(10, 0.42f, 0.12f, kLeather); }

// A crossbow: a stock along +x with a short bow across its front.
Solid Crossbow() {
    Solid s;
    s.Box({0, 0, -0.025f}, {0.4f, 0.04f, 0.025f}, kWood);
    s.Box({0.32f, 0.01f, -0.2f}, {0.36f, 0.035f, 0.2f}, kMetal);
    s.Box({0.2f, 0.02f, -0.004f}, {0.33f, 0.028f, 0.004f}, kString);
    return s;
}

// The oak staff: a thicker pole with a green stone.
Solid OakStaff() {
    Solid s;
    constexpr float kLift = 0.05f;
    auto lay = [](V3 p, int, int) { return V3{p.y, -p.x + kLift, p.z}; };
    s.Lathe({{0, 0, kStave}, {0, 0.025f, kStave}, {0.78f, 0.03f, kStave}, {0.78f, 0, kStave}}, 6, false, lay);
    s.Lathe({{0.76f, 0, kGreenGem}, {0.8f, 0.05f, kGreenGem}, {0.86f, 0.04f, kGreenGem}, {0.9f, 0, kGreenGem}}, 6,
            false, lay);
    return s;
}

// Armour lies on the ground at its own size: a cuirass on its back, helmets upright, shields flat.
Solid Cuirass(int paint) {
    Solid s;
    s.Box({-0.16f, 0, -0.12f}, {0.16f, 0.06f, 0.14f}, paint);
    s.Box({-0.2f, 0.01f, 0.1f}, {0.2f, 0.05f, 0.18f}, paint);  // the shoulders
    s.Box({-0.05f, 0.06f, -0.1f}, {0.05f, 0.07f, 0.12f}, paint == kLeather ? kWood : kSteel);
    return s;
}
Solid Leather() { return Cuirass(kLeather); }
Solid ChainMail() { return Cuirass(kChain); }
Solid Plate() { return Cuirass(kSteel); }

// A dome of radius r over a brim, with a nose guard on the steel helm.
Solid Dome(float r, int paint, bool nose) {
    Solid s;
    std::vector<Outline> outline = {{0, 0, paint}, {0, r + 0.02f, paint}, {0.02f, r + 0.02f, paint}};
    for (int i = 1; i <= 5; ++i) {
        const float a = kPi / 2 * static_cast<float>(i) / 5;
        outline.push_back({0.02f + r * (1 - std::cos(a)), r * std::cos(a), paint});
    }
    s.Lathe(outline, 10);
    if (nose) s.Box({-0.008f, 0, r}, {0.008f, 0.08f, r + 0.02f}, paint);
    return s;
}
Solid Cap() { return Dome(0.11f, kLeather, false); }
Solid Helmet() { return Dome(0.12f, kSteel, true); }
Solid GreatHelm() {
    Solid s;
    s.Lathe({{0, 0, kMetal}, {0, 0.13f, kMetal}, {0.24f, 0.13f, kSteel}, {0.28f, 0.08f, kSteel}, {0.28f, 0, kSteel}}, 10);
    s.Box({-0.08f, 0.13f, -0.01f}, {0.08f, 0.145f, 0.01f}, kIron);  // the visor slit
    return s;
}
Solid Buckler() {
    Solid s;
    s.Lathe({{0, 0, kWood}, {0, 0.16f, kWood}, {0.02f, 0.16f, kWood}, {0.02f, 0.04f, kMetal}, {0.05f, 0, kMetal}}, 12);
    return s;
}
Solid TowerShield() {
    Solid s;
    s.Box({-0.18f, 0, -0.32f}, {0.18f, 0.03f, 0.32f}, kShieldRed);
    s.Box({-0.02f, 0.03f, -0.32f}, {0.02f, 0.035f, 0.32f}, kGold);
    s.Box({-0.18f, 0.03f, -0.02f}, {0.18f, 0.035f, 0.02f}, kGold);
    return s;
}

// The silver and the gold ring: the copper ring's shape in their metal.
Solid RingOf(int paint) {
    Solid s;
    std::vector<Outline> outline;
    for (int i = 0; i < 8; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / 8;
        outline.push_back({0.03f + 0.03f * std::sin(t), 0.12f + 0.03f * std::cos(t), paint});
    }
    s.Lathe(outline, 20, true, [](V3 p, int, int) { return p; });
    return s;
}
Solid SilverRing() { return RingOf(kSilver); }
Solid GoldRing() { return RingOf(kGold); }

// A scroll of parchment rolled along x, tied with a red band.
Solid Scroll() {
    Solid s;
    constexpr float kRadius = 0.045f;
    auto lay = [](V3 p, int, int) { return V3{p.y - 0.14f, -p.x + kRadius, p.z}; };
    s.Lathe({{0, 0, kParchment},
             {0, kRadius, kParchment},
             {0.12f, kRadius, kRedPotion},
             {0.16f, kRadius + 0.006f, kRedPotion},
             {0.16f, kRadius, kParchment},
             {0.28f, kRadius, kParchment},
             {0.28f, 0, kParchment}},
            8, false, lay);
    return s;
}

// A closed book lying on its back: red covers round a block of pages.
Solid Book() {
    Solid s;
    s.Box({-0.12f, 0, -0.09f}, {0.12f, 0.015f, 0.09f}, kRedPotion);
    s.Box({-0.11f, 0.015f, -0.085f}, {0.115f, 0.065f, 0.085f}, kParchment);
    s.Box({-0.12f, 0.065f, -0.09f}, {0.12f, 0.08f, 0.09f}, kRedPotion);
    s.Box({-0.125f, 0, -0.09f}, {-0.11f, 0.08f, 0.09f}, kRedPotion);
    return s;
}

// The imp's demon item: a dark orb on a small stone foot.
Solid Orb() {
    Solid s;
    s.Lathe({{0, 0, kStoneDark}, {0, 0.07f, kStoneDark}, {0.04f, 0.05f, kStoneDark}, {0.04f, 0, kStoneDark}}, 8);
    std::vector<Outline> outline;
    for (int i = 0; i <= 6; ++i) {
        const float a = kPi * static_cast<float>(i) / 6 - kPi / 2;
        outline.push_back({0.13f + 0.1f * std::sin(a), 0.1f * std::cos(a), kDemon});
    }
    s.Lathe(outline, 10);
    return s;
}

// The demo's standing objects, built at their own size in the same frame.

// The torch: a wooden post on a flared foot, an iron cup at its top and the flame's head in it, about
// a man's height beside the worm figures. The post's bone ends where the cup begins: the flame's bone
// (torch_1) carries the burning effects.
constexpr float kTorchPost = 0.5f, kTorchHead = 0.14f;
Solid Torch() {
    Solid s;
    s.Lathe({{0, 0, kWood},
             {0, 0.06f, kWood},
             {0.03f, 0.025f, kWood},
             {kTorchPost - 0.02f, 0.018f, kIron},
             {kTorchPost, 0.045f, kIron},
             {kTorchPost + 0.03f, 0.045f, kFlame},
             {kTorchPost + 0.07f, 0.04f, kFlame},
             {kTorchPost + 0.1f, 0.022f, kFlameTip},
             {kTorchPost + kTorchHead, 0, kFlameTip}},
            8);
    return s;
}

// The barrel: bellied wooden staves between two iron hoops at each end, about half a man's height.
Solid Barrel() {
    Solid s;
    s.Lathe({{0, 0, kStave},
             {0, 0.095f, kIron},
             {0.035f, 0.1f, kStave},
             {0.15f, 0.11f, kStave},
             {0.265f, 0.1f, kIron},
             {0.3f, 0.095f, kWood},
             {0.3f, 0, kWood}},
            12);
    return s;
}

using Hang = Solid::Hang;

struct ItemModel {
    const char* name;
    Solid (*make)();
    // A weapon hangs in a holder's hand at the holder's own scale, and the model's scale (in its .mdl)
    // counts only on the ground: weapons and what is worn are written kWeaponSize times larger, as big
    // beside the figures as their hands and heads, and their .mdl files take the size back with
    // (scale 0.04).
    float size = 1.0f;
    Hang hang = Hang::kChuck;
    // Where the holding bone takes it (before the size): a cuirass's neck up the body bone, its front
    // forward; a helmet's crown up the head bone; a shield's face outward from the left hand.
    V3 chuckAt = {0, 0, 0};
    const char* chuckTurn = "0 0 0 1";
    // Its material drawn from both sides: a shield hangs mirrored in the left hand (its item's
    // invCatch), where its faces wind the other way round.
    bool twoSided = false;
};
constexpr V3 kCuirassAt = {0, -0.1f, -0.3f};
constexpr const char* kCuirassTurn = "0.707107 0 0.707107 0";
constexpr const char* kHelmetTurn = "0 0 -0.707107 0.707107";
// A shield is made for the right hand and hangs mirrored in the left (its item's invCatch, which
// turns the chuck bone inside out): the opposite quarter turn about x there shows its face outward,
// and its sides being alike across x, it looks as it would unmirrored.
constexpr const char* kShieldTurn = "0.707107 0 0 0.707107";
constexpr float kWeaponSize = 25.0f;

Solid RedFlask() { return Flask(kRedPotion); }
Solid BlueFlask() { return Flask(kBluePotion); }

constexpr ItemModel kItemModels[] = {
    {"gold", GoldPile},
    {"ring", Ring},
    {"medkit", RedFlask},
    {"manakit", BlueFlask},
    {"stone", Stone},
    {"bow", Bow, kWeaponSize, Hang::kFire},
    {"pistol", Pistol, kWeaponSize, Hang::kFire},
    {"staff", Staff, kWeaponSize, Hang::kBlade},
    {"scroll", Scroll},
    {"book", Book},
    {"orb", Orb},
    {"sword", Sword, kWeaponSize, Hang::kBlade},
    {"club", Club, kWeaponSize, Hang::kBlade},
    {"axe", Axe, kWeaponSize, Hang::kBlade},
    {"mace", Mace, kWeaponSize, Hang::kBlade},
    {"spear", Spear, kWeaponSize, Hang::kBlade},
    {"long_sword", LongSword, kWeaponSize, Hang::kBlade},
    {"ember_blade", EmberBlade, kWeaponSize, Hang::kBlade},
    {"throwing_knives", Knives, kWeaponSize},
    {"long_bow", LongBow, kWeaponSize, Hang::kFire},
    {"crossbow", Crossbow, kWeaponSize, Hang::kFire},
    {"oak_staff", OakStaff, kWeaponSize, Hang::kBlade},
    {"leather", Leather, kWeaponSize, Hang::kChuck, kCuirassAt, kCuirassTurn},
    {"chain_mail", ChainMail, kWeaponSize, Hang::kChuck, kCuirassAt, kCuirassTurn},
    {"plate", Plate, kWeaponSize, Hang::kChuck, kCuirassAt, kCuirassTurn},
    {"cap", Cap, kWeaponSize, Hang::kChuck, {0, 0, 0}, kHelmetTurn},
    {"helmet", Helmet, kWeaponSize, Hang::kChuck, {0, 0, 0}, kHelmetTurn},
    {"great_helm", GreatHelm, kWeaponSize, Hang::kChuck, {0, 0, 0}, kHelmetTurn},
    {"buckler", Buckler, kWeaponSize, Hang::kChuck, {0, 0, 0}, kShieldTurn, true},
    {"tower_shield", TowerShield, kWeaponSize, Hang::kChuck, {0, 0, 0}, kShieldTurn, true},
    {"silver_ring", SilverRing},
    {"gold_ring", GoldRing},
};

std::string MakeItemsPaint() {
    std::vector<uint32_t> texels;
    for (int y = 0; y < kBand; ++y)
        for (int x = 0; x < kPaintWidth; ++x)
            texels.push_back(x / kBand < kPaintCount ? kPalette[x / kBand] : 0xFF808080u);
    return WriteTga32(kPaintWidth, kBand, texels);
}

}  // namespace

// Declared in demo_models.h: the scenery's beacon recolours the torch's flame with it.
std::string MakeObjectsPaintWithFlame(uint32_t flame, uint32_t tip) {
    std::vector<uint32_t> texels;
    for (int y = 0; y < kBand; ++y)
        for (int x = 0; x < kPaintWidth; ++x) {
            const int paint = x / kBand;
            texels.push_back(paint == kFlame ? flame : paint == kFlameTip ? tip
                                                    : paint < kPaintCount ? kPalette[paint] : 0xFF808080u);
        }
    return WriteTga32(kPaintWidth, kBand, texels);
}

namespace {

// One file of model I of the table: its skeleton, mesh or box.
enum class ItemPart { kSkeleton, kMesh, kBox };
template <int I, ItemPart part>
std::string MakeItemFile() {
    const ItemModel& model = kItemModels[I];
    Solid solid = model.make();
    solid.Scale(model.size);
    if (part == ItemPart::kSkeleton) return solid.HangingSkeleton(
            model.name, model.hang, {model.chuckAt.x * model.size, model.chuckAt.y * model.size, model.chuckAt.z * model.size},
            model.chuckTurn);
    if (part == ItemPart::kMesh) return solid.Mesh(model.name, "items_paint.tga", model.twoSided);
    return solid.BoxFile();
}

constexpr bool Named(int i, std::string_view name) { return name == kItemModels[i].name; }
static_assert(Named(0, "gold") && Named(1, "ring") && Named(2, "medkit") && Named(3, "manakit") && Named(4, "stone") &&
              Named(5, "bow") && Named(6, "pistol") && Named(7, "staff") && Named(8, "scroll") && Named(9, "book") &&
              Named(10, "orb") && Named(11, "sword") && Named(12, "club") && Named(21, "oak_staff") &&
              Named(22, "leather") && Named(29, "tower_shield") && Named(31, "gold_ring"));

#define VELTOR_ITEM_FILES(I, NAME)                                                     \
    {"models/demo/items/" NAME "_skeleton.raw", MakeItemFile<I, ItemPart::kSkeleton>}, \
        {"models/demo/items/" NAME "_mesh.raw", MakeItemFile<I, ItemPart::kMesh>}, {   \
        "models/demo/items/" NAME ".box", MakeItemFile<I, ItemPart::kBox>              \
    }

std::string MakeTorchSkeleton() { return Torch().Skeleton("torch", {kTorchPost, kTorchHead}); }
std::string MakeTorchMesh() { return Torch().Mesh("torch", "objects_paint.tga"); }
std::string MakeTorchBox() { return Torch().BoxFile(); }
std::string MakeBarrelSkeleton() { return Barrel().Skeleton("barrel"); }
std::string MakeBarrelMesh() { return Barrel().Mesh("barrel", "objects_paint.tga"); }
std::string MakeBarrelBox() { return Barrel().BoxFile(); }

// The barrel's motions on its one bone: a turn about z by angle(t) (t 0 .. 1) round the foot of its
// +x side, written as each frame's origin and turn; each frame's box is the standing barrel's box
// turned likewise.
std::string BarrelMotion(const char* title, float duration, int frames, float (*angle)(float t), bool boxes) {
    const auto [lo, hi] = Barrel().Bounds();
    const float pivot = hi.x, length = std::max(hi.y - lo.y, 0.01f);
    std::string out;
    if (boxes) {
        AppendBoxHeader(out, frames);
    } else {
        out = std::string("# The barrel ") + title + ".\n(Animation\n  SkeletonName barrel\n  SkeletonId 0\n  duration " +
              TextNumber(duration) + "\n  Frames " + std::to_string(frames) + "\n  BonesCount 1\n";
    }
    for (int f = 0; f < frames; ++f) {
        const float t = static_cast<float>(f) / static_cast<float>(frames - 1), a = angle(t);
        const float c = std::cos(a), sn = std::sin(a);
        auto turn = [&](float x, float y) { return V3{pivot + (x - pivot) * c - y * sn, (x - pivot) * sn + y * c, 0}; };
        if (boxes) {
            float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
            for (const float x : {lo.x, hi.x})
                for (const float y : {lo.y, hi.y}) {
                    const V3 p = turn(x, y);
                    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                }
            AppendBox(out, {minX, std::max(0.0f, minY), lo.z, maxX, maxY, hi.z});
            continue;
        }
        const V3 origin = turn(0, 0);
        out += "  (Frame time " + TextNumber(duration * t) + "\n    origin " + TextNumber(origin.x) + " " +
               TextNumber(origin.y) + " 0 QUATERNIONabsmatrix 0 0 " + TextNumber(std::sin(a / 2)) + " " +
               TextNumber(std::cos(a / 2)) + " QUATERNION 0 0 0 1 len " + TextNumber(length) + " end\n  )\n";
    }
    return boxes ? out : out + ")\n";
}
// Hit: it rocks onto its edge and back, twice, less the second time.
float BarrelRock(float t) { return -0.25f * std::sin(kPi * 2 * t) * (1 - 0.5f * t) * (t < 0.5f ? 1.0f : 0.5f); }
// Broken: it tips over onto its side with a bounce, and lies there.
float BarrelTopple(float t) {
    const float fall = std::min(1.0f, t / 0.7f);
    return -kPi / 2 * fall * fall + (t > 0.7f ? 0.08f * std::sin(kPi * (t - 0.7f) / 0.3f) : 0.0f);
}
// The burning torch's motions on its two bones: the post turns about its foot by post(t) and the
// flame's head about the post's top by head(t) (t 0 .. 1); each frame's box is the standing torch's
// box turned by both, which holds the head wherever it leans.
std::string TorchMotion(const char* title, float duration, int frames, float (*post)(float t),
                        float (*head)(float t), bool boxes) {
    const auto [lo, hi] = Torch().Bounds();
    std::string out;
    if (boxes) {
        AppendBoxHeader(out, frames);
    } else {
        out = std::string("# The torch ") + title + ".\n(Animation\n  SkeletonName torch\n  SkeletonId 0\n  duration " +
              TextNumber(duration) + "\n  Frames " + std::to_string(frames) + "\n  BonesCount 2\n";
    }
    for (int f = 0; f < frames; ++f) {
        const float t = static_cast<float>(f) / static_cast<float>(frames - 1), a = post(t), b = head(t);
        if (boxes) {
            const float lean = std::fabs(a) + std::fabs(b), c = std::cos(lean), sn = std::sin(lean);
            float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
            for (const float x : {lo.x, hi.x})
                for (const float y : {lo.y, hi.y})
                    for (const float sign : {-1.0f, 1.0f}) {
                        const float px = x * c - sign * y * sn, py = sign * x * sn + y * c;
                        minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py), maxY = std::max(maxY, py);
                    }
            AppendBox(out, {minX, std::max(0.0f, minY), lo.z, maxX, maxY, hi.z});
            continue;
        }
        // The post's bone stands up by a quarter turn about z; the motion adds its angle to that.
        const float half = (kPi / 2 + a) / 2;
        out += "  (Frame time " + TextNumber(duration * t) + "\n    origin 0 0 0 QUATERNIONabsmatrix 0 0 " +
               TextNumber(std::sin(half)) + " " + TextNumber(std::cos(half)) + " QUATERNION 0 0 0 1 len " +
               TextNumber(kTorchPost) + " end\n    QUATERNION 0 0 " + TextNumber(std::sin(b / 2)) + " " +
               TextNumber(std::cos(b / 2)) + " len " + TextNumber(kTorchHead) + " end\n  )\n";
    }
    return boxes ? out : out + ")\n";
}
// Burning: the post stirs a little and the flame's head flickers; both come back to where they began,
// so the loop joins without a jump.
float TorchStir(float t) { return 0.02f * std::sin(kPi * 2 * t) + 0.01f * std::sin(kPi * 6 * t); }
float TorchFlicker(float t) { return 0.06f * std::sin(kPi * 10 * t) + 0.04f * std::sin(kPi * 26 * t); }
// Struck: the post sways from the blow and back, less each time; the head follows it.
float TorchSway(float t) { return 0.16f * std::sin(kPi * 3 * t) * (1 - t); }
float TorchSwayHead(float t) { return -0.5f * TorchSway(t); }
std::string MakeTorchBurn() { return TorchMotion("burning", 6.0f, 49, TorchStir, TorchFlicker, false); }
std::string MakeTorchBurnBoxes() { return TorchMotion("", 6.0f, 49, TorchStir, TorchFlicker, true); }
std::string MakeTorchHit() { return TorchMotion("swaying from a blow", 0.6f, 10, TorchSway, TorchSwayHead, false); }
std::string MakeTorchHitBoxes() { return TorchMotion("", 0.6f, 10, TorchSway, TorchSwayHead, true); }
std::string MakeBarrelHit() { return BarrelMotion("rocking from a blow", 0.5f, 9, BarrelRock, false); }
std::string MakeBarrelHitBoxes() { return BarrelMotion("", 0.5f, 9, BarrelRock, true); }
std::string MakeBarrelDie() { return BarrelMotion("tipping over as it breaks", 0.8f, 11, BarrelTopple, false); }
std::string MakeBarrelDieBoxes() { return BarrelMotion("", 0.8f, 11, BarrelTopple, true); }

}  // namespace

const std::vector<DemoModel>& ObjectDemoModels() {
    static const std::vector<DemoModel> files = {
        {"models/demo/objects/torch_skeleton.raw", MakeTorchSkeleton},
        {"models/demo/objects/torch_mesh.raw", MakeTorchMesh},
        {"models/demo/objects/torch.box", MakeTorchBox},
        {"models/demo/objects/burning_torch.box", MakeTorchBox},
        {"models/demo/objects/torch_burn.raw", MakeTorchBurn},
        {"models/demo/objects/torch_burn.box", MakeTorchBurnBoxes},
        {"models/demo/objects/torch_hit.raw", MakeTorchHit},
        {"models/demo/objects/torch_hit.box", MakeTorchHitBoxes},
        {"models/demo/objects/barrel_skeleton.raw", MakeBarrelSkeleton},
        {"models/demo/objects/barrel_mesh.raw", MakeBarrelMesh},
        {"models/demo/objects/barrel.box", MakeBarrelBox},
        {"models/demo/objects/barrel_hit.raw", MakeBarrelHit},
        {"models/demo/objects/barrel_hit.box", MakeBarrelHitBoxes},
        {"models/demo/objects/barrel_die.raw", MakeBarrelDie},
        {"models/demo/objects/barrel_die.box", MakeBarrelDieBoxes},
        {"models/demo/objects/objects_paint.tga", MakeItemsPaint},
    };
    return files;
}

const std::vector<DemoModel>& ItemDemoModels() {
    static const std::vector<DemoModel> files = {
        VELTOR_ITEM_FILES(0, "gold"),
        VELTOR_ITEM_FILES(1, "ring"),
        VELTOR_ITEM_FILES(2, "medkit"),
        VELTOR_ITEM_FILES(3, "manakit"),
        VELTOR_ITEM_FILES(4, "stone"),
        VELTOR_ITEM_FILES(5, "bow"),
        VELTOR_ITEM_FILES(6, "pistol"),
        VELTOR_ITEM_FILES(7, "staff"),
        VELTOR_ITEM_FILES(8, "scroll"),
        VELTOR_ITEM_FILES(9, "book"),
        VELTOR_ITEM_FILES(10, "orb"),
        VELTOR_ITEM_FILES(11, "sword"),
        VELTOR_ITEM_FILES(12, "club"),
        VELTOR_ITEM_FILES(13, "axe"),
        VELTOR_ITEM_FILES(14, "mace"),
        VELTOR_ITEM_FILES(15, "spear"),
        VELTOR_ITEM_FILES(16, "long_sword"),
        VELTOR_ITEM_FILES(17, "ember_blade"),
        VELTOR_ITEM_FILES(18, "throwing_knives"),
        VELTOR_ITEM_FILES(19, "long_bow"),
        VELTOR_ITEM_FILES(20, "crossbow"),
        VELTOR_ITEM_FILES(21, "oak_staff"),
        VELTOR_ITEM_FILES(22, "leather"),
        VELTOR_ITEM_FILES(23, "chain_mail"),
        VELTOR_ITEM_FILES(24, "plate"),
        VELTOR_ITEM_FILES(25, "cap"),
        VELTOR_ITEM_FILES(26, "helmet"),
        VELTOR_ITEM_FILES(27, "great_helm"),
        VELTOR_ITEM_FILES(28, "buckler"),
        VELTOR_ITEM_FILES(29, "tower_shield"),
        VELTOR_ITEM_FILES(30, "silver_ring"),
        VELTOR_ITEM_FILES(31, "gold_ring"),
        {"models/demo/items/items_paint.tga", MakeItemsPaint},
    };
    return files;
}
