// The model tree: hanging nodes on bones and taking them off, the cached subtree facts, copies, the
// root, child and bone matrices (the demo worm carrying the demo club, checked by hand), the bounding
// cylinder, and the model effects that run on a node.

#include <cal3d/cal3d.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "demo_models.h"
#include "models/library_layer.h"
#include "foundation/math/fast_math.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_layer_list.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal_scene.h"
#include "support/missing_lookups.h"
#include "support/stub_game_object.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// An owner that records what the tree asks of it.
class NodeOwner : public StubObject<DynamicObject> {
public:
    void StopFxByFlags(uint32_t mask) override { stopMasks.push_back(mask); }
    bool CheckVisible() override { return true; }
    // Hands out the position the test has set, so carrier positions can be checked against chosen
    // numbers.
    Vec3& GetPosition(Vec3& out) override { return out = position; }

    std::vector<uint32_t> stopMasks;
    Vec3 position{0, 0, 0};
};

// The tolerance is absolute and applies to each entry by itself, so for large offsets it is
// stricter in proportion than for rotation entries near 1.
bool Near(const Mat34& m, const Mat34& expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 9; ++i)
        if (std::fabs(m.rot.m[i] - expected.rot.m[i]) > tolerance) return false;
    return std::fabs(m.pos.x - expected.pos.x) <= tolerance && std::fabs(m.pos.y - expected.pos.y) <= tolerance &&
           std::fabs(m.pos.z - expected.pos.z) <= tolerance;
}

// Prints the rotation row by row and then the offset, so a failed comparison shows the whole
// matrix.
std::string Show(const Mat34& m) {
    std::ostringstream out;
    for (int r = 0; r < 3; ++r) out << "(" << m.rot.m[r * 3] << ", " << m.rot.m[r * 3 + 1] << ", " << m.rot.m[r * 3 + 2] << ") ";
    out << "+ (" << m.pos.x << ", " << m.pos.y << ", " << m.pos.z << ")";
    return out.str();
}

