// The thunder kind on a small world: the chain from the target on through its neighbours, the
// point form, the killAround form from the caster, and what immunity, full resistance and a zero
// away distance leave out.

#include <gtest/gtest.h>

#include "fx/core/effect_instance.h"
#include "fx/kinds/shot2_effect.h"
#include "magic/spells/magic_sweep.h"
#include "magic/strike_world.h"
#include "magic/kinds/thunder_magic.h"

namespace {

using strike_world::Creature;
using strike_world::SamePoint;
using strike_world::StrikeWorld;

// The bits a hit carries when the spell text says (magic_energy FIRE); the chain test compares a
// recorded strike against them.
constexpr uint32_t kFireBit = 128;

// One drawn bolt reduced to its two ends, so that a test can check where it starts and where it
// lands.
struct Bolt {
    Vec3 from, to;
};

// Puts a hero at the origin, on the hero side, as the caster of each spell. A creature added
// without a side counts as his enemy, so the sweep finds it.
class ThunderMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        hero = AddCreature("hero", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    }
    // Returns null when the spell does not load, so callers assert on the result before they use
    // the spell. The away distance (40) and away time (2) are not in the text: they are set by tag
    // afterwards, and a test can replace them the same way.
    ThunderMagic* Load(const char* extra = "") {
        // The extra keys go in before the bracket that closes the type list, so they reach the
        // thunder kind itself; magic_energy stands outside that list, as a key of the spell.
        auto* kind = LoadSpell<ThunderMagic>(std::string("(type SPELL THUNDER (damage 10) (damageRange 100) "
                                                         "(fxs [data\\fx\\t\\bolt.shot2])") +
                                             extra + ")\n(magic_energy FIRE)\n");
        if (!kind) return nullptr;
        const LevelScaledValue away = LevelScaledValue::Constant(40.0f), time = LevelScaledValue::Constant(2.0f);
        kind->SetParameter(ParameterTag("ADIS"), &away);
        kind->SetParameter(ParameterTag("ATIM"), &time);
        return kind;
    }
    // The bolts spawned so far, in order.
    std::vector<Bolt> Bolts() {
        std::vector<Bolt> out;
        for (const auto& instance : location.effects->instances) {
            // The location's list can hold other effects too, so the cast filters for bolts; list
            // order is kept, and the tests index into it.
            auto* bolt = dynamic_cast<Shot2Effect*>(instance->effect.get());
            if (bolt) out.push_back({bolt->position, bolt->endPoint});
        }
        return out;
    }
    // The point on a creature that a bolt is drawn to, which need not be its position. The bolt
    // checks ask for it here instead of assuming a height.
    static Vec3 Aim(Creature* creature) {
        Vec3 out;
        ActorTargetPoint(creature, out);
        return out;
    }

    Creature* hero = nullptr;
};

