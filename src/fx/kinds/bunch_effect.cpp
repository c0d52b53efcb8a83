/*
 * Runs a group of effects that ride on the bones of a skeletal model which is posed but not drawn.
 * Reading the keys builds a prototype with its rig and parts, and CopyFrom gives a clone a rig and
 * parts of its own. Start sets the animation going; Update then poses the rig, places the parts by
 * their bones and, the first time, starts them. The host's position and orientation reach the
 * parts only through transform, which the next Update combines with the bone matrices. Parts hold
 * plain pointers into the rig, so they must be relinked or dropped before it is replaced.
 */
#include "fx/kinds/bunch_effect.h"

#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect_part.h"
#include "fx/core/fx_rotation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a bunch of models.
constexpr auto kBunchKeys = MakeKeyTable("effect BUNCH", "*.bunch",
    "anim",
    "animation",
    "animSpeed",
    "loopCount",
    "life",
    "scale",
    "randomStart",
    "fx");
const KeyTableRegistration kBunchKeysRegistered(kBunchKeys);

}  // namespace

namespace {

// An instance of the model file, or none with a log line naming the effect file. A model file that
// is there but malformed raises the model reader's error naming it.
std::unique_ptr<SkeletalModelInstance> MakeModel(const std::string& path, const char* effectFile) {
    PakStream probe;  // refuses paths that would leave the data folders
    if (!IsSafeGamePath(path) || probe.Open(path.c_str(), 'r') != 0) {
        debugLog->Printf("%s: model \"%s\" cannot be opened; the bunch has no rig\n", effectFile, path.c_str());
        return nullptr;
    }
    // The probe only shows that the file opens; the model manager gets the path, not this stream.
    probe.Close();
    if (!skeletalModelManager) {
        debugLog->Printf("%s: no skeletal models here; the bunch has no rig\n", effectFile);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<SkeletalModelInstance> made = skeletalModelManager->CreateInstance(path, &error);
    if (!made) debugLog->Printf("%s: model \"%s\" does not load (%s)\n", effectFile, path.c_str(), error.c_str());
    return made;
}

}  // namespace

// The rig draws nothing, so the groups start empty and ReadPart adds those of the parts.
BunchEffect::BunchEffect() { renderGroups = 0; }

// The parts go before the rig their bones belong to.
BunchEffect::~BunchEffect() {
    parts.clear();
    model.reset();
}

Mat3 BunchEffect::ScaleMatrix() const { return Mat3{{scale.x, 0, 0, 0, scale.y, 0, 0, 0, scale.z}}; }

bool BunchEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kBunchKeys("anim"))) {
        std::string buffer;
        const std::string path = key.NextPath(&buffer, true, "");
        std::unique_ptr<SkeletalModelInstance> made = MakeModel(path, SourceFileOf(key));
        // A failed load leaves the earlier model in place, so the bones the parts point to stay
        // valid.
        if (!made) return false;
        // Parts read with an earlier rig find their bones again in the new one.
        for (auto& part : parts)
            if (part->bone) part->bone = made->FindBone(part->boneName.c_str());
        // This destroys the earlier rig, so it comes after the parts have taken their bones from
        // the new one.
        model = std::move(made);
        modelFile = path;
    } else if (IsKey(name, kBunchKeys("animation"))) {
        animation = key.NextString(true, "");
    } else if (IsKey(name, kBunchKeys("animSpeed"))) {
        animSpeed = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kBunchKeys("loopCount"))) {
        loopCount = key.NextInt(true, 0);
    } else if (IsKey(name, kBunchKeys("life"))) {
        life = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kBunchKeys("scale"))) {
        // One whole number serves for all three axes: 2 gives {2, 2, 2}.
        const float whole = static_cast<float>(key.NextInt(true, 0));
        scale = {whole, whole, whole};
    } else if (IsKey(name, kBunchKeys("randomStart"))) {
        randomStart = key.NextInt(true, 0) != 0;
    } else if (IsKey(name, kBunchKeys("fx"))) {
        ReadPart(key);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

void BunchEffect::ReadPart(ParconCursor& key) {
    std::string buffer;
    const std::string path = key.NextPath(&buffer, true, "");
    auto part = std::make_unique<Part>();
    // The bone: a plain name (what follows it is not used), or a list of the name and the rotation.
    if (key.IsNextList()) {
        key.Next();
        ParconCursor list(key.CurrentList());
        if (list.IsNextString()) {
            list.Next();
            // A word that reads as a whole number is not taken as a bone name; the name stays
            // empty and the part is left out below.
            if (!list.IsInteger()) {
                part->boneName = list.CurrentText();
                ParseFxRotation(list, &part->rotationMode, &part->localRotation);
            }
        }
    } else if (key.IsNextString()) {
        key.Next();
        if (!key.IsInteger()) part->boneName = key.CurrentText();
    }
    if (part->boneName.empty()) {
        debugLog->Printf("%s: part \"%s\" names no bone; left out\n", SourceFileOf(key), path.c_str());
        return;
    }
    part->effect = LoadEffectPart(key, path.c_str());
    // A part whose effect does not load is dropped, while the key still counts as read.
    if (!part->effect) return;
    if (!model)
        debugLog->Printf("%s: part \"%s\" comes before the model (\"anim\"); it is never placed\n", SourceFileOf(key),
                         path.c_str());
    else if (!(part->bone = model->FindBone(part->boneName.c_str())))
        debugLog->Printf("%s: the model has no bone \"%s\"; part \"%s\" is never placed\n", SourceFileOf(key),
                         part->boneName.c_str(), path.c_str());
    // The bunch reports the union of its parts' groups, and Render picks the parts by group again.
    // Parts without a bone are kept and counted too.
    renderGroups |= part->effect->renderGroups;
    parts.push_back(std::move(part));
}

std::unique_ptr<Effect> BunchEffect::Clone() const {
    auto copy = std::make_unique<BunchEffect>();
    copy->CopyFrom(*this);
    return copy;
}

// Works as a reset to the other's settings: the life is full again, whatever the source had left.
// The parts are cloned last because their bones must be looked up in the copy's own rig; a pointer
// taken from the source would belong to another model instance. If the source has no parts, only
// the base settings are copied.
void BunchEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* from = dynamic_cast<const BunchEffect*>(&other);
    if (!from || from->parts.empty()) return;
    animation = from->animation;
    modelFile = from->modelFile;
    renderGroups = from->renderGroups;
    life = lifeLeft = from->life;
    scale = from->scale;
    animSpeed = from->animSpeed;
    loopCount = from->loopCount;
    modifier2 = from->modifier2;
    modifier4 = from->modifier4;
    randomStart = from->randomStart;
    // The old parts go first, since their bones belong to the model reset on the next line.
    parts.clear();
    model.reset();
    if (modelFile.empty()) return;
    model = MakeModel(modelFile, fileName.empty() ? "bunch" : fileName.c_str());
    // Without a rig the copy stays without parts, and its Update returns false at once.
    if (!model) return;
    for (const auto& source : from->parts) {
        auto part = std::make_unique<Part>();
        if (source->effect) part->effect = source->effect->Clone();
        part->rotationMode = source->rotationMode;
        part->localRotation = source->localRotation;
        part->boneName = source->boneName;
        // A part the prototype could not place is not placed here either (same model file).
        if (source->bone) part->bone = model->FindBone(part->boneName.c_str());
        parts.push_back(std::move(part));
    }
}

