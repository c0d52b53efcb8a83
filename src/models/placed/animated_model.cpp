/*
 * Wraps either a mesh or a skeletal model, at most one at a time, behind one interface for
 * placement, drawing, hit tests and animation. SetMesh and SetSkeletal drop the old model, refill
 * the chain of pieces from the new one and compute the box. Placement setters write into the held
 * instance and mark the world matrix stale; it is rebuilt on demand, through the parent and its
 * bones when AttachTo has set them. Update advances the animation, poses the pieces, refreshes the
 * box and then reports events to the listener.
 */
#include "models/placed/animated_model.h"

#include <vector>

#include "app/shell/frame_loop.h"
#include "models/objects/animation_event_listener.h"
#include "models/mesh/material_state.h"
#include "models/mesh/mesh_animation.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_instance.h"
#include "models/definitions/model_rig.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"

namespace {

enum PlacementFieldId { kPosition, kScale, kAngles };

// Negating all nine values reverses the sign of the determinant, so the result mirrors as well as
// turns; the translation is kept.
void NegateRotation(Mat34& m) {
    for (float& value : m.rot.m) value = -value;
}

}  // namespace

AnimatedModel::AnimatedModel() = default;

AnimatedModel::~AnimatedModel() { ReleaseModel(); }

// The chain of pieces is not touched here, so code that goes on using the object must also call
// Clear, as both setters do.
void AnimatedModel::ReleaseModel() {
    mesh.reset();
    animation.reset();
    skeletal.reset();
}

void AnimatedModel::SetMesh(std::unique_ptr<MeshModelInstance> meshInstance) {
    ReleaseModel();
    mesh = std::move(meshInstance);
    // The chain starts afresh: pieces of an earlier model would point at its released textures.
    Clear();
    // A null instance, or one without a model, leaves the chain empty; the box is still recomputed
    // so that it does not go on describing the earlier model.
    if (mesh && mesh->model) mesh->model->BuildMeshInstance(this);
    ComputeBox();
}

void AnimatedModel::SetSkeletal(std::unique_ptr<SkeletalModelInstance> skeletalInstance) {
    ReleaseModel();
    skeletal = std::move(skeletalInstance);
    Clear();
    if (skeletal) {
        skeletal->ExportToFrameMesh(this);
        RefreshContentFlags(false);
    }
    ComputeBox();
}

// Bones are looked up once and kept as pointers, so both models must be set before this call, and
// it must be repeated when either gets a new skeleton. newParent is borrowed and must outlive the
// attachment; null detaches.
void AnimatedModel::AttachTo(const ModelRig* rig, AnimatedModel* newParent) {
    const auto* skeletalRig = dynamic_cast<const SkeletalModelRig*>(rig);
    if (skeletal) ownBone = skeletalRig && !skeletalRig->ownBone.empty() ? FindBone(skeletalRig->ownBone.c_str()) : nullptr;
    parent = newParent;
    parentBone = parent && rig && !rig->parentBone.empty() ? parent->FindBone(rig->parentBone.c_str()) : nullptr;
    mirror = rig && rig->mirror;
    worldMatrixValid = false;
}

CalBone* AnimatedModel::FindBone(const char* name) const {
    if (!name || !skeletal) return nullptr;
    return skeletal->FindBone(name);
}

std::unique_ptr<AnimatedModel> AnimatedModel::Clone() const {
    auto copy = std::make_unique<AnimatedModel>();
    copy->CopyFrom(*this);
    return copy;
}

