// A designer's goblin whose death throes light an endless aura that follows it in the level (an
// effect event of its die animation naming a halo with free 1), and that lies fallen for two seconds
// before it goes (removeTime 1 1). The hero fells it by clicks on it (the whole program, headless,
// demo_run.h). Once the goblin has gone, its aura, stopped since nothing else would ever end it,
// leaves the location's effect list rather than staying there unseen for the location's life.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/containers/weak_ref.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "game/designers_data.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_fallen_aura {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
using designers_data::DesignersData;

constexpr const char* kAura = "data\\fx\\demo\\aura.glow";  // as the library keys it, lower case

// The living goblin nearest to the hero; null when none.
Actor* NearestGoblin() {
    Actor* nearest = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || actor->definitionName != "goblin") continue;
        if (!nearest || Hero()->DistanceTo(actor) < Hero()->DistanceTo(nearest)) nearest = actor;
    }
    return nearest;
}

// The auras in the location's effect list that follow the object.
std::vector<WeakRef<EffectInstance>> AurasOf(const GameObject* object) {
    std::vector<WeakRef<EffectInstance>> found;
    for (const auto& instance : Here()->effects->instances)
        if (instance->ownerObject == object && instance->libraryEntry && instance->libraryEntry->name == kAura)
            found.emplace_back(instance.get());
    return found;
}

class DemoFallenAuraTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    TempFolder home_{"veltor_demo_fallen_aura"};
    TempFolder root_{"veltor_demo_fallen_aura_root"};
};

TEST_F(DemoFallenAuraTest, TheEndlessAuraOfAFallenGoblinGoesWithIt) {
    DesignersData data(root_.path);
    data.Write("fx/demo/aura.glow", DesignersData::Read("fx/demo/halo.glow") + "(dyn (free 1))\n");
    data.Replace("models/demo/worm/goblin.mdl", "(animation figure_die.raw [die]\n    (speed 1))",
                 "(animation figure_die.raw [die]\n    (speed 1)\n    (fx 0.05 data\\fx\\demo\\aura.glow))");
    data.Replace("actors/goblin.actor", "(hp 60)", "(hp 5)\n(removeTime 1 1)");
    // Its balance row gives an enemy its hit points in place of the (hp) key: there too.
    data.Replace("config/actors.txt", "goblin\tNORMAL\tGB 1\t55 65\t", "goblin\tNORMAL\tGB 1\t5\t");
    if (HasFatalFailure()) return;
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        // The shore's scene heard first, as a player who begins there does.
        demo_run::HearTheGuardAtTheShore(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* goblin = NearestGoblin();
        ASSERT_NE(goblin, nullptr) << "no goblin in the demo";
        const WeakRef<Actor> kept = goblin;

        // Clicks on the goblin where the pointer rests on it (what lies behind it, the portal's box
        // among them, is not clicked), or, away from it, a step towards it on open ground, until the
        // hero's blows fell it: a place where the pointer rests on a box is passed over, since a click
        // on the portal's would take the hero away to the ridge. Beside it, where no click lands on it
        // (at the corner of its round it stands in the lever's box), he waits for it to come out, as it
        // does to claw him or to walk on its round; a long wait there ends with a step back from it.
        // The gateway's question, should a click reach the portal after all, is refused; the hero is
        // kept on his feet meanwhile.
        int waited = 0;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (!kept || kept->IsDead()) return true;
                Hero()->SetHitPoints(Hero()->maxHitPoints);
                if (guiManager.FindVisibleWindow("gateway")) run.Strike("esc", 5);
                if (!(Hero()->actionState & Actor::kActionIdle)) return false;
                if (demo_run::ClickWherePointedAt(run, kept) || !kept) {
                    waited = 0;
                    return false;
                }
                const Vec3 from = Hero()->position, at = kept->position;
                if (Hero()->DistanceTo(kept.Get()) > 40.0f) {
                    waited = 0;
                    demo_run::WalkToward(run, at.x, at.z, 40.0f, 1);
                } else if (++waited > 90) {
                    waited = 0;
                    const float away = std::max(std::hypot(from.x - at.x, from.z - at.z), 1.0f);
                    demo_run::WalkToward(run, from.x + (from.x - at.x) / away * 80.0f,
                                         from.z + (from.z - at.z) / away * 80.0f, 20.0f, 1);
                }
                return false;
            },
            1500))
            << "the goblin was not felled";
        std::vector<WeakRef<EffectInstance>> auras;
        ASSERT_TRUE(run.FramesUntil([&] { return kept && !(auras = AurasOf(kept)).empty(); }, 60))
            << "the goblin's death lit no aura in the level";
        ASSERT_TRUE(run.FramesUntil([&] { return !kept; }, 150)) << "the fallen goblin never went";
        EXPECT_TRUE(run.FramesUntil(
            [&] { return std::none_of(auras.begin(), auras.end(), [](const auto& aura) { return bool(aura); }); }, 30))
            << "the aura of the goblin that went stays in the level's effect list, unseen";
    });
}

}  // namespace demo_fallen_aura
}  // namespace
