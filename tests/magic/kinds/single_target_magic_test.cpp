// The kinds that act on the one creature a spell is cast at: who may be turned to stone, possessed or
// raised, for how long, and what a computer-controlled caster learns from the resurrection spell.

#include <gtest/gtest.h>

#include "characters/ai/ai_controller.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "magic/spells/magic_sweep.h"
#include "magic/kinds/single_target_magic.h"
#include "magic/strike_world.h"
#include "models/library_layer.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_node.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

// Loads the stone, possession and resurrection kinds from definition text and plays them against
// creatures placed around one caster with a fire bonus of 50. LoadSpell fills the inherited spell
// and hands back its kind; Cast then answers with an animation or a refusal, and Execute applies
// the result and reports whether it took hold. The durations follow life at the cast level x 1.5 x
// (1 - resistance / 100), so a resistance of 50 halves them and 100 leaves nothing. A layer has to
// be in the library before Execute, or stone does not take hold.
class SingleTargetMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        AddLibraryLayer("stone");
        AddLibraryLayer("dazed");
        hero = AddCreature("hero", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
        // The bonus of 50 becomes the factor 1.5 in the durations; the definitions name FIRE as
        // their magic energy so that it applies.
        GiveFireBonus(hero, 50);
    }
    void TearDown() override {
        // The layer library and the window manager are globals: what one test registers would
        // still be there for the next.
        modelEffectLibrary.Clear();
        guiManager.Clear();
    }

    // An enemy east of the caster, with a model to carry layers.
    Creature* Enemy(const char* name) {
        Creature* enemy = AddCreature(name, {100.0f, 0.0f, 0.0f});
        // Layer() follows object->model without a check, so a creature handed to it needs a model.
        enemy->model = new ModelNode;
        return enemy;
    }
    // The layer of that name running on the object's model; none when it is not running.
    static ModelEffectInstance* Layer(DynamicObject* object, const char* name) {
        for (ModelEffectInstance* effect : object->model->modelEffects)
            if (effect->definition->name == name) return effect;
        return nullptr;
    }
    // The heading the caster wants after turning toward the point.
    float HeadingToward(const Vec3& point) {
        // A throwaway actor does the turning, so the expected heading comes from TurnToward itself
        // while the hero stays as it is. It must stand where the hero stands, because the
        // direction to a point depends on the start.
        game_world::WorldActor twin("twin");
        twin.position = hero->position;
        twin.TurnToward(point, 1.0f);
        return twin.GetYaw();
    }

    Creature* hero = nullptr;
};

TEST_F(SingleTargetMagicTest, StoneHoldsTheEnemyForLifeTimesBonusTimesItsScale) {
    auto* kind = LoadSpell<StoneMagic>("(type SPELL STONE (layer stone) (life 4 1) (action FREEZE))\n(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetEnemy);
    Creature* enemy = Enemy("enemy");
    // Slot 0 is the resistance that counts against this FIRE spell.
    enemy->resistances[0] = 50;  // factor and scale 0.5

    EXPECT_EQ(kind->Cast(hero, enemy, nullptr), kCastAnimFire);
    EXPECT_EQ(hero->GetYaw(), HeadingToward(enemy->position));
    // A missing target is refused at the cast, before an animation is chosen.
    EXPECT_EQ(kind->Cast(hero, nullptr, nullptr), kCastRefused);

    ASSERT_TRUE(kind->Execute(hero, enemy, nullptr));
    ModelEffectInstance* layer = Layer(enemy, "stone");
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->endTime, 3.0f) << "4 x 1.5 x 0.5";
    EXPECT_EQ(enemy->timeScale, 0.0f) << "stops at once";
    // The standstill is held exactly as long as the layer runs, so the stone look and the frozen
    // time end together.
    EXPECT_FLOAT_EQ(enemy->timeScaleHold, 3.0f);

    // The second number of a key is its growth per level above the first: 4 + 2 x 1 = 6 at level
    // 3. Neither the caster's bonus nor a target's resistance enters here.
    EXPECT_FLOAT_EQ(kind->GetParameter(kParamTime, 3), 6.0f);
    EXPECT_EQ(kind->GetParameter(kParamDamage, 3), 0.0f);
    const LevelScaledValue longer = LevelScaledValue::Constant(9.0f);
    // SetParameter replaces the whole curve, so level 1 now reads 9 instead of 4. The clone is
    // taken afterwards to show that it carries the changed value and not the one from the
    // definition.
    kind->SetParameter(ParameterTag("LIFE"), &longer);
    EXPECT_EQ(kind->GetParameter(kParamTime, 1), 9.0f);
    std::unique_ptr<MagicEffect> copy = kind->Clone();
    EXPECT_EQ(static_cast<StoneMagic*>(copy.get())->layer, "stone");
    EXPECT_EQ(copy->GetParameter(kParamTime, 1), 9.0f);
}

