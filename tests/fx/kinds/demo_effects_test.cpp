// The demo effects in data/fx/demo as the game loads them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <filesystem>

#include "app/draw/light_manager.h"
#include "fx/kinds/bunch_effect.h"
#include "fx/kinds/container_effect.h"
#include "fx/core/create_effect.h"
#include "fx/kinds/cross_effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_fixture.h"
#include "fx/kinds/generator_effect.h"
#include "fx/kinds/glow_effect.h"
#include "fx/kinds/light_effect.h"
#include "fx/particles/particle_effect.h"
#include "fx/particles/particle_manager.h"
#include "fx/particles/particle_system.h"
#include "fx/kinds/random_generator_effect.h"
#include "fx/kinds/rect_effect.h"
#include "fx/kinds/shock_wave_effect.h"
#include "fx/kinds/shot2_effect.h"
#include "fx/kinds/shot_effect.h"
#include "fx/kinds/trail_effect.h"
#include "fx/kinds/tube_effect.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"
#include "sound/positional_sound.h"
#include "support/scoped_value.h"

namespace {

// These tests read the real demo files instead of files written by the test, so the numbers below
// mirror what the files say, and a change to a demo file can require a change here. Some tests
// create an effect by hand and load it. Others take an instance from effectLibrary, put it in the
// location's list and run it with UpdateAll, and those clear the list and the library at the end.
class DemoEffectsTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        // The repository is two levels above the test data folder. This counts on a path without a
        // trailing separator, since parent_path would spend one of the two steps on removing it.
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        SetDataRoot(repository.string());  // the fixture's folder comes back with it
        // Lookups remembered for the previous root must not answer for the new one.
        ClearPathCache();
    }

    std::filesystem::path repository;
};

TEST_F(DemoEffectsTest, BoomClicksAndShakesAndDrawsNothing) {
    // Loading takes two steps: CreateEffect picks the class that fits the path, and LoadFile then
    // reads the keys into it.
    std::unique_ptr<Effect> boom = CreateEffect("data\\fx\\demo\\boom.fx");
    ASSERT_NE(boom, nullptr);
    boom->owner = &host;
    ASSERT_TRUE(boom->LoadFile("data\\fx\\demo\\boom.fx"));
    boom->SetPosition(Vec3{10, 0, 20});
    // The sound object has to exist before Start, because the click appears in its list at that
    // moment.
    PositionalSound sound;
    ASSERT_TRUE(sound3D.initialised);
    // Start does all the work at once. The click and the camera shake are both checked before any
    // update, and the first update already finishes the effect.
    boom->Start();
    ASSERT_EQ(sound.list.sources.count, 1);
    EXPECT_EQ(sound.Describe(1), "data\\sounds\\click.wav loop 0 at 10 0 20 radius 800 gain 1 priority 1");
    EXPECT_FLOAT_EQ(location.camera.shakeStrength, 40.0f);
    EXPECT_FALSE(boom->Update());
    EXPECT_EQ(boom->renderGroups, 0) << "drawn in no group";
}

TEST_F(DemoEffectsTest, SparkShinesTwoSecondsInTheLocationsList) {
    EffectInstance* spark = location.effects->Add(effectLibrary.Instantiate("data\\fx\\demo\\spark.glow"));
    ASSERT_NE(spark, nullptr);
    spark->Start();
    frameTime = 0.5;
    // Three updates of 0.5 s make 1.5 s, so the spark is still running; the fourth reaches 2 s and
    // turns it off.
    for (int frame = 1; frame <= 3; ++frame) location.effects->UpdateAll();
    EXPECT_TRUE(spark->effect->IsRunning());
    location.effects->UpdateAll();
    EXPECT_FALSE(spark->effect->IsRunning()) << "2 s are up: the glow fades out";
    EXPECT_EQ(location.effects->instances.size(), 1u) << "a glow stays until it is taken away";
    // The instances were made from library entries, so the list is emptied before the library.
    location.effects->Clear();
    effectLibrary.Clear();
}

