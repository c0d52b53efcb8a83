// Vertex animations of mesh models: reading the key frames and timing, the rig's named animations and
// their copies, advancing and blending, continuing the previous animation's pose, and sound events.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "support/log_capture.h"
#include "models/mesh_model_test_util.h"
#include "models/mesh/mesh_animation.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "models/definitions/model_rig.h"

namespace {

class MeshAnimationTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        // Key frame i is a triangle whose x runs from i to i + 1.
        for (int i = 0; i < 7; ++i) {
            const std::string frame = WriteMdl2({Upright("t", "", static_cast<float>(i))});
            folder.Write("data\\m\\m" + std::to_string(i) + ".mdl", frame);
            if (i < 5) folder.Write("data\\m\\m0" + std::to_string(i) + ".mdl", frame);
        }
        folder.Write("data\\m\\lit%s.mdl", WriteMdl2({Upright("t", "", 0)}));
    }
    void TearDown() override {
        declaredAnimations.clear();
        EXPECT_TRUE(meshModelCache.models.empty()) << "key frames were not given back";
    }

    // (anim walk KEYS) read into animation.
    bool Read(const std::string& keys, MeshAnimation& animation) {
        folder.Write("data\\m\\anim.txt", "(anim walk " + keys + ")");
        Parcon parcon;
        parcon.Load("data\\m\\anim.txt", true);
        ParconCursor cursor(parcon.root->items[1].AsList());
        return animation.Read(cursor);
    }
    // A playing copy of (anim walk KEYS), loops cycles at speed 1. The declared animation, whose
    // events the copy shares, lives as long as the test.
    std::unique_ptr<MeshAnimation> Playing(const std::string& keys, float loops = 1e10f) {
        MeshAnimation& declared = *declaredAnimations.emplace_back(std::make_unique<MeshAnimation>());
        EXPECT_TRUE(Read(keys, declared)) << keys;
        auto copy = std::make_unique<MeshAnimation>();
        copy->CopyFrom(declared);
        copy->Start(loops, 1.0f);
        return copy;
    }
    // The number of the key frame (its left edge's x).
    static float FrameNumber(const MeshModel* frame) { return frame->meshes->Position(0).x; }

    DataFolder folder;
    std::vector<std::unique_ptr<MeshAnimation>> declaredAnimations;
};

