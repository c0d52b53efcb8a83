// Running attachments: where the owner's frame places the effect (above the origin, on one bone, from
// bone to bone), how it is turned, its time, clones, and the saved "dfx" record.

#include "fx/core/attached_fx.h"
#include "fx/core/fx_attachment.h"
#include "fx/fx_instance_fixture.h"
#include "models/nodes/model_node.h"

namespace {

// Hangs a probe effect, which logs the calls it gets, on a chain of four bones. The node and the
// attachments only borrow what the fixture owns, so they are emptied by hand before they go.
class AttachedFxTest : public FxListTest {
protected:
    void SetUp() override {
        FxListTest::SetUp();
        instance = std::make_unique<EffectInstance>();
        instance->SetEffect(std::make_unique<ProbeEffect>(&log, "p"));
        node.instance = &chain.instance;
    }
    // The chain keeps its instance; the node would delete one it owned.
    void TearDown() override {
        node.instance = nullptr;
        FxListTest::TearDown();
    }
    // The cast holds only for the fixture's own instance, which SetUp gave a ProbeEffect.
    ProbeEffect& Probe() { return static_cast<ProbeEffect&>(*instance->effect); }

    // Declared before instance, so the log outlives the probe that holds a pointer to it.
    std::vector<std::string> log;
    std::unique_ptr<EffectInstance> instance;
    // Bone n lies n along x, so under kWorld it lands at 100 + 2n: bone_1 at 102, bone_2 at 104,
    // bone_3 at 106.
    ChainModel chain{4};
    ModelNode node;
};

// The owner's frame: scaled by 2, standing at (100, 0, 50).
const Mat34 kWorld = {{{2, 0, 0, 0, 2, 0, 0, 0, 2}}, {100, 0, 50}};

TEST_F(AttachedFxTest, PlacedAboveTheOriginOnABoneOrFromBoneToBone) {
    const struct {
        // No name, one bone, or two bones separated by a space.
        const char* bones;
        // Without a bone this is the height above the owner's origin in world units: 40 gives y =
        // 40, not 80, so the owner's scale does not apply.
        int count;
        // 1 turns the effect like its owner, and 3 adds the attachment's own rotation. Between two
        // bones neither matters, because the effect is given an end point instead.
        uint8_t rotationFlags;
        Vec3 position;
        const char* calls;
        Mat3 orientation;
    } cases[] = {
        {"", 40, 0, {100, 40, 50}, "", kIdentity},                   // 40 up, not turned
        {"", 0, 1, {100, 0, 50}, " p orient", kIdentity},            // turned like the owner, unit rows
        {"", 0, 3, {100, 0, 50}, " p orient", kQuarterAboutY},       // and a quarter about Y
        {"bone_2", 0, 0, {104, 0, 50}, "", kIdentity},               // bone 2 lies 2 along x: 4 scaled
        {"bone_2", 9, 3, {104, 0, 50}, " p orient", kQuarterAboutY}, // the count plays no part
        {"bone_1 bone_3", 0, 3, {102, 0, 50}, " p end", kIdentity},  // no orientation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bones) + " " + std::to_string(c.rotationFlags));
        // One probe serves all the cases, so calls left from the previous one would spoil the
        // comparison.
        log.clear();
        std::string first(c.bones), second;
        if (size_t space = first.find(' '); space != std::string::npos) {
            second = first.substr(space + 1);
            first.resize(space);
        }
        AttachedFx attached;
        attached.Set(instance.get(), first.empty() ? nullptr : chain.Bone(first.c_str()),
                     second.empty() ? nullptr : chain.Bone(second.c_str()), c.count);
        attached.rotationFlags = c.rotationFlags;
        attached.rotation = kQuarterAboutY;
        EXPECT_TRUE(attached.UpdateTransform(kWorld, &node));
        EXPECT_TRUE(Near(Probe().position, c.position));
        std::string calls;
        for (const std::string& line : log) calls += " " + line;
        EXPECT_EQ(calls, c.calls);
        // Compared only when this case set it; otherwise the probe may still hold the orientation
        // of an earlier case.
        if (calls == " p orient") {
            EXPECT_TRUE(Near(Probe().orientation, c.orientation));
        }
        if (calls == " p end") {
            EXPECT_TRUE(Near(Probe().end, Vec3{106, 0, 50}));
        }
        attached.instance = nullptr;  // the probe outlives this attachment
    }
}

TEST_F(AttachedFxTest, ABoneIsPlacedWithoutAModelNodeToo) {
    AttachedFx attached;
    attached.Set(instance.get(), chain.Bone("bone_3"), nullptr, 0);
    EXPECT_TRUE(attached.UpdateTransform(kWorld, nullptr));
    EXPECT_TRUE(Near(Probe().position, Vec3{106, 0, 50}));
    attached.instance = nullptr;
}

TEST_F(AttachedFxTest, ATimeEndsOnTheFrameAtWhichItPasses) {
    AttachedFx attached;
    attached.Set(instance.get(), nullptr, nullptr, 0);
    attached.time = 3.0f;
    // Half seconds are exact in binary. Five updates bring 3 s down to 0.5 and return true; the
    // sixth reaches 0 and returns false.
    frameTime = 0.5;
    for (int frame = 1; frame <= 5; ++frame) EXPECT_TRUE(attached.UpdateTransform(kWorld, nullptr)) << frame;
    EXPECT_FALSE(attached.UpdateTransform(kWorld, nullptr)) << "3 s have passed";
    EXPECT_EQ(attached.time, 0.0f);
    // 0 also stands for no limit, so the end is reported by a single false and the next update
    // succeeds again. A caller has to act on that one result.
    EXPECT_TRUE(attached.UpdateTransform(kWorld, nullptr)) << "no time left means no limit";
    AttachedFx empty;
    EXPECT_FALSE(empty.UpdateTransform(kWorld, nullptr)) << "nothing to place";
    attached.instance = nullptr;
}

TEST_F(AttachedFxTest, SetRevivesTheInstanceAndDestroyStopsIt) {
    // Started and then switched off, so that Set has something to revive.
    instance->Start();
    instance->SetOff(true);
    AttachedFx attached;
    attached.SetName("glint");
    attached.Set(instance.get(), chain.Bone("bone_1"), nullptr, 2);
    EXPECT_EQ(instance->state, 0);
    EXPECT_TRUE(attached.name.empty()) << "Set clears what was there";
    attached.SetName("glint");
    attached.SetName("");
    EXPECT_TRUE(attached.name.empty());
    attached.Destroy();
    // Destroy stops the effect and drops the pointers but does not delete the instance, which the
    // fixture still owns and reads here.
    EXPECT_FALSE(instance->effect->IsRunning());
    EXPECT_EQ(attached.instance, nullptr);
    EXPECT_EQ(attached.bone1, nullptr);
}

TEST_F(AttachedFxTest, ClonesTakeAFreshInstanceAndTheBonesOfTheirModel) {
    std::unique_ptr<EffectInstance> running = Instance("arc.glow", "(size 5)\n");
    // A second model with the same bone names but its own bones, so comparing pointers shows that
    // a clone looks its bones up by name on the model it is given.
    ChainModel other(4);
    AttachedFx attached;
    attached.Set(running.get(), chain.Bone("bone_1"), chain.Bone("bone_2"), 7);
    attached.groupFlags = 4;
    attached.rotationFlags = 3;
    attached.rotation = kQuarterAboutY;
    attached.stateFlags = kFxRemoveOnDie;
    attached.time = 2.5f;
    attached.SetName("arc");
    // One round with another model and one with none, where both bones come out null. The cast is
    // needed because a braced list must have a single element type.
    for (SkeletalModelInstance* model : {&other.instance, static_cast<SkeletalModelInstance*>(nullptr)}) {
        std::unique_ptr<AttachedFx> copy = attached.Clone(model);
        ASSERT_NE(copy, nullptr);
        std::unique_ptr<EffectInstance> fresh(copy->instance);  // the caller's
        EXPECT_NE(fresh.get(), running.get());
        // The clone shares the library entry, not the running instance.
        EXPECT_EQ(fresh->libraryEntry, running->libraryEntry);
        EXPECT_EQ(copy->bone1, model ? other.Bone("bone_1") : nullptr);
        EXPECT_EQ(copy->bone2, model ? other.Bone("bone_2") : nullptr);
        EXPECT_EQ(copy->count, 7);
        EXPECT_EQ(copy->groupFlags, 4);
        EXPECT_EQ(copy->rotationFlags, 3);
        EXPECT_TRUE(Near(copy->rotation, kQuarterAboutY));
        EXPECT_EQ(copy->stateFlags, kFxRemoveOnDie);
        EXPECT_EQ(copy->time, 2.5f);
        // The name is the one thing set above that a clone does not take over.
        EXPECT_TRUE(copy->name.empty());
        // fresh is destroyed before copy and deletes the instance, so copy must let go of it first
        // or it would be left with a dangling pointer.
        copy->instance = nullptr;
    }
    AttachedFx built;
    built.Set(instance.get(), nullptr, nullptr, 0);
    EXPECT_EQ(built.Clone(nullptr), nullptr) << "its effect came from no library entry";
    built.instance = nullptr;
    attached.instance = nullptr;
}

TEST_F(AttachedFxTest, SavedAttachmentsReadBackAndSaveTheSame) {
    std::unique_ptr<EffectInstance> running = Instance("arc.fx", "(dyn (free 1))\n");
    // Position, name and the free flag belong to the instance, not to the attachment, so they show
    // that the record carries both.
    running->SetPosition(Vec3{1, 2, 3});
    running->SetName("arc");
    AttachedFx attached;
    attached.Set(running.get(), chain.Bone("bone_1"), chain.Bone("bone_3"), 12);
    attached.groupFlags = 6;
    attached.rotationFlags = 3;
    attached.rotation = kQuarterAboutY;
    attached.stateFlags = kFxRemoveOnDie;
    attached.time = 1.25f;
    attached.SetName("bolt");

    TreeWriter first;
    // WriteSave writes into the list its caller has opened, and ReadSave is handed that list back
    // as the root's first child.
    first.BeginList("att", 0);
    attached.WriteSave(first);
    first.EndList();
    AttachedFx read;
    read.ReadSave(first.Root()->Child(0), &chain.instance);
    ASSERT_NE(read.instance, nullptr);
    std::unique_ptr<EffectInstance> restored(read.instance);  // the caller's
    EXPECT_FALSE(restored->effect->IsRunning()) << "not started";
    EXPECT_EQ(restored->name, "arc");
    EXPECT_EQ(restored->free, 1);
    EXPECT_EQ(restored->effect->position.y, 2.0f);
    EXPECT_EQ(read.bone1, chain.Bone("bone_1"));
    EXPECT_EQ(read.bone2, chain.Bone("bone_3"));
    EXPECT_EQ(read.count, 12);
    EXPECT_EQ(read.groupFlags, 6);
    EXPECT_EQ(read.rotationFlags, 3);
    EXPECT_TRUE(Near(read.rotation, kQuarterAboutY));
    EXPECT_EQ(read.stateFlags, kFxRemoveOnDie);
    EXPECT_EQ(read.time, 1.25f);
    EXPECT_EQ(read.name, "bolt");

    TreeWriter second;
    second.BeginList("att", 0);
    read.WriteSave(second);
    second.EndList();
    // Saving what was read must give the same bytes, which also catches a written field that the
    // checks above leave out.
    EXPECT_EQ(Bytes(first.Root()), Bytes(second.Root()));

    TreeWriter ungrouped;
    ungrouped.BeginList("att", 0);
    // Guards against a reader that takes a saved 0 for a missing value.
    read.groupFlags = 0;
    read.WriteSave(ungrouped);
    ungrouped.EndList();
    AttachedFx zero;
    zero.ReadSave(ungrouped.Root()->Child(0), nullptr);
    std::unique_ptr<EffectInstance> zeroInstance(zero.instance);
    EXPECT_EQ(zero.groupFlags, 0) << "no group is kept too";
    zero.instance = nullptr;

    AttachedFx withoutModel;
    withoutModel.ReadSave(first.Root()->Child(0), nullptr);
    std::unique_ptr<EffectInstance> again(withoutModel.instance);
    EXPECT_EQ(withoutModel.bone1, nullptr) << "bones are found only on a model";
    // The instances belong to the unique_ptrs above, so each attachment lets go of its pointer
    // before the locals are destroyed.
    read.instance = withoutModel.instance = attached.instance = nullptr;
}

}  // namespace
