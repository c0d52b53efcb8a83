/*
 * Plays one cal3d animation at a time on a model's skeleton, accepting track 0 only. ExecuteAction
 * picks the key frame track for each bone and records the pose to fade from; UpdateAnimation then
 * moves the clock, and UpdateSkeletonIfMust writes the pose. The clock and the pose are linked by
 * poseChanged_, so bones are recomputed only after something moved. Time runs on past the
 * animation's duration up to the play time, and ActionTime folds it back into one loop.
 */
#include "models/skeletal/single_track_mixer.h"

#include <cal3d/bone.h>
#include <cal3d/coreanimation.h>
#include <cal3d/corebone.h>
#include <cal3d/coremodel.h>
#include <cal3d/coretrack.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <cmath>

// The pointer is kept and used by later calls, so the model must stay valid as long as the mixer
// is in use.
SingleTrackMixer::SingleTrackMixer(CalModel* model) : model_(model) {}

bool SingleTrackMixer::ExecuteAction(int track, int animationId, float fadeIn, float /*fadeOut*/, float speed,
                                     float playTime) {
    // Every refusal comes before the first write, so a rejected request leaves the current
    // animation running untouched.
    if (track != 0) return false;
    CalCoreModel* core = model_->getCoreModel();
    if (animationId < 0 || animationId >= core->getCoreAnimationCount()) return false;
    CalCoreAnimation* animation = core->getCoreAnimation(animationId);
    if (!animation) return false;

    std::vector<CalBone*>& bones = model_->getSkeleton()->getVectorBone();
    fadeIn_ = fadeIn > 0 ? fadeIn : 0;
    fadeFrom_.clear();
    if (fadeIn_ > 0) {
        // Before the first pose the bones hold nothing yet: fade from the rest pose.
        fadeFrom_.reserve(bones.size());
        for (CalBone* bone : bones) {
            // Copies are taken now because the next pose overwrites the bones. An action started
            // in the middle of a fade therefore continues from the blended pose on show.
            if (posed_) {
                fadeFrom_.push_back({bone->getTranslation(), bone->getRotation()});
            } else {
                fadeFrom_.push_back({bone->getCoreBone()->getTranslation(), bone->getCoreBone()->getRotation()});
            }
        }
    }
    // Tracks for bones the skeleton lacks, or without key frames, are left out.
    tracks_.assign(bones.size(), nullptr);
    for (CalCoreTrack* coreTrack : animation->getListCoreTrack()) {
        const int bone = coreTrack->getCoreBoneId();
        if (bone >= 0 && static_cast<size_t>(bone) < bones.size() && coreTrack->getCoreKeyframeCount() > 0) {
            tracks_[static_cast<size_t>(bone)] = coreTrack;
        }
    }
    animationId_ = animationId;
    duration_ = animation->getDuration();
    time_ = 0;
    speed_ = speed;
    playTime_ = playTime;
    animating_ = true;
    poseChanged_ = true;
    return true;
}

// The clock, tracks and animation id are kept, so the pose holds and SetAnimTime can still move
// it.
void SingleTrackMixer::Stop(int track) {
    if (track == 0) animating_ = false;
}

bool SingleTrackMixer::IsAnimating(int track) const {
    return track == 0 && animating_;
}

bool SingleTrackMixer::SetSpeed(int track, float speed) {
    if (track != 0 || animationId_ < 0) return false;
    speed_ = speed;
    return true;
}

bool SingleTrackMixer::SetAnimTime(int track, float time) {
    if (track != 0 || animationId_ < 0) return false;
    time_ = time;
    poseChanged_ = true;
    return true;
}

float SingleTrackMixer::TrackTime(int track) const {
    return track == 0 ? time_ : 0;
}

// With a duration of 2, time 5 gives 1, time 4 gives 2 and time 0 gives 0. std::fmod keeps the
// sign of the time, so -0.5 needs the duration added and becomes 1.5.
float SingleTrackMixer::ActionTime(int track) const {
    if (track != 0 || !(duration_ > 0) || !std::isfinite(time_)) return 0;
    float within = std::fmod(time_, duration_);
    if (within < 0) within += duration_;
    // The end of a loop shows the last frame, not the first frame of the next loop.
    if (within == 0 && time_ > 0) within = duration_;
    return within;
}

bool SingleTrackMixer::UpdateAnimation(float dt) {
    if (!animating_) return false;
    time_ += dt * speed_;
    // The step that reaches the end is cut to the play time and still returns true with the pose
    // marked changed, so the final frame gets shown. Only the next call returns false.
    if (time_ >= playTime_) {
        time_ = playTime_;
        animating_ = false;
    }
    poseChanged_ = true;
    return true;
}

bool SingleTrackMixer::UpdateSkeletonIfMust() {
    if (!poseChanged_) return false;
    PoseSkeleton();
    return true;
}

void SingleTrackMixer::updateAnimation(float deltaTime) {
    UpdateAnimation(deltaTime);
}

void SingleTrackMixer::updateSkeleton() {
    UpdateSkeletonIfMust();
}

// The bones must be cleared, blended, locked and calculated in this order, as cal3d gathers states
// between clearing and locking.
void SingleTrackMixer::PoseSkeleton() {
    CalSkeleton* skeleton = model_->getSkeleton();
    std::vector<CalBone*>& bones = skeleton->getVectorBone();
    skeleton->clearState();
    if (animationId_ >= 0 && tracks_.size() == bones.size()) {
        const float at = ActionTime(0);
        // The fade is measured on the unwrapped clock, so looping doesn't restart it, and speed
        // scales it: a fade of 0.5 at speed 2 lasts 0.25 seconds. At time 0.1 of a 0.4 fade the
        // new pose weighs 0.25.
        const bool fading = fadeIn_ > 0 && time_ < fadeIn_ && fadeFrom_.size() == bones.size();
        const float weight = fading ? (time_ > 0 ? time_ / fadeIn_ : 0.0f) : 1.0f;
        for (size_t i = 0; i < bones.size(); ++i) {
            CalVector translation;
            CalQuaternion rotation;
            if (tracks_[i]) {
                tracks_[i]->getState(at, translation, rotation);
            } else {
                translation = bones[i]->getCoreBone()->getTranslation();
                rotation = bones[i]->getCoreBone()->getRotation();
            }
            if (fading) {
                // Blending changes its left operand, so it works on copies and the saved pose
                // stays intact for the next frame.
                CalVector fromTranslation = fadeFrom_[i].translation;
                CalQuaternion fromRotation = fadeFrom_[i].rotation;
                fromTranslation.blend(weight, translation);
                fromRotation.blend(weight, rotation);
                translation = fromTranslation;
                rotation = fromRotation;
            }
            bones[i]->blendState(1.0f, translation, rotation);
        }
    }
    // Bones that received no state take their rest pose.
    skeleton->lockState();
    skeleton->calculateState();
    poseChanged_ = false;
    // From now on ExecuteAction can fade from the bones themselves.
    posed_ = true;
}
