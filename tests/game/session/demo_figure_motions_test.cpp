// The figures' motions and their events as a player meets them, in one game of Velt (the whole
// program, headless, driven by keys, clicks and typed console lines, demo_run.h): the goblin casts a
// shadow; a pistol taken up by clicks shoots it, and L reloads the pistol, whose shot comes back at
// the reload's click, not before; the road sword taken up into the other weapon set (G) glows as its
// blows come down, and with the swirl chosen in the skill window a blow now and then becomes Velt's
// swirl, flashing the sword blue.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_figure_motions {

using demo_run::DemoRun;
using demo_run::StepOnTheGroundTowards;
using demo_run::Playing;
using demo_run::NearestOf;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

// The name of the model effect (layer) drawn over the object; empty for none.
std::string LayerShownOn(const DynamicObject* object) {
    const ModelEffectInstance* effect = object && object->model ? object->model->currentEffect.Get() : nullptr;
    return effect && effect->definition ? effect->definition->name : std::string();
}

Vec3 Above(const Vec3& at, float lift) { return {at.x, at.y + lift, at.z}; }

// The items lying free in the location, made from the named definition.
std::vector<Item*> LyingItems(const std::string& definition) {
    std::vector<Item*> found;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* item = dynamic_cast<Item*>(object); item && item->definitionPath.find(definition) != std::string::npos)
            found.push_back(item);
    return found;
}

// The hero clicks the item where it lies (walking towards it while it is off the screen) until
// taken() tells it is his; each frame is handed to watch first.
bool PickUp(DemoRun& run, Item* item, const std::function<bool()>& taken, const std::function<void()>& watch = [] {}) {
    Actor* hero = Hero();
    const Vec3 at = item->position;
    return run.FramesUntil(
        [&] {
            watch();
            if (taken()) return true;
            if (hero->actionState & Actor::kActionIdle)
                if (!run.ClickWorld(Above(at, 3.0f), 3)) StepOnTheGroundTowards(run, at);
            return false;
        },
        900);
}

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// Whether the next frame draws the node's shadow: its edge mesh as a stencil volume or, without
// stencil, flat on the ground.
bool FrameDrawsShadowOf(DemoRun& run, const ModelNode& node) {
    if (!node.instance || !node.instance->edgeMesh) return false;
    const EdgeMesh& edges = *node.instance->edgeMesh;
    const std::string volume = " vertices=" + std::to_string(edges.outputCount) +
                               " indices=" + std::to_string(edges.silhouetteCount * 6) + " ";
    const std::string flat =
        " vertices=" + std::to_string(edges.vertexCount) + " indices=" + std::to_string(edges.indexCount) + " ";
    const std::vector<std::string> trace = run.FrameTrace();
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& line) {
        return line.rfind("draw ", 0) == 0 && (line.find(volume) != std::string::npos || line.find(flat) != std::string::npos);
    });
}

class DemoFigureMotionsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }
    TempFolder home_{"veltor_demo_figure_motions"};
};

