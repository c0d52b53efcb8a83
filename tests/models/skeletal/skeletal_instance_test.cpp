// Skeletal instances as the manager makes them: material threads and texture binding done once per
// model, an instance model the library cannot make, the world matrix, the update results and loop
// changes, playing by record and by name, boxes by action time, due events once per loop, the vertex
// cache with its layers, and the bones.
#include <gtest/gtest.h>

#include <cal3d/cal3d.h>

#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/draw/draw_colours.h"
#include "app/shell/frame_loop.h"
#include "app/textures/texture_manager.h"
#include "foundation/math/fast_math.h"
#include "mdl2_writer.h"
#include "models/skeletal/animation_index.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/single_track_mixer.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "models/skeletal_fixture.h"
#include "models/skeletal_model_test.h"

namespace {

using namespace skeletal_fixture;

// Drives skeletal instances end to end: a test writes small model files, asks the manager for an
// instance, then plays, steps and reads it back. Playing writes both the instance's own track and
// the animation record that belongs to the shared model. Update or SetAnimationTime then moves the
// track, and box, event counters, bones and vertex cache are checked against the new time.
// Vertices are read in a later step, by RefreshVertices, so a test that looks at them has to
// refresh after the update. The clock, the vertex colour, the console and the texture manager are
// globals, which is why the fixture sets them up and puts them back.
std::string BytesAsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A .box file of count boxes whose minimum x is the box's number.
std::string NumberedBoxes(int32_t count) {
    std::string out;
    // Copies four raw bytes in the machine's own byte order, so it fits int32_t and float and
    // nothing wider. The file is an 8-byte header of count and a zero, then 24 bytes per box: five
    // boxes make 8 + 5 * 24 = 128 bytes.
    auto put = [&](const void* p) { out.append(static_cast<const char*>(p), 4); };
    const int32_t unused = 0;
    put(&count);
    put(&unused);
    for (int32_t i = 0; i < count; ++i) {
        // The other five values are the same in every box, so boxMin.x alone tells which box an
        // instance picked.
        const float values[6] = {static_cast<float>(i), 0, 0, 10, 10, 10};
        for (float v : values) put(&v);
    }
    return out;
}

// Files in data\models\m\: a three-bone skeleton and mesh, and a 2-second bending animation.
class SkeletalInstance : public SkeletalModelTest {
protected:
    void SetUp() override {
        InitMathTables();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        // The clock and the colour are written by tests and copied into records and vertices, so
        // each test has to start from known values.
        gameTime = 0;
        vertexColour = 0xFFFFFFFFu;
        // Skeleton, mesh and animation are all made for three bones so that they fit together. The
        // animation's 2 seconds are the loop length behind the times used in the tests below.
        Put("body.csf", BytesAsText(SkeletonBytes(3)));
        Put("skin.cmf", BytesAsText(MeshBytes(3)));
        Put("bend.caf", BytesAsText(AnimationBytes(3, 2.0f)));
    }
    // The base class tears down first, then the texture manager is emptied. Resetting the two
    // globals keeps one test's clock and colour out of the next.
    void TearDown() override {
        SkeletalModelTest::TearDown();
        textureManager.Clear();
        gameTime = 0;
        vertexColour = 0xFFFFFFFFu;
    }

