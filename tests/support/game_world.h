#pragma once
// A small world for the magic and item tests: a location with a flat navigation grid and actors
// placed by hand. Actors are hostile to every other side, note the animations they are asked to
// play and may lack some of them; a test-only magic kind answers what the test sets and notes its
// calls. The first PlaceNavQuad lays the location's terrain grid anew, which drops the actors
// added before it: hold ids, not pointers, across it.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "characters/actor.h"
#include "foundation/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "magic/magic_effect.h"
#include "magic/spell.h"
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
    bool IsHostileTo(Actor* other) override { return other && other->GetSide() != GetSide(); }

    std::vector<std::string> played;
    std::set<std::string> missing;  // animations the model lacks
    float playSpeed = 0.0f;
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
