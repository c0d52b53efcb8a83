// The demo figure (models/demo/worm/figure_*): the heroes, the smith and the armed creatures. A
// blocky person facing +z (y up), about forty units tall: a body, a head, two arms ending in hands
// and two legs with feet, each part a box that follows one bone. Every bone is a chain of its own
// (body_0, head_0, arm_r_0, forearm_r_0, hand_r_0, the same with _l_, leg_r_0, shin_r_0, and _l_),
// so each frame gives every bone where it stands in the model, worked out here from the joints'
// angles. Items hang at hand_r_0 and hand_l_0 (x forward out of the fist), head_0 and body_0.
//
// All the motions turn the parts in the figure's upright plane, which is all a walk, a swing, a
// fall or a flinch needs; the figure is worked out in the x-y plane (facing +x) and turned to +z as
// it is written.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "skeletal_files.h"

namespace figure_parts {

constexpr float kDeg = kPi / 180.0f;

// The figure's measures.
constexpr float kHipHeight = 19.0f, kBodyLength = 13.0f, kHeadLength = 8.0f, kShoulderUp = 11.0f;
constexpr float kShoulderSide = 5.2f, kHipSide = 2.5f;
constexpr float kUpperArm = 7.0f, kForearm = 6.0f, kHand = 2.5f, kThigh = 9.5f, kShin = 9.5f;

enum Bone { kBody, kHead, kArmR, kForearmR, kHandR, kArmL, kForearmL, kHandL, kLegR, kShinR, kLegL, kShinL, kBoneCount };
constexpr const char* kBoneNames[kBoneCount] = {"body",   "head",      "arm_r",  "forearm_r", "hand_r", "arm_l",
                                                "forearm_l", "hand_l", "leg_r",     "shin_r", "leg_l",  "shin_l"};
constexpr float kBoneLengths[kBoneCount] = {kBodyLength, kHeadLength, kUpperArm, kForearm, kHand, kUpperArm,
                                            kForearm,    kHand,       kThigh,    kShin,    kThigh, kShin};

// A pose by its joints' angles (degrees). Arms and legs: 0 hangs straight down, more swings forward.
// Elbow: the forearm's turn up from the upper arm (90 holds it forward); knee: the shin's bend back.
struct Pose {
    float lean = 0;     // the body bowed forward
    float nod = 0;      // the head bowed forward beyond the body
    float shoulder[2] = {0, 0}, elbow[2] = {90, 90}, wrist[2] = {0, 0};  // right, left
    float hip[2] = {0, 0}, knee[2] = {0, 0};
    float drop = 0;  // the hips lowered (a crouch, a bob of the step)
    float shift = 0;  // the whole figure moved along x
    float fall = 0;   // the whole figure turned about z round the point between its feet (on its back: -90)
    float rise = 0;   // the whole figure lifted off the ground
};

struct Placed {
    float x, y, z, angle;  // the bone's start and the direction of its x axis in the upright plane
};

float Cos(float degrees) { return std::cos(degrees * kDeg); }
float Sin(float degrees) { return std::sin(degrees * kDeg); }

// Where each bone stands in a pose.
void Place(const Pose& p, Placed* out) {
    const float px = 0, py = kHipHeight - p.drop;
    const float body = 90 - p.lean;
    out[kBody] = {px, py, 0, body};
    out[kHead] = {px + kBodyLength * Cos(body), py + kBodyLength * Sin(body), 0, body - p.nod};
    const float sx = px + kShoulderUp * Cos(body), sy = py + kShoulderUp * Sin(body);
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? kShoulderSide : -kShoulderSide;
        const float upper = body - 180 + p.shoulder[side], fore = upper + p.elbow[side];
        const int arm = side == 0 ? kArmR : kArmL;
        out[arm] = {sx, sy, z, upper};
        const float ex = sx + kUpperArm * Cos(upper), ey = sy + kUpperArm * Sin(upper);
        out[arm + 1] = {ex, ey, z, fore};
        out[arm + 2] = {ex + kForearm * Cos(fore), ey + kForearm * Sin(fore), z, fore + p.wrist[side]};
        const float hz = side == 0 ? kHipSide : -kHipSide;
        const float thigh = -90 + p.hip[side] - p.lean * 0.3f, shin = thigh - p.knee[side];
        const int leg = side == 0 ? kLegR : kLegL;
        out[leg] = {px, py, hz, thigh};
        out[leg + 1] = {px + kThigh * Cos(thigh), py + kThigh * Sin(thigh), hz, shin};
    }
    // The whole figure turned round the ground between its feet, then moved and lifted.
    for (int b = 0; b < kBoneCount; ++b) {
        Placed& bone = out[b];
        const float x = bone.x * Cos(p.fall) - bone.y * Sin(p.fall), y = bone.x * Sin(p.fall) + bone.y * Cos(p.fall);
        bone = {x + p.shift, y + p.rise, bone.z, bone.angle + p.fall};
    }
}

