// Effects bound to the bones of a model tree: the three ways of binding, handing tracked effects to
// the location and taking them back, the per-frame placing that drops what cannot be placed or has
// switched itself off, stopping by test, destroying, and handing periodic effects over on a detach.

#include <algorithm>

#include "fx/core/attached_fx.h"
#include "fx/worm_fx_fixture.h"
#include "models/nodes/model_node.h"

namespace {

// No turn and no offset, so the bone positions in these tests come from the model alone.
const Mat34 kPlacement = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};

// A worm model on a node whose owner stands in a location. The effects are probes that write their
// events into log, so a test can check what an effect was told as well as where it is held.
class BoundFxTest : public WormFxTest {
protected:
    void SetUp() override {
        WormFxTest::SetUp();
        node.LoadModel(kWorm);
        ASSERT_NE(node.instance, nullptr);
        node.owner = &owner;
        owner.location = &location;
    }
    void TearDown() override {
        // The node gives up its effects before the base fixture is torn down, because tracked
        // instances live in the location's list while the node still has records pointing at them.
        node.DestroyAttachedFx();
        node.Clear();
        WormFxTest::TearDown();
    }

    // An instance whose effect logs under tag.
    EffectInstance* Probe(const char* tag, bool showing = true) {
        // Returned as a bare pointer: AttachFx hands it on to the node's record or to the
        // location's list, so the tests do not delete it.
        auto* instance = new EffectInstance;
        instance->SetEffect(std::make_unique<ProbeEffect>(&log, tag, 8, showing));
        return instance;
    }
    CalBone* Bone(const char* name) { return node.instance->FindBone(name); }
    // The matrix goes in as the model's placement and comes out as that of the bone.
    Vec3 BonePosition(const char* name) {
        Mat34 m = kPlacement;
        node.GetBoneWorldMatrix(m, Bone(name));
        return m.pos;
    }
    // Looks in the fixture's own location, not in the owner's, so it still works after a test has
    // cleared owner.location.
    bool Listed(EffectInstance* instance) const {
        return std::any_of(location.effects->instances.begin(), location.effects->instances.end(),
                           [&](const auto& held) { return held.get() == instance; });
    }

    Carrier owner;  // outlives the node
    std::vector<std::string> log;
    ModelNode node;
};

bool Always(AttachedFx*, void*) { return true; }
// The name is compared by content with the C string passed through data.
bool Named(AttachedFx* record, void* data) { return record->name == static_cast<const char*>(data); }

TEST_F(BoundFxTest, BindingModesCarryTrackOrLeaveTheEffect) {
    // Mode 2 leaves it where it starts: the location keeps it and the node holds nothing.
    EffectInstance* left = Probe("left");
    // The null result is the normal answer in mode 2, since there is no record to return. The
    // instance is placed at the bone once and is then on its own.
    EXPECT_EQ(node.AttachFx(left, kPlacement, Bone("worm_2"), nullptr, 0, 2), nullptr);
    EXPECT_EQ(node.carriedFx.count + node.trackedFx.count, 0);
    EXPECT_TRUE(Listed(left));
    EXPECT_EQ(left->ownerObject, nullptr);
    Vec3 at;
    EXPECT_TRUE(Near(left->GetPosition(at), BonePosition("worm_2")));

    // Mode 1 follows the bone but lives in the location's list, until it is taken back.
    EffectInstance* a = Probe("a");
    EffectInstance* b = Probe("b");
    AttachedFx* tracked = node.AttachFx(a, kPlacement, Bone("worm_1"), nullptr, 0, 1);
    ASSERT_NE(tracked, nullptr);
    node.AttachFx(b, kPlacement, Bone("worm_0"), nullptr, 0, 1);
    ASSERT_EQ(node.trackedFx.count, 2);
    // The order is by address and not by time of attaching, so either effect may come first.
    EXPECT_LT(node.trackedFx[0]->instance, node.trackedFx[1]->instance) << "kept by instance address";
    EXPECT_TRUE(Listed(a));
    EXPECT_EQ(a->ownerObject, &owner);
    EXPECT_TRUE(a->effect->IsRunning());

    // Clears what attaching and starting logged, so that only the detach is left to compare.
    log.clear();
    EXPECT_TRUE(node.RemoveWorldFx(a));
    EXPECT_EQ(log, std::vector<std::string>{"a detach 1"});
    EXPECT_EQ(a->ownerObject, nullptr);
    EXPECT_TRUE(Listed(a)) << "the list still holds it";
    // The record went with the first call, so a second call finds nothing and says so.
    EXPECT_FALSE(node.RemoveWorldFx(a));
    EXPECT_EQ(node.trackedFx.count, 1);

    // Without a location both modes fall back to carrying.
    owner.location = nullptr;
    // The same mode 2 that returned null above now returns a record, because the node has to hold
    // the effect itself.
    EXPECT_NE(node.AttachFx(Probe("c"), kPlacement, Bone("worm_0"), nullptr, 0, 2), nullptr);
    EXPECT_NE(node.AttachFx(Probe("d"), kPlacement, Bone("worm_0"), nullptr, 0, 1), nullptr);
    EXPECT_EQ(node.carriedFx.count, 2);

    // A tracked record without a location to hand its instance to is dropped on registering: the
    // instance is stopped and keeps its owner.
    node.RegisterWorldFx();
    EXPECT_EQ(node.trackedFx.count, 0);
    EXPECT_TRUE(Listed(b));
    EXPECT_FALSE(b->effect->IsRunning());
    EXPECT_EQ(b->ownerObject, &owner);
}

