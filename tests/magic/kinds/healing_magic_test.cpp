// The healing magic: whom the helper number heals, the refusals, and the effects on the healed.

#include <gtest/gtest.h>

#include "magic/kinds/healing_magic.h"
#include "magic/strike_world.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

// The caster and one helper start wounded, and each test loads a healing spell with the helper key
// it wants to try. Hit points and effect counts then tell who was healed.
class HealingMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        caster = AddCreature("caster", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
        first = AddCreature("first helper", {30.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
        // Helper number 1 means slot 0. The second slot stays empty for the case that must be
        // refused.
        caster->helpers[0] = first;
        for (Creature* c : {caster, first}) c->hitPoints = 40.0f;
    }
    HealingMagic* Load(const char* helper) {
        // The key is put into the definition as text; an empty one leaves the helper number at its
        // default, which heals the caster.
        return LoadSpell<HealingMagic>(std::string("(type SPELL HEALING (type HEA 1) ") + helper +
                                       ")\n(fxObject [data\\fx\\t\\mark.glow])\n");
    }
    static size_t EffectsOn(DynamicObject* object) { return object->ownedFx.size() + object->levelFx.size(); }

    Creature* caster = nullptr;
    Creature* first = nullptr;
};

TEST_F(HealingMagicTest, TheHelperNumberChoosesWhoIsHealed) {
    const struct {
        const char* key;
        bool healsCaster, healsFirst;
        uint8_t result;
    } kCases[] = {
        {"", true, false, kCastDone},           {"(helper 1)", false, true, kCastDone},
        {"(helper 2)", false, false, kCastRefused},  // nobody in the second slot, though the caster is wounded
        {"(helper 3)", true, false, kCastDone}, {"(helper -1)", true, false, kCastDone},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        // Both are wounded again for every case, since a cast fills the hit points up and the next
        // would find nothing to heal.
        caster->hitPoints = first->hitPoints = 40.0f;
        HealingMagic* kind = Load(c.key);
        ASSERT_NE(kind, nullptr);
        // The helper lives through all the cases and may still carry earlier effects, so only the
        // difference is compared.
        const size_t firstEffects = EffectsOn(first);
        EXPECT_EQ(kind->Cast(caster, nullptr, nullptr), c.result);
        EXPECT_EQ(caster->hitPoints, c.healsCaster ? caster->maxHitPoints : 40.0f);
        EXPECT_EQ(first->hitPoints, c.healsFirst ? first->maxHitPoints : 40.0f);
        EXPECT_EQ(EffectsOn(first) - firstEffects, c.healsFirst ? 1u : 0u) << "the spell's fxObject effects";
        // A copy heals the same one.
        std::unique_ptr<MagicEffect> copy = kind->Clone();
        EXPECT_EQ(static_cast<HealingMagic*>(copy.get())->helper, kind->helper);
    }
}

TEST_F(HealingMagicTest, NothingMissingRefusesAndShowsNothing) {
    HealingMagic* kind = Load("");
    ASSERT_NE(kind, nullptr);
    // A gap of 0.005 counts as unhurt and one of 0.02 does not, so the limit lies between them and
    // a rounding remainder does not use up a cast.
    caster->hitPoints = caster->maxHitPoints - 0.005f;
    EXPECT_EQ(kind->Cast(caster, nullptr, nullptr), kCastRefused);
    EXPECT_EQ(EffectsOn(caster), 0u);
    caster->hitPoints = caster->maxHitPoints - 0.02f;
    EXPECT_EQ(kind->Cast(caster, nullptr, nullptr), kCastDone);
    EXPECT_EQ(caster->hitPoints, caster->maxHitPoints);
    EXPECT_EQ(EffectsOn(caster), 1u);
    // A missing caster is refused like one with nothing to heal.
    EXPECT_EQ(kind->Cast(nullptr, nullptr, nullptr), kCastRefused);
}

}  // namespace