// The figure is worked out facing +x and written facing +z, the way a model looks along its
// holder's heading: a quarter turn about y takes x to z (and z to -x).
void Turn(float* v) {
    const float x = v[0];
    v[0] = -v[2];
    v[2] = x;
}

// A bone's keywords: where it starts and its turn, as a quaternion the files keep: its turn about
// z in the upright plane, then the figure's quarter turn about y.
std::string BoneText(const Placed& bone, float length) {
    float at[3] = {bone.x, bone.y, bone.z};
    Turn(at);
    const float s = std::sqrt(0.5f), sz = Sin(bone.angle / 2), cz = Cos(bone.angle / 2);
    return "origin " + TextNumber(at[0]) + " " + TextNumber(at[1]) + " " + TextNumber(at[2]) + " QUATERNIONabsmatrix " +
           TextNumber(-s * sz) + " " + TextNumber(-s * cz) + " " + TextNumber(s * sz) + " " + TextNumber(s * cz) +
           " QUATERNION 0 0 0 1 len " + TextNumber(length) + " end";
}

// The parts' boxes along their bones (x from, x to, half depth y, half width z) and their paint.
enum Paint { kSkin, kTunic, kTrousers, kBoots, kHair, kBelt, kPaintCount };
struct Part {
    Bone bone;
    float x0, x1, y0, y1, z0, z1;
    Paint paint;
};
// A bone's local y is its x turned a quarter about z: for the upright body and head that is
// backward (-x), for a hanging leg forward (+x).
constexpr Part kParts[] = {
    {kBody, 0, 3, -2.8f, 2.8f, -4.2f, 4.2f, kBelt},
    {kBody, 3, 12, -2.5f, 2.5f, -4.4f, 4.4f, kTunic},
    {kBody, 12, 13, -1.2f, 1.2f, -1.2f, 1.2f, kSkin},
    {kHead, 0, 7, -3, 3, -3, 3, kSkin},
    {kHead, 6.2f, 8.2f, -3.3f, 3.3f, -3.3f, 3.3f, kHair},
    {kHead, 3, 4.2f, -4, -3, -0.7f, 0.7f, kSkin},  // the nose, forward
    {kArmR, 0, 7, -1.3f, 1.3f, -1.3f, 1.3f, kTunic},
    {kForearmR, 0, 6, -1.1f, 1.1f, -1.1f, 1.1f, kSkin},
    {kHandR, 0, 2.5f, -1.3f, 1.3f, -1.2f, 1.2f, kSkin},
    {kArmL, 0, 7, -1.3f, 1.3f, -1.3f, 1.3f, kTunic},
    {kForearmL, 0, 6, -1.1f, 1.1f, -1.1f, 1.1f, kSkin},
    {kHandL, 0, 2.5f, -1.3f, 1.3f, -1.2f, 1.2f, kSkin},
    {kLegR, 0, 9.5f, -1.7f, 1.7f, -1.7f, 1.7f, kTrousers},
    {kShinR, 0, 8.3f, -1.5f, 1.5f, -1.5f, 1.5f, kTrousers},
    {kShinR, 8.3f, 9.5f, -1.5f, 4, -1.6f, 1.6f, kBoots},
    {kLegL, 0, 9.5f, -1.7f, 1.7f, -1.7f, 1.7f, kTrousers},
    {kShinL, 0, 8.3f, -1.5f, 1.5f, -1.5f, 1.5f, kTrousers},
    {kShinL, 8.3f, 9.5f, -1.5f, 4, -1.6f, 1.6f, kBoots},
};
constexpr int kPartCount = static_cast<int>(sizeof kParts / sizeof kParts[0]);
constexpr int kPaintBand = 4, kPaintWidth = 32;
float PaintU(Paint paint) { return (static_cast<float>(paint * kPaintBand) + kPaintBand / 2.0f) / kPaintWidth; }

Pose Rest() { return Pose{}; }

// The rest pose's bones.
const Placed* RestBones() {
    static Placed bones[kBoneCount];
    static const bool placed = (Place(Rest(), bones), true);
    (void)placed;
    return bones;
}

