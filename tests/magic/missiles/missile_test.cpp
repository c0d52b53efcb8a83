// Missiles flying through a small world: what they hit, when they stop, the area damage, the
// streak sweep, the attack value by distance, the definition keys and the saved state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/companions/hologram.h"
#include "characters/objects/flight_path.h"
#include "characters/ai/balance.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/math/collision.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "items/weapon.h"
#include "level/dynamic_object_factory.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/missiles/missile.h"
#include "magic/kinds/missile_magic.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/game_world.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/terrain_shape.h"

namespace {

using game_world::WorldActor;

constexpr uint32_t kSideA = kSideHero, kSideB = kSideEnemy0;

// An actor that the segment tests meet: an upright cylinder of radius 10 around its position.
class Target : public WorldActor {
public:
    using WorldActor::WorldActor;
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool, int) override {
        const float dx = to.x - from.x, dz = to.z - from.z;
        const float length2 = dx * dx + dz * dz;
        float t = length2 > 0.0f ? ((position.x - from.x) * dx + (position.z - from.z) * dz) / length2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const Vec3 at{from.x + dx * t, from.y + (to.y - from.y) * t, from.z + dz * t};
        if ((at.x - position.x) * (at.x - position.x) + (at.z - position.z) * (at.z - position.z) > 100.0f) return 0;
        const float d2 = (at.x - from.x) * (at.x - from.x) + (at.y - from.y) * (at.y - from.y) +
                         (at.z - from.z) * (at.z - from.z);
        if (squaredDistance && d2 >= *squaredDistance) return 0;
        if (squaredDistance) *squaredDistance = d2;
        hit = at;
        return 1;
    }
    float SegmentDistance(const Segment& segment) override {
        const Vec3& o = segment.origin;
        const Vec3& d = segment.direction;
        const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
        float t = length2 > 0.0f ? ((position.x - o.x) * d.x + (position.y - o.y) * d.y + (position.z - o.z) * d.z) /
                                       length2
                                 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float x = o.x + d.x * t - position.x, y = o.y + d.y * t - position.y, z = o.z + d.z * t - position.z;
        return std::sqrt(x * x + y * y + z * z);
    }
};

// Every call of the test routine: (owner id, hit id, point).
struct RoutineCall {
    int32_t owner, hit;
    Vec3 point;
};
std::vector<RoutineCall> routineCalls;
void NoteHit(Actor* owner, Actor* hit, const Vec3& point, MagicCallback*) {
    routineCalls.push_back({owner ? owner->id : 0, hit ? hit->id : 0, point});
}

class MissileWorld : public game_world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        routineCalls.clear();
        BuildHitHandlerTables();
    }
    void TearDown() override { DestroyHitHandlerTables(); }

    Target* Put(const char* name, const Vec3& at, uint32_t side) {
        auto* actor = new Target(name);
        actor->position = at;
        actor->SetSide(side);
        location.dynamicObjects->Add(actor, true);
        return actor;
    }
    // A straight missile at 500 units per second that can hit sides A and B, launched as the
    // shooters do and added to the location; null when the launch failed (it is deleted).
    Missile* Shoot(const Vec3& from, const Vec3& to, DynamicObject* target, Actor* shooter, int16_t puncture = 0) {
        auto* missile = new Missile;
        missile->speedMin = missile->speedMax = 500.0f;
        missile->targetMask = kSideA | kSideB;
        missile->puncture = puncture;
        missile->location = &location;
        if (!missile->Launch(from, to, target, shooter)) {
            delete missile;
            return nullptr;
        }
        missile->location = nullptr;
        location.dynamicObjects->Add(missile, true);
        missile->damage = 10.0f;
        missile->SetHitCallback(&NoteHit, nullptr, false);
        return missile;
    }
    // Steps the flight at 50 frames a second until the missile is off or has no flight.
    static int Fly(Missile* missile, int steps = 200) {
        int taken = 0;
        while (missile->flight && missile->state != 3 && taken < steps) {
            missile->StepFlight();
            ++taken;
        }
        return taken;
    }

    ScopedValue<double> frameStep{frameTime, 0.02};
    ScopedValue<int> frames{frameCounter, 0};
};

