/*
 * Runs a projectile from node to node of the navigation map. Start stores the path as packed ids
 * and aims at the second node; each frame Update calls Move, which spends the frame's step and
 * calls NextNode as it reaches a node, and when the nodes run out Finish hands over the trail. The
 * hit area is a zone of the map found by AreaKey, so finishing, saving and loading reach it
 * without a stored pointer. Loading depends on the chunk order SaveState keeps: the path before
 * everything else, and the callback before the hit area.
 */
#include "characters/companions/ground_missile.h"

#include <algorithm>
#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/math/float_to_int.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "level/navigation_map.h"
#include "level/navigation_zone.h"
#include "magic/missiles/ground_missile_hit.h"
#include "magic/spells/magic_callback.h"
#include "models/nodes/model_node.h"
#include "world/location/location.h"

namespace {

// The hit area's function: every object standing in it meets the callback once per frame.
void GroundMissileAreaHit(DynamicObject* object, PriorityItem* item, NavZone* /*zone*/) {
    // An item of another type fails the cast and leaves the object alone.
    if (auto* hit = dynamic_cast<GroundMissileHit*>(item)) hit->Apply(object, static_cast<float>(frameTime));
}

float Distance(const Vec3& a, const Vec3& b) {
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}

SkeletalModelInstance* ModelInstance(ModelNode* model) { return model ? model->instance : nullptr; }

// The keys of a ground missile's definition (the runner an earth crack sends along the ground).
constexpr auto kGroundMissileKeys = MakeKeyTable("ground missile", "*.groundmissile", "speed", "fxs", "fxFly",
    "fxStop");
const KeyTableRegistration kGroundMissileKeysRegistered(kGroundMissileKeys);

}  // namespace

GroundMissile::GroundMissile() {
    kindMask |= kKindGroundMissileBit;
    contentFlags = 0;
}

// The trail instances belong to the location's effect list; only their ids go.
GroundMissile::~GroundMissile() = default;

GameObject* GroundMissile::Clone() {
    auto* copy = new GroundMissile;
    copy->CopyFrom(*this);
    return copy;
}

// The model instance is looked up after the base copy, so the three lists are tied to the model
// this object has by then and not to the source's.
void GroundMissile::CopyFrom(const DynamicObject& other) {
    DynamicObject::CopyFrom(other);
    const auto* source = dynamic_cast<const GroundMissile*>(&other);
    if (!source) return;
    speed = source->speed;
    SkeletalModelInstance* ownModel = ModelInstance(model);
    FxAttachment::CopyList(fxs, source->fxs, ownModel);
    FxAttachment::CopyList(fxFly, source->fxFly, ownModel);
    FxAttachment::CopyList(fxStop, source->fxStop, ownModel);
}

// Tries the missile's own keys first; any other key goes to the dynamic object, whose answer is
// returned.
bool GroundMissile::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    SkeletalModelInstance* ownModel = ModelInstance(model);
    if (IsKey(key, kGroundMissileKeys("speed")))
        speed = cursor.NextFloat(true, 0.0f);
    else if (IsKey(key, kGroundMissileKeys("fxs")))
        FxAttachment::ParseList(cursor, fxs, ownModel, 0);
    else if (IsKey(key, kGroundMissileKeys("fxFly")))
        FxAttachment::ParseList(cursor, fxFly, ownModel, 0);
    else if (IsKey(key, kGroundMissileKeys("fxStop")))
        FxAttachment::ParseList(cursor, fxStop, ownModel, 0);
    else
        return DynamicObject::ReadDefinition(cursor);
    return true;
}

NavigationMap* GroundMissile::Map() const { return location ? location->navigationMap : nullptr; }

// Null stands for no map, no path, an index outside the path or an id the map lacks. NextNode
// treats all of these alike, as the end of the run.
NavQuad* GroundMissile::Node(int32_t index) const {
    NavigationMap* map = Map();
    if (!map || !path || index < 0 || static_cast<size_t>(index) >= path->size()) return nullptr;
    return map->QuadFromPackedId((*path)[static_cast<size_t>(index)]);
}

// SetDirection gets a unit vector because Move multiplies the direction by a distance. From (0, 0,
// 0) to (30, 0, 40) the length is 50 and the heading (0.6, 0, 0.8).
void GroundMissile::HeadFor(const Vec3& point) {
    targetPoint = point;
    const Vec3 toward = {point.x - position.x, point.y - position.y, point.z - position.z};
    const float length = std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
    // Two nodes at one spot keep the heading the missile had.
    if (length > 0.0f) SetDirection(Vec3{toward.x / length, toward.y / length, toward.z / length});
}

bool GroundMissile::Start(std::unique_ptr<GroundMissilePath>& nodes) {
    if (!nodes || nodes->count < 2) return false;
    path.emplace();
    for (const NavQuad* quad : *nodes) path->push_back(quad->PackedId());
    targetIndex = 1;
    // The position must be set before HeadFor, which measures the heading from it.
    SetPosition((*nodes)[0]->centre);
    HeadFor((*nodes)[1]->centre);
    // Both centres have been read and the ids copied, so the array can go; the caller's pointer is
    // null from here on.
    nodes.reset();
    trailFx.emplace();
    PlayAnimationSimple("fly", 0.1f, -1.0f, 1.0f);
    std::vector<FxAttachment*> fly;
    for (const auto& entry : fxFly) fly.push_back(entry.get());
    StartFxListAt(fly, 1, 0);
    return true;
}