TEST_F(BoundFxTest, PerFrameUpdateDropsWhatCannotBePlacedOrHasEnded) {
    // Longer than the 0.05 given to the records below, so their time runs out within a single
    // update.
    frameTime = 0.1;
    EffectInstance* steady = Probe("steady");
    EffectInstance* done = Probe("done", false);  // switches itself off on its first update
    EffectInstance* timed = Probe("timed");
    node.AttachFx(steady, kPlacement, Bone("worm_0"), nullptr, 0, 0);
    node.AttachFx(done, kPlacement, Bone("worm_1"), nullptr, 0, 0);
    AttachedFx* timedRecord = node.AttachFx(timed, kPlacement, Bone("worm_2"), nullptr, 0, 0);
    timedRecord->time = 0.05f;  // runs out in this frame: the bones are not placed
    AttachedFx* t1 = node.AttachFx(Probe("t1"), kPlacement, Bone("worm_1"), nullptr, 0, 1);
    AttachedFx* t2 = node.AttachFx(Probe("t2"), kPlacement, Bone("worm_2"), nullptr, 0, 1);
    // Two records next to each other fail in the same pass, which would expose a loop that skips
    // an element after removing the one before it.
    t1->time = t2->time = 0.05f;

    node.UpdateAttachedFx(kPlacement);
    ASSERT_EQ(node.carriedFx.count, 2) << "the switched-off one is gone";
    // The survivors keep their order after the one between them is removed.
    EXPECT_EQ(node.carriedFx[0]->instance, steady);
    EXPECT_EQ(node.carriedFx[1], timedRecord);
    EXPECT_TRUE(timedRecord->stateFlags & 2);
    EXPECT_FALSE(timed->effect->IsRunning()) << "stopped, kept until it switches off";
    EXPECT_EQ(node.trackedFx.count, 0) << "both tracked records failed in one frame";

    std::vector<GameObject*> renderable;
    timed->contentFlags = 0;  // nothing to draw
    node.CollectRenderableFx(renderable);
    // The timed effect is still carried but has no content flags, so only the steady one is
    // collected.
    EXPECT_EQ(renderable, std::vector<GameObject*>{steady});
}

TEST_F(BoundFxTest, StoppingByTestAndDestroying) {
    AttachedFx* carried = node.AttachFx(Probe("c"), kPlacement, Bone("worm_0"), nullptr, 0, 0);
    carried->SetName("spark");
    AttachedFx* other = node.AttachFx(Probe("o"), kPlacement, Bone("worm_0"), nullptr, 0, 0);
    other->SetName("smoke");
    EffectInstance* tracked = Probe("t");
    node.AttachFx(tracked, kPlacement, Bone("worm_1"), nullptr, 0, 1)->SetName("spark");

    // The count covers both lists: one carried and one tracked effect have the name. The
    // const_cast only fits the void pointer parameter, as Named does not write to the text.
    EXPECT_EQ(node.StopFxIf(Named, const_cast<char*>("spark")), 2);
    EXPECT_EQ(node.carriedFx.count, 2) << "a carried effect stays until it switches off";
    EXPECT_FALSE(carried->instance->effect->IsRunning());
    EXPECT_TRUE(other->instance->effect->IsRunning());
    // A tracked record is dropped as soon as it is stopped, unlike the carried one, because the
    // location's list keeps the instance.
    EXPECT_EQ(node.trackedFx.count, 0);
    EXPECT_EQ(tracked->ownerObject, nullptr);

    EffectInstance* kept = Probe("k");
    node.AttachFx(kept, kPlacement, Bone("worm_1"), nullptr, 0, 1);
    node.DestroyAttachedFx();
    EXPECT_EQ(node.carriedFx.count + node.trackedFx.count, 0);
    EXPECT_TRUE(Listed(kept)) << "a tracked instance plays out in the location";
    EXPECT_FALSE(kept->effect->IsRunning()) << "stopped";
    EXPECT_EQ(kept->ownerObject, nullptr);
    // Even a test that accepts everything stops nothing, as both lists are empty.
    EXPECT_EQ(node.StopFxIf(Always, nullptr), 0);
}

