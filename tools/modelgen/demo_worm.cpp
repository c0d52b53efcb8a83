// The worm: a tube along +x (y up) on a chain of three bones of 12 units each, in the program's
// skeleton, mesh and animation text files, with its skin texture. Its idle animation sways the body
// side to side in a wave that runs from the tail to the head; its wave swings the head.
//
// The text files keep every rotation conjugated (the reader conjugates them back), and each bone
// sits at its parent's length along x.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "skeletal_files.h"

namespace {

constexpr int kBones = 3;
constexpr float kBoneLength = 12;
constexpr float kLength = kBones * kBoneLength;
constexpr int kWormRings = 13;  // every 3 units from tail to head
constexpr int kWormSides = 8;

float RingX(int ring) { return kLength * static_cast<float>(ring) / (kWormRings - 1); }

// Thickest just behind the head, thin at the tail.
float RingRadius(int ring) {
    const float s = static_cast<float>(ring) / (kWormRings - 1);
    return 1.5f + 2.5f * std::sin(kPi * (0.15f + 0.7f * s));
}

// Vertex numbers: the rings' vertices first, then the tail tip, then the head tip.
int WormRingVertex(int ring, int side) { return ring * kWormSides + side % kWormSides; }
constexpr int kWormTailTip = kWormRings * kWormSides;
constexpr int kWormHeadTip = kWormTailTip + 1;
constexpr int kWormVertexCount = kWormHeadTip + 1;
constexpr int kWormFaceCount = (kWormRings - 1) * kWormSides * 2 + 2 * kWormSides;

// The bones that move a point at x: its own, and near a joint the neighbour too (equal shares).
void AppendInfluences(std::string& out, int vertex, float x) {
    const int bone = std::min(kBones - 1, std::max(0, static_cast<int>(x / kBoneLength)));
    auto influence = [&](int b) {
        out += "  Influence " + std::to_string(kSubmeshId) + " vertex " + std::to_string(vertex) + " bone " +
               std::to_string(b) + " weight 1 extra 0\n";
    };
    influence(bone);
    const float within = x - static_cast<float>(bone) * kBoneLength;
    if (within < 2.0f && bone > 0) influence(bone - 1);
    if (within > kBoneLength - 2.0f && bone + 1 < kBones) influence(bone + 1);
}

// A rotation about y by angle, conjugated as the files keep it.
std::string FileQuaternion(float angle) {
    return TextNumber(0) + " " + TextNumber(-std::sin(angle / 2)) + " " + TextNumber(0) + " " + TextNumber(std::cos(angle / 2));
}

// The chain's bones at the given sway angles.
std::string BoneKeywords(const float* angles, const char* indent) {
    std::string out;
    for (int b = 0; b < kBones; ++b) {
        out += indent;
        if (b == 0) out += "origin 0 0 0 QUATERNIONabsmatrix 0 0 0 1 ";
        out += "QUATERNION " + FileQuaternion(angles[b]) + " len " + TextNumber(kBoneLength) + " end\n";
    }
    return out;
}

// A looping sway: frames spread evenly over the duration, the last repeating the first so the loop is
// seamless, and the sway angle of each bone at a phase (0 .. 2pi) of the loop.
struct Sway {
    float duration;
    int frames;
    void (*angles)(float phase, float* out);

