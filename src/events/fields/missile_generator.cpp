/*
 * Fires timed shots between two points, either launching copies of a prepared missile or, in the
 * thunder variant, playing bolt effects and damaging the target itself. Setup, called directly or
 * at the end of ReadState, has to come first, because it builds the view box and loads what is
 * shot. From then on CollectVisible records whether the box is in view, Update gathers time and
 * calls the virtual Spawn, and Spawn asks FindTarget for a victim when an aiming mode is on. Both
 * variants share the footprint, the target search and the saved keys. The location is taken from
 * the list once the generator is in one, otherwise from its own field.
 */
#include "events/fields/missile_generator.h"

#include <algorithm>
#include <cmath>

#include "characters/actor/actor.h"
#include "events/fields/field_tags.h"
#include "events/fields/missile_generator_list.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/random.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

MissileGenerator::MissileGenerator() {
    // A fraction between 0.1 and 0.3 s: whole numbers there would leave a zero interval.
    interval = static_cast<float>(RandomInt(100, 300)) * 0.001f;
}

// Defined here because the header only forward-declares Missile, and unique_ptr needs the complete
// type to delete the prototype.
MissileGenerator::~MissileGenerator() = default;

// With from (0, 0, 0) and to (100, 0, 0) the range is 100 and the scale 0.04, so the side offset
// is 4 long and the box spans x 0 to 100 and z -4 to 4. Range ignores height; FindTarget later
// uses it as the search radius around the first point.
void MissileGenerator::BuildFootprint(const Vec3& from, const Vec3& to) {
    LerpVec3(&centre, from.x, from.y, from.z, to.x, to.y, to.z, 0.5f);
    const float dx = to.x - from.x, dz = to.z - from.z;
    range = std::sqrt(dx * dx + dz * dz);
    // The strip is 8 units wide; two equal points leave it a single point.
    const float scale = range > 0.0f ? 4.0f / range : 0.0f;
    float wx = 0.0f, wz = 0.0f;
    // A quarter turn makes the line's direction, already cut to length 4, the offset to either
    // side of it.
    RotatePoint(dx * scale, dz * scale, -3.14159265f * 0.5f, &wx, &wz);
    // The first two corners are diagonal opposites, and so are the last two; the box below does
    // not depend on their order.
    corners = {{from.x - wx, from.z - wz}, {to.x + wx, to.z + wz}, {from.x + wx, from.z + wz}, {to.x - wx, to.z - wz}};
    boxMin = boxMax = centre;
    for (const Corner& c : corners) {
        boxMin.x = std::min(boxMin.x, c.x);
        boxMax.x = std::max(boxMax.x, c.x);
        boxMin.z = std::min(boxMin.z, c.z);
        boxMax.z = std::max(boxMax.z, c.z);
    }
    boxMin.y = centre.y - boxHalfHeight;
    boxMax.y = centre.y + boxHalfHeight;
}

// A null file returns before anything is stored, so earlier values and an earlier prototype stay
// as they were.
void MissileGenerator::Setup(const Vec3& from, const Vec3& to, const char* file, float damageValue, float speedValue,
                             float missileLifeValue, float scale, float angleValue, int32_t target) {
    if (!file) return;
    missileFile = file;
    point1 = from;
    point2 = to;
    damage = damageValue;
    speed = speedValue;
    missileLife = missileLifeValue;
    missileScale = scale;
    angle = angleValue;
    targetId = target;
    BuildFootprint(from, to);
    DynamicObject* made = DynamicObjectManager::CreateByName(file, 0, "MISSILE");
    Missile* missile = AsMissile(made);
    // An object that is not a missile is deleted here, since the prototype pointer takes only a
    // missile; in that case reset also clears the former prototype and Spawn has nothing to clone.
    if (!missile) delete made;
    prototype.reset(missile);
}

bool MissileGenerator::Update(float dt) {
    // Immortal only stops the countdown: the return value still needs a life above 0.
    if (!immortal) life -= dt;
    elapsed += dt;
    if (elapsed >= interval) {
        // A long frame gives one shot, not several. With an interval of 0.2 and 0.5 s gathered,
        // Spawn gets 0.4 and 0.1 is kept for the next one. The interval must be above 0, or fmod
        // has no usable result.
        const float rest = std::fmod(elapsed, interval);
        Spawn(elapsed - rest);
        elapsed = rest;
    }
    return life > 0.0f;
}

// Spawn relies on the flag set here, so without a render device nothing is shot.
void MissileGenerator::CollectVisible() {
    Location* owner = list ? list->location : location;
    if (renderDevice) {
        renderDevice->SetWorldMatrix(nullptr);
        visible = static_cast<uint8_t>(renderDevice->IsBoxVisible(boxMin, boxMax, 0));
    } else {
        visible = 0;
    }
    visibleStamp = owner ? owner->frameNumber : 0;
}

