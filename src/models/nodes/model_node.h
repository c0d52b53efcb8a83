#pragma once
// A node of a composite model tree: one skeletal model, the child nodes hung on bones of its
// skeleton (a sword in a hand, a rider on a mount), and what belongs to its model: a shadow source,
// texture frame animations, the effects bound to its bones, its permanent layers and the model
// effects running on it. The node is no game object: its owner (a dynamic object, an item) holds the
// root and is told of changes through its model-change flags; a child may have an owner of its own
// and then survives being detached.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "foundation/math/matrix.h"
#include "models/mesh/mesh_model_instance.h"
#include "models/mesh/texture_animation_set.h"

class AnimationEventData;
class AttachedFx;
class CalBone;
class EffectList;
class EffectInstance;
class GameObject;
class ModelAnimation;
class ModelEffectDefinition;
class ParconCursor;
class ModelEffectInstance;
class ModelLayerList;
class SkeletalModelInstance;

class ModelNode {
public:
    ModelNode() = default;
    // Clear, and the bound effects destroyed when the owner has not done so.
    ~ModelNode();
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;

    // Back to empty: the children detached, the models and animations deleted, the layers let go,
    // the model effects deleted. The bound effects and the transform fields stay.
    void Clear();
    // Clear, then a new instance of the skeletal model file; false when none could be made (the
    // manager logs why).
    bool LoadModel(const char* path);
    // A new node filled by CopyFrom(this).
    std::unique_ptr<ModelNode> Clone() const;
    // Fills a freshly made node from source: the model anew, the non-periodic carried effects, the
    // texture animations, the ownerless children (held items stay with their owners) and the shared
    // layers, each started again.
    void CopyFrom(const ModelNode& source);

    // Hangs child by its bone attachBoneName on this node's bone parentBoneName; false, changing
    // nothing, without both instances, for a child already hung here or for a bone not found.
    bool AttachChildByName(ModelNode* child, const char* parentBoneName, const char* attachBoneName, bool mirror);
    bool AttachChild(ModelNode* child, CalBone* parentBone, CalBone* attachBone, bool mirror);
    // Takes the child out of the list (and tells it so) but keeps its links; false when it is not
    // a child.
    bool RemoveChild(ModelNode* child);
    // Takes the child out, clears its links and deletes it when it has no owner.
    bool DetachChild(ModelNode* child);
    void DetachAll();
    // A child has been taken out: its owner stops the effects flagged to end on detaching, and the
    // effects bound to its bones let go of it.
    void OnDetached(ModelNode* child);

    // Whether this node or one below it has a reflection layer / a current model effect, computed
    // again only after an invalidation.
    bool HasReflections();
    bool HasModelEffects();
    // Mark the fact stale here and on every ancestor, and tell each of their owners (bit 4).
    void InvalidateReflections();
    void InvalidateModelEffects();

    // The owner of the root of the node's tree.
    GameObject* GetRootOwner();
    // The position of the topmost owner placed in a location; false when that node's owner is not.
    bool GetCarrierPosition(Vec3& out);

    // Transforms (model_node_transform.cpp).
    // The root's world matrix: the model's quarter turn, scale and pivot, the caller's scales, the
    // forced scale, then the frame whose +z looks along direction with +y toward up, at position.
    void BuildMatrix(Mat34& out, const Vec3& position, const Vec3& direction, const Vec3& up,
                     const float scale[3]) const;
    // With a forced scale, the rotation rows times forceScale / the model's scale; false without.
    bool ApplyForceScale(Mat34& matrix) const;
    // Turns the parent's world matrix into this node's: attachBone fixed onto the parent's
    // parentBone. A node without a parent keeps the matrix.
    void ApplyAttachRule(Mat34& matrix) const;
    // matrix goes in as the world matrix of the tree's root and comes out as the world matrix of
    // this node, or of the given bone of this node's skeleton.
    void GetBoneWorldMatrix(Mat34& matrix, CalBone* bone);
    // The vertical cylinder around the instance's current box under world.
    void UpdateBoundingCylinder(const Mat34& world);

