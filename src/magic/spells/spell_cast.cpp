// Casting a spell: the target test, the effect's answer, the pending cast while the casting
// animation runs, the cast's visual effects, the cost, and a pending cast in a saved game.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "fx/core/effect_list.h"
#include "items/item.h"
#include "items/item_types.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_node.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace {

// Set by Cast while the casting animation plays; the attacking bit below is only tested, to find a
// weapon in mid-strike.
constexpr uint32_t kCastingState = 0x40000;
constexpr uint32_t kAttackingState = 0x8;

Vec3 PositionOf(GameObject* object) {
    Vec3 position;
    object->GetPosition(position);
    return position;
}

// The caster's own distance to the object, both radii off: a large creature is in range by its edge.
float DistanceTo(Actor* caster, GameObject* object) {
    // The dynamic cast decides how the distance is taken. An object that is not dynamic is
    // measured from position to position, with no radius taken off.
    if (auto* dynamic = dynamic_cast<DynamicObject*>(object)) return caster->DistanceTo(dynamic);
    return std::sqrt(SquaredDistance(PositionOf(object), caster->position));
}

// Negative when the point lies inside the caster's radius: with radius 20 and a point 15 away it
// gives -5, which is within a positive range.
float DistanceToPoint(Actor* caster, const Vec3& point) { return std::sqrt(SquaredDistance(point, caster->position)) - caster->radius; }

// An attackable object is hostile by its sides, an actor or not (a destructible takes a side from
// its definition).
bool IsHostile(Actor* caster, GameObject* target) {
    auto* object = dynamic_cast<DynamicObject*>(target);
    return object && caster->IsHostileTo(object);
}

// The pointers are borrowed: the list keeps ownership, so the result must not outlive the list's
// entries.
std::vector<FxAttachment*> Definitions(const FxAttachmentList& list) {
    std::vector<FxAttachment*> out;
    out.reserve(list.size());
    for (const auto& definition : list) out.push_back(definition.get());
    return out;
}

// Needs a model; StartCastFx tests for one before it calls this.
Vec3 BoneWorldPosition(Actor* actor, CalBone* bone) {
    Mat34 matrix = actor->worldMatrix;
    actor->model->GetBoneWorldMatrix(matrix, bone);
    return matrix.pos;
}

}  // namespace

// The untyped pointer must have been a MagicEffect* when it was handed over, as in StartCastFx, or
// the cast back is not valid. Null means a spell without an effect, and nothing is tuned.
void TuneEffectsAdapter(Effect* effect, void* magicEffect, int32_t listIndex) {
    if (magicEffect) static_cast<MagicEffect*>(magicEffect)->TuneEffects(listIndex, effect);
}