TEST_F(BoundFxTest, DetachingWithAListHandsPeriodicEffectsOver) {
    // Made from an effect file and not as a probe, since the replacement is checked to share its
    // library entry.
    EffectInstance* periodic = Instance("often.glow", "(size 1)").release();
    EffectInstance* once = Probe("once");
    AttachedFx* first = node.AttachFx(periodic, kPlacement, Bone("worm_2"), nullptr, 0, 0);
    // The two records differ in groupFlags: the one with 1 is handed over and the one with 0
    // stays.
    first->groupFlags = 1;
    node.AttachFx(once, kPlacement, Bone("worm_1"), nullptr, 0, 0)->groupFlags = 0;

    EffectList elsewhere;
    node.DetachFx(&elsewhere);
    ASSERT_EQ(elsewhere.instances.size(), 1u);
    EXPECT_EQ(elsewhere.instances[0].get(), periodic);
    EXPECT_EQ(periodic->ownerObject, nullptr);
    // The count is unchanged, because the place of the effect handed over is taken by a new
    // record.
    ASSERT_EQ(node.carriedFx.count, 2);
    const AttachedFx* fresh = node.carriedFx[0];
    ASSERT_NE(fresh->instance, nullptr);
    EXPECT_NE(fresh->instance, periodic);
    EXPECT_EQ(fresh->instance->libraryEntry, periodic->libraryEntry);
    EXPECT_EQ(fresh->bone1, nullptr) << "the copy has no bones";
    EXPECT_EQ(fresh->instance->ownerObject, &owner);
    EXPECT_EQ(node.carriedFx[1]->instance, once);
    // The effect that stays is told of the detach as well, although it keeps its record.
    EXPECT_EQ(log, std::vector<std::string>{"once detach 1"});
}

// For a restored record, the free value of the instance decides the list: 1 and 2 go to the
// tracked ones, and an instance without it is carried.
TEST_F(BoundFxTest, RestoredRecordsAndRegistering) {
    auto* freeRecord = new AttachedFx;
    EffectInstance* follows = Probe("f");
    follows->free = 1;
    freeRecord->Set(follows, Bone("worm_1"), nullptr, 0);
    auto* leftRecord = new AttachedFx;
    EffectInstance* stays = Probe("s");
    stays->free = 2;
    leftRecord->Set(stays, Bone("worm_2"), nullptr, 0);
    auto* ownRecord = new AttachedFx;
    ownRecord->Set(Probe("o"), Bone("worm_0"), nullptr, 0);

    node.AddAttachedFx(freeRecord, kPlacement);
    node.AddAttachedFx(leftRecord, kPlacement);
    node.AddAttachedFx(ownRecord, kPlacement);
    // The one with free 2 is tracked only until RegisterWorldFx has handed it to the location.
    EXPECT_EQ(node.trackedFx.count, 2);
    EXPECT_EQ(node.carriedFx.count, 1);
    EXPECT_EQ(follows->ownerObject, &owner);

    // Both tracked instances move into the location's list here. The record with free 2 is then
    // dropped, and the one with free 1 stays so that it can go on following its bone.
    node.RegisterWorldFx();
    ASSERT_EQ(node.trackedFx.count, 1) << "only one that follows its bones stays tracked";
    EXPECT_EQ(node.trackedFx[0]->instance, follows);
    EXPECT_TRUE(Listed(follows));
    EXPECT_TRUE(Listed(stays));
}

}  // namespace