    float FrameTime(int frame) const { return duration * static_cast<float>(frame) / static_cast<float>(frames - 1); }
    void FrameAngles(int frame, float* out) const { angles(2 * kPi * FrameTime(frame) / duration, out); }
};

// Idle: a slow wave from the tail to the head.
void IdleAngles(float phase, float* angles) {
    for (int b = 0; b < kBones; ++b) {
        angles[b] = (b == 0 ? 0.1f : 0.3f) * std::sin(phase - static_cast<float>(b) * kPi / 2);
    }
}

// Wave: the tail rests while the front swings wide, the head twice per loop.
void WaveAngles(float phase, float* angles) {
    angles[0] = 0;
    angles[1] = 0.35f * std::sin(phase);
    angles[2] = 0.7f * std::sin(2 * phase);
}

// Walk: a quick wriggle of the whole body; run: the same, faster and wider.
void WalkAngles(float phase, float* angles) {
    for (int b = 0; b < kBones; ++b) angles[b] = 0.35f * std::sin(phase - static_cast<float>(b) * kPi / 2);
}

void RunAngles(float phase, float* angles) {
    for (int b = 0; b < kBones; ++b) angles[b] = 0.5f * std::sin(phase - static_cast<float>(b) * kPi / 2);
}

// Bore: played once; the head turns slowly to one side, looks about and comes back.
void BoreAngles(float phase, float* angles) {
    angles[0] = 0;
    angles[1] = 0.4f * std::sin(phase / 2);
    angles[2] = 0.6f * std::sin(phase / 2) + 0.25f * std::sin(3 * phase);
}

constexpr Sway kIdle = {2.0f, 9, IdleAngles};
constexpr Sway kWave = {1.6f, 9, WaveAngles};
constexpr Sway kWalk = {0.8f, 9, WalkAngles};
constexpr Sway kRun = {0.5f, 9, RunAngles};
constexpr Sway kBore = {2.4f, 13, BoreAngles};

// Die: played once; the body curls up, quickly at first, and stays curled on its last frame.
void DieAngles(float phase, float* angles) {
    const float t = phase / (2 * kPi), eased = t * (2 - t);
    angles[0] = 0.2f * eased;
    angles[1] = 0.8f * eased;
    angles[2] = 1.1f * eased;
}

constexpr Sway kDie = {1.2f, 9, DieAngles};

// The casts: played once, the front rears up (a turn about z lifts the chain off the ground) and
// the spell leaves at the animation's magic event. A rotation about z lifting +x toward +y, as the files keep it.
std::string RearQuaternion(float angle) {
    return TextNumber(0) + " " + TextNumber(0) + " " + TextNumber(std::sin(angle / 2)) + " " + TextNumber(std::cos(angle / 2));
}

std::string RearBoneKeywords(const float* angles, const char* indent) {
    std::string out;
    for (int b = 0; b < kBones; ++b) {
        out += indent;
        if (b == 0) out += "origin 0 0 0 QUATERNIONabsmatrix 0 0 0 1 ";
        out += "QUATERNION " + RearQuaternion(angles[b]) + " len " + TextNumber(kBoneLength) + " end\n";
    }
    return out;
}

struct Rear {
    float duration;
    int frames;
    void (*angles)(float t, float* out);  // t: 0 .. 1 through the cast

    float FrameTime(int frame) const { return duration * static_cast<float>(frame) / static_cast<float>(frames - 1); }
    void FrameAngles(int frame, float* out) const { angles(static_cast<float>(frame) / static_cast<float>(frames - 1), out); }
};

// magic: the front rises, the head weaves at the top, and all settles back.
void MagicAngles(float t, float* angles) {
    const float rise = std::sin(kPi * t);
    angles[0] = 0;
    angles[1] = 0.45f * rise;
    angles[2] = 0.35f * rise + 0.15f * rise * std::sin(6 * kPi * t);
}

// magic_fire: the front rears back, then the head thrusts forward and down as it throws.
void MagicFireAngles(float t, float* angles) {
    angles[0] = 0;
    angles[1] = 0.4f * std::sin(kPi * t);
    angles[2] = 0.6f * std::sin(2 * kPi * t);
}

// magic_ground: the front rears, then the head strikes the ground before it.
void MagicGroundAngles(float t, float* angles) {
    angles[0] = 0;
    angles[1] = 0.35f * std::sin(kPi * t);
    angles[2] = 0.8f * std::sin(2 * kPi * t);
}

constexpr Rear kMagic = {1.2f, 13, MagicAngles};
constexpr Rear kMagicFire = {1.0f, 11, MagicFireAngles};
constexpr Rear kMagicGround = {1.0f, 11, MagicGroundAngles};

// How far the body reaches along x (from low to high) and to either side when its bones turn by
// these angles about y, each relative to its parent; a ring's radius is added around the chain.
void ChainExtent(const float* angles, float* low, float* high, float* lateral) {
    constexpr float kMaxRadius = 4.0f;
    float x = 0, z = 0, turn = 0;
    *low = -1.5f * std::cos(angles[0]);  // the tail tip behind the first bone
    *high = 0;
    *lateral = 1.5f * std::abs(std::sin(angles[0]));
    for (int b = 0; b < kBones; ++b) {
        turn += angles[b];
        const float reach = kBoneLength + (b + 1 == kBones ? 2.5f : 0.0f);  // the head tip beyond the last
        x += reach * std::cos(turn);
        z += reach * std::sin(turn);
        *low = std::min(*low, x);
        *high = std::max(*high, x);
        *lateral = std::max(*lateral, std::abs(z));
    }
    *low -= kMaxRadius;
    *high += kMaxRadius;
    *lateral += kMaxRadius;
}

// The body stands from y = 0 to 8 (the thickest ring's diameter).
void AppendBox(std::string& out, float low, float high, float lateral) {
    ::AppendBox(out, {low, 0.0f, -lateral, high, 8.0f, lateral});
}

}  // namespace