// Writes only the outputs that the target kind decides; the others keep what the caller put in
// them, so Cast fills all three first. Being out of range does not fail the test: it is reported
// through tooFar alone, and the result stays true.
bool Spell::CheckTarget(Actor* caster, GameObject* target, const Vec3* point1, const Vec3* point2,
                        const SpellPath* path, Vec3& point, GameObject*& outTarget, const SpellPath*& outPath,
                        int atLevel, bool* tooFar) {
    lastCastFailure = kCastAffordable;
    // Level 0 stands for the spell's own level.
    if (atLevel == 0) atLevel = level;
    if (!CanAfford(caster, atLevel)) return false;
    // Only some cases measure, and none does for a range of 0 or less. *tooFar then stays
    // untouched, so the caller has to give it a starting value.
    const bool measure = tooFar && range > 0.0f;
    switch (targetKind) {
        case kTargetEnemy:
        case kTargetFriend:
        case kTargetItem: {
            if (!target) return false;
            const uint32_t kind = target->GetKindMask();
            if (targetKind == kTargetItem) {
                if (!(kind & kKindItemBit)) return false;
            } else {
                Actor* actor = (kind & kKindActorBit) ? AsActor(target) : nullptr;
                if (!actor) return false;
                const bool fits = targetKind == kTargetEnemy ? caster->IsHostileTo(actor) : caster->IsAllyOf(actor);
                if (!fits) return false;
            }
            // The point is not written for these kinds, so an effect started by Cast gets the
            // caster's own position with the target.
            outTarget = target;
            outPath = nullptr;
            if (measure) *tooFar = DistanceTo(caster, target) > range;
            break;
        }
        case kTargetPathPoint:
            if (!point2) return false;
            point = *point2;
            outTarget = nullptr;
            outPath = nullptr;
            if (measure) *tooFar = DistanceToPoint(caster, point) > range;
            break;
        case kTargetPath:
            if (!path || path->count < 1) return false;
            // outPath is left alone and keeps the path the caller put there; the range is not
            // measured for a path.
            outTarget = nullptr;
            break;
        case kTargetEnemyOrPoint:
            outPath = nullptr;
            // A hostile target comes first, then point2, then point1. A target that fails this
            // test does not refuse the cast as long as one of the points is given.
            if (target && (target->GetKindMask() & kKindToDestroyBit) && IsHostile(caster, target)) {
                const Vec3 aim = caster->AimPoint();
                if (auto* destructible = dynamic_cast<DestructibleObject*>(target))
                    destructible->ActorTargetPoint(point, &aim);
                else
                    point = PositionOf(target);
                outTarget = AsActor(target);
                if (measure) *tooFar = DistanceToPoint(caster, point) > range;
            } else if (point2) {
                point = *point2;
                outTarget = nullptr;
            } else if (point1) {
                point = *point1;
                outTarget = nullptr;
            } else {
                return false;
            }
            break;
        // Other kinds need no target, so the caller's starting values pass through unchanged.
        default:
            break;
    }
    return true;
}

// True means that the cast was accepted, not that the effect has acted: when the effect asks for
// an animation, ContinueCast does the work later and the cost is charged there.
bool Spell::Cast(Actor* caster, GameObject* target, const Vec3* point1, const Vec3* point2, const SpellPath* path,
                 int32_t atLevel) {
    castLevel = static_cast<int8_t>(atLevel != 0 ? atLevel : level);
    // The starting value for target kinds that choose no point.
    Vec3 point = caster->position;
    if (!effect) return false;
    GameObject* castTarget = target;
    const SpellPath* castPath = path;
    if (!CheckTarget(caster, target, point1, point2, path, point, castTarget, castPath, 0, nullptr)) return false;

    // The path is kept as packed quad ids, not pointers, so that it can be written to a saved game
    // and looked up again in the map by PendingQuads.
    if (castPath) {
        pendingPath.emplace();
        for (const NavQuad* quad : *castPath) pendingPath->push_back(quad->PackedId());
    } else {
        pendingPath.reset();
    }

    const uint8_t result = castPath ? effect->CastOnPath(caster, castPath) : effect->Cast(caster, castTarget, &point);
    if (result == kCastRefused) return false;

    // An answer with an animation bit postpones the effect. The target is kept by id because the
    // object may be gone when the animation reaches its event; -1 means no target.
    if (result & (kCastAnimMagic | kCastAnimFire | kCastAnimGround)) {
        pendingTargetId = castTarget ? castTarget->id : -1;
        pendingPoint = point;
        // A weapon that casts its own spell while striking acts within the attack it already plays.
        if (caster->IsWeaponSpell(this) && (caster->actionState & kAttackingState)) {
            ContinueCast(caster);
            return true;
        }
        caster->SetActionState(kCastingState);
        // The answer is compared as a whole, so a combination of animation bits plays plain
        // "magic".
        const char* animation = result == kCastAnimFire ? "magic_fire" : result == kCastAnimGround ? "magic_ground" : "magic";
        const float speed = caster->SpellSpeedFactor();
        if (!caster->PlayAction(animation, 0.2f, 1.0f, speed, Actor::kOwnTag, Actor::kOwnTag)) {
            // Without the animation no event would come: act now.
            caster->PlayAction("idle", 0.2f, 1.0f, speed, Actor::kOwnTag, Actor::kOwnTag);
            ContinueCast(caster);
        }
        return true;
    }

    // No animation was asked for, so ContinueCast will not run: the visual effects and the cost
    // are dealt with here, and the pending data is cleared.
    StartCastFx(caster, castTarget, &point);
    pendingPath.reset();
    pendingTargetId = -1;
    ChargeCost(caster);
    return true;
}

