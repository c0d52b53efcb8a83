// The caster's own movement and likeness: TELEPORT along a drawn path and HOLOGRAM at a point.

#include <gtest/gtest.h>

#include "characters/companions/hologram.h"
#include "characters/ai/level_scaling.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "level/navigation_map.h"
#include "magic/strike_world.h"
#include "magic/spells/magic_sweep.h"
#include "magic/kinds/teleport_magic.h"
#include "models/library_layer.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_node.h"
#include "support/scoped_value.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

// Sends a caster along a path drawn over a small walk network and checks the two halves of the
// teleport. CastOnPath looks at a borrowed path, turns the caster toward the second node and
// starts the short blank layer; ExecuteOnPath then takes the path over and puts the caster on its
// last node. The network is built with the fixture, before SetUp places the hero on it.
class TeleportMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        AddLibraryLayer("blank");
        hero = AddCreature("hero", ground.Centre('h'), strike_world::kHeroSide);
        // Blank() reads the model's effects, and the blank layer needs a model to run on.
        hero->model = new ModelNode;
        hero->EnsureWalker();
        // Puts the hero on the quad of h, so a landing on e is a real change of place.
        hero->PlaceAt(nullptr, ground.A('h'), ground.Centre('h'));
    }
    void TearDown() override { modelEffectLibrary.Clear(); }

    // Each letter becomes one node in the order written: "habe" starts at h, passes a and b and
    // ends at e.
    std::unique_ptr<SpellPath> PathOf(const char* names) {
        auto path = std::make_unique<SpellPath>();
        for (const char* c = names; *c; ++c) path->Append(ground[*c]);
        return path;
    }
    // True when the layer runs with an end time of exactly 0.5; a blank layer of another length
    // counts as a failure.
    bool Blank() const {
        for (ModelEffectInstance* effect : hero->model->modelEffects)
            if (effect->definition->name == "blank") return effect->endTime == 0.5f;
        return false;
    }

    // Quads of 25 units: the caster at h, a path over a and b to e.
    route_test::RouteMap ground{location, {"h.a.....", "..b.....", "........", "......e."}};
    Creature* hero = nullptr;
};

TEST_F(TeleportMagicTest, TheCasterTurnsAlongThePathAndLandsOnItsLastNode) {
    auto* kind = LoadSpell<TeleportMagic>("(type SPELL TELEPORT)\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetPath);
    EXPECT_EQ(spell->repeatFlag, 1);

    std::unique_ptr<SpellPath> path = PathOf("habe");
    const float before = hero->GetYaw();
    // The path is lent as a bare pointer here, because the later Execute still needs it.
    EXPECT_EQ(kind->CastOnPath(hero, path.get()), kCastAnimGround);
    EXPECT_NE(hero->GetYaw(), before) << "toward the second node";
    EXPECT_TRUE(Blank());

    // The owning pointer is passed by reference and comes back null, so the caller cannot use or
    // free the path a second time.
    ASSERT_TRUE(kind->ExecuteOnPath(hero, path));
    EXPECT_EQ(path, nullptr) << "taken over and freed";
    // From h to e is six quads across and three down, 150 by 75 units, so a tolerance of 0.1
    // cannot mistake another node for the last one.
    EXPECT_NEAR(hero->position.x, ground.Centre('e').x, 0.1f) << "snapped onto the walk network";
    EXPECT_NEAR(hero->position.z, ground.Centre('e').z, 0.1f) << "snapped onto the walk network";
    EXPECT_FALSE(kind->ExecuteOnPath(nullptr, path));
}

TEST_F(TeleportMagicTest, AOneNodePathPlacesWithoutATurnAndAttackingOrNoPathRefuses) {
    auto* kind = LoadSpell<TeleportMagic>("(type SPELL TELEPORT)\n");
    ASSERT_NE(kind, nullptr);
    // With a single node there is no second one to turn toward, so the heading stays and the blank
    // layer is not started, yet the cast goes ahead.
    std::unique_ptr<SpellPath> path = PathOf("e");
    const float before = hero->GetYaw();
    EXPECT_EQ(kind->CastOnPath(hero, path.get()), kCastAnimGround);
    EXPECT_EQ(hero->GetYaw(), before);
    EXPECT_FALSE(Blank());
    ASSERT_TRUE(kind->ExecuteOnPath(hero, path));
    EXPECT_NEAR(hero->position.x, ground.Centre('e').x, 0.1f) << "snapped onto the walk network";

    std::unique_ptr<SpellPath> empty = PathOf("");
    EXPECT_EQ(kind->CastOnPath(hero, nullptr), kCastRefused);
    EXPECT_EQ(kind->CastOnPath(hero, empty.get()), kCastRefused);
    path = PathOf("eh");
    // The path has two nodes and would be accepted otherwise, so the refusal comes from the attack
    // in progress.
    hero->actionState = Actor::kActionAttacking;
    EXPECT_EQ(kind->CastOnPath(hero, path.get()), kCastRefused);
    EXPECT_EQ(kind->GetParameter(kParamTime, 1), 0.0f);
}

// Casts holograms at a point and reads the finished creature back from the location. Execute works
// out life, damage and mana use from the spell's curves, the caster's fire bonus and the global
// level scaling, then leaves the caster with one hologram, replacing an earlier one.
class HologramMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        AddLibraryLayer("ghost");
        hero = AddCreature("hero", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    }
    void TearDown() override { modelEffectLibrary.Clear(); }

    // The caster's holograms in the location.
    std::vector<Hologram*> Holograms() {
        std::vector<Hologram*> found;
        // Picks holograms by type and does not compare owners, which is enough while the hero is
        // the one creature casting.
        for (DynamicObject* object : location.dynamicObjects->objects)
            if (Hologram* hologram = dynamic_cast<Hologram*>(object)) found.push_back(hologram);
        return found;
    }

    Creature* hero = nullptr;
    // Doubles the global damage factor while the fixture lives, so damage that skipped the level
    // scaling would show as 6 instead of 12.
    ScopedValue<float> scaledDamage{levelScaling.damageFactor, 2.0f};
};

