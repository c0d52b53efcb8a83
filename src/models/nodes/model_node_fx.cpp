// Effects bound to the bones of model tree nodes. A carried record owns its instance, which the
// node places and updates and the owner draws; a tracked record's instance lives in the location's
// effect list while the node keeps placing it at its bones.

#include <memory>

#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "foundation/containers/binary_search.h"
#include "fx/core/effect_list.h"
#include "fx/core/fx_attachment.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {

// The effect list of the location the owner is placed in; none when it is not placed.
EffectList* WorldList(GameObject* owner) {
    return owner && owner->location ? owner->location->effects : nullptr;
}

int CompareInstance(const EffectInstance* key, const AttachedFx* record) {
    return key < record->instance ? -1 : (key > record->instance ? 1 : 0);
}

// Where a record with this instance belongs in trackedFx.
int32_t TrackedPlace(const DynArray<AttachedFx*>& tracked, const EffectInstance* instance, bool* found) {
    int32_t at = 0;
    while (at < tracked.count && tracked[at]->instance < instance) ++at;
    *found = at < tracked.count && tracked[at]->instance == instance;
    return at;
}

// The record lets go of its instance and is freed; the instance lives on.
EffectInstance* ReleaseRecord(AttachedFx* record) {
    EffectInstance* instance = record->instance;
    record->instance = nullptr;
    delete record;
    return instance;
}

// A carried record and its instance end together.
void DestroyCarried(AttachedFx* record) {
    EffectInstance* instance = record->instance;
    delete record;  // stops the instance
    if (instance) {
        instance->Detach(1);
        instance->ownerObject = nullptr;
        delete instance;
    }
}

// A tracked record ends; its instance stays in the location's list without an owner.
void DropTracked(AttachedFx* record) {
    EffectInstance* instance = ReleaseRecord(record);
    if (instance) instance->ownerObject = nullptr;
}

void SortTracked(DynArray<AttachedFx*>& tracked) {
    for (int32_t i = 1; i < tracked.count; ++i) {
        for (int32_t j = i; j > 0 && tracked[j]->instance < tracked[j - 1]->instance; --j) {
            AttachedFx* swap = tracked[j];
            tracked[j] = tracked[j - 1];
            tracked[j - 1] = swap;
        }
    }
}

}  // namespace

AttachedFx* ModelNode::AttachFx(EffectInstance* effect, const Mat34& placement, CalBone* bone1, CalBone* bone2,
                                int32_t count, int mode) {
    if (!effect) return nullptr;
    auto* record = new AttachedFx;
    record->Set(effect, bone1, bone2, count);
    record->UpdateTransform(placement, this);
    effect->ownerObject = owner;
    effect->Start();

    if (EffectList* list = WorldList(owner)) {
        if (mode == 1) {
            bool found = false;
            const int32_t at = TrackedPlace(trackedFx, effect, &found);
            trackedFx.Insert(at, &record);
            list->Add(std::unique_ptr<EffectInstance>(effect));
            return record;
        }
        if (mode == 2) {
            // Left where it started: the location's list keeps it and nobody follows it.
            ReleaseRecord(record);
            effect->ownerObject = nullptr;
            list->Add(std::unique_ptr<EffectInstance>(effect));
            return nullptr;
        }
    }
    carriedFx.Append(record);
    return record;
}

void ModelNode::AddAttachedFx(AttachedFx* record, const Mat34& placement) {
    if (!record) return;
    record->UpdateTransform(placement, this);
    if (record->instance) {
        record->instance->ownerObject = owner;
        record->instance->Start();
    }
    if (record->instance && record->instance->free) {
        trackedFx.Append(record);  // sorted again when registered
    } else {
        carriedFx.Append(record);
    }
}

void ModelNode::RegisterWorldFx() {
    if (trackedFx.count == 0) return;
    EffectList* list = WorldList(owner);
    if (!list) {
        for (AttachedFx* record : trackedFx) {
            EffectInstance* effect = record->instance;
            delete record;  // stops the instance, whose owner stays
            // One that no location's list holds (restored from a save) would never be freed.
            if (effect && !effect->location) delete effect;
        }
        trackedFx.Clear();
        return;
    }
    for (int32_t i = trackedFx.count - 1; i >= 0; --i) {
        AttachedFx* record = trackedFx[i];
        if (!record->instance) continue;
        if (record->instance->free == 1) {
            list->Add(std::unique_ptr<EffectInstance>(record->instance));
        } else {
            // Not one that follows its bones: it stays where it is, nobody's.
            EffectInstance* effect = ReleaseRecord(record);
            effect->ownerObject = nullptr;
            trackedFx.RemoveAt(i);
            list->Add(std::unique_ptr<EffectInstance>(effect));
        }
    }
    SortTracked(trackedFx);
}

