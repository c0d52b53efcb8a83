// The animated model: filling the chain from a mesh or a skeletal model, placement and the cached
// world matrix, hanging on a parent's bone, matrix sources, cloning, the colour list of drawing, the
// forwarded segment tests, and playing, updating and stopping animations of both kinds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "models/mesh_model_test_util.h"
#include "models/placed/animated_model.h"
#include "models/objects/animation_event_listener.h"
#include "models/mesh/mesh_animation.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "models/mesh/mesh_model_instance.h"
#include "models/definitions/model_rig.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal_scene.h"
#include "support/scoped_value.h"

namespace {

using namespace skeletal_fixture;

// Keeps the type of each event in the order given and ignores its data, so a test can count what
// an update delivered.
class RecordingListener : public AnimationEventListener {
public:
    bool OnAnimationEvent(int32_t type, AnimationEventData*) override {
        types.push_back(type);
        return true;
    }
    std::vector<int32_t> types;
};

// The fixture owns the models and rigs a test makes, through pointers, so the references its
// helpers return stay valid while the vectors grow. Tests drive time by writing the globals
// frameTime and gameTime and then calling Update.
class AnimatedModelTest : public SkeletalSceneTest {
protected:
    void SetUp() override {
        SkeletalSceneTest::SetUp();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        gameTime = 0;
        // Key frame i of the mesh model is a triangle whose x runs from i to i + 1; the model itself
        // is frame 0 beside a second triangle at x = 5.
        for (int i = 0; i < 4; ++i) {
            // The second triangle is the same in each key frame, so only the first one moves when
            // an animation blends between frames.
            data.Write("data\\m\\k" + std::to_string(i) + ".mdl",
                       WriteMdl2({Upright("t", "", static_cast<float>(i)), Upright("t", "", 5)}));
        }
        Put("body.csf", SkeletonBytes(3));
        Put("skin.cmf", MeshBytes(3));
        Put("bend.caf", AnimationBytes(3, 2.0f));
        Put("bend.mdl", "(skeleton body.csf) (mesh skin.cmf [skin.tga]) (animation bend.caf bend)");
    }
    void TearDown() override {
        // Models go before the rigs, since an attached model was given a pointer to its rig. Both
        // go before the base fixture is torn down, and the cache is checked last, when each use of
        // a mesh model should have been given back.
        models.clear();
        rigs.clear();
        gameTime = 0;
        SkeletalSceneTest::TearDown();
        EXPECT_TRUE(meshModelCache.models.empty()) << "models were not given back";
    }

    AnimatedModel& NewModel() { return *models.emplace_back(std::make_unique<AnimatedModel>()); }
    AnimatedModel& MeshModel(const char* path = "data\\m\\k0.mdl") {
        auto instance = std::make_unique<MeshModelInstance>();
        // The instance loads its model before SetMesh takes it over, because SetMesh fills the
        // chain of pieces from it.
        instance->LoadModel(path);
        AnimatedModel& model = NewModel();
        model.SetMesh(std::move(instance));
        return model;
    }
    AnimatedModel& Skeletal() {
        std::string error;
        auto instance = manager.CreateInstance("data\\models\\m\\bend.mdl", &error);
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // reported here with its error text and the helper goes on.
        EXPECT_NE(instance, nullptr) << error;
        AnimatedModel& model = NewModel();
        model.SetSkeletal(std::move(instance));
        return model;
    }
    // A rig read from the keys of a definition's bracketed list.
    template <typename Rig>
    const Rig& ReadRig(const std::string& keys) {
        // Each call writes the same file again, which is fine because the rig is read at once. The
        // parser is gone when the helper returns, while the rig lives on in rigs until TearDown.
        data.Write("data\\m\\rig.txt", "[" + keys + "]");
        Parcon parcon;
        parcon.Load("data\\m\\rig.txt", true);
        auto rig = std::make_unique<Rig>();
        rig->ReadList(parcon.root->items[1].AsList());
        const Rig& out = *rig;
        rigs.push_back(std::move(rig));
        return out;
    }
    const MeshModelRig& WalkRig() {
        // A frame lasts 0.1 seconds and the sound event lies at 0.05, halfway through the first
        // frame. The animation test steps time around these two numbers.
        return ReadRig<MeshModelRig>(R"((anim walk (frames data\m\k%d.mdl 3) (frameTime 0.1) (sound 0.05 a.wav)))");
    }
    // The point world-placed by m.
    static Vec3 Placed(const Mat34& m, Vec3 p) {
        // The point is passed by value, so the caller's own point is not changed.
        m.Transform(&p);
        return p;
    }
    // A failure is reported at a line in this helper, so the text in why is what tells the cases
    // apart.
    static void ExpectNear(const Vec3& actual, const Vec3& expected, const char* why) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << why;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << why;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << why;
    }

