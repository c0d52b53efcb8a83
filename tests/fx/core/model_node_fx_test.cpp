// The effects bound to a model tree's bones as the tree changes: a copy starts the non-periodic
// carried effects again on its own bones, hanging a node resumes the effects of its subtree, and
// taking it off lets them go of its bones.

#include "fx/core/attached_fx.h"
#include "fx/worm_fx_fixture.h"
#include "models/nodes/model_node.h"

namespace {

class ModelNodeFxTest : public WormFxTest {
protected:
    void TearDown() override {
        nodes.clear();
        WormFxTest::TearDown();
    }

    ModelNode* Worm() {
        nodes.push_back(std::make_unique<ModelNode>());
        EXPECT_TRUE(nodes.back()->LoadModel(kWorm));
        return nodes.back().get();
    }
    // A carried record on the node's bone with an instance of its own (the node destroys both).
    AttachedFx* Carry(ModelNode* node, EffectInstance* instance, const char* bone, uint8_t periodic) {
        auto* record = new AttachedFx;
        record->Set(instance, node->instance->FindBone(bone), nullptr, 0);
        record->groupFlags = periodic;
        node->carriedFx.Append(record);
        return record;
    }

    // Outlive the nodes, which tell them of changes and stop their effects.
    Carrier riderOwner, passengerOwner;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<ModelNode>> nodes;
};

TEST_F(ModelNodeFxTest, ACopyStartsTheNonPeriodicCarriedEffectsOnItsBones) {
    ModelNode* worm = Worm();
    AttachedFx* kept = Carry(worm, Instance("once.glow", "(size 1)").release(), "worm_2", 0);
    Carry(worm, Instance("often.glow", "(size 2)").release(), "worm_1", 1);

    ModelNode copy;
    copy.owner = &host;
    copy.CopyFrom(*worm);
    ASSERT_EQ(copy.carriedFx.count, 1) << "the periodic one comes back by itself";
    const AttachedFx* record = copy.carriedFx[0];
    EXPECT_EQ(record->bone1, copy.instance->FindBone("worm_2")) << "found again on the copy";
    ASSERT_NE(record->instance, kept->instance);
    EXPECT_EQ(record->instance->libraryEntry, kept->instance->libraryEntry);
    EXPECT_EQ(record->instance->ownerObject, &host);
    EXPECT_TRUE(record->instance->effect->IsRunning()) << "started";
}

TEST_F(ModelNodeFxTest, HangingResumesTheSubtreesEffectsAndTakingOffDetachesThem) {
    ModelNode* worm = Worm();
    ModelNode* rider = Worm();
    ModelNode* passenger = Worm();
    rider->owner = &riderOwner;
    passenger->owner = &passengerOwner;
    auto probe = [&](const char* tag) {
        auto* instance = new EffectInstance;
        instance->SetEffect(std::make_unique<ProbeEffect>(&log, tag));
        return instance;
    };
    Carry(rider, probe("r"), "worm_0", 1);
    Carry(passenger, probe("p"), "worm_1", 1);
    ASSERT_TRUE(rider->AttachChildByName(passenger, "worm_2", "worm_0", false));
    EXPECT_EQ(log, std::vector<std::string>{"p resume"});

    log.clear();
    ASSERT_TRUE(worm->AttachChildByName(rider, "worm_2", "worm_0", false));
    EXPECT_EQ(log, (std::vector<std::string>{"r resume", "p resume"}));

    log.clear();
    ASSERT_TRUE(worm->DetachChild(rider));
    EXPECT_EQ(log, (std::vector<std::string>{"r detach 1", "p detach 1"}));
    ASSERT_TRUE(rider->DetachChild(passenger));
}

}  // namespace
