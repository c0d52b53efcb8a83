// The per-frame work of a model tree: animations, texture animations, events and model effects,
// and the animation controls that act across the tree.

#include "characters/objects/dynamic_object.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/submesh_cache.h"

namespace {

// The class flag is what makes the static_cast valid; a null owner or one of another class gives
// null, which callers must test for.
DynamicObject* AsDynamicObject(GameObject* owner) {
    return owner && (owner->classFlags & kDynamicObjectClass) ? static_cast<DynamicObject*>(owner) : nullptr;
}

}  // namespace

// A false result means an event handler may have deleted this node or the whole tree, so the
// caller must return at once without touching either. Events run after the pose has advanced and
// before effects and children are updated.
bool ModelNode::Update(float dt, void* eventArgument) {
    if (textureAnimations) textureAnimations->Update(dt);
    // A result of 0 skips the event step, any other value runs it when there is an owner, and 2
    // also ends the flagged effects first.
    const int result = instance ? instance->Update(dt) : 0;
    if (result != 0 && owner) {
        if (DynamicObject* object = AsDynamicObject(owner)) {
            object->dirtyFlags |= DynamicObject::kDirtyModelMatrix | DynamicObject::kDirtyGridCell;
            // Effects that last one cycle end before the next cycle's events start new ones.
            if (result == 2) object->StopFlaggedFx();
        }
        if (!ProcessAnimationEvents(eventArgument)) return false;
    }
    UpdateModelEffects(true);
    for (ModelNode* child : children)
        if (!child->Update(dt, eventArgument)) return false;
    return true;
}

// Follows the same path and the same false rule as Update, but advances only the mixer: texture
// animations are not stepped, the owner is not marked dirty, and UpdateModelEffects receives
// false.
bool ModelNode::UpdateMixer(float dt, void* eventArgument) {
    const int result = instance ? instance->UpdateMixer(dt) : 0;
    if (result != 0 && owner) {
        if (result == 2) {
            if (DynamicObject* object = AsDynamicObject(owner)) object->StopFlaggedFx();
        }
        if (!ProcessAnimationEvents(eventArgument)) return false;
    }
    UpdateModelEffects(false);
    for (ModelNode* child : children)
        if (!child->UpdateMixer(dt, eventArgument)) return false;
    return true;
}

bool ModelNode::ProcessAnimationEvents(void* eventArgument) {
    if (!instance) return true;
    DynamicObject* object = AsDynamicObject(owner);
    // An event may get this node's owner or the tree's owner deleted at once (a strike whose kill
    // deletes the striker), and this node with it: the walk stops then and reads nothing more of it.
    GameObject* const rootOwner = GetRootOwner();
    // Both weak references must be taken before the first event is sent, because afterwards the
    // owner field itself may be gone. The raw rootOwner is kept only to tell a tree that had no
    // owner from one whose owner has vanished; it is not dereferenced.
    const WeakRef<GameObject> kept = owner, treeOwner = rootOwner;
    int eventIndex = 0, track = 0;
    // The two locals are the cursor of the walk, and NextAnimationEvent moves them on until it
    // returns null.
    while (const AnimationEvent* event = instance->NextAnimationEvent(&eventIndex, &track, 0)) {
        // Texture events are handled by the node itself and need no owner. Other events are passed
        // over unless the owner is a DynamicObject.
        if (event->type == kEventTextureAnim) {
            const auto* named = dynamic_cast<const NamedEventData*>(event->payload.get());
            if (named) StartTextureAnimation(named->name.c_str());
        } else if (object) {
            object->OnModelEvent(event->type, event->payload.get(), eventArgument, event->ordinal);
            if (!kept || (rootOwner && !treeOwner)) return false;
        }
    }
    return true;
}

bool ModelNode::StartTextureAnimation(const char* name) {
    return textureAnimations && name && textureAnimations->Start(name);
}

// Returns this node's animation, or null when it has none by that name, in which case the children
// are not asked either. Results from the children are ignored, so a tree may be only partly
// playing.
ModelAnimation* ModelNode::PlayAnimation(const char* name, float fadeIn, float playTime, float speed, uint32_t tag1,
                                         uint32_t tag2, int32_t low, int32_t high, int depth) {
    if (!instance) return nullptr;
    // A zero fade is a hard cut, so the running animation is stopped rather than blended. This
    // happens before the lookup, so it also applies when the name is not found.
    if (fadeIn == 0.0f && instance->IsAnimating(0)) instance->StopAnimation(0);
    ModelAnimation* animation = FindAnimation(name, tag1, tag2, low, high);
    if (!animation) return nullptr;
    instance->PlayAnimation(0, animation, fadeIn, playTime, speed, animation->name.c_str());
    // Depth counts levels below this node: 0 plays here only, 1 adds the direct children. Each
    // child looks the name up in its own model.
    if (depth > 0) {
        for (int32_t i = children.count - 1; i >= 0; --i)
            children[i]->PlayAnimation(name, fadeIn, playTime, speed, tag1, tag2, low, high, depth - 1);
    }
    return animation;
}

// Depth limits the descent as in PlayAnimation, but a node without an instance still passes the
// time on. SetAnimationSpeed has no limit and reaches the whole tree.
void ModelNode::SetAnimationTime(float time, int depth) {
    if (instance) instance->SetAnimationTime(0, time);
    if (depth > 0) {
        for (int32_t i = children.count - 1; i >= 0; --i) children[i]->SetAnimationTime(time, depth - 1);
    }
}

void ModelNode::SetAnimationSpeed(float speed) {
    if (instance) instance->SetAnimationSpeed(0, speed);
    for (ModelNode* child : children) child->SetAnimationSpeed(speed);
}

ModelAnimation* ModelNode::FindAnimation(const char* name, uint32_t tag1, uint32_t tag2, int32_t low,
                                         int32_t high) const {
    if (!instance || !instance->skeletalModel || !name) return nullptr;
    return instance->skeletalModel->index.Find(name, tag1, tag2, low, high);
}

bool ModelNode::IsAnimating() const { return instance && instance->IsAnimating(0); }

int ModelNode::CountAnimationEvents(int32_t type) const { return instance ? instance->CountAnimationEvents(type) : 0; }

// lastVertexColor remembers what the caches hold, so asking for the same colour again costs no
// rewrite. Children are visited even when this node is skipped, as each decides for itself.
void ModelNode::SetModelColor(uint32_t argb) {
    // A playing model writes its colours with every new pose.
    if (instance && !instance->IsAnimating(0) && instance->lastVertexColor != argb) {
        instance->lastVertexColor = argb;
        for (std::vector<SubmeshCache>& mesh : instance->vertexCache) {
            for (SubmeshCache& cache : mesh) cache.SetColor(argb);
        }
    }
    for (ModelNode* child : children) child->SetModelColor(argb);
}