// The target is struck twice, once directly and once by the sweep around it, and the two strikes
// use different damage. With a range of 100, near (50 from the target) is swept and far (250) is
// not, even if the bonus were to widen the range to 150.
TEST_F(ThunderMagicTest, TheChainRunsFromTheTargetThroughItsNeighbours) {
    ThunderMagic* kind = Load();
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetEnemyOrPoint);
    EXPECT_EQ(spell->repeatFlag, 1);
    // A bonus of 50 makes the swept damage 10 x 1.5 = 15, while the direct strike stays at 10.
    GiveFireBonus(hero, 50);
    Creature* target = AddCreature("target", {150.0f, 0.0f, 0.0f});
    // Half resistance gives the target an effect scale of 0.5, which the damage and the drive
    // below both show.
    target->resistances[0] = 50;
    Creature* near = AddCreature("near", {200.0f, 0.0f, 0.0f});
    Creature* far = AddCreature("far", {400.0f, 0.0f, 0.0f});

    EXPECT_TRUE(spell->effect->Execute(hero, target, nullptr));
    // The target's own strike without the bonus, then again as one of its own neighbours.
    ASSERT_EQ(target->hits.size(), 2u);
    // 10 x 0.5: the resistance counts, the bonus does not.
    EXPECT_EQ(target->hits[0].amount, 5.0f);
    EXPECT_EQ(target->hits[0].kindBits, kFireBit);
    // 10 x 1.5 x 0.5: the sweep applies both the bonus and the resistance.
    EXPECT_EQ(target->hits[1].amount, 7.5f);
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0].amount, 15.0f);
    EXPECT_TRUE(SamePoint(near->hits[0].from, target->position));
    EXPECT_TRUE(far->hits.empty());
    // The target is spared the drive; the others go from it by the target's scale (0.5).
    EXPECT_TRUE(target->walks.empty());
    ASSERT_EQ(near->walks.size(), 1u);
    EXPECT_TRUE(SamePoint(near->walks[0].from, target->position));
    // 40 x 0.5 = 20, and the off time below is 2 x 0.5 = 1. The scale is that of the target, since
    // near itself has no resistance set.
    EXPECT_EQ(near->walks[0].distance, 20.0f);
    EXPECT_EQ(near->ai.offTime, 1.0f);
    EXPECT_EQ(target->ai.offTime, 0.0f);

    // One bolt from the weapon, then a link per creature of the chain in visiting order, the last
    // from the target.
    const std::vector<Bolt> bolts = Bolts();
    ASSERT_EQ(bolts.size(), 3u);
    EXPECT_TRUE(SamePoint(bolts[0].from, hero->WeaponPoint(nullptr, nullptr)));
    EXPECT_TRUE(SamePoint(bolts[0].to, Aim(target)));
    // The order in which the sweep visits the two creatures is left open. The start of the second
    // bolt tells which came first, and the remaining checks follow from that.
    const bool nearFirst = SamePoint(bolts[1].from, Aim(near));
    const Vec3 firstAim = nearFirst ? Aim(near) : Aim(target), secondAim = nearFirst ? Aim(target) : Aim(near);
    EXPECT_TRUE(SamePoint(bolts[1].from, firstAim));
    EXPECT_TRUE(SamePoint(bolts[1].to, secondAim));
    // This last link starts at the target's plain position, not at its aim point as a link from a
    // visited creature does.
    EXPECT_TRUE(SamePoint(bolts[2].from, target->position));
    EXPECT_TRUE(SamePoint(bolts[2].to, secondAim));
}

// The direct strike does not ask for the target's side, but the sweep does. A friend is therefore
// hit once for the full 10, and with an empty chain no link follows the weapon's bolt.
TEST_F(ThunderMagicTest, WithNoNeighbourOnlyTheFirstBoltAndTheTargetsDamage) {
    ASSERT_NE(Load(), nullptr);
    Creature* target = AddCreature("target", {150.0f, 0.0f, 0.0f}, strike_world::kHeroSide);  // a friend: not swept
    EXPECT_TRUE(spell->effect->Execute(hero, target, nullptr));
    EXPECT_EQ(Bolts().size(), 1u);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].amount, 10.0f);
}

// Both a target and a point are passed, and the point wins. The two struck creatures stand 20 and
// 40 from it; the target is about 335 away, so neither a direct strike nor the sweep touches it.
TEST_F(ThunderMagicTest, KillAroundIgnoresTheTargetAndStrikesFromTheCaster) {
    ASSERT_NE(Load(" (killAround 1) (layer shock)"), nullptr);
    const Vec3 point{300.0f, 0.0f, 0.0f};
    Creature* target = AddCreature("target", {0.0f, 0.0f, 150.0f});
    Creature* a = AddCreature("a", {320.0f, 0.0f, 0.0f});
    Creature* b = AddCreature("b", {300.0f, 0.0f, 40.0f});
    EXPECT_TRUE(spell->effect->Execute(hero, target, &point));
    EXPECT_TRUE(target->hits.empty());
    for (Creature* struck : {a, b}) {
        SCOPED_TRACE(struck->ownName);
        ASSERT_EQ(struck->hits.size(), 1u);
        // Two origins are in play: the hit is reported as coming from the point, while the drive
        // below starts at the hero.
        EXPECT_TRUE(SamePoint(struck->hits[0].from, point));
        ASSERT_EQ(struck->walks.size(), 1u);
        EXPECT_TRUE(SamePoint(struck->walks[0].from, hero->position)) << "driven away from the caster";
    }
    const std::vector<Bolt> bolts = Bolts();
    // One bolt per struck creature and no extra one from the weapon to the point, which the other
    // forms have.
    ASSERT_EQ(bolts.size(), 2u);
    for (const Bolt& bolt : bolts) EXPECT_TRUE(SamePoint(bolt.from, hero->position));
}