bool ModelNode::RemoveWorldFx(EffectInstance* effect) {
    int32_t at = 0;
    if (!effect || !BinarySearch(trackedFx.data, trackedFx.count, effect, CompareInstance, &at)) return false;
    AttachedFx* record = trackedFx[at];
    effect->Detach(1);
    effect->ownerObject = nullptr;
    ReleaseRecord(record);
    trackedFx.RemoveAt(at);
    return true;
}

void ModelNode::UpdateAttachedFx(const Mat34& placement) {
    for (int32_t i = 0; i < carriedFx.count;) {
        AttachedFx* record = carriedFx[i];
        EffectInstance* effect = record->instance;
        if (record->UpdateTransform(placement, this)) {
            if (effect) effect->Update();
        } else {
            if (effect) effect->Stop();
            record->stateFlags |= kFxDontSave;
        }
        if (!effect || effect->state != 0) {
            carriedFx.RemoveAt(i);
            DestroyCarried(record);
            continue;  // the next record took its place
        }
        ++i;
    }
    for (int32_t i = trackedFx.count - 1; i >= 0; --i) {
        AttachedFx* record = trackedFx[i];
        if (record->UpdateTransform(placement, this)) continue;
        if (record->instance) record->instance->Stop();
        DropTracked(record);
        trackedFx.RemoveAt(i);
    }
    for (ModelNode* child : children) child->UpdateAttachedFx(placement);
}

void ModelNode::CollectRenderableFx(std::vector<GameObject*>& list) {
    for (AttachedFx* record : carriedFx) {
        if (record->instance && record->instance->contentFlags != 0) list.push_back(record->instance);
    }
    for (ModelNode* child : children) child->CollectRenderableFx(list);
}

void ModelNode::SetFxOwner() {
    for (AttachedFx* record : carriedFx) {
        if (record->instance) record->instance->ownerObject = owner;
    }
    for (AttachedFx* record : trackedFx) {
        if (record->instance) record->instance->ownerObject = owner;
    }
}

int ModelNode::StopFxIf(bool (*test)(AttachedFx* record, void* data), void* data) {
    if (!test) return 0;
    int stopped = 0;
    // Carried ones stay until they switch themselves off.
    for (int32_t i = carriedFx.count - 1; i >= 0; --i) {
        AttachedFx* record = carriedFx[i];
        if (!test(record, data)) continue;
        ++stopped;
        if (record->instance) record->instance->Stop();
    }
    for (int32_t i = trackedFx.count - 1; i >= 0; --i) {
        AttachedFx* record = trackedFx[i];
        if (!test(record, data)) continue;
        ++stopped;
        if (record->instance) record->instance->Stop();
        DropTracked(record);
        trackedFx.RemoveAt(i);
    }
    for (int32_t i = children.count - 1; i >= 0; --i) stopped += children[i]->StopFxIf(test, data);
    return stopped;
}

void ModelNode::FinishAttachedFx() {
    for (AttachedFx* record : carriedFx) {
        if (record->instance) record->instance->Resume();
    }
    for (AttachedFx* record : trackedFx) {
        if (record->instance) record->instance->Resume();
    }
    for (ModelNode* child : children) child->FinishAttachedFx();
}

void ModelNode::DetachFx(EffectList* list) {
    for (int32_t i = 0; i < carriedFx.count; ++i) {
        AttachedFx* record = carriedFx[i];
        EffectInstance* effect = record->instance;
        if (!effect) continue;
        std::unique_ptr<AttachedFx> copy = list && record->groupFlags ? record->Clone(nullptr) : nullptr;
        if (!copy) {
            effect->Detach(1);
            continue;
        }
        // The running instance goes on in the list; the node keeps a fresh one without bones.
        effect->Detach(0);
        if (copy->instance) copy->instance->ownerObject = effect->ownerObject;
        effect->ownerObject = nullptr;
        carriedFx[i] = copy.release();
        ReleaseRecord(record);
        list->Add(std::unique_ptr<EffectInstance>(effect));
    }
    for (AttachedFx* record : trackedFx) {
        if (record->instance) record->instance->Detach(1);
    }
    for (ModelNode* child : children) child->DetachFx(list);
}

void ModelNode::DestroyAttachedFx() {
    for (AttachedFx* record : carriedFx) DestroyCarried(record);
    carriedFx.Clear();
    // Tracked instances play out in the location's effect list where the model left them; only one
    // that would never end without its owner is stopped.
    for (AttachedFx* record : trackedFx)
        if (EffectInstance* effect = ReleaseRecord(record)) effect->LetGo();
    trackedFx.Clear();
    for (ModelNode* child : children) child->DestroyAttachedFx();
}