std::string MakeWormSkeleton() {
    std::string out = "# The worm's skeleton: one chain of three bones along x.\n(Skeleton\n";
    out += "  SkeletonName worm\n  SkeletonId 0\n  BonesCount " + std::to_string(kBones) + "\n";
    for (int ring = 0; ring < kWormRings; ++ring) {
        for (int side = 0; side < kWormSides; ++side) AppendInfluences(out, WormRingVertex(ring, side), RingX(ring));
    }
    AppendInfluences(out, kWormTailTip, 0);
    AppendInfluences(out, kWormHeadTip, kLength);
    const float rest[kBones] = {0, 0, 0};
    out += "  (Bones\n" + BoneKeywords(rest, "    ") + "  )\n)\n";
    return out;
}

std::string MakeWormMesh() {
    std::string out = "# The worm's skin: a tapered tube closed at both ends.\nSubMeshCount 1\n(SubMesh\n";
    out += "  id " + std::to_string(kSubmeshId) + "\n  VertexCount " + std::to_string(kWormVertexCount) +
           "\n  FacesCount " + std::to_string(kWormFaceCount) + "\n  TextureCoordinateCount 1\n";
    out += "  Material TextureName worm_skin.tga []\n";
    auto vertex = [&](int index, float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        out += "  (vertex v " + std::to_string(index) + " OryginalId " + std::to_string(index) + " position " +
               TextNumber(x) + " " + TextNumber(y) + " " + TextNumber(z) + " normal " + TextNumber(nx) + " " + TextNumber(ny) + " " + TextNumber(nz) + " uv " +
               TextNumber(u) + " " + TextNumber(v) + ")\n";
    };
    for (int ring = 0; ring < kWormRings; ++ring) {
        const float r = RingRadius(ring);
        for (int side = 0; side < kWormSides; ++side) {
            const float a = 2 * kPi * static_cast<float>(side) / kWormSides;
            const float ny = std::cos(a), nz = std::sin(a);
            // The tube rests on the ground: its lowest point at y = 0 for the thickest ring.
            vertex(WormRingVertex(ring, side), RingX(ring), 4.0f + r * ny, r * nz, 0, ny, nz, RingX(ring) / kLength,
                   static_cast<float>(side) / kWormSides);
        }
    }
    vertex(kWormTailTip, -1.5f, 4.0f, 0, -1, 0, 0, 0, 0.5f);
    vertex(kWormHeadTip, kLength + 2.5f, 4.0f, 0, 1, 0, 0, 1, 0.5f);
    AppendTubeFaces(out, kWormRings, kWormSides, kWormTailTip, kWormHeadTip);
    out += ")\n";
    return out;
}

namespace {

// The animation file of a motion (a sway or a rear), each frame's bones written by keywords.
template <typename Motion>
std::string AnimationText(const char* title, const Motion& motion,
                          std::string (*keywords)(const float* angles, const char* indent)) {
    std::string out = std::string("# The worm's ") + title + ".\n(Animation\n  SkeletonName worm\n  SkeletonId 0\n";
    out += "  duration " + TextNumber(motion.duration) + "\n  Frames " + std::to_string(motion.frames) +
           "\n  BonesCount " + std::to_string(kBones) + "\n";
    for (int f = 0; f < motion.frames; ++f) {
        float angles[kBones];
        motion.FrameAngles(f, angles);
        out += "  (Frame time " + TextNumber(motion.FrameTime(f)) + "\n" + keywords(angles, "    ") + "  )\n";
    }
    out += ")\n";
    return out;
}

std::string SwayAnimation(const char* title, const Sway& sway) { return AnimationText(title, sway, BoneKeywords); }

std::string SwayBoxes(const Sway& sway) {
    std::string out;
    AppendBoxHeader(out, sway.frames);
    for (int f = 0; f < sway.frames; ++f) {
        float angles[kBones];
        sway.FrameAngles(f, angles);
        float low, high, lateral;
        ChainExtent(angles, &low, &high, &lateral);
        AppendBox(out, low, high, lateral);
    }
    return out;
}

}  // namespace

