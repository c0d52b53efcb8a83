#include "models/skeletal/library_model.h"

#include <cal3d/mesh.h>
#include <cal3d/mixer.h>
#include <cal3d/model.h>

#include "models/skeletal/core_model_record.h"
#include "models/skeletal/single_track_mixer.h"

LibraryModel::~LibraryModel() {
    Destroy();
}

bool LibraryModel::Create(CoreModelRecord& core, std::string* error) {
    Destroy();
    if (!core.CheckBoneLinks(error)) return false;
    model_ = new CalModel(core.Core());
    // The library model deletes the mixer it holds when it is destroyed, but setAbstractMixer
    // does not delete the one it replaces.
    CalAbstractMixer* libraryMixer = model_->getAbstractMixer();
    mixer_ = new SingleTrackMixer(model_);
    model_->setAbstractMixer(mixer_);
    delete libraryMixer;
    core_ = &core;
    renderer_ = LibraryRenderer(model_, core_);
    return true;
}

void LibraryModel::Destroy() {
    delete model_;
    model_ = nullptr;
    mixer_ = nullptr;
    core_ = nullptr;
    renderer_ = LibraryRenderer();
}

bool LibraryModel::AttachMesh(int coreMeshId) {
    // A mesh added since the model was made must fit the skeleton too.
    if (!model_ || !core_->CheckBoneLinks(nullptr) || !model_->attachMesh(coreMeshId)) return false;
    // Springs are not used: without the library's per-vertex copies its renderer skins every
    // vertex when asked, and the spring step has nothing to move.
    model_->getMesh(coreMeshId)->disableInternalData();
    return true;
}

void LibraryModel::SetMaterialSet(int setId) {
    if (model_) model_->setMaterialSet(setId);
}

CalSkeleton* LibraryModel::Skeleton() const {
    return model_ ? model_->getSkeleton() : nullptr;
}

bool LibraryModel::Update(float dt) {
    if (!mixer_) return false;
    const bool moved = mixer_->UpdateAnimation(dt);
    const bool posed = mixer_->UpdateSkeletonIfMust();
    return moved || posed;
}

bool LibraryModel::UpdateMixer(float dt) {
    return mixer_ && mixer_->UpdateAnimation(dt);
}

bool LibraryModel::UpdateSkeletonIfMust() {
    return mixer_ && mixer_->UpdateSkeletonIfMust();
}

bool LibraryModel::SetAnimTime(int track, float time) {
    return mixer_ && mixer_->SetAnimTime(track, time);
}
