// The level scaling of enemies: the growth curve and its factors, scaling actors on entry and when
// placed, the kill total, and the "acto" list of a saved game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/ai/balance.h"
#include "characters/ai/level_scaling.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/saved_values.h"
#include "level/dynamic_object_manager.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"
#include "support/save_source.h"
#include "support/scoped_value.h"

namespace {

class LevelScalingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(aiProfileTable.LoadText("name\ttype\tcode\thp\tspeed\tdam1\trange1\n"
                                            "brute\tHARD\t\t100\t50\t10\t50\n"
                                            "imp\tNORMAL\t\t100\t50\t10\t50\n",
                                            "actors.txt"));
        levelScaling.Reset();
    }
    void TearDown() override {
        manager.objects.clear();  // the actors are the test's
        levelScaling.Reset();
        aiProfileTable.Clear();
    }
    // An actor of the side with the named profile (none for null), kept in objects.
    Actor* Add(uint32_t side, const char* profile) {
        actors.push_back(std::make_unique<Actor>());
        Actor* actor = actors.back().get();
        actor->SetSide(side);
        actor->aiProfile = profile ? aiProfileTable.Find(profile) : nullptr;
        objects.push_back(actor);
        return actor;
    }
    std::vector<std::unique_ptr<Actor>> actors;
    std::vector<DynamicObject*> objects;
    DynamicObjectManager manager{nullptr};
};