TEST_F(SingleTargetMagicTest, StoneSparesTheImmuneTheFullyResistingAndNeedsAStartingLayer) {
    auto* kind = LoadSpell<StoneMagic>("(type SPELL STONE (life 4) (action FREEZE))\n(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    Creature* enemy = Enemy("enemy");
    EXPECT_EQ(kind->Cast(hero, enemy, nullptr), kCastRefused) << "no layer: never cast";

    kind = LoadSpell<StoneMagic>("(type SPELL STONE (layer stone) (life 4) (action FREEZE))\n(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    Creature* immune = Enemy("immune");
    // The immunity matches the action FREEZE of the definition; the resistance of 100 below
    // reaches the same end through the scale, 4 x 1.5 x 0 = 0.
    immune->immunities = Actor::kImmuneFreeze;
    Creature* resisting = Enemy("resisting");
    resisting->resistances[0] = 100;
    for (Creature* spared : {immune, resisting}) {
        SCOPED_TRACE(spared->ownName);
        EXPECT_FALSE(kind->Execute(hero, spared, nullptr));
        EXPECT_EQ(Layer(spared, "stone"), nullptr);
        EXPECT_EQ(spared->timeScale, 1.0f);
    }

    // The name is present but was never added to the library. The layer has to start before the
    // creature is stopped, otherwise it would stand frozen with nothing to show for it.
    kind = LoadSpell<StoneMagic>("(type SPELL STONE (layer marble) (life 4))\n(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_FALSE(kind->Execute(hero, enemy, nullptr)) << "a layer the library lacks";
    EXPECT_EQ(enemy->timeScale, 1.0f) << "and no standstill without it";
}

TEST_F(SingleTargetMagicTest, PossessionLendsTheCastersEnemiesUntilItsTimeIsOut) {
    auto* kind = LoadSpell<PossessionMagic>(
        "(type SPELL POSSESSION (life 10) (layer dazed) (fxPossession [data\\fx\\t\\mark.glow]) (action MIND))\n"
        "(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetEnemy);
    Creature* enemy = Enemy("enemy");
    enemy->resistances[0] = 50;
    // A mask set by hand, so that the lent enemies and the restored ones can be told apart.
    enemy->ai.enemySides = kSideHero;
    // A plain WorldActor on an enemy side: it has no controller whose enemies could be exchanged.
    game_world::WorldActor* player = Add("player", {50.0f, 0.0f, 0.0f}, kSideEnemy1);

    EXPECT_EQ(kind->Cast(hero, player, nullptr), kCastRefused) << "no AI controller: not a target";
    EXPECT_EQ(kind->Cast(hero, enemy, nullptr), kCastAnimGround);
    EXPECT_EQ(hero->GetYaw(), HeadingToward(enemy->position));

    ASSERT_TRUE(kind->Execute(hero, enemy, nullptr));
    ASSERT_NE(enemy->ai.possession, nullptr);
    EXPECT_FLOAT_EQ(enemy->ai.possession->timeLeft, 7.5f) << "10 x 1.5 x 0.5";
    // The creature takes over the caster's enemy mask, cut to the bits in kSweepKindMask.
    EXPECT_EQ(enemy->ai.enemySides, hero->EnemyMask() & kSweepKindMask);
    ASSERT_NE(Layer(enemy, "dazed"), nullptr);
    EXPECT_FLOAT_EQ(Layer(enemy, "dazed")->endTime, 7.5f);
    std::vector<AttachedFx*> named;
    // The effect may be recorded in either list, so both are searched; exactly one record must
    // carry the name.
    for (auto* list : {&enemy->ownedFx, &enemy->levelFx})
        for (AttachedFx* record : *list)
            if (record->name == "POSSESSION") named.push_back(record);
    ASSERT_EQ(named.size(), 1u);
    ASSERT_NE(named[0]->instance, nullptr);
    // The effect is remembered now because its running state is read again after EndPossession.
    Effect* shown = named[0]->instance->effect.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsRunning());

    // Ending it by hand stands for the time running out: the saved mask comes back and the effect
    // stops in the same call.
    enemy->ai.EndPossession();
    EXPECT_EQ(enemy->ai.enemySides, static_cast<uint32_t>(kSideHero)) << "its own enemies back";
    EXPECT_FALSE(shown->IsRunning()) << "the possession's effects stop with it";

    Creature* mindless = Enemy("mindless");
    mindless->immunities = Actor::kImmuneMind;
    Creature* resisting = Enemy("resisting");
    resisting->resistances[0] = 100;
    for (Creature* spared : {mindless, resisting}) {
        SCOPED_TRACE(spared->ownName);
        EXPECT_FALSE(kind->Execute(hero, spared, nullptr));
        EXPECT_EQ(spared->ai.possession, nullptr);
    }
}

TEST_F(SingleTargetMagicTest, ResurrectionRaisesOnlyTheDead) {
    // The friend target comes from the require line.
    auto* kind = LoadSpell<ResurrectOtherMagic>("(type SPELL RESURRECT_OTHER)\n(require FRIEND)\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetFriend) << "the definition's own target kind stays";
    Creature* fallen = AddCreature("fallen", {50.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    // Hit points start at 0 with a maximum of 80, so a full recovery can be told from a partial
    // one.
    fallen->maxHitPoints = 80.0f;
    fallen->hitPoints = 0.0f;
    fallen->actionState = Actor::kActionDead;
    Creature* living = AddCreature("living", {-50.0f, 0.0f, 0.0f}, strike_world::kHeroSide);

    // The hero lies dead elsewhere, its death question open.
    Creature* deadHero = AddCreature("dead hero", {400.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    deadHero->actionState = Actor::kActionDead;
    // The location's hero is a different creature from the one being raised. Raising a companion
    // must leave the hero dead and the hero's restart question on screen.
    location.hero = deadHero;
    auto* question = new GUIWindow;
    question->name = "msg_restart_after_die";
    guiManager.AddWindow(question, false);
    ASSERT_TRUE(guiManager.ShowWindow(question, true, 1, true));

    // The living companion is on the same side as the fallen one, so being alive is what sets it
    // apart.
    EXPECT_EQ(kind->Cast(hero, living, nullptr), kCastRefused);
    EXPECT_EQ(kind->Cast(hero, nullptr, nullptr), kCastRefused);
    EXPECT_EQ(kind->Cast(hero, fallen, nullptr), kCastAnimMagic);
    ASSERT_TRUE(kind->Execute(hero, fallen, nullptr));
    EXPECT_FALSE(fallen->IsDead());
    EXPECT_EQ(fallen->hitPoints, 80.0f);
    EXPECT_EQ(fallen->actionState, 1u) << "plainly alive, not rising";
    EXPECT_EQ(guiManager.FindVisibleWindow("msg_restart_after_die"), question) << "the hero's question stays";
    EXPECT_TRUE(deadHero->IsDead());
    // Execute checks for death again instead of relying on the earlier Cast, since the target may
    // have been raised while the animation ran.
    EXPECT_FALSE(kind->Execute(hero, fallen, nullptr)) << "back to life before the animation's end";
    location.hero = nullptr;
}

TEST_F(SingleTargetMagicTest, TheResurrectionSpellTellsAComputerCasterItsReach) {
    const struct {
        const char* keys;
        // Ordered as chance, cast range, approach distance, search radius, which is not the order
        // of the key: resRange 50 80 300 gives approach 50, cast range 80 and search radius 300.
        ResurrectReach reach;
    } kCases[] = {
        {"", {1.0f, 120.0f, 100.0f, 170.0f}},
        {"(resProb 0.25) (resRange 50 80 300)", {0.25f, 80.0f, 50.0f, 300.0f}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.keys);
        ASSERT_NE(LoadSpell<ResurrectOtherMagic>(std::string("(type SPELL RESURRECT_OTHER ") + c.keys + ")\n"), nullptr);
        ResurrectReach reach;
        // The reach is asked of the spell, not of the kind, so the function has to find out for
        // itself whether the effect is a resurrection.
        ASSERT_TRUE(ResurrectSpellReach(spell.get(), &reach));
        EXPECT_EQ(reach.chance, c.reach.chance);
        EXPECT_EQ(reach.castRange, c.reach.castRange);
        EXPECT_EQ(reach.approachDistance, c.reach.approachDistance);
        EXPECT_EQ(reach.searchRadius, c.reach.searchRadius);
        std::unique_ptr<MagicEffect> copy = spell->effect->Clone();
        // Index 2 of resRange is the search radius; the copy must hold the same number as the
        // original, whether given or default.
        EXPECT_EQ(static_cast<ResurrectOtherMagic*>(copy.get())->resRange[2], c.reach.searchRadius);
    }
    ASSERT_NE(LoadSpell<StoneMagic>("(type SPELL STONE (layer stone))\n"), nullptr);
    ResurrectReach reach;
    EXPECT_FALSE(ResurrectSpellReach(spell.get(), &reach)) << "another kind tells nothing";
    // A caster without a spell may ask too: null answers false.
    EXPECT_FALSE(ResurrectSpellReach(nullptr, &reach));
}

}  // namespace