// Expands along the first row. A pure rotation gives 1 and a point reflection gives -1, which is
// how the mirrored club is told from a merely turned one.
float Determinant(const Mat3& a) {
    const float* m = a.m;
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

constexpr float kUnitScale[3] = {1, 1, 1};

class ModelNodeTest : public SkeletalSceneTest {
protected:
    static void SetUpTestSuite() { InitMathTables(); }  // the root frame uses the table sine and root
    void SetUp() override {
        SkeletalSceneTest::SetUp();
        WriteWormAndClub();
    }
    void TearDown() override {
        // The nodes go first: their running effects point at definitions held by the library, and
        // their instances use the models of the scene that the base class takes down last.
        nodes.clear();
        modelEffectLibrary.Clear();
        SkeletalSceneTest::TearDown();
    }

    // A node showing the model file; kept until the test ends unless the test takes it.
    ModelNode* Load(const std::string& path) {
        nodes.push_back(std::make_unique<ModelNode>());
        EXPECT_TRUE(nodes.back()->LoadModel(path.c_str())) << path;
        return nodes.back().get();
    }
    ModelNode* Worm() { return Load("data\\models\\demo\\worm\\worm.mdl"); }
    ModelNode* Club() { return Load("data\\models\\demo\\club\\club.mdl"); }
    // A club the tree will own: the test forgets it.
    ModelNode* LooseClub() {
        ModelNode* club = Club();
        // Club() has just pushed this node at the back, so releasing the back entry gives up
        // exactly that one. After release() the entry is null and pop_back deletes nothing.
        nodes.back().release();
        nodes.pop_back();
        return club;
    }
    ModelEffectDefinition* Layer(const char* name, int32_t level = 0, uint8_t flags = 0) {
        return AddLibraryLayer(name, level, flags);
    }

    // Owners outlive the nodes, which tell them of changes until they are deleted.
    NodeOwner firstOwner, secondOwner;
    std::vector<std::unique_ptr<ModelNode>> nodes;
    // Model loading goes through the global manager pointer, so the fixture puts its own manager
    // there for the length of a test.
    ScopedValue<SkeletalModelManager*> managerInUse{skeletalModelManager, &manager};
    // Several tests assign the global frameTime to play a frame of a chosen length; holding it
    // here keeps those values from reaching the next test.
    ScopedValue<double> keepFrameTime{frameTime};
};

// The worm facing +x with its body along its own +x: the frame turns model +x to world -z.
const Mat3 kFacingX = {{0, 0, 1, 0, 1, 0, -1, 0, 0}};

TEST_F(ModelNodeTest, AttachRefusesWhatCannotHangAndKeepsChildrenByAddress) {
    ModelNode* worm = Worm();
    ModelNode empty;
    // From here on no test container owns a and b. Both must hang on the worm by the end, since
    // the worm's deletion is what frees them.
    ModelNode* a = LooseClub();
    ModelNode* b = LooseClub();
    EXPECT_FALSE(worm->AttachChildByName(&empty, "worm_2", "club_0", false)) << "a child without a model";
    EXPECT_FALSE(empty.AttachChildByName(a, "worm_2", "club_0", false)) << "a parent without a model";
    EXPECT_FALSE(worm->AttachChildByName(a, "worm_9", "club_0", false)) << "no such bone on the parent";
    EXPECT_FALSE(worm->AttachChildByName(a, "worm_2", "grip", false)) << "no such bone on the child";
    EXPECT_FALSE(worm->AttachChild(a, nullptr, nullptr, false));
    EXPECT_EQ(a->parent, nullptr) << "a refused attach changes nothing";

    // b goes in before a, so the ascending order checked below is by address and not by time of
    // attaching.
    ASSERT_TRUE(worm->AttachChildByName(b, "worm_2", "club_0", true));
    ASSERT_TRUE(worm->AttachChildByName(a, "worm_1", "club_1", false));
    // Refused although other bones are named. The checks that follow show that the first link,
    // worm_1 to club_1, is left as it was.
    EXPECT_FALSE(worm->AttachChildByName(a, "worm_0", "club_0", false)) << "the same child twice";
    ASSERT_EQ(worm->children.count, 2);
    EXPECT_LT(worm->children[0], worm->children[1]);
    EXPECT_EQ(a->parent, worm);
    EXPECT_EQ(BoneName(a->parentBone), "worm_1");
    EXPECT_EQ(BoneName(a->attachBone), "club_1");
    EXPECT_EQ(a->mirror, 0);
    EXPECT_EQ(b->mirror, 1);
    // Both clubs are ownerless: the worm deletes them (the leak check sees any it misses).
}

// Whether a child survives depends on its owner pointer: one with an owner is only unlinked, one
// without is deleted by the node it hung on. Three levels are built so that the deletion of a
// loose child also has to let go of an owned grandchild.
TEST_F(ModelNodeTest, DetachingKeepsOwnedChildrenAndDeletesTheOthers) {
    NodeOwner& wormOwner = firstOwner;
    NodeOwner& itemOwner = secondOwner;
    ModelNode* worm = Worm();
    worm->owner = &wormOwner;
    ModelNode* item = Club();
    item->owner = &itemOwner;
    ModelNode* loose = LooseClub();
    ModelNode* held = Club();  // owned, hung on the loose club
    held->owner = &itemOwner;

    ASSERT_TRUE(worm->AttachChildByName(item, "worm_2", "club_0", false));
    ASSERT_TRUE(worm->AttachChildByName(loose, "worm_1", "club_0", false));
    ASSERT_TRUE(loose->AttachChildByName(held, "club_1", "club_0", false));

    EXPECT_FALSE(worm->DetachChild(held)) << "not a child of the worm";
    EXPECT_FALSE(worm->DetachChild(nullptr));

    // The attaches above may already have marked the owner, so the flags are cleared to see what
    // the detach alone sets.
    wormOwner.dirtyFlags = 0;
    ASSERT_TRUE(worm->DetachChild(item));
    EXPECT_EQ(item->parent, nullptr);
    EXPECT_EQ(item->parentBone, nullptr);
    EXPECT_EQ(item->attachBone, nullptr);
    EXPECT_NE(item->instance, nullptr) << "an owned child lives on";
    // Its owner ends the effects flagged to stop on leaving (dynamic_object_fx_test); no caller tag
    // is asked.
    EXPECT_TRUE(itemOwner.stopMasks.empty());
    EXPECT_EQ(wormOwner.dirtyFlags, 4) << "the worm's owner chooses its passes again";

    // loose is a dangling pointer after this call, while held is still kept by the fixture's list.
    ASSERT_TRUE(worm->DetachChild(loose));  // deleted with its subtree
    EXPECT_EQ(held->parent, nullptr) << "the owned grandchild was let go, not deleted";
    EXPECT_EQ(worm->children.count, 0);

    // RemoveChild only takes it out of the list: links stay for the caller.
    ASSERT_TRUE(worm->AttachChildByName(item, "worm_2", "club_0", false));
    ASSERT_TRUE(worm->RemoveChild(item));
    EXPECT_EQ(worm->children.count, 0);
    EXPECT_EQ(item->parent, worm);
    EXPECT_FALSE(worm->RemoveChild(item));
    // RemoveChild left this link in place, so the caller has to cut it, or item would keep
    // pointing at a worm that may be deleted first.
    item->parent = nullptr;
}

TEST_F(ModelNodeTest, CachedFactsChangeOnlyAfterAnInvalidation) {
    NodeOwner& rootOwner = firstOwner;
    NodeOwner& middleOwner = secondOwner;
    ModelNode* root = Worm();
    root->owner = &rootOwner;
    ModelNode* middle = Club();
    middle->owner = &middleOwner;
    ModelNode* leaf = LooseClub();
    ASSERT_TRUE(root->AttachChildByName(middle, "worm_2", "club_0", false));
    ASSERT_TRUE(middle->AttachChildByName(leaf, "club_1", "club_0", false));
    // These first asks work out the two facts for the whole subtree and cache them as false.
    // Without them the direct field writes below would be seen on the next ask.
    EXPECT_FALSE(root->HasReflections());
    EXPECT_FALSE(root->HasModelEffects());

    leaf->reflectMask = 2;
    ModelEffectInstance running;
    leaf->currentEffect = &running;
    EXPECT_FALSE(root->HasReflections()) << "the cached answer stands";
    EXPECT_FALSE(root->HasModelEffects());

    rootOwner.dirtyFlags = middleOwner.dirtyFlags = 0;
    // The mark travels from the leaf through each parent up to the root, and each owner met on the
    // way gets flag 4.
    leaf->InvalidateReflections();
    EXPECT_EQ(rootOwner.dirtyFlags, 4);
    EXPECT_EQ(middleOwner.dirtyFlags, 4);
    EXPECT_TRUE(root->HasReflections());
    EXPECT_TRUE(middle->HasReflections());
    EXPECT_FALSE(root->HasModelEffects()) << "each fact has its own mark";
    leaf->InvalidateModelEffects();
    EXPECT_TRUE(root->HasModelEffects());

    // running is a local of this test, so the leaf must stop pointing at it before the leaf is
    // deleted.
    leaf->currentEffect = nullptr;
    leaf->reflectMask = 0;
    // The leaf has no owner and is deleted here. Both facts were last cached as true, so the two
    // false answers below show that the detach renewed them.
    ASSERT_TRUE(middle->DetachChild(leaf));  // invalidates on the way
    EXPECT_FALSE(root->HasReflections());
    EXPECT_FALSE(root->HasModelEffects());
}

TEST_F(ModelNodeTest, CarrierPositionIsTheTopmostOwnersInALocation) {
    NodeOwner& horse = firstOwner;
    NodeOwner& rider = secondOwner;
    Location somewhere;
    horse.position = {5, 0, 7};
    rider.position = {1, 2, 3};
    ModelNode* horseNode = Worm();
    ModelNode* riderNode = Club();
    riderNode->owner = &rider;
    Vec3 at{0, 0, 0};
    EXPECT_FALSE(riderNode->GetCarrierPosition(at)) << "an owner placed nowhere";
    rider.location = &somewhere;
    ASSERT_TRUE(riderNode->GetCarrierPosition(at));
    EXPECT_EQ(at.x, 1);

    // The rider still has a location, but the question now goes to the top of the tree, so the
    // rider's own place no longer counts.
    ASSERT_TRUE(horseNode->AttachChildByName(riderNode, "worm_2", "club_0", false));
    EXPECT_FALSE(riderNode->GetCarrierPosition(at)) << "the root decides, and it has no owner";
    EXPECT_EQ(riderNode->GetRootOwner(), nullptr);
    horseNode->owner = &horse;
    horse.location = &somewhere;
    ASSERT_TRUE(riderNode->GetCarrierPosition(at));
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.z, 7);
    EXPECT_EQ(riderNode->GetRootOwner(), &horse);
    // The attach is undone by hand in two steps, since RemoveChild takes the node out of the list
    // but keeps its parent link.
    horseNode->RemoveChild(riderNode);
    riderNode->parent = nullptr;
    // The location is a local and dies before the owners, which are fixture members, so they must
    // not keep pointing at it.
    horse.location = rider.location = nullptr;
}

