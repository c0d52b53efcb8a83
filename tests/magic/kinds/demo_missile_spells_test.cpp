// The demo missile spells load as the missile kind with what the demo relies on, and the demo
// fireball cast at an enemy flies, burns it and bursts into embers around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/missiles/missile.h"
#include "magic/kinds/missile_magic.h"
#include "magic/spells/spell.h"
#include "platform/path_resolver.h"
#include "support/game_world.h"
#include "support/random_table_aside.h"
#include "support/repository_data_root.h"
#include "support/scoped_value.h"

namespace {

// Checks missile spells twice over: first as loaded data, compared field by field with a table,
// then in a small game world where one is cast and flown by hand. Casting has two stages, Cast and
// then ContinueCast, and the missile exists only after the second. The test then steps the flight
// itself until the hit and looks through the world's objects for what the burst added. A fixed
// random table and frame time keep the outcome the same from run to run.
std::unique_ptr<Spell> LoadDemoSpell(const char* path) { return std::unique_ptr<Spell>(Spell::CreateFromFile(path)); }

// Gives null both for a spell that failed to load and for one of another kind, so callers need a
// single check.
MissileMagic* MissileKind(Spell* spell) { return spell ? dynamic_cast<MissileMagic*>(spell->effect.get()) : nullptr; }

TEST(DemoMissileSpells, LoadAsMissileKinds) {
    RepositoryDataRoot root;
    RegisterMagicKinds();
    const struct {
        const char* file;
        int16_t flags;
        int bullets, around;
        bool generator;
        const char* layer;
    } kCases[] = {
        {"data\\magic\\spell_fireball.spell",
         kMissileDamage | kMissileDamageRange | kMissileEffects | kMissileLayer | kMissileGenerator,
         0, 0, true, "glow"},
        {"data\\magic\\spell_multishot.spell", kMissileDamage | kMissileRecoil, 3, 0, false, ""},
        {"data\\magic\\spell_icering.spell",
         kMissileDamage | kMissileDamageRange | kMissileMotion | kMissileLayer | kMissileGenerator, 0, 5, true, "Frost"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Spell> spell = LoadDemoSpell(c.file);
        MissileMagic* kind = MissileKind(spell.get());
        ASSERT_NE(kind, nullptr);
        ASSERT_NE(kind->missilePrototype, nullptr);
        // The whole mask is compared, so a part that is present but not listed fails as surely as
        // a missing one.
        EXPECT_EQ(kind->paramFlags, c.flags);
        EXPECT_EQ(kind->bulletsCount.ValueAt(1), c.bullets);
        EXPECT_EQ(kind->shotAround.ValueAt(1), c.around);
        // The prototype is reduced to present or absent: the multishot row expects none, the other
        // two expect one.
        EXPECT_EQ(kind->generatorPrototype != nullptr, c.generator);
        EXPECT_EQ(kind->layerName, c.layer);
        EXPECT_EQ(spell->targetKind, kTargetEnemyOrPoint);
    }
}

class DemoFireballWorld : public game_world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        RegisterMagicKinds();
        BuildHitHandlerTables();
        // With a single entry and the cursor at its start, 0.5 is the one value the table holds.
        // The ember count asserted in the test depends on it.
        randomTable.values = {0.5f};
        randomTable.count = 1;
        randomTable.cursor = 0;
    }
    void TearDown() override { DestroyHitHandlerTables(); }

    // Walks the location's objects afresh at each call and drops those AsMissile gives null for,
    // such as the hero and the enemy. A list taken before the burst does not hold the embers, so
    // call it again after anything that may launch missiles.
    std::vector<Missile*> Missiles() {
        std::vector<Missile*> out;
        for (DynamicObject* object : location.dynamicObjects->objects)
            if (Missile* missile = AsMissile(object)) out.push_back(missile);
        return out;
    }

    // As a member it is constructed before SetUp runs, and so before SetUp overwrites the random
    // table.
    RandomTableAside randomAside;
    RepositoryDataRoot root;
    ScopedValue<double> frameStep{frameTime, 0.02};
};

TEST_F(DemoFireballWorld, TheFireballBurnsItsTargetAndBurstsIntoEmbers) {
    auto* hero = new game_world::WorldActor("hero");
    hero->position = {0.0f, 0.0f, 0.0f};
    hero->SetSide(kSideHero);
    hero->mana = 100.0f;
    location.dynamicObjects->Add(hero, true);
    auto* enemy = new game_world::UprightTarget("enemy");
    enemy->position = {200.0f, 0.0f, 0.0f};
    enemy->SetSide(kSideEnemy0);
    enemy->maxHitPoints = enemy->hitPoints = 100.0f;
    location.dynamicObjects->Add(enemy, true);

    std::unique_ptr<Spell> spell = LoadDemoSpell("data\\magic\\spell_fireball.spell");
    ASSERT_NE(MissileKind(spell.get()), nullptr);
    ASSERT_TRUE(spell->Cast(hero, enemy, nullptr, nullptr, nullptr, 1));
    EXPECT_NE(std::find(hero->played.begin(), hero->played.end(), "magic_fire"), hero->played.end());
    // Cast has only started the animation at this point; an entry here would mean the missile left
    // before ContinueCast.
    EXPECT_TRUE(Missiles().empty()) << "the ball leaves at the animation's moment";
    ASSERT_TRUE(spell->ContinueCast(hero));
    ASSERT_EQ(Missiles().size(), 1u);
    Missile* ball = Missiles()[0];
    EXPECT_EQ(ball->ownerId, hero->id);
    EXPECT_EQ(ball->spellMissile, 1);
    // The cast gives null if the hit parameter is of another type, and the assertion stops the
    // test before the record is read.
    auto* record = dynamic_cast<MagicHitRecord*>(ball->hitParameter);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layerName, "glow");
    EXPECT_EQ(record->damage, 10.0f);

    // The limit of 200 steps, 4 seconds at a frame time of 0.02, ends the loop for a ball that
    // hits nothing; the state check below then fails instead of the test hanging.
    for (int step = 0; step < 200 && ball->flight && ball->state != 3; ++step) ball->StepFlight();
    EXPECT_EQ(ball->state, 3) << "stopped at its hit";
    EXPECT_LT(enemy->hitPoints, 100.0f);

    // Three embers (the middle draw leaves the quantity as it is), each with 0.4 of the damage.
    std::vector<Missile*> embers;
    // The ball is still looked for and skipped by address, leaving just the missiles the burst
    // added.
    for (Missile* missile : Missiles())
        if (missile != ball) embers.push_back(missile);
    ASSERT_EQ(embers.size(), 3u);
    for (Missile* ember : embers) {
        // The record's damage of 10 times 0.4 gives 4; the effect scale below carries the same
        // 0.4.
        EXPECT_FLOAT_EQ(ember->damage, 4.0f);
        EXPECT_FLOAT_EQ(ember->fxScale, 0.4f);
        EXPECT_EQ(ember->hitParameter, nullptr);
        EXPECT_NE(ember->flight, nullptr) << "flying";
    }
}

}  // namespace