// Aiming at the one object with targetId takes precedence over a random pick by targetMask. The
// caller must set failed to false beforehand, because it is written only when the picked entry is
// null; finding no one in reach leaves it alone.
DynamicObject* MissileGenerator::FindTarget(Vec3& aim, bool& failed) {
    Location* owner = list ? list->location : location;
    if (!owner || !owner->dynamicObjects) return nullptr;
    DynamicObjectManager& objects = *owner->dynamicObjects;
    DynamicObject* target = nullptr;
    if (aimAtActor) {
        target = objects.FindById(targetId);
        if (!target || target->IsDead() ||
            !DynamicObjectManager::IsWithinRadius(target, point1, range, height * 0.5f, true))
            return nullptr;
    } else if (aimByType) {
        std::vector<DynamicObject*> found;
        objects.FindInRadius(point1, range, height * 0.5f, static_cast<uint32_t>(targetMask), kTargetStates, &found,
                             nullptr);
        if (found.empty()) return nullptr;
        // The upper bound is the last index, which is why an empty result has to return first.
        target = found[static_cast<size_t>(RandomInt(0, static_cast<int32_t>(found.size()) - 1))];
        if (!target) {
            failed = true;
            return nullptr;
        }
    } else {
        return nullptr;
    }
    ActorTargetPoint(target, aim);
    return target;
}

// The result tells failure from a shot that merely did not happen: no target in reach or a refused
// launch still gives true, while being out of view, lacking a clone or drawing a null entry gives
// false.
bool MissileGenerator::Spawn(float /*elapsedSeconds*/) {
    if (!visible || !prototype) return false;
    Location* owner = list ? list->location : location;
    // A shot that does not leave goes with this pointer.
    std::unique_ptr<Missile> shot(AsMissile(prototype->Clone()));
    if (!shot) return false;
    shot->SetLocation(owner);
    // For scale, angle, life and speed, 0 means the clone keeps the value it got from the
    // prototype.
    if (missileScale != 0.0f) shot->fxScale = missileScale;
    if (angle != 0.0f) shot->launchAngle = angle;
    Vec3 aim = point2;
    if (spread != 0.0f) {
        aim.x += RandomWhole(-spread, spread);
        aim.z += RandomWhole(-spread, spread);
    }
    if (aimAtActor || aimByType) {
        bool failed = false;
        if (!FindTarget(aim, failed)) return !failed;
    }
    if (missileLife != 0.0f) shot->maxLife = missileLife;
    if (speed != 0.0f) shot->speedMin = shot->speedMax = speed;
    // The location set above is in place during the launch and is cleared again before the manager
    // gets the missile.
    if (!owner || !owner->dynamicObjects || !shot->Launch(point1, aim, nullptr, nullptr)) return true;
    shot->segmentStart = point1;
    shot->SetLocation(nullptr);
    // From here the manager holds the missile, so the unique_ptr must let go or it would delete
    // the missile on return.
    Missile* missile = shot.release();
    owner->dynamicObjects->Add(missile, true);
    missile->updateFlags |= DynamicObject::kUpdateLaunched;
    missile->damageKind = 0;
    missile->targetMask = static_cast<uint32_t>(targetMask);
    missile->damage = damage;
    return true;
}

// --- saved state ---

void MissileGenerator::WriteState(ChunkWriter& writer) {
    // The corners, box, range and prototype are not written, because ReadState rebuilds them
    // through Setup. The type tag is missing here too: the list writes it ahead of this data.
    writer.AddFloats(3, "pos1", point1.x, point1.y, point1.z);
    writer.AddFloats(3, "pos2", point2.x, point2.y, point2.z);
    if (missileFile) writer.AddString("fnme", missileFile->c_str());
    if (damage > 0.0f) writer.AddFloat("dam", damage);
    writer.AddFloat("spee", speed);
    // This is the missile's life; the generator's own goes into "time" below.
    writer.AddFloat("life", missileLife);
    writer.AddFloat("scal", missileScale);
    writer.AddFloat("ang", angle);
    writer.AddInt("id", id);
    writer.AddFloat("scal", missileScale);
    writer.AddFloat("ang", angle);
    writer.AddInt("acId", targetId);
    writer.AddInt("frAc", fromAction);
    // Three values share one tag, so ReadStateKey must take them in this same order.
    writer.AddFloats(3, "time", interval, life, elapsed);
    writer.AddInt("objt", targetMask);
    if (name) writer.AddString("name", name->c_str());
    if (immortal) writer.AddInt("imst", immortal);
    writer.AddInt("bata", aimByType);
    writer.AddInt("ataa", aimAtActor);
    writer.AddFloat("heig", height);
    writer.AddFloat("rtg", spread);
}

