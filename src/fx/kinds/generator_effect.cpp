/*
 * Spawns instances of other effects on timers and looks after them until they end. ReadKey
 * collects entries from the file, and CopyFrom gives a running copy its own set. Start opens the
 * spawning; each Update first advances the live instances, then counts down the entries and calls
 * Spawn for those due. An instance is held in two places, owned by the spawned list and noted in
 * tracked, and OnInstanceRemoved drops the note when it goes. Whether tracked is empty decides
 * what Update reports.
 */
#include "fx/kinds/generator_effect.h"

#include <cstring>
#include <string>

#include "app/shell/frame_loop.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect_library.h"
#include "game/session/game_session.h"
#include "level/navigation_map.h"
#include "models/objects/game_object.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a generator and of each effect it generates.
constexpr auto kGeneratorKeys = MakeKeyTable("effect GEN", "*.gen",
    "fx",
    "life",
    "immortal",
    "FileName",
    "interval",
    "randomPos",
    "randomPos2",
    "fitToTrn",
    "generateOnce");
const KeyTableRegistration kGeneratorKeysRegistered(kGeneratorKeys);

}  // namespace

namespace {

// A spawned effect takes the scale and modifier 1 the generator was given.
void ApplyModifiers(Effect* effect, void* context, int32_t) {
    // A modifier of 0 counts as not given and is not passed on, so the spawned effect keeps its
    // own value.
    const auto* generator = static_cast<const GeneratorEffect*>(context);
    if (generator->modifier2 != 0.0f) effect->SetModifier(2, generator->modifier2);
    if (generator->modifier1 != 0.0f) effect->SetModifier(1, generator->modifier1);
}

}  // namespace

// Gives back the one library use the entry took, through Get when read from a file or through
// AddUse when copied.
GeneratorEffect::Entry::~Entry() { effectLibrary.Release(effect); }

// The listeners are cut before the list destroys its instances, so none of them can call back into
// a generator that is being torn down.
GeneratorEffect::~GeneratorEffect() {
    for (const SpawnRecord& record : tracked) Release(record);
    tracked.clear();
    generators.clear();
    spawned.Clear();
}

void GeneratorEffect::Release(const SpawnRecord& record) {
    record.instance->listener = nullptr;
    record.instance->life = -1.0f;
}

