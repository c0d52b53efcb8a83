// The demon's definition keys, appearance and flight, landing, life countdown, invulnerability while
// summoned, freeing and save chunk.

#include "characters/companions/demon.h"

#include <bit>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/flight_path.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/saved_values.h"
#include "foundation/formats/parcon.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"

namespace {

// Effects started through the list form: caller tag 1 stops them at the next animation change.
void StartDemonFx(Demon& demon, const FxAttachmentList& list) {
    std::vector<FxAttachment*> definitions;
    definitions.reserve(list.size());
    for (const auto& entry : list) definitions.push_back(entry.get());
    demon.StartFxListAt(definitions, 1, 1);
}

// The keys of a demon's definition, below those of an actor.
constexpr auto kDemonKeys = MakeKeyTable("demon", "*.demon", "flySpeed", "demonHideTime", "demonLifeTime", "beliefReq",
    "fxFly", "fxStop");
const KeyTableRegistration kDemonKeysRegistered(kDemonKeys);

}  // namespace

Demon::Demon() {
    kindMask |= kKindDemonBit;
    castsShadow = 0;
}

GameObject* Demon::Clone() {
    auto* copy = new Demon;
    copy->CopyFrom(*this);
    return copy;
}

void Demon::CopyFrom(const DynamicObject& other) {
    Actor::CopyFrom(other);
    const auto* source = dynamic_cast<const Demon*>(&other);
    if (!source) return;
    flySpeed = source->flySpeed;
    demonLifeTime = source->demonLifeTime;
    demonHideTime = source->demonHideTime;
    beliefReq = source->beliefReq;
    SkeletalModelInstance* instance = model ? model->instance : nullptr;
    FxAttachment::CopyList(fxFly, source->fxFly, instance);
    FxAttachment::CopyList(fxStop, source->fxStop, instance);
}

bool Demon::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (!key) return Actor::ReadDefinition(cursor);
    const std::string_view name(key);
    if (name == kDemonKeys("flySpeed")) {
        flySpeed = cursor.NextFloat(true, flySpeed);
    } else if (name == kDemonKeys("demonHideTime")) {
        demonHideTime = cursor.NextFloat(true, demonHideTime);
    } else if (name == kDemonKeys("demonLifeTime")) {
        demonLifeTime = cursor.NextFloat(true, demonLifeTime);
    } else if (name == kDemonKeys("beliefReq")) {
        beliefReq = cursor.NextFloat(true, beliefReq);
    } else if (name == kDemonKeys("fxFly")) {
        FxAttachment::ParseList(cursor, fxFly, model ? model->instance : nullptr, 0);
    } else if (name == kDemonKeys("fxStop")) {
        FxAttachment::ParseList(cursor, fxStop, model ? model->instance : nullptr, 0);
    } else {
        return Actor::ReadDefinition(cursor);
    }
    return true;
}

// --- Appearance, flight and landing ---

bool Demon::Appear(const Vec3& from, const Vec3& to, DynamicObject* /*target*/, float lifeFactor) {
    if (id != 0) return false;
    PlayIdle(0.0f, false);
    SetAlpha(1.0f);
    SetPosition(from);
    // A speed of 0 has no flight time: the flight refuses to start and the demon lands at once below.
    const bool flying = FlyStraightTo(to, flySpeed);
    if (flying) {
        const float x = to.x - from.x, y = to.y - from.y, z = to.z - from.z;
        flight->maxDistance = std::sqrt(x * x + y * y + z * z);
    }
    if (!PlayAnimation("fly", 0.1f, -1.0f, 1.0f, 0, 0, -1, -1, false)) ReportMissingAnimation(model, "fly");
    SetActionState(kActionDemonFlight);
    StartDemonFx(*this, fxFly);
    remainingLife = lifeFactor * demonLifeTime;
    aiController = nullptr;
    demonMode = 1;
    SetHitPoints(maxHitPoints);
    if (!flying) {
        SetPosition(to);
        EndFlight();
    }
    return true;
}

bool Demon::FollowFlight() {
    const float x = flight->position.x - flight->start.x, y = flight->position.y - flight->start.y,
                z = flight->position.z - flight->start.z;
    if (std::sqrt(x * x + y * y + z * z) < flight->maxDistance) return Actor::FollowFlight();
    SetPosition(flight->end);
    return false;
}

bool Demon::EndFlight() {
    // Where the flight left it: a flight that ends by its time lands the step before its point.
    PlaceAt(nullptr, nullptr, position);
    PlayIdle(0.2f, true);
    aiController = ownAiController;
    return true;
}

// --- Life countdown ---

void Demon::CountDownLife() {
    if (!master || flight) return;
    const auto seconds = static_cast<float>(frameTime);
    remainingLife -= seconds;
    if (remainingLife >= 0.0f) return;
    const float over = -remainingLife;
    if (over <= seconds) {
        StartDemonFx(*this, fxStop);
        aiController = nullptr;
    }
    if (over < demonHideTime) {
        SetAlpha(1.0f - over / demonHideTime);
        return;
    }
    master->ReleaseSummoned(this, false);
}

void Demon::Animate() {
    CountDownLife();
    // Released this frame: it has left its location and has nothing more to animate there.
    if (!location) return;
    Actor::Animate();
}

void Demon::AnimateOffScreen() {
    CountDownLife();
    if (!location) return;
    Actor::AnimateOffScreen();
}

// --- Damage, label and location ---

float Demon::TakeDamage(const DamageHit& hit) {
    DamageHit taken = hit;
    if (demonMode) taken.amount = 0.0f;
    return Actor::TakeDamage(taken);
}

bool Demon::IsLabelShown() { return !demonMode && Actor::IsLabelShown(); }

void Demon::OnRemovedFromLocation() {
    Actor::OnRemovedFromLocation();
    demonMode = 0;
    aiController = ownAiController;
}

void Demon::Free() {
    if (AiController* own = ownAiController) {
        own->enemySides = 0;
        own->commanderSides = 0;
        own->commanderId = 0;
        own->wanderChance = 0.0f;
    }
    Actor* summoner = master;
    if (!summoner) return;
    master = nullptr;
    SetAlpha(1.0f);
    // Last: a demon in no location is destroyed with the spell bound to it.
    summoner->RemoveDemonSpell(this);
}

// --- Save ---

void Demon::SaveState(ChunkWriter& writer) {
    Actor::SaveState(writer);
    if (!demonMode) return;
    const int32_t values[2] = {demonMode, std::bit_cast<int32_t>(remainingLife)};
    writer.AddIntArray(2, "dMod", values);
}

bool Demon::LoadStateChunk(ChunkReader& reader) {
    if (reader.tag != MakeTag("dMod")) return Actor::LoadStateChunk(reader);
    demonMode = reader.GetInt(0, true) != 0 ? 1 : 0;
    // The seconds left of a summoned demon's life, kept as the bits of a float.
    const float life = reader.GetFloatBits(0.0f, true);
    if (!std::isfinite(life) || life < -kLongestSavedTime || life > kLongestSavedTime) {
        WarnSavedChunk(reader, "value 2 (%g) is no time of a demon's life; 0 is used", static_cast<double>(life));
        remainingLife = 0.0f;
    } else {
        remainingLife = life;
    }
    return true;
}

Demon* AsDemon(GameObject* object) {
    auto* dynamic = dynamic_cast<DynamicObject*>(object);
    return dynamic && (dynamic->kindMask & kKindDemonBit) ? dynamic_cast<Demon*>(dynamic) : nullptr;
}
