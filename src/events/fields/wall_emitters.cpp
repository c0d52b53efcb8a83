/*
 * Runs two kinds of short-lived emitter that pick a random object around a point at intervals: one
 * damages it at once with a spark effect, the other launches a cloned missile at it or at the
 * ground. After Setup the emitter joins its list, whose location gives access to objects and
 * effects. CollectVisible records the view test, and Update counts time, triggers Strike or Fire,
 * and reports whether the emitter may stay. Setup does not set life, which starts at 0, so it has
 * to be given separately or the first Update ends the emitter.
 */
#include "events/fields/wall_emitters.h"

#include <cmath>
#include <vector>

#include "characters/actor/actor.h"
#include "events/fields/damage_fields.h"
#include "foundation/math/random.h"
#include "fx/core/effect_list.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

constexpr uint32_t kWallTargetStates = 0xFEECFF3Fu;

// The height band counts both up and down: a centre at y 0 with a band of 50 gives -50 to 50.
void WallBoxAround(const Vec3& centre, float reach, float heightBand, Vec3& boxMin, Vec3& boxMax) {
    boxMin = {centre.x - reach, centre.y - heightBand, centre.z - reach};
    boxMax = {centre.x + reach, centre.y + heightBand, centre.z + reach};
}

uint8_t WallBoxInView(const Vec3& boxMin, const Vec3& boxMax) {
    if (!renderDevice) return 0;
    renderDevice->SetWorldMatrix(nullptr);
    return static_cast<uint8_t>(renderDevice->IsBoxVisible(boxMin, boxMax, 0));
}

// The whole intervals gathered go to act; the rest stays.
template <class Act>
void WallRunIntervals(float& elapsed, float interval, Act act) {
    if (elapsed < interval) return;
    const float rest = std::fmod(elapsed, interval);
    act(elapsed - rest);
    elapsed = rest;
}

// Owner id 0 stands for no owner; the callers pass the resulting null on as the attacker.
DynamicObject* WallOwnerOf(DynamicObjectManager& objects, int32_t ownerId) {
    return ownerId != 0 ? objects.FindById(ownerId, DynamicObject::kKindActor) : nullptr;
}

// A factor in thousandths between the bounds: whole-number draws there would mostly be 0.
float WallRandomFraction(int32_t lowThousandths, int32_t highThousandths) {
    return static_cast<float>(RandomInt(lowThousandths, highThousandths)) * 0.001f;
}

// The list must not be empty, and the entry returned may be null, so callers check both.
DynamicObject* WallPickFound(const std::vector<DynamicObject*>& found) {
    return found[static_cast<size_t>(RandomInt(0, static_cast<int32_t>(found.size()) - 1))];
}

}  // namespace

// --- sparks ---

WallSparkEmitter::WallSparkEmitter() {
    // Whole-number draws between 0.5 and 0.8 would all be 0: a zero interval never ticks again.
    interval = static_cast<float>(RandomInt(500, 800)) * 0.001f;
}

void WallSparkEmitter::Setup(const Vec3& centre, float reach, float heightBand, float damageValue,
                             const FxAttachmentList& effects) {
    position = centre;
    radius = reach;
    height = heightBand;
    damage = damageValue;
    // The emitter works from its own list of effects, filled here from the caller's.
    FxAttachment::CopyList(fxList, effects, nullptr);
    WallBoxAround(position, radius, height, boxMin, boxMax);
}

void WallSparkEmitter::CollectVisible() {
    visible = WallBoxInView(boxMin, boxMax);
    visibleStamp = list && list->location ? list->location->frameNumber : 0;
}

// The due strike comes before the verdict, so an emitter in its last frame can still strike once.
bool WallSparkEmitter::Update(float dt) {
    life -= dt;
    elapsed += dt;
    WallRunIntervals(elapsed, interval, [this](float) { Strike(); });
    return visible != 0 && life > 0.0f;
}

void WallSparkEmitter::Strike() {
    Location* location = list ? list->location : nullptr;
    if (!location || !location->dynamicObjects) return;
    DynamicObjectManager& objects = *location->dynamicObjects;
    std::vector<DynamicObject*> found;
    objects.FindInRadius(position, radius, height, static_cast<uint32_t>(targetMask), kWallTargetStates, &found, nullptr);
    if (found.empty()) return;
    DynamicObject* attacker = WallOwnerOf(objects, ownerId);
    DynamicObject* picked = WallPickFound(found);
    // A pick that is not an actor ends this tick without a second draw, so other objects in the
    // mask lower the number of strikes.
    if (!picked || !(picked->kindMask & DynamicObject::kKindActor)) return;
    Vec3 origin = position;
    origin.z += RandomWhole(0.0f, 10.0f);
    origin.y += RandomWhole(5.0f, 10.0f);
    origin.x += RandomWhole(0.0f, 10.0f);
    // The plain position is the starting value that ActorTargetPoint is given to work on.
    Vec3 aim = picked->position;
    ActorTargetPoint(picked, aim);
    // Only the effect depends on the location's effect list; the damage below is dealt without it
    // too.
    if (location->effects) location->effects->SpawnAttachments(fxList, origin, &aim, nullptr, nullptr, 0, nullptr);
    picked->ModelQueryByName("electric", 1.0f);
    picked->TakeDamage(damage, origin, attacker, TargetKindBit(damageKind), 0, 0);
}