// A callback held before is destroyed.
void GroundMissile::SetHitCallback(GroundMissileHit* callback) { hitCallback.reset(callback); }

void GroundMissile::Update() {
    if (!path) {
        SetOff(true);
        return;
    }
    // The base update runs only while the path goes on; the frame that ends the path goes straight
    // to the finish.
    if (Move()) {
        DynamicObject::Update();
        return;
    }
    Finish();
    SetOff(true);
}

// A step can cross several nodes. At speed 300 and a frame of 0.1 s the step is 30: with 12 units
// to the target and 25 to the node after it, the missile spends 12 on the first leg, moves 18
// along the second and stops 7 short. A step that exactly equals the distance lands on the node,
// which then counts as passed in the next frame that has a step above 0.
bool GroundMissile::Move() {
    float step = speed * static_cast<float>(frameTime);
    float distance = Distance(position, targetPoint);
    while (step > distance) {
        SetPosition(targetPoint);
        if (!NextNode()) return false;
        // NextNode has already changed the target, but distance still holds the leg just finished.
        // It must be subtracted before it is measured anew.
        step -= distance;
        distance = Distance(position, targetPoint);
    }
    if (step > 0.0f)
        SetPosition(Vec3{position.x + direction.x * step, position.y + direction.y * step,
                         position.z + direction.z * step});
    return true;
}

// Expects the missile to stand on the target node already, since HeadFor starts from the position.
// On a path of four nodes the index runs 1, 2, 3: nodes 1 and 2 are claimed as they are passed,
// and at node 3 there is no next one, so it returns false before changing anything.
bool GroundMissile::NextNode() {
    NavQuad* passed = location ? Node(targetIndex) : nullptr;
    NavQuad* next = passed ? Node(targetIndex + 1) : nullptr;
    if (!next) return false;
    ++targetIndex;
    HeadFor(next->centre);

    // With a callback the trail follows ClaimZone's answer: a refused claim, or no map, leaves no
    // effects at this node. Without a callback the trail is left regardless.
    bool leaveTrail = true;
    if (hitCallback) {
        NavigationMap* map = Map();
        const int32_t rings = DoubleToInt32(hitCallback->AreaRings());
        leaveTrail = map && map->ClaimZone(AreaKey(), passed, GroundMissileAreaHit, hitCallback.get(), rings);
    }
    // The location needs no check of its own: without one, passed is null and the function has
    // returned above.
    if (leaveTrail && location->effects) {
        // One offset, drawn between -10 and 10 on each axis, serves the whole list, so its effects
        // start at a common point near the missile.
        const float x = RandomWhole(-10.0f, 10.0f);
        const float z = RandomWhole(-10.0f, 10.0f);
        const float y = RandomWhole(-10.0f, 10.0f);
        std::vector<EffectInstance*> started;
        location->effects->SpawnAttachments(fxs, Vec3{position.x + x, position.y + y, position.z + z}, nullptr,
                                            nullptr, nullptr, 0, &started);
        if (trailFx)
            for (EffectInstance* instance : started) trailFx->push_back(instance->id);
    }
    return true;
}

// Ids whose effect has ended find no match and drop out. The pointers belong to the effect list,
// so use them before that list changes.
std::vector<EffectInstance*> GroundMissile::TrailInstances() const {
    std::vector<EffectInstance*> live;
    if (!trailFx || !location || !location->effects) return live;
    for (int32_t id : *trailFx)
        for (const auto& instance : location->effects->instances)
            if (instance->id == id) {
                live.push_back(instance.get());
                break;
            }
    return live;
}

void GroundMissile::Finish() {
    if (trailFx) {
        // Allocated on the heap because one of the two calls below takes it over. It must be
        // filled before trailFx is reset, since TrailInstances reads the ids from there.
        auto* trail = new std::vector<EffectInstance*>(TrailInstances());
        trailFx.reset();
        NavigationMap* map = Map();
        // The area keeps the trail and outlives the missile; without one the trail ends here.
        if (hitCallback && map)
            map->SetZoneEffects(AreaKey(), hitCallback->AreaLifetime(), trail);
        else
            FreeZoneEffects(trail);
    }
    if (location && location->effects)
        location->effects->SpawnAttachments(fxStop, position, nullptr, nullptr, nullptr, 0, nullptr);
}

// --- Save state ---