TEST_F(MissileWorld, NeverHitsItsShooterAndStopsAtTheFirstHit) {
    Target* shooter = Put("shooter", {0.0f, 0.0f, 0.0f}, kSideA);
    Target* target = Put("target", {100.0f, 0.0f, 0.0f}, kSideB);
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, target, shooter);
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->ownerId, shooter->id);
    EXPECT_EQ(missile->targetId, target->id);
    Fly(missile);
    EXPECT_EQ(missile->state, 3) << "switched off";
    ASSERT_EQ(routineCalls.size(), 1u);
    EXPECT_EQ(routineCalls[0].owner, shooter->id);
    EXPECT_EQ(routineCalls[0].hit, target->id);
    EXPECT_LT(target->hitPoints, target->maxHitPoints);
    EXPECT_EQ(shooter->hitPoints, shooter->maxHitPoints);
    EXPECT_EQ(missile->excludedIds, (std::vector<int32_t>{shooter->id, target->id}));
    EXPECT_TRUE(std::is_sorted(missile->excluded.begin(), missile->excluded.end()));
}

// The frame's walk over the location's objects: the missile kills the hero, whose death removes
// its hologram (made after the missile, so walked after it) at once. The walk goes on past the
// deleted hologram, and the next frames run on what is left.
TEST_F(MissileWorld, AHeroKilledDuringTheFrameTakesItsHologramOutOfTheWalk) {
    Target* shooter = Put("shooter", {0.0f, 0.0f, 0.0f}, kSideB);
    Target* hero = Put("hero", {100.0f, 0.0f, 0.0f}, kSideA);
    hero->hitPoints = 1.0f;
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, hero, shooter);
    ASSERT_NE(missile, nullptr);
    auto* hologram = new Hologram;
    hologram->Setup(30.0f, 0.0f, 0.0f, FxAttachmentList{});
    hero->AddOwnedObject(hologram);
    ASSERT_TRUE(hologram->Place(hero, Vec3{100.0f, 0.0f, 40.0f}, "none"));
    const int32_t hologramId = hologram->id;
    ASSERT_GT(hologramId, missile->id);

    for (int frame = 0; frame < 30 && !hero->IsDead(); ++frame) location.dynamicObjects->Update();
    ASSERT_TRUE(hero->IsDead()) << "the missile killed the hero";
    EXPECT_EQ(location.dynamicObjects->FindById(hologramId), nullptr) << "its hologram went with it";
    for (int frame = 0; frame < 3; ++frame) location.dynamicObjects->Update();
    EXPECT_EQ(location.dynamicObjects->FindById(hero->id), hero);
}

// The missile's area damage as it stops short: the hero dies in it, and his hologram, which the area
// walk meets after him, goes with him at once. The walk passes it by.
TEST_F(MissileWorld, AHeroKilledByTheAreaDamageTakesItsHologramOutOfTheArea) {
    Target* hero = Put("hero", {110.0f, 0.0f, 30.0f}, kSideA);
    hero->hitPoints = 1.0f;
    auto* hologram = new Hologram;
    hologram->Setup(30.0f, 0.0f, 0.0f, FxAttachmentList{});
    hero->AddOwnedObject(hologram);
    // In the cell before the hero's: the area walk, last found first, meets it after him.
    ASSERT_TRUE(hologram->Place(hero, Vec3{-10.0f, 0.0f, 30.0f}, "none"));
    const int32_t hologramId = hologram->id;
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}, nullptr, nullptr);
    ASSERT_NE(missile, nullptr);
    missile->targetMask |= kSidePrivateHelper;  // aimed at the hero's party
    missile->maxLife = 0.2f;                    // 100 units at 500 per second
    missile->damageRange = 200.0f;
    Fly(missile);
    EXPECT_EQ(missile->state, 3);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(location.dynamicObjects->FindById(hologramId), nullptr) << "its hologram went with it";
}