// Sets each value that a clone might carry to something other than its default, so a value that is
// copied can be told from one that starts afresh. Children follow the owner rule: the loose club
// is cloned with its bones looked up on the new instances, and the owned item is left behind.
TEST_F(ModelNodeTest, CloneCopiesTheModelAndLooseChildrenButNotHeldItems) {
    NodeOwner& itemOwner = firstOwner;
    ModelNode* worm = Worm();
    worm->reflectMask = 5;
    worm->forceScale = 2;
    worm->mirror = 1;  // as its definition's invCatch sets it
    worm->useLights = 0;
    worm->castsShadow = 1;
    worm->boundHeight = 9;
    ModelNode* item = Club();
    item->owner = &itemOwner;
    ModelNode* club = LooseClub();
    club->forceScale = 0.5f;
    ASSERT_TRUE(worm->AttachChildByName(item, "worm_1", "club_0", false));
    ASSERT_TRUE(worm->AttachChildByName(club, "worm_2", "club_1", true));
    ModelEffectDefinition* glow = Layer("glow");
    ModelEffectDefinition* frost = Layer("frost");
    // The list is counted by reference: the worm holds the first reference and the clone adds a
    // second, so the two nodes share one list and neither may delete it directly.
    worm->layers = new ModelLayerList;
    // Insert answers true when the name was already there and false when the definition was added,
    // so the false here means success.
    EXPECT_FALSE(worm->layers->Insert(glow));
    EXPECT_FALSE(worm->layers->Insert(frost));
    EXPECT_TRUE(worm->layers->Insert(glow)) << "a name already listed";
    ASSERT_EQ(worm->layers->definitions.count, 2);
    EXPECT_EQ(worm->layers->definitions[0], frost) << "sorted by name";

    std::unique_ptr<ModelNode> copy = worm->Clone();
    ASSERT_NE(copy->instance, nullptr);
    EXPECT_NE(copy->instance, worm->instance);
    EXPECT_EQ(copy->instance->skeletalModel, worm->instance->skeletalModel) << "the model is shared";
    EXPECT_EQ(copy->reflectMask, 5u);
    EXPECT_EQ(copy->forceScale, 2);
    EXPECT_EQ(copy->mirror, 1) << "an item made from its prototype would hang unmirrored";
    EXPECT_EQ(copy->useLights, 0);
    EXPECT_EQ(copy->castsShadow, 0) << "not copied";
    EXPECT_EQ(copy->boundHeight, 0) << "not copied";
    ASSERT_EQ(copy->children.count, 1) << "the held item stays with its owner";
    ModelNode* copiedClub = copy->children[0];
    EXPECT_NE(copiedClub, club);
    EXPECT_EQ(copiedClub->parent, copy.get());
    EXPECT_EQ(copiedClub->parentBone, copy->instance->FindBone("worm_2")) << "bones found again on the copy";
    EXPECT_EQ(copiedClub->attachBone, copiedClub->instance->FindBone("club_1"));
    EXPECT_EQ(copiedClub->mirror, 1);
    EXPECT_EQ(copiedClub->forceScale, 0.5f);

    EXPECT_EQ(copy->layers, worm->layers);
    EXPECT_EQ(worm->layers->refCount, 2);
    ASSERT_EQ(copy->modelEffects.count, 2) << "every layer started on the copy";
    EXPECT_EQ(copy->modelEffects[0]->definition, frost);
    // Filling the list starts nothing on the worm; only cloning turned the layers into running
    // effects.
    EXPECT_EQ(worm->modelEffects.count, 0);

    // Clearing the worm gives back its reference to the list and lets the owned item go, while the
    // copy must stay intact.
    worm->Clear();
    EXPECT_EQ(worm->layers, nullptr);
    EXPECT_EQ(item->parent, nullptr);
    EXPECT_EQ(copy->layers->refCount, 1) << "the copy still holds the list";
    EXPECT_EQ(copy->layers->definitions.count, 2);
    copy->Clear();  // frees the list; the leak check watches
}