// A local point of a bone in the rest pose, in the model.
void ToModel(Bone bone, float x, float y, float z, float* out) {
    const Placed& b = RestBones()[bone];
    out[0] = b.x + x * Cos(b.angle) - y * Sin(b.angle);
    out[1] = b.y + x * Sin(b.angle) + y * Cos(b.angle);
    out[2] = b.z + z;
    Turn(out);
}

// --- The motions ---

struct Motion {
    const char* title;
    float duration;
    int frames;
    bool loop;  // the last frame repeats the first
    Pose (*at)(float t);  // t: 0 .. 1 through the motion
};

float Wave(float t, float phase = 0) { return std::sin(2 * kPi * t + phase); }
float Ease(float t) { return t * (2 - t); }
float Hump(float t) { return std::sin(kPi * std::clamp(t, 0.0f, 1.0f)); }

Pose Idle(float t) {
    Pose p;
    p.lean = 2 + 1.5f * Wave(t);
    p.nod = 3 * Wave(t, 1);
    p.shoulder[0] = p.shoulder[1] = 4 + 2 * Wave(t);
    p.elbow[0] = p.elbow[1] = 30;
    p.drop = 0.3f + 0.3f * Wave(t);
    return p;
}

// A stride: the legs swing against each other, the arms against the legs; two steps a loop.
Pose Stride(float t, float swing, float lean, float bob) {
    Pose p;
    const float s = Wave(t);
    p.lean = lean;
    p.hip[0] = swing * s;
    p.hip[1] = -swing * s;
    p.knee[0] = 10 + 30 * std::max(0.0f, -std::sin(2 * kPi * t + 0.8f));
    p.knee[1] = 10 + 30 * std::max(0.0f, std::sin(2 * kPi * t + 0.8f));
    p.shoulder[0] = -0.8f * swing * s;
    p.shoulder[1] = 0.8f * swing * s;
    p.elbow[0] = p.elbow[1] = 35 + lean;
    p.drop = bob * (1 - std::abs(std::cos(2 * kPi * t)));
    return p;
}
Pose Walk(float t) { return Stride(t, 28, 4, 0.8f); }
Pose Run(float t) { return Stride(t, 40, 14, 1.5f); }
Pose WalkBack(float t) { return Stride(1 - t, 20, -3, 0.6f); }

// Looks about: the head turns down and up, a hand rubs the chin.
Pose Bore(float t) {
    Pose p = Idle(t);
    p.nod = 12 * Hump(t) * std::sin(6 * kPi * t);
    p.shoulder[0] = 40 * Hump(t);
    p.elbow[0] = 30 + 100 * Hump(t);
    return p;
}

// At ease, the stance of a village or a talk: upright, the hands clasped behind the back, the weight
// on the left leg with the right knee a little bent, breathing slowly.
Pose AtEase(float t) {
    Pose p;
    p.lean = -2 + 1.0f * Wave(t);
    p.nod = 2 * Wave(t, 1);
    p.shoulder[0] = p.shoulder[1] = -20;
    p.elbow[0] = p.elbow[1] = -60 + 3 * Wave(t);
    p.hip[0] = 8;
    p.knee[0] = 14;
    p.drop = 0.4f + 0.2f * Wave(t);
    return p;
}

// The right arm swings over and down in front; the blow lands half way.
Pose Attack(float t) {
    Pose p;
    const float raise = t < 0.4f ? Ease(t / 0.4f) : 1 - Ease((t - 0.4f) / 0.6f);
    const float strike = t < 0.4f ? 0 : Hump((t - 0.4f) / 0.6f);
    p.lean = 5 + 10 * strike;
    p.shoulder[0] = 150 * raise + 70 * strike;
    p.elbow[0] = 40 + 20 * raise;
    p.wrist[0] = 20 * raise;
    p.shoulder[1] = -15 * raise;
    p.elbow[1] = 40;
    p.hip[0] = 15 * strike;
    p.hip[1] = -10 * strike;
    p.knee[0] = 10 * strike;
    p.drop = 1.5f * strike;
    return p;
}

// An uppercut: the right fist drawn low and back, then driven straight up in front; the body
// rises with it and the blow lands near the top.
Pose Uppercut(float t) {
    Pose p;
    const float draw = t < 0.35f ? Ease(t / 0.35f) : 1 - Ease((t - 0.35f) / 0.65f);
    const float drive = t < 0.35f ? 0 : Hump((t - 0.35f) / 0.65f);
    p.lean = 12 * draw - 8 * drive;
    p.shoulder[0] = -35 * draw + 160 * drive;
    p.elbow[0] = 100 - 50 * drive;
    p.shoulder[1] = 20 * draw;
    p.elbow[1] = 60;
    p.knee[0] = p.knee[1] = 25 * draw;
    p.drop = 2.5f * draw;
    p.rise = 1.0f * drive;
    return p;
}

