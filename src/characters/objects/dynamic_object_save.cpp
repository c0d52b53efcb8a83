// Saved state of a dynamic object: the chunks it writes into the list its manager opened, how they
// are read back, and the repairs made once every object of the location has been loaded.

#include "characters/objects/dynamic_object.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters/objects/flight_path.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "fx/core/fx_attachment.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/animation_index.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {

// An object loaded this close to the walkable network is put back onto it.
constexpr float kSnapDistance = 10.0f;
// A saved position this close to the walkable point found for it is where the object stood.
constexpr float kSamePointDistance = 0.01f;

// Effects started with caller tag 1 belong to a running action and are not kept.
bool IsSaved(const AttachedFx* record) {
    return record && record->groupFlags != 1 && !(record->stateFlags & kFxDontSave);
}

template <class List>
void WriteFxList(ChunkWriter& writer, const List& records, size_t count) {
    if (count == 0) return;
    writer.BeginList("fxs", 0);
    for (const AttachedFx* record : records) {
        if (!IsSaved(record)) continue;
        writer.BeginList("aFx", 0);
        record->WriteSave(writer);
        writer.EndList();
    }
    writer.EndList();
}

}  // namespace

void DynamicObject::SaveState(ChunkWriter& writer) {
    writer.AddString("file", definitionPath.c_str());
    // The id it was saved as (its own for an object made in this run): a save loaded and written
    // again keeps the ids that references like the wielded weapon's name.
    writer.AddInts(2, "id", id, savedUniqueId);
    if (location) {
        writer.AddVec3("pos", &position.x);
        writer.AddFloat("ang", yaw);
    }
    if (scale.x != 50.0f || scale.y != 50.0f || scale.z != 50.0f) writer.AddVec3("scal", &scale.x);
    if (!queryable) writer.AddChar("vis", 0);
    if (disabled) writer.AddChar("off", 1);
    if (!ownName.empty()) writer.AddString("name", ownName.c_str());
    if (!nameOverride.empty() && !nameOverrideGenerated) writer.AddString("unam", nameOverride.c_str());
    if (nameOverrideGenerated) writer.AddChars(2, "aun", 1, nameOverride.empty() ? 0 : 1);
    if (location) {
        if (actionState != 1) writer.AddInt("stat", static_cast<int32_t>(actionState));
        if (const SkeletalModelInstance* instance = model ? model->instance : nullptr;
            instance && instance->currentAnimation) {
            writer.BeginList("anim", 0);
            writer.AddString("name", instance->currentAnimation->name.c_str());
            writer.AddFloats(3, "prop", instance->track.playTime, instance->track.speed, instance->track.time);
            writer.EndList();
        }
        if (timeScale != 1.0f || timeScaleTarget >= 0.0f || timeScaleHold != 0.0f)
            writer.AddFloats(4, "moti", timeScale, timeScaleTarget, timeScaleTransition, timeScaleHold);
        if (shiftY != 0.0f || shiftYTarget != 0.0f) writer.AddFloats(3, "shtY", shiftY, shiftYTarget, shiftYRate);
        if (flight) {
            writer.BeginList("thrw", 0);
            flight->WriteSave(writer);
            writer.EndList();
        }
    }
    WriteFxList(writer, ownedFx, ownedFx.size());
    // A level record whose instance went with its list (a location unloaded after a gateway) has
    // nothing left to save.
    std::vector<AttachedFx*> level;
    for (AttachedFx* record : levelFx)
        if (record->instance) level.push_back(record);
    WriteFxList(writer, level, level.size());
    if (model) {
        WriteFxList(writer, model->carriedFx, static_cast<size_t>(model->carriedFx.count));
        WriteFxList(writer, model->trackedFx, static_cast<size_t>(model->trackedFx.count));
        for (const ModelEffectInstance* effect : model->modelEffects) {
            if (!effect || !effect->definition) continue;
            writer.BeginList("layr", 0);
            writer.AddString("name", effect->definition->name.c_str());
            writer.AddFloats(2, "time", effect->elapsed, effect->endTime);
            writer.EndList();
        }
    }
}

void DynamicObject::LoadState(ChunkReader& reader) {
    animationLock = 1;
    deferredChunks = nullptr;
    nameRegeneration = 0;
    for (; !reader.AtEnd(); reader.Next()) LoadStateChunk(reader);
}