// --- missiles ---

WallMissileEmitter::WallMissileEmitter() {
    // As for sparks: whole-number draws between 0.2 and 0.3 would all be 0.
    interval = static_cast<float>(RandomInt(200, 300)) * 0.001f;
}

// Out of line because Missile is complete only in this file, as unique_ptr requires for deletion.
WallMissileEmitter::~WallMissileEmitter() = default;

void WallMissileEmitter::Setup(const Vec3& centre, float reach, float heightBand, Missile* missile, float seconds) {
    position = centre;
    radius = reach;
    height = heightBand;
    // Cloning leaves the caller's missile with the caller. A null missile keeps whatever prototype
    // is already held.
    if (missile) prototype.reset(AsMissile(missile->Clone()));
    // A period of 0 or less would fire every frame: the emitter keeps the one it was made with.
    if (seconds > 0.0f) interval = seconds;
    WallBoxAround(position, radius, height, boxMin, boxMax);
}

void WallMissileEmitter::CollectVisible() {
    visible = WallBoxInView(boxMin, boxMax);
    visibleStamp = list && list->location ? list->location->frameNumber : 0;
}

// As with sparks, a due launch happens before the emitter reports that it is finished.
bool WallMissileEmitter::Update(float dt) {
    life -= dt;
    elapsed += dt;
    WallRunIntervals(elapsed, interval, [this](float) { Fire(); });
    return visible != 0 && life > 0.0f;
}

// The ground shot is the fallback for every way the aimed one can fall through: nobody found, a
// null or non-actor pick, no clone, or a refused launch. A successful launch returns early, so one
// call sends at most one missile.
void WallMissileEmitter::Fire() {
    if (!prototype) return;
    Location* location = list ? list->location : nullptr;
    if (!location || !location->dynamicObjects) return;
    DynamicObjectManager& objects = *location->dynamicObjects;
    std::vector<DynamicObject*> found;
    objects.FindInRadius(position, radius, height, static_cast<uint32_t>(targetMask), kWallTargetStates, &found, nullptr);
    DynamicObject* attacker = WallOwnerOf(objects, ownerId);
    if (!found.empty()) {
        DynamicObject* picked = WallPickFound(found);
        if (picked && (picked->kindMask & DynamicObject::kKindActor)) {
            Vec3 origin = position;
            origin.z += RandomWhole(-10.0f, 10.0f);
            origin.y += RandomWhole(50.0f, 10.0f);
            origin.x += RandomWhole(-10.0f, 10.0f);
            Vec3 aim = picked->position;
            ActorTargetPoint(picked, aim);
            std::unique_ptr<Missile> shot(AsMissile(prototype->Clone()));
            if (shot) {
                shot->SetLocation(location);
                if (shot->Launch(origin, aim, nullptr, AsActor(attacker))) {
                    shot->segmentStart = origin;
                    shot->SetLocation(nullptr);
                    // The raw pointer is kept because the fields below are set after the manager
                    // has taken the missile.
                    Missile* missile = shot.release();
                    objects.Add(missile, true);
                    missile->updateFlags |= DynamicObject::kUpdateLaunched;
                    missile->damageKind = static_cast<uint32_t>(TargetKindBit(damageKind));
                    missile->targetMask = static_cast<uint32_t>(targetMask);
                    missile->launchFlags = 1;
                    return;
                }
            }
        }
    }
    FireAtGround(attacker);
}

// Relies on Fire having checked the prototype, the list, its location and the object manager; none
// of them is checked again here.
void WallMissileEmitter::FireAtGround(DynamicObject* attacker) {
    Location* location = list->location;
    std::unique_ptr<Missile> shot(AsMissile(prototype->Clone()));
    if (!shot) return;
    shot->SetLocation(location);
    shot->launchFlags = 1;
    Vec3 aim = position;
    aim.x = position.x + RandomWhole(-radius, radius);
    aim.z = position.z + RandomWhole(-radius, radius);
    // The floor height is asked for last because it depends on the x and z just drawn.
    aim.y = FieldFloorHeight(*location, aim);
    // A draw of 5 gives an angle of 10, and 1 to 4 give 60. Launch works with this value; the
    // scaling further down comes after it.
    shot->launchAngle = RandomInt(1, 5) == 5 ? 10.0f : 60.0f;
    Vec3 origin = position;
    origin.y += RandomWhole(0.0f, radius);
    if (!shot->Launch(origin, aim, nullptr, AsActor(attacker))) return;
    shot->segmentStart = position;
    shot->updateFlags |= DynamicObject::kUpdateLaunched;
    shot->damageKind = static_cast<uint32_t>(TargetKindBit(damageKind));
    // Multiplies the angle by 0.1 to 0.9, so 60 with a factor of 0.5 becomes 30.
    shot->launchAngle *= WallRandomFraction(100, 900);
    shot->targetMask = static_cast<uint32_t>(targetMask);
    const float speedFactor = WallRandomFraction(600, 1200);
    // One shared factor between 0.6 and 1.2 keeps the ratio of lowest to highest speed.
    shot->speedMin *= speedFactor;
    shot->speedMax *= speedFactor;
    shot->SetLocation(nullptr);
    // All fields are set before this point, since release leaves no pointer here to set them
    // through afterwards.
    location->dynamicObjects->Add(shot.release(), true);
}