// A swirl: arms out, the body ducks low twice as the blade goes round.
Pose Swirl(float t) {
    Pose p;
    const float wide = Hump(t);
    p.shoulder[0] = p.shoulder[1] = 90 * wide;
    p.elbow[0] = p.elbow[1] = 20;
    p.lean = 20 * wide * std::abs(std::sin(2 * kPi * t));
    p.knee[0] = p.knee[1] = 30 * wide;
    p.hip[0] = p.hip[1] = 15 * wide;
    p.drop = 3 * wide;
    return p;
}

// Falls onto its back and lies there.
Pose Die(float t) {
    Pose p;
    const float e = Ease(t);
    p.fall = -88 * e;
    p.knee[0] = p.knee[1] = 40 * Hump(t);
    p.shoulder[0] = p.shoulder[1] = 60 * e;
    p.elbow[0] = p.elbow[1] = 90 - 70 * e;
    p.rise = 2.5f * e;  // the body's own depth above the ground
    p.shift = -6 * e;
    return p;
}

// Raised from the dead: the fall played backwards, from lying on its back up onto its feet.
Pose Resurrect(float t) { return Die(1 - t); }

// A helper called to its master: it comes up out of a deep crouch, head bowed, arms drawn in, and
// stands.
Pose Arise(float t) {
    Pose p;
    const float low = 1 - Ease(t);
    p.lean = 40 * low;
    p.nod = 20 * low;
    p.hip[0] = p.hip[1] = 70 * low;
    p.knee[0] = p.knee[1] = 120 * low;
    p.drop = 9 * low;
    p.shoulder[0] = p.shoulder[1] = 30 * low;
    p.elbow[0] = p.elbow[1] = 90 + 40 * low;
    return p;
}

// A helper sent away: it sinks to its knees and slumps forward, head and arms hanging (kept within
// the box of the other motions, which the model's picking box takes in).
Pose Collapse(float t) {
    Pose p;
    const float kneel = Ease(std::min(1.0f, t / 0.6f));
    const float slump = t < 0.4f ? 0 : Ease((t - 0.4f) / 0.6f);
    p.hip[0] = p.hip[1] = 60 * kneel;
    p.knee[0] = p.knee[1] = 100 * kneel;
    p.drop = 8 * kneel;
    p.lean = 20 * kneel + 25 * slump;
    p.nod = 25 * slump;
    p.shoulder[0] = p.shoulder[1] = 15 * slump;
    p.elbow[0] = p.elbow[1] = 90 - 70 * slump;
    return p;
}

// The casts: both hands rise forward and the spell leaves at the top.
Pose Cast(float t, float reach, float low) {
    Pose p;
    const float up = Hump(t);
    p.shoulder[0] = p.shoulder[1] = reach * up;
    p.elbow[0] = p.elbow[1] = 30 + 20 * up;
    p.lean = low * std::max(0.0f, std::sin(2 * kPi * t));
    p.drop = 0.1f * low * up;
    return p;
}
Pose Magic(float t) { return Cast(t, 150, 0); }
Pose MagicFire(float t) { return Cast(t, 90, 10); }
Pose MagicGround(float t) { return Cast(t, 60, 30); }

// A blow taken: thrown back a little at the head and body, and up again.
Pose Hit(float t) {
    Pose p;
    const float h = Hump(t);
    p.lean = -18 * h;
    p.nod = -15 * h;
    p.shoulder[0] = p.shoulder[1] = -20 * h;
    p.elbow[0] = p.elbow[1] = 40 + 30 * h;
    p.knee[0] = p.knee[1] = 15 * h;
    p.drop = h;
    return p;
}

