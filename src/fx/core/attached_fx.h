#pragma once
// One running effect bound to an object: each frame its owner places the instance at its bone (or
// from its first bone to its second, or above the object's origin), turned like the bone when asked,
// and counts down its time. The instance lives in its owner's list or in the location's effect
// list; the attachment never owns it.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/containers/weak_ref.h"
#include "foundation/math/matrix.h"
#include "fx/core/effect_instance.h"

class CalBone;
class ChunkWriter;
class EffectInstance;
class ModelNode;
class SkeletalModelInstance;
struct Chunk;

class AttachedFx {
public:
    AttachedFx() = default;
    ~AttachedFx() { Destroy(); }
    AttachedFx(const AttachedFx&) = delete;
    AttachedFx& operator=(const AttachedFx&) = delete;

    // Drops the previous content, then takes the instance (alive again) with its bones and count.
    void Set(EffectInstance* newInstance, CalBone* first, CalBone* second, int32_t newCount);
    // Places the instance from the owner's world matrix (through the model node's bone transforms);
    // false without an instance or on the frame its time runs out. The owner then stops the
    // instance and marks the attachment not to be saved.
    bool UpdateTransform(const Mat34& world, ModelNode* node);
    // A fresh instance of the same library entry with the bones of the same names found on the
    // model (none without one), count, groups, rotation, state and time; not the name. None when
    // the instance did not come from the library. The caller takes the new instance over.
    std::unique_ptr<AttachedFx> Clone(SkeletalModelInstance* model) const;
    // An empty or missing text clears the name.
    void SetName(const char* text);
    // Stops the instance and forgets it (its list destroys it), the bones and the name.
    void Destroy();

    // "dfx" with the instance's record, then "bon1", "bon2", "par", "stat", "rot", "name", "time"
    // when set, and "peri", into the current list.
    void WriteSave(ChunkWriter& writer) const;
    // The chunks of a saved attachment; the instance is restored (not started, no location) and
    // the bones are found by name on the model when one is given. The caller takes the instance.
    void ReadSave(Chunk* list, SkeletalModelInstance* model);

    CalBone* bone1 = nullptr;            // the bone the effect sits on
    CalBone* bone2 = nullptr;            // the effect's end point
    int32_t count = 0;                   // height above the object's origin when there is no bone
    WeakRef<EffectInstance> instance;    // not owned: null once its list has deleted it
    uint8_t groupFlags = 1;              // bits by which the owner stops groups of attachments
    uint8_t rotationFlags = 0;           // bit 0 turn like the bone; bit 1 apply rotation on top
    Mat3 rotation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    int32_t stateFlags = 0;              // kFxRemoveOnDie, kFxDontSave, ...
    std::string name;                    // empty: none
    float time = 0.0f;                   // seconds left; 0 no limit
};