// Duplicates a mesh instance directly, but creates a skeletal one anew by model name and then
// copies its placement. The attachment and the running animation are not carried over, so a clone
// needs its own AttachTo and PlayAnimation.
void AnimatedModel::CopyFrom(const AnimatedModel& source) {
    if (source.mesh) {
        SetMesh(std::unique_ptr<MeshModelInstance>(source.mesh->Duplicate()));
    } else if (source.skeletal && source.skeletal->skeletalModel) {
        SkeletalModelManager* manager = source.skeletal->manager ? source.skeletal->manager : skeletalModelManager;
        if (manager) {
            SetSkeletal(manager->CreateInstance(source.skeletal->skeletalModel->name));
            if (skeletal) {
                skeletal->scale = source.skeletal->scale;
                skeletal->position = source.skeletal->position;
                skeletal->angles = source.skeletal->angles;
                // The placement was written straight into the fields, past PlacementField, so the
                // instance's cached matrix has to be marked stale by hand.
                skeletal->matrixValid = 0;
            }
        }
    }
    worldMatrixValid = false;
    if (source.First() && source.worldCopy && First()) MakeWorldCopyChain();
    const SubMesh* from = source.First();
    // Pieces are paired by their place in the chain, and the walk ends with the shorter one. Each
    // material state is cloned so that a later change to one model's state does not show on the
    // other.
    for (SubMesh* piece = First(); piece && from; piece = piece->next, from = from->next) {
        piece->materialSet = from->materialSet;
        if (from->materialState) piece->SetMaterialState(from->materialState->Clone());
    }
}

// The text belongs to the model, so the pointer is good only while that model lives; null means
// there is no model to name.
const char* AnimatedModel::ModelName() const {
    if (mesh) return mesh->model ? mesh->model->fileName.c_str() : nullptr;
    if (skeletal && skeletal->skeletalModel) return skeletal->skeletalModel->name.c_str();
    return nullptr;
}

// Gives a pointer for writing and marks both the instance's matrix and the world matrix stale
// beforehand, so the write must follow before either matrix is asked for again. Without a model it
// answers null, and the setters then drop their value.
Vec3* AnimatedModel::PlacementField(int field) {
    worldMatrixValid = false;
    if (mesh) {
        mesh->matrixValid = 0;
        return field == kPosition ? &mesh->position : field == kScale ? &mesh->scale : &mesh->angles;
    }
    if (skeletal) {
        skeletal->matrixValid = 0;
        return field == kPosition ? &skeletal->position : field == kScale ? &skeletal->scale : &skeletal->angles;
    }
    return nullptr;
}

void AnimatedModel::SetPosition(const Vec3& value) {
    if (Vec3* field = PlacementField(kPosition)) *field = value;
}

Vec3 AnimatedModel::GetPosition() const {
    if (mesh) return mesh->position;
    if (skeletal) return skeletal->position;
    return {0, 0, 0};
}

void AnimatedModel::SetScale(const Vec3& value) {
    if (Vec3* field = PlacementField(kScale)) *field = value;
}

Vec3 AnimatedModel::GetScale() const {
    if (mesh) return mesh->scale;
    if (skeletal) return skeletal->scale;
    return {1, 1, 1};
}

void AnimatedModel::SetAngles(const Vec3& radians) {
    if (Vec3* field = PlacementField(kAngles)) *field = radians;
}

void AnimatedModel::SetAngleX(float radians) {
    if (Vec3* field = PlacementField(kAngles)) field->x = radians;
}

void AnimatedModel::SetAngleY(float radians) {
    if (Vec3* field = PlacementField(kAngles)) field->y = radians;
}

void AnimatedModel::SetAngleZ(float radians) {
    if (Vec3* field = PlacementField(kAngles)) field->z = radians;
}

void AnimatedModel::SetMatrixSource(MatrixSource function, void* argument) {
    matrixSource = function;
    matrixSourceArgument = argument;
}

const Mat34& AnimatedModel::GetMatrix() {
    // The source is asked on each call and its answer is not cached. A null answer falls back to
    // the model's own world matrix.
    if (matrixSource) {
        if (const Mat34* m = matrixSource(matrixSourceArgument)) return *m;
    }
    return GetWorldMatrix();
}

const Mat34& AnimatedModel::GetWorldMatrix() {
    if (!worldMatrixValid) ComputeWorldMatrix();
    return worldMatrix;
}