// Pushed back: the whole figure reels, arms flung forward, feet dragging.
Pose Recoil(float t) {
    Pose p = Hit(t);
    const float h = Hump(t);
    p.shoulder[0] = p.shoulder[1] = 50 * h;
    p.hip[0] = 20 * h;
    p.hip[1] = -10 * h;
    p.fall = -10 * h;
    return p;
}
// Thrown up: curled in the air, knees drawn in.
Pose RecoilUp(float t) {
    Pose p;
    const float h = Hump(t);
    p.lean = 25 * h;
    p.hip[0] = p.hip[1] = 60 * h;
    p.knee[0] = p.knee[1] = 90 * h;
    p.shoulder[0] = p.shoulder[1] = 70 * h;
    p.fall = -30 * h;
    return p;
}
// Knocked down: bent double, a knee to the ground.
Pose RecoilDown(float t) {
    Pose p;
    const float h = Hump(t);
    p.lean = 35 * h;
    p.hip[0] = 50 * h;
    p.knee[0] = 90 * h;
    p.knee[1] = 60 * h;
    p.drop = 6 * h;
    p.shoulder[0] = p.shoulder[1] = 30 * h;
    return p;
}
// Landed from a throw: down on the back, then up to its feet.
Pose RecoilCollapse(float t) {
    Pose p;
    const float down = t < 0.5f ? 1 : 1 - Ease((t - 0.5f) / 0.5f);
    p.fall = -80 * down;
    p.rise = 2.5f * down;
    p.knee[0] = p.knee[1] = 50 * Hump(t);
    p.shoulder[0] = p.shoulder[1] = 40 * down;
    return p;
}

// Reload: the left hand goes to the weapon in the right and works it.
Pose Reload(float t) {
    Pose p;
    const float h = Hump(t);
    p.shoulder[0] = 30 * h;
    p.elbow[0] = 90 + 20 * h;
    p.shoulder[1] = 40 * h;
    p.elbow[1] = 90 + 30 * h + 10 * h * std::sin(6 * kPi * t);
    p.nod = 20 * h;
    return p;
}

// The imp's flight: arms spread, legs trailing, rising and sinking a little.
Pose Fly(float t) {
    Pose p;
    p.lean = 40;
    p.shoulder[0] = p.shoulder[1] = 100 + 25 * Wave(t);
    p.elbow[0] = p.elbow[1] = 10;
    p.hip[0] = p.hip[1] = -20;
    p.knee[0] = 30;
    p.knee[1] = 20;
    p.rise = 4 + 2 * Wave(t);
    return p;
}

// Called into a demon: bowed deep, then thrown upright with the arms high.
Pose NewDemon(float t) {
    Pose p;
    const float bow = t < 0.5f ? Ease(t / 0.5f) : 1 - Ease((t - 0.5f) / 0.5f);
    const float high = t < 0.5f ? 0 : Hump((t - 0.5f) / 0.5f);
    p.lean = 45 * bow;
    p.knee[0] = p.knee[1] = 30 * bow;
    p.hip[0] = p.hip[1] = 20 * bow;
    p.drop = 3 * bow;
    p.shoulder[0] = p.shoulder[1] = 170 * high;
    p.elbow[0] = p.elbow[1] = 10;
    return p;
}

const Motion kMotions[] = {
    {"idle", 2.0f, 9, true, Idle},
    {"walk", 0.9f, 9, true, Walk},
    {"run", 0.6f, 9, true, Run},
    {"walk_back", 1.0f, 9, true, WalkBack},
    {"bore", 2.4f, 13, false, Bore},
    {"idle_at_ease", 3.0f, 13, true, AtEase},
    {"attack", 1.0f, 11, false, Attack},
    {"uppercut", 1.0f, 11, false, Uppercut},
    {"swirl", 1.2f, 13, false, Swirl},
    {"die", 1.2f, 9, false, Die},
    {"magic", 1.2f, 13, false, Magic},
    {"magic_fire", 1.0f, 11, false, MagicFire},
    {"magic_ground", 1.0f, 11, false, MagicGround},
    {"hit", 0.5f, 7, false, Hit},
    {"recoil", 0.6f, 7, false, Recoil},
    {"recoil_up", 0.8f, 9, false, RecoilUp},
    {"recoil_down", 0.6f, 7, false, RecoilDown},
    {"recoil_collapse", 1.2f, 13, false, RecoilCollapse},
    {"reload", 1.0f, 11, false, Reload},
    {"fly", 0.8f, 9, true, Fly},
    {"new_demon", 1.2f, 13, false, NewDemon},
    {"resurrect", 1.2f, 9, false, Resurrect},
    {"arise", 0.8f, 9, false, Arise},
    {"collapse", 1.0f, 11, false, Collapse},
};

float FrameT(const Motion& m, int frame) { return static_cast<float>(frame) / static_cast<float>(m.frames - 1); }