    // Model effects (model_node_effects.cpp).
    // Starts or renews the effect of that name in the process-wide library; none for an unknown
    // name. A time of 0 takes the definition's default; 0 or less after that runs unlimited.
    ModelEffectInstance* AddModelEffect(const char* name, float time);
    // The same with a definition; forceNew adds an instance even when one of that name runs.
    ModelEffectInstance* AddModelEffectDefinition(ModelEffectDefinition* definition, float time, bool forceNew);
    // Deletes the effects whose definition has a flag in mask.
    void RemoveModelEffects(uint32_t mask);
    // Starts again each permanent layer whose definition has a flag in mask.
    void RefreshLayers(uint32_t mask);
    // Advances every effect by the frame time and drops the expired ones; with select the current
    // effect becomes the one of the highest level, the youngest among equals.
    void UpdateModelEffects(bool select);
    // The current effect's fade when it forces its alpha, else the largest fade of all; 0 without
    // effects.
    float GetEffectAlpha() const;
    // Whether any running effect hides the model under it.
    bool IsModelHidden() const;

    // Reading a "model" list (model_node_load.cpp): the cursor stands on the list's name; the model
    // path, then the keys in file order and the sub-models hung on their bones. False, with nothing
    // after the path read, when the model gives no instance; a missing required value throws the
    // parser's error naming the file.
    bool Load(ParconCursor& cursor);

    // Per frame (model_node_update.cpp). Texture animations, the pose, the owner's model-change
    // flags, a finished cycle's flagged effects, the animation events and the model effects, then
    // the children. The event argument goes back to the owner with each event. False when an event
    // deleted an owner in the tree: the update stopped there, and this node may be gone.
    bool Update(float dt, void* eventArgument);
    // The same with the mixer only: no texture animations, no flags, no new current effect.
    bool UpdateMixer(float dt, void* eventArgument);
    bool ProcessAnimationEvents(void* eventArgument);
    // False without a texture animation set or a named animation of that name.
    bool StartTextureAnimation(const char* name);
    // Plays the animation found by name and tags on track 0 and, depth levels down, on the children
    // (from the last); a node without it passes nothing on. The animation found here, or none.
    ModelAnimation* PlayAnimation(const char* name, float fadeIn, float playTime, float speed, uint32_t tag1,
                                  uint32_t tag2, int32_t low, int32_t high, int depth);
    void SetAnimationTime(float time, int depth);
    // Every node of the tree.
    void SetAnimationSpeed(float speed);
    ModelAnimation* FindAnimation(const char* name, uint32_t tag1, uint32_t tag2, int32_t low, int32_t high) const;
    bool IsAnimating() const;
    int CountAnimationEvents(int32_t type) const;
    // The vertex colour of every node whose track 0 stands still and whose colour differs.
    void SetModelColor(uint32_t argb);

    // Drawing (model_node_render.cpp); parentWorld is the world matrix of the parent, or of the
    // owner at the root. Pass 63 draws models and layers, 1 models only, 8 layers only. A child
    // without an effect of its own draws its parent's unless that one is for the parent only. With
    // lighting, a layer that wants no lights is drawn with lighting switched off.
    void Render(const Mat34& parentWorld, int pass, uint32_t colourOverride, float alpha,
                ModelEffectInstance* inheritedEffect, float effectAlpha, bool hideModel, bool lighting);
    void RenderReflections(const Mat34& parentWorld, const Mat3& basis, uint8_t alpha, float du, float dv, float scale);
    void DrawSkeletons(const Mat34& parentWorld);
    void UpdateShadowVolumes(const Mat34& parentWorld, const Vec3& light, float groundHeight);
    void RenderShadowVolumes(int frontFaces, int argument);
    void UpdateProjectedShadows(const Mat34& parentWorld, const Vec3& light, float shadowHeight, int extra);
    void RenderProjectedShadows(uint32_t colour);
    // Adds the cached vertices and faces of every node.
    void CountGeometry(int& vertices, int& faces) const;