TEST_F(DemoEffectsTest, HaloIsAGlowWithItsTexture) {
    std::unique_ptr<Effect> halo = CreateEffect("data\\fx\\demo\\halo.glow");
    ASSERT_NE(halo, nullptr);
    ASSERT_TRUE(halo->LoadFile("data\\fx\\demo\\halo.glow"));
    auto* glow = dynamic_cast<GlowEffect*>(halo.get());
    // The cast doubles as a check that the path led to the right class.
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->size, 48.0f);
    ASSERT_NE(glow->texture, nullptr);
    EXPECT_EQ(glow->texture->name, "data\\fx\\demo\\halo");
    halo.reset();
}

TEST_F(DemoEffectsTest, SparksSprayFallAndGlow) {
    std::unique_ptr<Effect> made = CreateEffect("data\\fx\\demo\\sparks.part");
    auto* sparks = dynamic_cast<ParticleEffect*>(made.get());
    ASSERT_NE(sparks, nullptr);
    sparks->owner = &host;
    ASSERT_TRUE(sparks->LoadFile("data\\fx\\demo\\sparks.part"));
    ASSERT_NE(sparks->system, nullptr);
    ASSERT_NE(sparks->texture, nullptr);
    EXPECT_EQ(sparks->texture->name, "data\\fx\\demo\\spark");
    const ParticleSystem& spray = *sparks->system;
    // The systems form a chain through next, and the effect's system pointer is its head. The two
    // checks together fix the length at two.
    ASSERT_NE(spray.next, nullptr);
    EXPECT_EQ(spray.next->next, nullptr) << "the spray and the glow at its root";
    EXPECT_EQ(spray.definition->blendKey, 0x80520002u) << "additive";
    EXPECT_EQ(spray.definition->capacity, 66);
    EXPECT_EQ(spray.next->definition->blendKey, 0x80560002u);

    // A second of sparks over flat ground at 0: they rise, fall back and rest on it.
    sparks->SetPosition(Vec3{0, 10, 0});
    sparks->Start();
    frameTime = 0.05;
    // Twenty steps of 0.05 s make the second that the checks below rely on.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(sparks->Update());
    EXPECT_GT(spray.liveCount, 40);
    float highest = 0.0f;
    for (const ParticleRecord& p : spray.ring) {
        // The ring holds dead records among the live ones, and what a dead one still stores says
        // nothing about the spray.
        if (!p.alive) continue;
        EXPECT_GE(p.position.y, 0.0f);
        highest = std::max(highest, p.position.y);
    }
    // The spray starts at a height of 10, so a peak above 30 means that a spark rose by more than
    // 20.
    EXPECT_GT(highest, 30.0f);
    // This destroys the effect and its systems, so neither spray nor sparks may be used
    // afterwards. The empty entry list shows that the manager holds nothing of them any more.
    made.reset();
    EXPECT_TRUE(particleManager.entries.empty());
}