// Numeric keys pass the current value as the fallback, and unknown tags are skipped, so a key
// absent from the save leaves its field as constructed.
void MissileGenerator::ReadStateKey(ChunkReader& reader) {
    auto flag = [&reader]() -> uint8_t { return reader.GetInt(0, false) != 0 ? 1 : 0; };
    auto point = [&reader](Vec3& out) {
        const float* v = reader.GetVec3(false);
        out = {v[0], v[1], v[2]};
    };
    switch (reader.tag) {
        case FieldTag("id"): id = reader.GetInt(id, false); break;
        case FieldTag("objt"): targetMask = reader.GetInt(targetMask, false); break;
        case FieldTag("acId"): targetId = reader.GetInt(targetId, false); break;
        case FieldTag("frAc"): fromAction = flag(); break;
        case FieldTag("ataa"): aimAtActor = flag(); break;
        case FieldTag("bata"): aimByType = flag(); break;
        case FieldTag("imst"): immortal = flag(); break;
        case FieldTag("dam"): damage = reader.GetFloat(damage, false); break;
        case FieldTag("spee"): speed = reader.GetFloat(speed, false); break;
        case FieldTag("life"): missileLife = reader.GetFloat(missileLife, false); break;
        case FieldTag("scal"): missileScale = reader.GetFloat(missileScale, false); break;
        case FieldTag("ang"): angle = reader.GetFloat(angle, false); break;
        case FieldTag("heig"): height = reader.GetFloat(height, false); break;
        case FieldTag("rtg"): spread = reader.GetFloat(spread, false); break;
        case FieldTag("time"):
            interval = reader.GetFloat(interval, true);
            life = reader.GetFloat(life, true);
            elapsed = reader.GetFloat(elapsed, true);
            break;
        case FieldTag("pos1"): point(point1); break;
        case FieldTag("pos2"): point(point2); break;
        case FieldTag("name"):
            if (const char* text = reader.GetString(nullptr, false)) name = text;
            break;
        case FieldTag("fnme"):
            if (const char* text = reader.GetString(nullptr, false)) {
                // A rejected path leaves missileFile unset unless an earlier key filled it; Setup
                // then gets null and makes no prototype.
                if (IsSafeGamePath(text)) missileFile = text;
                else
                    debugLog->Printf("missile generator: saved file \"%.80s\" lies outside the data folders; ignored\n",
                                     text);
            }
            break;
        default: break;
    }
}

void MissileGenerator::ReadState(ChunkReader& reader) {
    // All keys are read before Setup runs, since it needs both points and the file together,
    // whatever order they come in.
    for (; !reader.AtEnd(); reader.Next()) ReadStateKey(reader);
    Setup(point1, point2, missileFile ? missileFile->c_str() : nullptr, damage, speed, missileLife, missileScale,
          angle, targetId);
}

// --- thunder variant ---

ThunderMissileGenerator::~ThunderMissileGenerator() {
    // Gives back the one use that Setup took from the effect library.
    if (boltEffect) effectLibrary.Release(boltEffect);
}

// Hides the base Setup instead of overriding it, as the base one is not virtual: a call through a
// MissileGenerator pointer would run the missile version. ReadState is overridden so that loading
// reaches this one.
void ThunderMissileGenerator::Setup(const Vec3& from, const Vec3& to, const char* file, float damageValue,
                                    int32_t target) {
    if (!file) return;
    point1 = from;
    point2 = to;
    damage = damageValue;
    targetId = target;
    missileFile = file;
    BuildFootprint(from, to);
    // The use held from an earlier call is released first, so repeated calls do not pile up uses.
    if (boltEffect) effectLibrary.Release(boltEffect);
    boltEffect = effectLibrary.Get(file);
}

// The bolt file names an effect, not a missile: no missile prototype is made from it.
void ThunderMissileGenerator::ReadState(ChunkReader& reader) {
    for (; !reader.AtEnd(); reader.Next()) ReadStateKey(reader);
    Setup(point1, point2, missileFile ? missileFile->c_str() : nullptr, damage, targetId);
}

// Without an aiming mode nothing is shot, yet the result is true. The bolts are only the visible
// part: the damage is dealt once per shot, however many bolts appear, and even if none can be
// made.
bool ThunderMissileGenerator::Spawn(float /*elapsedSeconds*/) {
    if (!visible) return false;
    if (!aimAtActor && !aimByType) return true;
    Vec3 aim = point2;
    bool failed = false;
    DynamicObject* target = FindTarget(aim, failed);
    if (!target) return !failed;
    Location* owner = list ? list->location : location;
    // A boltCount of 0 gives one bolt, 3 gives three, all along the same line.
    for (int32_t i = 0; i < std::max(boltCount, 1); ++i) {
        if (!boltEffect || !owner || !owner->effects) break;
        std::unique_ptr<EffectInstance> made = boltEffect->Instantiate();
        if (!made) continue;
        EffectInstance* bolt = owner->effects->Add(std::move(made));
        bolt->SetPosition(point1);
        bolt->SetEndPosition(aim);
        bolt->Start();
    }
    if (target->kindMask & DynamicObject::kKindToDestroy) target->TakeDamage(damage, point1, nullptr, 0, 0, 0);
    return true;
}

// The caller owns the result and must handle null, which a missing type read as 0 also produces.
MissileGenerator* CreateMissileGenerator(int32_t typeTag) {
    if (typeTag == MissileGenerator::kTypeThunder) return new ThunderMissileGenerator;
    if (typeTag == MissileGenerator::kTypeMissile) return new MissileGenerator;
    return nullptr;
}
