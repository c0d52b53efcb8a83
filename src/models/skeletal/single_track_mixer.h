#pragma once
// The skeletal models' animation mixer: one track (number 0) that plays one core animation at a
// time from its start, looping, until a play time has passed, optionally fading in from the pose
// the skeleton last showed. It replaces the library's own mixer in a library model
// (LibraryModel::Create sets it) and poses the skeleton only when something moved it.
//
// Times are the animation's own seconds: the track time grows by the frame time times the speed and
// is summed over loops; the action time is the position within the current loop.

#include <cal3d/mixer.h>
#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include <vector>

class CalCoreTrack;
class CalModel;

class SingleTrackMixer : public CalAbstractMixer {
public:
    // The play time that never runs out.
    static constexpr float kForever = 1e9f;

    explicit SingleTrackMixer(CalModel* model);

    // Starts core animation animationId on track from its start: the time runs at speed until
    // playTime seconds of animation have passed; for fadeIn seconds the pose blends from the last
    // one. A track ends on its last pose, so fadeOut is not used (callers pass 0). False for a track
    // other than 0 or an animation the core model does not have.
    bool ExecuteAction(int track, int animationId, float fadeIn, float fadeOut, float speed, float playTime);
    // The track stops where it is; its action and pose stay.
    void Stop(int track);
    bool IsAnimating(int track) const;
    // False when the track has no action.
    bool SetSpeed(int track, float speed);
    // Moves the track to time (summed over loops) and raises the pose-changed flag; false when the
    // track has no action.
    bool SetAnimTime(int track, float time);

    float TrackTime(int track) const;
    // The time within the current loop: 0 at the start, the duration at the end of every loop.
    float ActionTime(int track) const;

    // Advances a playing track by dt; true when that moves the pose.
    bool UpdateAnimation(float dt);
    // Poses the skeleton when the pose-changed flag is up; true when it did.
    bool UpdateSkeletonIfMust();
    bool PoseChanged() const { return poseChanged_; }

    // The library model's calls.
    void updateAnimation(float deltaTime) override;
    void updateSkeleton() override;

private:
    struct BonePose {
        CalVector translation;
        CalQuaternion rotation;
    };

    void PoseSkeleton();

    CalModel* model_;
    int animationId_ = -1;
    float duration_ = 0;
    float time_ = 0;
    float speed_ = 1;
    float playTime_ = kForever;
    float fadeIn_ = 0;
    bool animating_ = false;
    // Set at creation so that the first update gives the skeleton its rest pose.
    bool poseChanged_ = true;
    bool posed_ = false;
    std::vector<CalCoreTrack*> tracks_;  // per bone of the skeleton, null without a track
    std::vector<BonePose> fadeFrom_;     // per bone, while fading in
};