    // The settings land inside the animation's own parentheses, so "(step 0.5)" becomes an event
    // of bend. The result is null when the model cannot be made, so callers assert on it before
    // use.
    SkeletalModelInstance* Bending(const std::string& settings = "") {
        return Make("(skeleton body.csf) (mesh skin.cmf [skin.tga]) (animation bend.caf bend " + settings + ")");
    }
    // Reads the time from the mixer itself and not from instance->track, so a test can check the
    // side that really moves the pose.
    float TrackTime(SkeletalModelInstance* instance) { return instance->model.Mixer()->TrackTime(0); }
};

TEST_F(SkeletalInstance, FirstRequestBindsTexturesAndTurnsCoordinatesOnce) {
    Put("two.cmf", BytesAsText(SubmeshesBytes(2)));
    // Just this one image is written here. The second map is checked by name and state key, and
    // the size check further down uses the first.
    Put("skin.tga", WriteTga32(2, 2, {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u}));
    const std::string text = "(skeleton body.csf) (mesh two.cmf [Skin.TGA] [txr\\Other.tga blendFunc one one])";
    SkeletalModelInstance* first = Make(text, "hero.mdl");
    ASSERT_NE(first, nullptr) << error;
    // The same file in other letter case must lead to the model already loaded; otherwise the
    // pointers would differ and useCount would stay at 1.
    instances.push_back(manager.CreateInstance("DATA\\Models\\M\\HERO.MDL"));
    SkeletalModelInstance* second = instances.back().get();
    ASSERT_NE(second, nullptr);
    SkeletalModel* model = first->skeletalModel;
    ASSERT_EQ(second->skeletalModel, model);
    EXPECT_EQ(model->useCount, 2);

    CoreModelRecord& core = *model->core;
    // A map without a folder gets the model's folder, one with a folder keeps its own, and both
    // names lose their extension and their capitals. The second map also carries a blendFunc, and
    // its state key differs from the first.
    struct Expected {
        const char* texture;
        uint32_t key;
    } expected[] = {{"data\\models\\m\\skin", 0x00210000u}, {"txr\\other", 0x80220000u}};
    for (int id = 0; id < 2; ++id) {
        const TextureRef* holder = core.MapWord(id, 0)->texture.get();
        ASSERT_NE(holder, nullptr) << id;
        EXPECT_EQ(holder->texture->name, expected[id].texture) << id;
        EXPECT_EQ(holder->stateKey, expected[id].key) << id;
        EXPECT_EQ(holder->texture->refCount, 1) << id << ": bound by the first request only";
        EXPECT_EQ(core.Core()->getCoreMaterialId(id, 0), id);
    }
    EXPECT_EQ(core.MapWord(0, 0)->texture->texture->width, 2) << "loaded before the instance is handed out";
    // The chain mesh's coordinates have v = 0 at the bone and 1 above it; turned over once.
    const auto& uv = core.Core()->getCoreMesh(0)->getCoreSubmesh(0)->getVectorVectorTextureCoordinate()[0];
    // Checked after the second request on purpose: turning the coordinates again for that instance
    // would have put v back to 0 and 1.
    EXPECT_EQ(uv[0].v, 1.0f);
    EXPECT_EQ(uv[1].v, 0.0f);

    // Each instance is ready to draw: its cache matches the submeshes and names their materials.
    for (SkeletalModelInstance* instance : {first, second}) {
        EXPECT_EQ(instance->CountSubmeshes(), 2);
        EXPECT_EQ(instance->verticesDirty, 0);
        EXPECT_EQ(instance->vertexCache[0][1].material, core.MapWord(0, 0)->texture.get())
            << "both submeshes use material thread 0";
        int count = 0;
        const SharedVertex* vertices = instance->GetSubmeshVertices(0, 0, &count);
        // The chain mesh has two vertices per bone, so three bones give 6. Even indices lie at y =
        // 0 and odd ones at y = 1, which makes vertex 5 the upper one of the last bone.
        ASSERT_EQ(count, 6);
        EXPECT_EQ(vertices[0].v, 1.0f);
        EXPECT_EQ(vertices[5].y, 1.0f);
    }

    // The textures go with the model's last instance.
    Texture* skin = core.MapWord(0, 0)->texture->texture;
    instances.clear();
    EXPECT_TRUE(manager.models.empty());
    textureManager.Purge();
    for (int32_t i = 0; i < textureManager.registry.count; ++i) EXPECT_NE(textureManager.registry.data[i], skin);
}

TEST_F(SkeletalInstance, TexturePathsFollowTheModelsFolder) {
    // Each case has a model name of its own, so no earlier model is found again. The fourth case
    // shows that just the last extension is cut: skin.v2.tga becomes skin.v2.
    struct Case {
        const char* model;
        const char* map;
        const char* texture;
    } cases[] = {
        {"data\\models\\m\\a.mdl", "skin.tga", "data\\models\\m\\skin"},
        {"data\\models\\m\\b.mdl", "txr\\skin.tga", "txr\\skin"},
        {"data\\models\\m\\c.mdl", "skin", "data\\models\\m\\skin"},
        {"data\\models\\m\\d.mdl", "skin.v2.tga", "data\\models\\m\\skin.v2"},
        {"e.mdl", "skin.tga", "\\skin"},  // no folder: the texture manager's resolver keeps it in the root
    };
    // Written again without a folder for e.mdl, which looks for its parts beside itself. The other
    // four models find the copies made in SetUp.
    data.Write("body.csf", BytesAsText(SkeletonBytes(3)));
    data.Write("skin.cmf", BytesAsText(MeshBytes(3)));
    for (const Case& c : cases) {
        data.Write(c.model, std::string("(skeleton body.csf) (mesh skin.cmf [") + c.map + "])");
        // The instance is local to the loop body and gives up its model at the end of each pass.
        auto instance = manager.CreateInstance(c.model, &error);
        ASSERT_NE(instance, nullptr) << c.model << ": " << error;
        EXPECT_EQ(instance->skeletalModel->core->MapWord(0, 0)->texture->texture->name, c.texture) << c.model;
    }
}

TEST_F(SkeletalInstance, ModelTheLibraryCannotMakeIsNotKept) {
    // No skeleton: the definition reads, but no instance model can be made of it.
    EXPECT_EQ(Make("(scale 2)", "bare.mdl"), nullptr);
    EXPECT_NE(error.find("data\\models\\m\\bare.mdl"), std::string::npos) << error;
    EXPECT_TRUE(manager.models.empty()) << "the instance gave its use back and the model went";
    EXPECT_TRUE(manager.purgePending);
    // The same file name now holds a working definition. It succeeds because the failed model was
    // dropped from the list; a kept one would have been handed out again.
    ASSERT_NE(Make("(skeleton body.csf) (scale 2)", "bare.mdl"), nullptr) << error;
    EXPECT_EQ(manager.models.size(), 1u);
    EXPECT_EQ(manager.models[0]->useCount, 1);
}

TEST_F(SkeletalInstance, WorldMatrixTurnsScalesAndIsCached) {
    SkeletalModelInstance* instance = Make("(skeleton body.csf) (rotate90 1) (scale 2)");
    ASSERT_NE(instance, nullptr) << error;
    instance->scale = {1, 2, 3};
    instance->position = {5, 6, 7};
    // The quarter turn stands a model up: its y goes to -z, its z to y; then the scales per row.
    const Mat34& m = instance->GetWorldMatrix();
    // The model's scale 2 multiplies the instance's 1, 2 and 3 to 2, 4 and 6. The quarter turn
    // then puts them at elements 0, 5 and 7, the last with its sign changed.
    const float expected[9] = {2, 0, 0, 0, 0, 4, 0, -6, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.rot.m[i], expected[i], 1e-3f) << i;
    EXPECT_EQ(m.pos.z, 7);

    instance->position = {0, 0, 0};
    EXPECT_EQ(instance->GetWorldMatrix().pos.z, 7) << "kept until the holder clears matrixValid";
    instance->angles = {0.3f, 1.1f, -0.4f};
    // Changing position, angles or scale does not rebuild the matrix by itself. Whoever changes
    // them must clear this flag, or GetWorldMatrix goes on returning the old one.
    instance->matrixValid = 0;
    Mat3 rotated;
    // EulerToMatrix turns the matrix it is given, so the expected result starts from the scaled
    // quarter turn and not from identity.
    for (int i = 0; i < 9; ++i) rotated.m[i] = expected[i];
    EulerToMatrix(&rotated, 0.3f, 1.1f, -0.4f);
    const Mat34& turned = instance->GetWorldMatrix();
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(turned.rot.m[i], rotated.m[i], 1e-3f) << i;
    EXPECT_EQ(turned.pos.z, 0);
}

TEST_F(SkeletalInstance, UpdatesReportPoseChangesAndLoops) {
    SkeletalModelInstance* instance = Bending();
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_EQ(instance->Update(0.1f), 0) << "nothing plays";
    ModelAnimation* bend = instance->FindAnimation("bend");
    instance->PlayAnimation(0, bend, 0, -1, 1);
    gameTime = 7.5;
    // The result is 0 when nothing moved, 1 when the pose moved within a loop and 2 when a loop
    // ended. With a length of 2, going from 0 to 2.5 passes one end (2, loops 1), 3.9 passes none
    // (1), 4.1 passes the end at 4 (2, loops 2) and 4.3 passes none (1).
    struct Step {
        float dt;
        int result;
        int32_t loops;
    } steps[] = {{2.5f, 2, 1}, {1.4f, 1, 1}, {0.2f, 2, 2}, {0.2f, 1, 2}};  // track times 2.5, 3.9, 4.1, 4.3
    for (const Step& step : steps) {
        // Cleared by hand so that each step has to set the flag anew, whether or not a loop ended.
        instance->verticesDirty = 0;
        EXPECT_EQ(instance->Update(step.dt), step.result) << instance->track.time;
        EXPECT_EQ(instance->loopCount, step.loops) << instance->track.time;
        EXPECT_EQ(instance->verticesDirty, 1);
    }
    EXPECT_NEAR(instance->track.time, 4.3f, 1e-5f);
    // This is the clock at the time of the call, set to 7.5 above, and not the sum of the steps.
    EXPECT_EQ(instance->lastUpdateTime, 7.5f);

    instance->paused = 1;
    EXPECT_EQ(instance->Update(1), 0);
    EXPECT_EQ(instance->UpdateMixer(1), 0);
    EXPECT_NEAR(TrackTime(instance), 4.3f, 1e-5f) << "a paused instance does not move";
    // Playing lifts the pause and starts the track again at 0, even for the animation that was
    // already on it.
    instance->PlayAnimation(0, bend, 0, -1, 1);
    EXPECT_EQ(instance->paused, 0);

    // The mixer alone moves the track; the skeleton follows once.
    EXPECT_EQ(instance->UpdateMixer(2.2f), 2);
    EXPECT_TRUE(instance->UpdateSkeleton());
    EXPECT_FALSE(instance->UpdateSkeleton());
    instance->StopAnimation(0);
    EXPECT_EQ(instance->Update(0.5f), 0);
    // Stopping ends the movement but does not forget which animation was last played.
    EXPECT_EQ(instance->currentAnimation, bend);
}

TEST_F(SkeletalInstance, PlayingWritesTheTrackAndTheSharedRecord) {
    SkeletalModelInstance* instance =
        Make("(skeleton body.csf) (mesh skin.cmf [skin.tga])\n"
             "(animation bend.caf bend (speed 1.5) (step 0.5) (step 1) (sound 1.5 a.wav))\n"
             "(animation bend.caf wave) (animation bend.caf both)\n"
             "(animationGroup greet wave 1:2.5) (animationGroup both wave 1)\n");
    ASSERT_NE(instance, nullptr) << error;
    ModelAnimation* bend = instance->FindAnimation("bend");
    ModelAnimation* wave = instance->FindAnimation("wave");
    EXPECT_FALSE(instance->SetAnimationSpeed(0, 2)) << "nothing plays yet";
    EXPECT_EQ(instance->CountAnimationEvents(1), 0);

    gameTime = 3.25;
    // The arguments are track, animation, fade-in, play time and speed. The fade-in of 5 is cut to
    // the animation's 2 seconds, and the asked speed 2 multiplies the definition's 1.5 to 3.
    instance->PlayAnimation(0, bend, 5, -1, 2);
    EXPECT_EQ(instance->currentAnimation, bend);
    EXPECT_EQ(instance->track.animation, bend);
    EXPECT_EQ(instance->track.playTime, -1) << "kept as asked";
    EXPECT_FLOAT_EQ(bend->fadeIn, 2) << "no longer than the animation";
    EXPECT_FLOAT_EQ(bend->effectiveSpeed, 3);
    EXPECT_FLOAT_EQ(bend->startTime, 3.25f);
    // One counter for each of the three events in the definition, all starting at zero.
    EXPECT_EQ(instance->eventCounters, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(instance->CountAnimationEvents(1), 2);
    instance->Update(1000);
    EXPECT_TRUE(instance->IsAnimating(0)) << "a negative play time plays for ever";
    // 1000 seconds at speed 3. The tolerance is wide because a float has few digits left for
    // fractions at this size.
    EXPECT_NEAR(TrackTime(instance), 3000, 0.01f);
    ASSERT_TRUE(instance->SetAnimationSpeed(0, 0.5f));
    // The new factor replaces the 2 given at the start and does not multiply it: 1.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(bend->effectiveSpeed, 0.75f);
    instance->PlayAnimation(0, bend, 0.5f, 1, 1);
    EXPECT_FLOAT_EQ(bend->fadeIn, 0.5f);
    instance->PlayAnimation(0, nullptr, 0, 1, 1);
    EXPECT_EQ(instance->currentAnimation, bend) << "no animation changes nothing";

    // By name: just short of the play time, so three seconds stop before a fourth starts.
    ASSERT_TRUE(instance->PlayAnimationByName(0, "wave", 0, 3, 1));
    EXPECT_EQ(instance->currentAnimation, wave);
    EXPECT_FLOAT_EQ(instance->track.playTime, 2.999f);
    EXPECT_FLOAT_EQ(wave->playTime, 2.999f);
    EXPECT_EQ(wave->sourceGroup, nullptr);
    // 2.5 is still short of 2.999. The next half second would reach 3.0, so the track stops and is
    // held at 2.999 exactly, not at the time the step would have given.
    instance->Update(2.5f);
    EXPECT_TRUE(instance->IsAnimating(0));
    instance->Update(0.5f);
    EXPECT_FALSE(instance->IsAnimating(0));
    EXPECT_NEAR(TrackTime(instance), 2.999f, 1e-5f);

    // A group name picks a member; an animation of the same name comes first.
    ASSERT_TRUE(instance->PlayAnimationByName(0, "greet", 0, -1, 1));
    EXPECT_EQ(instance->currentAnimation, wave);
    EXPECT_EQ(wave->sourceGroup, instance->skeletalModel->groups[0].get());
    EXPECT_FLOAT_EQ(wave->playLength, 5);
    ASSERT_TRUE(instance->PlayAnimationByName(0, "both", 0, -1, 1));
    EXPECT_EQ(instance->currentAnimation, instance->FindAnimation("both"));
    EXPECT_EQ(instance->currentAnimation->sourceGroup, nullptr);

    // Names are matched with their letter case. A name that is not found returns false before
    // anything on the track is touched.
    EXPECT_FALSE(instance->PlayAnimationByName(0, "BOTH", 0, -1, 1));
    EXPECT_EQ(instance->currentAnimation, instance->FindAnimation("both")) << "the track is left as it was";
}

TEST_F(SkeletalInstance, BoxFollowsTheActionTime) {
    Put("five.caf", BytesAsText(AnimationBytes(3, 2.0f)));
    Put("five.box", NumberedBoxes(5));
    Put("one.caf", BytesAsText(AnimationBytes(3, 2.0f)));
    Put("one.box", NumberedBoxes(1));
    SkeletalModelInstance* instance =
        Make("(skeleton body.csf) (mesh skin.cmf [skin.tga]) (animation five.caf five) (animation one.caf one)");
    ASSERT_NE(instance, nullptr) << error;
    // The box number works out as the time within the loop, over the length, times the last box
    // number, rounded. For five boxes 0.75 / 2 * 4 = 1.5 gives box 2, and 2.2 wraps to 0.2, giving
    // 0.4 and box 0. Exactly 2.0 counts as the end of the loop and gives box 4, not box 0. With
    // one box the last number is 0, so the answer is too.
    struct Case {
        const char* animation;
        float time;
        float box;
    } cases[] = {
        {"five", 0.5f, 1}, {"five", 0.75f, 2}, {"five", 2.0f, 4}, {"five", 2.2f, 0},
        {"one", 0.1f, 0},  {"one", 1.9f, 0},
    };
    for (const Case& c : cases) {
        instance->PlayAnimation(0, instance->FindAnimation(c.animation), 0, -1, 1);
        // No box has this value, so an expected 0 proves that the box was really written.
        instance->boxMin.x = -1;
        ASSERT_TRUE(instance->SetAnimationTime(0, c.time));
        EXPECT_EQ(instance->boxMin.x, c.box) << c.animation << " at " << c.time;
    }
    // A standing track keeps its box unless forced.
    instance->PlayAnimation(0, instance->FindAnimation("five"), 0, -1, 1);
    // Moves the track alone and leaves the box behind. The forced update then catches up: 1.5 / 2
    // * 4 = 3.
    instance->model.SetAnimTime(0, 1.5f);
    instance->StopAnimation(0);
    instance->UpdateBox(false);
    EXPECT_EQ(instance->boxMin.x, 0);
    instance->UpdateBox(true);
    EXPECT_EQ(instance->boxMin.x, 3);
    // An animation without length has one box position: the first.
    instance->FindAnimation("five")->coreAnimation->Animation()->setDuration(0);
    instance->PlayAnimation(0, instance->FindAnimation("five"), 0, -1, 1);
    instance->Update(0.7f);
    EXPECT_EQ(instance->boxMin.x, 0);
}

TEST_F(SkeletalInstance, EventsAreDueOncePerLoop) {
    SkeletalModelInstance* instance = Bending("(step 0.5) (sound 0.7 a.wav) (step HEAD 0.6)");
    ASSERT_NE(instance, nullptr) << error;
    ModelAnimation* bend = instance->FindAnimation("bend");
    const uint32_t head = PackAnimationTag("HEAD");
    // The times of the events due now for a caller asking with tag, in call order.
    auto due = [&](uint32_t tag) {
        std::vector<float> times;
        int index = 0, track = 0;
        while (const AnimationEvent* event = instance->NextAnimationEvent(&index, &track, tag)) {
            times.push_back(event->time);
            if (times.size() > 100) break;
        }
        return times;
    };

    instance->PlayAnimation(0, bend, 0, -1, 1);
    ASSERT_TRUE(instance->SetAnimationTime(0, 2.6f));
    // A counter holds how many times its event has been passed. By 2.6 the event at 0.5 has gone
    // by at 0.5 and at 2.5, the one at 0.7 once, and the one at 0.6 still stands at 1, right at
    // its border.
    EXPECT_EQ(instance->eventCounters, (std::vector<int32_t>{2, 1, 1})) << "0.5 has fired in the second loop";
    instance->model.SetAnimTime(0, 2.65f);
    // The HEAD event at 0.6 has been passed by now, but a caller asking with tag 0 is not given
    // tagged events.
    EXPECT_EQ(due(0), std::vector<float>{});
    instance->model.SetAnimTime(0, 2.7f);
    EXPECT_EQ(due(0), std::vector<float>{0.7f});
    EXPECT_EQ(due(0), std::vector<float>{});

    // A step over several loops gives each event once per loop it passed.
    instance->PlayAnimation(0, bend, 0, -1, 1);
    instance->SetAnimationTime(0, 0.1f);
    // The track goes from 0.1 to 6.2, past 0.5, 2.5 and 4.5 but short of 6.5, so three firings
    // each. They come grouped by event and not in the order of time.
    instance->Update(6.1f);
    EXPECT_EQ(due(0), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.7f, 0.7f, 0.7f}));
    // A tag adds its own events to the untagged ones. Those were used up by the call before, which
    // leaves just the three for HEAD.
    EXPECT_EQ(due(head), (std::vector<float>{0.6f, 0.6f, 0.6f}));
    EXPECT_EQ(due(PackAnimationTag("TAIL")), std::vector<float>{});