// Three targets in a row: puncture n lets the missile pass n - 1 of them; 0 and 1 both stop at the
// first. A missile that is left flying runs out of its life and stops by itself.
TEST_F(MissileWorld, PunctureCountsTheHitsBeforeTheStop) {
    const struct {
        int16_t puncture;
        size_t hits;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.puncture);
        routineCalls.clear();
        Put("a", {100.0f, 0.0f, 0.0f}, kSideB);
        Put("b", {150.0f, 0.0f, 0.0f}, kSideB);
        Put("c", {200.0f, 0.0f, 0.0f}, kSideB);
        Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 0.0f}, nullptr, nullptr, c.puncture);
        ASSERT_NE(missile, nullptr);
        missile->maxLife = 1.0f;
        Fly(missile, 1000);
        EXPECT_EQ(routineCalls.size(), c.hits);
        EXPECT_EQ(missile->state, 3);
        for (const RoutineCall& call : routineCalls) EXPECT_EQ(call.owner, 0) << "launched without a shooter";
        location.dynamicObjects->Clear();
        location.dynamicObjects->SetGrid(4, 4);
    }
}

// A missile launched without a shooter keeps the definition's damage; with a miss on the ground the
// routine hears of no object, and the missile stops where it met the (sloping) ground.
TEST_F(MissileWorld, AMissOnTheGroundStopsTheMissile) {
    ASSERT_TRUE(ShapeTerrain(location, 8, 8, [](float x, float z) { return 0.1f * x - 0.05f * z; }));
    location.terrainRoot.UpdateBounds();
    location.dynamicObjects->SetGrid(4, 4);
    auto missile = std::make_unique<Missile>();
    EXPECT_EQ(missile->damage, 5.0f);
    Missile* shot = Shoot({10.0f, 50.0f, 13.0f}, {40.0f, -50.0f, 13.0f}, nullptr, nullptr, 3);
    ASSERT_NE(shot, nullptr);
    Fly(shot);
    EXPECT_EQ(shot->state, 3);
    ASSERT_EQ(routineCalls.size(), 1u);
    EXPECT_EQ(routineCalls[0].hit, 0);
    EXPECT_EQ(shot->puncture, 0) << "a miss ends the puncture";
    EXPECT_NEAR(shot->position.y, 0.0f, 10.0f) << "where it met the ground";
}

// Past maxLife the missile stops without hitting anything, and its area damage reaches what stands
// near the stop point: an object in the radius is hurt, one beyond it is not.
TEST_F(MissileWorld, AMaxLifeStopAppliesTheAreaDamage) {
    Target* near = Put("near", {110.0f, 0.0f, 30.0f}, kSideB);
    Target* far = Put("far", {110.0f, 0.0f, 140.0f}, kSideB);
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}, nullptr, nullptr);
    ASSERT_NE(missile, nullptr);
    missile->maxLife = 0.2f;  // 100 units at 500 per second
    missile->damageRange = 60.0f;
    Fly(missile);
    EXPECT_EQ(missile->state, 3);
    EXPECT_TRUE(routineCalls.empty());
    EXPECT_LT(near->hitPoints, near->maxHitPoints);
    EXPECT_EQ(far->hitPoints, far->maxHitPoints);
}

// A hit that stops the missile in the very step its life runs out stops it once: a bystander takes
// the area damage once, as when the life has time left.
TEST_F(MissileWorld, AStopInTheStepTheLifeRunsOutHappensOnce) {
    float loss[2] = {0.0f, 0.0f};
    float hitTime = 0.0f;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "life to spare" : "life out in the hit's step");
        Put("target", {100.0f, 0.0f, 0.0f}, kSideB);
        Target* bystander = Put("bystander", {100.0f, 0.0f, 25.0f}, kSideB);
        Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 0.0f}, nullptr, nullptr);
        ASSERT_NE(missile, nullptr);
        missile->damageRange = 60.0f;
        missile->maxLife = run == 0 ? 10.0f : hitTime - 0.01f;
        Fly(missile);
        ASSERT_EQ(missile->state, 3);
        ASSERT_EQ(routineCalls.size(), 1u) << "stopped by the hit";
        if (run == 0) {
            ASSERT_NE(missile->flight, nullptr);
            hitTime = missile->flight->time;
        } else {
            EXPECT_EQ(missile->flight, nullptr) << "the life ran out in that step: the flight ended";
        }
        loss[run] = bystander->maxHitPoints - bystander->hitPoints;
        routineCalls.clear();
        location.dynamicObjects->Clear();
        location.dynamicObjects->SetGrid(4, 4);
    }
    EXPECT_GT(loss[0], 0.0f);
    EXPECT_EQ(loss[1], loss[0]);
}