// All three creatures stand within 30 of the point, so range spares nobody. What differs is the
// reason: a full resistance scales everything to 0, while an immunity matching the spell's FREEZE
// action blocks the drive and the link but not the damage.
TEST_F(ThunderMagicTest, TheImmuneAndTheFullyResistingTakeTheirDamageAndNothingElse) {
    ASSERT_NE(Load(" (action FREEZE)"), nullptr);
    const Vec3 point{300.0f, 0.0f, 0.0f};
    Creature* resisting = AddCreature("resisting", {320.0f, 0.0f, 0.0f});
    resisting->resistances[0] = 100;
    Creature* immune = AddCreature("immune", {280.0f, 0.0f, 0.0f});
    immune->immunities = Actor::kImmuneFreeze;
    Creature* plain = AddCreature("plain", {300.0f, 0.0f, 30.0f});

    EXPECT_TRUE(spell->effect->Execute(hero, nullptr, &point));
    ASSERT_EQ(resisting->hits.size(), 1u);
    // 10 x 0 = 0, yet the strike is still delivered and recorded as a hit.
    EXPECT_EQ(resisting->hits[0].amount, 0.0f);
    ASSERT_EQ(immune->hits.size(), 1u);
    EXPECT_EQ(immune->hits[0].amount, 10.0f);
    for (Creature* spared : {resisting, immune}) {
        SCOPED_TRACE(spared->ownName);
        EXPECT_TRUE(spared->walks.empty());
        EXPECT_EQ(spared->ai.offTime, 0.0f);
    }
    ASSERT_EQ(plain->walks.size(), 1u);
    EXPECT_TRUE(SamePoint(plain->walks[0].from, point));
    // The weapon's bolt to the point and one from the point to the plain creature only.
    const std::vector<Bolt> bolts = Bolts();
    ASSERT_EQ(bolts.size(), 2u);
    EXPECT_TRUE(SamePoint(bolts[0].to, point));
    EXPECT_TRUE(SamePoint(bolts[1].from, point));
    EXPECT_TRUE(SamePoint(bolts[1].to, Aim(plain)));
}

// The stun hangs on the drive: the away time is still the 2 set by Load, but without a distance
// the creature gets no off time either. The hit and the bolt to it do not depend on the distance.
TEST_F(ThunderMagicTest, NoAwayDistanceDrivesNobodyButStrikesAll) {
    ThunderMagic* kind = Load();
    ASSERT_NE(kind, nullptr);
    // A default value reads as no distance. It replaces the 40 from Load on the loaded kind, the
    // one the cast below runs.
    const LevelScaledValue none;
    kind->SetParameter(ParameterTag("ADIS"), &none);
    const Vec3 point{300.0f, 0.0f, 0.0f};
    Creature* struck = AddCreature("struck", {310.0f, 0.0f, 0.0f});
    EXPECT_TRUE(spell->effect->Execute(hero, nullptr, &point));
    EXPECT_EQ(struck->hits.size(), 1u);
    EXPECT_TRUE(struck->walks.empty());
    EXPECT_EQ(struck->ai.offTime, 0.0f);
    // The weapon's bolt to the point and one from there to the struck creature: unlike an immune
    // creature, one that is merely not driven keeps its link.
    EXPECT_EQ(Bolts().size(), 2u);
    EXPECT_EQ(kind->GetParameter(kParamDamage, 1), 10.0f);
    EXPECT_EQ(kind->GetParameter(kParamRange, 1), 100.0f);
    EXPECT_EQ(kind->GetParameter(kParamTime, 1), 0.0f);
}

}  // namespace
