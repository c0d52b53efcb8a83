// A hero shooting arrows from a bow read from its definition, through the actor's attack: each
// strike clones the bow's arrow, launches it from the fire point and adds it to the location, where
// it flies to the enemy and hurts it; the magazine counts the shots. The hero's skills change the
// arrow before it is placed; an instant shot's fight value falls off with its distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "characters/companions/hero.h"
#include "characters/objects/object_side.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "items/weapon.h"
#include "level/dynamic_object_factory.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/skills/attack_skills.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"
#include "support/data_folder.h"
#include "support/game_world.h"
#include "support/scoped_value.h"

namespace {

class ShootingWorld : public game_world::GameWorld {
protected:
    static void SetUpTestSuite() {
        GameWorld::SetUpTestSuite();
        RegisterItemKinds();
        RegisterMagicKinds();
    }
    void SetUp() override {
        GameWorld::SetUp();
        BuildHitHandlerTables();
        data.Write("data/items/missiles/arrow.missile", "(name arrow)\n(speed 500)\n(maxLife 3)\n");
        data.Write("data/items/weapons/bow.weapon",
                   "(name bow)\n(itemType WEAPON_SHOT_THROW_BOW)\n(animCode bow)\n"
                   "(missile data\\items\\missiles\\arrow.missile)\n(range 300 400 450)\n(property 8 8)\n"
                   "(bullets 2)\n");
    }
    void TearDown() override {
        PrototypeCache::ClearAll();
        DestroyHitHandlerTables();
    }
    std::vector<Missile*> Missiles() const {
        std::vector<Missile*> out;
        for (DynamicObject* object : location.dynamicObjects->objects)
            if (Missile* missile = AsMissile(object); missile && missile->state != 3) out.push_back(missile);
        return out;
    }

    // An enemy the shots can hit, placed in the location.
    game_world::UprightSegmentTarget* AddEnemy(const Vec3& at, float hitPoints) {
        auto* enemy = new game_world::UprightSegmentTarget("enemy");
        enemy->position = at;
        enemy->SetSide(kSideEnemy0);
        enemy->hitPoints = enemy->maxHitPoints = hitPoints;
        location.dynamicObjects->Add(enemy, true);
        return enemy;
    }