TEST_F(DemoEffectsTest, RingAndSmokeTakeTheirFrames) {
    std::unique_ptr<Effect> made = CreateEffect("data\\fx\\demo\\ring.rect");
    auto* ring = dynamic_cast<RectEffect*>(made.get());
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(ring->LoadFile("data\\fx\\demo\\ring.rect"));
    ASSERT_EQ(ring->frames.Count(), 4);
    EXPECT_EQ(ring->frames.textures[3]->name, "data\\fx\\demo\\ring3");
    EXPECT_FLOAT_EQ(ring->frameInterval, 0.12f);
    EXPECT_EQ(ring->fitToTerrain, 1) << "a decal";
    EXPECT_EQ(ring->growthMode, RectEffect::kGrowing);
    EXPECT_EQ(ring->additive, 1);

    // The assignment destroys the ring effect, and the pointer ring is dead from here on.
    made = CreateEffect("data\\fx\\demo\\smoke.trail");
    auto* smoke = dynamic_cast<TrailEffect*>(made.get());
    ASSERT_NE(smoke, nullptr);
    ASSERT_TRUE(smoke->LoadFile("data\\fx\\demo\\smoke.trail"));
    EXPECT_EQ(smoke->type, TrailEffect::kPipe);
    EXPECT_EQ(smoke->ringSize, 10);
    ASSERT_EQ(smoke->textures.Count(), 2);
    EXPECT_EQ(smoke->textures.textures[1]->name, "data\\fx\\demo\\smoke1");
    // The field holds the reciprocal of a time: 1 / 1.2 is about 0.833 per second.
    EXPECT_NEAR(smoke->ageRate, 1.0f / 1.2f, 1e-6);
    made.reset();
    // The ring's textures went when made was reassigned and the smoke's with the reset, so a count
    // other than 0 would mean a reference that was not given back.
    EXPECT_EQ(textureManager.registry.count, 0);
}

