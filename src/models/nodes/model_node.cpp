#include "models/nodes/model_node.h"

#include "characters/objects/dynamic_object.h"
#include "foundation/containers/binary_search.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_layer_list.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"

namespace {

int CompareAddress(const ModelNode* key, const ModelNode* element) {
    return key < element ? -1 : (key > element ? 1 : 0);
}

// The owner's model-change flags: bit 4 asks it to choose its render passes again.
void MarkPassesDirty(GameObject* owner) {
    if (owner && (owner->classFlags & kDynamicObjectClass))
        static_cast<DynamicObject*>(owner)->dirtyFlags |= DynamicObject::kDirtyPassFlags;
}

// The links of a child that is no longer hung on parent; deleted when nobody else owns it.
void LetGo(ModelNode* parent, ModelNode* child) {
    if (child->parent != parent) return;
    child->parent = nullptr;
    child->parentBone = nullptr;
    child->attachBone = nullptr;
    if (!child->owner) delete child;
}

}  // namespace

ModelNode::~ModelNode() {
    Clear();
    // An ownerless node deleted by its parent has nobody else to end its bound effects.
    DestroyAttachedFx();
}

void ModelNode::Clear() {
    DetachAll();
    delete instance;
    instance = nullptr;
    shadowModel.reset();
    textureAnimations.reset();
    ModelLayerList::Release(layers);
    layers = nullptr;
    for (ModelEffectInstance* effect : modelEffects) delete effect;
    modelEffects.Clear();
    currentEffect = nullptr;
}

bool ModelNode::LoadModel(const char* path) {
    Clear();
    if (!path || !skeletalModelManager) return false;
    instance = skeletalModelManager->CreateInstance(path).release();
    return instance != nullptr;
}

std::unique_ptr<ModelNode> ModelNode::Clone() const {
    auto copy = std::make_unique<ModelNode>();
    copy->CopyFrom(*this);
    return copy;
}

void ModelNode::CopyFrom(const ModelNode& source) {
    reflectMask = source.reflectMask;
    useLights = source.useLights;
    forceScale = source.forceScale;
    // The definition's "invCatch": items are made as copies of their prototype, whose root node is
    // hung later by this flag.
    mirror = source.mirror;
    if (!source.instance || !source.instance->skeletalModel || !skeletalModelManager) return;

    instance = skeletalModelManager->CreateInstance(source.instance->skeletalModel->name).release();
    if (!instance) return;
    if (source.instance->edgeMesh) instance->CopyEdgeMesh(source.instance->edgeMesh.get());

    // Periodic effects come back by themselves; the others are started anew on the copy's bones.
    for (const AttachedFx* record : source.carriedFx) {
        if (record->groupFlags != 0) continue;
        std::unique_ptr<AttachedFx> clone = record->Clone(instance);
        if (!clone || !clone->instance) continue;
        clone->instance->ownerObject = owner;
        clone->instance->Start();
        carriedFx.Append(clone.release());
    }

    if (source.textureAnimations) textureAnimations = source.textureAnimations->Clone();

    // Held items keep their owners and are not copied.
    for (ModelNode* child : source.children) {
        if (child->owner || !child->parentBone || !child->attachBone) continue;
        std::unique_ptr<ModelNode> clone = child->Clone();
        if (AttachChildByName(clone.get(), BoneName(child->parentBone).c_str(), BoneName(child->attachBone).c_str(),
                              child->mirror != 0)) {
            clone.release();
        }
    }

    if (source.layers) {
        layers = source.layers->Share();
        for (ModelEffectDefinition* definition : layers->definitions) AddModelEffectDefinition(definition, 0, true);
    }
}

bool ModelNode::AttachChildByName(ModelNode* child, const char* parentBoneName, const char* attachBoneName,
                                  bool mirrored) {
    if (!instance || !child || !child->instance) return false;
    int32_t at = 0;
    if (BinarySearch(children.data, children.count, child, CompareAddress, &at)) return false;
    CalBone* onParent = parentBoneName ? instance->FindBone(parentBoneName) : nullptr;
    CalBone* onChild = attachBoneName ? child->instance->FindBone(attachBoneName) : nullptr;
    return AttachChild(child, onParent, onChild, mirrored);
}

bool ModelNode::AttachChild(ModelNode* child, CalBone* onParent, CalBone* onChild, bool mirrored) {
    if (!instance || !child || !child->instance || !onParent || !onChild) return false;
    int32_t at = 0;
    if (BinarySearch(children.data, children.count, child, CompareAddress, &at)) return false;
    child->parent = this;
    child->parentBone = onParent;
    child->attachBone = onChild;
    child->mirror = mirrored ? 1 : 0;
    children.Insert(at, &child);
    // Effects that ended while the child hung elsewhere run again on its new bones.
    child->FinishAttachedFx();
    InvalidateReflections();
    InvalidateModelEffects();
    return true;
}

bool ModelNode::RemoveChild(ModelNode* child) {
    int32_t at = 0;
    if (!child || !BinarySearch(children.data, children.count, child, CompareAddress, &at)) return false;
    children.RemoveAt(at);
    OnDetached(child);
    return true;
}

bool ModelNode::DetachChild(ModelNode* child) {
    if (!RemoveChild(child)) return false;
    LetGo(this, child);
    InvalidateReflections();
    InvalidateModelEffects();
    return true;
}

void ModelNode::DetachAll() {
    // Taken out of the list first: a child's deletion must not see itself listed here.
    DynArray<ModelNode*> detached(std::move(children));
    children.growBy = 2;
    for (ModelNode* child : detached) {
        OnDetached(child);
        LetGo(this, child);
    }
    detached.Clear();
    InvalidateReflections();
    InvalidateModelEffects();
}

void ModelNode::OnDetached(ModelNode* child) {
    // A node taken off leaves its holder as an object leaves the location: the owner's effects with
    // state flag 4 ("stopped when the object leaves") end; the caller tags say who started an effect.
    if (child->owner && (child->owner->classFlags & kDynamicObjectClass)) {
        static_cast<DynamicObject*>(child->owner)->StopFxByState(DynamicObject::kFxStopOnLeave);
    }
    child->DetachFx(nullptr);
}

bool ModelNode::HasReflections() {
    if (reflectDirty) {
        bool any = reflectMask != 0;
        for (int32_t i = 0; !any && i < children.count; ++i) any = children[i]->HasReflections();
        hasReflections = any ? 1 : 0;
        reflectDirty = 0;
    }
    return hasReflections != 0;
}

bool ModelNode::HasModelEffects() {
    if (effectsDirty) {
        bool any = currentEffect != nullptr;
        for (int32_t i = 0; !any && i < children.count; ++i) any = children[i]->HasModelEffects();
        hasEffects = any ? 1 : 0;
        effectsDirty = 0;
    }
    return hasEffects != 0;
}

void ModelNode::InvalidateReflections() {
    for (ModelNode* node = this; node; node = node->parent) {
        node->reflectDirty = 1;
        MarkPassesDirty(node->owner);
    }
}

void ModelNode::InvalidateModelEffects() {
    for (ModelNode* node = this; node; node = node->parent) {
        node->effectsDirty = 1;
        MarkPassesDirty(node->owner);
    }
}

GameObject* ModelNode::GetRootOwner() {
    ModelNode* root = this;
    while (root->parent) root = root->parent;
    return root->owner;
}

bool ModelNode::GetCarrierPosition(Vec3& out) {
    if (parent) return parent->GetCarrierPosition(out);
    if (!owner || !owner->GetLocation()) return false;
    owner->GetPosition(out);
    return true;
}