// The box round a pose: each bone's ends, widened by the thickest part.
void PoseBounds(const Pose& pose, float* lo, float* hi) {
    Placed bones[kBoneCount];
    Place(pose, bones);
    constexpr float kMargin = 4.5f;
    for (int k = 0; k < 3; ++k) lo[k] = 1e9f, hi[k] = -1e9f;
    for (int b = 0; b < kBoneCount; ++b) {
        const Placed& bone = bones[b];
        float ends[2][3] = {{bone.x, bone.y, bone.z},
                            {bone.x + kBoneLengths[b] * Cos(bone.angle), bone.y + kBoneLengths[b] * Sin(bone.angle), bone.z}};
        for (float* e : ends) {
            Turn(e);
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], e[k] - kMargin), hi[k] = std::max(hi[k], e[k] + kMargin);
        }
    }
    lo[1] = std::max(lo[1], 0.0f);
}

const Motion& MotionNamed(const char* title) {
    for (const Motion& m : kMotions)
        if (std::string(m.title) == title) return m;
    return kMotions[0];
}

}  // namespace figure_parts

std::string MakeFigureSkeleton() {
    using namespace figure_parts;
    std::string out = "# The figure's skeleton: every part a chain of one bone, placed in the model.\n";
    // The parts' vertices in the mesh's order, each following its bone.
    std::vector<std::vector<int>> vertices(kBoneCount);
    for (int part = 0; part < kPartCount; ++part)
        for (int v = 0; v < 24; ++v) vertices[kParts[part].bone].push_back(part * 24 + v);
    for (int b = 0; b < kBoneCount; ++b) {
        out += std::string("(Skeleton\n  SkeletonName ") + kBoneNames[b] + "\n  SkeletonId 0\n  BonesCount 1\n";
        for (int v : vertices[static_cast<size_t>(b)])
            out += "  Influence " + std::to_string(kSubmeshId) + " vertex " + std::to_string(v) + " bone 0 weight 1 extra 0\n";
        out += "  (Bones\n    " + BoneText(RestBones()[b], kBoneLengths[b]) + "\n  )\n)\n";
    }
    return out;
}

// The figure's mesh with the named skin: each part a box of six flat faces.
std::string MakeFigureMeshWith(const char* skin) {
    using namespace figure_parts;
    std::string out = "# The figure: boxes for the body, the head, the arms, the hands and the legs.\nSubMeshCount 1\n(SubMesh\n";
    out += "  id " + std::to_string(kSubmeshId) + "\n  VertexCount " + std::to_string(kPartCount * 24) + "\n  FacesCount " +
           std::to_string(kPartCount * 12) + "\n  TextureCoordinateCount 1\n  Material TextureName " + skin + " []\n";
    std::string faces;
    for (int part = 0; part < kPartCount; ++part) {
        const Part& p = kParts[part];
        // The six sides: the axis, the side (0 low, 1 high), each with its four corners in turn.
        for (int axis = 0; axis < 3; ++axis) {
            for (int high = 0; high < 2; ++high) {
                const int base = part * 24 + (axis * 2 + high) * 4;
                const float lo[3] = {p.x0, p.y0, p.z0}, hi[3] = {p.x1, p.y1, p.z1};
                const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
                float normal[3] = {0, 0, 0};
                normal[axis] = high ? 1.0f : -1.0f;
                float world[3];
                const Placed& bone = RestBones()[p.bone];
                float n[3] = {normal[0] * Cos(bone.angle) - normal[1] * Sin(bone.angle),
                              normal[0] * Sin(bone.angle) + normal[1] * Cos(bone.angle), normal[2]};
                Turn(n);
                for (int c = 0; c < 4; ++c) {
                    const int u = c == 1 || c == 2, v = c >= 2;
                    float local[3];
                    local[axis] = high ? hi[axis] : lo[axis];
                    local[a1] = u ? hi[a1] : lo[a1];
                    local[a2] = v ? hi[a2] : lo[a2];
                    ToModel(p.bone, local[0], local[1], local[2], world);
                    out += "  (vertex v " + std::to_string(base + c) + " OryginalId " + std::to_string(base + c) +
                           " position " + TextNumber(world[0]) + " " + TextNumber(world[1]) + " " + TextNumber(world[2]) +
                           " normal " + TextNumber(n[0]) + " " + TextNumber(n[1]) + " " + TextNumber(n[2]) + " uv " +
                           TextNumber(PaintU(p.paint)) + " 0.5)\n";
                }
                // Counter-clockwise seen from outside: the corners' turn flips with the side.
                const int order[2][6] = {{0, 3, 2, 0, 2, 1}, {0, 1, 2, 0, 2, 3}};
                for (int f = 0; f < 2; ++f)
                    faces += "  (face vertices " + std::to_string(base + order[high][f * 3]) + " " +
                             std::to_string(base + order[high][f * 3 + 1]) + " " +
                             std::to_string(base + order[high][f * 3 + 2]) + ")\n";
            }
        }
    }
    return out + faces + ")\n";
}