TEST_F(DemoEffectsTest, TorchGlowsSparksAndLightsWhatIsAroundIt) {
    LightEffect::swingSpeed = 1.0f;  // shared by every light, so earlier tests may have held it at 0
    LightEffect::swingGrowing = true;
    LightManager lights;
    // The location holds only a pointer to this local manager, so it has to be set back to null
    // before the test ends.
    location.lightManager = &lights;
    EffectInstance* torch = location.effects->Add(effectLibrary.Instantiate("data\\fx\\demo\\torch.cont"));
    ASSERT_NE(torch, nullptr);
    auto* container = dynamic_cast<ContainerEffect*>(torch->effect.get());
    ASSERT_NE(container, nullptr);
    // The parts keep the order of the file, which is why the three casts below can use fixed
    // indices.
    ASSERT_EQ(container->parts.size(), 3u);
    EXPECT_NE(dynamic_cast<GlowEffect*>(container->parts[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ParticleEffect*>(container->parts[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<LightEffect*>(container->parts[2].get()), nullptr);
    EXPECT_EQ(container->renderGroups, GlowEffect::kRenderGroups | ParticleEffect::kRenderGroups);

    torch->SetPosition(Vec3{0, 20, 0});
    torch->Start();
    frameTime = 0.05;
    // Forty steps of 0.05 s are 2 s, long enough to show that none of the parts ends and takes the
    // container with it.
    for (int frame = 0; frame < 40; ++frame) location.effects->UpdateAll();
    EXPECT_EQ(location.effects->instances.size(), 1u) << "a torch burns on";
    ASSERT_EQ(lights.lights.count, 1);
    const Light& light = *lights.lights.data[0]->light;
    EXPECT_FLOAT_EQ(light.position.y, 20.0f);
    // The light's range swings over time, so the test fixes its limits and not a value at a given
    // moment.
    EXPECT_GE(light.range, 220.0f);
    EXPECT_LE(light.range, 260.0f);
    EXPECT_GT(light.diffuse.r, light.diffuse.b) << "warm";
    // Clearing the list takes the light out of the manager, which therefore has to be alive and
    // still attached to the location at this point.
    location.effects->Clear();
    EXPECT_EQ(lights.lights.count, 0);
    location.lightManager = nullptr;
    effectLibrary.Clear();
}

TEST_F(DemoEffectsTest, EmbersPulseOnceThenRiseAroundTheGenerator) {
    LightManager lights;
    location.lightManager = &lights;
    // A generator places what it spawns in the session's current location, so one has to be set
    // before the first update.
    gameSession.currentLocation = &location;
    EffectInstance* embers = location.effects->Add(effectLibrary.Instantiate("data\\fx\\demo\\embers.gen"));
    ASSERT_NE(embers, nullptr);
    auto* generator = dynamic_cast<GeneratorEffect*>(embers->effect.get());
    ASSERT_NE(generator, nullptr);
    embers->SetPosition(Vec3{50, 10, 50});
    embers->Start();
    frameTime = 0.05;
    // Both entries are due on the very first update, without waiting for an interval.
    location.effects->UpdateAll();
    EXPECT_EQ(generator->spawned.serial, 2) << "the pulse and the first embers";
    EXPECT_EQ(lights.lights.count, 1) << "the pulse's light";
    for (int frame = 0; frame < 40; ++frame) location.effects->UpdateAll();
    EXPECT_EQ(lights.lights.count, 0) << "the pulse has ended";
    // With steps of 0.05 s an ember comes about every fifth update, which makes 9 in 41 updates
    // besides the pulse. The bound of 8 in all still holds if rounding costs one more step each
    // time. The serial counts spawns and does not fall when an instance ends.
    EXPECT_GE(generator->spawned.serial, 8) << "embers every 0.2 s and a frame";
    for (const auto& record : generator->tracked) {
        Vec3 at;
        record.instance->GetPosition(at);
        // The generator stands at a height of 10, so 0 can only come from setting the ember down.
        EXPECT_EQ(at.y, 0.0f) << "set down on the (flat) terrain";
        EXPECT_LE(std::fabs(at.x - 50), 40.0f);
        // The random offsets are whole numbers and the generator stands at a whole z, so the sum
        // is whole as well.
        EXPECT_EQ(at.z, std::trunc(at.z));
    }
    // The embers and the light have to go while the manager and the current location are still in
    // place; the pointers are cleared after that.
    location.effects->Clear();
    gameSession.currentLocation = nullptr;
    location.lightManager = nullptr;
    effectLibrary.Clear();
}

TEST_F(DemoEffectsTest, ShockWaveGrowsAndBeamStandsWithTheirFrames) {
    std::unique_ptr<Effect> made = CreateEffect("data\\fx\\demo\\shock.swave");
    auto* shock = dynamic_cast<ShockWaveEffect*>(made.get());
    ASSERT_NE(shock, nullptr);
    ASSERT_TRUE(shock->LoadFile("data\\fx\\demo\\shock.swave"));
    ASSERT_EQ(shock->frames.Count(), 4);
    EXPECT_EQ(shock->frames.textures[3]->name, "data\\fx\\demo\\wave3");
    EXPECT_EQ(shock->ring.Divisions(), 48);
    EXPECT_EQ(shock->additive, 1);
    // The clone is the one that runs, and the loaded effect stays as it was read.
    std::unique_ptr<Effect> wave = shock->Clone();
    wave->Start();
    frameTime = 0.5;
    EXPECT_TRUE(wave->Update());
    EXPECT_TRUE(wave->Update());
    // Halfway through its 2 s the outer edge is at 72. The checks are tied to the steps: the
    // fourth update lands exactly on 2 s and still returns true, and only the fifth ends the wave.
    EXPECT_FLOAT_EQ(static_cast<ShockWaveEffect&>(*wave).ring.positions[1].x, 72.0f) << "half grown after 1 s";
    EXPECT_TRUE(wave->Update());
    EXPECT_TRUE(wave->Update());
    EXPECT_FALSE(wave->Update()) << "2 s are up";

    // This destroys the loaded shock wave while its clone lives on until the end of the test.
    made = CreateEffect("data\\fx\\demo\\beam.tube");
    auto* beam = dynamic_cast<TubeEffect*>(made.get());
    ASSERT_NE(beam, nullptr);
    ASSERT_TRUE(beam->LoadFile("data\\fx\\demo\\beam.tube"));
    ASSERT_EQ(beam->frames.Count(), 2);
    EXPECT_EQ(beam->frames.textures[1]->name, "data\\fx\\demo\\beam1");
    EXPECT_EQ(beam->ring.Divisions(), 24);
    // Here positions[1] belongs to the top of the tube: y is its height and x its radius.
    EXPECT_FLOAT_EQ(beam->ring.positions[1].y, 110.0f);
    EXPECT_FLOAT_EQ(beam->ring.positions[1].x, 6.0f) << "narrower at the top";
    EXPECT_EQ(beam->topAlpha, 0);
    made.reset();
    wave.reset();
}

// The tracer, the bolt and the blink with their textures; the bolt strikes from 40 units above its
// position to its end point in links of 5 units.
TEST_F(DemoEffectsTest, TracerBoltAndBlinkTakeTheirTextures) {
    std::unique_ptr<Effect> made = CreateEffect("data\\fx\\demo\\tracer.shot");
    auto* tracer = dynamic_cast<ShotEffect*>(made.get());
    ASSERT_NE(tracer, nullptr);
    ASSERT_TRUE(tracer->LoadFile("data\\fx\\demo\\tracer.shot"));
    ASSERT_NE(tracer->texture.texture, nullptr);
    EXPECT_EQ(tracer->texture.texture->name, "data\\fx\\demo\\tracer");
    EXPECT_FLOAT_EQ(tracer->life, 0.25f);

    made = CreateEffect("data\\fx\\demo\\bolt.shot2");
    auto* bolt = dynamic_cast<Shot2Effect*>(made.get());
    ASSERT_NE(bolt, nullptr);
    ASSERT_TRUE(bolt->LoadFile("data\\fx\\demo\\bolt.shot2"));
    ASSERT_NE(bolt->texture.texture, nullptr);
    EXPECT_EQ(bolt->texture.texture->name, "data\\fx\\demo\\bolt");
    EXPECT_EQ(bolt->additive, 1);
    bolt->SetPosition(Vec3{0, 0, 0});
    // The end point equals the position, so the whole length of the bolt comes from its start 40
    // units above.
    bolt->SetEndPosition(Vec3{0, 0, 0});
    bolt->Start();
    // The points stand at 40 - 5 * i. Eight links from 40 to 0 need nine points, and the tenth
    // lies one link further, at -5.
    EXPECT_EQ(bolt->pointCount, 10) << "40 units down in links of 5, and one beyond";
    EXPECT_FLOAT_EQ(bolt->points[0].y, 40.0f);
    EXPECT_FLOAT_EQ(bolt->points[9].y, -5.0f);

    made = CreateEffect("data\\fx\\demo\\blink.cross");
    auto* blink = dynamic_cast<CrossEffect*>(made.get());
    ASSERT_NE(blink, nullptr);
    ASSERT_TRUE(blink->LoadFile("data\\fx\\demo\\blink.cross"));
    ASSERT_EQ(blink->frames.Count(), 4);
    EXPECT_EQ(blink->frames.textures[3]->name, "data\\fx\\demo\\blink3");
    EXPECT_FLOAT_EQ(blink->life, 2.0f);
    made.reset();
    // Each reassignment of made released one effect and the reset released the last, so no texture
    // may be left.
    EXPECT_EQ(textureManager.registry.count, 0);
}

}  // namespace

namespace {

// The rain falls around the generator and splashes where it lands; the swarm's lights ride the
// demo worm's bones, which carry them apart and sway them.
TEST_F(DemoEffectsTest, RainSplashesAndTheSwarmRidesTheWorm) {
    // Without the model files the swarm has no bones to ride, so the test is skipped instead of
    // failing.
    if (!std::filesystem::exists(repository / "data" / "models" / "demo" / "worm" / "worm_skeleton.raw"))
        GTEST_SKIP() << "the worm's files are made by the build";
    SkeletalModelManager models;
    // Declared after models, so the global pointer is put back before the manager it points to is
    // destroyed.
    ScopedValue modelsInUse(skeletalModelManager, &models);
    FxDrawScope scope;  // the textures go with it, after the effects

    EffectInstance* rain = location.effects->Add(effectLibrary.Instantiate("data\\fx\\demo\\rain.rgen"));
    ASSERT_NE(rain, nullptr);
    auto* generator = dynamic_cast<RandomGeneratorEffect*>(rain->effect.get());
    ASSERT_NE(generator, nullptr);
    rain->SetPosition(Vec3{0, 0, 0});
    rain->Start();
    frameTime = 1.0 / 30.0;
    // Thirty updates are one second. A drop falls for about half of that, so some drops have
    // landed by now and others are still in the air, and both groups are checked.
    for (int frame = 0; frame < 30; ++frame) location.effects->UpdateAll();
    EXPECT_GE(generator->flying.size(), 5u) << "a drop every other frame, each falling half a second";
    for (const auto& drop : generator->flying) {
        // A drop that has reached the ground is no longer in flying, so the heights stay strictly
        // above 0.
        EXPECT_GT(drop->effect->position.y, 0.0f);
        EXPECT_LE(drop->effect->position.y, 150.0f);
    }
    // The serial counts additions to the list. The rain itself is the first, so 5 means at least
    // four splashes.
    EXPECT_GE(location.effects->serial, 5) << "the rain, then a splash for each drop that landed";
    // A falling drop stands in no location, and shows all the same: a streak on two crossed quads.
    scope.nd.backend->trace.clear();
    // The mask has its low 16 bits set, so the drops are drawn whichever of those groups they use.
    rain->Render(0xFFFF, 0, 0, 0);
    size_t streaks = 0;
    char cross[96];
    std::snprintf(cross, sizeof cross, "draw type=%d fvf=0x152 vertices=8 indices=12", D3DPT_TRIANGLELIST);
    // Searching backwards from position 0 can match only at the start of the line, so this counts
    // the lines that begin with the text.
    for (const std::string& line : scope.nd.backend->trace) streaks += line.rfind(cross, 0) == 0;
    // Eight vertices and twelve indices are the two quads of a single cross, so there has to be
    // one such draw for each drop.
    EXPECT_EQ(streaks, generator->flying.size());
    auto* drop = dynamic_cast<CrossEffect*>(generator->flying[0]->effect.get());
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(drop->frames.Count(), 1);
    EXPECT_EQ(drop->frames.textures[0]->name, "data\\fx\\demo\\raindrop");

    EffectInstance* swarm = location.effects->Add(effectLibrary.Instantiate("data\\fx\\demo\\swarm.bunch"));
    ASSERT_NE(swarm, nullptr);
    auto* bunch = dynamic_cast<BunchEffect*>(swarm->effect.get());
    ASSERT_NE(bunch, nullptr);
    ASSERT_EQ(bunch->parts.size(), 3u);
    // The bones are already found when the instance is made, before Start.
    for (const auto& part : bunch->parts) EXPECT_NE(part->bone, nullptr) << part->boneName;
    swarm->SetPosition(Vec3{0, 20, 0});
    swarm->Start();
    std::vector<float> headZ;
    for (int frame = 0; frame < 30; ++frame) {
        location.effects->UpdateAll();
        // The swarm itself stays where it was put, so any change in this z comes from the movement
        // of the bone.
        headZ.push_back(bunch->parts[2]->effect->position.z);
    }
    EXPECT_GT(bunch->parts[2]->effect->position.x, bunch->parts[1]->effect->position.x + 10.0f)
        << "the bones lie apart along the worm, scaled 2";
    // The sway is measured as the distance between the extremes, so it does not matter at which
    // point of the movement the test begins.
    EXPECT_GT(*std::max_element(headZ.begin(), headZ.end()) - *std::min_element(headZ.begin(), headZ.end()), 1.0f)
        << "the head sways";

    // The effects have to go before the body ends, because the draw scope and the model manager
    // they use are locals and are destroyed there.
    location.effects->Clear();
    effectLibrary.Clear();
}

}  // namespace
