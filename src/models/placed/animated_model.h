#pragma once
// The model a placed object shows: its MeshInstance chain is filled from one mesh model (through a
// MeshModelInstance) or one skeletal model (through a SkeletalModelInstance). It adds the mesh
// animation playing on it, its attachment to a bone of a parent model, and a cached world matrix.
// It adds no virtual operations; the chain's draw and segment operations are forwarded with
// GetMatrix() as the world matrix.

#include <cstdint>
#include <memory>

#include "models/mesh/mesh_instance.h"

class AnimationEventListener;
class CalBone;
class LightManager;
class MeshAnimation;
class MeshModelInstance;
class ModelRig;
class SkeletalModelInstance;

class AnimatedModel : public MeshInstance {
public:
    // Answers the matrix a model takes instead of its own (null: its own).
    using MatrixSource = const Mat34* (*)(void* argument);

    AnimatedModel();
    // The model, the animation, then the chain.
    ~AnimatedModel() override;

    // --- Model ---
    // Destroys the mesh instance, the animation copy and the skeletal instance.
    void ReleaseModel();
    // The chain becomes one piece per mesh of the instance's model (the instance is kept).
    void SetMesh(std::unique_ptr<MeshModelInstance> meshInstance);
    // The chain becomes one piece per drawable submesh of the skeletal model (the instance is kept).
    void SetSkeletal(std::unique_ptr<SkeletalModelInstance> skeletalInstance);
    // Hangs the model on parent (null: none): on the parent's bone the rig names, with this model's
    // own bone (skeletal rigs) placed on it, mirrored when the rig says so.
    void AttachTo(const ModelRig* rig, AnimatedModel* newParent);
    // A bone of this model's skeleton by exact name; null without a name or a skeleton.
    CalBone* FindBone(const char* name) const;
    // A new model of the same kind and file, placement, world copies and materials.
    std::unique_ptr<AnimatedModel> Clone() const;
    void CopyFrom(const AnimatedModel& source);
    // The mesh model's file name, the skeletal model's name, or null.
    const char* ModelName() const;

    // --- Transform: into the model's instance; the world matrix is computed again on next use ---
    void SetPosition(const Vec3& value);
    Vec3 GetPosition() const;  // zero without a model
    void SetScale(const Vec3& value);
    Vec3 GetScale() const;  // 1 without a model
    void SetAngles(const Vec3& radians);
    void SetAngleX(float radians);
    void SetAngleY(float radians);
    void SetAngleZ(float radians);
    void InvalidateWorldMatrix() { worldMatrixValid = false; }
    void SetMatrixSource(MatrixSource function, void* argument);
    // The source's matrix when one is set (and answers), else GetWorldMatrix().
    const Mat34& GetMatrix();
    const Mat34& GetWorldMatrix();
    // The instance's local box and the matrix that places it.
    void GetBounds(Vec3* min, Vec3* max, Mat34* matrix);

    // --- Drawing and queries under GetMatrix() ---
    // With a non-zero colour every piece takes it, except highlightSubMesh, which takes
    // highlightColour when that is not 0.
    void Render(int pass, uint32_t colour, const SubMesh* highlightSubMesh, uint32_t highlightColour,
                const LightManager* lights);
    bool IsVisible();
    SubMesh* SegmentTest(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared,
                         int contentMask);
    SubMesh* SegmentTestCollision(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared);
    bool SegmentTestCutPaths(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared);
    bool SegmentTestPaths(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared);
    bool SegmentTestWall(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared);
    uint8_t SpecialMask() const { return specialMask; }
    // Whether a drawn piece takes part in a blended pass (4 or 8).
    bool IsBlended() const { return (contentUnion & 0xC) != 0; }

    // --- Animation ---
    // Whether the model can play an animation of that name: a mesh model through the rig's
    // animations, a skeletal model through its animation index.
    bool HasAnimation(const ModelRig* rig, const char* name) const;
    // Starts the animation of that name for length cycles (mesh models: length <= 0 plays for ever,
    // continuing the pose of the animation before) or length seconds (skeletal: negative plays for
    // ever). A skeletal model stops what it played first, even when the name is missing; a mesh
    // model keeps playing it. False when the model has no such animation. outTime (when given)
    // takes the start time.
    bool PlayAnimation(const ModelRig* rig, const char* name, float length, float speed, bool randomStart,
                       float fadeIn, float* outTime);
    // One frame step; with pose the new pose is written into the chain, its boxes united and the
    // due events given to listener. outTime (when given) takes the animation time. True when the
    // pose moved.
    bool Update(AnimationEventListener* listener, bool keepColours, bool pose, float* outTime);
    bool IsAnimating() const;
    // Moves the animation on to (mesh: by) t seconds, to restore a saved time right after playing.
    void SetAnimationTime(float t);
    // A mesh model goes back to its rest pose; a skeletal model's track stops where it is.
    void StopAnimation();

    std::unique_ptr<SkeletalModelInstance> skeletal;
    std::unique_ptr<MeshModelInstance> mesh;
    std::unique_ptr<MeshAnimation> animation;  // the copy playing on a mesh model
    AnimatedModel* parent = nullptr;            // not owned
    CalBone* parentBone = nullptr;              // of the parent's skeleton
    CalBone* ownBone = nullptr;                 // of this model's skeleton, placed on parentBone
    bool mirror = false;
    Mat34 worldMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    bool worldMatrixValid = false;
    MatrixSource matrixSource = nullptr;
    void* matrixSourceArgument = nullptr;

private:
    void ComputeWorldMatrix();
    // The placement a setter writes: the mesh instance's, else the skeletal instance's; null without
    // a model. The instance's own matrix and the world matrix are flagged for recomputation.
    Vec3* PlacementField(int field);
};
