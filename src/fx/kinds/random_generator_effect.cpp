/*
 * Launches effect instances on a timer, flies them itself and replaces the ones that land with hit
 * effects. Update counts down to the next launch, then passes each flying instance to Fly, which
 * moves it, runs its own Update and decides whether it is done. Start allows launching and Stop
 * only forbids it, so what is in the air finishes its flight before Update ends the generator.
 * Every pointer in parts and hitFx stands for one library use, which ReleaseEntries gives back.
 */
#include "fx/kinds/random_generator_effect.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/shell/frame_loop.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "models/objects/game_object.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a random generator.
constexpr auto kRandomGeneratorKeys = MakeKeyTable("effect RGEN", "*.rgen",
    "fx",
    "hitFx",
    "interval",
    "life",
    "height",
    "radius",
    "speed",
    "flyDiversion",
    "goUp",
    "minY");
const KeyTableRegistration kRandomGeneratorKeysRegistered(kRandomGeneratorKeys);

}  // namespace

namespace {

// Launched and hit instances start with the scale and modifier 1 the generator was given.
void ApplyLaunchModifiers(Effect* effect, void* context, int32_t) {
    // The context is the generator itself, passed as "this" by Launch and PlaceHit. A modifier of
    // 0 counts as not given, so the new effect keeps its own setting.
    const auto* generator = static_cast<const RandomGeneratorEffect*>(context);
    if (generator->modifier2 != 0.0f) effect->SetModifier(2, generator->modifier2);
    if (generator->modifier1 != 0.0f) effect->SetModifier(1, generator->modifier1);
}

}  // namespace

RandomGeneratorEffect::~RandomGeneratorEffect() {
    // The instances go first, so none outlives the generator's uses of the entries they were made
    // from.
    flying.clear();
    ReleaseEntries();
}

void RandomGeneratorEffect::ReleaseEntries() {
    for (EffectLibraryEntry* entry : parts) effectLibrary.Release(entry);
    parts.clear();
    effectLibrary.Release(hitFx);
    // Cleared so that a later call, from the destructor or CopyFrom, does not give the same use
    // back twice.
    hitFx = nullptr;
}

