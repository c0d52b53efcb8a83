// Effect instances: the "dyn" keys of an effect file, clones, the life time and switching off, the
// location they answer with, drawing over hidden floors and resuming.

#include "fx/fx_instance_fixture.h"
#include "fx/kinds/glow_effect.h"
#include "level/navigation_map.h"
#include "models/test_level_object.h"
#include "models/nodes/model_node.h"

namespace {

using EffectInstanceTest = FxListTest;

// The expected rot values read as bits: a number other than 0 gives 1, and an axis letter adds a
// bit of its own to that 1, so X is 1 + 2 = 3, Y is 1 + 4 = 5 and Z is 1 + 8 = 9. Zed counts as Z,
// so the first letter decides.
TEST_F(EffectInstanceTest, DynKeysOfTheFileReachEveryClone) {
    const struct {
        const char* dyn;
        float life;
        int free;
        int rot;
    } cases[] = {
        {"(life 2)", 2.0f, 0, 0},
        {"(free 1) (rot X)", 0.0f, 1, 3},
        {"(free 2) (rot Y)", 0.0f, 2, 5},
        {"(rot Zed)", 0.0f, 0, 9},
        {"(rot 7)", 0.0f, 0, 1},
        {"(rot 0)", 0.0f, 0, 0},
        {"(rot X) (rot q)", 0.0f, 0, 3},  // another letter leaves it
        {"(rot X) (rot)", 0.0f, 0, 3},
        {"(rot x)", 0.0f, 0, 0},          // letter case counts
        {"(speed 4) (life 1.5)", 1.5f, 0, 0},  // unknown keys are ignored
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dyn);
        // Each case writes a file of its own, dyn0.fx, dyn1.fx and so on, so no case can be
        // answered from a library entry made for another.
        std::unique_ptr<EffectInstance> instance =
            Instance("dyn" + std::to_string(n++) + ".fx", std::string("(dyn ") + c.dyn + ")\n");
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->life, c.life);
        EXPECT_EQ(instance->free, c.free);
        EXPECT_EQ(instance->rot, c.rot);
    }
}

TEST_F(EffectInstanceTest, CloneTakesTheEffectAndItsTimesButNotWhoItBelongsTo) {
    std::unique_ptr<EffectInstance> source = Instance("halo.glow", "(size 8)\n(dyn (life 4) (free 1) (rot Z))\n");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->TestContentFlags(GlowEffect::kRenderGroups)) << "draw groups of the effect";
    EXPECT_FALSE(source->TestContentFlags(8));
    NavQuad floor;
    Carrier owner;
    source->SetName("torch");
    source->ownerObject = &owner;
    source->navFloor = &floor;
    source->stopped = 1;
    source->SetPosition(Vec3{1, 2, 3});

    // Clone hands over a plain GameObject that the caller owns; the cast below is only for
    // reaching the instance's own fields.
    std::unique_ptr<GameObject> clone(source->Clone());
    auto* copy = static_cast<EffectInstance*>(clone.get());
    ASSERT_NE(copy->effect, nullptr);
    // The copy gets an effect object of its own, and that effect's owner must point back at the
    // copy. Sharing the effect or leaving the old owner would tie the copy to the source.
    EXPECT_NE(copy->effect.get(), source->effect.get());
    EXPECT_EQ(copy->effect->owner, copy);
    EXPECT_EQ(copy->classFlags, static_cast<uint32_t>(kEffectInstanceClass));
    EXPECT_EQ(copy->life, 4.0f);
    EXPECT_EQ(copy->free, 1);
    EXPECT_EQ(copy->rot, 9);
    EXPECT_TRUE(copy->TestContentFlags(GlowEffect::kRenderGroups));
    Vec3 at;
    EXPECT_EQ(copy->GetPosition(at).y, 2.0f);
    // A direct clone holds no library entry. Only instances made through the library carry one and
    // give back a use when destroyed.
    EXPECT_EQ(copy->libraryEntry, nullptr);
    EXPECT_TRUE(copy->name.empty());
    EXPECT_EQ(copy->ownerObject, nullptr);
    EXPECT_EQ(copy->navFloor, nullptr);
    EXPECT_EQ(copy->stopped, 0);
    // IsSaved does not look at the name: the copy has none and still answers true. Leaving unnamed
    // instances out of a save is a separate condition.
    EXPECT_TRUE(copy->IsSaved());
    EXPECT_FALSE(source->IsSaved()) << "it hangs on an object";
    EXPECT_EQ(source->GetTopObject(), &owner);
    EXPECT_EQ(copy->GetTypeName(nullptr), nullptr);
}