// The second half of a cast that waited for its animation: it tests the cost again, finds the
// stored target or path, runs the effect, and charges only when the effect reports that it is
// done.
bool Spell::ContinueCast(Actor* caster) {
    // Time has passed since Cast, so the caster may no longer be able to pay.
    if (!effect || !CanAfford(caster, level)) {
        CancelPendingCast();
        return false;
    }
    GameObject* target = nullptr;
    if (pendingTargetId >= 0) {
        DynamicObjectManager* objects = caster->location ? caster->location->dynamicObjects : nullptr;
        target = objects ? objects->FindById(pendingTargetId) : nullptr;
        // A stored target that can no longer be found cancels the cast; going on would run the
        // effect with a null target although one was chosen.
        if (!target) {
            CancelPendingCast();
            return false;
        }
    }
    bool done = false;
    if (pendingPath) {
        std::unique_ptr<SpellPath> path = PendingQuads(caster->location ? caster->location->navigationMap : nullptr);
        if (!path) {
            CancelPendingCast();
            return false;
        }
        // The effect gets the owning pointer by reference and may empty it, as TeleportMagic does,
        // so the path must not be used after this call.
        done = effect->ExecuteOnPath(caster, path);
    } else {
        done = effect->Execute(caster, target, &pendingPoint);
    }
    // When the effect answers false, nothing is charged and the pending target and path stay, so a
    // later call can try again. The visual effects below start in both cases.
    if (done) {
        pendingPath.reset();
        pendingTargetId = -1;
        ChargeCost(caster);
    }
    StartCastFx(caster, target, &pendingPoint);
    return done;
}

// Returns the whole path or null, never a part: one id unknown to the map is enough for null. A
// pending path without ids gives an empty path, not null. The quads still belong to the map.
std::unique_ptr<SpellPath> Spell::PendingQuads(const NavigationMap* map) const {
    if (!pendingPath || !map) return nullptr;
    auto path = std::make_unique<SpellPath>();
    for (int32_t id : *pendingPath) {
        NavQuad* quad = map->QuadFromPackedId(id);
        if (!quad) return nullptr;
        path->Append(quad);
    }
    return path;
}

// The point may stay: without a pending target or path it marks nothing as pending, and Cast
// overwrites it before the next wait.
void Spell::CancelPendingCast() {
    pendingPath.reset();
    pendingTargetId = -1;
}

// An item's owner pays in place of the caster. If AsActor gives null for that owner nobody pays;
// the charge does not fall back to the caster.
void Spell::ChargeCost(Actor* caster) {
    Actor* payer = caster;
    if (ownerItem && ownerItem->owner) payer = AsActor(ownerItem->owner);
    if (payer) payer->PaySpellCost(this);
}

// Each effect list is independent and an empty one is skipped. Target and point may be null; the
// parts that need them are then left out.
void Spell::StartCastFx(Actor* caster, GameObject* target, const Vec3* point) {
    if (!caster) return;
    MagicEffect* tuner = effect.get();
    // The list number goes along as the callback's index, which tells TuneEffects which list the
    // new effect came from.
    auto start = [&](DynamicObject* object, SpellEffectList list) {
        std::vector<FxAttachment*> definitions = Definitions(effectLists[list]);
        if (definitions.empty()) return;
        object->StartFxList(definitions, nullptr, 0, TuneEffectsAdapter, tuner, list, 0, nullptr, nullptr);
    };
    start(caster, kFxOwner);
    auto* targetObject = dynamic_cast<DynamicObject*>(target);
    if (targetObject) start(targetObject, kFxObject);
    EffectList* effects = caster->location ? caster->location->effects : nullptr;
    // These effects hang on a place and not on an object, so they need the location's own effect
    // list.
    if (point && effects && !effectLists[kFxPos].empty())
        effects->SpawnAttachments(effectLists[kFxPos], *point, nullptr, TuneEffectsAdapter, tuner, kFxPos, nullptr);
    Item* weapon = caster->wieldedWeapon;
    if (!effectLists[kFxFirePos].empty() && weapon && (weapon->typeMask & kItemMagicWeapon)) start(weapon, kFxFirePos);
    if (layerOwner) caster->StartModelEffectRecord(layerOwner, 0.0f);

    // The trail comes last because this return ends the method; a step added below it would be
    // skipped for spells without a trail.
    if (effectLists[kFxFireTrail].empty() || !targetObject || !effects) return;
    Vec3 end;
    ActorTargetPoint(targetObject, end);
    auto trail = [&](const Vec3& from) {
        // No callback is passed, so trail effects are not tuned by the spell's effect.
        effects->SpawnAttachments(effectLists[kFxFireTrail], from, &end, nullptr, nullptr, 0, nullptr);
    };
    // One trail starts from each magic bone, the second bone counting only when the first exists.
    // Without a bone or a model a single trail starts at the weapon point.
    if (caster->magicBone && caster->model) {
        trail(BoneWorldPosition(caster, caster->magicBone));
        if (caster->magicBone2) trail(BoneWorldPosition(caster, caster->magicBone2));
    } else {
        trail(caster->WeaponPoint(nullptr, nullptr));
    }
}

