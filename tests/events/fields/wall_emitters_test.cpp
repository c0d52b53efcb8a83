// The wall companions on a small generated floor: sparks strike only actors, missiles go at an
// actor or else at the ground around the wall, and both leave as soon as they are out of view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "events/fields/wall_emitters.h"
#include "events/level_fields_fixture.h"
#include "items/weapon.h"
#include "magic/missiles/missile.h"
#include "support/terrain_shape.h"

namespace level_fields {
namespace {

struct LaunchCall {
    Vec3 from, to;
    float angle;
    int32_t shooter;
};
std::vector<LaunchCall> wallLaunches;
bool wallLaunchAnswer = true;
int liveWallShots = 0;

class FakeShot : public Missile {
public:
    FakeShot() { ++liveWallShots; }
    ~FakeShot() override { --liveWallShots; }
    GameObject* Clone() override {
        auto* copy = new FakeShot;
        copy->CopyFrom(*this);
        copy->speedMin = speedMin;
        copy->speedMax = speedMax;
        return copy;
    }
    bool Launch(const Vec3& from, const Vec3& to, DynamicObject*, Actor* shooter) override {
        wallLaunches.push_back({from, to, launchAngle, shooter ? shooter->id : 0});
        return wallLaunchAnswer;
    }
};

// An actor that also logs its model queries.
class SparkTarget : public FakeActor {
public:
    void ModelQueryByName(const char* query, float value) override { queries.push_back(query + std::to_string(value)); }
    std::vector<std::string> queries;
};

class WallEmitterTest : public LevelFieldsTest {
protected:
    void SetUp() override {
        LevelFieldsTest::SetUp();
        wallLaunches.clear();
        wallLaunchAnswer = true;
        baseline = liveWallShots;
    }
    SparkTarget* Target(float x, float z) {
        auto* actor = new SparkTarget;
        actor->position = {x, 0.0f, z};
        location.dynamicObjects->Add(actor, true);
        return actor;
    }
    // A wall at the origin reaching 60, in view, acting each 0.1 s for 10 s.
    template <class Emitter, class List>
    Emitter* InView(Emitter* emitter, List& list) {
        emitter->life = 10.0f;
        emitter->interval = 0.1f;
        emitter->targetMask = 16;
        list.Add(emitter);
        emitter->visible = 2;
        return emitter;
    }
    WallSparkList& sparks = *location.electricFields;
    WallMissileList& missiles = *location.thunderFields;
    int baseline = 0;
};

TEST_F(WallEmitterTest, ASparkStrikesOnlyActors) {
    SparkTarget* crate = Target(10.0f, 0.0f);
    crate->kindMask &= ~DynamicObject::kKindActor;
    auto* emitter = new WallSparkEmitter;
    emitter->Setup({0.0f, 0.0f, 0.0f}, 60.0f, 50.0f, 8.0f, {});
    InView(emitter, sparks)->targetMask = static_cast<int32_t>(DynamicObject::kKindToDestroy);
    sparks.Update(0.1f);
    EXPECT_TRUE(crate->damageTaken.empty());
    EXPECT_TRUE(crate->queries.empty());

    SparkTarget* actor = Target(20.0f, 0.0f);
    location.dynamicObjects->RemoveById(crate->id, true);
    emitter->damageKind = 2;
    sparks.Update(0.1f);
    EXPECT_EQ(actor->damageTaken, std::vector<float>{8.0f});
    EXPECT_EQ(actor->lastKindBits, TargetKindBit(2));
    EXPECT_EQ(actor->queries, std::vector<std::string>{"electric" + std::to_string(1.0f)});
}

// Turning away from the wall removes its companions for good; so does the end of their life.
TEST_F(WallEmitterTest, EmittersGoWhenOutOfViewOrOutOfLife) {
    sparks.Add(new WallSparkEmitter);  // no device: out of view
    auto* missile = new WallMissileEmitter;
    missiles.Add(missile);
    sparks.Update(0.01f);
    missiles.Update(0.01f);
    EXPECT_TRUE(sparks.items.empty());
    EXPECT_TRUE(missiles.items.empty());
    WallSparkEmitter* spark = InView(new WallSparkEmitter, sparks);
    spark->life = 0.15f;
    sparks.Update(0.1f);
    EXPECT_EQ(sparks.items.size(), 1u);
    sparks.Update(0.1f);
    EXPECT_TRUE(sparks.items.empty());
}

// Made without the random table, intervals still fall inside their ranges, never 0.
TEST_F(WallEmitterTest, NewIntervalsAreFractionsInTheirRanges) {
    for (int i = 0; i < 20; ++i) {
        WallSparkEmitter spark;
        WallMissileEmitter missile;
        EXPECT_GE(spark.interval, 0.5f);
        EXPECT_LE(spark.interval, 0.8f);
        EXPECT_GE(missile.interval, 0.2f);
        EXPECT_LE(missile.interval, 0.3f);
    }
}

// A period of 0 or less keeps the interval the emitter was made with: the emitter does not fire
// every frame.
TEST_F(WallEmitterTest, AMissileEmitterWithoutAPeriodKeepsItsOwn) {
    FakeShot prototype;
    for (const float seconds : {0.0f, -1.0f}) {
        SCOPED_TRACE(seconds);
        wallLaunches.clear();
        auto* emitter = new WallMissileEmitter;
        const float own = emitter->interval;
        emitter->Setup({0.0f, 5.0f, 0.0f}, 60.0f, 50.0f, &prototype, seconds);
        EXPECT_EQ(emitter->interval, own);
        emitter->life = 10.0f;
        missiles.Add(emitter);
        emitter->visible = 2;
        for (int frame = 0; frame < 5; ++frame) missiles.Update(0.02f);
        EXPECT_TRUE(wallLaunches.empty()) << "a tenth of a second is shorter than its period";
    }
}

// With no actor in reach every shot goes at the ground inside the radius, at the floor height of
// its spot; four in five with angle 60, one in five with 10, each then scaled by 0.1 .. 0.9.
TEST_F(WallEmitterTest, WithoutActorsMissilesHitTheGroundAroundTheWall) {
    ASSERT_TRUE(ShapeTerrain(location, 8, 8, [](float x, float z) { return 0.5f * x - 0.25f * z; }));
    location.dynamicObjects->SetGrid(4, 4);
    FakeShot prototype;
    prototype.speedMin = prototype.speedMax = 100.0f;
    auto* emitter = new WallMissileEmitter;
    emitter->Setup({0.0f, 5.0f, 0.0f}, 60.0f, 50.0f, &prototype, 0.1f);
    InView(emitter, missiles)->damageKind = 4;
    emitter->life = 100.0f;
    constexpr int kShots = 400;
    for (int i = 0; i < kShots; ++i) missiles.Update(0.1f);
    ASSERT_EQ(wallLaunches.size(), static_cast<size_t>(kShots));
    int low = 0;
    for (const LaunchCall& call : wallLaunches) {
        EXPECT_LE(std::fabs(call.to.x), 60.0f);
        EXPECT_LE(std::fabs(call.to.z), 60.0f);
        EXPECT_FLOAT_EQ(call.to.y, location.TerrainHeightAt(call.to.x, call.to.z));
        EXPECT_TRUE(call.angle == 60.0f || call.angle == 10.0f) << call.angle;
        low += call.angle == 10.0f ? 1 : 0;
    }
    EXPECT_GT(low, kShots / 10);
    EXPECT_LT(low, kShots * 3 / 10);
    for (DynamicObject* object : location.dynamicObjects->objects) {
        auto* shot = static_cast<FakeShot*>(object);
        EXPECT_EQ(shot->launchFlags, 1);
        EXPECT_EQ(shot->damageKind, TargetKindBit(4));
        EXPECT_EQ(shot->segmentStart.y, 5.0f);
        EXPECT_GE(shot->launchAngle, 1.0f - 1e-4f);  // 10 x 0.1
        EXPECT_LE(shot->launchAngle, 54.0f + 1e-4f);  // 60 x 0.9
        EXPECT_GE(shot->speedMin, 60.0f - 1e-3f);
        EXPECT_LE(shot->speedMin, 120.0f + 1e-3f);
    }
}

// A shot at an actor starts at the emitter's height without the random table (its vertical offset
// draws between 50 and 10); when that launch fails the same interval shoots at the ground, and no
// clone that did not leave is kept.
TEST_F(WallEmitterTest, MissilesAimAtAnActorOrFallBackToTheGround) {
    SparkTarget* actor = Target(30.0f, 10.0f);
    FakeShot prototype;
    auto* emitter = new WallMissileEmitter;
    emitter->Setup({0.0f, 0.0f, 0.0f}, 60.0f, 50.0f, &prototype, 0.1f);
    InView(emitter, missiles)->ownerId = actor->id;
    missiles.Update(0.1f);
    ASSERT_EQ(wallLaunches.size(), 1u);
    EXPECT_EQ(wallLaunches[0].to.x, 30.0f);
    EXPECT_EQ(wallLaunches[0].to.z, 10.0f);
    EXPECT_EQ(wallLaunches[0].from.y, 0.0f);
    EXPECT_EQ(wallLaunches[0].shooter, actor->id);
    ASSERT_EQ(location.dynamicObjects->objects.size(), 2u);
    auto* shot = static_cast<FakeShot*>(location.dynamicObjects->objects[1]);
    EXPECT_EQ(shot->launchFlags, 1);
    EXPECT_EQ(shot->targetMask, 16u);

    wallLaunchAnswer = false;
    missiles.Update(0.1f);
    ASSERT_EQ(wallLaunches.size(), 3u);
    EXPECT_EQ(wallLaunches[2].angle == 60.0f || wallLaunches[2].angle == 10.0f, true);
    EXPECT_EQ(liveWallShots, baseline + 1 + 1 + 1);  // the test's and the emitter's prototypes, one shot
    missiles.Destroy();
    EXPECT_EQ(liveWallShots, baseline + 1 + 1);
}

}  // namespace
}  // namespace level_fields
