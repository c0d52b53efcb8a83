// The mana shield on a small world: the shield and record a cast gives the caster, the refusal of the
// same shield and the replacement of another, and the shield at work in the actor's damage path: the
// mana paid, the breaking hit, and the answer to an attacking actor only.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/ai/level_scaling.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/spells/magic_sweep.h"
#include "magic/kinds/mana_shield_magic.h"
#include "magic/strike_world.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

constexpr const char* kShieldAnswering =
    "(type SPELL MANA_SHIELD (type MSH 1) (consumption 2) (fxManaShield [data\\fx\\t\\mark.glow])"
    " (damage 10 2) (motion (speed 3) (motion 0.5) (time 4) (other 9)) (fxs [data\\fx\\t\\flash.glow])"
    " (layer (layer frozen) (time 6)) (away x))\n(magic_energy FIRE)\n";

class ManaShieldMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        // The shielded one takes damage through the actors' own path.
        caster = new game_world::WorldActor("caster");
        caster->SetSide(strike_world::kHeroSide);
        location.dynamicObjects->Add(caster, true);
        caster->PlayIdle(0.0f, false);
        attacker = AddCreature("attacker", {30.0f, 0.0f, 0.0f});
    }
    MagicHitRecord* Record() const { return static_cast<MagicHitRecord*>(caster->shieldHitCallback.argument); }
    // The caster's effects of the shield's name still running (stopped ones stay until they end).
    size_t ShieldEffects() const {
        size_t count = 0;
        for (const auto* list : {&caster->ownedFx, &caster->levelFx})
            for (AttachedFx* fx : *list)
                count += fx && fx->name == "MANA_SHIELD" && fx->instance && fx->instance->effect &&
                         fx->instance->effect->IsRunning();
        return count;
    }
    static int32_t Code(const Spell& spell) {
        int32_t code = 0;
        std::memcpy(&code, spell.spellCode, sizeof code);
        return code;
    }

    game_world::WorldActor* caster = nullptr;
    Creature* attacker = nullptr;
    ScopedValue<float> keepScaling{levelScaling.damageFactor};
};

TEST_F(ManaShieldMagicTest, TheCastRaisesTheShieldWithItsEffectsAndAnAnsweringRecord) {
    auto* kind = LoadSpell<ManaShieldMagic>(kShieldAnswering);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->parts, 0x1F);
    spell->castLevel = 2;
    GiveFireBonus(caster, 50);
    levelScaling.damageFactor = 2.0f;

    EXPECT_EQ(kind->Cast(caster, nullptr, nullptr), kCastDone);
    EXPECT_EQ(caster->manaShieldRatio, 2.0f);
    EXPECT_EQ(caster->manaShieldSpellId, Code(*spell));
    EXPECT_EQ(ShieldEffects(), 1u);
    ASSERT_EQ(caster->shieldHitCallback.function, &ManaShieldHit);
    ASSERT_NE(caster->shieldHitCallback.deleter, nullptr) << "the actor owns the record";
    const MagicHitRecord* record = Record();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags, kHitDamage | kHitMotion | kHitEffects | kHitLayer | kHitAway | kHitElement);
    EXPECT_EQ(record->damage, 36.0f) << "12 at level 2, x 1.5 bonus, x 2 level scaling";
    EXPECT_EQ(record->motionTime, 6.0f) << "with the bonus";
    EXPECT_EQ(record->motionSpeed, 3.0f);
    EXPECT_EQ(record->motionValue, 0.5f);
    EXPECT_EQ(record->layerTime, 9.0f) << "with the bonus";
    EXPECT_EQ(record->layerName, "frozen");
    EXPECT_EQ(record->effects.size(), 1u);
    EXPECT_EQ(record->element, kSchoolFire);
    EXPECT_EQ(record->immunityFlags, 0);
    EXPECT_EQ(record->ownerId, caster->id);
    EXPECT_EQ(record->awayRange, 0.0f) << "the away values come from item magic only";

    // The same shield again is refused and changes nothing.
    EXPECT_EQ(kind->Cast(caster, nullptr, nullptr), kCastRefused);
    EXPECT_EQ(Record(), record);
    EXPECT_EQ(ShieldEffects(), 1u);

    // Another spell's shield replaces it: the old effects and record go.
    std::unique_ptr<Spell> first = std::move(spell);
    auto* other = LoadSpell<ManaShieldMagic>("(type SPELL MANA_SHIELD (type MSO 1) (consumption 1.5))\n");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Cast(caster, nullptr, nullptr), kCastDone);
    EXPECT_EQ(caster->manaShieldRatio, 1.5f);
    EXPECT_EQ(caster->manaShieldSpellId, Code(*spell));
    EXPECT_EQ(ShieldEffects(), 0u);
    EXPECT_EQ(caster->shieldHitCallback.function, nullptr) << "no answers: no handler";
}