// The file name has to be written first: RestoreFromSave takes the first chunk as the name without
// looking at its tag. A spell without a file name writes nothing, as it could not be created
// again.
void Spell::WriteSave(ChunkWriter& writer) const {
    if (fileName.empty()) return;
    writer.AddString("file", fileName.c_str());
    if (pendingTargetId >= 0) writer.AddInt("rObj", pendingTargetId);
    const float point[3] = {pendingPoint.x, pendingPoint.y, pendingPoint.z};
    writer.AddVec3("rPos", point);
    if (pendingPath && !pendingPath->empty())
        writer.AddIntArray(static_cast<int>(pendingPath->size()), "rPat", pendingPath->data());
    // Left out when both levels are 1. A spell of level 3 cast at level 2 writes the two bytes 3
    // and 2, in the order ReadSave expects.
    if (level != 1 || castLevel != 1) {
        const char levels[2] = {static_cast<char>(level), static_cast<char>(castLevel)};
        writer.AddCharArray(2, "lvl", levels);
    }
}

Spell* Spell::RestoreFromSave(Chunk* list, const NavigationMap* map) {
    if (!list) return nullptr;
    ChunkReader reader(list);
    if (reader.AtEnd()) return nullptr;
    // The name comes from a saved game: it may only name a file inside the game's data.
    const char* file = reader.GetString(nullptr, false);
    if (!file || !IsSafeGamePath(file)) return nullptr;
    Spell* spell = CreateFromFile(file);
    if (!spell) return nullptr;
    // Starts again at the first chunk. ReadSave has no branch for "file" and passes over it.
    reader.Begin(list);
    spell->ReadSave(reader, map);
    return spell;
}

// Values whose chunk is absent keep what the spell already had, and unknown tags are skipped.
// Without a map a saved path is ignored, since its ids could not be checked.
void Spell::ReadSave(ChunkReader& reader, const NavigationMap* map) {
    for (; !reader.AtEnd(); reader.Next()) {
        if (reader.tag == MakeTag("lvl")) {
            level = static_cast<int8_t>(reader.IntAt(0, 1));
            castLevel = static_cast<int8_t>(reader.IntAt(1, 1));
        } else if (reader.tag == MakeTag("rObj")) {
            pendingTargetId = reader.IntAt(0, -1);
        } else if (reader.tag == MakeTag("rPos")) {
            pendingPoint = SavedVec3At(reader, 0, pendingPoint, -kFarthestSavedCoordinate, kFarthestSavedCoordinate);
        } else if (reader.tag == MakeTag("rPat") && map) {
            // Only a whole 'I' chunk is taken: its count then matches the bytes it holds.
            const int32_t* ids = reader.IntData();
            // The old path goes first, so a malformed chunk leaves no path instead of an outdated
            // one.
            pendingPath.reset();
            // The loop header still moves the reader on after this continue.
            if (!ids || reader.elementSize != 4) continue;
            pendingPath.emplace(ids, ids + reader.valueCount);
            // A path with a quad the map does not have is dropped whole.
            if (!PendingQuads(map)) pendingPath.reset();
        }
    }
}