// The part is moved and turned before its own update, so that update already works with this
// frame's pose. A part without an effect, bone or rig counts as not alive.
bool BunchEffect::UpdatePart(Part& part) {
    if (!part.effect || !part.bone || !model) return false;
    Mat34 bone;
    Mat34 m;
    // The bone matrix is relative to the rig; transform on the left carries it into the world,
    // with the scale included, so bone offsets grow with the rig.
    Mat34Multiply(&m, transform, *model->GetBoneMatrix(&bone, part.bone));
    part.effect->SetPosition(m.pos);
    if (part.rotationMode != 0) {
        // A rig scaled to nothing has no direction to give: such a part keeps its position only.
        bool turned = true;
        // The rows are brought to length one so that the rig's scale does not reach the part's
        // orientation. With a scale of 2 and an unscaled bone, a row has the square 4 and is
        // divided by 2.
        Mat3 unit = m.rot;
        for (int r = 0; r < 3 && turned; ++r) {
            float* row = &unit.m[r * 3];
            const float square = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
            // Written as a negated comparison so that a value that is not a number is caught along
            // with a row near zero, before the division.
            if (!(square > 1e-12f)) {
                turned = false;
                break;
            }
            const float length = FastSqrt(square);
            for (int c = 0; c < 3; ++c) row[c] /= length;
        }
        if (turned) {
            Mat3 orientation = unit;
            // The local rotation stands on the right, so it acts in the bone's axes before the
            // bone's turn is applied.
            if (part.rotationMode & kFxApplyRotation) Mat3Multiply(&orientation, unit, part.localRotation);
            part.effect->SetOrientation(orientation);
        }
    }
    return part.effect->Update();
}