void GroundMissile::SaveState(ChunkWriter& writer) {
    DynamicObject::SaveState(writer);
    if (!location || !path) return;
    writer.AddIntArray(static_cast<int>(path->size()), "path", path->data());
    writer.AddInt("actI", targetIndex);
    if (hitCallback) {
        writer.BeginList("cbpr", 0);
        hitCallback->WriteState(writer);
        writer.EndList();
    }
    // When the map holds no zone under the key, no "hitR" is written and loading creates no area.
    if (NavigationMap* map = Map())
        if (NavZone* zone = map->FindZone(AreaKey())) {
            std::vector<int32_t> ids;
            for (NavQuad* quad : zone->quads) ids.push_back(quad->PackedId());
            writer.AddIntArray(static_cast<int>(ids.size()), "hitR", ids.data());
        }
    // Effects that have already ended are not saved. An empty trail writes no chunk, which is fine
    // because LoadPath makes an empty list by itself.
    const std::vector<EffectInstance*> trail = TrailInstances();
    if (!trail.empty()) {
        writer.BeginList("acfx", 0);
        for (EffectInstance* instance : trail) {
            writer.BeginList("fx", 0);
            instance->WriteSave(writer);
            writer.EndList();
        }
        writer.EndList();
    }
}

// The old path goes first, so a refused chunk leaves none. The missile's later chunks are then
// skipped and Update switches it off.
void GroundMissile::LoadPath(ChunkReader& reader) {
    path.reset();
    NavigationMap* map = Map();
    // Only a whole 'I' chunk is taken: its count then matches the bytes it holds.
    const int32_t* ids = reader.IntData();
    if (!map || !ids || reader.elementSize != 4 || reader.valueCount == 0) return;
    // A path with a node that is gone is dropped whole.
    for (uint32_t i = 0; i < reader.valueCount; ++i)
        if (!map->QuadFromPackedId(ids[i])) return;
    path.emplace(ids, ids + reader.valueCount);
    // A loaded path always has a trail list, so that the area it leaves ends in time.
    trailFx.emplace();
}

void GroundMissile::LoadHitArea(ChunkReader& reader) {
    NavigationMap* map = Map();
    const int32_t* ids = reader.IntData();
    if (!map || !path || !hitCallback || !ids || reader.elementSize != 4) return;
    // The map refuses a second area under the key; the earlier one is left as it is.
    if (map->FindZone(AreaKey())) return;
    // The zone gets a clone because hitCallback stays with the missile and is destroyed with it,
    // while the area can live longer.
    auto* zone = new NavZone(GroundMissileAreaHit, hitCallback->Clone(), AreaKey());
    // A quad the map no longer has is left out and the rest of the area kept, unlike the path,
    // where one missing node drops everything.
    for (uint32_t i = 0; i < reader.valueCount; ++i)
        if (NavQuad* quad = map->QuadFromPackedId(ids[i])) zone->Claim(quad);
    map->InsertZone(zone);
}

void GroundMissile::LoadTrail(ChunkReader& reader) {
    Chunk* list = reader.Current();
    if (!path || !location || !location->effects || !list || list->type != 'L') return;
    // Replaces the empty list made by LoadPath. The restored effects get their ids from the list
    // they are added to, so none are read from the chunk here.
    trailFx.emplace();
    for (ChunkReader inner(list); !inner.AtEnd(); inner.Next()) {
        Chunk* record = inner.Current();
        if (record->type != 'L') continue;
        std::unique_ptr<EffectInstance> instance = EffectInstance::RestoreFromSave(record, location);
        if (!instance) continue;
        // The local pointer is empty after the move, so the instance is reached through the one
        // Add returns.
        EffectInstance* added = location->effects->Add(std::move(instance));
        added->Start();
        trailFx->push_back(added->id);
    }
}

bool GroundMissile::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    if (tag == MakeTag("path")) {
        LoadPath(reader);
    } else if (tag == MakeTag("actI")) {
        // Not checked against the path's length here; AfterLoad clamps it.
        if (path) targetIndex = reader.IntAt(0, targetIndex);
    } else if (tag == MakeTag("cbpr")) {
        // Without a path the chunk still counts as handled and does not go on to the base.
        if (!path) return true;
        MagicCallback* restored =
            MagicCallback::RestoreFromSave(reader.Current(), MagicCallback::TagFromString("phgm"));
        auto* hit = dynamic_cast<GroundMissileHit*>(restored);
        // A callback of another type is deleted here, as nothing else would own it, and the
        // missile ends up with none.
        if (!hit) delete restored;
        hitCallback.reset(hit);
    } else if (tag == MakeTag("hitR")) {
        LoadHitArea(reader);
    } else if (tag == MakeTag("acfx")) {
        LoadTrail(reader);
    } else {
        return DynamicObject::LoadStateChunk(reader);
    }
    return true;
}

void GroundMissile::AfterLoad() {
    DynamicObject::AfterLoad();
    if (!path) return;
    // With five nodes a saved index of 9 becomes 4 and -2 becomes 0. A path is never stored empty
    // by Start or LoadPath, so the upper bound is at least 0, as clamp requires.
    targetIndex = std::clamp(targetIndex, 0, static_cast<int32_t>(path->size()) - 1);
    // The target point is not among the missile's own chunks, so it is rebuilt from the index. If
    // the node is not found, the heading stays as loaded.
    if (NavQuad* node = Node(targetIndex)) HeadFor(node->centre);
}

GroundMissile* AsGroundMissile(GameObject* object) { return dynamic_cast<GroundMissile*>(object); }
