/*
 * Keeps a location's field effects and drives their view tests, frame steps, removal and saving
 * through the list template. Add links a field to the manager and its neighbours before starting
 * it, and ReadSave sends loaded fields the same way. A field's step may add or remove others, so
 * during Update such changes are held back until the walk ends.
 */
#include "events/fields/field_effect_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "events/fields/field_tags.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/debug_log.h"
#include "level/navigation_map.h"
#include "world/location/location.h"

namespace {

// Bounds are inclusive: a box ending at x 10 meets one beginning at x 10.
bool FieldBoxesMeet(const FieldEffect& a, const FieldEffect& b) {
    return a.boxMin.x <= b.boxMax.x && b.boxMin.x <= a.boxMax.x && a.boxMin.y <= b.boxMax.y &&
           b.boxMin.y <= a.boxMax.y && a.boxMin.z <= b.boxMax.z && b.boxMin.z <= a.boxMax.z;
}

// Keeps the address order that LeaveList searches by, and ignores a field already present.
void InsertFieldSorted(std::vector<FieldEffect*>& list, FieldEffect* field) {
    auto at = std::lower_bound(list.begin(), list.end(), field);
    if (at == list.end() || *at != field) list.insert(at, field);
}

bool FieldHasName(const FieldEffect* field, const char* text) { return text && field->name && *field->name == text; }

}  // namespace

void FieldEffectManager::Destroy() { DeleteAll(); }

NavQuad* FieldEffectManager::FloorBelow(const Vec3& point) const {
    if (!location || !location->navigationMap) return nullptr;
    float y = point.y;
    NavQuad* quad = nullptr;
    return location->navigationMap->QuadBelowHeight(point.x, y, point.z, quad) ? quad : nullptr;
}

// The old links go first, so the method can be repeated after a box has changed.
void FieldEffectManager::ComputeOverlaps(FieldEffect* field) {
    field->LeaveList();
    auto meet = [field](FieldEffect* other) {
        if (other == field || !FieldBoxesMeet(*field, *other)) return;
        // Links are always made in pairs, because LeaveList finds the lists holding a field
        // through that field's own list.
        InsertFieldSorted(field->overlaps, other);
        InsertFieldSorted(other->overlaps, field);
    };
    ForEach(meet);
}

// The order matters: Insert gives the id that OwnsPoint compares, and the view test needs the
// manager to collect pieces.
void FieldEffectManager::Add(FieldEffect* field) {
    if (!field) return;
    Insert(field);
    field->SetManager(this);
    ComputeOverlaps(field);
    field->Start();
    field->CollectVisible();
    field->pathLink = FloorBelow(field->position);
}

void FieldEffectManager::Update(float dt) {
    Walk([dt](FieldEffect* field) { return field->Update(dt); });
}

void FieldEffectManager::FlushPending() {
    visibleVisuals.clear();
    ForEach([](FieldEffect* field) { field->CollectVisible(); });
}

void FieldEffectManager::RemoveByName(const char* text) {
    RemoveIf([text](FieldEffect* field) { return FieldHasName(field, text); });
}

// The negative life makes Update begin the stop, even for an immortal field; one still starting
// gets to running first. Dropping the name keeps later calls by name from finding it.
void FieldEffectManager::StopByName(const char* text) {
    ForEach([text](FieldEffect* field) {
        if (!FieldHasName(field, text)) return;
        field->life = -1.0f;
        field->name.reset();
    });
}

void FieldEffectManager::RemoveActionMade() {
    RemoveIf([](FieldEffect* field) { return field->fromAction != 0; });
}

bool FieldEffectManager::AllowsAll(const Vec3& point) {
    bool free = true;
    ForEach([&](FieldEffect* field) { free = free && !field->ContainsPoint(point); });
    return free;
}

// CollectVisible reads pathLink every frame and the field does not own it, so this must follow any
// replacement of the walk network.
void FieldEffectManager::RelinkPaths() {
    ForEach([this](FieldEffect* field) { field->pathLink = FloorBelow(field->position); });
}

void FieldEffectManager::WriteSave(ChunkWriter& writer, const char* tag) {
    if (items.empty()) return;
    writer.BeginList(tag, static_cast<uint32_t>(items.size()));
    for (FieldEffect* field : items) {
        // A stopping field is left out, as its phase is not saved and it would start again on
        // loading.
        if (field->removed || field->phase == FieldEffect::kStopping) continue;
        const int32_t type = field->TypeTag();
        if (type == 0) continue;
        writer.BeginList("fiel", 0);
        // Must stay the first record: ReadSave takes the type from it before ReadState reads the
        // rest.
        writer.AddInt("type", type);
        field->WriteState(writer);
        writer.EndList();
    }
    writer.EndList();
}

void FieldEffectManager::ReadSave(Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        if (reader.tag != FieldTag("fiel")) continue;
        ChunkReader entry(reader.Current());
        if (entry.AtEnd()) continue;
        const int32_t type = entry.GetInt(0, false);
        entry.Next();
        FieldEffect* field = create ? create(type) : nullptr;
        if (!field) continue;
        field->SetLocation(location);
        field->ReadState(entry);
        // fmod by such an interval gives NaN, after which the field would never act again.
        if (!(field->interval > 0.0f) || !std::isfinite(field->interval)) {
            debugLog->Printf("saved field effect (type 0x%08x): interval %g is not a positive number; dropped\n",
                             static_cast<unsigned>(type), static_cast<double>(field->interval));
            // The field has not entered the list yet, so it is deleted directly.
            delete field;
            continue;
        }
        Add(field);
    }
}