std::string MakeFigureMesh() { return MakeFigureMeshWith("figure_skin.tga"); }

// A skin: one band of colour for each paint.
std::string MakeFigureSkinOf(uint32_t skin, uint32_t tunic, uint32_t trousers, uint32_t boots, uint32_t hair,
                             uint32_t belt) {
    using namespace figure_parts;
    const uint32_t bands[kPaintCount] = {skin, tunic, trousers, boots, hair, belt};
    std::vector<uint32_t> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < kPaintWidth; ++x) texels.push_back(x / kPaintBand < kPaintCount ? bands[x / kPaintBand] : belt);
    return WriteTga32(kPaintWidth, 4, texels);
}

// Velt: a red tunic, brown trousers, dark hair.
std::string MakeFigureSkin() {
    return MakeFigureSkinOf(0xFFE0B090u, 0xFFB03028u, 0xFF6A4A2Au, 0xFF3A2A1Au, 0xFF3A2A20u, 0xFF2A1A10u);
}

std::string MakeFigureMotion(const char* title) {
    using namespace figure_parts;
    const Motion& m = MotionNamed(title);
    std::string out = std::string("# The figure's ") + m.title + ".\n";
    for (int b = 0; b < kBoneCount; ++b) {
        out += std::string("(Animation\n  SkeletonName ") + kBoneNames[b] + "\n  SkeletonId 0\n  duration " +
               TextNumber(m.duration) + "\n  Frames " + std::to_string(m.frames) + "\n  BonesCount 1\n";
        for (int f = 0; f < m.frames; ++f) {
            Placed bones[kBoneCount];
            Place(m.at(m.loop && f == m.frames - 1 ? 0.0f : FrameT(m, f)), bones);
            out += "  (Frame time " + TextNumber(m.duration * FrameT(m, f)) + "\n    " + BoneText(bones[b], kBoneLengths[b]) +
                   "\n  )\n";
        }
        out += ")\n";
    }
    return out;
}

std::string MakeFigureMotionBoxes(const char* title) {
    using namespace figure_parts;
    const Motion& m = MotionNamed(title);
    std::string out;
    AppendBoxHeader(out, m.frames);
    for (int f = 0; f < m.frames; ++f) {
        float lo[3], hi[3];
        PoseBounds(m.at(m.loop && f == m.frames - 1 ? 0.0f : FrameT(m, f)), lo, hi);
        AppendBox(out, {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]});
    }
    return out;
}

std::string MakeFigureBox() {
    using namespace figure_parts;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const Motion& m : kMotions) {
        for (int f = 0; f < m.frames; ++f) {
            float a[3], b[3];
            PoseBounds(m.at(FrameT(m, f)), a, b);
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], a[k]), hi[k] = std::max(hi[k], b[k]);
        }
    }
    std::string out;
    AppendBoxHeader(out, 1);
    AppendBox(out, {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]});
    return out;
}