    // Bone-bound effects (model_node_fx.cpp). placement is the world matrix of the tree root's
    // owner. Mode 1 hands the instance to the location's list and keeps following it, mode 2 leaves
    // it where it starts; either falls back to carrying it without an owner in a location.
    AttachedFx* AttachFx(EffectInstance* instance, const Mat34& placement, CalBone* bone1, CalBone* bone2,
                         int32_t count, int mode);
    // A record restored from a save: tracked when its instance is free, else carried.
    void AddAttachedFx(AttachedFx* record, const Mat34& placement);
    // After the owner was placed in a location (again): the tracked instances join its list.
    void RegisterWorldFx();
    // Ends the tracked record of that instance; false when there is none.
    bool RemoveWorldFx(EffectInstance* instance);
    // Places and updates the bound effects of the whole tree; drops the switched-off ones.
    void UpdateAttachedFx(const Mat34& placement);
    // Appends the carried instances of the tree that have something to draw.
    void CollectRenderableFx(std::vector<GameObject*>& list);
    // This node's owner becomes the owner of its bound instances.
    void SetFxOwner();
    // Stops the bound effects of the tree that test picks; how many it picked.
    int StopFxIf(bool (*test)(AttachedFx* record, void* data), void* data);
    // Resumes every bound effect instance of the subtree.
    void FinishAttachedFx();
    // Every bound instance of the subtree lets go of its bones; with a list, the periodic carried
    // ones are handed to it and a fresh copy without bones stays on the node.
    void DetachFx(EffectList* list);
    // Destroys every bound record of the subtree with the instances this node carries; the
    // instances it placed in the location's list are let go there (LetGo).
    void DestroyAttachedFx();

    ModelNode* parent = nullptr;  // none at the root
    CalBone* parentBone = nullptr;  // in the parent's skeleton
    CalBone* attachBone = nullptr;  // in this node's skeleton, fixed onto parentBone
    uint8_t mirror = 0;             // attach with the attach bone's rotation negated
    DynArray<ModelNode*> children{2};  // sorted by address; owned unless they have an owner
    SkeletalModelInstance* instance = nullptr;  // owned
    std::unique_ptr<MeshModelInstance> shadowModel;  // the mesh the shadow edges are built from
    float shadowWeldTolerance = 0.0001f;  // squared distance that joins shadow vertices to the model's
    std::unique_ptr<TextureAnimationSet> textureAnimations;  // one slot per cached submesh
    GameObject* owner = nullptr;  // not owned; an owned node is never deleted by its parent
    uint32_t reflectMask = 0;     // bit i: cached submesh i also gets the reflection layer
    uint8_t reflectDirty = 1;
    uint8_t hasReflections = 0;
    uint8_t effectsDirty = 1;
    uint8_t hasEffects = 0;
    Vec3 boundCenter{0, 0, 0};
    Vec3 boundAxis{0, 1, 0};
    float boundHeight = 0;
    float boundRadius = 0;  // kept for the owner; never computed here
    DynArray<AttachedFx*> carriedFx;  // owned; placed, updated and drawn through this node
    DynArray<AttachedFx*> trackedFx;  // owned; instances in the location's list, sorted by instance address
    uint8_t useLights = 1;
    uint8_t castsShadow = 0;
    ModelLayerList* layers = nullptr;  // shared among copies
    DynArray<ModelEffectInstance*> modelEffects;  // owned; sorted by definition name
    WeakRef<ModelEffectInstance> currentEffect;  // the one drawn; one of modelEffects
    float forceScale = 0;  // uniform scale replacing the model's own; 0 off

private:
    // One "model" sub-list: the bones, the optional mirror flag and the child's own list.
    void LoadSubModel(ParconCursor& cursor);
    void LoadShadow(ParconCursor& cursor, std::string& exportPath);
    void LoadTextureAnimation(ParconCursor& cursor);
    void LoadLayer(ParconCursor& cursor);
    // The model's scale, 1 without a model.
    float ModelScale() const;
};