    // Tests overwrite the frame time, and this member puts the earlier value back when the fixture
    // is destroyed.
    ScopedValue<double> keepFrameTime{frameTime};
    std::vector<std::unique_ptr<AnimatedModel>> models;
    std::vector<std::unique_ptr<ModelRig>> rigs;
};

TEST_F(AnimatedModelTest, ModelsFillTheChainAndPlaceItThroughTheCachedMatrix) {
    AnimatedModel& empty = NewModel();
    EXPECT_EQ(empty.ModelName(), nullptr);
    // A model with neither a mesh nor a skeleton still answers: a zero position and an identity
    // matrix, so callers need no check first.
    ExpectNear(empty.GetPosition(), {0, 0, 0}, "no model");
    ExpectNear(Placed(empty.GetWorldMatrix(), {1, 2, 3}), {1, 2, 3}, "no model: identity");

    AnimatedModel& mesh = MeshModel();
    EXPECT_STREQ(mesh.ModelName(), "data\\m\\k0.mdl");
    EXPECT_EQ(mesh.subMeshCount, 2);
    // The second triangle starts at x = 5 and is one unit wide, so the box ends at 6.
    EXPECT_FLOAT_EQ(mesh.instanceMax.x, 6);  // the box is computed
    mesh.SetPosition({10, 0, 0});
    mesh.SetScale({2, 2, 2});
    // The scale applies before the move: 1 * 2 + 10 = 12. The other order would give 22.
    ExpectNear(Placed(mesh.GetWorldMatrix(), {1, 0, 0}), {12, 0, 0}, "scaled, then moved");
    // Cached until a setter or InvalidateWorldMatrix says otherwise.
    mesh.mesh->position = {20, 0, 0};
    // There are two cached matrices, the instance's and the model's own. Marking only the
    // instance's as stale shows that the model goes on returning its copy until
    // InvalidateWorldMatrix is called; code that writes to the instance directly has to make that
    // call.
    mesh.mesh->matrixValid = 0;
    ExpectNear(mesh.GetWorldMatrix().pos, {10, 0, 0}, "cached");
    mesh.InvalidateWorldMatrix();
    ExpectNear(mesh.GetWorldMatrix().pos, {20, 0, 0}, "recomputed");
    mesh.SetAngleY(0.5f);
    EXPECT_FLOAT_EQ(mesh.mesh->angles.y, 0.5f);
    // The setter passes the angle to the instance and drops the model's cached matrix in the same
    // call.
    EXPECT_FALSE(mesh.worldMatrixValid);

    AnimatedModel& skeletal = Skeletal();
    EXPECT_STREQ(skeletal.ModelName(), "data\\models\\m\\bend.mdl");
    EXPECT_EQ(skeletal.subMeshCount, 1);
    EXPECT_EQ(skeletal.totalVertexCount, 6);
    skeletal.SetPosition({0, 3, 0});
    EXPECT_FALSE(skeletal.skeletal->matrixValid);
    ExpectNear(skeletal.GetWorldMatrix().pos, skeletal.skeletal->GetWorldMatrix().pos, "the instance's matrix");

    // A new model replaces the chain whole.
    mesh.SetSkeletal(manager.CreateInstance("data\\models\\m\\bend.mdl"));
    // The mesh instance is released and its two pieces leave the chain, so the counts that follow
    // are those of the skeletal model alone.
    EXPECT_EQ(mesh.mesh, nullptr);
    EXPECT_EQ(mesh.subMeshCount, 1);
    EXPECT_EQ(mesh.CountTriangles(), 4);
}