TEST_F(MeshAnimationTest, KeyFramesAndTimingAreRead) {
    struct Case {
        const char* keys;
        bool playable;
        size_t frames;
        float first;  // number of the first frame
        float frameTime;
        float duration;
    };
    const Case cases[] = {
        {"(frames data\\m\\m%02d.mdl 5) (frameRate 10)", true, 5, 0, 0.1f, 0.4f},
        {"(frameTime 0.2) (frames data\\m\\m%d.mdl 3 6) (updateOutOfScreen 1)", true, 4, 3, 0.2f, 0.6f},
        {"(frame data\\m\\m4.mdl) (frame data\\m\\none.mdl) (frame data\\m\\M1.MDL) (frameTime 0.5)", true, 2, 4, 0.5f,
         0.5f},
        {"(frames data\\m\\m%d.mdl) (frameRate 10)", false, 1, 0, 0, 0},  // only m0
        {"(frames data\\m\\m%d.mdl 3 1) (frameRate 10)", false, 0, 0, 0, 0},
        // Without a positive frame time the cycle would have no length.
        {"(frames data\\m\\m%d.mdl 2)", false, 2, 0, 0, 0},
        {"(frames data\\m\\m%d.mdl 2) (frameRate 0)", false, 2, 0, 0, 0},
        {"(frames data\\m\\m%d.mdl 2) (frameTime -0.1)", false, 2, 0, 0, 0},
        {"(frames data\\m\\m%d.mdl 2) (frameRate 5000)", false, 2, 0, 0, 0},
        // The pattern is data: a conversion other than one whole number stands as text.
        {"(frames data\\m\\lit%s.mdl 2) (frameTime 0.1)", true, 2, 0, 0.1f, 0.1f},
        {"(frames data\\m\\m%n.mdl 2) (frameTime 0.1)", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MeshAnimation animation;
        EXPECT_EQ(Read(c.keys, animation), c.playable) << c.keys;
        EXPECT_EQ(animation.name, "walk");
        ASSERT_EQ(animation.frames.size(), c.frames) << c.keys;
        if (!c.playable) continue;
        EXPECT_EQ(FrameNumber(animation.frames[0]), c.first) << c.keys;
        EXPECT_FLOAT_EQ(animation.frameTime, c.frameTime) << c.keys;
        EXPECT_FLOAT_EQ(animation.duration, c.duration) << c.keys;
        EXPECT_EQ(animation.currentFrame, animation.frames[0]);
        EXPECT_EQ(animation.nextFrame, animation.frames[1]);
        EXPECT_FALSE(animation.IsPlaying());
    }

    LogCapture log;
    MeshAnimation huge;
    EXPECT_FALSE(Read("(frames data\\m\\m%d.mdl 0 5000) (frameTime 0.1)", huge));
    EXPECT_TRUE(huge.frames.empty());
    EXPECT_NE(LogCapture::Text().find("data\\m\\anim.txt, line 1: frames \"data\\m\\m%d.mdl\" names 5001 key frames"),
              std::string::npos)
        << LogCapture::Text();
}

TEST_F(MeshAnimationTest, TheRigKeepsNamedAnimationsAndHandsOutCopies) {
    folder.Write("data\\m\\rig.txt", R"([(anim Walk (frames data\m\m%d.mdl 2) (frameTime 0.1) (sound 0.05 a.wav))
        (anim idle (frame data\m\m0.mdl)) (anim Run (frames data\m\m%d.mdl 3) (frameTime 0.1)) (paChuck hand)
        (anim walk (frames data\m\m%d.mdl 4) (frameTime 0.1) (updateBox 1))])");
    Parcon parcon;
    parcon.Load("data\\m\\rig.txt", true);
    MeshModelRig rig;
    rig.ReadList(parcon.root->items[1].AsList());
    ASSERT_EQ(rig.animations.size(), 3u);  // idle has one frame and is dropped
    EXPECT_EQ(rig.animations[0]->name, "Run");
    EXPECT_EQ(rig.animations[1]->frames.size(), 4u);  // the later walk goes in front
    EXPECT_EQ(rig.parentBone, "hand");
    EXPECT_EQ(rig.FindAnimation("WALK"), rig.animations[1].get());
    EXPECT_EQ(rig.FindAnimation("idle"), nullptr);
    EXPECT_EQ(rig.CreateAnimation("swim"), nullptr);

    const MeshAnimation& declared = *rig.animations[2];
    std::unique_ptr<MeshAnimation> copy = rig.CreateAnimation("Walk");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->frames.size(), 4u);
    EXPECT_TRUE(copy->updateBox);
    copy = std::make_unique<MeshAnimation>();
    copy->CopyFrom(declared);
    EXPECT_EQ(copy->frames, declared.frames);
    EXPECT_EQ(copy->frames[0]->refCount, 4);  // Walk, Run, walk, and the copy
    EXPECT_EQ(copy->eventList, &declared.events);
    EXPECT_TRUE(copy->events.empty());
    EXPECT_EQ(copy->fireCounts, std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(copy->duration, 0.1f);
    EXPECT_FALSE(copy->IsPlaying());
}

