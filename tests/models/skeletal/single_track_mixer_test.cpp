// The single-track mixer: poses against the library's own track evaluation, looping, play time,
// jumps, speed and fade-in.
#include "models/skeletal/single_track_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/skeletal/core_model_record.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal_fixture.h"

using namespace skeletal_fixture;

namespace {

constexpr float kForever = SingleTrackMixer::kForever;

// Three bones; animation 0 bends bones 0 and 1 a quarter turn at 1 s of 2 s, animation 1 bends
// them the other way. Bone 2 has no track.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(core.SetCoreSkeleton(MakeChainSkeleton(3), "arm.raw", &error)) << error;
        ASSERT_EQ(core.AddCoreMesh(MakeChainMesh(3), "arm.raw", &error), 0) << error;
        core.AddAnimation(MakeBendAnimation(3, 2.0f, 1, "up.caf"));
        core.AddAnimation(MakeBendAnimation(3, 2.0f, -1, "down.caf"));
        ASSERT_TRUE(model.Create(core, &error)) << error;
        ASSERT_TRUE(model.AttachMesh(0));
        mixer = model.Mixer();
    }

    CalBone* Bone(int i) { return model.Skeleton()->getBone(i); }

    // Every bone stands as animation id's tracks give it at action time t (the rest pose without a
    // track).
    void ExpectPose(int id, float t) {
        CalCoreAnimation* animation = core.Core()->getCoreAnimation(id);
        for (int i = 0; i < 3; ++i) {
            CalVector translation;
            CalQuaternion rotation;
            if (CalCoreTrack* track = animation->getCoreTrack(i)) {
                track->getState(t, translation, rotation);
            } else {
                translation = Bone(i)->getCoreBone()->getTranslation();
                rotation = Bone(i)->getCoreBone()->getRotation();
            }
            ExpectBone(i, translation, rotation);
        }
    }
    void ExpectBone(int i, const CalVector& translation, const CalQuaternion& rotation) {
        const CalVector& t = Bone(i)->getTranslation();
        const CalQuaternion& q = Bone(i)->getRotation();
        EXPECT_NEAR(t.x, translation.x, 1e-5f) << "bone " << i;
        EXPECT_NEAR(t.y, translation.y, 1e-5f) << "bone " << i;
        EXPECT_NEAR(t.z, translation.z, 1e-5f) << "bone " << i;
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(q[c], rotation[c], 1e-5f) << "bone " << i << " component " << c;
    }

    CoreModelRecord core{"arm.mdl"};
    LibraryModel model;
    SingleTrackMixer* mixer = nullptr;
};

TEST_F(MixerTest, PosesFollowTheTrackAndLoop) {
    ASSERT_TRUE(mixer->ExecuteAction(0, 0, 0, 0, 1, kForever));
    struct Step {
        float dt;
        float trackTime;
        float actionTime;
    } steps[] = {
        {0.5f, 0.5f, 0.5f},
        {0.75f, 1.25f, 1.25f},
        {0.75f, 2.0f, 2.0f},  // the end of a loop shows its last frame
        {2.1f, 4.1f, 0.1f},   // looped twice
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(model.Update(s.dt));
        EXPECT_FLOAT_EQ(mixer->TrackTime(0), s.trackTime);
        EXPECT_NEAR(mixer->ActionTime(0), s.actionTime, 1e-5f);
        ExpectPose(0, mixer->ActionTime(0));
    }
    EXPECT_TRUE(mixer->IsAnimating(0));
    // The whole skeleton follows: bone 1 hangs from bone 0, turned with it.
    const CalVector& tip = Bone(1)->getTranslationAbsolute();
    EXPECT_GT(std::abs(tip.y), 0.01f);
}

TEST_F(MixerTest, SpeedScalesTheTrackTime) {
    EXPECT_FALSE(mixer->SetSpeed(0, 2));  // no action yet
    ASSERT_TRUE(mixer->ExecuteAction(0, 0, 0, 0, 2, kForever));
    model.Update(0.25f);
    EXPECT_FLOAT_EQ(mixer->TrackTime(0), 0.5f);
    EXPECT_TRUE(mixer->SetSpeed(0, 0.5f));
    model.Update(1.0f);
    EXPECT_FLOAT_EQ(mixer->TrackTime(0), 1.0f);
    ExpectPose(0, 1.0f);
}

