#pragma once
// One skeletal instance's model object of the skeletal-animation library: its skeleton pose, its
// attached meshes, the single-track mixer in place of the library's mixer, and its renderer. The
// updates answer whether the pose changed so that holders can skip work for models that did not
// move.

#include <string>

#include "models/skeletal/library_renderer.h"

class CalModel;
class CalSkeleton;
class CoreModelRecord;
class SingleTrackMixer;

class LibraryModel {
public:
    LibraryModel() = default;
    ~LibraryModel();
    LibraryModel(const LibraryModel&) = delete;
    LibraryModel& operator=(const LibraryModel&) = delete;

    // Makes the model of core (an earlier one is destroyed first). False with a reason naming the
    // file when the core model has no skeleton or a mesh or animation names a bone it lacks. The
    // core record must outlive the model.
    bool Create(CoreModelRecord& core, std::string* error);
    // Safe to call again, and on a model never created.
    void Destroy();
    bool IsCreated() const { return model_ != nullptr; }

    // False for a mesh the core model lacks, or while a mesh or animation of the core model names a
    // bone the skeleton lacks.
    bool AttachMesh(int coreMeshId);
    void SetMaterialSet(int setId);

    CalModel* Model() const { return model_; }
    CoreModelRecord* Core() const { return core_; }
    CalSkeleton* Skeleton() const;
    // Null when the model was not created.
    SingleTrackMixer* Mixer() const { return mixer_; }
    LibraryRenderer& Renderer() { return renderer_; }

    // Mixer and skeleton.
    bool Update(float dt);
    // The mixer only; the skeleton follows at the next UpdateSkeletonIfMust or Update.
    bool UpdateMixer(float dt);
    bool UpdateSkeletonIfMust();
    // The track's time; true when that moves the pose (the track has an action).
    bool SetAnimTime(int track, float time);

private:
    CalModel* model_ = nullptr;
    SingleTrackMixer* mixer_ = nullptr;  // owned by model_
    CoreModelRecord* core_ = nullptr;
    LibraryRenderer renderer_;
};