// Each matrix column is where a model axis ends up, so facing +x puts (1, 0, 0) in the third
// column. The caller's scales multiply whole rows, that is the world axes. The pivot is multiplied
// by those scales but not by the model's own: with 1, 0.5 and 2 the pivot (0.5, 0.25, -1) adds
// (0.5, 0.125, -2) to the place (1, 2, 3) and gives (1.5, 2.125, 1).
TEST_F(ModelNodeTest, RootMatrixFromPlacementAndModelValues) {
    data.Write("data\\models\\demo\\worm\\turned.mdl",
               "(skeleton worm_skeleton.raw) (mesh worm_mesh.raw) (rotate90 1) (scale 2) (pivot 0.5 0.25 -1)");
    data.Write("data\\models\\demo\\worm\\big.mdl", "(skeleton worm_skeleton.raw) (mesh worm_mesh.raw) (scale 1.5)");
    ModelNode* turned = Load("data\\models\\demo\\worm\\turned.mdl");
    ModelNode* big = Load("data\\models\\demo\\worm\\big.mdl");
    ModelNode* plain = Worm();
    const float halfHalf[3] = {1, 0.5f, 2};
    // About 0.7071. In the straight-up case the model's z still goes exactly to world up, and its
    // y ends up halfway between +x and +z, at (root, 0, root), because the up given is parallel to
    // the direction.
    const float root = 1 / std::sqrt(2.0f);
    const struct {
        const char* what;
        ModelNode* node;
        float forceScale;
        Vec3 direction, up;
        const float* scale;
        Mat34 expected;
    } cases[] = {
        {"a quarter turn about x, scale 2", turned, 0, {0, 0, 1}, {0, 1, 0}, kUnitScale,
         {{{2, 0, 0, 0, 0, 2, 0, -2, 0}}, {1.5f, 2.25f, 2}}},
        {"the caller's scales per row, the pivot by them alone", turned, 0, {0, 0, 3}, {0, 1, 0}, halfHalf,
         {{{2, 0, 0, 0, 0, 1, 0, -4, 0}}, {1.5f, 2.125f, 1}}},
        {"facing +x", plain, 0, {2, 0, 0}, {0, 1, 0}, kUnitScale, {kFacingX, {1, 2, 3}}},
        {"straight up: up tilted so the frame holds", plain, 0, {0, 5, 0}, {0, 1, 0}, kUnitScale,
         {{{-root, root, 0, 0, 0, 1, root, root, 0}}, {1, 2, 3}}},
        {"a zero direction keeps the model's axes", plain, 0, {0, 0, 0}, {0, 1, 0}, kUnitScale,
         {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {1, 2, 3}}},
        {"forceScale 3 on a model of scale 1.5", big, 3, {0, 0, 1}, {0, 1, 0}, halfHalf,
         {{{3, 0, 0, 0, 1.5f, 0, 0, 0, 6}}, {1, 2, 3}}},
    };
    for (const auto& c : cases) {
        // 0 means the model's own scale is used. A forced scale replaces that scale and is not
        // multiplied with it: 3 on a model of 1.5 gives 3, and the caller's 1, 0.5 and 2 then make
        // 3, 1.5 and 6.
        c.node->forceScale = c.forceScale;
        Mat34 out;
        c.node->BuildMatrix(out, {1, 2, 3}, c.direction, c.up, c.scale);
        // The tolerance is wider than Near's default because the frame is built with table values,
        // which are less exact than the library functions.
        EXPECT_TRUE(Near(out, c.expected, 2e-3f)) << c.what << ": " << Show(out);
    }
    Mat34 unchanged = {kFacingX, {1, 2, 3}};
    // The loop left forceScale at 0 on this node, so there is nothing to apply: the call answers
    // false and leaves the matrix alone.
    EXPECT_FALSE(plain->ApplyForceScale(unchanged));
    EXPECT_TRUE(Near(unchanged, {kFacingX, {1, 2, 3}}));
}