TEST_F(DemoFigureMotionsTest, AShadowThePistolsReloadAndTheSwirlFlashingTheSword) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        // The fighters come for him at once: unhurt, he keeps to what is tested.
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ASSERT_TRUE(gameSession.cheatNoDamage) << "the cheat line took no effect";

        Actor* goblin = NearestOf("data\\actors\\goblin.actor");
        ASSERT_NE(goblin, nullptr);
        const int32_t goblinId = goblin->id;
        const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };

        Weapon* pistol = nullptr;
        {
            SCOPED_TRACE("the goblin casts a shadow, and a pistol taken up shoots it");
            pistol = AsWeapon(Here()->dynamicObjects->CreateAndAdd("data\\items\\weapons\\pistol.weapon", true));
            ASSERT_NE(pistol, nullptr);
            Vec3 spot = {hero->position.x + 40.0f, 0, hero->position.z};
            spot.y = Here()->GroundHeightAt(spot.x, spot.z);
            pistol->PlaceAt(nullptr, nullptr, spot);
            ASSERT_TRUE(PickUp(run, pistol, [&] { return pistol->owner == hero; })) << "clicks did not take the pistol";
            run.Frames(5);
            ASSERT_EQ(hero->wieldedWeapon, pistol) << "the pistol did not go into his free hand";
            ASSERT_EQ(pistol->bulletsLeft, pistol->bullets);

            // Up to the goblin, until it shows near him: its shadow is drawn.
            bool shadow = false;
            run.FramesUntil(
                [&] {
                    Actor* g = goblinHere();
                    if (!g || g->IsDead()) return true;
                    if (hero->DistanceTo(g) < 300.0f && run.ScreenPointOf(Above(g->position, 10.0f)))
                        shadow = shadow || FrameDrawsShadowOf(run, *g->model);
                    else if (hero->actionState & Actor::kActionIdle)
                        StepOnTheGroundTowards(run, g->position);
                    return shadow;
                },
                60 * 30);
            EXPECT_TRUE(shadow) << "the goblin casts no shadow";
            // A click on it shoots it: a shot of the magazine is spent.
            int frame = 0;
            EXPECT_TRUE(run.FramesUntil(
                [&] {
                    Actor* g = goblinHere();
                    if (!g || pistol->bulletsLeft < pistol->bullets) return true;
                    if (frame++ % 60 == 0) run.ClickWorld(Above(g->position, 10.0f), 1);
                    return false;
                },
                60 * 20))
                << "clicks on the goblin fired no shot";
        }

        {
            SCOPED_TRACE("L reloads the pistol: the shots come back at the reload's click");
            run.FramesUntil([&] { return Playing(hero) != "attack"; }, 90);
            const int left = pistol->bulletsLeft;
            ASSERT_LT(left, pistol->bullets) << "his shots spent nothing of the magazine";
            run.Strike("l", 1);
            bool reloadingEmpty = false, reloadingFull = false;
            run.FramesUntil(
                [&] {
                    if (Playing(hero) == "reload") {
                        reloadingEmpty = reloadingEmpty || pistol->bulletsLeft == left;
                        reloadingFull = reloadingFull || pistol->bulletsLeft == pistol->bullets;
                    }
                    return reloadingFull;
                },
                60);
            EXPECT_TRUE(reloadingEmpty) << "L did not start the reload, or it refilled at once";
            EXPECT_TRUE(reloadingFull) << "the reload's click did not bring the shots back";
            run.Frames(30);
            EXPECT_EQ(pistol->bulletsLeft, pistol->bullets);
        }

        {
            SCOPED_TRACE("the road sword glows at its blows, and now and then a blow is the swirl");
            const std::vector<Item*> swords = LyingItems("weapons\\sword.weapon");
            ASSERT_FALSE(swords.empty()) << "no sword lies by the road";
            Item* sword = swords.front();
            // G takes up the other weapon set, whose hand is free: the sword taken goes into it.
            run.Strike("g", 10);
            ASSERT_NE(hero->wieldedWeapon, pistol) << "G did not put the pistol's set away";
            ASSERT_TRUE(PickUp(run, sword, [&] { return sword->owner == hero; })) << "clicks did not take the sword";
            run.Frames(5);
            ASSERT_EQ(hero->wieldedWeapon, sword) << "the sword did not go into the other set's free hand";
            Skill* swirl = demo_run::ChooseInSkillWindow(run, "swirl_of_dead");
            ASSERT_NE(swirl, nullptr);
            ASSERT_EQ(hero->activeSkills[swirl->group], swirl) << "a click on the swirl did not choose it";
            // Blows that hardly hurt: the fight lasts until the swirl comes.
            ConsoleLine(run, "Cheat(\"damage 0.01\")");
            std::set<std::string> swordLayers, swirlLayers;
            bool sawSwirl = false;
            std::map<const Actor*, int> passedOver;  // foes not clicked until that frame
            const Actor* lastFoe = nullptr;
            const bool swirled = run.FramesUntil(
                [&] {
                    const std::string playing = Playing(hero);
                    sawSwirl = sawSwirl || playing == "swirl";
                    (playing == "swirl" ? swirlLayers : swordLayers).insert(LayerShownOn(sword));
                    if (playing == "swirl" && swirlLayers.count("blue")) return true;
                    // A click on a foe standing at the lever or the portal uses that instead and is
                    // answered no; the hero then turns to the other foes for a while.
                    if (guiManager.FindVisibleWindow("gateway")) {
                        run.Strike("esc", 5);
                        if (lastFoe) passedOver[lastFoe] = run.frames + 300;
                    }
                    Actor* enemy = nullptr;
                    for (DynamicObject* object : Here()->dynamicObjects->objects) {
                        Actor* actor = AsActor(object);
                        if (!actor || actor->IsDead() || !(actor->GetSide() & kSideEnemyGroup)) continue;
                        if (passedOver.count(actor) && passedOver[actor] > run.frames) continue;
                        if (!enemy || hero->DistanceTo(actor) < hero->DistanceTo(enemy)) enemy = actor;
                    }
                    if (!enemy || !(hero->actionState & Actor::kActionIdle)) return false;
                    lastFoe = enemy;
                    if (!run.ClickWorld(Above(enemy->position, 10.0f), 1)) StepOnTheGroundTowards(run, enemy->position);
                    return false;
                },
                120 * 30);
            EXPECT_TRUE(sawSwirl) << "no blow became the swirl";
            EXPECT_TRUE(swirled) << "the swirl did not flash the sword blue";
            EXPECT_EQ(swordLayers.count("glow"), 1u) << "the sword did not glow at its blows";
        }
    });
}

}  // namespace demo_figure_motions
}  // namespace
