// The hit and missile skills: what their hooks do to the victims of the first two hits, to the
// missiles a shot creates and to the missiles of missile spells; and the strikes that delete their
// own attacker.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "demo_models.h"
#include "app/shell/frame_loop.h"
#include "characters/companions/hero.h"
#include "characters/objects/flight_path.h"
#include "fx/core/attached_fx.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/hit_skills.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/strike_world.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "support/scoped_value.h"

namespace {

using strike_world::Creature;

// A creature whose "hit" animation carries an attack event; here the strike it starts kills one whose
// death deletes another creature at once (as a hero's death deletes his hologram and helpers).
class StrikingCreature : public Creature {
public:
    using Creature::Creature;
    // Counts the attack event and then deletes whatever goes points at. The base handler is not
    // called, so the event strikes nobody by itself. The count comes first because goes may be
    // this very creature: once Remove has run, no member may be touched.
    void OnModelEvent(int32_t type, AnimationEventData*, void*, int32_t) override {
        if (type != kEventAttack || !location) return;
        ++strikes;
        // An empty reference, either never set or already cleared by an earlier deletion, removes
        // nothing, but the strike is still counted.
        if (DynamicObject* lost = goes) location->dynamicObjects->Remove(lost, true);
    }
    // Weak, because two strikers can name each other: when one is deleted, the other must find
    // nothing here instead of a dangling pointer.
    WeakRef<DynamicObject> goes;
    int strikes = 0;
};

// A creature whose every hit is its death, which deletes what it owns at once (as a hero's death
// deletes his hologram).
class DyingOwner : public Creature {
public:
    using Creature::Creature;
    using Creature::TakeDamage;
    // Takes any hit as fatal but stays in the level, so a test can still read deaths afterwards.
    // The owned objects may include the attacker whose strike is still running, so the caller
    // returns into code whose attacker is gone. The using declaration above keeps the base
    // overloads visible, which this override would otherwise hide.
    float TakeDamage(const DamageHit& hit) override {
        ++deaths;
        RemoveOwnedObjects();
        return hit.amount;
    }
    int deaths = 0;
};

class HitSkillsTest : public strike_world::StrikeWorld {
protected:
    // The worm's demo model under the name, whose "hit" animation carries the attack events.
    void WriteStrikingModel(const char* name, const char* attacks) {
        // The skeleton, mesh and animation are copied too, because the definition written below
        // names them without a directory and so needs them beside it.
        for (const DemoModel& model : DemoModels()) {
            const std::string path = std::string("data/") + model.path;
            if (path.find("/worm/") != std::string::npos) data.Write(path, model.make());
        }
        data.Write(std::string("data/models/demo/worm/") + name,
                   std::string("(skeleton worm_skeleton.raw)(mesh worm_mesh.raw)(animation worm_wave.raw [hit] ") +
                       attacks + ")");
    }
    // An enemy that recoils, of the model written above.
    StrikingCreature* Striker(const char* name, const Vec3& at, const char* modelName) {
        auto* creature = new StrikingCreature(name);
        creature->position = at;
        creature->SetSide(strike_world::kEnemySide);
        // The model needs its owner set, since that is the creature meant to receive the
        // animation's attack events. A SkeletalModelManager must already be in use when this
        // helper is called, which is why each test that calls it sets one up first.
        creature->model = new ModelNode;
        EXPECT_TRUE(creature->model->LoadModel((std::string("data\\models\\demo\\worm\\") + modelName).c_str()));
        creature->model->owner = creature;
        creature->animationBits |= Actor::kHasRecoil;
        location.dynamicObjects->Add(creature, true);
        creature->PlayIdle(0.0f, false);
        return creature;
    }
    // The skill of the definition text at the level, owned by the attacker.
    Skill* HitSkill(const std::string& text, int8_t level, Actor* owner) {
        // Each call overwrites the same file and replaces the fixture's skill, so a pointer
        // returned by an earlier call dangles after the next one. A definition that fails to load
        // gives nullptr, which the tests assert against before they call a hook. The owner may be
        // null for hooks that work on missiles alone.
        data.Write("data/skills/hit_test.skill", text);
        skill = std::make_unique<Skill>();
        if (!skill->LoadFile("data\\skills\\hit_test.skill")) return nullptr;
        skill->level = level;
        skill->owner = owner;
        return skill.get();
    }
    // A hero-side attacker at the origin wielding a weapon of those attack flags.
    Creature* Attacker(uint32_t attackFlags) {
        Creature* attacker = AddCreature("attacker", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
        auto* weapon = new Weapon;
        weapon->attackFlags = attackFlags;
        attacker->AddNaturalWeapon(weapon);
        // The same weapon is both in the natural weapons and wielded. Tests change its flags or
        // range later through wieldedWeapon.
        attacker->wieldedWeapon = weapon;
        return attacker;
    }
    // Adds up both lists, so a test can count effects without depending on which list a skill puts
    // them in.
    static size_t EffectsOn(const DynamicObject* object) { return object->ownedFx.size() + object->levelFx.size(); }

    // Holds the skill of the latest HitSkill call. A test that hands the skill to a hero must
    // release it here first, or it would have two owners.
    std::unique_ptr<Skill> skill;
};

TEST_F(HitSkillsTest, PoisonOnlyOnTheFirstTwoHitsOfAVictimThatCanBePoisoned) {
    Creature* attacker = Attacker(Weapon::kMelee);
    struct Case {
        const char* what;
        // Counted from zero: 0 and 1 are the two hits a skill answers, 2 is the first it ignores.
        int32_t hitIndex;
        uint8_t immunities;
        bool selfHit;
        float probability;
        bool poisoned;
    } cases[] = {
        {"first hit", 0, 0, false, 1.0f, true},
        {"second hit", 1, 0, false, 0.5f, true},
        {"third hit", 2, 0, false, 1.0f, false},
        {"immune to poison", 0, Actor::kImmunePoison, false, 1.0f, false},
        {"immune to the mind only", 0, Actor::kImmuneMind, false, 1.0f, true},
        {"chance below the draw", 0, 0, false, 0.4f, false},
        {"the attacker itself", 0, 0, true, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Creature* victim = AddCreature("victim", {30.0f, 0.0f, 0.0f});
        victim->immunities = c.immunities;
        ASSERT_NE(HitSkill("(type POISON_KNOWLEDGE (probablity " + std::to_string(c.probability) +
                               ") (time 2 1) (damage 3 0.5) (fxPoison (file data\\fx\\t\\mark.glow)))",
                           2, attacker),
                  nullptr);
        // In the self-hit case the attacker is passed in both roles. The chance is 1 and the hit
        // is the first, so only the identity of the victim can prevent the poison.
        Actor* hit = c.selfHit ? attacker : victim;
        Skill::CallOnHitHook(skill.get(), attacker, hit, c.hitIndex);
        // Stops the test on a mismatch, because the checks below read through the poison pointer.
        ASSERT_EQ(hit->Poisoned(), c.poisoned);
        if (c.poisoned) {
            // Values grow by their second number for each level above the first. At level 2 the
            // damage is 3 + 0.5 x 1 = 3.5 and the time is 2 + 1 x 1 = 3.
            EXPECT_FLOAT_EQ(hit->poison->damagePerSecond, 3.5f);
            EXPECT_FLOAT_EQ(hit->poison->timeLeft, 3.0f);
            EXPECT_EQ(EffectsOn(hit), 1u) << "the poison's effects";
        }
    }
    // A hit without a victim must simply be ignored. The skill left from the last case has a
    // chance of 1 and the hit index is 0, so neither of those stops the hook before it meets the
    // null.
    Skill::CallOnHitHook(skill.get(), attacker, nullptr, 0);
}

TEST_F(HitSkillsTest, RebukePossessesTheVictimsAiForTheOwnersEnemies) {
    Creature* attacker = Attacker(Weapon::kMelee);
    const uint32_t sides = attacker->EnemyMask() & RebukeHitLogic::kPossessionSides;
    // With an empty mask the later comparison of enemySides could pass without the possession
    // having set anything.
    ASSERT_NE(sides, 0u);
    struct Case {
        const char* what;
        int32_t hitIndex;
        uint8_t immunities;
        bool withAi;
        float probability;
        bool possessed;
    } cases[] = {
        {"second hit", 1, 0, true, 1.0f, true},
        {"third hit", 2, 0, true, 1.0f, false},
        {"immune to the mind", 0, Actor::kImmuneMind, true, 1.0f, false},
        {"no AI controller", 0, 0, false, 1.0f, false},
        {"chance below the draw", 0, 0, true, 0.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Creature* victim = AddCreature("victim", {30.0f, 0.0f, 0.0f});
        victim->immunities = c.immunities;
        // The ai member is still there without the controller, so the check below can read its
        // possession in this case too.
        if (!c.withAi) victim->aiController = nullptr;
        ASSERT_NE(HitSkill("(type REBUKE_HIT (probablity " + std::to_string(c.probability) + ") (time 4 1))\n"
                           "(fx ENEMY (file data\\fx\\t\\mark.glow))\n(fx ACTOR (file data\\fx\\t\\flash.glow))\n",
                           1, attacker),
                  nullptr);
        // The attacker is shared by all cases and keeps the effects of earlier ones, so each case
        // compares against its own starting count.
        const size_t attackerEffects = EffectsOn(attacker);
        Skill::CallOnHitHook(skill.get(), attacker, victim, c.hitIndex);
        ASSERT_EQ(victim->ai.possession != nullptr, c.possessed);
        EXPECT_EQ(EffectsOn(attacker), attackerEffects + (c.possessed ? 1 : 0)) << "the ACTOR list";
        if (!c.possessed) continue;
        // At level 1 the step adds nothing: 4 + 1 x 0 = 4.
        EXPECT_FLOAT_EQ(victim->ai.possession->timeLeft, 4.0f);
        EXPECT_EQ(victim->ai.enemySides, sides);
        ASSERT_EQ(victim->ownedFx.size(), 1u) << "the ENEMY list";
        EXPECT_EQ(victim->ownedFx[0]->name, "POSSESSION") << "it ends with the possession";
    }
}

TEST_F(HitSkillsTest, ShakePushesTheRecoilingEnemiesAroundAMeleeAttacker) {
    Creature* attacker = Attacker(Weapon::kMelee);
    // Each creature but near fails one condition. The victim is in range and recoils but is the
    // one being hit, stiff is 40 away but does not recoil, far is 300 away against a range of 100,
    // and the friend is on the attacker's side.
    Creature* victim = AddCreature("victim", {20.0f, 0.0f, 0.0f});
    Creature* near = AddCreature("near", {-40.0f, 0.0f, 0.0f});
    Creature* stiff = AddCreature("stiff", {0.0f, 0.0f, 40.0f});
    Creature* far = AddCreature("far", {300.0f, 0.0f, 0.0f});
    Creature* friendly = AddCreature("friend", {40.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    // Stiff is left out on purpose: lacking this bit is all that keeps it from being pushed.
    for (Creature* c : {victim, near, far, friendly}) c->animationBits |= 0x10;
    // The outer parenthesis stays open here, so that each use can append its own chance and close
    // it.
    const std::string definition = "(type SHAKE (range 100) (dist 80) (fxShake (file data\\fx\\t\\flash.glow))";

    ASSERT_NE(HitSkill(definition + " (probablity 1))", 1, attacker), nullptr);
    Skill::CallOnHitHook(skill.get(), attacker, victim, 1);
    ASSERT_EQ(near->walks.size(), 1u);
    EXPECT_TRUE(strike_world::SamePoint(near->walks[0].from, attacker->position)) << "away from the attacker";
    EXPECT_FLOAT_EQ(near->walks[0].distance, 80.0f) << "dist x a draw of 0.7 .. 1.3 (the middle)";
    for (Creature* c : {victim, stiff, far, friendly}) EXPECT_TRUE(c->walks.empty()) << c->ownName;
    EXPECT_EQ(EffectsOn(attacker), 1u) << "fxShake once for the wave";

    struct Case {
        const char* what;
        uint32_t attackFlags;
        int32_t hitIndex;
        const char* probability;
    } quiet[] = {
        {"a third hit", Weapon::kMelee, 2, "1"},
        {"a ranged weapon", Weapon::kRanged, 0, "1"},
        {"a melee weapon that also shoots", Weapon::kMelee | Weapon::kRanged, 0, "1"},
        {"every draw above the chance", Weapon::kMelee, 0, "0.4"},
    };
    // Only near is watched, since it is the one creature the successful wave above moved. Each
    // case changes one condition of that wave.
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.what);
        // Walks are recorded cumulatively, so the push of the first wave has to be cleared before
        // looking for a new one.
        near->walks.clear();
        AsWeapon(attacker->wieldedWeapon)->attackFlags = c.attackFlags;
        const size_t before = EffectsOn(attacker);
        ASSERT_NE(HitSkill(definition + " (probablity " + c.probability + "))", 1, attacker), nullptr);
        Skill::CallOnHitHook(skill.get(), attacker, victim, c.hitIndex);
        EXPECT_TRUE(near->walks.empty());
        EXPECT_EQ(EffectsOn(attacker), before) << "nobody pushed: no wave";
    }
}

// The pushed creatures' hit animations strike, and the deaths they cause delete, at once, another
// creature the wave has still to reach (each of the two deletes the other, so that whichever the wave
// reaches first deletes the one after it) or the attacker. The wave passes over whoever is gone.
TEST_F(HitSkillsTest, ShakePassesOverWhomAPushedCreaturesStrikeDeleted) {
    WriteStrikingModel("struck.mdl", "(attack 0.5)");
    SkeletalModelManager models;
    // Declared after the manager, so it is destroyed first and the global pointer is restored
    // before the manager it points to goes away.
    const ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    const auto striker = [&](const char* name, const Vec3& at) { return Striker(name, at, "struck.mdl"); };
    const std::string definition = "(type SHAKE (range 100) (dist 80) (probablity 1) "
                                   "(fxShake (file data\\fx\\t\\flash.glow)))";
    for (const bool attackerGoes : {false, true}) {
        SCOPED_TRACE(attackerGoes ? "the attacker goes" : "one of the pushed goes");
        Creature* attacker = Attacker(Weapon::kMelee);
        Creature* victim = AddCreature("victim", {20.0f, 0.0f, 0.0f});
        // Both stand within the range of 100, at distances of 40 and about 36, so either may be
        // reached first. The checks below do not assume an order.
        StrikingCreature* first = striker("first", {-40.0f, 0.0f, 0.0f});
        StrikingCreature* second = striker("second", {-30.0f, 0.0f, 20.0f});
        // The raw pointers may dangle after the hook. These references are what tells who is left.
        const WeakRef<DynamicObject> firstKept = first, secondKept = second, attackerKept = attacker;
        if (attackerGoes) {
            first->goes = second->goes = attacker;
        } else {
            first->goes = second;
            second->goes = first;
        }
        ASSERT_NE(HitSkill(definition, 1, attacker), nullptr);
        Skill::CallOnHitHook(skill.get(), attacker, victim, 1);
        if (attackerGoes) {
            EXPECT_FALSE(attackerKept);
            // Both strikers survive this round, so their counters can be read. A sum of 1 means
            // the wave stopped after the first push, whichever creature that was.
            EXPECT_EQ(first->strikes + second->strikes, 1) << "nobody pushes once the attacker is gone";
        } else {
            // The negations turn the references into flags, so this holds only when exactly one of
            // the two is gone.
            EXPECT_NE(!firstKept, !secondKept) << "one struck, and deleted the other";
            auto* left = static_cast<StrikingCreature*>(firstKept ? firstKept.Get() : secondKept.Get());
            EXPECT_EQ(left->strikes, 1);
            ASSERT_EQ(left->walks.size(), 1u);
            EXPECT_EQ(EffectsOn(attacker), 1u) << "fxShake for the wave";
        }
        // Creatures left standing would be within reach of the next round's wave and spoil its
        // counts. The references skip those already deleted.
        for (const WeakRef<DynamicObject>& kept : {firstKept, secondKept, attackerKept})
            if (kept) location.dynamicObjects->Remove(kept, true);
        location.dynamicObjects->Remove(victim, true);
    }
}

// A pushed creature's hit animation strikes twice, and its first strike gets the creature itself
// deleted: its model and the animation go with it, and the second strike is not looked for.
TEST_F(HitSkillsTest, AHitAnimationEndsWithTheCreatureItsStrikeDeleted) {
    WriteStrikingModel("self.mdl", "(attack 0.3) (attack 0.6)");
    SkeletalModelManager models;
    const ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    Creature* attacker = Attacker(Weapon::kMelee);
    Creature* victim = AddCreature("victim", {20.0f, 0.0f, 0.0f});
    StrikingCreature* pushed = Striker("pushed", {-40.0f, 0.0f, 0.0f}, "self.mdl");
    // The creature is its own victim, so its strike counter cannot be read afterwards. The test
    // relies on the weak reference and on the wave finishing with its effect on the attacker.
    pushed->goes = pushed;
    const WeakRef<DynamicObject> kept = pushed;
    ASSERT_NE(HitSkill("(type SHAKE (range 100) (dist 80) (probablity 1) (fxShake (file data\\fx\\t\\flash.glow)))",
                       1, attacker),
              nullptr);
    Skill::CallOnHitHook(skill.get(), attacker, victim, 1);
    EXPECT_FALSE(kept);
    EXPECT_EQ(EffectsOn(attacker), 1u) << "fxShake for the wave";
}

// A hero's melee strike lands, and his hit skills answer from the defensive slot to the offensive one:
// the shake first, whose pushed creature strikes and deletes the hero or his target at once, then the
// poison. Neither the poison nor the stun after the skills reaches whoever is gone.
TEST_F(HitSkillsTest, AMeleeStrikeLeavesAloneWhomItsShakeDeleted) {
    WriteStrikingModel("struck.mdl", "(attack 0.5)");
    SkeletalModelManager models;
    const ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    for (const bool heroGoes : {false, true}) {
        SCOPED_TRACE(heroGoes ? "the hero goes" : "his target goes");
        auto* hero = new Hero;
        hero->SetSide(strike_world::kHeroSide);
        auto* weapon = new Weapon;
        weapon->attackFlags = Weapon::kMelee;
        hero->AddNaturalWeapon(weapon);
        hero->wieldedWeapon = weapon;
        location.dynamicObjects->Add(hero, true);
        // Two skills on one hero, in different groups so that both can be active together. The
        // shake has to answer first, because its push is what causes the deletion the poison then
        // has to notice.
        for (const char* text : {"(type SHAKE (range 100) (dist 80) (probablity 1))\n(group DEFENSIVE)",
                                 "(type POISON_KNOWLEDGE (probablity 1) (time 2 1) (damage 3 0.5))\n(group OFFENSIVE)"}) {
            ASSERT_NE(HitSkill(text, 1, hero), nullptr);
            // The hero takes the skill over. Without the release, the next HitSkill call would
            // destroy a skill the hero still uses.
            Skill* owned = skill.release();
            ASSERT_TRUE(hero->AddSkill(owned));
            hero->ActivateSkill(owned);
        }
        Creature* target = AddCreature("target", {5.0f, 0.0f, 0.0f});
        // At 40 from the hero it is inside the shake's range of 100, while the target at 5 is the
        // one actually struck.
        StrikingCreature* pushed = Striker("pushed", {-40.0f, 0.0f, 0.0f}, "struck.mdl");
        const WeakRef<DynamicObject> heroKept = hero, targetKept = target, pushedKept = pushed;
        pushed->goes = heroGoes ? heroKept : targetKept;
        hero->order.kind = Actor::kOrderAttack;
        hero->order.targetId = target->id;
        // Delivers the attack event by hand, so the hero needs no model or animation to strike the
        // target of his order.
        hero->OnModelEvent(kEventAttack, nullptr, nullptr, 0);
        // Safe to read, because the pushed creature deletes only the hero or the target, never
        // itself.
        EXPECT_EQ(pushed->strikes, 1) << "the shake pushed it";
        EXPECT_EQ(!heroKept, heroGoes);
        EXPECT_EQ(!targetKept, !heroGoes);
        // The target is gone in the other round, so its poison can be read only here.
        if (heroGoes) {
            EXPECT_FALSE(target->Poisoned()) << "no skill is asked once the hero is gone";
        }
        for (const WeakRef<DynamicObject>& kept : {heroKept, targetKept, pushedKept})
            if (kept) location.dynamicObjects->Remove(kept, true);
    }
}

// A hologram whirls its weapon at two creatures that each own it: the first one's death deletes the
// hologram, and the whirl strikes nobody after it.
TEST_F(HitSkillsTest, AWhirlEndsWithTheAttackerAVictimsDeathDeleted) {
    Creature* attacker = Attacker(Weapon::kMelee);
    attacker->attackFlags |= Actor::kAttackWhirl;
    // Both victims stand 5 away on opposite sides, well within 30, so distance spares neither of
    // them.
    AsWeapon(attacker->wieldedWeapon)->hitRange = 30.0f;
    auto* first = new DyingOwner("first");
    auto* second = new DyingOwner("second");
    first->position = {5.0f, 0.0f, 0.0f};
    second->position = {-5.0f, 0.0f, 0.0f};
    for (DyingOwner* owner : {first, second}) {
        owner->SetSide(strike_world::kEnemySide);
        location.dynamicObjects->Add(owner, true);
        owner->PlayIdle(0.0f, false);
        // Both own the attacker, so whichever is struck first deletes it. That is why the deaths
        // are summed below instead of being expected of one of them.
        owner->ownedObjects.push_back(attacker);
    }
    const WeakRef<DynamicObject> kept = attacker;
    attacker->order.kind = Actor::kOrderAttack;
    attacker->order.targetId = first->id;
    attacker->OnModelEvent(kEventAttack, nullptr, nullptr, 0);
    EXPECT_FALSE(kept);
    EXPECT_EQ(first->deaths + second->deaths, 1) << "struck until the attacker went";
}

// A creature's own looping animation carries an attack event, and the frame's update plays it: the
// strike kills its target, whose death deletes the creature with its model at once. The update of the
// model and of the creature ends there.
TEST_F(HitSkillsTest, AnAnimationEndsWithTheCreatureItsStrikeDeleted) {
    WriteStrikingModel("own.mdl", "(attack 0.2) (attack 0.4)");
    SkeletalModelManager models;
    const ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    // Each Update call below advances by this fixed 0.1, so the attack events are reached after a
    // few steps.
    const ScopedValue<double> frame{frameTime, 0.1};
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn" : "off screen");
        Creature* attacker = Attacker(Weapon::kMelee);
        AsWeapon(attacker->wieldedWeapon)->hitRange = 30.0f;
        attacker->model = new ModelNode;
        ASSERT_TRUE(attacker->model->LoadModel("data\\models\\demo\\worm\\own.mdl"));
        attacker->model->owner = attacker;
        ASSERT_NE(attacker->model->PlayAnimation("hit", 0.0f, -1.0f, 1.0f, 0, 0, -1, -1, 0), nullptr);
        attacker->alwaysUpdate = 1;
        // The drawn round also enters the creature in the first pass's list and marks it visible
        // there, so the deletion happens with the creature listed for drawing as well.
        if (drawn) {
            attacker->visibleInPass[0] = 1;
            location.dynamicObjects->passLists[0].push_back(attacker);
        }
        auto* target = new DyingOwner("target");
        target->position = {5.0f, 0.0f, 0.0f};
        target->SetSide(strike_world::kEnemySide);
        location.dynamicObjects->Add(target, true);
        target->PlayIdle(0.0f, false);
        target->ownedObjects.push_back(attacker);
        attacker->order.kind = Actor::kOrderAttack;
        attacker->order.targetId = target->id;
        const WeakRef<DynamicObject> kept = attacker;
        // Thirty steps of 0.1 cover 3 units of time. The limit only keeps a strike that never
        // comes from looping forever, as the loop normally ends when the attacker is deleted.
        for (int step = 0; step < 30 && kept; ++step) location.dynamicObjects->Update();
        EXPECT_FALSE(kept);
        // The target outlives its deaths, so a second strike from the later attack event would
        // show up here as 2.
        EXPECT_EQ(target->deaths, 1);
        // Runs only if the expectation above failed, and keeps the leftover attacker out of the
        // next round.
        if (kept) location.dynamicObjects->Remove(kept, true);
        location.dynamicObjects->Remove(target, true);
    }
}

TEST_F(HitSkillsTest, PunctureRaisesALowCountToOneAboveTheLevel) {
    struct Case {
        int16_t count;
        const char* probability;
        int16_t after;
    } cases[] = {{0, "1", 4}, {3, "1", 4}, {4, "1", 4}, {5, "1", 5}, {0, "0.4", 0}};
    for (const Case& c : cases) {
        ASSERT_NE(HitSkill(std::string("(type PUNCTURE (probablity ") + c.probability + "))", 3, nullptr), nullptr);
        Missile missile;
        missile.puncture = c.count;
        Skill::CallMissileCreatedHook(skill.get(), &missile);
        EXPECT_EQ(missile.puncture, c.after) << c.count << " at chance " << c.probability;
    }
}

TEST_F(HitSkillsTest, ThickAirSlowsOnlyAFlyingMissile) {
    ASSERT_NE(HitSkill("(type THICK_AIR (speed 0.8 -0.1))", 2, nullptr), nullptr);
    EXPECT_EQ(skill->target, 3) << "the enemies' missiles";
    Missile missile;
    // The missile has no flight yet, so the hook must return without touching one.
    Skill::CallMissileCreatedHook(skill.get(), &missile);
    missile.flight = new StraightFlight;
    missile.flight->speedFactor = 2.0f;
    Skill::CallMissileCreatedHook(skill.get(), &missile);
    // The factor at level 2 is 0.8 - 0.1 x 1 = 0.7, and it multiplies the speed factor already
    // there: 2 x 0.7 = 1.4.
    EXPECT_FLOAT_EQ(missile.flight->speedFactor, 1.4f);
}

TEST_F(HitSkillsTest, EnergyConcentrationStrengthensDamagingSpellMissiles) {
    Spell spell;
    // Two different files, so that the order in which the missile receives them can be told apart.
    for (const char* file : {"data\\fx\\t\\flash.glow", "data\\fx\\t\\mark.glow"}) {
        auto attachment = std::make_unique<FxAttachment>();
        ASSERT_TRUE(attachment->Set(file, nullptr, nullptr, nullptr, 0)) << file;
        spell.effectLists[kFxSkill].push_back(std::move(attachment));
    }
    // Gives each case an unmodified missile, since the hook changes it in place. The recoil values
    // and the stop effects are left at their defaults.
    auto fresh = [] {
        auto missile = std::make_unique<Missile>();
        missile->damage = 10.0f;
        missile->damageRange = 40.0f;
        missile->speedMin = 100.0f;
        missile->speedMax = 200.0f;
        missile->fxScale = 1.0f;
        return missile;
    };
    struct Case {
        const char* force;
        float damage, damageRange, speedMin, speedMax, fxScale;
    } cases[] = {
        {"1.5", 15.0f, 60.0f, 150.0f, 300.0f, 0.9f},
        {"1", 10.0f, 40.0f, 100.0f, 200.0f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        ASSERT_NE(HitSkill(std::string("(type ENERGY_CONCENTRATION (force ") + c.force + ") (probability 1))", 1,
                           nullptr),
                  nullptr);
        auto missile = fresh();
        Skill::CallMagicMissileHook(skill.get(), missile.get(), &spell);
        EXPECT_FLOAT_EQ(missile->damage, c.damage);
        EXPECT_FLOAT_EQ(missile->damageRange, c.damageRange);
        EXPECT_FLOAT_EQ(missile->speedMin, c.speedMin);
        EXPECT_FLOAT_EQ(missile->speedMax, c.speedMax);
        EXPECT_FLOAT_EQ(missile->fxScale, c.fxScale);
        EXPECT_FLOAT_EQ(missile->recoilRange, c.damageRange) << "knock-back within the new damage range";
        EXPECT_FLOAT_EQ(missile->recoilStrength, 60.0f);
        EXPECT_FLOAT_EQ(missile->recoilThreshold, 0.1f);
        // Asserted, because the checks below index both entries.
        ASSERT_EQ(missile->fxStop.size(), 2u);
        EXPECT_EQ(missile->fxStop[0]->libraryEntry, spell.effectLists[kFxSkill][1]->libraryEntry) << "last first";
        EXPECT_EQ(missile->fxStop[1]->libraryEntry, spell.effectLists[kFxSkill][0]->libraryEntry);
        // The spell keeps its attachments for later missiles, so the missile must hold objects of
        // its own that merely share the library entry.
        EXPECT_NE(missile->fxStop[0].get(), spell.effectLists[kFxSkill][1].get()) << "clones";
    }

    struct Unchanged {
        const char* what;
        const char* probability;
        float damage;
    } unchanged[] = {{"chance below the draw", "0.4", 10.0f}, {"no damage", "1", 0.0f}};
    // A force of 2 would double every multiplied value, for example the range from 40 to 80, so a
    // hook that acted in spite of the condition could not go unnoticed.
    for (const Unchanged& c : unchanged) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(HitSkill(std::string("(type ENERGY_CONCENTRATION (force 2) (probability ") + c.probability + "))",
                           1, nullptr),
                  nullptr);
        auto missile = fresh();
        missile->damage = c.damage;
        Skill::CallMagicMissileHook(skill.get(), missile.get(), &spell);
        EXPECT_FLOAT_EQ(missile->damage, c.damage);
        EXPECT_FLOAT_EQ(missile->damageRange, 40.0f);
        EXPECT_FLOAT_EQ(missile->recoilStrength, 0.0f);
        EXPECT_TRUE(missile->fxStop.empty());
    }
}

}  // namespace
