// The figures' motions a player meets in one game of Velt (the whole program, headless, driven by
// clicks, keys and typed console lines, demo_run.h): while Velt talks to the smith both stand at
// ease (the idle of the talk's mood, "idle..vil"), and Velt stands plainly again once the talk is
// closed; up the valley the brute's mace turns one of Velt's blows aside, and Velt, who struck it
// hand to hand, bursts into flame (the "fire" layer, drawn over him); felled by the brute and raised
// by the cheat line, he gets up off his back ("resurrect").

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "world/location/location.h"

namespace {
namespace demo_anims {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::Over;
using demo_run::Playing;
using demo_run::RunApart;

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// A living actor of the location by its own name or its definition's.
Actor* Named(const char* name) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == name || object->definitionName == name)
            if (Actor* actor = AsActor(object); actor && !actor->IsDead()) return actor;
    return nullptr;
}

// The name of the model effect (layer) drawn over the object; empty for none.
std::string LayerShownOn(const DynamicObject* object) {
    const ModelEffectInstance* effect = object && object->model ? object->model->currentEffect.Get() : nullptr;
    return effect && effect->definition ? effect->definition->name : std::string();
}

// The draws of the next frame made with the layer's picture.
int FrameDrawsOfLayer(DemoRun& run, const char* name) {
    const ModelEffectDefinition* layer = modelEffectLibrary.Find(name);
    if (!layer || !layer->texture || !renderDevice) return 0;
    const std::string drawn = "texture0=" + std::to_string(renderDevice->BackendTexture(layer->texture->handle));
    return demo_run::DrawsWith(run.FrameTrace(), drawn);
}

bool Shown(const char* window) { return guiManager.FindVisibleWindow(window) != nullptr; }

class DemoAnimsTest : public demo_run::DemoTest {
protected:
    DemoAnimsTest() : DemoTest("veltor_demo_anims") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

TEST_F(DemoAnimsTest, TalkersStandAtEaseTheBrutesBlockSetsTheStrikerAflameAndTheRaisedGetUp) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        // The fighters up the road come for him: unhurt, he keeps to what is tested.
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ASSERT_TRUE(gameSession.cheatNoDamage) << "the cheat line took no effect";

        {
            SCOPED_TRACE("talkers stand at ease, and stand plainly again when the talk ends");
            EXPECT_EQ(Playing(hero), "idle");
            demo_run::OpenTheSmithsTopics(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            Actor* smith = Named("smith");
            ASSERT_NE(smith, nullptr);
            EXPECT_TRUE(run.FramesUntil([&] { return Playing(hero) == "idle..vil" && Playing(smith) == "idle..vil"; }, 30))
                << "Velt plays \"" << Playing(hero) << "\", the smith \"" << Playing(smith) << "\" while they talk";
            // A click on the empty screen beside the topics closes the talk.
            run.Click(600, 30, 1, 1, 10);
            ASSERT_TRUE(run.FramesUntil([] { return !Shown("actor_list") && !Shown("dialog_view"); }, 60))
                << "the talk did not close";
            EXPECT_TRUE(run.FramesUntil([&] { return Playing(hero) == "idle"; }, 30))
                << "after the talk Velt plays \"" << Playing(hero) << "\"";
        }

        {
            SCOPED_TRACE("the brute's block sets Velt, who struck it, aflame");
            Actor* brute = Named("brute");
            ASSERT_NE(brute, nullptr);
            ASSERT_TRUE(demo_run::WalkToward(run, brute->position.x, brute->position.z, 90.0f, 30 * 120))
                << "Velt did not come up the valley to the brute";
            // Left clicks on the brute whenever Velt is not swinging, until a blow of his is turned aside.
            bool aflame = false;
            int drawn = 0;
            EXPECT_TRUE(run.FramesUntil(
                [&] {
                    if (LayerShownOn(hero) == "fire") {
                        aflame = true;
                        drawn = FrameDrawsOfLayer(run, "fire");
                        return true;
                    }
                    Actor* target = Named("brute");
                    if (!target) return true;
                    if (!(hero->actionState & Actor::kActionAttacking)) run.ClickWorld(Over(target), 1);
                    return false;
                },
                30 * 90))
                << "no blow of Velt's was turned aside in the minute and a half";
            EXPECT_TRUE(aflame) << "the brute fell or no block set Velt aflame";
            EXPECT_GT(drawn, 0) << "the flame is not drawn over Velt";
        }

        {
            SCOPED_TRACE("Velt felled by the brute and raised by the cheat line gets up off his back");
            ConsoleLine(run, "Cheat(\"nodamage 1\")");
            ASSERT_FALSE(gameSession.cheatNoDamage) << "the cheat line did not make Velt mortal again";
            ASSERT_TRUE(run.FramesUntil([&] { return hero->IsDead(); }, 30 * 60)) << "the brute did not fell Velt";
            run.Frames(30);
            ConsoleLine(run, "Cheat(\"resurrect\")");
            bool gotUp = false;
            EXPECT_TRUE(run.FramesUntil(
                [&] {
                    gotUp = gotUp || Playing(hero) == "resurrect";
                    return gotUp;
                },
                10))
                << "the raised Velt plays \"" << Playing(hero) << "\"";
        }
    });
}

}  // namespace demo_anims
}  // namespace