    // A stopped track has nothing due.
    instance->PlayAnimation(0, bend, 0, -1, 1);
    instance->Update(1);
    instance->StopAnimation(0);
    EXPECT_EQ(due(head), std::vector<float>{});

    // Without length every event is due once: the holder's loop over them ends.
    bend->coreAnimation->Animation()->setDuration(0);
    instance->PlayAnimation(0, bend, 0, -1, 1);
    instance->Update(0.65f);
    EXPECT_EQ(instance->loopCount, 0);
    EXPECT_EQ(due(head), (std::vector<float>{0.5f, 0.6f}));
    // The time is now 5.65. The first two events were handed out at 0.65 and do not come back,
    // since without a length no new loop begins.
    instance->Update(5);
    EXPECT_EQ(due(head), (std::vector<float>{0.7f}));
    // Jumping back counts the events afresh from the new time: only 0.5 lies behind 0.55.
    ASSERT_TRUE(instance->SetAnimationTime(0, 0.55f));
    EXPECT_EQ(instance->eventCounters, (std::vector<int32_t>{1, 0, 0}));
}

TEST_F(SkeletalInstance, VertexCacheFollowsThePoseAndMakesLayers) {
    SkeletalModelInstance* instance = Bending();
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_EQ(instance->GetSubmeshVertexCount(0, 0), 6);
    // A mesh past the end, a submesh past the end and a negative mesh. The count starts at -1 to
    // show that it is set to 0 even when there is nothing to return.
    for (auto [mesh, submesh] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}}) {
        int count = -1;
        EXPECT_EQ(instance->GetSubmeshVertices(mesh, submesh, &count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(instance->GetSubmeshVertexCount(mesh, submesh), 0);
    }
    const SubmeshCache& cache = instance->vertexCache[0][0];
    // Six vertices of 36 bytes. The three bones span two quads of two triangles, hence the 4
    // faces.
    EXPECT_EQ(cache.byteSize, 6 * 36);
    EXPECT_EQ(cache.faceCount, 4);
    EXPECT_EQ(cache.faces[2], 1);
    EXPECT_EQ(cache.vertices[4].x, 2) << "the rest pose";

    // A new pose is read at the next refresh, in the colour of the moment.
    instance->PlayAnimation(0, instance->FindAnimation("bend"), 0, -1, 1);
    instance->Update(1);
    EXPECT_EQ(instance->verticesDirty, 1);
    // Set between Update and RefreshVertices: Update just marks the vertices dirty, so the colour
    // that counts is the one in force at the refresh.
    vertexColour = 0x80FF0000u;
    ASSERT_TRUE(instance->RefreshVertices());
    EXPECT_EQ(instance->verticesDirty, 0);
    // Vertex 4 rests at y = 0, so a height beyond 0.5 can only come from the bend.
    EXPECT_GT(std::abs(cache.vertices[4].y), 0.5f);
    EXPECT_EQ(cache.vertices[4].colour, 0x80FF0000u);
    SharedVertex copy[6];
    const uint16_t* faces = nullptr;
    int faceCount = 0;
    // The vertices are copied into the caller's array, but the faces are a pointer into the cache
    // and last no longer than it does.
    ASSERT_EQ(instance->CopySubmeshVertices(copy, 0, 0, &faces, &faceCount), 6);
    EXPECT_EQ(copy[4].y, cache.vertices[4].y);
    EXPECT_EQ(faces, cache.faces);
    EXPECT_EQ(faceCount, 4);

    // Layers: coordinates shifted and coloured; with a distance, moved along the unit normal by
    // distance over the length of the scale, so the layer stands off the skin in world units.
    SubmeshCache& layer = instance->vertexCache[0][0];
    layer.MakeLayerVertices({3, 4, 0}, 0, 0x11223344u, 0.25f, -0.5f);
    EXPECT_EQ(layer.layerVertices[4].x, layer.vertices[4].x);
    EXPECT_EQ(layer.layerVertices[4].u, layer.vertices[4].u + 0.25f);
    EXPECT_EQ(layer.layerVertices[4].v, layer.vertices[4].v - 0.5f);
    EXPECT_EQ(layer.layerVertices[4].colour, 0x11223344u);
    // A normal of length 3 shows that it is made unit first. The scale's length is 5, so a
    // distance of 2 moves z by 2 / 5 = 0.4; without the unit step it would be 1.2.
    layer.vertices[1].nx = 0;
    layer.vertices[1].ny = 0;
    layer.vertices[1].nz = 3;
    layer.MakeLayerVertices({3, 4, 0}, 2, 0x11223344u, 0, 0);
    EXPECT_NEAR(layer.layerVertices[1].z, layer.vertices[1].z + 0.4f, 1e-3f);
    EXPECT_EQ(layer.layerVertices[1].x, layer.vertices[1].x);
    layer.SetColor(0xFF00FF00u);
    EXPECT_EQ(layer.vertices[5].colour, 0xFF00FF00u);
}

TEST_F(SkeletalInstance, BonesByExactNameAndTheirMatrices) {
    SkeletalModelInstance* instance = Bending();
    ASSERT_NE(instance, nullptr) << error;
    CalBone* next = nullptr;
    // The last argument is the step to the bone wanted in next: 1 asks for the one after the
    // match, and 0, as used below, leaves next alone.
    CalBone* bone = instance->FindBone("bone_1", &next, 1);
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->getCoreBone()->getName(), "bone_1");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getCoreBone()->getName(), "bone_2");
    EXPECT_EQ(instance->FindBone("Bone_1"), nullptr) << "letter case counts";
    CalBone* kept = next;
    // kept starts with a known bone, so an untouched value can be told from a written one.
    EXPECT_EQ(instance->FindBone("bone_2", &kept, 1), next);
    EXPECT_EQ(kept, next) << "no bone after the last: next keeps its value";
    EXPECT_EQ(instance->FindBone("bone_0", &kept, 0), instance->FindBone("bone_0"));
    EXPECT_EQ(kept, next);

    // At rest each bone sits one unit further along x, unturned.
    Mat34 m;
    instance->GetBoneMatrix(&m, next);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.rot.m[i], identity[i], 1e-6f) << i;
    EXPECT_NEAR(m.pos.x, 2, 1e-6f);
    // At mid-time bones 0 and 1 have each turned a quarter about z: bone 1 has turned half round.
    instance->PlayAnimation(0, instance->FindAnimation("bend"), 0, -1, 1);
    instance->Update(1);
    GetBoneMatrix(&m, bone);
    // Half a turn about z sends the x axis to -x and leaves z as it was, so element 0 is -1 and
    // element 8 is 1.
    EXPECT_NEAR(m.rot.m[0], -1, 1e-4f);
    EXPECT_NEAR(m.rot.m[8], 1, 1e-4f);
}

