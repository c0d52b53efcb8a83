// What is worn and how the wearers stand, as a player meets it in one game of Velt (the whole
// program, headless, driven by clicks and keys, demo_run.h): a buckler taken up by clicks goes into
// the free left hand, where the inventory (I) shows it, and hangs there mirrored, as a right hand's
// shield seen in a mirror (its draws' world matrix turns space inside out); on the ridge, the sentry at his post,
// while the hero waits by him, grows bored and looks about (his "bore" motion) within four seconds
// of standing still, where a brawler without his restlessness waits more than four.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/slide_show.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_dynamic.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_worn {

using demo_run::DemoRun;
using demo_run::OnTheRidge;
using demo_run::TakeThePortal;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

// Each draw in the world: its vertex count, where its world matrix puts the model's origin, and the
// sign of that matrix's determinant (negative: the model is drawn mirrored).
struct WorldDraw {
    int vertices = 0;
    Vec3 at{};
    bool mirrored = false;
};

class HandednessRecorder : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        const float* m = state.world;
        const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                          m[2] * (m[3] * m[7] - m[4] * m[6]);
        const bool screen = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        if (!screen) draws.push_back({call.vertexCount, {m[9], m[10], m[11]}, det < 0.0f});
        NullBackend::Draw(call, state);
    }
    std::vector<WorldDraw> draws;
};

HandednessRecorder* recorder = nullptr;
std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<HandednessRecorder>();
    recorder = made.get();
    return made;
}

// The mirrored draws of the next frame.
std::vector<WorldDraw> NextFrameMirrored(DemoRun& run) {
    recorder->draws.clear();
    run.Frame();
    std::vector<WorldDraw> mirrored;
    for (const WorldDraw& draw : recorder->draws)
        if (draw.mirrored) mirrored.push_back(draw);
    return mirrored;
}

float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
Vec3 Above(const Vec3& at, float lift = 3.0f) { return {at.x, at.y + lift, at.z}; }

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// The hero clicks the item where it lies until it is his.
void PickUp(DemoRun& run, Item* item) {
    Actor* hero = Hero();
    const Vec3 at = item->position;
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (item->owner == hero) return true;
            if (hero->actionState & Actor::kActionIdle) run.ClickWorld(Above(at), 3);
            return false;
        },
        600))
        << "clicks on the " << item->definitionName << " did not give it to the hero";
}

bool SlideShowShown() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (dynamic_cast<SlideShowWindow*>(window)) return true;
    return false;
}

// Whether the actor's model plays its look about (not the walking one).
bool LooksAbout(const Actor& actor) {
    const ModelNode* model = actor.model;
    if (!model || !model->instance || !model->instance->currentAnimation) return false;
    const std::string name = model->instance->currentAnimation->name;
    return name.rfind("bore", 0) == 0 && name.rfind("bore_walk", 0) != 0;
}

class DemoWornTest : public demo_run::DemoTest {
protected:
    DemoWornTest() : DemoTest("veltor_demo_worn") {}
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::nullBackendMaker = nullptr;
    }
};

TEST_F(DemoWornTest, AShieldHangsMirroredInTheLeftHandAndTheSentryLooksAboutSoon) {
    demo_run::extraSwitches = {"-cheat"};
    demo_run::nullBackendMaker = MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        // The fighters come for him at once: unhurt, he keeps to what is tested.
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ASSERT_TRUE(gameSession.cheatNoDamage) << "the cheat line took no effect";

        {
            SCOPED_TRACE("a buckler worn in the left hand hangs mirrored");
            EXPECT_TRUE(NextFrameMirrored(run).empty()) << "something is drawn mirrored before the shield is worn";
            auto* buckler = dynamic_cast<Item*>(Here()->dynamicObjects->CreateAndAdd("data\\items\\armour\\buckler.item", true));
            ASSERT_NE(buckler, nullptr);
            Vec3 spot = {hero->position.x + 40.0f, 0, hero->position.z};
            spot.y = Here()->GroundHeightAt(spot.x, spot.z);
            buckler->PlaceAt(nullptr, nullptr, spot);
            run.Frames(3);
            // Lying on the ground it is drawn as it is made.
            EXPECT_TRUE(NextFrameMirrored(run).empty()) << "the buckler on the ground is drawn mirrored";
            PickUp(run, buckler);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            run.Frames(10);
            const auto worn = [&] { return buckler->model && buckler->model->parent == hero->model; };
            // Taken up, it goes into his free left hand; the inventory (I) shows it on that hand's place.
            ASSERT_TRUE(worn()) << "the buckler does not hang on the hero";
            run.Strike("i", 10);
            ASSERT_NE(guiManager.FindVisibleWindow("inventory"), nullptr) << "I opened no inventory";
            auto* leftHand = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("inventory", "pHandL_0"));
            ASSERT_NE(leftHand, nullptr);
            const GUIDynamic* cell = buckler->guiObject;
            ASSERT_TRUE(cell && cell->ownerWindow && cell->ownerWindow->visible) << "the inventory does not show the buckler";
            const int middleX = (cell->left + cell->right) / 2, middleY = (cell->top + cell->bottom) / 2;
            EXPECT_TRUE(middleX > leftHand->left && middleX < leftHand->right && middleY > leftHand->top &&
                        middleY < leftHand->bottom)
                << "the buckler does not show on the left hand's place";
            run.Strike("i", 10);
            const std::vector<WorldDraw> mirrored = NextFrameMirrored(run);
            ASSERT_FALSE(mirrored.empty()) << "the worn buckler is not drawn mirrored";
            for (const WorldDraw& draw : mirrored) {
                EXPECT_LT(Across(draw.at, hero->position), 40.0f) << "a mirrored draw away from the hero";
                EXPECT_EQ(draw.vertices, buckler->model->instance->GetSubmeshVertexCount(0, 0)) << "a mirrored draw that is not the buckler";
            }
        }

        {
            SCOPED_TRACE("the sentry on the ridge looks about soon");
            TakeThePortal(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(run.FramesUntil([] { return OnTheRidge() && Hero() && Here()->viewActive; }, 600))
                << "no hero on the ridge";
            if (run.FramesUntil(SlideShowShown, 60)) {
                run.Frames(40);
                run.Click(renderDevice->width / 2, renderDevice->height / 2);
                ASSERT_TRUE(run.FramesUntil([] { return !SlideShowShown(); }, 150)) << "a click did not end the ridge's slide show";
            }
            Actor* sentry = nullptr;
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (object->fileName == "sentry.actor") sentry = AsActor(object);
            ASSERT_NE(sentry, nullptr) << "no sentry on the ridge";
            // The hero waits; each stretch the sentry stands still between two looks about, in frames
            // (30 a second).
            int looks = 0, seen = 0, stillFor = -1, shortest = 1 << 30;
            bool looking = LooksAbout(*sentry);
            for (int frame = 0; frame < 450; ++frame) {
                run.Frame();
                const bool now = LooksAbout(*sentry);
                if (now && !looking) {
                    ++looks;
                    if (run.ScreenPointOf(Above(sentry->position, 20.0f))) ++seen;
                    if (stillFor >= 0) shortest = std::min(shortest, stillFor);
                }
                if (!now && looking) stillFor = 0;
                else if (!now && stillFor >= 0) ++stillFor;
                looking = now;
            }
            EXPECT_GE(looks, 2) << "the sentry did not look about while the hero waited";
            EXPECT_GT(seen, 0) << "the sentry looked about only out of sight";
            EXPECT_LT(shortest, 4 * 30) << "the sentry stood still for " << shortest << " frames at the least between looks";
        }
    });
}

}  // namespace demo_worn
}  // namespace