// Products apply the right-hand matrix first. With translations alone, an own bone at (0, 2, 0), a
// parent bone at (0, 10, 0) and a parent at (100, 0, 0) give (0, -2, 0), then (0, 8, 0), then
// (100, 8, 0), which puts the own bone at (100, 10, 0), exactly on the parent's. The parent is
// asked through GetMatrix, so its matrix source counts and the call climbs the whole line of
// parents, which must not form a loop.
void AnimatedModel::ComputeWorldMatrix() {
    const bool onParentBone = parent && parentBone && parent->skeletal;
    if (parent && ownBone && skeletal) {
        // The own bone is carried onto the parent's bone: the inverse of its placement in this
        // model, then the parent bone's placement in the parent.
        Mat34 bone;
        skeletal->GetBoneMatrix(&bone, ownBone);
        if (mirror) NegateRotation(bone);
        Mat34 m;
        Mat34Inverse(bone, &m);
        if (onParentBone) {
            Mat34 parentMatrix;
            parent->skeletal->GetBoneMatrix(&parentMatrix, parentBone);
            // m is both an operand and the result, so Mat34Multiply has to cope with the two being
            // the same object.
            Mat34Multiply(&m, parentMatrix, m);
        }
        Mat34Multiply(&worldMatrix, parent->GetMatrix(), m);
    } else if (onParentBone) {
        Mat34 m;
        parent->skeletal->GetBoneMatrix(&m, parentBone);
        if (mirror) NegateRotation(m);
        Mat34Multiply(&worldMatrix, parent->GetMatrix(), m);
    } else if (parent) {
        // Attached without bones, the model takes the parent's matrix as it is; its own position,
        // scale and angles, and mirror, play no part.
        worldMatrix = parent->GetMatrix();
    } else if (mesh) {
        worldMatrix = *mesh->GetMatrix();
    } else if (skeletal) {
        worldMatrix = skeletal->GetWorldMatrix();
    } else {
        worldMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    }
    worldMatrixValid = true;
}

// The box is in model space; the matrix carries it into the world.
void AnimatedModel::GetBounds(Vec3* min, Vec3* max, Mat34* matrix) {
    *min = instanceMin;
    *max = instanceMax;
    *matrix = GetMatrix();
}

void AnimatedModel::Render(int pass, uint32_t colour, const SubMesh* highlightSubMesh, uint32_t highlightColour,
                           const LightManager* lights) {
    const Mat34 world = GetMatrix();
    // With colour 0 no colour list is passed, and the highlight is ignored too.
    if (colour == 0) {
        MeshInstance::Render(world, pass, nullptr, lights);
        return;
    }
    // One entry per piece of the chain, however long it is.
    std::vector<uint32_t> colours;
    for (const SubMesh* piece = First(); piece; piece = piece->next) {
        // The list must follow the order of the chain. A highlight colour of 0 leaves the
        // highlighted piece in the common colour.
        colours.push_back(piece == highlightSubMesh && highlightColour != 0 ? highlightColour : colour);
    }
    MeshInstance::Render(world, pass, colours.data(), lights);
}

bool AnimatedModel::IsVisible() { return MeshInstance::IsVisible(GetMatrix()); }

SubMesh* AnimatedModel::SegmentTest(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared,
                                    int contentMask) {
    return MeshInstance::SegmentTest(GetMatrix(), start, end, hitOut, maxDistanceSquared, contentMask);
}

SubMesh* AnimatedModel::SegmentTestCollision(const Vec3& start, const Vec3& end, Vec3* hitOut,
                                             float* maxDistanceSquared) {
    return MeshInstance::SegmentTestCollision(GetMatrix(), start, end, hitOut, maxDistanceSquared);
}

// This and the next two tests differ only in the part they pass on; each uses GetMatrix, so hits
// agree with where Render draws.
bool AnimatedModel::SegmentTestCutPaths(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared) {
    return SegmentTestPart(cutPathsPart, GetMatrix(), start, end, hitOut, maxDistanceSquared, nullptr);
}

bool AnimatedModel::SegmentTestPaths(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared) {
    return SegmentTestPart(pathsPart, GetMatrix(), start, end, hitOut, maxDistanceSquared, nullptr);
}

bool AnimatedModel::SegmentTestWall(const Vec3& start, const Vec3& end, Vec3* hitOut, float* maxDistanceSquared) {
    return SegmentTestPart(wallPart, GetMatrix(), start, end, hitOut, maxDistanceSquared, nullptr);
}

// Mesh animations belong to the rig, so a mesh needs a MeshModelRig here; skeletal ones are found
// in the model's own index and rig is ignored. The lookup matches the one in PlayAnimation.
bool AnimatedModel::HasAnimation(const ModelRig* rig, const char* name) const {
    if (!name) return false;
    if (mesh) {
        const auto* meshRig = dynamic_cast<const MeshModelRig*>(rig);
        return meshRig && meshRig->FindAnimation(name);
    }
    if (skeletal && skeletal->skeletalModel) return skeletal->skeletalModel->index.Find(name, 0, 0, -1, -1) != nullptr;
    return false;
}