namespace figure_parts {

template <const char* Title>
std::string MotionFile() {
    return MakeFigureMotion(Title);
}
template <const char* Title>
std::string MotionBoxes() {
    return MakeFigureMotionBoxes(Title);
}

// Mire: violet robe, grey trousers, fair hair; Kesh: marsh green, brown, black hair; the goblin:
// green skin in rags.
std::string MakeMireSkin() {
    return MakeFigureSkinOf(0xFFF0C8A8u, 0xFF8A6AD0u, 0xFF5A5A6Au, 0xFF2A2A7Au, 0xFFE8D080u, 0xFFD8C8F0u);
}
std::string MakeKeshSkin() {
    return MakeFigureSkinOf(0xFFC89870u, 0xFF5E8A3Cu, 0xFF6A4A2Au, 0xFF2F4A1Eu, 0xFF1A1A1Au, 0xFFD8C878u);
}
std::string MakeGoblinSkin() {
    return MakeFigureSkinOf(0xFF7AA040u, 0xFF6A5A3Au, 0xFF4A3A2Au, 0xFF2A2A1Au, 0xFF2A3A10u, 0xFF8A6A2Au);
}
std::string MakeMireMesh() { return MakeFigureMeshWith("mire_skin.tga"); }
std::string MakeKeshMesh() { return MakeFigureMeshWith("kesh_skin.tga"); }
std::string MakeGoblinMesh() { return MakeFigureMeshWith("goblin_skin.tga"); }
// The gate guard: a steel-grey coat over blue trousers, black boots, grey hair and a yellow belt, so he
// reads as the valley's watchman beside the red-clad hero.
std::string MakeGuardSkin() {
    return MakeFigureSkinOf(0xFFD8A888u, 0xFF7A8290u, 0xFF2A3A6Au, 0xFF1A1A1Au, 0xFF9A9A9Au, 0xFFD8B040u);
}
std::string MakeGuardMesh() { return MakeFigureMeshWith("guard_skin.tga"); }

#define VELTOR_FIGURE_MOTION(NAME)                                      \
    constexpr char k_##NAME[] = #NAME;                                  \
    const DemoModel kFile_##NAME = {"models/demo/worm/figure_" #NAME ".raw", MotionFile<k_##NAME>}; \
    const DemoModel kBox_##NAME = {"models/demo/worm/figure_" #NAME ".box", MotionBoxes<k_##NAME>};
VELTOR_FIGURE_MOTION(idle)
VELTOR_FIGURE_MOTION(walk)
VELTOR_FIGURE_MOTION(run)
VELTOR_FIGURE_MOTION(walk_back)
VELTOR_FIGURE_MOTION(bore)
VELTOR_FIGURE_MOTION(idle_at_ease)
VELTOR_FIGURE_MOTION(attack)
VELTOR_FIGURE_MOTION(uppercut)
VELTOR_FIGURE_MOTION(swirl)
VELTOR_FIGURE_MOTION(die)
VELTOR_FIGURE_MOTION(magic)
VELTOR_FIGURE_MOTION(magic_fire)
VELTOR_FIGURE_MOTION(magic_ground)
VELTOR_FIGURE_MOTION(hit)
VELTOR_FIGURE_MOTION(recoil)
VELTOR_FIGURE_MOTION(recoil_up)
VELTOR_FIGURE_MOTION(recoil_down)
VELTOR_FIGURE_MOTION(recoil_collapse)
VELTOR_FIGURE_MOTION(reload)
VELTOR_FIGURE_MOTION(fly)
VELTOR_FIGURE_MOTION(new_demon)
VELTOR_FIGURE_MOTION(resurrect)
VELTOR_FIGURE_MOTION(arise)
VELTOR_FIGURE_MOTION(collapse)
#undef VELTOR_FIGURE_MOTION

}  // namespace figure_parts

const std::vector<DemoModel>& FigureDemoModels() {
    using namespace figure_parts;
    static const std::vector<DemoModel> files = {
        {"models/demo/worm/figure_skeleton.raw", MakeFigureSkeleton},
        {"models/demo/worm/figure_mesh.raw", MakeFigureMesh},
        {"models/demo/worm/figure_skin.tga", MakeFigureSkin},
        {"models/demo/worm/figure.box", MakeFigureBox},
        {"models/demo/worm/mire_mesh.raw", MakeMireMesh},
        {"models/demo/worm/mire_skin.tga", MakeMireSkin},
        {"models/demo/worm/kesh_mesh.raw", MakeKeshMesh},
        {"models/demo/worm/kesh_skin.tga", MakeKeshSkin},
        {"models/demo/worm/goblin_mesh.raw", MakeGoblinMesh},
        {"models/demo/worm/goblin_skin.tga", MakeGoblinSkin},
        {"models/demo/worm/guard_mesh.raw", MakeGuardMesh},
        {"models/demo/worm/guard_skin.tga", MakeGuardSkin},
        kFile_idle, kBox_idle, kFile_walk, kBox_walk, kFile_run, kBox_run, kFile_walk_back, kBox_walk_back,
        kFile_bore, kBox_bore, kFile_idle_at_ease, kBox_idle_at_ease,
        kFile_attack, kBox_attack, kFile_uppercut, kBox_uppercut, kFile_swirl, kBox_swirl,
        kFile_die, kBox_die,
        kFile_magic, kBox_magic, kFile_magic_fire, kBox_magic_fire, kFile_magic_ground, kBox_magic_ground,
        kFile_hit, kBox_hit, kFile_recoil, kBox_recoil, kFile_recoil_up, kBox_recoil_up, kFile_recoil_down,
        kBox_recoil_down, kFile_recoil_collapse, kBox_recoil_collapse, kFile_reload, kBox_reload, kFile_fly,
        kBox_fly, kFile_new_demon, kBox_new_demon, kFile_resurrect, kBox_resurrect, kFile_arise, kBox_arise,
        kFile_collapse, kBox_collapse,
    };
    return files;
}