TEST_F(AnimatedModelTest, SubModelsHangOnTheParentsBone) {
    AnimatedModel& parent = Skeletal();
    parent.SetPosition({10, 0, 0});
    const Mat34 parentWorld = parent.GetMatrix();
    // The bone matrix is relative to the parent model, not to the world. It has to go through the
    // parent's matrix to give a world position, and it stays usable when the parent is moved or
    // turned later.
    Mat34 bone1;
    parent.skeletal->GetBoneMatrix(&bone1, parent.FindBone("bone_1"));
    ASSERT_NE(parent.FindBone("bone_1"), nullptr);
    EXPECT_EQ(parent.FindBone(nullptr), nullptr);

    struct Case {
        const char* keys;
        bool meshParent;
        Vec3 origin;   // where the sub-model's origin lands
        float turned;  // rot.m[0] of its matrix
        const char* why;
    };
    // The world position of the parent's bone, where a sub-model's origin should land.
    const Vec3 onBone = Placed(parentWorld, bone1.pos);
    const Case cases[] = {
        {"(paChuck bone_1)", false, onBone, parentWorld.rot.m[0], "on the bone"},
        {"(paChuck bone_1) (invChuck 1)", false, onBone, -parentWorld.rot.m[0], "mirrored"},
        {"(paChuck hand)", false, parentWorld.pos, parentWorld.rot.m[0], "a bone the parent lacks"},
        {"(paChuck bone_1)", true, {5, 0, 0}, 1, "a mesh parent has no bones"},
    };
    AnimatedModel& meshParent = MeshModel();
    meshParent.SetPosition({5, 0, 0});
    for (const Case& c : cases) {
        AnimatedModel& child = MeshModel();
        child.SetPosition({100, 100, 100});  // ignored while attached
        // The rig names the parent's bone and the second argument is the parent itself. When the
        // bone cannot be found, or the parent is a mesh, the child falls back to the parent's own
        // matrix. The mirrored case flips the sign of the first rotation entry and keeps the
        // position.
        child.AttachTo(&ReadRig<MeshModelRig>(c.keys), c.meshParent ? &meshParent : &parent);
        ExpectNear(child.GetMatrix().pos, c.origin, c.why);
        EXPECT_NEAR(child.GetMatrix().rot.m[0], c.turned, 1e-5f) << c.why;
    }

    // A skeletal sub-model's own bone lands on the parent's bone, turned with it.
    parent.SetAngleY(1.0f);
    AnimatedModel& rider = Skeletal();
    // Here aChuck names the rider's own bone and paChuck the parent's. AttachTo looks the first
    // one up, and ownBone keeps the result.
    rider.AttachTo(&ReadRig<SkeletalModelRig>("(aChuck bone_2) (paChuck bone_1)"), &parent);
    ASSERT_NE(rider.ownBone, nullptr);
    Mat34 riderBone;
    rider.skeletal->GetBoneMatrix(&riderBone, rider.ownBone);
    // Both sides are world positions: the rider's bone through the rider's matrix and the parent's
    // bone through the turned parent. They agree only if the rider is shifted back by its own
    // bone's offset.
    ExpectNear(Placed(rider.GetMatrix(), riderBone.pos), Placed(parent.GetMatrix(), bone1.pos), "bone on bone");
    EXPECT_NEAR(rider.GetMatrix().rot.m[0], parent.GetMatrix().rot.m[0], 1e-5f);

    // A matrix source overrides parent and bones.
    static const Mat34 kSource = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {7, 8, 9}};
    // The source is a plain function with a user pointer. The lambda converts to one only because
    // it captures nothing, which is possible here because kSource is static.
    rider.SetMatrixSource([](void*) { return &kSource; }, nullptr);
    ExpectNear(rider.GetMatrix().pos, {7, 8, 9}, "source");
    Vec3 min, max;
    Mat34 placed;
    rider.GetBounds(&min, &max, &placed);
    ExpectNear(placed.pos, {7, 8, 9}, "bounds take the source too");
    // The box stays in the model's own space and the placement comes in the separate matrix, so a
    // caller must combine the two to get world bounds.
    ExpectNear(max, rider.instanceMax, "local box");
}