namespace {

std::string RearAnimation(const char* title, const Rear& rear) { return AnimationText(title, rear, RearBoneKeywords); }

// Each frame's box: the chain's reach along x and up or down from the body's centre line (y = 4),
// with the thickest ring's radius around it.
std::string RearBoxes(const Rear& rear) {
    constexpr float kMaxRadius = 4.0f, kCentre = 4.0f;
    std::string out;
    AppendBoxHeader(out, rear.frames);
    for (int f = 0; f < rear.frames; ++f) {
        float angles[kBones];
        rear.FrameAngles(f, angles);
        float x = 0, y = 0, turn = 0, low = -1.5f, high = 0, bottom = 0, top = 0;
        for (int b = 0; b < kBones; ++b) {
            turn += angles[b];
            const float reach = kBoneLength + (b + 1 == kBones ? 2.5f : 0.0f);
            x += reach * std::cos(turn);
            y += reach * std::sin(turn);
            low = std::min(low, x);
            high = std::max(high, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
        ::AppendBox(out, {low - kMaxRadius, std::min(0.0f, kCentre + bottom - kMaxRadius), -kMaxRadius, high + kMaxRadius,
                          kCentre + top + kMaxRadius, kMaxRadius});
    }
    return out;
}

}  // namespace

std::string MakeWormMagic() { return RearAnimation("casting, its front reared up", kMagic); }
std::string MakeWormMagicFire() { return RearAnimation("casting a missile, its head thrust forward", kMagicFire); }
std::string MakeWormMagicGround() { return RearAnimation("casting on the ground, its head struck down", kMagicGround); }
std::string MakeWormMagicBoxes() { return RearBoxes(kMagic); }
std::string MakeWormMagicFireBoxes() { return RearBoxes(kMagicFire); }
std::string MakeWormMagicGroundBoxes() { return RearBoxes(kMagicGround); }

std::string MakeWormIdle() { return SwayAnimation("idle sway", kIdle); }
std::string MakeWormWave() { return SwayAnimation("wave of its head", kWave); }
std::string MakeWormWalk() { return SwayAnimation("walking wriggle", kWalk); }
std::string MakeWormRun() { return SwayAnimation("running wriggle", kRun); }
std::string MakeWormBore() { return SwayAnimation("look about", kBore); }
std::string MakeWormDie() { return SwayAnimation("curling up as it dies", kDie); }

std::string MakeWormBox() {
    // Every frame of either sway lies inside the rest pose's box widened sideways.
    float low = 0, high = 0, lateral = 0;
    bool first = true;
    for (const Sway* sway : {&kIdle, &kWave, &kWalk, &kRun, &kBore, &kDie}) {
        for (int f = 0; f < sway->frames; ++f) {
            float angles[kBones];
            sway->FrameAngles(f, angles);
            float frameLow, frameHigh, frameLateral;
            ChainExtent(angles, &frameLow, &frameHigh, &frameLateral);
            low = first ? frameLow : std::min(low, frameLow);
            high = first ? frameHigh : std::max(high, frameHigh);
            lateral = std::max(lateral, frameLateral);
            first = false;
        }
    }
    std::string out;
    AppendBoxHeader(out, 1);
    AppendBox(out, low, high, lateral);
    return out;
}

std::string MakeWormIdleBoxes() { return SwayBoxes(kIdle); }
std::string MakeWormWaveBoxes() { return SwayBoxes(kWave); }
std::string MakeWormWalkBoxes() { return SwayBoxes(kWalk); }
std::string MakeWormRunBoxes() { return SwayBoxes(kRun); }
std::string MakeWormBoreBoxes() { return SwayBoxes(kBore); }
std::string MakeWormDieBoxes() { return SwayBoxes(kDie); }

std::string MakeWormSkin() {
    // Earthy pink with darker rings along the body (u runs from the tail to the head) and two
    // lengthwise stripes (v runs around it), one dark and one pale.
    constexpr int kSize = 32;
    std::vector<uint32_t> texels;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint32_t texel = x % 4 == 0 ? 0xFFB0606Au : 0xFFD98C8Cu;
            if (y >= 6 && y < 10) texel = 0xFF8A3F4Au;
            if (y >= 22 && y < 26) texel = 0xFFEFC2B8u;
            texels.push_back(texel);
        }
    }
    return WriteTga32(kSize, kSize, texels);
}