TEST_F(EffectInstanceTest, LifeStopsTheEffectWhichThenEndsTheInstance) {
    std::unique_ptr<EffectInstance> timed = Instance("short.fx", "(dyn (life 2))\n");
    std::unique_ptr<EffectInstance> glow = Instance("lamp.glow", "(size 8)\n");
    timed->Start();
    glow->Start();
    // Half a second is exact in floating point, so life runs 2, 1.5, 1, 0.5 and reaches exactly 0
    // on the fourth update. The loop covers three of the four.
    frameTime = 0.5;
    for (int frame = 1; frame <= 3; ++frame) {
        timed->Update();
        glow->Update();
    }
    EXPECT_TRUE(timed->effect->IsRunning());
    timed->Update();
    EXPECT_FALSE(timed->effect->IsRunning()) << "stopped on the frame at which 2 s are up";
    EXPECT_EQ(timed->life, 0.0f);
    EXPECT_EQ(timed->state, 0) << "the effect had its last update in this frame";
    // Ending takes two updates. The one that brings life to 0 stops the effect but leaves state at
    // 0; the next finds the effect finished and sets state to 3.
    timed->Update();
    EXPECT_EQ(timed->state, 3) << "the finished effect switches the instance off";

    // Life 0 from the start means no time limit, not time used up. With the three frames above the
    // glow has had 13 updates, 6.5 s.
    for (int frame = 0; frame < 10; ++frame) glow->Update();
    EXPECT_EQ(glow->state, 0) << "a glow without a life never ends by itself";
}

// The links are added one at a time, and each step must change the answer or leave it alone: the
// instance's own location, then the owner's, then that of the object owning the topmost model
// node.
TEST_F(EffectInstanceTest, LocationIsTheOwnersOrItsModelRootOwners) {
    Location other, third;
    Carrier rider, horse;
    rider.location = &other;
    horse.location = &third;
    ModelNode horseModel, riderModel;
    horseModel.owner = &horse;
    riderModel.owner = &rider;
    std::unique_ptr<EffectInstance> instance = Instance("a.fx", "");
    instance->location = &location;
    EXPECT_EQ(instance->GetLocation(), &location);
    instance->ownerObject = &rider;
    EXPECT_EQ(instance->GetLocation(), &other);
    // riderModel has no parent yet, so it is its own root and its owner is the rider again: the
    // answer stays the same.
    rider.model = &riderModel;
    EXPECT_EQ(instance->GetLocation(), &other) << "a model of its own";
    riderModel.parent = &horseModel;
    EXPECT_EQ(instance->GetLocation(), &third) << "a model hung on another object's";
    rider.model = nullptr;  // the object deletes its model; this one lives on the stack
}

TEST_F(EffectInstanceTest, DrawsOnlyWhileItsFloorIsShown) {
    std::vector<std::string> log;
    EffectInstance instance;
    instance.SetEffect(std::make_unique<ProbeEffect>(&log, "p"));
    // The floor's carrier fades out like a roof over the hero.
    struct FadingFloor : TestLevelObject {
        // Set by hand before a render; the instance reaches it through navFloor, the quad's
        // carrier and GetFadeAmount.
        float fade = 0.0f;
        float GetFadeAmount() override { return fade; }
    } carrier;
    NavQuad floor;
    floor.carrier = &carrier;
    // Without a floor there is nothing to hide the instance, so it draws. 0x11223344 is 287454020
    // in the log, which shows that the second argument reaches the effect unchanged.
    instance.Render(8, 0x11223344, 0, 0);
    instance.navFloor = &floor;
    // The two renders over the floor pass the same arguments, so it is the number of log lines
    // that counts: one of the two draws, which puts the limit between 0.01 and 0.02.
    carrier.fade = 0.01f;
    instance.Render(8, 0, 0, 0);
    carrier.fade = 0.02f;
    instance.Render(8, 0, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"p render 8 287454020", "p render 8 0"}));
}

TEST_F(EffectInstanceTest, ResumeSparesARunningTimedEffectOnly) {
    // Declared before the instances, so it outlives the probes that hold a pointer to it.
    std::vector<std::string> log;
    std::unique_ptr<EffectInstance> timed = Instance("timed.fx", "(dyn (life 3))\n");
    std::unique_ptr<EffectInstance> endless = Instance("endless.fx", "");
    EffectInstance built;  // an effect made in code, not from the library
    EffectInstance* hosts[] = {timed.get(), endless.get(), &built};
    for (EffectInstance* host : hosts) {
        // Replacing the effect leaves the instance's life alone, so the first host still has its 3
        // s although its effect is now a probe.
        host->SetEffect(std::make_unique<ProbeEffect>(&log, host == timed.get() ? "timed" : host == &built ? "built" : "endless"));
        host->Start();
        // Each host is resumed once while running and once after Stop. The timed one logs a single
        // line because the first call passes it over; the other two log both.
        host->Resume();
        host->Stop();
        host->Resume();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"timed resume", "endless resume", "endless resume", "built resume",
                                             "built resume"}));
}

}  // namespace