TEST_F(SkeletalInstance, BoneChainsAndRotationChecks) {
    // A chain is the name before a final underscore and number. "arm" has no number and joins
    // none, "leg_l_0" loses just its last part, and "Tail_2" starts a chain of its own because
    // letter case counts. Chains come in the order their first bone appears.
    Put("named.csf", BytesAsText(SkeletonBytes(5, {"tail_0", "tail_1", "arm", "leg_l_0", "Tail_2"})));
    SkeletalModelInstance* named = Make("(skeleton named.csf)", "named.mdl");
    ASSERT_NE(named, nullptr) << error;
    std::vector<BoneChain> chains;
    ASSERT_TRUE(named->GetBoneChains(&chains));
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[0].name, "tail");
    EXPECT_EQ(chains[0].count, 2);
    EXPECT_EQ(chains[1].name, "leg_l");
    EXPECT_EQ(chains[1].count, 1);
    EXPECT_EQ(chains[2].name, "Tail");
    chains.clear();
    EXPECT_FALSE(SkeletalModelInstance().GetBoneChains(&chains));

    // A rest rotation far from a unit quaternion cannot be animated: one console line per bone.
    Put("bent.csf", BytesAsText(SkeletonBytes(3, {"root", "neck", "head"}, {1, 0.97f, 0.99f})));
    console->ClearOutput();
    // The check runs while the instance is made and does no more than report: the model is still
    // handed out. The message carries the path in lower case although it was asked for as
    // Bent.mdl.
    SkeletalModelInstance* bent = Make("(skeleton bent.csf)", "Bent.mdl");
    ASSERT_NE(bent, nullptr) << error;
    EXPECT_STREQ(console->output.Get(0),
                 "Bone <neck> in object <data\\models\\m\\bent.mdl> has incorrect rotation, cant be animated!");
    EXPECT_EQ(console->output.Get(1), nullptr);
    EXPECT_FALSE(bent->CheckBones());
    EXPECT_TRUE(named->CheckBones());
    // Emptied so that the last check can show that an instance without a skeleton fails silently.
    console->ClearOutput();
    EXPECT_FALSE(SkeletalModelInstance().CheckBones()) << "no skeleton";
    EXPECT_EQ(console->output.Get(0), nullptr);
}

}  // namespace
