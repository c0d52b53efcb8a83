// The random generator: when and where it launches, how its instances fly and land, the hit
// effects it leaves in the location, how it finishes, follows its host and takes a scale.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/draw/light_manager.h"
#include "foundation/math/random.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_instance_fixture.h"
#include "support/log_capture.h"
#include "fx/kinds/random_generator_effect.h"
#include "support/fatal_text.h"
#include "support/scoped_value.h"
#include "support/terrain_shape.h"

namespace {

class RgenTest : public FxListTest {
protected:
    void SetUp() override {
        FxListTest::SetUp();
        CrtSeed(7);
        File("a.glow", "(size 4)");
        File("b.glow", "(size 6)");
        File("hit.glow", "(size 8)");
        frameTime = 0.1;
    }
    void TearDown() override {
        gen.reset();
        FxListTest::TearDown();
    }

    // A generator of the keys at the point, hosted by the fixture's object, started.
    RandomGeneratorEffect& Make(const std::string& keys, const Vec3& at = {100, 10, 200}) {
        gen = std::make_unique<RandomGeneratorEffect>();
        gen->owner = &host;
        EXPECT_TRUE(Load(*gen, "r.rgen", keys));
        gen->SetPosition(at);
        gen->Start();
        return *gen;
    }
    // The number in flight after each of the updates.
    std::vector<size_t> InFlight(int updates) {
        std::vector<size_t> counts;
        for (int u = 0; u < updates; ++u) {
            gen->Update();
            counts.push_back(gen->flying.size());
        }
        return counts;
    }
    Vec3& At(size_t i) { return gen->flying[i]->effect->position; }

