#pragma once
// A small world for the magic and item tests: a location with a flat navigation grid and actors
// placed by hand. Actors, having no AI of their own, are hostile to every other side; they note the
// animations they are asked to play and may lack some of them; a test-only magic kind answers what
// the test sets and notes its calls. The first PlaceNavQuad lays the location's terrain grid anew,
// which drops the actors added before it: hold ids, not pointers, across it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"
#include "support/nav_quads.h"
#include "world/location/location.h"

namespace game_world {

class WorldActor : public Actor {
public:
    explicit WorldActor(const char* name) { ownName = name; }
    bool PlayAction(const char* name, float, float, float speed, uint32_t, uint32_t) override {
        played.push_back(std::string(name) + (missing.count(name) ? " (missing)" : ""));
        playSpeed = speed;
        return !missing.count(name);
    }

    std::vector<std::string> played;
    std::set<std::string> missing;  // animations the model lacks
    float playSpeed = 0.0f;
};

// An actor whose body is an upright cylinder around its position: a missile's or a swing's stretch
// meets it where it passes within radius (measured across the ground).
class UprightTarget : public WorldActor {
public:
    explicit UprightTarget(const char* name, float radius_ = 10.0f) : WorldActor(name), radius(radius_) {}
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool, int) override {
        const float dx = to.x - from.x, dz = to.z - from.z;
        const float length2 = dx * dx + dz * dz;
        float t = length2 > 0.0f ? ((position.x - from.x) * dx + (position.z - from.z) * dz) / length2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const Vec3 at{from.x + dx * t, from.y + (to.y - from.y) * t, from.z + dz * t};
        if ((at.x - position.x) * (at.x - position.x) + (at.z - position.z) * (at.z - position.z) > radius * radius)
            return 0;
        const float d2 = (at.x - from.x) * (at.x - from.x) + (at.z - from.z) * (at.z - from.z);
        if (squaredDistance && d2 >= *squaredDistance) return 0;
        if (squaredDistance) *squaredDistance = d2;
        hit = at;
        return 1;
    }

    float radius;
};

// The same body, also measured by the segment tests of missiles in flight (their distance to the
// actor's position).
class UprightSegmentTarget : public UprightTarget {
public:
    using UprightTarget::UprightTarget;
    float SegmentDistance(const Segment& segment) override {
        const Vec3& o = segment.origin;
        const Vec3& d = segment.direction;
        const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
        float t = length2 > 0.0f
                      ? ((position.x - o.x) * d.x + (position.y - o.y) * d.y + (position.z - o.z) * d.z) / length2
                      : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float x = o.x + d.x * t - position.x, y = o.y + d.y * t - position.y, z = o.z + d.z * t - position.z;
        return std::sqrt(x * x + y * y + z * z);
    }
};

// Answers the set results and notes each call as "cast", "castPath", "execute", "executePath".
class TestKind : public MagicEffect {
public:
    uint8_t Cast(Actor*, GameObject* target, const Vec3* point) override {
        calls.push_back("cast");
        castTarget = target;
        if (point) castPoint = *point;
        return answer;
    }
    uint8_t CastOnPath(Actor*, const SpellPath*) override {
        calls.push_back("castPath");
        return answer;
    }
    bool Execute(Actor*, GameObject* target, const Vec3*) override {
        calls.push_back("execute");
        executeTarget = target;
        return acts;
    }
    bool ExecuteOnPath(Actor*, std::unique_ptr<SpellPath>& path) override {
        calls.push_back("executePath");
        if (acts && keepsPath) kept = std::move(path);
        return acts;
    }
    void TuneEffects(int listIndex, Effect*) override { tuned.push_back(listIndex); }

    uint8_t answer = kCastDone;
    bool acts = true, keepsPath = false;
    std::vector<std::string> calls;
    std::vector<int> tuned;
    GameObject* castTarget = nullptr;
    GameObject* executeTarget = nullptr;
    Vec3 castPoint = {0.0f, 0.0f, 0.0f};
    std::unique_ptr<SpellPath> kept;
};

// A spell of the test kind, with the target kind and range given.
inline std::unique_ptr<Spell> TestSpell(uint8_t targetKind, float range, TestKind** kind) {
    auto spell = std::make_unique<Spell>();
    auto effect = std::make_unique<TestKind>();
    effect->spell = spell.get();
    if (kind) *kind = effect.get();
    spell->effect = std::move(effect);
    spell->form = kSpellForm;
    spell->targetKind = targetKind;
    spell->range = range;
    return spell;
}

class GameWorld : public testing::Test {
public:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override { location.dynamicObjects->SetGrid(4, 4); }

    // An actor at the point on the side, registered in the location.
    WorldActor* Add(const char* name, const Vec3& at, uint32_t side) {
        auto* actor = new WorldActor(name);
        actor->position = at;
        actor->SetSide(side);
        location.dynamicObjects->Add(actor, true);
        actor->PlayIdle(0.0f, false);
        return actor;
    }

    Location location;
};

}  // namespace game_world