bool GeneratorEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kGeneratorKeys("fx"))) {
        ReadEntry(key);
    } else if (IsKey(name, kGeneratorKeys("life"))) {
        // Start sets the countdown from life again, so the value given here serves until then.
        life = lifeLeft = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kGeneratorKeys("immortal"))) {
        genImmortal = key.NextInt(true, 0) != 0;
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

void GeneratorEffect::ReadEntry(ParconCursor& key) {
    auto entry = std::make_unique<Entry>();
    while (key.Next()) {
        ParconList* item = key.CurrentList();
        if (!item) continue;
        ParconCursor c(item);
        const char* name = item->Name();
        if (IsKey(name, kGeneratorKeys("FileName"))) {
            std::string buffer;
            const char* path = c.NextPath(&buffer, true, "");
            // A second FileName in the same entry replaces the first, so the use held so far goes
            // back. The pointer is cleared at once because a refused name leaves the loop body
            // early, and the entry's destructor would otherwise release the same use twice.
            effectLibrary.Release(entry->effect);
            entry->effect = nullptr;
            if (!IsSafeDataName(c, path, "effect")) continue;
            entry->effect = effectLibrary.Get(path);
            if (!entry->effect)
                debugLog->Printf("%s: effect \"%s\" does not load; its entry spawns nothing\n",
                                 item->sourceFile ? item->sourceFile : "?", path);
        } else if (IsKey(name, kGeneratorKeys("interval"))) {
            entry->interval = c.NextFloat(true, 0.0f);
        } else if (IsKey(name, kGeneratorKeys("randomPos"))) {
            entry->randomPos = c.NextFloat(true, 0.0f);
        } else if (IsKey(name, kGeneratorKeys("randomPos2"))) {
            entry->randomPos2 = c.NextFloat(true, 0.0f);
        } else if (IsKey(name, kGeneratorKeys("fitToTrn"))) {
            entry->fitToTrn = c.NextInt(true, 0) != 0;
        } else if (IsKey(name, kGeneratorKeys("generateOnce"))) {
            entry->generateOnce = c.NextInt(true, 0) != 0;
        }
    }
    // The generator takes on the draw groups of whatever it may spawn: entries in groups 4 and 8
    // add 12 to its own mask.
    if (entry->effect) renderGroups |= entry->effect->prototype->effect->renderGroups;
    // An entry whose effect did not load is kept too, and Update ends its walk there.
    generators.push_back(std::move(entry));
}

std::unique_ptr<Effect> GeneratorEffect::Clone() const {
    auto copy = std::make_unique<GeneratorEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void GeneratorEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* from = dynamic_cast<const GeneratorEffect*>(&other);
    if (!from) return;
    life = from->life;
    genImmortal = from->genImmortal;
    modifier2 = from->modifier2;
    modifier1 = from->modifier1;
    // Destroying the old entries returns their library uses before the new ones are taken.
    generators.clear();
    for (const auto& source : from->generators) {
        auto entry = std::make_unique<Entry>();
        entry->effect = source->effect;
        // The pointer is shared, but each Entry releases a use when destroyed, so the copy must
        // hold one of its own.
        if (entry->effect) entry->effect->AddUse();
        entry->interval = source->interval;
        // The countdown is copied as it stands, while the generated mark is not: a one-shot entry
        // can fire again in the copy.
        entry->timeLeft = source->timeLeft;
        entry->randomPos = source->randomPos;
        entry->randomPos2 = source->randomPos2;
        entry->fitToTrn = source->fitToTrn;
        entry->generateOnce = source->generateOnce;
        generators.push_back(std::move(entry));
    }
}

bool GeneratorEffect::Update() {
    Location* location = owner ? owner->GetLocation() : nullptr;
    if (!location) return false;
    // Runs before the spawning, so a new instance gets its first update from this list on the next
    // call.
    spawned.UpdateAll();
    const float step = static_cast<float>(frameTime);
    // With life 1 and steps of 0.25 the fourth update reaches 0 and may still spawn; the fifth
    // goes below 0 and ends it. A life of 0 is over at the first step of any length, before
    // anything spawns, unless the generator is immortal.
    if (!genImmortal) lifeLeft -= step;
    if (lifeLeft < 0.0f) generating = false;
    if (generating) {
        // The walk stops (it does not skip) at an entry without an effect or a spent one-shot entry,
        // so the entries before it spawn no more either.
        for (size_t i = generators.size(); i-- > 0;) {
            Entry& entry = *generators[i];
            if (!entry.effect || (entry.generateOnce && entry.generated)) break;
            // An entry spawns at most once per update. With interval 1 and steps of 0.25 the
            // countdown passes 0.75, 0.5, 0.25 and 0, and the fifth update after a spawn brings
            // the next.
            entry.timeLeft -= step;
            if (entry.timeLeft >= 0.0f) continue;
            entry.generated = true;
            entry.timeLeft = entry.interval;  // the overshoot is not carried over
            Spawn(entry, location);
        }
    }
    return !tracked.empty();
}

float GeneratorEffect::SetDown(Location* location, float x, float y, float z) {
    NavQuad* quad = nullptr;
    if (location->navigationMap && location->navigationMap->QuadNearestHeight(x, y, z, quad)) return y;
    return location->TerrainHeightAt(x, z);
}

void GeneratorEffect::Spawn(Entry& entry, Location* location) {
    std::unique_ptr<EffectInstance> fresh = entry.effect->Instantiate(ApplyModifiers, this, 0);
    if (!fresh) return;
    // The listener is set before the list takes the instance, so its removal is reported from the
    // start.
    fresh->listener = this;
    spawned.listOwner = gameSession.currentLocation;
    EffectInstance* instance = spawned.Add(std::move(fresh));
    // Only randomPos decides this mark: an entry with just randomPos2 still has its first point
    // moved along by SetPosition.
    tracked.push_back(SpawnRecord{instance, entry.randomPos != 0.0f});
    // With streight set, neither the spawned effect nor its random first point is fitted to the
    // ground.
    if (streight && instance->effect) instance->effect->fitToTrn = 0;

    if (entry.randomPos == 0.0f) {
        instance->SetPosition(position);
        // The second point starts out equal to the first; a randomPos2 below overrides it.
        instance->SetEndPosition(position);
    } else {
        Vec3 at = position;
        // x and z take separate draws, so the points fill a square around the generator and not
        // just its diagonal.
        at.x += RandomWhole(-entry.randomPos, entry.randomPos);
        at.z += RandomWhole(-entry.randomPos, entry.randomPos);
        if (entry.fitToTrn && !streight) at.y = SetDown(location, at.x, at.y, at.z);
        instance->SetPosition(at);
    }
    if (entry.randomPos2 != 0.0f) {
        // One draw moves the second point along all three axes alike.
        const float offset = RandomWhole(-entry.randomPos2, entry.randomPos2);
        Vec3 end = position;
        end.x += offset;
        end.z += offset;
        end.y += offset;
        if (entry.fitToTrn) end.y = SetDown(location, end.x, end.y, end.z);
        instance->SetEndPosition(end);
    }
    // Comes last, so the effect starts with its points already in place.
    instance->Start();
}

void GeneratorEffect::Render(int groupMask, uint32_t colour) {
    if (groupMask & spawned.combinedGroups) spawned.RenderByMask(groupMask, colour);
}

void GeneratorEffect::SetPosition(const Vec3& point) {
    Effect::SetPosition(point);
    for (size_t i = tracked.size(); i-- > 0;)
        if (!tracked[i].placedRandomly) tracked[i].instance->SetPosition(point);
}

// Refills the life but leaves the entries alone: their countdowns run on, and a one-shot entry
// that has fired stays spent.
void GeneratorEffect::Start() {
    Effect::Start();
    lifeLeft = life;
    generating = true;
}

void GeneratorEffect::Stop() {
    Effect::Stop();
    generating = false;
    lifeLeft = -1.0f;
    // The records stay until OnInstanceRemoved takes them out, so Update goes on reporting true
    // while stopped instances finish. Walking from the end keeps the index valid if a record
    // disappears during its Stop call.
    for (size_t i = tracked.size(); i-- > 0;) tracked[i].instance->Stop();
}

// The values are kept for later spawns; instances already alive are not changed here.
void GeneratorEffect::SetModifier(int bit, float value) {
    if (bit == 1 && modifier1 != value) modifier1 = value;
    if (bit == 2 && modifier2 != value) modifier2 = value;
    Effect::SetModifier(bit, value);
}

void GeneratorEffect::OnInstanceRemoved(EffectInstance* instance) {
    for (size_t i = tracked.size(); i-- > 0;) {
        if (tracked[i].instance != instance) continue;
        // Copied out because the erase would leave a reference pointing at another record or past
        // the end.
        const SpawnRecord record = tracked[i];
        tracked.erase(tracked.begin() + static_cast<std::ptrdiff_t>(i));
        Release(record);
        return;
    }
}
