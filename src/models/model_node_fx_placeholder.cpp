// Stand-in for the bone-bound effect operations of the model tree until they land: resuming,
// detaching (a given list is not used yet: every instance is merely detached) and destroying.

#include "fx/attached_fx.h"
#include "fx/effect_instance.h"
#include "models/model_node.h"

void ModelNode::FinishAttachedFx() {
    for (AttachedFx* record : carriedFx) {
        if (record->instance) record->instance->Resume();
    }
    for (AttachedFx* record : trackedFx) {
        if (record->instance) record->instance->Resume();
    }
    for (ModelNode* child : children) child->FinishAttachedFx();
}

void ModelNode::DetachFx(EffectList* /*list*/) {
    for (AttachedFx* record : carriedFx) {
        if (record->instance) record->instance->Detach(1);
    }
    for (AttachedFx* record : trackedFx) {
        if (record->instance) record->instance->Detach(1);
    }
    for (ModelNode* child : children) child->DetachFx(nullptr);
}

void ModelNode::DestroyAttachedFx() {
    for (AttachedFx* record : carriedFx) {
        EffectInstance* carried = record->instance;
        record->Destroy();
        delete record;
        if (carried) {
            carried->Detach(1);
            carried->ownerObject = nullptr;
            delete carried;
        }
    }
    carriedFx.Clear();
    // Tracked instances live on in the location's effect list.
    for (AttachedFx* record : trackedFx) {
        if (record->instance) record->instance->ownerObject = nullptr;
        delete record;
    }
    trackedFx.Clear();
    for (ModelNode* child : children) child->DestroyAttachedFx();
}