// The worm at (10, 0, 5) facing +x; its head bone worm_2 sits 24 units along its body, so at
// (10, 0, -19). The club hangs there by its grip club_0; its knob bone club_1 lies 4 units further
// along the club's own x.
TEST_F(ModelNodeTest, WormCarriesTheClubOnItsHead) {
    ModelNode* worm = Worm();
    ModelNode* club = LooseClub();
    ASSERT_TRUE(worm->AttachChildByName(club, "worm_2", "club_0", false));
    Mat34 wormWorld;
    worm->BuildMatrix(wormWorld, {10, 0, 5}, {1, 0, 0}, {0, 1, 0}, kUnitScale);
    ASSERT_TRUE(Near(wormWorld, {kFacingX, {10, 0, 5}})) << Show(wormWorld);

    // GetBoneWorldMatrix works in place: it takes the root's world matrix and turns it into the
    // bone's. Each query therefore starts from a fresh copy of wormWorld, also when it is put to
    // the club, which finds its way through its parent.
    Mat34 head = wormWorld;
    worm->GetBoneWorldMatrix(head, worm->instance->FindBone("worm_2"));
    EXPECT_TRUE(Near(head, {kFacingX, {10, 0, -19}})) << Show(head);

    Mat34 clubWorld = wormWorld;
    // A null bone asks for the frame of the club itself instead of one of its bones.
    club->GetBoneWorldMatrix(clubWorld, nullptr);
    EXPECT_TRUE(Near(clubWorld, {kFacingX, {10, 0, -19}})) << Show(clubWorld);
    Mat34 knob = wormWorld;
    club->GetBoneWorldMatrix(knob, club->instance->FindBone("club_1"));
    EXPECT_TRUE(Near(knob, {kFacingX, {10, 0, -23}})) << Show(knob);

    // Mirrored: the point reflection of the club about its grip.
    club->mirror = 1;
    Mat34 mirrored = wormWorld;
    // The knob normally lies 4 units past the grip, at z = -19 - 4 = -23. Reflected about the grip
    // it lies 4 units the other way, at -15, and all entries of the rotation change sign.
    club->GetBoneWorldMatrix(mirrored, club->instance->FindBone("club_1"));
    const Mat3 reflected = {{0, 0, -1, 0, -1, 0, 1, 0, 0}};
    EXPECT_TRUE(Near(mirrored, {reflected, {10, 0, -15}})) << Show(mirrored);
    EXPECT_NEAR(Determinant(mirrored.rot), -1, 1e-4f);
    club->mirror = 0;

    // A forced scale of 2 (the club's own is 1) doubles the club and its grip's offset.
    club->forceScale = 2;
    Mat34 scaled = wormWorld;
    // The 4 units from grip to knob become 8, so z = -19 - 8 = -27, while the grip itself stays on
    // the head bone.
    club->GetBoneWorldMatrix(scaled, club->instance->FindBone("club_1"));
    const Mat3 doubled = {{0, 0, 2, 0, 2, 0, -2, 0, 0}};
    EXPECT_TRUE(Near(scaled, {doubled, {10, 0, -27}})) << Show(scaled);
    club->forceScale = 0;

    // A grip bone whose rotation cannot be inverted: the club takes the head bone's place and turn.
    CalBone* grip = club->instance->FindBone("club_0");
    grip->setRotation(CalQuaternion(0, 0.5f, 0.5f, 0));  // one row of its matrix is zero
    // setRotation changes only the bone's relative rotation; calculateState derives from it the
    // absolute one that the attachment works with. This is not a unit quaternion: its first
    // diagonal entry is 1 - 2 * (0.25 + 0.25) = 0, and the rest of that row is 0 as well.
    grip->calculateState();
    Mat34 singular = wormWorld;
    club->GetBoneWorldMatrix(singular, nullptr);
    EXPECT_TRUE(Near(singular, {kFacingX, {10, 0, -19}})) << Show(singular);
}