    std::unique_ptr<RandomGeneratorEffect> gen;
};

TEST_F(RgenTest, LaunchesOneOfEachPartPerIntervalAtWholeOffsetsDrawingZFirst) {
    Make("(fx [data\\fx\\a.glow 9 9])(fx [data\\fx\\b.glow])(interval 0.2)(height 30)(radius 5.7)(speed 0)"
         "(flyDiversion 0)");
    ASSERT_EQ(gen->parts.size(), 2u);
    // The timer starts below 0; after a launch it is the interval, the rest of the frame not carried.
    EXPECT_EQ(InFlight(7), (std::vector<size_t>{2, 2, 2, 4, 4, 4, 6}));
    for (size_t i = 0; i < gen->flying.size(); ++i) {
        const Vec3 at = At(i);
        EXPECT_FLOAT_EQ(at.y, 40.0f) << "height above the generator";
        for (float offset : {at.x - 100.0f, at.z - 200.0f}) {
            EXPECT_EQ(offset, std::trunc(offset)) << i;
            EXPECT_LE(std::fabs(offset), 5.0f) << i;
        }
    }
    // From the last part to the first, each with its z drawn before its x.
    EXPECT_EQ(gen->flying[0]->libraryEntry->name, "data\\fx\\b.glow");
    CrtSeed(7);
    const float z = RandomWhole(-5.7f, 5.7f);
    const float x = RandomWhole(-5.7f, 5.7f);
    EXPECT_FLOAT_EQ(At(0).z, 200.0f + z);
    EXPECT_FLOAT_EQ(At(0).x, 100.0f + x);
}

TEST_F(RgenTest, InstancesLandOnTheTerrainTheFloorOrTheCeiling) {
    frameTime = 0.25;
    const struct {
        const char* name;
        const char* keys;
        float terrain;  // under every point
        std::vector<size_t> inFlight;
        std::vector<float> heights;  // of the instance after each update while it flies
    } cases[] = {
        {"falls below the terrain", "(height 60)", 20.0f, {1, 1, 0}, {45, 20}},
        {"falls past the floor without terrain", "(minY -50)", -1000.0f, {1, 1, 0}, {-15, -40}},
        {"rises to the ceiling", "(goUp 1)(height 100)", 0.0f, {1, 1, 1, 1, 0}, {35, 60, 85, 110}},
        {"rises through the terrain", "(goUp 1)(height 30)", 500.0f, {1, 0}, {35}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ShapeTerrain(location, 2, 2, [&c](float, float) { return c.terrain; }));
        Make(std::string("(fx [data\\fx\\a.glow])(interval 100)(speed 100)(flyDiversion 0)") + c.keys);
        std::vector<size_t> inFlight;
        std::vector<float> heights;
        for (size_t u = 0; u < c.inFlight.size(); ++u) {
            gen->Update();
            inFlight.push_back(gen->flying.size());
            if (!gen->flying.empty()) heights.push_back(At(0).y);
        }
        EXPECT_EQ(inFlight, c.inFlight) << c.name;
        EXPECT_EQ(heights, c.heights) << c.name;
    }
}

TEST_F(RgenTest, TheWobbleIsAPerFrameSineStep) {
    Make("(fx [data\\fx\\a.glow])(interval 100)(speed 0)(flyDiversion 0.5)(height 5)", {3, 0, 7});
    gen->Update();
    const Vec3 launched = At(0);  // moved once already in the launching update
    gen->Update();
    EXPECT_FLOAT_EQ(At(0).x, launched.x + std::sin(launched.x * 0.5f));
    EXPECT_FLOAT_EQ(At(0).z, launched.z + std::sin(launched.z * 0.5f));
    EXPECT_FLOAT_EQ(At(0).y, 5.0f);
}

TEST_F(RgenTest, HitEffectsGoIntoTheLocationByChance) {
    const struct {
        float chance;
        int low, high;  // hit effects among 100 landings
    } cases[] = {{0.3f, 30, 70}, {2.0f, 100, 100}, {0.0f, 0, 0}};
    for (const auto& c : cases) {
        location.effects->Clear();
        // Every update launches one instance, which lands in the same update.
        Make("(fx [data\\fx\\a.glow])(interval 0)(speed 1000)(flyDiversion 0)(hitFx data\\fx\\hit.glow " +
             std::to_string(c.chance) + ")");
        for (int u = 0; u < 100; ++u) gen->Update();
        const int hits = static_cast<int>(location.effects->instances.size());
        EXPECT_GE(hits, c.low) << c.chance;
        EXPECT_LE(hits, c.high) << c.chance;
    }
    // Placed where its instance landed, started, and alive after the generator is gone.
    location.effects->Clear();
    Make("(fx [data\\fx\\a.glow])(interval 100)(speed 1000)(flyDiversion 0)(hitFx data\\fx\\hit.glow 2)");
    gen->Update();
    ASSERT_EQ(location.effects->instances.size(), 1u);
    Vec3 at;
    location.effects->instances[0]->GetPosition(at);
    EXPECT_FLOAT_EQ(at.y, 10.0f - 100.0f) << "one frame of fall from the generator's height";
    EXPECT_TRUE(location.effects->instances[0]->effect->IsRunning());
    EXPECT_EQ(location.effects->instances[0]->libraryEntry->name, "data\\fx\\hit.glow");
    gen.reset();
    EXPECT_EQ(location.effects->instances.size(), 1u);
}

TEST_F(RgenTest, LaunchesForItsLifeThenFinishesWhenTheLastInstanceHasLanded) {
    // Each instance falls 1.5 units per update and lands in its 7th, 10 units below the generator.
    frameTime = 0.125;
    const char* falling = "(fx [data\\fx\\a.glow])(interval 0.5)(speed 12)(flyDiversion 0)(minY -10)";
    Make(std::string(falling) + "(life 1)");
    int lastLaunch = 0, finished = 0;
    for (int u = 1; u <= 40 && !finished; ++u) {
        const int serial = static_cast<int>(gen->flying.size());
        const bool running = gen->Update();
        if (static_cast<int>(gen->flying.size()) > serial) lastLaunch = u;
        if (!running) finished = u;
    }
    EXPECT_EQ(lastLaunch, 6) << "launches in updates 1 and 6; the one due in update 11 is past the life";
    EXPECT_EQ(finished, 13) << "the last instance landed in update 12";
    EXPECT_FALSE(gen->IsRunning());

    // Without a life it launches until it is stopped; it then fades but runs while anything flies.
    Make(falling);
    for (int u = 0; u < 60; ++u) gen->Update();
    EXPECT_FALSE(gen->flying.empty());
    EXPECT_FALSE(gen->IsFading());
    gen->Stop();
    EXPECT_TRUE(gen->IsRunning());
    EXPECT_TRUE(gen->IsFading());
    int updates = 0;
    while (gen->Update()) ASSERT_LT(++updates, 20);
    EXPECT_TRUE(gen->flying.empty());
    EXPECT_FALSE(gen->IsRunning());
    EXPECT_FALSE(gen->IsFading());
}

TEST_F(RgenTest, WithoutAnOwnerLocationOrPartsItIsFinished) {
    Make("(fx [data\\fx\\a.glow])(interval 0)");
    gen->owner = nullptr;
    EXPECT_FALSE(gen->Update());
    EXPECT_TRUE(gen->flying.empty());
    Make("(interval 0)");
    EXPECT_FALSE(gen->Update());
}

TEST_F(RgenTest, MovingDragsTheNewestInstanceMostAndAnInstanceLeftBehindStillMoves) {
    Make("(fx [data\\fx\\a.glow])(interval 0)(speed 0)(flyDiversion 0)(radius 0)(addY 5)", {0, 0, 0});
    for (int u = 0; u < 3; ++u) gen->Update();
    ASSERT_EQ(gen->flying.size(), 3u);
    gen->SetPosition(Vec3{10, 0, 0});
    EXPECT_NEAR(At(2).x, 9.0f, 1e-4f);
    EXPECT_NEAR(At(1).x, 8.1f, 1e-4f);
    EXPECT_NEAR(At(0).x, 7.29f, 1e-4f);
    // The move is the new point less the old position, which held the raise of 5.
    EXPECT_FLOAT_EQ(gen->position.y, 5.0f);
    EXPECT_NEAR(At(2).y, 5.0f - 4.5f, 1e-4f);
    EXPECT_NEAR(At(1).y, 5.0f - 4.05f, 1e-4f);

    // The first lands; the one after it is still moved and tested in the same update.
    gen->speed = 10.0f;
    At(0).y = -1.0f;
    At(1).y = At(2).y = 5.0f;
    const float second = At(1).y;
    gen->timer = 100.0f;
    gen->Update();
    ASSERT_EQ(gen->flying.size(), 2u);
    EXPECT_FLOAT_EQ(At(0).y, second - 1.0f);
}

// The flying instances stand in no list and no location: a flying light places no light in the
// generator's location, a flying glow counts as hidden and draws nothing, and a flying cross, which
// needs no location, draws its two quads.
TEST_F(RgenTest, FlyingInstancesHaveNoLocation) {
    File("lamp.light", "(range 50)");
    File("x.cross", "(size 1)(dist 10)(life 5)");
    LightManager lights;
    ScopedValue<LightManager*> managed{location.lightManager, &lights};
    Make("(fx [data\\fx\\lamp.light])(fx [data\\fx\\a.glow])(fx [data\\fx\\x.cross])(interval 100)(speed 0)"
         "(flyDiversion 0)");
    gen->Update();
    gen->Update();
    ASSERT_EQ(gen->flying.size(), 3u);
    for (const auto& instance : gen->flying) EXPECT_EQ(instance->GetLocation(), nullptr);
    EXPECT_EQ(lights.lights.count, 0) << "no light placed";

    FxDrawScope scope;
    gen->Render(0xFFFF, 0);
    std::vector<std::string> draws;
    for (const std::string& line : scope.nd.backend->trace)
        if (line.rfind("draw ", 0) == 0) draws.push_back(line.substr(0, line.find(" texture0")));
    char cross[96];
    std::snprintf(cross, sizeof cross, "draw type=%d fvf=0x152 vertices=8 indices=12", D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws, std::vector<std::string>{cross}) << "the cross alone";
}

TEST_F(RgenTest, TheScaleModifierRescalesOnceAndReachesLaunchedAndHitEffects) {
    Make("(fx [data\\fx\\a.glow])(interval 0.2)(height 30)(radius 4)(speed 10)(hitFx data\\fx\\hit.glow 1)");
    for (int round = 0; round < 2; ++round) {
        gen->SetModifier(2, 2.0f);
        EXPECT_FLOAT_EQ(gen->interval, 0.1f) << round;
        EXPECT_FLOAT_EQ(gen->height, 60.0f) << round;
        EXPECT_FLOAT_EQ(gen->radius, 8.0f) << round;
        EXPECT_FLOAT_EQ(gen->speed, 20.0f) << round;
    }
    gen->SetModifier(1, 0.5f);
    EXPECT_FLOAT_EQ(gen->hitFx->prototype->effect->ModifierValue(1), 2.0f);
    EXPECT_FLOAT_EQ(gen->hitFx->prototype->effect->ModifierValue(0), 0.5f);
    gen->Update();
    ASSERT_EQ(gen->flying.size(), 1u);
    EXPECT_FLOAT_EQ(gen->flying[0]->effect->ModifierValue(1), 2.0f);
    EXPECT_FLOAT_EQ(gen->flying[0]->effect->ModifierValue(0), 0.5f);
    // A scale of 0 leaves the timing as it was.
    gen->SetModifier(2, 0.0f);
    EXPECT_FLOAT_EQ(gen->interval, 0.1f);

    // A generator without parts ignores every modifier.
    Make("(interval 0.2)");
    gen->SetModifier(2, 2.0f);
    EXPECT_FLOAT_EQ(gen->interval, 0.2f);
    EXPECT_FLOAT_EQ(gen->ModifierValue(1), 0.0f);
}

TEST_F(RgenTest, ClonesShareTheLibraryEntriesAndGiveThemBack) {
    EffectLibraryEntry* entry = effectLibrary.Get(File("r.rgen",
                                                       "(fx [data\\fx\\a.glow])(hitFx data\\fx\\hit.glow 0.5)"
                                                       "(interval 0)(height 7)(speed 1)")
                                                      .c_str());
    ASSERT_NE(entry, nullptr);
    auto* prototype = dynamic_cast<RandomGeneratorEffect*>(entry->prototype->effect.get());
    ASSERT_NE(prototype, nullptr);
    EffectLibraryEntry* part = prototype->parts[0];
    const int32_t partUses = part->uses, hitUses = prototype->hitFx->uses;
    {
        std::unique_ptr<EffectInstance> instance = entry->Instantiate();
        instance->location = &location;
        auto& clone = static_cast<RandomGeneratorEffect&>(*instance->effect);
        EXPECT_EQ(clone.parts[0], part);
        EXPECT_EQ(part->uses, partUses + 1);
        EXPECT_EQ(prototype->hitFx->uses, hitUses + 1);
        EXPECT_FLOAT_EQ(clone.hitChance, 0.5f);
        clone.SetPosition(Vec3{0, 3, 0});
        instance->Start();
        EXPECT_FLOAT_EQ(clone.top, 10.0f);
        clone.Update();
        EXPECT_EQ(part->uses, partUses + 2) << "and one for the flying instance";
    }
    EXPECT_EQ(part->uses, partUses);
    EXPECT_EQ(prototype->hitFx->uses, hitUses);
    effectLibrary.Release(entry);
}

TEST_F(RgenTest, BadKeysAreReported) {
    LogCapture log;
    Make("(fx)(fx data\\fx\\a.glow)(fx [data\\fx\\missing.glow])(hitFx data\\fx\\gone.glow 1)(fx [..\\..\\x.glow])");
    EXPECT_TRUE(gen->parts.empty());
    EXPECT_EQ(gen->hitFx, nullptr);
    EXPECT_NE(LogCapture::Text().find("r.rgen: effect \"data\\fx\\missing.glow\" does not load"), std::string::npos)
        << LogCapture::Text();
    EXPECT_NE(LogCapture::Text().find("r.rgen: hit effect \"data\\fx\\gone.glow\" does not load"), std::string::npos);
    EXPECT_NE(LogCapture::Text().find("lies outside the data folders"), std::string::npos);
    const std::string error = FatalText([&] { Load(*gen, "short.rgen", "(hitFx data\\fx\\hit.glow)"); });
    EXPECT_NE(error.find("short.rgen"), std::string::npos) << error;
}

}  // namespace
