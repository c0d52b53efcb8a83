/*
 * Ties an effect instance to a place on an owner: two bones, one bone, or a height above the
 * owner's origin. Set binds, UpdateTransform then pushes position and orientation into the
 * instance on the owner's calls, and Destroy stops and unbinds. Clone and the save pair rebuild
 * such a binding on another model, finding bones again by name because bone pointers belong to one
 * model. Both leave a newly made instance that the caller must take over, since the attachment
 * holds it weakly.
 */
#include "fx/core/attached_fx.h"

#include <cmath>

#include "app/shell/frame_loop.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/fx_attachment.h"
#include "fx/core/fx_rotation.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"

namespace {

// The bone's world matrix for an owner whose world matrix is world.
Mat34 BoneWorldMatrix(const Mat34& world, ModelNode* node, CalBone* bone) {
    // With a node, m goes in holding the owner's world matrix and comes back as the bone's.
    Mat34 m = world;
    if (node) {
        node->GetBoneWorldMatrix(m, bone);
    } else {
        Mat34 boneMatrix;
        Mat34Multiply(&m, world, *GetBoneMatrix(&boneMatrix, bone));
    }
    return m;
}

// The rotation rows made unit length, then the extra rotation on top when bit 1 asks for it.
Mat3 Orientation(const Mat3& rows, uint8_t flags, const Mat3& extra) {
    // Normalising the rows strips the scale from the matrix: a row (0, 2, 0) becomes (0, 1, 0), so
    // a scaled owner does not scale the effect's orientation.
    Mat3 unit = rows;
    for (int r = 0; r < 3; ++r) {
        Vec3 row{unit.m[r * 3], unit.m[r * 3 + 1], unit.m[r * 3 + 2]};
        Vec3Normalize(&row);
        unit.m[r * 3] = row.x, unit.m[r * 3 + 1] = row.y, unit.m[r * 3 + 2] = row.z;
    }
    if (!(flags & kFxApplyRotation)) return unit;
    Mat3 turned;
    Mat3Multiply(&turned, unit, extra);
    return turned;
}

// A saved float as the byte it stands for: its whole part's low byte; 0 for what no int holds.
uint8_t ByteOfFloat(float value) {
    // The test is written as a negation so that NaN fails it too; converting such values to int is
    // undefined. 300.7 becomes 300 and then 44, and -1.0 becomes 255.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(value));
}

CalBone* FindNamedBone(SkeletalModelInstance* model, const char* name) {
    return model && name ? model->FindBone(name) : nullptr;
}

}  // namespace

void AttachedFx::Set(EffectInstance* newInstance, CalBone* first, CalBone* second, int32_t newCount) {
    // Must come first: Destroy clears the instance, bones and name, and would wipe the new values
    // if it ran later. Groups, rotation, state flags and time survive it and carry over to the new
    // instance.
    Destroy();
    instance = newInstance;
    if (instance) instance->state = 0;
    bone1 = first;
    bone2 = second;
    count = newCount;
}

bool AttachedFx::UpdateTransform(const Mat34& world, ModelNode* node) {
    if (!instance) return false;
    // With two bones the effect is placed by its end points alone, and the rotation flags have no
    // effect.
    if (bone1 && bone2) {
        instance->SetPosition(BoneWorldMatrix(world, node, bone1).pos);
        instance->SetEndPosition(BoneWorldMatrix(world, node, bone2).pos);
    } else if (bone1) {
        const Mat34 m = BoneWorldMatrix(world, node, bone1);
        instance->SetPosition(m.pos);
        if (rotationFlags) instance->SetOrientation(Orientation(m.rot, rotationFlags, rotation));
    } else {
        // An attachment with just bone2 set also lands here. With count 50 and an origin at y 10
        // the effect sits at y 60.
        Vec3 at = world.pos;
        at.y += static_cast<float>(count);
        instance->SetPosition(at);
        if (rotationFlags) instance->SetOrientation(Orientation(world.rot, rotationFlags, rotation));
    }
    // The placement above still happens on the last frame. With frames of 0.03 a time of 0.05
    // drops to 0.02, then below zero, and false is returned. Time is then 0, which means no limit,
    // so a further call would return true: the owner has to act on the first false.
    if (time != 0.0f) {
        time -= static_cast<float>(frameTime);
        if (time <= 0.0f) {
            time = 0.0f;
            return false;
        }
    }
    return true;
}