TEST_F(MixerTest, PlayTimeEndsTheTrackOnItsLastPose) {
    ASSERT_TRUE(mixer->ExecuteAction(0, 0, 0, 0, 1, 3.0f));
    EXPECT_TRUE(model.Update(2.0f));
    EXPECT_TRUE(mixer->IsAnimating(0));
    EXPECT_TRUE(model.Update(2.0f));
    EXPECT_FALSE(mixer->IsAnimating(0));
    EXPECT_FLOAT_EQ(mixer->TrackTime(0), 3.0f);
    ExpectPose(0, 1.0f);
    // Nothing moves any more.
    EXPECT_FALSE(model.Update(0.5f));
    EXPECT_FALSE(model.UpdateMixer(0.5f));
    EXPECT_FALSE(model.UpdateSkeletonIfMust());
    EXPECT_FLOAT_EQ(mixer->TrackTime(0), 3.0f);
    ExpectPose(0, 1.0f);
}

TEST_F(MixerTest, StopKeepsThePoseAndTheAction) {
    ASSERT_TRUE(mixer->ExecuteAction(0, 1, 0, 0, 1, kForever));
    model.Update(0.6f);
    mixer->Stop(0);
    EXPECT_FALSE(mixer->IsAnimating(0));
    EXPECT_FALSE(model.Update(1.0f));
    ExpectPose(1, 0.6f);
    // A jump still poses the stopped track.
    EXPECT_TRUE(model.SetAnimTime(0, 2.6f));
    EXPECT_TRUE(model.UpdateSkeletonIfMust());
    ExpectPose(1, 0.6f);
}

TEST_F(MixerTest, SetAnimTimeRaisesThePoseChangedFlag) {
    EXPECT_FALSE(model.SetAnimTime(0, 1.0f));  // no action
    EXPECT_FALSE(mixer->IsAnimating(0));
    EXPECT_TRUE(model.Update(0));  // the first update gives the rest pose once
    EXPECT_FALSE(model.Update(0));

    ASSERT_TRUE(mixer->ExecuteAction(0, 0, 0, 0, 1, kForever));
    model.Update(0.2f);
    EXPECT_FALSE(mixer->PoseChanged());
    EXPECT_TRUE(model.SetAnimTime(0, 3.5f));
    EXPECT_TRUE(mixer->PoseChanged());
    EXPECT_FLOAT_EQ(mixer->TrackTime(0), 3.5f);
    EXPECT_TRUE(model.UpdateSkeletonIfMust());
    EXPECT_FALSE(model.UpdateSkeletonIfMust());
    ExpectPose(0, 1.5f);
    EXPECT_FALSE(model.SetAnimTime(1, 1.0f));
}

TEST_F(MixerTest, MixerOnlyUpdateLeavesTheSkeletonUntilAsked) {
    ASSERT_TRUE(mixer->ExecuteAction(0, 0, 0, 0, 1, kForever));
    model.Update(0.5f);
    EXPECT_TRUE(model.UpdateMixer(0.5f));
    ExpectPose(0, 0.5f);
    EXPECT_TRUE(model.UpdateSkeletonIfMust());
    ExpectPose(0, 1.0f);
}

TEST_F(MixerTest, ActionsTheCoreModelLacksAreRefused) {
    EXPECT_FALSE(mixer->ExecuteAction(1, 0, 0, 0, 1, kForever));
    EXPECT_FALSE(mixer->ExecuteAction(0, 2, 0, 0, 1, kForever));
    EXPECT_FALSE(mixer->ExecuteAction(0, -1, 0, 0, 1, kForever));
    EXPECT_FALSE(mixer->IsAnimating(0));
}

// Halfway through the fade every bone stands halfway between the pose it showed and the new
// animation's pose.
TEST_F(MixerTest, FadeInBlendsFromTheLastPose) {
    ASSERT_TRUE(mixer->ExecuteAction(0, 0, 0, 0, 1, kForever));
    model.Update(1.0f);  // bones 0 and 1 a quarter turn up, bone 1 raised to y = 1
    ASSERT_TRUE(mixer->ExecuteAction(0, 1, 1.0f, 0, 1, kForever));
    model.Update(0.5f);  // "down" at 0.5 s: an eighth turn down, bone 1 at y = 0.5
    const float upQuarter = 1.5707964f;
    ExpectBone(0, CalVector(0, 0, 0), AboutZ((upQuarter - upQuarter / 2) / 2));
    ExpectBone(1, CalVector(1, 0.75f, 0), AboutZ((upQuarter - upQuarter / 2) / 2));
    ExpectBone(2, CalVector(1, 0, 0), CalQuaternion(0, 0, 0, 1));
    model.Update(0.5f);  // faded in: "down" alone
    ExpectPose(1, 1.0f);
}

}  // namespace