// A straight missile flies on past its target point until its life is over.
TEST_F(MissileWorld, AStraightMissileFliesPastItsTargetPoint) {
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, nullptr, nullptr);
    ASSERT_NE(missile, nullptr);
    missile->maxLife = 0.5f;
    Fly(missile);
    EXPECT_EQ(missile->state, 3);
    EXPECT_GT(missile->position.x, 200.0f);
}

// No thrown path reaches a point straight above the start: the launch answers false and the caller
// discards the missile, which would otherwise sit at its start for ever.
TEST_F(MissileWorld, ALaunchWithoutAFlightAnswersFalse) {
    Missile missile;
    missile.location = &location;
    missile.launchAngle = 30.0f;
    EXPECT_FALSE(missile.Launch({0.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, nullptr, nullptr));
    EXPECT_EQ(missile.flight, nullptr);
    missile.speedMin = missile.speedMax = 0.0f;
    missile.launchAngle = 0.0f;
    EXPECT_FALSE(missile.Launch({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, nullptr, nullptr));
    missile.speedMin = missile.speedMax = 80.0f;
    EXPECT_TRUE(missile.Launch({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, nullptr, nullptr));
    missile.location = nullptr;
}

// Before a streak missile has moved, the swept stretch is its start point: what stands there is
// hurt at the first step (damage x frame time), and again at every later step.
TEST_F(MissileWorld, AStreakHurtsWhatIsNearItsStartBeforeItMoves) {
    Target* target = Put("target", {0.0f, 0.0f, 5.0f}, kSideB);
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 0.0f}, nullptr, nullptr);
    ASSERT_NE(missile, nullptr);
    missile->streakLength = 40.0f;
    missile->streakRadius = 10.0f;
    missile->damage = 100.0f;
    ASSERT_EQ(missile->flight->position.x, 0.0f);
    EXPECT_TRUE(missile->FollowFlight());
    const float first = target->hitPoints;
    EXPECT_LT(first, target->maxHitPoints);
    ASSERT_EQ(routineCalls.size(), 1u);
    EXPECT_EQ(routineCalls[0].hit, target->id);
    missile->StepFlight();
    EXPECT_LT(target->hitPoints, first) << "a streak excludes nothing";
    EXPECT_TRUE(missile->excluded.empty());
}

// A streak burns two at the same step: the first it reaches dies, and its death deletes the other,
// which it owns (as a hero's death deletes his hologram, which a streak never meets: it has no body),
// at once. The burn passes the deleted one by.
TEST_F(MissileWorld, AStreakPassesOverOneThatADeathAmongItsVictimsDeleted) {
    Target* owner = Put("owner", {0.0f, 0.0f, 5.0f}, kSideB);
    owner->hitPoints = 1.0f;
    auto* owned = new Target("owned");
    owned->position = {0.0f, 0.0f, -5.0f};
    owner->AddOwnedObject(owned);  // after the owner in their cell: the burn, last found first, reaches the owner first
    const int32_t ownedId = owned->id;
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 0.0f}, nullptr, nullptr);
    ASSERT_NE(missile, nullptr);
    missile->targetMask |= kSidePrivateHelper;
    missile->streakLength = 40.0f;
    missile->streakRadius = 10.0f;
    missile->damage = 1000.0f;
    EXPECT_TRUE(missile->FollowFlight());
    EXPECT_TRUE(owner->IsDead());
    EXPECT_EQ(location.dynamicObjects->FindById(ownedId), nullptr) << "the owned one went with its owner";
    EXPECT_EQ(routineCalls.size(), 1u) << "the deleted one is neither burnt nor told";
}

TEST(MissileAttackValue, FallsWithTheDistanceAndNeverBelowTwenty) {
    const struct {
        bool spell;
        float attack, factor, distance, expected;
    } cases[] = {
        {false, 100.0f, 1.0f, 0.0f, 100.0f},
        {false, 100.0f, 1.0f, 100.0f, 100.0f - (100.0f * 0.14f + 10000.0f * 0.0007f)},
        {false, 100.0f, 2.0f, 100.0f, 100.0f - 2.0f * (100.0f * 0.14f + 10000.0f * 0.0007f)},
        {false, 100.0f, 1.0f, 400.0f, 20.0f},
        {true, 100.0f, 5.0f, 200.0f, 100.0f - 40000.0f * 0.00035f},
        {true, 30.0f, 1.0f, 200.0f, 20.0f},
        {false, 0.0f, 1.0f, 0.0f, 20.0f},
    };
    for (const auto& c : cases) {
        Missile missile;
        missile.spellMissile = c.spell ? 1 : 0;
        missile.attackValue = c.attack;
        missile.distFactor = c.factor;
        EXPECT_NEAR(missile.AttackValueAt(c.distance), c.expected, 1e-3f) << c.spell << " at " << c.distance;
    }
}