bool RandomGeneratorEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kRandomGeneratorKeys("fx"))) {
        // The path stands in a nested list. A key without one, or with a path that is refused or
        // does not load, still counts as read and adds no part.
        if (!key.NextList()) return true;
        ParconCursor list(key.CurrentList());
        std::string buffer;
        const char* path = list.NextPath(&buffer, false, nullptr);
        if (!path || !IsSafeDataName(list, path, "effect")) return true;
        EffectLibraryEntry* entry = effectLibrary.Get(path);
        if (!entry) {
            debugLog->Printf("%s: effect \"%s\" does not load; nothing is launched for it\n", SourceFileOf(list), path);
            return true;
        }
        // The generator joins every draw group its parts need; Render then picks the instances
        // that belong to the group being drawn.
        renderGroups |= entry->prototype->effect->renderGroups;
        parts.push_back(entry);
    } else if (IsKey(name, kRandomGeneratorKeys("hitFx"))) {
        std::string buffer;
        const char* path = key.NextPath(&buffer, true, "");
        // Read before the path is checked, so the chance is set even when the effect is refused.
        hitChance = key.NextFloat(true, 0.0f);
        // A repeated key replaces the earlier hit effect, whose use has to be given back first.
        effectLibrary.Release(hitFx);
        hitFx = nullptr;
        if (!IsSafeDataName(key, path, "hit effect")) return true;
        hitFx = effectLibrary.Get(path);
        if (!hitFx)
            debugLog->Printf("%s: hit effect \"%s\" does not load; landings leave nothing\n", SourceFileOf(key), path);
    } else if (IsKey(name, kRandomGeneratorKeys("interval"))) {
        interval = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRandomGeneratorKeys("life"))) {
        life = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRandomGeneratorKeys("height"))) {
        height = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRandomGeneratorKeys("radius"))) {
        radius = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRandomGeneratorKeys("speed"))) {
        speed = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRandomGeneratorKeys("flyDiversion"))) {
        flyDiversion = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRandomGeneratorKeys("goUp"))) {
        goUp = key.NextInt(true, 0) != 0;
    } else if (IsKey(name, kRandomGeneratorKeys("minY"))) {
        minY = key.NextFloat(true, 0.0f);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

std::unique_ptr<Effect> RandomGeneratorEffect::Clone() const {
    auto copy = std::make_unique<RandomGeneratorEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void RandomGeneratorEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* from = dynamic_cast<const RandomGeneratorEffect*>(&other);
    if (!from) return;
    // A copy reads no "fx" keys, so the groups gathered from the parts have to come along.
    renderGroups = from->renderGroups;
    life = from->life;
    interval = from->interval;
    height = from->height;
    radius = from->radius;
    speed = from->speed;
    flyDiversion = from->flyDiversion;
    goUp = from->goUp;
    minY = from->minY;
    // Interval, height, radius and speed were copied as already scaled. Copying the scale too
    // keeps SetModifier from applying the same value to them again.
    modifier2 = from->modifier2;
    modifier1 = from->modifier1;
    top = position.y + height;
    // The old uses are given back before the lists are refilled; each entry taken over below gets
    // a use of its own to match its later release.
    ReleaseEntries();
    if (from->hitFx) {
        hitFx = from->hitFx;
        hitFx->AddUse();
        hitChance = from->hitChance;
    }
    for (EffectLibraryEntry* entry : from->parts) {
        entry->AddUse();
        parts.push_back(entry);
    }
}

bool RandomGeneratorEffect::Update() {
    // Fly needs the location for the terrain height and PlaceHit for its effect list.
    Location* location = owner ? owner->GetLocation() : nullptr;
    if (!location) return false;
    const float step = static_cast<float>(frameTime);
    if (life != 0.0f) {
        age += step;
        // Past its life the generator only stops launching; instances in flight carry on.
        if (age > life) generating = false;
    }
    if (parts.empty()) return false;
    timer -= step;
    if (timer < 0.0f && generating) {
        // The timer starts at -1, so the first update launches at once. It is set to the interval,
        // not increased by it, so any overshoot is lost: an interval of 0.5 with steps of 0.2
        // launches every third update, 0.6 seconds apart.
        timer = interval;
        for (size_t i = parts.size(); i-- > 0;) Launch(parts[i]);
    }
    // Tested after launching, or the first update would end the generator before anything flew.
    if (flying.empty()) {
        // The base method is called by name because this class's own Stop only ends launching.
        Effect::Stop();
        return false;
    }
    // Erasing in place keeps the launch order, which SetPosition relies on to tell newer instances
    // from older ones.
    for (size_t i = 0; i < flying.size();) {
        if (Fly(*flying[i], location, step))
            flying.erase(flying.begin() + static_cast<std::ptrdiff_t>(i));  // the next one moves up to i
        else
            ++i;
    }
    return true;
}

void RandomGeneratorEffect::Launch(EffectLibraryEntry* entry) {
    std::unique_ptr<EffectInstance> instance = entry->Instantiate(ApplyLaunchModifiers, this, 0);
    if (!instance) return;
    Vec3 at;
    // The two offsets are drawn separately, so a radius of 50 covers a square from -50 to 50 on
    // each axis.
    at.z = position.z + RandomWhole(-radius, radius);
    at.x = position.x + RandomWhole(-radius, radius);
    at.y = goUp ? position.y : position.y + height;
    // Placed before it starts, since a Start may read the position, as this class's own does for
    // its ceiling.
    instance->SetPosition(at);
    instance->Start();
    instance->Resume();
    flying.push_back(std::move(instance));
}

bool RandomGeneratorEffect::Fly(EffectInstance& instance, Location* location, float step) {
    // An instance without an effect counts as finished, so Update drops it.
    if (!instance.effect) return true;
    Effect& effect = *instance.effect;
    const Vec3 was = effect.position;
    // The wobble is a per-frame step, not a rate.
    const Vec3 next = {was.x + std::sin(was.x * flyDiversion), goUp ? was.y + speed * step : was.y - speed * step,
                       was.z + std::sin(was.z * flyDiversion)};
    // At speed 200 a step of 0.02 moves the instance 4 units up or down.
    instance.SetPosition(next);
    bool landed;
    if (goUp) {
        landed = !effect.Update() || effect.position.y > top;
    } else {
        const float ground = location->TerrainHeightAt(next.x, next.z);
        // The effect's Update runs before the height tests, so they see any position it sets, and
        // it runs even in the frame of landing.
        const bool alive = effect.Update();
        // The floor is relative to the generator: at height 100 with minY -300 it lies at -200.
        landed = !alive || effect.position.y < ground || effect.position.y < position.y + minY;
    }
    if (!landed) return false;
    // RandomWhole(0, 1) is 0 or 1: a chance up to 1 hits about every other landing, above 1 every one.
    if (hitFx && hitChance != 0.0f && RandomWhole(0.0f, 1.0f) < hitChance) PlaceHit(effect.position, location);
    return true;
}

void RandomGeneratorEffect::PlaceHit(const Vec3& at, Location* location) {
    if (!location->effects) return;
    std::unique_ptr<EffectInstance> fresh = hitFx->Instantiate(ApplyLaunchModifiers, this, 0);
    if (!fresh) return;
    // The location's list takes ownership here, and the returned pointer serves to place and start
    // the hit effect.
    EffectInstance* hit = location->effects->Add(std::move(fresh));
    hit->SetPosition(at);
    hit->Start();
}

void RandomGeneratorEffect::Render(int groupMask, uint32_t colour) {
    for (size_t i = flying.size(); i-- > 0;)
        if (flying[i]->contentFlags & groupMask) flying[i]->Render(groupMask, static_cast<int>(colour), 0, 0);
}

void RandomGeneratorEffect::SetPosition(const Vec3& point) {
    // Saved before the base method overwrites it, because the move is measured from it.
    const Vec3 old = position;
    Effect::SetPosition(point);
    // The new point less the old position, which holds "addY": a raised generator drags its
    // instances down by 0.9 of the raise at every call.
    Vec3 move = {point.x - old.x, point.y - old.y, point.z - old.z};
    for (size_t i = flying.size(); i-- > 0;) {
        // The factor builds up from the newest instance back: a move of 10 shifts the last one
        // launched by 9, the one before by 8.1 and the next by 7.29.
        move = {move.x * 0.9f, move.y * 0.9f, move.z * 0.9f};
        if (!flying[i]->effect) continue;
        Vec3& at = flying[i]->effect->position;
        at = {at.x + move.x, at.y + move.y, at.z + move.z};
    }
}

void RandomGeneratorEffect::Start() {
    Effect::Start();
    // The ceiling is taken from the position at this moment, so the generator should be placed
    // before it is started.
    top = position.y + height;
    generating = true;
}

void RandomGeneratorEffect::Stop() {
    generating = false;
    stateFlags |= kEffectFading;
    // For a limited life the next Update pushes the age past it, which also keeps launching off.
    age = life;
}

// Anything still in flight counts as running, whatever the state flag says.
bool RandomGeneratorEffect::IsRunning() { return !flying.empty() || (stateFlags & kEffectRunning) != 0; }

bool RandomGeneratorEffect::IsFading() { return (stateFlags & kEffectFading) != 0 && !flying.empty(); }

void RandomGeneratorEffect::SetModifier(int bit, float value) {
    // A generator without parts ignores modifiers altogether, the base class's included.
    if (parts.empty()) return;
    if (hitFx && hitFx->prototype && hitFx->prototype->effect) hitFx->prototype->effect->SetModifier(bit, value);
    // Compared as a whole value, not as a mask: a call combining bits 1 and 2 changes neither
    // field here.
    if (bit == 1 && modifier1 != value) modifier1 = value;
    // A scale of 0 would divide the interval by zero; it is stored for the launched effects only.
    if (bit == 2 && modifier2 != value) {
        modifier2 = value;
        if (value != 0.0f) {
            // A scale of 2 turns an interval of 0.5 into 0.25 and doubles height, radius and
            // speed: launches come twice as often over a larger area, and the fall takes as long
            // as before.
            interval /= value;
            height *= value;
            radius *= value;
            speed *= value;
        }
    }
    Effect::SetModifier(bit, value);
}