TEST_F(AnimatedModelTest, CloneCopiesModelPlacementAndWorldCopies) {
    AnimatedModel& mesh = MeshModel();
    mesh.SetPosition({3, 0, 0});
    // The world copies are made before cloning, because the clone gets them only if the source has
    // them; the skeletal twin below has none.
    mesh.MakeWorldCopyChain();
    std::unique_ptr<AnimatedModel> copy = mesh.Clone();
    EXPECT_STREQ(copy->ModelName(), mesh.ModelName());
    // The clone has its own instance, so moving one model does not move the other.
    EXPECT_NE(copy->mesh.get(), mesh.mesh.get());
    ExpectNear(copy->GetWorldMatrix().pos, {3, 0, 0}, "mesh placement");
    ASSERT_NE(copy->GetAt(1), nullptr);
    // The second piece is checked, not the head, to show that the copies reach down the chain.
    EXPECT_NE(copy->GetAt(1)->worldCopy, nullptr);

    AnimatedModel& skeletal = Skeletal();
    skeletal.SetPosition({0, 0, 4});
    skeletal.SetScale({2, 2, 2});
    std::unique_ptr<AnimatedModel> twin = skeletal.Clone();
    ASSERT_NE(twin->skeletal, nullptr);
    EXPECT_NE(twin->skeletal.get(), skeletal.skeletal.get());
    ExpectNear(twin->GetScale(), {2, 2, 2}, "scale");
    ExpectNear(twin->GetWorldMatrix().pos, skeletal.GetWorldMatrix().pos, "skeletal placement");
    EXPECT_EQ(twin->worldCopy, nullptr);
    EXPECT_EQ(twin->subMeshCount, skeletal.subMeshCount);
}

TEST_F(AnimatedModelTest, ColourListsGiveTheHighlightedPieceItsColour) {
    ApplyPerspective(d, Vec3{0, 0, 50}, Vec3{0, 0, -1}, 60, 0.75f, 1, 1000);
    const uint32_t stored = 0xFF000001, c = 0xFFCCCCCC, h = 0xFF00FF00;
    struct Case {
        uint32_t colour, highlight;
        std::vector<uint32_t> pieces;  // the colour each piece is drawn with, in chain order
    };
    // A colour of zero keeps the colours stored in the vertices, and the highlight is then ignored
    // as well. A highlight of zero leaves the chosen piece in the common colour.
    const Case cases[] = {
        {c, h, {c, h, c}},
        {c, 0, {c, c, c}},
        {0, h, {stored, stored, stored}},
    };
    for (const Case& k : cases) {
        AnimatedModel& model = NewModel();
        for (int i = 0; i < 3; ++i) Triangle(model, static_cast<float>(i), 0, 1, stored);
        model.ComputeBox();
        nd.backend->trace.clear();
        model.Render(kContentOpaque, k.colour, model.GetAt(1), k.highlight, nullptr);
        // This call's nine vertices close the buffer; the last piece is drawn first.
        const std::vector<SharedVertex> written = Written();
        // The buffer can still hold vertices from the earlier cases, so the nine of this call,
        // three for each piece, are counted back from its end.
        ASSERT_GE(written.size(), 9u);
        const size_t base = written.size() - 9;
        for (int piece = 0; piece < 3; ++piece) {
            // The draw order runs backwards through the chain: piece 2 starts at base, piece 1 at
            // base + 3 and piece 0 at base + 6.
            EXPECT_EQ(written[base + static_cast<size_t>((2 - piece) * 3)].colour, k.pieces[static_cast<size_t>(piece)])
                << piece;
        }
    }

    // More pieces than the old fixed table held.
    AnimatedModel& many = NewModel();
    for (int i = 0; i < 5000; ++i) Triangle(many, 0, 0, 1, stored);
    many.ComputeBox();
    nd.backend->trace.clear();
    many.Render(kContentOpaque, c, many.First(), h, nullptr);
    // Each piece gets a draw of its own, even though all 5000 triangles are alike.
    EXPECT_EQ(Draws().size(), 5000u);
    EXPECT_EQ(Last()[0].colour, h);  // the first piece, drawn last

    EXPECT_FALSE(many.IsBlended());
    // IsBlended answers from contentUnion, so changing that word is enough to turn the answer
    // without touching a material.
    many.contentUnion = 0x9;
    EXPECT_TRUE(many.IsBlended());
}