TEST_F(HologramMagicTest, ANewHologramReplacesTheOldWithTheBonusOnItsLifeAndDamage) {
    auto* kind = LoadSpell<HologramMagic>(
        "(type SPELL HOLOGRAM (life 10) (damageFactor 4) (consumption 0.5 0.1) (layer ghost))\n(magic_energy FIRE)\n"
        "(fxPos [data\\fx\\t\\mark.glow])\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetPathPoint);
    GiveFireBonus(hero, 50);
    // At level 3 the consumption is 0.5 + 2 x 0.1 = 0.7. Life and damage have no growth number and
    // stay at 10 and 4 before the bonus.
    spell->castLevel = 3;
    const Vec3 point{80.0f, 0.0f, 40.0f};
    const float yaw = hero->GetYaw();
    EXPECT_EQ(kind->Cast(hero, nullptr, &point), kCastAnimFire);
    EXPECT_NE(hero->GetYaw(), yaw);

    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    ASSERT_EQ(Holograms().size(), 1u);
    Hologram* first = Holograms()[0];
    EXPECT_FLOAT_EQ(first->lifetime, 15.0f) << "10 x 1.5";
    // 4 x 1.5 = 6, then x 2 from the scaling factor. The life gets the bonus but not this factor.
    EXPECT_FLOAT_EQ(first->reflectDamage, 12.0f) << "4 x 1.5, scaled by the game's level scaling";
    EXPECT_FLOAT_EQ(first->manaPerDamage, 0.7f) << "at the cast level, without the bonus";
    EXPECT_EQ(first->damageKind, kSchoolFire);
    EXPECT_EQ(first->vanishFx.size(), 1u) << "the spell's effects at the point";
    EXPECT_EQ(first->Owner(), hero);
    EXPECT_NEAR(first->position.x, point.x, 0.01f);
    EXPECT_NE(first->modelEffect, nullptr) << "the ghost look";
    // A new hologram starts at 0, so a leftover 1 after the second cast would mean the old one was
    // kept.
    first->elapsed = 1.0f;  // marks the first

    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    ASSERT_EQ(Holograms().size(), 1u) << "the earlier one is gone";
    EXPECT_EQ(Holograms()[0]->elapsed, 0.0f) << "a new one";
    // The caster's own list must drop the replaced hologram too, or it would hold two.
    EXPECT_EQ(hero->ownedObjects.size(), 1u);
    EXPECT_FALSE(kind->Execute(nullptr, nullptr, &point));
}

TEST_F(HologramMagicTest, ParametersAndCopies) {
    auto* kind = LoadSpell<HologramMagic>("(type SPELL HOLOGRAM (life 10 1) (damageFactor 4) (consumption 0.5) (layer ghost))\n");
    ASSERT_NE(kind, nullptr);
    // The plain value of the curve: the doubled level scaling is not applied here, or this would
    // read 8.
    EXPECT_EQ(kind->GetParameter(kParamDamage, 2), 4.0f);
    // 10 + 1 x 1 = 11 at level 2.
    EXPECT_EQ(kind->GetParameter(kParamTime, 2), 11.0f);
    EXPECT_EQ(kind->GetParameter(kParamRange, 2), 0.0f);
    const LevelScaledValue two = LevelScaledValue::Constant(2.0f);
    kind->SetParameter(ParameterTag("DAMA"), &two);
    kind->SetParameter(ParameterTag("LIFE"), &two);
    kind->SetParameter(ParameterTag("CONS"), &two);
    // A tag this kind has no value for, passed with a null curve, must go by without harm.
    kind->SetParameter(ParameterTag("RANG"), nullptr);
    // Copied after the changes, so the three values of 2 show that the clone takes the current
    // curves and not those of the definition.
    std::unique_ptr<MagicEffect> copy = kind->Clone();
    auto* copied = static_cast<HologramMagic*>(copy.get());
    EXPECT_EQ(copied->layerName, "ghost");
    EXPECT_EQ(copied->damageFactor.ValueAt(1), 2.0f);
    EXPECT_EQ(copied->life.ValueAt(1), 2.0f);
    EXPECT_EQ(copied->consumption.ValueAt(1), 2.0f);
}

}  // namespace