TEST_F(ModelNodeTest, BoundingCylinderStandsOnTheWorldBox) {
    ModelNode* club = Club();
    // The box is set by hand, so the numbers do not depend on the pose: 7 long on the model's x
    // and 2 wide on the other axes.
    club->instance->boxMin = {0, -1, -1};
    club->instance->boxMax = {7, 1, 1};
    club->boundRadius = 3;
    // Turned a quarter about z: the club stands upright at (2, 1, 4).
    const Mat34 upright = {{{0, -1, 0, 1, 0, 0, 0, 0, 1}}, {2, 1, 4}};
    // Model x becomes world y, so the box reaches from y = 1 to y = 8. That gives the height 7 and
    // the centre at 1 + 3.5 = 4.5, while x and z stay centred on the club's place.
    club->UpdateBoundingCylinder(upright);
    EXPECT_FLOAT_EQ(club->boundHeight, 7);
    EXPECT_FLOAT_EQ(club->boundCenter.x, 2);
    EXPECT_FLOAT_EQ(club->boundCenter.y, 4.5f);
    EXPECT_FLOAT_EQ(club->boundCenter.z, 4);
    EXPECT_EQ(club->boundAxis.y, 1);
    EXPECT_EQ(club->boundRadius, 3) << "never computed here";
}

TEST_F(ModelNodeTest, EffectInstanceLivesAndFades) {
    ModelEffectDefinition definition;
    // timeStart is the length of the fade in and timeStop that of the fade out, counted back from
    // the end time.
    definition.timeStart = 1;
    definition.timeStop = 2;
    ModelEffectInstance effect;
    EXPECT_EQ(effect.Fade(), 1) << "no definition";
    effect.definition = &definition;
    const struct {
        float endTime, elapsed, fade;
    } fades[] = {{10, 0.25f, 0.25f}, {10, 5, 1}, {10, 9.5f, 0.25f}, {0, 9.5f, 1}};
    // At 0.25 the fade in has reached 0.25 / 1. At 9.5 of 10 there is 0.5 left of the 2 for fading
    // out, which gives 0.25. With the end time 0 there is no end to fade towards, so the same 9.5
    // gives 1.
    for (const auto& f : fades) {
        effect.endTime = f.endTime;
        effect.elapsed = f.elapsed;
        EXPECT_FLOAT_EQ(effect.Fade(), f.fade) << f.endTime << " " << f.elapsed;
    }
    effect.endTime = 1;
    effect.elapsed = 0;
    EXPECT_TRUE(effect.Advance(1)) << "alive up to its end time";
    // The first step brought elapsed to exactly 1, which still counts as alive; this one takes it
    // past the end.
    EXPECT_FALSE(effect.Advance(0.01f));
    effect.endTime = -1;
    EXPECT_TRUE(effect.Advance(100)) << "unlimited";
}

// Follows one set of effects through its life, so each step relies on the elapsed times left by
// the ones before. The updates take their step from the global frameTime, and their argument says
// whether a new current effect may be chosen.
TEST_F(ModelNodeTest, StartingRenewingAndChoosingTheCurrentEffect) {
    ModelNode* node = Worm();
    node->owner = &firstOwner;
    Layer("burn", 1)->defaultTime = 4;
    Layer("aura", 1);
    Layer("shield", 2);
    EXPECT_EQ(node->AddModelEffect("missing", 5), nullptr);
    EXPECT_EQ(node->modelEffects.count, 0);

    ModelEffectInstance* burn = node->AddModelEffect("burn", 5);
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(burn->endTime, 5);
    frameTime = 3;
    node->UpdateModelEffects(true);
    EXPECT_EQ(node->currentEffect, burn);
    EXPECT_EQ(node->AddModelEffect("burn", 5), burn) << "renewed, not doubled";
    EXPECT_EQ(burn->elapsed, 3) << "a renewal keeps its elapsed time";
    // The end time is counted from the elapsed time: 3 already run plus 5 makes 8. In the same way
    // the default time of 4 gives 7 below.
    EXPECT_EQ(burn->endTime, 8);
    EXPECT_EQ(node->AddModelEffect("burn", 0)->endTime, 7) << "time 0 takes the default time";

    ModelEffectInstance* aura = node->AddModelEffect("aura", 0);
    EXPECT_EQ(aura->endTime, 0) << "no default time: unlimited";
    EXPECT_EQ(node->AddModelEffect("aura", -1)->endTime, -1);
    ASSERT_EQ(node->modelEffects.count, 2);
    EXPECT_EQ(node->modelEffects[0], aura) << "sorted by name";

    frameTime = 1;
    node->UpdateModelEffects(true);
    // Burn has run 4 by now and aura 1, and at equal level the smaller elapsed time wins.
    EXPECT_EQ(node->currentEffect, aura) << "the younger of two at level 1";
    ModelEffectInstance* shield = node->AddModelEffect("shield", 100);
    // Makes shield by far the oldest, so that only its level can make it win.
    shield->elapsed = 50;
    node->UpdateModelEffects(false);
    EXPECT_EQ(node->currentEffect, aura) << "kept without a new choice";
    // Burn has now run 3 + 1 + 1 + 1 = 6, still under its end time of 7.
    node->UpdateModelEffects(true);
    EXPECT_EQ(node->currentEffect, shield) << "a higher level wins whatever its age";

    ModelEffectInstance* second = node->AddModelEffectDefinition(burn->definition, 2, true);
    EXPECT_NE(second, burn) << "forced: a second one of the same name";
    EXPECT_EQ(node->modelEffects.count, 4);
    EXPECT_EQ(node->AddModelEffectDefinition(shield->definition, 0, false), shield) << "not forced: renewed";
    // Shield has already run 52, but without a default time the end is set to plain 0 and not to
    // 52 + 0, so it stays unlimited.
    EXPECT_EQ(shield->endTime, 0);
    EXPECT_EQ(node->modelEffects.count, 4);

    // Burn ends at 7 (elapsed 8.5 now), its copy at 2 (elapsed 2.5): both expire in this frame.
    frameTime = 2.5;
    node->UpdateModelEffects(true);
    EXPECT_EQ(node->modelEffects.count, 2);
    EXPECT_EQ(node->currentEffect, shield);
}

