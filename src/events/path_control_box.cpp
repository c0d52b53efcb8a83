/*
 * Keeps a list of packed ids for the navigation quads under the box and turns their blocked mark
 * on or off. A transform change rebuilds the list from the box's current bounds, and each lock
 * change resolves the ids through the location's map again. The designed lock travels through the
 * location's text, while the lock in force goes through the saved state.
 */
#include "events/path_control_box.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/math/collision.h"
#include "foundation/formats/parcon.h"
#include "level/navigation_map.h"
#include "models/definitions/editor_text_keys.h"
#include "world/location/location.h"

namespace {

// The keys of a path control box in a location's objects, below those of every level object.
constexpr auto kPathControlKeys = MakeKeyTable("path control box", "*.trn", "lock", "scale");
const KeyTableRegistration kPathControlKeysRegistered(kPathControlKeys);

}  // namespace

PathControlBox::PathControlBox() { kindMask |= kKindEditorMarker | kKindBit; }

void PathControlBox::ClearPoints() { controlPoints.count = 0; }

void PathControlBox::RebuildPoints() {
    // The old quads must be freed while the list still names them; once it is emptied, those the
    // box has left would stay blocked. SetLock leaves currentLock alone, so the test at the end
    // still sees the lock and applies it to the new quads.
    if (currentLock) SetLock(false);
    controlPoints.count = 0;
    if (location && location->navigationMap) {
        Vec3 min, max;
        Mat34 matrix;
        if (GetBoundingBox(min, max, matrix)) {
            OrientedBox box;
            box.FromTransform(matrix, min, max);
            DynArray<NavQuad*> quads{16};
            location->navigationMap->CollectInBox(quads, box);
            for (int32_t i = 0; i < quads.count; ++i) controlPoints.Append(quads[i]->PackedId());
        }
    }
    if (currentLock) SetLock(true);
}

// Only marks quads: currentLock is the caller's to change. Without a location or map it does
// nothing, and an id that no longer resolves is skipped.
void PathControlBox::SetLock(bool locked) {
    NavigationMap* map = location ? location->navigationMap : nullptr;
    if (!map) return;
    for (int32_t i = controlPoints.count - 1; i >= 0; --i)
        if (NavQuad* quad = map->QuadFromPackedId(controlPoints[i])) quad->SetBlocked(locked ? 1 : 0);
}

GameObject* PathControlBox::Clone() {
    auto copy = std::make_unique<PathControlBox>();
    copy->CopyFrom(*this);
    return copy.release();
}

const char* PathControlBox::GetTypeName(char* buffer) { return std::strcpy(buffer, "DEV_PATH_CONTROL"); }

void PathControlBox::CopyFrom(const LevelObject& other) {
    ModelObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const PathControlBox*>(&other)) lock = currentLock = source->lock;
}

void PathControlBox::DetachFromGroup() {
    ModelObject::DetachFromGroup();
    ClearPoints();
}

bool PathControlBox::OnTransformChanged() {
    const bool result = ModelObject::OnTransformChanged();
    RebuildPoints();
    return result;
}

void PathControlBox::WriteText(FILE* file, int arg) {
    // Writes the designed lock, not the one in force, so a change made during play stays out of
    // the text. An unlocked box writes no key, and reading then leaves the default 0.
    if (lock) std::fprintf(file, "  (lock 1)\n");
    Vec3 scale;
    WriteScaleKey(file, GetScale(scale));
    LevelObject::WriteText(file, arg);
}

bool PathControlBox::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return LevelObject::ReadKey(key, colours);
    if (std::strcmp(k, kPathControlKeys("lock")) == 0) {
        lock = currentLock = NextFlag(key);
    } else if (std::strcmp(k, kPathControlKeys("scale")) == 0) {
        SetScale(ReadScaleKey(key));
    } else {
        return LevelObject::ReadKey(key, colours);
    }
    return true;
}

void PathControlBox::SaveState(ChunkWriter& writer) {
    LevelObject::SaveState(writer);
    // Unlike the text, this stores the lock in force.
    writer.AddByte("lock", currentLock);
}

bool PathControlBox::LoadStateElement(ChunkReader& reader) {
    if (reader.tag != MakeTag("lock")) return LevelObject::LoadStateElement(reader);
    // Any non-zero value becomes 1, and the designed lock keeps its value.
    currentLock = reader.GetInt(0, false) != 0 ? 1 : 0;
    return true;
}