std::unique_ptr<AttachedFx> AttachedFx::Clone(SkeletalModelInstance* model) const {
    if (!instance || !instance->libraryEntry) return nullptr;
    auto copy = std::make_unique<AttachedFx>();
    // release() gives up ownership, and the weak reference does not take it, so nothing deletes
    // this instance until the caller has taken it.
    copy->instance = instance->libraryEntry->Instantiate().release();
    if (model) {
        if (bone1) copy->bone1 = model->FindBone(BoneName(bone1).c_str());
        if (bone2) copy->bone2 = model->FindBone(BoneName(bone2).c_str());
    }
    copy->count = count;
    copy->groupFlags = groupFlags;
    copy->rotationFlags = rotationFlags;
    copy->rotation = rotation;
    copy->stateFlags = stateFlags;
    // This is the time still left, not the full time the original began with.
    copy->time = time;
    return copy;
}

void AttachedFx::SetName(const char* text) { name = text ? text : ""; }

// Can run repeatedly, as the destructor calls it again after an explicit call; an instance already
// gone reads as null and is skipped.
void AttachedFx::Destroy() {
    if (instance) instance->Stop();
    instance = nullptr;
    bone1 = bone2 = nullptr;
    name.clear();
}

// Fields at their defaults are left out, so the record reads back correctly into a freshly
// constructed attachment; ReadSave resets nothing beforehand.
void AttachedFx::WriteSave(ChunkWriter& writer) const {
    if (instance) {
        writer.BeginList("dfx", 0);
        instance->WriteSave(writer);
        writer.EndList();
    }
    if (bone1) writer.AddString("bon1", BoneName(bone1).c_str());
    if (bone2) writer.AddString("bon2", BoneName(bone2).c_str());
    if (count != 0) writer.AddInt("par", count);
    if (stateFlags != 0) writer.AddChar("stat", stateFlags);
    if (rotationFlags != 0) WriteFxRotation(writer, rotationFlags, rotation);
    if (!name.empty()) writer.AddString("name", name.c_str());
    if (time != 0.0f) writer.AddFloat("time", time);
    // Always written: a reader starts from 1, so a 0 left out would come back as 1.
    writer.AddFloat("peri", static_cast<float>(groupFlags));
}

void AttachedFx::ReadSave(Chunk* list, SkeletalModelInstance* model) {
    // Chunks are matched by tag, so their order does not matter and unknown tags are passed over.
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("peri")) {
            groupFlags = ByteOfFloat(reader.GetFloat(0.0f, false));
        } else if (tag == MakeTag("name")) {
            SetName(reader.GetString(nullptr, false));
        } else if (tag == MakeTag("time")) {
            time = reader.GetFloat(0.0f, false);
        } else if (tag == MakeTag("stat")) {
            // The cast keeps the low byte, so a char read back as -128 becomes 128 again.
            stateFlags = static_cast<uint8_t>(reader.GetInt(0, false));
        } else if (tag == MakeTag("bon1")) {
            bone1 = FindNamedBone(model, reader.GetString(nullptr, false));
        } else if (tag == MakeTag("bon2")) {
            bone2 = FindNamedBone(model, reader.GetString(nullptr, false));
        } else if (tag == MakeTag("dfx")) {
            // One instance per attachment: a second record would be lost to no list.
            Chunk* record = reader.Current();
            // The type test keeps a plain value chunk with this tag from being read as a nested
            // list.
            if (!instance && record->type == 'L') instance = EffectInstance::RestoreFromSave(record, nullptr).release();
        } else if (tag == MakeTag("par")) {
            count = reader.GetInt(0, false);
        } else if (tag == MakeTag("rot")) {
            ReadFxRotation(reader.Current(), &rotationFlags, &rotation);
        }
    }
}