// The two kinds fail differently: a mesh keeps its current animation when the name is unknown,
// while a skeletal model has already stopped track 0. randomStart affects only meshes and fadeIn
// only skeletal models.
bool AnimatedModel::PlayAnimation(const ModelRig* rig, const char* name, float length, float speed,
                                  bool randomStart, float fadeIn, float* outTime) {
    if (mesh) {
        const auto* meshRig = dynamic_cast<const MeshModelRig*>(rig);
        if (!meshRig || !name) return false;
        std::unique_ptr<MeshAnimation> copy = meshRig->CreateAnimation(name);
        if (!copy) return false;
        // The length counts cycles; none asked for plays for ever.
        copy->StartFrom(animation.get(), length <= 0 ? 1e10f : length, speed, randomStart);
        // The old animation is replaced only now because StartFrom above still reads it.
        animation = std::move(copy);
        if (outTime) *outTime = animation->position;
        return true;
    }
    if (skeletal) {
        skeletal->StopAnimation(0);
        if (!name || !skeletal->skeletalModel) return false;
        ModelAnimation* found = skeletal->skeletalModel->index.Find(name, 0, 0, -1, -1);
        if (!found) return false;
        skeletal->PlayAnimation(0, found, fadeIn, length, speed);
        if (outTime) *outTime = 0;
        return true;
    }
    return false;
}

// Returns whether the animation moved. Without pose, time runs on but the pieces and box stay as
// they are and no events are reported, which saves the work for a model that need not be shown.
// With nothing to animate, outTime is left untouched.
bool AnimatedModel::Update(AnimationEventListener* listener, bool keepColours, bool pose, float* outTime) {
    const auto dt = static_cast<float>(frameTime);
    if (animation) {
        const bool moved = animation->Advance(dt);
        if (moved && pose) {
            animation->ApplyPose(*this);
            if (animation->updateBox) UniteBoxes();
            int32_t cursor = 0;
            // The loop goes back to animation after each callback, so a listener must not stop or
            // replace it from inside OnAnimationEvent.
            while (const AnimationEvent* event = animation->NextDueEvent(cursor)) {
                if (listener) listener->OnAnimationEvent(event->type, event->payload.get());
            }
        }
        if (outTime) *outTime = animation->position;
        return moved;
    }
    if (skeletal) {
        bool moved;
        if (!pose) {
            moved = skeletal->UpdateMixer(dt) != 0;
        } else {
            moved = skeletal->Update(dt) != 0;
            if (moved) {
                // The pieces take the new pose first, since UniteBoxes is to give the box of that
                // pose.
                skeletal->RefreshFrameMesh(First(), keepColours);
                UniteBoxes();
                int eventIndex = 0, track = 0;
                while (const AnimationEvent* event = skeletal->NextAnimationEvent(&eventIndex, &track, 0)) {
                    if (listener) listener->OnAnimationEvent(event->type, event->payload.get());
                }
            }
        }
        if (outTime) *outTime = skeletal->track.time;
        return moved;
    }
    return false;
}

bool AnimatedModel::IsAnimating() const {
    // A finished animation stays held until it is replaced or stopped, so its presence alone does
    // not mean that it is playing.
    if (animation) return animation->IsPlaying();
    if (skeletal) return skeletal->IsAnimating(0);
    return false;
}

void AnimatedModel::SetAnimationTime(float t) {
    if (animation) {
        animation->Advance(t);
    } else if (skeletal) {
        skeletal->SetAnimationTime(0, t);
    }
}

// A mesh gets its rest pose written back even if no animation was held. For a skeletal model only
// track 0 is stopped, and its pieces are not refreshed here.
void AnimatedModel::StopAnimation() {
    if (mesh) {
        animation.reset();
        if (mesh->model) {
            mesh->model->WritePoseTo(First());
            // The animation moved the pieces' boxes with the pose; the rest pose takes its own back.
            ComputeBox();
        }
    } else if (skeletal) {
        skeletal->StopAnimation(0);
    }
}
