// The guard's errand, as a player meets it in one game of Velt (the whole program, headless, driven by
// clicks and keys, demo_run.h): the guard's greeting, heard from the smith, gives the errand "Word from
// the pass", whose row in the quest log (J) stays open on the ridge (the valley's own flag, held only
// while the valley is played, reads 0 there) and is done, with its message, once the hero is back in
// the valley. While the map (opened with the HUD's compass) is read, the brawler who comes for the
// hero holds where he stands, though the world goes on (the hero still walks away), and he comes on
// once it is closed.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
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

// How far apart two points stand on the ground.
float Ground(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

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

TEST_F(DemoErrandTest, TheErrandIsDoneBackInTheValleyAndTheBrawlerHoldsWhileTheMapIsRead) {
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

        {
            // The map halts the creatures' minds: what one has set out to do he finishes, but he starts
            // nothing new, so the brawler comes to a stand and stays there, the hero in his sight.
            SCOPED_TRACE("the brawler holds while the map is read");
            Actor* brawler = demo_run::NearestOf("data\\actors\\brawler.actor");
            ASSERT_NE(brawler, nullptr) << "no brawler in the valley";
            // The hero walks toward him, a short way at a time, until he is in the brawler's hearing.
            const Vec3 start = brawler->position;
            for (int stretch = 0; stretch < 80 && Ground(Hero()->position, brawler->position) > 200.0f; ++stretch) {
                const Vec3 at = Hero()->position;
                demo_run::WalkToward(run, at.x + (start.x - at.x) * 0.3f, at.z + (start.z - at.z) * 0.3f, 15.0f, 10);
            }
            const Vec3 heard = brawler->position;
            ASSERT_TRUE(run.FramesUntil([&] { return Ground(brawler->position, heard) > 15.0f; }, 150))
                << "the brawler never came for the hero; he stands " << Ground(Hero()->position, brawler->position)
                << " away";
            ASSERT_TRUE(run.ClickWidget("main", "compass"));
            ASSERT_TRUE(Shown("map")) << "the compass opened no map";
            // The map holds the creatures, not the world: the location still updates under it.
            ASSERT_FALSE(guiManager.IsAnyWindowBlocking()) << "the map holds the whole game";
            // What he had set out to do he finishes: he comes to a stand.
            Vec3 last = brawler->position;
            int still = 0;
            EXPECT_TRUE(run.FramesUntil(
                [&] {
                    still = Ground(brawler->position, last) < 0.01f ? still + 1 : 0;
                    last = brawler->position;
                    return still >= 60;
                },
                600))
                << "the brawler never came to a stand while the map was read";
            const Vec3 held = brawler->position;
            // Then the hero steps aside, by clicks on the ground beside the map: to one side of the line
            // between them, or to the other, or away, whichever way is open.
            const Vec3 from = Hero()->position, him = brawler->position;
            const float apart = std::max(Ground(from, him), 1.0f);
            const float ux = (from.x - him.x) / apart, uz = (from.z - him.z) / apart;
            for (const auto& [dx, dz] : std::vector<std::pair<float, float>>{{-uz, ux}, {uz, -ux}, {ux, uz}}) {
                if (Ground(Hero()->position, from) > 80.0f) break;
                demo_run::WalkToward(run, from.x + dx * 130.0f, from.z + dz * 130.0f, 15.0f, 120);
            }
            EXPECT_GT(Ground(Hero()->position, from), 80.0f) << "the hero could not walk while the map was read";
            // He stays there for two seconds more, the hero out of his reach and in his hearing.
            run.Frames(60);
            EXPECT_TRUE(Shown("map")) << "the map closed by itself";
            EXPECT_LT(Ground(brawler->position, held), 0.01f) << "the brawler set out again while the map was read";
            EXPECT_GT(Ground(brawler->position, Hero()->position), 80.0f) << "the hero stands in the brawler's reach";
            EXPECT_LT(Ground(brawler->position, Hero()->position), 230.0f) << "the hero left the brawler's hearing";
            ASSERT_TRUE(run.ClickWidget("main", "compass"));
            ASSERT_FALSE(Shown("map")) << "the compass did not close the map";
            const float waited = Ground(brawler->position, Hero()->position);
            EXPECT_TRUE(run.FramesUntil([&] { return Ground(brawler->position, Hero()->position) < waited - 15.0f; }, 150))
                << "the brawler did not come for the hero after the map was closed";
        }
    });
}

}  // namespace demo_errand
}  // namespace