TEST_F(AnimatedModelTest, SegmentTestsRunUnderTheModelsMatrix) {
    AnimatedModel& model = MeshModel();
    model.SetPosition({0, 0, 10});
    Vec3 hit;
    float limit = 100;
    // The triangle at x 0..1 stands at z = 0 in the model: at z = 10 in the world.
    SubMesh* piece = model.SegmentTest({0.25f, 0.25f, 8}, {0.25f, 0.25f, 12}, &hit, &limit, 0);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->vertices[0].x, 0);
    EXPECT_FLOAT_EQ(hit.z, 10);
    // The limit is a squared distance, replaced by that of the hit: from z = 8 to z = 10 is 2
    // units, so 100 becomes 4.
    EXPECT_FLOAT_EQ(limit, 4);
    // This segment crosses z = 0, where the triangle would stand if the model's matrix were left
    // out, and so it must miss. The hit and the limit may both be null.
    EXPECT_EQ(model.SegmentTest({0.25f, 0.25f, -2}, {0.25f, 0.25f, 2}, nullptr, nullptr, 0), nullptr);
    // The wall and collision tests find nothing on the very segment that SegmentTest hits, so a
    // plain piece counts for neither.
    EXPECT_FALSE(model.SegmentTestWall({0.25f, 0.25f, 8}, {0.25f, 0.25f, 12}, nullptr, nullptr));
    EXPECT_EQ(model.SegmentTestCollision({0.25f, 0.25f, 8}, {0.25f, 0.25f, 12}, nullptr, nullptr), nullptr);
}