TEST_F(MeshAnimationTest, AdvanceMovesThroughTheCycleAndBlendsNeighbouringFrames) {
    auto a = Playing("(frames data\\m\\m%02d.mdl 5) (frameRate 10)");
    a->speed = 2.0f;
    ASSERT_TRUE(a->Advance(0.05f));
    EXPECT_FLOAT_EQ(a->position, 0.1f);

    a = Playing("(frames data\\m\\m%02d.mdl 5) (frameRate 10)");
    ASSERT_TRUE(a->Advance(0.25f));
    EXPECT_EQ(FrameNumber(a->currentFrame), 2);
    EXPECT_EQ(FrameNumber(a->nextFrame), 3);
    EXPECT_NEAR(a->blend, 0.5f, 1e-5f);
    ASSERT_TRUE(a->Advance(0.3f));  // past the end of the cycle: from its start again
    EXPECT_NEAR(a->position, 0.15f, 1e-5f);
    EXPECT_FALSE(a->Advance(0.0f));
    EXPECT_FALSE(a->changed);

    // One cycle: once elapsed reaches the duration the next step stops it; the last pose stays.
    a = Playing("(frames data\\m\\m%02d.mdl 5) (frameRate 10)", 1);
    ASSERT_TRUE(a->Advance(0.3f));
    ASSERT_TRUE(a->Advance(0.3f));
    EXPECT_FLOAT_EQ(a->elapsed, 0.4f);
    EXPECT_EQ(FrameNumber(a->nextFrame), 4);
    EXPECT_FALSE(a->Advance(0.05f));
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(FrameNumber(a->nextFrame), 4);
}

TEST_F(MeshAnimationTest, ThePoseBlendsTheSharedPartOfEveryPiece) {
    // The model has a six-vertex piece and a second piece; the key frames have one three-vertex mesh.
    // (An MDL2 file's last mesh comes first in the chain.)
    const Vec3 a9 = {9, 9, 9}, a7 = {7, 7, 7};
    folder.Write("data\\m\\base.mdl", WriteMdl2({Upright("u", "", 5), MeshOf("t", "", {a9, a9, a9, a7, a7, a7})}));
    MeshModel* model = meshModelCache.Get("data\\m\\base.mdl");
    std::unique_ptr<MeshInstance> instance(model->CreateMeshInstance());
    meshModelCache.Release(model);
    SubMesh* six = instance->First();
    ASSERT_EQ(six->vertexCount, 6);
    SubMesh* other = six->next;
    ASSERT_NE(other, nullptr);

    auto a = Playing("(frame data\\m\\m0.mdl) (frame data\\m\\m2.mdl) (frameTime 1)");
    ASSERT_TRUE(a->Advance(0.5f));
    a->ApplyPose(*instance);
    EXPECT_FLOAT_EQ(six->vertices[0].x, 1.0f);
    EXPECT_FLOAT_EQ(six->vertices[1].x, 2.0f);
    EXPECT_FLOAT_EQ(six->vertices[2].y, 1.0f);
    EXPECT_FLOAT_EQ(six->vertices[3].x, 7.0f);  // no key frame has it
    EXPECT_FLOAT_EQ(six->boxMin.x, 1.0f);
    EXPECT_FLOAT_EQ(six->boxMax.x, 2.0f);
    EXPECT_FLOAT_EQ(other->vertices[0].x, 5.0f);
}