bool BunchEffect::Update() {
    if (parts.empty()) return false;
    const float step = static_cast<float>(frameTime);
    // The life does not run during the first update, because active is set only at its end. With a
    // life of 2 and steps of 0.5, the next four updates bring lifeLeft to 0 and the fifth takes it
    // below.
    if (active && life != 0.0f) lifeLeft -= step;
    // The rig must be posed before the parts read their bone matrices, or they would trail a frame
    // behind.
    if (model) model->Update(step);
    bool alive = false;
    for (size_t i = parts.size(); i-- > 0;)
        if (UpdatePart(*parts[i])) alive = true;
    // Starting comes after the placing above, so the parts on bones begin where the bones are.
    if (!active) {
        for (size_t i = parts.size(); i-- > 0;) {
            if (!parts[i]->effect) continue;
            parts[i]->effect->Start();
            parts[i]->effect->owner = owner;
        }
        active = true;
    }
    // Running out of life does not stop the parts; the bunch goes on while one is alive. With a
    // life of 0, lifeLeft stays at 0 and never ends the bunch by itself: only Stop, which sets it
    // to -1, does.
    return !(lifeLeft < 0.0f && !alive);
}

void BunchEffect::Render(int groupMask, uint32_t colour) {
    // Before the first update the parts are neither placed nor started, so there is nothing to
    // draw.
    if (!active) return;
    for (size_t i = parts.size(); i-- > 0;) {
        Effect* effect = parts[i]->effect.get();
        if (effect && (effect->renderGroups & groupMask)) effect->Render(groupMask, colour);
    }
}

void BunchEffect::SetViewPoint(const Vec3& eye) {
    for (auto& part : parts)
        if (part->effect) part->effect->SetViewPoint(eye);
}

void BunchEffect::SetPosition(const Vec3& point) {
    Effect::SetPosition(point);
    transform.pos = point;
}

// The scale is on the right, so it stretches the rig along its own axes, and the scale held at
// this moment is used.
void BunchEffect::SetOrientation(const Mat3& rotation) { Mat3Multiply(&transform.rot, rotation, ScaleMatrix()); }

void BunchEffect::Start() {
    Effect::Start();
    if (model) {
        // The fourth value is the model's play time in seconds; see the header.
        if (!animation.empty() &&
            !model->PlayAnimationByName(0, animation, 0.1f, static_cast<float>(loopCount), animSpeed))
            debugLog->Printf("%s: the model has no animation \"%s\"\n",
                             fileName.empty() ? modelFile.c_str() : fileName.c_str(), animation.c_str());
        // Set after the animation is chosen, so that bunches started together need not move in
        // step.
        if (randomStart) model->SetAnimationTime(0, static_cast<float>(RandomInt(0, 30)));
    }
    // Drops an orientation set earlier, so the host has to turn the bunch after Start. A scale
    // changed by SetModifier before Start is taken up here.
    transform.rot = ScaleMatrix();
    lifeLeft = life;
}

void BunchEffect::Stop() {
    Effect::Stop();
    if (parts.empty() || !active) return;
    for (size_t i = parts.size(); i-- > 0;) {
        if (!parts[i]->effect) continue;
        parts[i]->effect->owner = nullptr;
        parts[i]->effect->Stop();
    }
    // Makes Update return false as soon as no part is alive. Since active stays true, later
    // updates do not start the parts again.
    lifeLeft = -1.0f;
}

// A stored value of 0 means none was applied yet, so the first value multiplies directly. After 2,
// a value of 3 gives the factor 1.5, and a scale that began at 1 goes from 2 to 3 rather than to
// 6. The transform takes the new scale at the next SetOrientation or Start.
void BunchEffect::Rescale(float& stored, float value) {
    float factor = value;
    if (stored != 0.0f) {
        if (value == stored) return;
        factor = value / stored;
    }
    scale = {scale.x * factor, scale.y * factor, scale.z * factor};
    animSpeed *= factor;
    stored = value;
}

void BunchEffect::SetModifier(int bit, float value) {
    // The bit is compared as a whole number, not tested as a mask, so one call sets one modifier.
    if (bit == 2) Rescale(modifier2, value);
    if (bit == 4) Rescale(modifier4, value);
    if (bit == 2 || bit == 8)
        for (auto& part : parts)
            if (part->effect) part->effect->SetModifier(kModifierScale, value);
    Effect::SetModifier(bit, value);
}