TEST_F(LevelScalingTest, GrowthFactorsAndLevelFraction) {
    EXPECT_FLOAT_EQ(LevelScaling::Growth(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(LevelScaling::Growth(0.5f), 1.0f);  // below level 1 nothing shrinks
    const float g = LevelScaling::Growth(11.0f);
    EXPECT_NEAR(g, 2.0f * std::pow(1.025f, 10.0f), 1e-5);
    EXPECT_NEAR(g, 2.560f, 1e-3);
    EXPECT_NEAR(LevelScaling::HitPointFactor(g), 2.560f, 1e-3);
    EXPECT_NEAR(LevelScaling::DamageFactor(g), 2.248f, 1e-3);
    EXPECT_FLOAT_EQ(LevelScaling::LevelFraction(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(LevelScaling::LevelFraction(20.5f), 0.5f);
    EXPECT_FLOAT_EQ(LevelScaling::LevelFraction(99.0f), 1.0f);
    EXPECT_EQ(LevelScaling::ClassOffset(6), 2);
    EXPECT_EQ(LevelScaling::ClassOffset(2), -2);
    EXPECT_EQ(LevelScaling::ClassOffset(200), 0);
}

TEST_F(LevelScalingTest, LevelOfStaysWithinOneToFortyAndTakesTheSmallerExperience) {
    levelScaling.previousExperience = 0;
    EXPECT_FLOAT_EQ(levelScaling.LevelOf(0), 1.0f);
    levelScaling.previousExperience = INT32_MAX;
    EXPECT_FLOAT_EQ(levelScaling.LevelOf(0), 40.0f);
    EXPECT_FLOAT_EQ(levelScaling.LevelOf(-5000), 1.0f);
    // 2000 experience: level 2 on the default curve; the previous total is larger, so 2000 decides.
    EXPECT_NEAR(levelScaling.LevelOf(2000), 2.0f, 1e-4);
    levelScaling.previousExperience = 2000;
    EXPECT_NEAR(levelScaling.LevelOf(1000000), 2.0f, 1e-4);

    AiProfile* imp = aiProfileTable.Find("imp");
    EXPECT_EQ(imp->LevelFor(0), 2);
    levelScaling.previousExperience = INT32_MAX;
    EXPECT_EQ(imp->LevelFor(0), 2);  // cached
}

TEST_F(LevelScalingTest, FirstEntryKeepsTableValuesAndScalesHardTypesAtLevelThree) {
    Actor* brute = Add(kSideEnemy0, "brute");
    Actor* stranger = Add(kSideEnemy0, nullptr);  // no profile: left alone
    Actor* villager = Add(kSideNpc, "imp");
    villager->dropClass = 2;  // VERY_LIGHT: level 1 - 2, kept at 1
    manager.objects = objects;
    levelScaling.Update(&manager, kSideEnemyGroup);

    const AiProfile* profile = brute->aiProfile;
    EXPECT_EQ(profile->scaledLevel, 3);
    EXPECT_FLOAT_EQ(profile->hitPointFactor, 1.0f);
    EXPECT_FLOAT_EQ(brute->baseMaxHitPoints, 100.0f);
    EXPECT_EQ(brute->level, 0);  // taken later from the profile
    EXPECT_GT(brute->points, 0);
    EXPECT_EQ(stranger->points, 0);
    EXPECT_EQ(villager->level, 1);
    EXPECT_EQ(villager->points, 1);
    EXPECT_EQ(levelScaling.scaledExperience, brute->points);  // friends add nothing
    EXPECT_EQ(levelScaling.previousExperience, 0);
    EXPECT_FLOAT_EQ(levelScaling.damageFactor, 1.0f);
}

TEST_F(LevelScalingTest, ATypeKeepsTheLevelAndFactorsItWasFirstMetAt) {
    Actor* first = Add(kSideEnemy1, "imp");
    levelScaling.ScaleObjects(objects, kSideEnemyGroup, 5.0f);
    const float hpFactor = LevelScaling::HitPointFactor(LevelScaling::Growth(5.0f));
    EXPECT_FLOAT_EQ(first->baseMaxHitPoints, 100.0f * hpFactor);

    objects.clear();
    Actor* later = Add(kSideEnemy1, "imp");
    Actor* restored = Add(kSideEnemy1, "imp");
    restored->points = 77;  // scaled before: never again
    restored->baseMaxHitPoints = 3.0f;
    levelScaling.ScaleObjects(objects, kSideEnemyGroup, 20.0f);
    EXPECT_EQ(first->aiProfile->scaledLevel, 5);
    EXPECT_FLOAT_EQ(later->baseMaxHitPoints, 100.0f * hpFactor);
    EXPECT_EQ(later->level, 0);  // the profile's cached level, not computed yet
    EXPECT_EQ(restored->points, 77);
    EXPECT_FLOAT_EQ(restored->baseMaxHitPoints, 3.0f);

    // Outside the side mask: not scaled.
    Actor* other = Add(kSideChest, "brute");
    EXPECT_FLOAT_EQ(levelScaling.ScaleObjects({other}, kSideEnemyGroup, 1.0f), 0.0f);
    EXPECT_EQ(other->points, 0);
}

TEST_F(LevelScalingTest, PlacedObjectsKillsAndResetMoveTheTotals) {
    levelScaling.scaledExperience = 500;
    levelScaling.checkpointExperience = 0;
    Actor* placed = Add(kSideEnemy0, "imp");
    levelScaling.AddObject(placed);
    EXPECT_EQ(placed->aiProfile->scaledLevel, 1);  // the checkpoint's level, 1
    EXPECT_EQ(levelScaling.scaledExperience, 500 + placed->points);
    EXPECT_FLOAT_EQ(levelScaling.damageFactor, 1.0f);  // AddObject leaves the record's factors

    Actor dead;
    dead.points = 1;
    levelScaling.AddKill(&dead);
    levelScaling.AddKill(nullptr);
    EXPECT_EQ(levelScaling.previousExperience, 0);
    dead.points = 40;
    levelScaling.AddKill(&dead);
    EXPECT_EQ(levelScaling.previousExperience, 40);
    levelScaling.SetCheckpoint();
    EXPECT_EQ(levelScaling.checkpointExperience, 40);

    levelScaling.Reset();
    EXPECT_EQ(levelScaling.scaledExperience, 0);
    EXPECT_EQ(levelScaling.previousExperience, 0);
    EXPECT_EQ(levelScaling.checkpointExperience, 0);
    EXPECT_EQ(placed->aiProfile->scaledLevel, 0);
}

TEST_F(LevelScalingTest, UpdateScalesAtTheLevelOfTheScaledExperience) {
    levelScaling.scaledExperience = 2000;  // level 2
    Actor* imp = Add(kSideEnemy0, "imp");
    manager.objects = objects;
    levelScaling.Update(&manager, kSideEnemyGroup);
    EXPECT_EQ(levelScaling.previousExperience, 2000);
    EXPECT_NEAR(levelScaling.hitPointFactor, LevelScaling::HitPointFactor(LevelScaling::Growth(2.0f)), 1e-4);
    EXPECT_NEAR(levelScaling.Scale(10.0f), 10.0f * LevelScaling::DamageFactor(LevelScaling::Growth(2.0f)), 1e-4);
    EXPECT_FLOAT_EQ(levelScaling.ScaleHitPoints(2.0f), 2.0f * levelScaling.hitPointFactor);
    EXPECT_EQ(imp->aiProfile->scaledLevel, 2);
    EXPECT_EQ(levelScaling.scaledExperience, 2000 + imp->points);
}

TEST_F(LevelScalingTest, LevelsAndCurvesFromDamagedDataStayWholeNumbers) {
    // A scaling level that is no number or beyond any int gives a level inside the int's range.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float level;
        int32_t scaledLevel;
    } cases[] = {{std::nanf(""), 1}, {-inf, 1}, {inf, INT32_MAX}, {1e30f, INT32_MAX}, {4.0f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        levelScaling.Reset();
        objects.clear();
        Actor* brute = Add(kSideEnemy0, "brute");
        levelScaling.ScaleObjects(objects, kSideEnemyGroup, c.level);
        EXPECT_EQ(brute->aiProfile->scaledLevel, c.scaledLevel);
        EXPECT_GE(brute->points, 0);
    }

    // A curve whose ratio is infinite (a value the configuration refuses, set here by hand): the
    // level comes out as no number, and the actors are scaled at level 1 of their class.
    ScopedValue ratio(gameBalance.experienceRatio, inf);
    levelScaling.Reset();
    objects.clear();
    Actor* imp = Add(kSideEnemy0, "imp");
    manager.objects = objects;
    levelScaling.scaledExperience = 5000;
    levelScaling.Update(&manager, kSideEnemyGroup);
    EXPECT_EQ(imp->aiProfile->scaledLevel, 1);
    EXPECT_EQ(levelScaling.previousExperience, 5000);
    EXPECT_GE(levelScaling.scaledExperience, 5000);
}

TEST_F(LevelScalingTest, TheActoListRoundTrips) {
    Add(kSideEnemy0, "brute");
    levelScaling.ScaleObjects(objects, kSideEnemyGroup, 4.0f);
    AiProfile* brute = aiProfileTable.Find("brute");
    brute->cachedLevel = 9;
    levelScaling.scaledExperience = 321;
    levelScaling.previousExperience = 123;
    levelScaling.checkpointExperience = 100;
    const AiProfile before = *brute;

    TestChunkWriter writer;
    writer.BeginList("acto", 0);
    levelScaling.Write(writer);
    // A list for a type the table no longer has is skipped.
    writer.BeginList("prop", 0);
    writer.AddString("name", "gone");
    writer.AddInts(2, "lev", 7, 7);
    writer.EndList(false);
    writer.EndList(false);
    ChunkTree tree = writer.Take();

    levelScaling.Reset();
    EXPECT_EQ(brute->scaledLevel, 0);
    levelScaling.Read(tree.get());
    EXPECT_EQ(levelScaling.scaledExperience, 321);
    EXPECT_EQ(levelScaling.previousExperience, 123);
    EXPECT_EQ(levelScaling.checkpointExperience, 100);
    EXPECT_EQ(brute->scaledLevel, before.scaledLevel);
    EXPECT_EQ(brute->cachedLevel, 9);
    EXPECT_FLOAT_EQ(brute->hitPointFactor, before.hitPointFactor);
    EXPECT_FLOAT_EQ(brute->damageFactor, before.damageFactor);
    EXPECT_EQ(aiProfileTable.Find("imp")->scaledLevel, 0);
}

// A save's record of a type's scaling that holds numbers no scaling gives: a factor that is no finite
// number keeps the unscaled 1, one out of range and a level past any level are held to the nearer
// end, each with a warning naming the save and the chunk; the next save writes what was kept, and
// reads back without a word.
TEST_F(LevelScalingTest, DamagedScalingNumbersAreRefusedOrHeldWithAWarning) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    const struct {
        float hitPoints, damage;
        int32_t level, cached;
        float keptHitPoints, keptDamage;
        int32_t keptLevel, keptCached;
        const char* chunk;  // the chunk warned of
    } cases[] = {
        {kNan, kInf, 4, 2, 1.0f, 1.0f, 4, 2, "prop/mod"},
        {3e38f, -kInf, 4, 2, kLargestSavedStat, 1.0f, 4, 2, "prop/mod"},
        {-2.0f, 1.5f, 4, 2, 0.0f, 1.5f, 4, 2, "prop/mod"},
        {1.5f, 2.0f, INT32_MAX, INT32_MIN, 1.5f, 2.0f, kHighestSavedLevel, 0, "prop/lev"},
        {1.5f, 2.0f, -1, 1 << 30, 1.5f, 2.0f, 0, kHighestSavedLevel, "prop/lev"},
    };
    ScopedSaveSource saveName("saves\\t.sav");
    AiProfile* brute = aiProfileTable.Find("brute");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hitPoints << " " << c.damage << " " << c.level << " " << c.cached);
        TestChunkWriter writer;
        writer.BeginList("acto", 0);
        writer.BeginList("prop", 0);
        writer.AddString("name", "brute");
        writer.AddInts(2, "lev", c.level, c.cached);
        writer.AddFloats(2, "mod", c.hitPoints, c.damage);
        writer.EndList(false);
        writer.EndList(false);
        ChunkTree tree = writer.Take();
        levelScaling.Reset();
        {
            LogCapture log;
            levelScaling.Read(tree.get());
            EXPECT_NE(log.Text().find(std::string("warning: saves\\t.sav: chunk \"") + c.chunk + "\""), std::string::npos)
                << log.Text();
        }
        EXPECT_EQ(brute->hitPointFactor, c.keptHitPoints);
        EXPECT_EQ(brute->damageFactor, c.keptDamage);
        EXPECT_EQ(brute->scaledLevel, c.keptLevel);
        EXPECT_EQ(brute->cachedLevel, c.keptCached);

        TestChunkWriter again;
        again.BeginList("acto", 0);
        levelScaling.Write(again);
        again.EndList(false);
        ChunkTree saved = again.Take();
        levelScaling.Reset();
        LogCapture log;
        levelScaling.Read(saved.get());
        EXPECT_EQ(log.Text().find("warning"), std::string::npos) << log.Text();
        // A type held at level 0 is unscaled, and no save keeps a record of it.
        EXPECT_EQ(brute->scaledLevel, c.keptLevel) << "the next save holds the kept value";
        if (c.keptLevel != 0) {
            EXPECT_EQ(brute->hitPointFactor, c.keptHitPoints);
            EXPECT_EQ(brute->damageFactor, c.keptDamage);
            EXPECT_EQ(brute->cachedLevel, c.keptCached);
        }
    }
}

}  // namespace