TEST_F(MeshAnimationTest, StartFromContinuesThePairThePreviousAnimationShowed) {
    // The previous animation blends key frames 1 -> 2 at 0.3, or stands on frame 1.
    auto previous = Playing("(frames data\\m\\m%d.mdl 4) (frameTime 1)");
    ASSERT_TRUE(previous->Advance(1.3f));
    auto still = Playing("(frames data\\m\\m%d.mdl 3 4) (frame data\\m\\m1.mdl) (frameTime 1)");
    ASSERT_TRUE(still->Advance(2.0f));
    ASSERT_EQ(still->currentFrame, still->nextFrame);

    struct Case {
        const char* keys;
        const MeshAnimation* previous;
        float position;
        float blend;
        float current;
        float next;
    };
    const Case cases[] = {
        {"(frame data\\m\\m5.mdl) (frames data\\m\\m%d.mdl 1 2) (frameTime 0.5)", previous.get(), 0.65f, 0.3f, 1, 2},
        {"(frame data\\m\\m5.mdl) (frame data\\m\\m2.mdl) (frame data\\m\\m1.mdl) (frameTime 0.5)", previous.get(),
         0.85f, 0.7f, 2, 1},
        {"(frames data\\m\\m%d.mdl 3 6) (frameTime 0.5)", previous.get(), 0, 0, 6, 6},  // no such pair
        {"(frame data\\m\\m5.mdl) (frames data\\m\\m%d.mdl 1 3) (frameTime 0.5)", still.get(), 0.5f, 0, 1, 2},
        {"(frames data\\m\\m%d.mdl 1 3) (frameTime 0.5)", still.get(), 0, 0, 1, 2},  // at the start
    };
    for (const Case& c : cases) {
        MeshAnimation declared;
        ASSERT_TRUE(Read(c.keys, declared)) << c.keys;
        MeshAnimation next;
        next.CopyFrom(declared);
        next.StartFrom(c.previous, 3, 2.0f, false);
        EXPECT_TRUE(next.IsPlaying()) << c.keys;
        EXPECT_NEAR(next.position, c.position, 1e-5f) << c.keys;
        EXPECT_NEAR(next.blend, c.blend, 1e-5f) << c.keys;
        EXPECT_EQ(FrameNumber(next.currentFrame), c.current) << c.keys;
        EXPECT_EQ(FrameNumber(next.nextFrame), c.next) << c.keys;
        EXPECT_FLOAT_EQ(next.endTime, 3 * declared.duration) << c.keys;
        EXPECT_FLOAT_EQ(next.speed, 2.0f) << c.keys;
    }

    // Without a previous animation, or at a random point of the cycle.
    MeshAnimation declared;
    ASSERT_TRUE(Read("(frames data\\m\\m%d.mdl 3) (frameTime 0.5)", declared));
    MeshAnimation fresh;
    fresh.CopyFrom(declared);
    fresh.StartFrom(nullptr, 1, 1.0f, false);
    EXPECT_EQ(fresh.position, 0);
    EXPECT_TRUE(fresh.IsPlaying());
    fresh.StartFrom(previous.get(), 2, 1.0f, true);
    EXPECT_GE(fresh.position, 0);
    EXPECT_LE(fresh.position, fresh.duration);
    EXPECT_FLOAT_EQ(fresh.endTime, 2.0f);
}

TEST_F(MeshAnimationTest, SoundEventsFireOncePerCyclePassed) {
    auto a = Playing(
        "(frames data\\m\\m%02d.mdl 5) (frameRate 10) (sound 0.1 (x a.wav b.wav) 3 800 0.5) (sound 0.3 c.wav)");
    ASSERT_EQ(a->eventList->size(), 2u);
    const AnimationEvent& first = (*a->eventList)[0];
    EXPECT_EQ(first.type, kEventSound);
    const auto* sound = static_cast<const SoundEventData*>(first.payload.get());
    EXPECT_EQ(sound->names, (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(sound->priority, 3);
    EXPECT_EQ(sound->radius, 800);
    EXPECT_FLOAT_EQ(sound->volume, 0.5f);
    EXPECT_EQ(static_cast<const SoundEventData*>((*a->eventList)[1].payload.get())->name, "c.wav");

    // The times of the first event that fire, per frame.
    auto due = [&](float dt) {
        a->Advance(dt);
        std::string fired;
        int32_t cursor = 0;
        while (const AnimationEvent* e = a->NextDueEvent(cursor)) fired += e->time < 0.2f ? 'a' : 'c';
        return fired;
    };
    EXPECT_EQ(due(0.05f), "");
    EXPECT_EQ(due(0.06f), "a");  // 0.11
    EXPECT_EQ(due(0.2f), "c");   // 0.31
    EXPECT_EQ(due(0.2f), "a");   // 0.51

    // A pause lets elapsed jump from 0.05 to 0.95: every cycle passed fires.
    a = Playing("(frames data\\m\\m%02d.mdl 5) (frameRate 10) (sound 0.1 (x a.wav b.wav) 3 800 0.5) (sound 0.3 c.wav)");
    EXPECT_EQ(due(0.05f), "");
    EXPECT_EQ(due(0.9f), "aaacc");  // 0.1, 0.5, 0.9; 0.3, 0.7
}

}  // namespace
