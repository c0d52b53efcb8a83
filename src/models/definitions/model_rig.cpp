/*
 * Fills a model's rig from the nameless lists of its definition: bone names, a mirror flag and,
 * for mesh models, animations. A list is walked item by item and its inner lists are offered to
 * the key reader; the mesh and skeletal readers try their own key first and leave the rest to the
 * common one. Mesh animations stay sorted by name without regard to case, which the lookup depends
 * on.
 */
#include "models/definitions/model_rig.h"

#include <cstring>

#include "foundation/containers/binary_search.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "models/definitions/definition_keys.h"
#include "models/mesh/mesh_animation.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a model's attachment and vertex animations.
constexpr auto kModelRigKeys = MakeKeyTable("model rig", "*.model",
    "paChuck",
    "invChuck",
    "anim",
    "aChuck");
const KeyTableRegistration kModelRigKeysRegistered(kModelRigKeys);

}  // namespace

namespace {

bool IsKey(const ParconCursor& cursor, const char* key) {
    const char* name = cursor.list ? cursor.list->Name() : nullptr;
    return name && std::strcmp(name, key) == 0;
}

// Has to order names just as the insertion below does, or the binary search would miss entries.
int CompareAnimation(const char* name, const std::unique_ptr<MeshAnimation>& animation) {
    return CompareNoCase(name, animation->name);
}

}  // namespace

// True means the key was known, even when its value is absent: a missing bone name stores an empty
// one, and a missing number turns mirror off.
bool ModelRig::ReadKey(ParconCursor& cursor) {
    if (IsKey(cursor, kModelRigKeys("paChuck"))) {
        const char* bone = cursor.NextString(false, nullptr);
        parentBone = bone ? bone : "";
        return true;
    }
    if (IsKey(cursor, kModelRigKeys("invChuck"))) {
        mirror = cursor.NextInt(false, 0) != 0;
        return true;
    }
    return false;
}

void ModelRig::ReadList(ParconList* list) {
    ParconCursor items(list);
    while (items.Next()) {
        ParconList* key = items.CurrentList();
        if (!key) continue;
        ReadingPlace::Scope scope(DefinitionReadingPlace(), key);
        ParconCursor cursor(key);
        // The result is dropped, so unknown keys are passed over.
        ReadKey(cursor);
    }
}

MeshModelRig::MeshModelRig() : ModelRig(kMesh) {}
MeshModelRig::~MeshModelRig() = default;

bool MeshModelRig::ReadKey(ParconCursor& cursor) {
    if (!IsKey(cursor, kModelRigKeys("anim"))) return ModelRig::ReadKey(cursor);
    auto animation = std::make_unique<MeshAnimation>();
    // An animation that fails to read is discarded, yet the key still counts as handled.
    if (!animation->Read(cursor)) return true;
    int32_t index;
    // Among equal names the search may land on any of them; the new one goes in front of them all.
    BinarySearch(animations.data(), static_cast<int32_t>(animations.size()), animation->name.c_str(),
                 CompareAnimation, &index);
    while (index > 0 && CompareNoCase(animation->name, animations[static_cast<size_t>(index) - 1]->name) == 0) --index;
    animations.insert(animations.begin() + index, std::move(animation));
    return true;
}

// The rig keeps ownership of the result. When several animations share a name, the search may land
// on any of them.
MeshAnimation* MeshModelRig::FindAnimation(const char* name) const {
    int32_t index;
    if (!name ||
        !BinarySearch(animations.data(), static_cast<int32_t>(animations.size()), name, CompareAnimation, &index))
        return nullptr;
    return animations[static_cast<size_t>(index)].get();
}

// The caller owns the new object; the declared animation stays in the rig for later requests.
std::unique_ptr<MeshAnimation> MeshModelRig::CreateAnimation(const char* name) const {
    const MeshAnimation* declared = FindAnimation(name);
    if (!declared) return nullptr;
    auto copy = std::make_unique<MeshAnimation>();
    copy->CopyFrom(*declared);
    return copy;
}

bool SkeletalModelRig::ReadKey(ParconCursor& cursor) {
    if (!IsKey(cursor, kModelRigKeys("aChuck"))) return ModelRig::ReadKey(cursor);
    const char* bone = cursor.NextString(false, nullptr);
    ownBone = bone ? bone : "";
    return true;
}
