#pragma once
// Two actors in a location, without ground unless a test lays walkable quads: fighters whose animations are timed clips kept by the
// fixture (an "attack" clip sends one hit event half way and ends after attackLength seconds), with
// their weapons made in code, and a fixed random table in place of the runtime generator.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "models/skeletal/model_animation.h"
#include "world/location/location.h"

namespace duel_test {

// Frames of 1/16 s add up exactly.
constexpr double kFrame = 0.0625;

class Fighter : public Actor {
public:
    explicit Fighter(const char* name) { ownName = name; }
    using Actor::Update;
    bool PlayAction(const char* name, float, float, float, uint32_t, uint32_t) override {
        const std::string clip = name;
        Note("play " + clip);
        playing = clip;
        clipTime = 0.0f;
        // Idle and the rest loop; "attack" and "die" run once.
        clipLength = clip == "attack" ? attackLength : clip == "die" ? 0.25f : -1.0f;
        return true;
    }
    float GetHeight() override { return height; }
    // Written down only: the item stays where it lies.
    bool TakeItem(Item* item, bool) override {
        Note("take " + item->ownName);
        return true;
    }
    void Update(bool full) override {
        Actor::Update(full);
        if (clipLength < 0.0f) return;
        const float before = clipTime;
        clipTime += static_cast<float>(frameTime);
        const float hitAt = 0.5f * clipLength;
        if (playing == "attack" && before < hitAt && clipTime >= hitAt) {
            AttackEventData hit;
            hit.recoilKind = hitRecoilKind;
            OnModelEvent(kEventAttack, &hit, nullptr, 0);
        }
        if (clipTime >= clipLength) {
            clipLength = -1.0f;
            // As the frame does: the dead choose nothing.
            if (!(actionState & (kActionDying | kActionDead))) NextAction();
        }
    }
    using Actor::TakeDamage;
    // Notes the amount each hit brings, before the pipeline works on it.
    float TakeDamage(const DamageHit& hit) override {
        char line[64];
        std::snprintf(line, sizeof line, "hurt %.2f", hit.amount);
        Note(line);
        return Actor::TakeDamage(hit);
    }
    void Note(const std::string& line) {
        if (trace) trace->push_back(std::to_string(*frame) + " " + ownName + " " + line);
    }

    float height = 50.0f;
    float attackLength = 0.5f;
    uint8_t hitRecoilKind = 0;  // the recoil kind its hits ask for
    std::string playing;
    float clipTime = 0.0f, clipLength = -1.0f;
    std::vector<std::string>* trace = nullptr;
    const int* frame = nullptr;
};

// A weapon of the given attack mode with its distances (close range, attack distance, reach) and
// damage range.
inline Weapon* MakeWeapon(uint32_t flags, float close, float attack, float reach, float low, float high) {
    auto* weapon = new Weapon;
    weapon->attackFlags = flags;
    weapon->attackDistance = close;
    weapon->reach = attack;
    weapon->hitRange = reach;
    weapon->valueRange = {low, high};
    return weapon;
}

class DuelTest : public testing::Test {
public:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        frameTime = kFrame;
        location.dynamicObjects->SetGrid(4, 4);
        std::swap(kept.values, randomTable.values);
        std::swap(kept.count, randomTable.count);
        std::swap(kept.cursor, randomTable.cursor);
    }
    void TearDown() override {
        frameTime = 0.0;
        std::swap(kept.values, randomTable.values);
        std::swap(kept.count, randomTable.count);
        std::swap(kept.cursor, randomTable.cursor);
    }
    // Replays the values from the first.
    static void UseTable(std::vector<float> values) {
        randomTable.values = std::move(values);
        randomTable.count = static_cast<int32_t>(randomTable.values.size());
        randomTable.cursor = -1;
    }
    // A fighter at the point, registered and drawn, holding the weapon (none: unarmed).
    Fighter* Add(const char* name, const Vec3& at, Weapon* weapon, uint32_t side) {
        auto* fighter = new Fighter(name);
        fighter->position = at;
        fighter->SetSide(side);
        fighter->hitPoints = fighter->maxHitPoints = 60.0f;
        fighter->trace = &trace;
        fighter->frame = &frame;
        if (weapon) fighter->AddNaturalWeapon(weapon);
        location.dynamicObjects->Add(fighter, true);
        location.dynamicObjects->passLists[0].push_back(fighter);
        fighter->PlayIdle(0.0f, false);
        return fighter;
    }
    // Walkable quads drawn as text (route_test::RouteMap) under the location.
    void Ground(const std::vector<std::string>& rows) {
        ground = std::make_unique<route_test::RouteMap>(location, rows);
    }
    // The fighter standing on the ground at the centre of the named quad.
    void Stand(Fighter* fighter, char quad) {
        fighter->EnsureWalker();
        fighter->PlaceAt(nullptr, ground->A(quad), ground->Centre(quad));
    }
    // One frame of the location's objects.
    void Step() {
        location.dynamicObjects->Update();
        ++frame;
    }

    Location location;
    std::unique_ptr<route_test::RouteMap> ground;  // after the location: it writes the location's map
    std::vector<std::string> trace;
    int frame = 0;
    RandomTable kept;
};

}  // namespace duel_test