bool DynamicObject::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    Chunk* chunk = reader.Current();
    if (tag == MakeTag("name")) {
        SetOwnName(reader.GetString(nullptr, false));
    } else if (tag == MakeTag("vis")) {
        queryable = reader.GetInt(1, false) != 0 ? 1 : 0;
    } else if (tag == MakeTag("aun")) {
        nameOverrideGenerated = reader.IntAt(0, 0) != 0 ? 1 : 0;
        nameRegeneration = reader.IntAt(1, 0);
    } else if (tag == MakeTag("ang")) {
        SetYaw(SavedFloatAt(reader, 0, yaw, -kWidestSavedAngle, kWidestSavedAngle));
    } else if (tag == MakeTag("id")) {
        fileId = id = reader.IntAt(0, 0);
        savedUniqueId = reader.IntAt(1, 0);
        // Objects made from now on get ids above every loaded one, so the ids written stay unique.
        if (savedUniqueId > lastUniqueId && savedUniqueId < kLastUniqueId) lastUniqueId = savedUniqueId;
    } else if (tag == MakeTag("off")) {
        disabled = reader.GetInt(0, false) != 0 ? 1 : 0;
    } else if (tag == MakeTag("pos")) {
        // A point no location holds would reach the frame's distances as no number an int takes.
        const Vec3 saved = SavedVec3At(reader, 0, position, -kFarthestSavedCoordinate, kFarthestSavedCoordinate);
        PlaceAt(nullptr, nullptr, saved);
        // The walkable point found differs from where the object stood by rounding only: it keeps
        // the point it was saved at.
        const float dx = position.x - saved.x, dy = position.y - saved.y, dz = position.z - saved.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kSamePointDistance) {
            if (walker) walker->point = saved;
            SetPosition(saved);
        }
    } else if (tag == MakeTag("fxs")) {
        LoadFxList(chunk);
    } else if (tag == MakeTag("shtY")) {
        // Heights and a height a second.
        shiftY = SavedFloatAt(reader, 0, 0.0f, -kFarthestSavedCoordinate, kFarthestSavedCoordinate);
        shiftYTarget = SavedFloatAt(reader, 1, 0.0f, -kFarthestSavedCoordinate, kFarthestSavedCoordinate);
        shiftYRate = SavedFloatAt(reader, 2, 0.0f, -kFarthestSavedCoordinate, kFarthestSavedCoordinate);
        worldMatrixValid = 0;
    } else if (tag == MakeTag("anim")) {
        if (model && chunk && chunk->type == 'L') {
            ChunkReader list(chunk);
            const char* name = nullptr;
            float repeat = 1.0f, speed = 1.0f, time = 0.0f;
            for (; !list.AtEnd(); list.Next()) {
                if (list.tag == MakeTag("name")) {
                    name = list.GetString(nullptr, false);
                } else if (list.tag == MakeTag("prop")) {
                    // A negative repeat plays for ever; the time runs from the animation's start.
                    repeat = SavedFloatAt(list, 0, 1.0f, -kLongestSavedTime, kLongestSavedTime);
                    speed = SavedFloatAt(list, 1, 1.0f, 0.0f, kFastestSavedSpeed);
                    time = SavedFloatAt(list, 2, 0.0f, 0.0f, kLongestSavedTime);
                }
            }
            if (name) {
                const AnimationNameParts parts = SplitAnimationName(name);
                const std::string baseName(parts.baseName);
                animationLock = 0;
                PlayAnimation(baseName.c_str(), 0.0f, repeat, speed, parts.tag1, parts.tag2, parts.number, parts.number,
                              true);
                animationLock = 1;
                model->SetAnimationTime(time, 100);
            }
        }
    } else if (tag == MakeTag("moti")) {
        // The factor and its target lie in 0 .. 1 (a negative target: none); the times are seconds.
        timeScale = SavedFloatAt(reader, 0, 1.0f, 0.0f, 1.0f);
        timeScaleTarget = SavedFloatAt(reader, 1, -1.0f, -1.0f, 1.0f);
        timeScaleTransition = SavedFloatAt(reader, 2, 1.0f, 0.0f, kLongestSavedTime);
        timeScaleHold = SavedFloatAt(reader, 3, 0.0f, 0.0f, kLongestSavedTime);
    } else if (tag == MakeTag("scal")) {
        const float* s = reader.GetVec3(false);
        SetScale(Vec3{s[0], s[1], s[2]});
    } else if (tag == MakeTag("unam")) {
        SetName(reader.GetString(nullptr, false));
    } else if (tag == MakeTag("layr")) {
        if (chunk && chunk->type == 'L') {
            ChunkReader list(chunk);
            const char* name = nullptr;
            float elapsed = 0.0f, duration = 0.0f;
            for (; !list.AtEnd(); list.Next()) {
                if (list.tag == MakeTag("name")) {
                    name = list.GetString(nullptr, false);
                } else if (list.tag == MakeTag("time")) {
                    elapsed = SavedFloatAt(list, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
                    duration = SavedFloatAt(list, 1, 0.0f, -kLongestSavedTime, kLongestSavedTime);
                }
            }
            if (name) {
                ModelEffectInstance* effect = StartModelEffect(name, duration);
                if (!effect) effect = CallLayer(name, duration);
                if (effect) effect->elapsed = elapsed;
            }
        }
    } else if (tag == MakeTag("stat")) {
        actionState = static_cast<uint32_t>(reader.GetInt(1, false));
    } else if (tag == MakeTag("thrw")) {
        delete flight;
        flight = chunk && chunk->type == 'L' ? LoadFlightPath(chunk) : nullptr;
    } else {
        return false;
    }
    return true;
}

void DynamicObject::LoadFxList(Chunk* list) {
    if (!list || list->type != 'L') return;
    for (uint32_t i = 0; i < list->Count(); ++i) {
        Chunk* saved = list->Child(i);
        if (!saved || saved->type != 'L') continue;
        auto* record = new AttachedFx;
        record->ReadSave(saved, model ? model->instance : nullptr);
        ReattachSavedFx(record);
    }
}


void DynamicObject::AfterLoad() {
    if (location) {
        NavigationMap* map = location->navigationMap;
        if (walker && !walker->triangle && !flight && map) {
            Vec3 point;
            AreaTriangle* triangle = nullptr;
            NavQuad* quad = nullptr;
            if (map->NearestWalkablePoint(position, &point, &triangle, &quad)) {
                const float dx = point.x - position.x, dy = point.y - position.y, dz = point.z - position.z;
                if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kSnapDistance) {
                    walker->point = point;
                    walker->triangle = triangle;
                    SetPosition(walker->point);
                }
            }
        }
        if (location->dynamicObjects) location->dynamicObjects->UpdateCell(this);
    }
    if (deferredChunks) {
        Chunk* list = static_cast<Chunk*>(deferredChunks);
        if (list->type == 'L') {
            ChunkReader reader(list);
            for (reader.Next(); !reader.AtEnd(); reader.Next()) LoadDeferredChunk(reader);
        }
        deferredChunks = nullptr;
    }
    RelinkLevelFx();
    animationLock = 0;
}
