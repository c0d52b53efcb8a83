// The caster's own movement and likeness: TELEPORT along a drawn path and HOLOGRAM at a point.

#include <gtest/gtest.h>

#include "level/nav_route_fixture.h"
#include "level/navigation_map.h"
#include "magic/strike_world.h"
#include "magic/teleport_magic.h"
#include "models/library_layer.h"
#include "models/model_effect_instance.h"
#include "models/model_node.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

// Stands a hero with a model on a small walk network, so that both steps of the spell show: the
// turn and the model effect when cast, the new position when executed.
class TeleportMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        // Puts a definition named "blank" in the model effect library, the name that Blank looks
        // for on the hero.
        AddLibraryLayer("blank");
        hero = AddCreature("hero", ground.Centre('h'), strike_world::kHeroSide);
        hero->model = new ModelNode;
        hero->EnsureWalker();
        hero->PlaceAt(nullptr, ground.A('h'), ground.Centre('h'));
    }
    void TearDown() override { modelEffectLibrary.Clear(); }

    // Each letter names a quad of the ground map. An empty string gives a path object without
    // nodes, which is a different case from a null path.
    std::unique_ptr<SpellPath> PathOf(const char* names) {
        auto path = std::make_unique<SpellPath>();
        for (const char* c = names; *c; ++c) path->Append(ground[*c]);
        return path;
    }
    // True needs both the effect and its end time of 0.5; the first effect of that name decides.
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

    // The path starts on the hero's own quad, so the turn has to aim at the second node, a.
    std::unique_ptr<SpellPath> path = PathOf("habe");
    const float before = hero->GetYaw();
    EXPECT_EQ(kind->CastOnPath(hero, path.get()), kCastAnimGround);
    EXPECT_NE(hero->GetYaw(), before) << "toward the second node";
    EXPECT_TRUE(Blank());

    // Casting took a plain pointer and left the path with the test; executing takes the owning
    // pointer by reference and empties it.
    ASSERT_TRUE(kind->ExecuteOnPath(hero, path));
    EXPECT_EQ(path, nullptr) << "taken over and freed";
    EXPECT_NEAR(hero->position.x, ground.Centre('e').x, 0.1f) << "snapped onto the walk network";
    EXPECT_NEAR(hero->position.z, ground.Centre('e').z, 0.1f) << "snapped onto the walk network";
    EXPECT_FALSE(kind->ExecuteOnPath(nullptr, path));
}

TEST_F(TeleportMagicTest, AOneNodePathPlacesWithoutATurnAndAttackingOrNoPathRefuses) {
    auto* kind = LoadSpell<TeleportMagic>("(type SPELL TELEPORT)\n");
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<SpellPath> path = PathOf("e");
    const float before = hero->GetYaw();
    EXPECT_EQ(kind->CastOnPath(hero, path.get()), kCastAnimGround);
    // With a single node there is no second one to face, so neither the turn nor the effect
    // happens, yet the hero is still moved.
    EXPECT_EQ(hero->GetYaw(), before);
    EXPECT_FALSE(Blank());
    ASSERT_TRUE(kind->ExecuteOnPath(hero, path));
    EXPECT_NEAR(hero->position.x, ground.Centre('e').x, 0.1f) << "snapped onto the walk network";

    std::unique_ptr<SpellPath> empty = PathOf("");
    EXPECT_EQ(kind->CastOnPath(hero, nullptr), kCastRefused);
    EXPECT_EQ(kind->CastOnPath(hero, empty.get()), kCastRefused);
    // Two nodes make a path that would otherwise do, which leaves the attacking state as the
    // reason for the refusal.
    path = PathOf("eh");
    hero->actionState = Actor::kActionAttacking;
    EXPECT_EQ(kind->CastOnPath(hero, path.get()), kCastRefused);
    EXPECT_EQ(kind->GetParameter(kParamTime, 1), 0.0f);
}

}  // namespace