// An effect that ends while its object is updated off screen (the tree's mixer update, which makes no
// new choice) is no longer current: drawing the object afterwards, as the water's mirror does, draws
// none of it, and the next update on screen chooses among those left.
TEST_F(ModelNodeTest, AnEffectThatEndsOffScreenIsNoLongerDrawn) {
    ModelNode* node = Worm();
    node->owner = &firstOwner;
    Layer("blank", 2);
    Layer("glow", 1);
    ModelEffectInstance* blank = node->AddModelEffect("blank", 0.5f);
    ModelEffectInstance* glow = node->AddModelEffect("glow", -1);
    // The order matters: removing the first entry during the walk must not make the update skip or
    // lose the one after it.
    ASSERT_EQ(node->modelEffects[0], blank) << "the ending one first in name order";
    frameTime = 0.1;
    node->Update(0.1f, &firstOwner);
    ASSERT_EQ(node->currentEffect, blank) << "the higher level";

    // Blank has run 0.1 so far; this step brings it to 1.1, past its end time of 0.5.
    frameTime = 1;
    node->UpdateMixer(1.0f, &firstOwner);
    EXPECT_EQ(node->modelEffects.count, 1);
    EXPECT_EQ(node->currentEffect, nullptr);
    const Mat34 world = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    // Nothing is compared here. The call takes the drawing code through the node after its current
    // effect was deleted, so a pointer left to that effect would be used.
    node->Render(world, 8, 0, 1.0f, nullptr, 1.0f, false, false);  // the layers

    node->Update(0.1f, &firstOwner);
    EXPECT_EQ(node->currentEffect, glow);
}

TEST_F(ModelNodeTest, RemovingRefreshingAlphaAndHiding) {
    ModelNode* node = Worm();
    node->owner = &firstOwner;
    ModelEffectDefinition* glow = Layer("glow", 1, ModelEffectDefinition::kRemoveOnDie);
    glow->timeStart = 4;
    ModelEffectDefinition* veil = Layer("veil", 0, ModelEffectDefinition::kHideModel);
    veil->timeStart = 2;
    // With a step of 0 the later update chooses a current effect without moving the elapsed times,
    // so the fades set by hand hold.
    frameTime = 0;
    ModelEffectInstance* a = node->AddModelEffect("glow", 0);
    node->AddModelEffect("veil", 0);
    a->elapsed = 1;  // fades 0.25
    // Entry 1 is veil, since the list is sorted by name. Its fade is 1 / 2 and that of glow 1 / 4.
    node->modelEffects[1]->elapsed = 1;  // fades 0.5
    EXPECT_EQ(node->GetEffectAlpha(), 0.5f) << "the largest fade of all running effects";
    EXPECT_TRUE(node->IsModelHidden());
    node->UpdateModelEffects(true);
    // Glow is at level 1 and veil at level 0, so the stronger fade belongs to the effect that is
    // not current. That is what lets the forced alpha below be told from the largest one.
    ASSERT_EQ(node->currentEffect, a);
    glow->flags |= ModelEffectDefinition::kForceAlpha;
    EXPECT_EQ(node->GetEffectAlpha(), 0.25f) << "the current effect forces its own";
    glow->flags &= static_cast<uint8_t>(~ModelEffectDefinition::kForceAlpha);

    node->RemoveModelEffects(ModelEffectDefinition::kParentOnly);
    EXPECT_EQ(node->modelEffects.count, 2) << "a mask that matches nothing";
    EXPECT_EQ(node->currentEffect, a);

    node->RemoveModelEffects(ModelEffectDefinition::kHideModel);
    EXPECT_EQ(node->modelEffects.count, 1);
    EXPECT_FALSE(node->IsModelHidden());
    EXPECT_EQ(node->currentEffect, a) << "not visible in this pass: the current one stays";
    // a is deleted by this call and must not be used after it.
    node->RemoveModelEffects(ModelEffectDefinition::kRemoveOnDie);
    EXPECT_EQ(node->modelEffects.count, 0);
    EXPECT_EQ(node->GetEffectAlpha(), 0);

    node->RefreshLayers(ModelEffectDefinition::kRemoveOnDie);
    EXPECT_EQ(node->modelEffects.count, 0) << "no layer list";
    node->layers = new ModelLayerList;
    node->layers->Insert(glow);
    node->layers->Insert(veil);
    node->RefreshLayers(ModelEffectDefinition::kRemoveOnDie);
    // The second call finds glow already running and does not add another; veil is passed over
    // both times because its flags do not match the mask.
    node->RefreshLayers(ModelEffectDefinition::kRemoveOnDie);
    ASSERT_EQ(node->modelEffects.count, 1) << "only the matching layer, once";
    EXPECT_EQ(node->modelEffects[0]->definition, glow);
}

