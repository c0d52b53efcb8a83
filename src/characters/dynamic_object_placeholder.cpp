/*
 * Keeps a dynamic object's placement, text form, save chunks and share of a prototype, without any
 * model. A position set by loading or copying reaches the location's grid only once Update or
 * PlaceAt reports the object to the registry. CopyFrom and the destructor keep the prototype's
 * user count in step. Text and save chunks are read one key at a time, and the loops that drive
 * the reading pass over unknown keys.
 */
#include "characters/dynamic_object_placeholder.h"

#include <cmath>
#include <string_view>

#include "foundation/chunk.h"
#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"
#include "foundation/float_to_byte.h"
#include "foundation/parcon.h"
#include "foundation/stream.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

DynamicObject::~DynamicObject() { PrototypeCache::Release(prototype); }

void DynamicObject::Update() {
    // Without a location or its registry there is no grid to follow, and a state other than 0
    // leaves the cell as it was.
    if (state == 0 && location && location->dynamicObjects) location->dynamicObjects->UpdateCell(this);
}

void DynamicObject::PlaceAt(LevelObject* /*areaObject*/, AreaTriangle* /*triangle*/, const Vec3& point) {
    position = point;
    if (location && location->dynamicObjects) location->dynamicObjects->UpdateCell(this);
}

GameObject* DynamicObject::Clone() {
    auto* copy = new DynamicObject;
    copy->CopyFrom(*this);
    return copy;
}

bool DynamicObject::SetOff(bool off) {
    GameObject::SetOff(off);
    // The base class has already handled the flag here; false only means that no removal was
    // scheduled, as for an object with id 0.
    if (!location || id < 1 || !location->dynamicObjects) return false;
    location->dynamicObjects->ScheduleRemoval(this);
    return true;
}

void DynamicObject::CopyFrom(const DynamicObject& other) {
    kindMask = other.kindMask;
    definitionPath = other.definitionPath;
    position = other.position;
    yaw = other.yaw;
    scale = other.scale;
    actionState = other.actionState;
    timeMask = other.timeMask;
    mirror = other.mirror;
    castsShadow = other.castsShadow;
    // An equal prototype is left alone, so its last use is not given up in between. A different
    // one gains a user, from 2 to 3 for instance.
    if (prototype != other.prototype) {
        PrototypeCache::Release(prototype);
        prototype = other.prototype;
        if (prototype) ++prototype->prototypeUsers;
    }
}

bool DynamicObject::LoadDefinitionFile(const char* path) {
    // The definition's own keys come with the characters; here it only has to be readable.
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    definitionPath = path;
    return true;
}

bool DynamicObject::ReadInstance(ParconCursor* cursor) {
    const char* key = cursor && cursor->list ? cursor->list->Name() : nullptr;
    if (!key) return false;
    const std::string_view name(key);
    if (name == "id") {
        // The number read goes to fileId; id, which WriteInstance puts out, is not changed.
        fileId = cursor->NextInt(false, 0);
    } else if (name == "pos") {
        position.x = cursor->NextFloat(false, 0.0f);
        position.y = cursor->NextFloat(false, 0.0f);
        position.z = cursor->NextFloat(false, 0.0f);
    } else if (name == "ang") {
        yaw = cursor->NextFloat(false, 0.0f);
    } else if (name == "scale") {
        scale.x = cursor->NextFloat(false, 50.0f);
        scale.y = cursor->NextFloat(false, 50.0f);
        scale.z = cursor->NextFloat(false, 50.0f);
    } else if (name == "off") {
        disabled = cursor->NextInt(false, 0) != 0 ? 1 : 0;
    } else if (name == "name") {
        const char* text = cursor->NextString(false, nullptr);
        // A std::string must not be assigned a null pointer, so a missing text becomes an empty
        // name.
        ownName = text ? text : "";
    } else {
        return false;
    }
    return true;
}

void DynamicObject::ReadInstanceNodes(ParconCursor& entry) {
    // A second cursor starts at the entry's index, so the walk leaves the entry's own position
    // alone.
    ParconCursor keys(entry.list, entry.index);
    while (keys.NextList()) {
        ParconCursor key(keys.CurrentList());
        ReadInstance(&key);
    }
}

void DynamicObject::WriteInstance(Stream& out) {
    StreamPrintf(out, "  (id %d)\n", id);
    StreamPrintf(out, "  (pos %.3f %.3f %.3f)\n", position.x, position.y, position.z);
    StreamPrintf(out, "  (ang %.3f)\n", yaw);
    // Only a scale of exactly 50 on all three axes is left out; 50 50 60 writes all three numbers.
    if (scale.x != 50.0f || scale.y != 50.0f || scale.z != 50.0f)
        StreamPrintf(out, "  (scale %.3f %.3f %.3f)\n", scale.x, scale.y, scale.z);
    if (disabled) StreamPrintf(out, "  (off 1)\n");
    if (!ownName.empty()) StreamPrintf(out, "  (name \"%s\")\n", ParconEscapeQuoted(ownName).c_str());
}

void DynamicObject::SaveState(ChunkWriter& writer) {
    writer.AddString("file", definitionPath.c_str());
    writer.AddInt("id", id);
    writer.AddVec3("pos", &position.x);
    writer.AddFloat("ang", yaw);
    writer.AddByte("off", disabled);
}

void DynamicObject::LoadState(ChunkReader& reader) {
    // The result is ignored, so a tag LoadStateChunk does not know, such as "file", is skipped.
    for (; !reader.AtEnd(); reader.Next()) LoadStateChunk(reader);
}

bool DynamicObject::LoadStateChunk(ChunkReader& reader) {
    if (reader.tag == MakeTag("id")) {
        fileId = reader.GetInt(0, false);
    } else if (reader.tag == MakeTag("pos")) {
        const float* p = reader.GetVec3(false);
        position = {p[0], p[1], p[2]};
    } else if (reader.tag == MakeTag("ang")) {
        yaw = reader.GetFloat(0.0f, false);
    } else if (reader.tag == MakeTag("off")) {
        disabled = reader.GetInt(0, false) != 0 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

void DynamicObject::SetAlpha(float value) {
    // An opacity of 0.5 becomes 127.5 here and is passed on as 128.
    const float scaled = value * 255.0f;
    alpha = FloatToByte(scaled + 0.5f);  // rounded
}

float DynamicObject::DistanceTo(DynamicObject* other) {
    if (!other) return 0.0f;
    const float dx = other->position.x - position.x, dy = other->position.y - position.y,
                dz = other->position.z - position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