// A shot takes its distance factor from the shooter's weapon; a negative one counts as none, or the
// attack value would grow with the distance. A spell missile keeps its own.
TEST_F(MissileWorld, ALaunchTakesTheWeaponsDistanceFactorNeverBelowZero) {
    const struct {
        float weaponFactor;
        bool spell;
        float expected;
    } cases[] = {{0.5f, false, 0.5f}, {-2.0f, false, 0.0f}, {0.5f, true, 1.0f}};
    for (const auto& c : cases) {
        Target* shooter = Put("shooter", {0.0f, 0.0f, 0.0f}, kSideA);
        auto* weapon = new Weapon;
        weapon->distFactor = c.weaponFactor;
        shooter->AddNaturalWeapon(weapon);
        ASSERT_EQ(shooter->wieldedWeapon, weapon);
        Missile missile;
        missile.spellMissile = c.spell ? 1 : 0;
        missile.location = &location;
        ASSERT_TRUE(missile.Launch({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, nullptr, shooter));
        EXPECT_EQ(missile.distFactor, c.expected) << c.weaponFactor << (c.spell ? " spell" : "");
        EXPECT_LE(missile.AttackValueAt(300.0f), missile.AttackValueAt(0.0f)) << "never more for a longer flight";
    }
}

// Saved and loaded, the missile keeps its values and its exclusions: the shooter and the object
// already hit are found again by id and stay excluded, in sorted order.
TEST_F(MissileWorld, SaveAndLoadKeepTheValuesAndTheExclusions) {
    Target* shooter = Put("shooter", {0.0f, 0.0f, 0.0f}, kSideA);
    Target* first = Put("first", {100.0f, 0.0f, 0.0f}, kSideB);
    Put("second", {300.0f, 0.0f, 0.0f}, kSideB);
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {400.0f, 0.0f, 0.0f}, nullptr, shooter, 3);
    ASSERT_NE(missile, nullptr);
    missile->launchAngle = 25.0f;
    missile->farLaunchAngle = 40.0f;
    missile->damageRange = 30.0f;
    missile->damageKind = 0x84;
    missile->spellMissile = 1;
    missile->skillCount = 2;
    missile->skillIds[0] = 7;
    missile->skillIds[1] = 9;
    missile->SetHitCallback(&OnMagicMissileHit, nullptr, false);
    while (missile->excludedIds.size() < 2 && missile->state != 3) missile->StepFlight();
    ASSERT_EQ(missile->excludedIds, (std::vector<int32_t>{shooter->id, first->id}));

    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    missile->SaveState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    auto loaded = std::make_unique<Missile>();
    loaded->location = &location;
    ChunkReader reader(saved.get());
    loaded->LoadState(reader);
    loaded->AfterLoad();
    EXPECT_EQ(loaded->segmentStart.x, missile->segmentStart.x);
    EXPECT_EQ(loaded->launchAngle, 25.0f);
    EXPECT_EQ(loaded->farLaunchAngle, 40.0f);
    EXPECT_EQ(loaded->speedMin, 500.0f);
    EXPECT_EQ(loaded->damageRange, 30.0f);
    EXPECT_EQ(loaded->ownerId, shooter->id);
    EXPECT_EQ(loaded->targetMask, missile->targetMask);
    EXPECT_EQ(loaded->damage, missile->damage);
    EXPECT_EQ(loaded->damageKind, 0x84u);
    EXPECT_EQ(loaded->spellMissile, 1);
    EXPECT_EQ(loaded->puncture, missile->puncture);
    EXPECT_EQ(loaded->skillCount, 2);
    EXPECT_EQ(loaded->skillIds[1], 9);
    EXPECT_EQ(loaded->hitCallback, &OnMagicMissileHit) << "found again by its name";
    EXPECT_EQ(loaded->excludedIds, missile->excludedIds);
    EXPECT_TRUE(loaded->IsExcluded(shooter));
    EXPECT_TRUE(loaded->IsExcluded(first));
    EXPECT_TRUE(std::is_sorted(loaded->excluded.begin(), loaded->excluded.end()));
    loaded->location = nullptr;

    // A routine without a name is not saved; outside a location only the object's own chunks are.
    missile->SetHitCallback(&NoteHit, nullptr, false);
    Missile outside;
    TestChunkWriter second;
    second.BeginList("obj", 0);
    missile->SaveState(second);
    outside.SaveState(second);
    second.EndList(false);
    ChunkTree both = second.Take();
    int missileChunks = 0;
    for (uint32_t i = 0; i < both->count; ++i) {
        EXPECT_NE(both->Child(i)->tag, MakeTag("mhcb"));
        if (both->Child(i)->tag == MakeTag("posO")) ++missileChunks;
    }
    EXPECT_EQ(missileChunks, 1) << "only the missile in the location writes its own chunks";
}

