// The demo's fights as a player meets them, in one game of Velt (the whole program, headless, driven
// by clicks, demo_run.h): with a sword that knocks back taken up by a
// click, the goblin struck by clicks on it is thrown back at each blow, its model playing its recoil
// motion, until it falls.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "items/item_types.h"
#include "level/dynamic_object_manager.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_fights {

using demo_run::DemoRun;
using demo_run::Playing;
using demo_run::NearestOf;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

bool Begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

Vec3 Above(const Vec3& at, float lift) { return {at.x, at.y + lift, at.z}; }


class DemoFightsTest : public demo_run::DemoTest {
protected:
    DemoFightsTest() : DemoTest("veltor_demo_fights") {}
};

TEST_F(DemoFightsTest, TheGoblinStruckWithAKnockingSwordRecoils) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        // A sword that knocks back (a "of Pushing" roll, here made sure of) lies beside Velt; a
        // click takes it into his free hand.
        auto* sword = dynamic_cast<Item*>(Here()->dynamicObjects->CreateAndAdd("data\\items\\weapons\\sword.weapon", true));
        ASSERT_NE(sword, nullptr);
        sword->properties[PropertyIndexFromName("RECOIL")] = 20;  // the weakest the affix rolls
        Vec3 spot = {hero->position.x + 40.0f, 0.0f, hero->position.z};
        spot.y = Here()->GroundHeightAt(spot.x, spot.z);
        sword->PlaceAt(nullptr, nullptr, spot);
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (sword->owner == hero) return true;
                if (hero->actionState & Actor::kActionIdle)
                    if (!run.ClickWorld(Above(spot, 5.0f), 3)) StepTowards(run, spot);
                return false;
            },
            600))
            << "clicks on the sword did not take it";
        run.Frames(5);
        ASSERT_EQ(hero->wieldedWeapon, sword) << "the sword did not go into his free hand";

        // The goblin by the road struck by clicks on it until it falls: a blow throws it back,
        // playing its recoil motion.
        Actor* goblin = NearestOf("data\\actors\\goblin.actor");
        ASSERT_NE(goblin, nullptr) << "no goblin in the demo";
        const int32_t goblinId = goblin->id;
        const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
        std::set<std::string> goblinMotions;
        bool recoiled = false;
        const bool felled = run.FramesUntil(
            [&] {
                Actor* g = goblinHere();
                if (!g || g->IsDead()) return true;
                const std::string motion = Playing(g);
                goblinMotions.insert(motion);
                recoiled |= Begins(motion, "recoil");
                if (hero->hitPoints < 0.4f * hero->maxHitPoints) hero->SetHitPoints(hero->maxHitPoints);  // a potion
                // The goblin's round passes the valley's gateway, which asks whether to leave: no.
                if (guiManager.FindVisibleWindow("gateway")) run.Strike("esc", 5);
                if (hero->actionState & Actor::kActionIdle)
                    if (!run.ClickWorld(Above(g->position, 10.0f), 1)) StepTowards(run, g->position);
                return false;
            },
            1800);
        std::string motions;
        for (const std::string& m : goblinMotions) motions += "\"" + m + "\" ";
        EXPECT_TRUE(recoiled) << "the goblin struck by the sword never played its recoil motion; it played " << motions;
        ASSERT_TRUE(felled) << "the goblin was not felled";
    });
}

}  // namespace demo_fights
}  // namespace