TEST_F(AnimatedModelTest, MeshAnimationsPlayForTheirCyclesAndStopAtRest) {
    AnimatedModel& model = MeshModel();
    const MeshModelRig& rig = WalkRig();
    // Animation names match whatever their case. A mesh model finds its animations only through
    // the rig, so a null rig means there are none to play.
    EXPECT_TRUE(model.HasAnimation(&rig, "WALK"));
    EXPECT_FALSE(model.HasAnimation(&rig, "run"));
    EXPECT_FALSE(model.HasAnimation(nullptr, "walk"));
    EXPECT_FALSE(model.PlayAnimation(nullptr, "walk", 1, 1, false, 0, nullptr));

    frameTime = 0.05;
    struct Case {
        float length;
        bool animatingAfterASecond;
    };
    // The length counts cycles: 2 is over within the 20 steps of 0.05, one second in all, while -1
    // and 0 run on until stopped.
    for (const Case& c : {Case{-1, true}, Case{0, true}, Case{2, false}}) {
        float position = -1;
        ASSERT_TRUE(model.PlayAnimation(&rig, "walk", c.length, 1, false, 0, &position)) << c.length;
        // The position started at -1, so a zero here was written by PlayAnimation.
        EXPECT_EQ(position, 0);
        EXPECT_TRUE(model.IsAnimating());
        for (int step = 0; step < 20; ++step) model.Update(nullptr, false, true, nullptr);
        EXPECT_EQ(model.IsAnimating(), c.animatingAfterASecond) << c.length;
        model.StopAnimation();
    }

    // 0.6 of the way from frame 0 to frame 1 the first piece has moved 0.6; the event at 0.05 is
    // given only with the pose.
    ASSERT_TRUE(model.PlayAnimation(&rig, "walk", -1, 1, false, 0, nullptr));
    // The piece of the triangle at x 0..1 (the model's meshes come in file order reversed).
    const SubMesh& moving = *model.GetAt(1);
    // Posing rewrites the vertices in place, so this reference goes on showing the current pose.
    // The check makes sure it is the moving piece and not the fixed one at x = 5.
    ASSERT_EQ(moving.vertices[0].x, 0);
    RecordingListener listener;
    float time = -1;
    // The time advances although no pose is asked for, and it is reported back. The event is held
    // over, not lost.
    EXPECT_TRUE(model.Update(&listener, false, false, &time));
    EXPECT_FLOAT_EQ(time, 0.05f);
    EXPECT_FLOAT_EQ(moving.vertices[0].x, 0);  // no pose asked for
    EXPECT_TRUE(listener.types.empty());
    frameTime = 0.01;
    EXPECT_TRUE(model.Update(&listener, false, true, &time));
    // The two steps add up to 0.05 + 0.01 = 0.06 seconds, which is 0.6 of a 0.1 second frame. The
    // event at 0.05 is delivered with this pose, and once only.
    EXPECT_NEAR(moving.vertices[0].x, 0.6f, 1e-4f);
    EXPECT_EQ(listener.types.size(), 1u);

    // A missing name leaves the running animation alone.
    MeshAnimation* running = model.animation.get();
    // The name is looked up before the old animation is given up, so a failed call changes
    // nothing. Skeletal models differ here, as the next test shows.
    EXPECT_FALSE(model.PlayAnimation(&rig, "run", -1, 1, false, 0, nullptr));
    EXPECT_EQ(model.animation.get(), running);
    // Stopping restores the rest pose and its box.
    model.StopAnimation();
    EXPECT_EQ(model.animation, nullptr);
    EXPECT_FALSE(model.IsAnimating());
    EXPECT_FLOAT_EQ(moving.vertices[0].x, 0);
    EXPECT_FLOAT_EQ(moving.boxMax.x, 1);
    // With no animation left, Update returns false, which tells the caller that nothing is
    // playing.
    EXPECT_FALSE(model.Update(&listener, false, true, nullptr));
}

TEST_F(AnimatedModelTest, SkeletalAnimationsPlayByIndexAndMissingNamesStopThem) {
    AnimatedModel& model = Skeletal();
    // A skeletal model carries its animations itself, so unlike a mesh model it needs no rig to
    // find or play one.
    EXPECT_TRUE(model.HasAnimation(nullptr, "bend"));
    EXPECT_FALSE(model.HasAnimation(nullptr, "wave"));
    float time = -1;
    ASSERT_TRUE(model.PlayAnimation(nullptr, "bend", -1, 1, false, 0, &time));
    EXPECT_EQ(time, 0);
    EXPECT_TRUE(model.IsAnimating());

    // Without a pose only the mixer moves; with one the chain follows the skeleton.
    const SharedVertex restTip = model.vertices[5];
    // The tip was copied by value above, since the pose below overwrites the model's own vertex.
    frameTime = 0.5;
    gameTime = 0.5;
    EXPECT_TRUE(model.Update(nullptr, false, false, &time));
    // The update succeeds and yet the vertex has not moved, so a caller that skips the pose must
    // expect the chain to lag behind the animation time.
    EXPECT_EQ(model.vertices[5].x, restTip.x);
    gameTime = 1.0;
    EXPECT_TRUE(model.Update(nullptr, false, true, &time));
    EXPECT_GT(time, 0);
    EXPECT_NE(model.vertices[5].x, restTip.x);

    model.SetAnimationTime(0);
    // For a skeletal model a name that is not found stops the running animation as well as
    // failing. A caller that wants to keep it should ask HasAnimation first.
    EXPECT_FALSE(model.PlayAnimation(nullptr, "wave", -1, 1, false, 0, nullptr));
    EXPECT_FALSE(model.IsAnimating()) << "the running animation was stopped";
    // The animation is started again so that StopAnimation has something to stop.
    ASSERT_TRUE(model.PlayAnimation(nullptr, "bend", -1, 1, false, 0, nullptr));
    model.StopAnimation();
    EXPECT_FALSE(model.IsAnimating());
}

}  // namespace