// Each clone starts from the definition: no owner, damage values, exclusions or routine.
TEST_F(MissileWorld, ACloneCopiesTheDefinitionOnly) {
    Target* shooter = Put("shooter", {0.0f, 0.0f, 0.0f}, kSideA);
    Missile* missile = Shoot({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, nullptr, shooter, 2);
    ASSERT_NE(missile, nullptr);
    missile->maxLife = 3.0f;
    missile->layerName = "blue";
    missile->streakLength = 12.0f;
    std::unique_ptr<Missile> clone(AsMissile(missile->Clone()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->maxLife, 3.0f);
    EXPECT_EQ(clone->layerName, "blue");
    EXPECT_EQ(clone->streakLength, 12.0f);
    EXPECT_EQ(clone->puncture, 2);
    EXPECT_EQ(clone->speedMin, 500.0f);
    EXPECT_EQ(clone->ownerId, 0);
    EXPECT_EQ(clone->damage, 5.0f);
    EXPECT_TRUE(clone->excluded.empty());
    EXPECT_EQ(clone->hitCallback, nullptr);
    EXPECT_NE(clone->kindMask & kKindMissileBit, 0u);
    EXPECT_EQ(clone->castsShadow, 0);
}

// Effects start only while the missile was seen in this pass, each scaled by its effect scale: a hit
// starts fxHit, a miss on the ground fxMiss and fxGround; an unseen missile starts none.
class MissileEffects : public MissileWorld {
protected:
    void SetUp() override {
        MissileWorld::SetUp();
        RegisterMagicKinds();
        folder.Write("data/fx/puff.fx", "(dyn (life 1))\n");
        folder.Write("data/items/missiles/fx.missile",
                     "(speed 500)\n(fxHit [data\\fx\\puff.fx])\n(fxMiss [data\\fx\\puff.fx])\n"
                     "(fxGround [data\\fx\\puff.fx] [data\\fx\\puff.fx])\n");
    }
    void TearDown() override {
        location.dynamicObjects->Clear();
        location.effects->instances.clear();
        PrototypeCache::ClearAll();
        MissileWorld::TearDown();
    }
    // The definition's missile launched without a shooter at side B, seen in this pass or not.
    Missile* ShootFx(const Vec3& from, const Vec3& to, bool seen) {
        Missile* missile =
            AsMissile(DynamicObjectManager::CreateByName("data\\items\\missiles\\fx.missile", 4, "MISSILE"));
        if (!missile) return nullptr;
        missile->targetMask = kSideB;
        missile->fxScale = 1.5f;
        missile->location = &location;
        if (!missile->Launch(from, to, nullptr, nullptr)) return nullptr;
        missile->location = nullptr;
        location.dynamicObjects->Add(missile, true);
        missile->frameStamp = location.frameNumber;
        missile->visibleInPass[0] = missile->visibleInPass[1] = seen ? 1 : 0;
        return missile;
    }
    DataFolder folder;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
};

TEST_F(MissileEffects, StartOnlyWhileSeenAndScaled) {
    Put("target", {100.0f, 0.0f, 0.0f}, kSideB);
    const struct {
        bool seen;
        size_t effects;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        location.effects->instances.clear();
        Missile* missile = ShootFx({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, c.seen);
        ASSERT_NE(missile, nullptr);
        Fly(missile);
        EXPECT_EQ(missile->state, 3);
        ASSERT_EQ(location.effects->instances.size(), c.effects) << c.seen;
        for (const auto& instance : location.effects->instances)
            EXPECT_EQ(instance->effect->ModifierValue(1), 1.5f) << "the effect scale as modifier 2";
    }
}

TEST_F(MissileEffects, AMissOnTheGroundStartsTheMissAndGroundEffects) {
    ASSERT_TRUE(ShapeTerrain(location, 8, 8, [](float x, float z) { return 0.1f * x - 0.05f * z; }));
    location.terrainRoot.UpdateBounds();
    location.dynamicObjects->SetGrid(4, 4);
    Missile* missile = ShootFx({10.0f, 50.0f, 13.0f}, {40.0f, -50.0f, 13.0f}, true);
    ASSERT_NE(missile, nullptr);
    Fly(missile);
    EXPECT_EQ(missile->state, 3);
    EXPECT_EQ(location.effects->instances.size(), 3u);
}

class MissileDefinition : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterMagicKinds(); }
    void TearDown() override { PrototypeCache::ClearAll(); }
    std::unique_ptr<Missile> Make(const std::string& text) {
        const std::string name = "t" + std::to_string(++count) + ".missile";
        folder.Write("data/items/missiles/" + name, text);
        const std::string game = "data\\items\\missiles\\" + name;
        return std::unique_ptr<Missile>(AsMissile(DynamicObjectManager::CreateByName(game.c_str(), 4, "MISSILE")));
    }
    DataFolder folder;
    int count = 0;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
};

TEST_F(MissileDefinition, KeysFillTheFields) {
    const struct {
        const char* text;
        float launch, far, speedMin, speedMax;
    } angles[] = {
        {"(ang)", 25.0f, 25.0f, 100.0f, 100.0f},
        {"(ang 30)", 30.0f, 30.0f, 100.0f, 100.0f},
        {"(ang 30 45)\n(speed 50)", 30.0f, 45.0f, 50.0f, 50.0f},
        {"(ang (x) 10)\n(speed 50 80)", 0.0f, 10.0f, 50.0f, 80.0f},
    };
    for (const auto& c : angles) {
        auto missile = Make(c.text);
        ASSERT_NE(missile, nullptr) << c.text;
        EXPECT_EQ(missile->launchAngle, c.launch) << c.text;
        EXPECT_EQ(missile->farLaunchAngle, c.far) << c.text;
        EXPECT_EQ(missile->speedMin, c.speedMin) << c.text;
        EXPECT_EQ(missile->speedMax, c.speedMax) << c.text;
    }
    auto missile = Make(
        "(maxDist 700)\n(maxLife 2.5)\n(damageRange 40)\n(streak 30 12 1)\n(layer burn 1.5)\n(puncture 3)\n"
        "(visOnWeapon 2)\n(targetType HERO ENEMY)\n");
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->maxDist, 700.0f);
    EXPECT_EQ(missile->maxLife, 2.5f);
    EXPECT_EQ(missile->damageRange, 40.0f);
    EXPECT_EQ(missile->streakLength, 30.0f);
    EXPECT_EQ(missile->streakRadius, 12.0f);
    EXPECT_EQ(missile->streakStops, 1);
    EXPECT_EQ(missile->layerName, "burn");
    EXPECT_EQ(missile->layerTime, 1.5f);
    EXPECT_EQ(missile->puncture, 3);
    EXPECT_EQ(missile->visOnWeapon, 2);
    EXPECT_EQ(missile->targetMask, static_cast<uint32_t>(kSideHero | kSideEnemyGroup));
    EXPECT_EQ(missile->chuckBone, nullptr) << "no model";

    // A bone named before any model stays none, and the log names the file and the line.
    LogCapture log;
    auto early = Make("(speed 10)\n(handChuck grip_0)\n");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->handChuckBone, nullptr);
    EXPECT_NE(LogCapture::Text().find("t6.missile, line 2"), std::string::npos) << LogCapture::Text();
    EXPECT_NE(LogCapture::Text().find("handChuck"), std::string::npos) << LogCapture::Text();
}

}  // namespace