    DataFolder data;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    ScopedValue<double> frameStep{frameTime, 0.02};
};

TEST_F(ShootingWorld, TheHerosBowShootsArrowsThatHitTheEnemy) {
    DynamicObject* made = DynamicObjectManager::CreateByName("data\\items\\weapons\\bow.weapon", 0, nullptr);
    Weapon* bow = AsWeapon(made);
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(bow->missile, nullptr);
    EXPECT_EQ(bow->attackFlags, Weapon::kRanged);

    auto* hero = Add("hero", {0.0f, 0.0f, 0.0f}, kSideHero);
    hero->AddNaturalWeapon(bow);
    auto* enemy = AddEnemy({200.0f, 0.0f, 0.0f}, 100.0f);
    location.hero = hero;

    for (int shot = 1; shot <= 2; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(hero->Attack(enemy, false, false)) << "the enemy stands within the bow's reach";
        ASSERT_TRUE(hero->StrikeHit(0, 0.0f, 0));
        EXPECT_EQ(bow->bulletsLeft, 2 - shot);
        const std::vector<Missile*> flying = Missiles();
        ASSERT_EQ(flying.size(), 1u) << "the prototype stays with the bow; its clone flies";
        Missile* arrow = flying[0];
        EXPECT_NE(arrow, bow->missile.get());
        EXPECT_EQ(arrow->ownerId, hero->id);
        const float before = enemy->hitPoints;
        for (int step = 0; step < 100 && arrow->flight && arrow->state != 3; ++step) arrow->StepFlight();
        EXPECT_EQ(arrow->state, 3) << "the arrow stops at its hit";
        EXPECT_LT(enemy->hitPoints, before);
        hero->order = {};
        hero->actionState = Actor::kActionIdle;
    }
    EXPECT_TRUE(bow->IsEmpty());
}

// An instant shot carries the shooter's level and fight OFF, and the weapon's distance factor lets
// the OFF fall off over the distance to the shooter before it meets the victim's DEF: OFF 50 against
// DEF 50 becomes 29 at a distance of 100 and no less than 20 at 200, so the weapon's 10 arrive as 5.8
// and 4.
TEST_F(ShootingWorld, AShotsFightValueFallsOffWithTheDistance) {
    ScopedValue<uint8_t> difficulty{gameDifficulty, 2};
    struct Case {
        const char* what;
        float distFactor, distance;
        int32_t shooterLevel;
        float damage;
    };
    const Case cases[] = {
        {"no distance factor", 0.0f, 100.0f, 1, 10.0f},
        {"factor 1 at 100", 1.0f, 100.0f, 1, 5.8f},
        {"factor 1 at 200: the floor of 20", 1.0f, 200.0f, 1, 4.0f},
        {"a negative factor counts as none", -1.0f, 200.0f, 1, 10.0f},
        {"a shooter two levels above", 0.0f, 100.0f, 3, 10.0f * 1.075f * 1.075f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        location.dynamicObjects->Clear();
        auto* shooter = Add("shooter", {0.0f, 0.0f, 0.0f}, kSideHero);
        auto* gun = new Weapon;
        gun->attackFlags = Weapon::kRanged;
        gun->attackDistance = 300.0f;
        gun->reach = 400.0f;
        gun->hitRange = 450.0f;
        gun->valueRange = {10.0f, 10.0f};
        gun->distFactor = c.distFactor;
        gun->shots = std::make_unique<WeaponShots>();
        shooter->AddNaturalWeapon(gun);
        shooter->fightOff = 50.0f;
        shooter->level = c.shooterLevel;
        auto* enemy = AddEnemy({0.0f, 0.0f, c.distance}, 100.0f);
        enemy->fightDef = 50.0f;
        enemy->canRecoil = 0;
        enemy->position.z += shooter->GetRadius() + enemy->GetRadius();  // the gap between their rims
        enemy->UpdateCellIfMoved();
        ASSERT_FLOAT_EQ(enemy->DistanceTo(shooter), c.distance);
        ASSERT_TRUE(shooter->Attack(enemy, false, false));
        ASSERT_TRUE(shooter->StrikeHit(0, 0.0f, 0));
        EXPECT_NEAR(100.0f - enemy->hitPoints, c.damage, 1e-3f);
    }
}

// A hero the world can play: its animations are noted, not looked up.
class ShootingHero : public Hero {
public:
    bool PlayAction(const char*, float, float, float, uint32_t, uint32_t) override { return true; }
};

// Notes, for each missile a hero's shot creates, whether it was already in the location.
// The location's hero, shooting with the bow.
ShootingHero* AddShootingHero(Location& location, Weapon* bow) {
    auto* hero = new ShootingHero;
    hero->ownName = "hero";
    hero->SetSide(kSideHero);
    location.dynamicObjects->Add(hero, true);
    location.hero = hero;
    hero->AddNaturalWeapon(bow);
    return hero;
}

class PlacementWatch : public SkillLogic {
public:
    explicit PlacementWatch(const Location& location) : location(location) {}
    void OnMissileCreated(Missile* missile) override {
        const auto& objects = location.dynamicObjects->objects;
        placed.push_back(std::find(objects.begin(), objects.end(), missile) != objects.end());
    }
    const Location& location;
    std::vector<bool> placed;
};

// The hero's missile-created skills change a shot's missile before it is placed in the world.
TEST_F(ShootingWorld, TheHerosSkillsSeeTheShotsMissileBeforeItIsPlaced) {
    data.Write("data/skills/puncture.skill", "(type PUNCTURE (probablity 1))\n(group OFFENSIVE)\n");
    Weapon* bow = AsWeapon(DynamicObjectManager::CreateByName("data\\items\\weapons\\bow.weapon", 0, nullptr));
    ASSERT_NE(bow, nullptr);
    ShootingHero* hero = AddShootingHero(location, bow);
    auto* skill = new Skill;
    ASSERT_TRUE(skill->LoadFile("data\\skills\\puncture.skill"));
    ASSERT_TRUE(skill->flags & Skill::kHookMissileCreated);
    auto watch = std::make_unique<PlacementWatch>(location);
    PlacementWatch* seen = watch.get();
    skill->logic = std::move(watch);
    skill->level = 1;
    ASSERT_TRUE(hero->AddSkill(skill));
    hero->ActivateSkill(skill);
    auto* enemy = AddEnemy({200.0f, 0.0f, 0.0f}, 1000.0f);

    ASSERT_TRUE(hero->Attack(enemy, false, false));
    ASSERT_TRUE(hero->StrikeHit(0, 0.0f, 0));
    EXPECT_EQ(Missiles().size(), 1u) << "placed afterwards";
    EXPECT_EQ(seen->placed, std::vector<bool>{false});
    location.hero = nullptr;
}

// A critical blow with the bow lands where the arrow hits: the arrow launched by that blow carries
// the critical hit record (its enemy effects start at the enemy it hits), the bow's arrow keeps
// none for later shots, and a shot without a critical blow carries nothing.
TEST_F(ShootingWorld, ACriticalShotsEffectsLandWhereItsArrowHits) {
    data.Write("data/fx/t/flash.glow", "(size 4)\n");
    data.Write("data/skills/strong.skill",
               "(type STRONG_HIT (probablity 1))\n(group OFFENSIVE)\n(fx ENEMY [data\\fx\\t\\flash.glow])\n");
    Weapon* bow = AsWeapon(DynamicObjectManager::CreateByName("data\\items\\weapons\\bow.weapon", 0, nullptr));
    ASSERT_NE(bow, nullptr);
    ShootingHero* hero = AddShootingHero(location, bow);
    auto* skill = new Skill;
    ASSERT_TRUE(skill->LoadFile("data\\skills\\strong.skill"));
    skill->level = 1;
    ASSERT_TRUE(hero->AddSkill(skill));
    hero->ActivateSkill(skill);
    auto* enemy = AddEnemy({200.0f, 0.0f, 0.0f}, 1000.0f);

    const struct {
        const char* what;
        int8_t skillLevel;  // 0: the skill is not learnt, no blow is critical
        bool critical;
    } shots[] = {{"a critical shot", 1, true}, {"a plain shot", 0, false}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.what);
        skill->level = shot.skillLevel;
        ASSERT_TRUE(hero->Attack(enemy, false, false));
        ASSERT_TRUE(hero->StrikeHit(0, 0.0f, 0));
        const std::vector<Missile*> flying = Missiles();
        ASSERT_EQ(flying.size(), 1u);
        Missile* arrow = flying[0];
        EXPECT_EQ(arrow->hitCallback, shot.critical ? &CriticalMissileHit : nullptr);
        EXPECT_EQ(bow->missile->hitCallback, nullptr) << "nothing is left for a later shot";
        const size_t before = location.effects->instances.size();
        for (int step = 0; step < 100 && arrow->flight && arrow->state != 3; ++step) arrow->StepFlight();
        ASSERT_EQ(arrow->state, 3) << "the arrow hit";
        EXPECT_EQ(location.effects->instances.size() - before, shot.critical ? 1u : 0u) << "the enemy effects";
        hero->order = {};
        hero->actionState = Actor::kActionIdle;
    }
    location.hero = nullptr;
}

}  // namespace