TEST_F(ManaShieldMagicTest, ItemMagicSetsTheTimesTheConsumptionAndTheAway) {
    auto* kind = LoadSpell<ManaShieldMagic>("(type SPELL MANA_SHIELD (consumption 2) (damage 5) (motion (time 1)))\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetParameter(kParamDamage, 1), 5.0f);
    EXPECT_EQ(kind->GetParameter(kParamSlowTime, 1), 1.0f);
    EXPECT_EQ(kind->GetParameter(kParamTime, 1), 0.0f);
    const LevelScaledValue three = LevelScaledValue::Constant(3.0f);
    kind->SetParameter(ParameterTag("TIME"), &three);
    kind->SetParameter(ParameterTag("CONS"), &three);
    EXPECT_EQ(kind->motionTime.ValueAt(1), 3.0f);
    EXPECT_EQ(kind->layerTime.ValueAt(1), 3.0f);
    EXPECT_EQ(kind->consumption.ValueAt(1), 3.0f);
    EXPECT_EQ(kind->parts, ManaShieldMagic::kPartDamage | ManaShieldMagic::kPartMotion);
    const char kAwayTags[][5] = {"ATIM", "ARAN", "ADIS"};
    for (const auto& tag : kAwayTags) {
        kind->parts = 0;
        kind->SetParameter(ParameterTag(tag), &three);
        EXPECT_EQ(kind->parts, ManaShieldMagic::kPartAway) << tag;
    }
    EXPECT_EQ(kind->awayRange.ValueAt(1), 3.0f);

    std::unique_ptr<MagicEffect> copy = kind->Clone();
    auto* shield = dynamic_cast<ManaShieldMagic*>(copy.get());
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->parts, kind->parts);
    EXPECT_EQ(shield->consumption.ValueAt(1), 3.0f);
}

TEST_F(ManaShieldMagicTest, TheShieldPaysTheDamageOutOfTheManaAndAnswersActorsUntilItBreaks) {
    auto* kind = LoadSpell<ManaShieldMagic>("(type SPELL MANA_SHIELD (consumption 2) (damage 7))\n");
    ASSERT_NE(kind, nullptr);
    caster->mana = 60.0f;
    caster->hitPoints = caster->maxHitPoints = 100.0f;
    ASSERT_EQ(kind->Cast(caster, nullptr, nullptr), kCastDone);

    caster->TakeDamage(DamageHit{.amount = 10.0f, .attacker = attacker});
    EXPECT_EQ(caster->mana, 40.0f) << "two mana a point";
    EXPECT_EQ(caster->hitPoints, 100.0f);
    ASSERT_EQ(attacker->hits.size(), 1u) << "the attacking actor is struck back";
    EXPECT_EQ(attacker->hits[0].amount, 7.0f);

    // A blow from no actor (a trap, a field) is paid for but not answered.
    caster->TakeDamage(DamageHit{.amount = 5.0f});
    EXPECT_EQ(caster->mana, 30.0f);
    EXPECT_EQ(attacker->hits.size(), 1u);

    // 20 points cost 40 of the 30 left: the shield breaks, the 5 points not paid for go through, and
    // the breaking blow is not answered.
    caster->TakeDamage(DamageHit{.amount = 20.0f, .attacker = attacker});
    EXPECT_EQ(caster->mana, 0.0f);
    EXPECT_EQ(caster->hitPoints, 95.0f);
    EXPECT_EQ(caster->manaShieldRatio, 0.0f);
    EXPECT_EQ(caster->shieldHitCallback.function, nullptr);
    EXPECT_EQ(attacker->hits.size(), 1u);
    caster->TakeDamage(DamageHit{.amount = 10.0f, .attacker = attacker});
    EXPECT_EQ(caster->hitPoints, 85.0f) << "no shield any more";
}

TEST_F(ManaShieldMagicTest, AShieldWithoutAnswersAbsorbsOnly) {
    auto* kind = LoadSpell<ManaShieldMagic>("(type SPELL MANA_SHIELD (consumption 1) (fxManaShield [data\\fx\\t\\mark.glow]))\n");
    ASSERT_NE(kind, nullptr);
    caster->mana = 50.0f;
    ASSERT_EQ(kind->Cast(caster, nullptr, nullptr), kCastDone);
    EXPECT_EQ(caster->shieldHitCallback.function, nullptr) << "no handler";
    EXPECT_EQ(ShieldEffects(), 1u);
    const float hitPoints = caster->hitPoints;
    caster->TakeDamage(DamageHit{.amount = 10.0f, .attacker = attacker});
    EXPECT_EQ(caster->mana, 40.0f);
    EXPECT_EQ(caster->hitPoints, hitPoints);
    EXPECT_TRUE(attacker->hits.empty());
}

// A consumption not above 0 raises no shield: the hit goes to the hit points and the mana stays; a
// negative one is reported at its key's line, since it would otherwise pay mana for every hit.
TEST_F(ManaShieldMagicTest, AConsumptionNotAboveZeroRaisesNoShield) {
    const struct {
        const char* consumption;
        bool warned;
    } cases[] = {{"0", false}, {"-2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.consumption);
        LogCapture log;
        auto* kind = LoadSpell<ManaShieldMagic>(std::string("(type SPELL MANA_SHIELD (type MSN 1)\n (consumption ") +
                                                c.consumption + "))\n");
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(LogCapture::Text().find("test.spell, line 2: consumption below 0") != std::string::npos, c.warned)
            << LogCapture::Text();
        caster->EndManaShield();
        caster->mana = 50.0f;
        caster->hitPoints = caster->maxHitPoints = 100.0f;
        ASSERT_EQ(kind->Cast(caster, nullptr, nullptr), kCastDone);
        EXPECT_EQ(caster->manaShieldRatio, 0.0f);
        caster->TakeDamage(DamageHit{.amount = 10.0f, .attacker = attacker});
        EXPECT_EQ(caster->mana, 50.0f);
        EXPECT_EQ(caster->hitPoints, 90.0f);
    }
}

}  // namespace
