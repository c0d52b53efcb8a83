// The guard's errand, as a player meets it in one game of Velt (the whole program, headless, driven by
// clicks and keys, demo_run.h): the guard's greeting, heard from the smith, gives the errand "Word from
// the pass", whose row in the quest log (J) stays open on the ridge (the valley's own flag, held only
// while the valley is played, reads 0 there) and is done, with its message, once the hero is back in
// the valley.

#include "game/demo_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/dialogue/flag_set.h"
#include "events/slide_show.h"
#include "foundation/text/checked_format.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window.h"
#include "level/level_object_manager.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/game_lists.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_errand {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::OnTheRidge;
using demo_run::RunApart;

using draw_recording::Drawn;
using draw_recording::MakeRecorder;
using draw_recording::recorder;

class DemoErrandTest : public demo_run::DemoTest {
protected:
    DemoErrandTest() : DemoTest("veltor_demo_errand") {}
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::nullBackendMaker = nullptr;
    }
};

bool Shown(const char* window) { return guiManager.FindVisibleWindow(window) != nullptr; }

void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// The lines of a memo as a person reads them, " " between.
std::string Read(const GUIMemo* memo) {
    std::string text;
    if (!memo) return text;
    for (const MemoLine& line : memo->lines) text += (text.empty() ? "" : " ") + CheckedFormat(2047, line.text.c_str());
    return text;
}

bool BigTextShows(const std::string& text) {
    auto* window = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow);
    return window && window->bigText && Read(window->bigText).find(text) != std::string::npos;
}

bool SlideShowShown() {
    return std::any_of(guiManager.visibleStack.begin(), guiManager.visibleStack.end(),
                       [](GUIWindow* window) { return dynamic_cast<SlideShowWindow*>(window) != nullptr; });
}

// The quest log's row that reads the title, in the next frame's draws: whether it shows the finished
// quests' mark, the open ones', or no row reads it ("none"). The log is opened by J and closed again.
std::string QuestMark(DemoRun& run, const std::string& title) {
    run.Strike("j", 10);
    auto* quests = dynamic_cast<QuestList*>(DemoRun::VisibleWidget("quests", "quests"));
    if (!quests || !quests->imgCompl || !quests->imgIncompl) {
        ADD_FAILURE() << "J showed no quest log with its marks";
        return "no log";
    }
    GUIObject* row = nullptr;
    for (const auto& item : quests->items)
        if (Read(dynamic_cast<GUIMemo*>(item->widget)) == title) row = item->widget;
    std::string mark = "none";
    if (row) {
        recorder->draws.clear();
        run.Frame();
        const auto h = static_cast<float>(renderDevice->height);
        const auto shows = [&](const GUIImage* picture) {
            const uint32_t texture = picture->texture ? renderDevice->BackendTexture(picture->texture->handle) : 0;
            return texture != 0 && std::any_of(recorder->draws.begin(), recorder->draws.end(), [&](const Drawn& d) {
                       return d.texture == texture && d.colour >> 24 == picture->alpha &&
                              d.x >= static_cast<float>(row->left) - 2 && d.x <= static_cast<float>(row->right) + 2 &&
                              d.y >= h - static_cast<float>(row->bottom) - 3 && d.y <= h - static_cast<float>(row->top) + 2;
                   });
        };
        const bool done = shows(quests->imgCompl.get()), open = shows(quests->imgIncompl.get());
        mark = done && !open ? "done" : open && !done ? "open" : "unclear";
    }
    run.Strike("j", 10);
    EXPECT_FALSE(Shown("quests")) << "J did not close the quest log";
    return mark;
}

// Clicks on the box (or on the ground on the way to it) whenever the hero stands idle, until the
// location of that base name is played.
bool UseTheBox(DemoRun& run, const char* box, const char* into) {
    const auto arrived = [into] { return Here() && Here()->baseName && std::string(Here()->baseName) == into; };
    return run.FramesUntil(
        [&] {
            if (arrived()) return true;
            auto* found = dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName(box, ActiveBox::kKindBit));
            if (!found || !Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f)
                return false;
            std::vector<Vec3> points;
            for (const float height : {40.0f, 20.0f, 60.0f})
                points.push_back({found->position.x, found->position.y + height, found->position.z});
            const Vec3 from = Hero()->position;
            for (const float part : {0.6f, 0.3f})
                points.push_back({from.x + (found->position.x - from.x) * part, found->position.y,
                                  from.z + (found->position.z - from.z) * part});
            demo_run::ClickWhereTheWorldShows(run, points);
            return false;
        },
        900);
}

TEST_F(DemoErrandTest, TheGuardsErrandStaysOpenOnTheRidgeAndIsDoneBackInTheValley) {
    demo_run::extraSwitches = {"-cheat"};
    demo_run::nullBackendMaker = MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // The fighters come for him at once: unhurt, he keeps to what is tested.
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ASSERT_TRUE(gameSession.cheatNoDamage) << "the cheat line took no effect";

        {
            SCOPED_TRACE("the guard's greeting gives the errand");
            demo_run::OpenTheSmithsTopics(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            run.Click(600, 30, 1, 1, 10);
            ASSERT_FALSE(Shown("actor_list")) << "a click outside did not close the topics";
            EXPECT_EQ(QuestMark(run, "Word from the pass"), "open");
        }

        {
            SCOPED_TRACE("on the ridge the errand stays open");
            demo_run::TakeThePortal(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(run.FramesUntil([] { return OnTheRidge() && Hero() && Here()->viewActive; }, 600))
                << "no hero on the ridge";
            if (run.FramesUntil(SlideShowShown, 60)) {
                run.Frames(40);
                run.Click(renderDevice->width / 2, renderDevice->height / 2);
                ASSERT_TRUE(run.FramesUntil([] { return !SlideShowShown(); }, 150)) << "a click did not end the slide show";
            }
            run.Frames(30);
            // The visit is counted; only the valley's flag, 0 while the ridge is played, keeps it open.
            EXPECT_EQ(globalFlags.Lookup("ridge_visited", nullptr), 1);
            EXPECT_EQ(globalFlags.Lookup("in_valley", nullptr), 0);
            EXPECT_EQ(QuestMark(run, "Word from the pass"), "open") << "the errand was done on the ridge";
        }

        {
            SCOPED_TRACE("back in the valley the errand is done");
            ASSERT_TRUE(UseTheBox(run, "ridge_entry", "demo")) << "the ridge's entry did not lead back";
            ASSERT_TRUE(run.FramesUntil([] { return Hero() && Here()->viewActive; }, 600));
            EXPECT_TRUE(run.FramesUntil([] { return BigTextShows("Quest complete: word from the pass"); }, 300))
                << "no word that the errand is done";
            EXPECT_EQ(QuestMark(run, "Word from the pass"), "done");
        }
    });
}

}  // namespace demo_errand
}  // namespace
