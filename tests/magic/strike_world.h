#pragma once
// The world of the striking magic kinds' tests: a hero caster and creatures that note the damage
// they take and the walks away they are ordered, each with an AI controller whose off time the
// kinds set. Spells are loaded from definition text; effect files are small glows written into a
// data folder of the test.

#include <memory>
#include <string>
#include <vector>

#include "characters/ai/ai_controller.h"
#include "characters/objects/object_side.h"
#include "fx/core/effect_list.h"
#include "items/weapon.h"
#include "magic/spells/spell.h"
#include "support/data_folder.h"
#include "support/game_world.h"
#include "support/random_table_aside.h"

namespace strike_world {

constexpr uint32_t kHeroSide = kSideHero, kEnemySide = kSideEnemy0;

// Points compare whole: the kinds copy them, they compute none.
inline testing::AssertionResult SamePoint(const Vec3& a, const Vec3& b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class Creature : public game_world::WorldActor {
public:
    struct Hit {
        float amount;
        Vec3 from;
        uint32_t kindBits;
    };
    struct Walk {
        Vec3 from;
        float distance, detour;
    };

    explicit Creature(const char* name) : WorldActor(name) {
        ai.actor = this;
        aiController = &ai;
    }
    ~Creature() override { aiController = nullptr; }

    float TakeDamage(float amount, const Vec3& from, DynamicObject*, uint32_t kindBits, int32_t, int32_t) override {
        hits.push_back({amount, from, kindBits});
        return amount;
    }
    bool WalkAwayFrom(const Vec3& from, float distance, float detour, int, int) override {
        walks.push_back({from, distance, detour});
        return true;
    }

    AiController ai;
    std::vector<Hit> hits;
    std::vector<Walk> walks;
};

class StrikeWorld : public game_world::GameWorld {
public:
    void SetUp() override {
        GameWorld::SetUp();
        // Every random draw gives the middle of its range.
        randomTable.values = {0.5f};
        randomTable.count = 1;
        randomTable.cursor = 0;
        data.Write("data/fx/t/flash.glow", "(size 4)\n");
        data.Write("data/fx/t/bolt.shot2", "(size 2)\n(sectorSize 5)\n(life 1)\n");
        data.Write("data/fx/t/mark.glow", "(size 3)\n");
    }

    // A creature registered at the point on the side.
    Creature* AddCreature(const char* name, const Vec3& at, uint32_t side = kEnemySide) {
        auto* creature = new Creature(name);
        creature->position = at;
        creature->SetSide(side);
        location.dynamicObjects->Add(creature, true);
        creature->PlayIdle(0.0f, false);
        return creature;
    }

    // The spell of the definition text and its kind, which must be of the class asked for.
    template <class Kind>
    Kind* LoadSpell(const std::string& text) {
        data.Write("data/magic/test.spell", text);
        spell.reset(Spell::CreateFromFile("data\\magic\\test.spell"));
        if (!spell) return nullptr;
        return dynamic_cast<Kind*>(spell->effect.get());
    }

    // A magic weapon in the caster's hand adding the percent to fire damage.
    void GiveFireBonus(Actor* caster, int16_t percent) {
        auto* weapon = new Weapon;
        weapon->typeMask = 0x800000;
        weapon->properties[kAttrAddDamageFire] = percent;
        caster->AddNaturalWeapon(weapon);
        caster->wieldedWeapon = weapon;
    }

    size_t RunningEffects() const { return location.effects->instances.size(); }

    RandomTableAside randomAside;
    DataFolder data;
    std::unique_ptr<Spell> spell;
};

}  // namespace strike_world