// What a feature asks of a model by name and the model lacks is reported once, asked by the model's
// file, and counted on every later ask; what the model has is not.
TEST_F(ModelNodeTest, WhatAFeatureAsksOfTheModelByNameAndFindsNotIsReportedOnce) {
    ModelNode* worm = Worm();
    ModelNode* club = Club();
    // The record of misses is shared by the whole program, so earlier entries have to go before
    // they can be counted here.
    ClearMissingLookups();
    const std::string wormFile = ModelFileOf(worm), clubFile = ModelFileOf(club);
    EXPECT_NE(wormFile.find("worm.mdl"), std::string::npos) << wormFile;
    CalBone* next = nullptr;
    // Everything is asked twice: the second round must raise the counts to 2 without adding
    // entries.
    for (int ask = 0; ask < 2; ++ask) {
        // An animation under any tag counts as there: "idle.WORM" does not make "idle" missing.
        EXPECT_TRUE(ReportMissingAnimation(worm, "idle"));
        EXPECT_FALSE(ReportMissingAnimation(worm, "recoil"));
        EXPECT_NE(FindBoneOrReport(worm, "worm_2"), nullptr);
        EXPECT_EQ(FindBoneOrReport(club, "chuck_0"), nullptr);
        // The last two arguments ask for the bone that follows the named one as well, which comes
        // back in next.
        EXPECT_NE(FindBoneOrReport(club, "club_0", &next, 1), nullptr);
        EXPECT_EQ(BoneName(next), "club_1");
        // The named bone is found and returned, yet the missing one after it makes an entry of its
        // own.
        EXPECT_NE(FindBoneOrReport(club, "club_1", &next, 1), nullptr);
        EXPECT_EQ(next, nullptr) << "club_1 is the last bone";
        EXPECT_EQ(worm->AddModelEffect("heal", 0), nullptr);
        // The wave carries a step, the idle sway none.
        worm->PlayAnimation("wave", 0, -1, 1, 0, 0, -1, -1, 0);
        EXPECT_TRUE(ReportMissingAnimationEvent(worm, kEventStep, "step"));
        // The event check looks at the animation now playing, so the switch from wave to idle
        // changes its answer.
        worm->PlayAnimation("idle", 0, -1, 1, 0, 0, -1, -1, 0);
        EXPECT_FALSE(ReportMissingAnimationEvent(worm, kEventStep, "step"));
    }
    // A node without a model asks nothing.
    ModelNode empty;
    EXPECT_FALSE(ReportMissingAnimation(&empty, "walk"));
    EXPECT_EQ(FindBoneOrReport(&empty, "blade_0"), nullptr);

    // Listed in the order in which the misses were first asked. For an event the asker also names
    // the animation, and idle is still the current one because it was played last.
    const struct {
        const char *kind, *what;
        std::string asker;
    } expected[] = {
        {"animation", "recoil", wormFile},
        {"bone", "chuck_0", clubFile},
        {"bone", "the bone after club_1", clubFile},
        {"model effect", "heal", wormFile},
        {"animation event", "step", worm->instance->currentAnimation->name + " of " + wormFile},
    };
    const std::vector<MissingLookup> misses = MissingLookups();
    // Has to stop the test on a mismatch, because the loop below uses the index of one list for
    // the other.
    ASSERT_EQ(misses.size(), std::size(expected));
    for (size_t i = 0; i < misses.size(); ++i) {
        EXPECT_EQ(misses[i].kind, expected[i].kind);
        EXPECT_EQ(misses[i].what, expected[i].what);
        EXPECT_EQ(misses[i].asker, expected[i].asker);
        EXPECT_EQ(misses[i].count, 2) << misses[i].what;
    }
    // Leaves no entries behind for tests that look at the same record later.
    ClearMissingLookups();
}

}  // namespace
