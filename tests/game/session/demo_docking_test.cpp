// Windows docked at the screen's edges as a player meets them: the quest log's Pin docks the errands
// strip at the bottom, just above the HUD, and the 3D view gives up the strip's place; the travel
// banner docks at the top without taking it away, and the foes strip docks under the banner, which
// stays in sight. Played headless through the program's input, what is drawn read from the draws.

#include "game/demo_run.h"

#include <cmath>
#include <vector>

#include "app/view/background.h"
#include "platform/render/render_device.h"
#include "support/draw_recorder.h"

namespace {

using demo_run::DemoRun;
using demo_run::RunApart;
using draw_recording::Drawn;

// The GUI's 1024 x 768 screen on the run's 640 x 480 window.
constexpr float kScale = 640.0f / 1024.0f;

// The GUI's draws of the next frame whose first corner is the point (window pixels, y up).
std::vector<Drawn> DrawsAt(DemoRun& run, float x, float y) {
    draw_recording::recorder->draws.clear();
    run.Frame();
    std::vector<Drawn> found;
    for (const Drawn& d : draw_recording::recorder->draws)
        if (std::fabs(d.x - x) < 1.5f && std::fabs(d.y - y) < 1.5f) found.push_back(d);
    return found;
}

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

// The height of the 3D view's viewport after a frame: the world is clipped to it.
uint32_t ViewHeight(DemoRun& run) {
    run.Frame();
    return renderDevice->GetViewport().height;
}

class DemoDockingTest : public demo_run::DemoTest {
protected:
    DemoDockingTest() : DemoTest("veltor_demo_docking") {}
};

// J and a click on the log's Pin dock the errands strip above the HUD: the view keeps a bottom margin
// up to the strip's top, the HUD is drawn where it always is, the strip stays when the log closes and
// when the banner docks at the top (each keeps its own edge), the banner stays when the foes strip docks
// under it, and Pin again takes the errands strip and its margin away.
TEST_F(DemoDockingTest, StripsDockAboveTheHudAndUnderTheBanner) {
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const uint32_t fullHeight = ViewHeight(run);
        ASSERT_EQ(fullHeight, 480u) << "the 3D view does not fill the screen before anything docks";
        EXPECT_EQ(background.bottomMargin, 0);
        // The HUD's backing at its top left corner (0, 128 on the screen), and the strip's (480, 184).
        const float hudY = 128 * kScale;
        const float stripX = 480 * kScale, stripY = 184 * kScale;
        const size_t hudDraws = DrawsAt(run, 0, hudY).size();
        ASSERT_GT(hudDraws, 0u) << "the HUD's backing is not drawn";
        EXPECT_TRUE(DrawsAt(run, stripX, stripY).empty()) << "the errands strip is drawn before it is pinned";

        run.Strike("j", 10);
        ASSERT_NE(Shown("quests"), nullptr) << "J did not open the quest log";
        ASSERT_TRUE(run.ClickWidget("quests", "pin")) << "the quest log shows no Pin button";
        ASSERT_NE(Shown("errands"), nullptr) << "Pin did not show the errands strip";
        const int margin = static_cast<int>(184 * kScale);
        EXPECT_EQ(background.bottomMargin, margin) << "the 3D view keeps no margin under the strip";
        EXPECT_EQ(ViewHeight(run), fullHeight - margin) << "the world is still drawn under the strip";
        EXPECT_FALSE(DrawsAt(run, stripX, stripY).empty()) << "the errands strip is not drawn above the HUD";
        EXPECT_EQ(DrawsAt(run, 0, hudY).size(), hudDraws) << "the HUD moved or changed when the strip docked";

        // The log closes; the strip it pinned stays with its margin.
        run.Strike("j", 10);
        EXPECT_EQ(Shown("quests"), nullptr) << "J did not close the quest log";
        EXPECT_NE(Shown("errands"), nullptr) << "the strip went with the log";
        EXPECT_EQ(background.bottomMargin, margin);

        // The banner docks at the other edge: both show, each with its margin.
        run.Strike("b", 10);
        ASSERT_NE(Shown("banner"), nullptr) << "B did not show the banner";
        EXPECT_NE(Shown("errands"), nullptr) << "the banner at the top hid the strip at the bottom";
        EXPECT_EQ(background.topMargin, static_cast<int>(56 * kScale));
        EXPECT_EQ(background.bottomMargin, margin);
        EXPECT_EQ(ViewHeight(run), fullHeight - margin - static_cast<uint32_t>(56 * kScale));

        // The banner's Foes docks the foes strip under it at the same edge: the banner stays in sight
        // and the view's top margin reaches the strip's bottom; the strip's going gives the banner its
        // margin back, and B takes both away.
        const float bannerX = 192 * kScale;
        const float bannerY = 768 * kScale, foesY = 712 * kScale;
        ASSERT_TRUE(run.ClickWidget("banner", "foes")) << "the banner shows no Foes button";
        ASSERT_NE(Shown("foes"), nullptr) << "Foes did not show the foes strip";
        EXPECT_NE(Shown("banner"), nullptr) << "the foes strip hid the banner";
        EXPECT_EQ(background.topMargin, static_cast<int>(96 * kScale)) << "the world is drawn under the foes strip";
        EXPECT_FALSE(DrawsAt(run, bannerX, bannerY).empty()) << "the banner is not drawn over the foes strip";
        EXPECT_FALSE(DrawsAt(run, bannerX, foesY).empty()) << "the foes strip is not drawn under the banner";
        EXPECT_NE(Shown("errands"), nullptr) << "the foes strip at the top hid the strip at the bottom";
        ASSERT_TRUE(run.ClickWidget("banner", "foes"));
        EXPECT_EQ(Shown("foes"), nullptr) << "Foes did not take the strip away";
        ASSERT_NE(Shown("banner"), nullptr) << "the banner went with the foes strip";
        EXPECT_EQ(background.topMargin, static_cast<int>(56 * kScale)) << "the banner lost its margin with the strip";
        EXPECT_TRUE(DrawsAt(run, bannerX, foesY).empty()) << "the foes strip is still drawn";
        ASSERT_TRUE(run.ClickWidget("banner", "foes"));
        ASSERT_NE(Shown("foes"), nullptr);
        run.Strike("b", 10);
        EXPECT_EQ(Shown("banner"), nullptr);
        EXPECT_EQ(Shown("foes"), nullptr) << "the foes strip stayed without the banner";
        EXPECT_EQ(background.topMargin, 0) << "the top margin stayed after the banner and the strip went";

        // Pin again from the log: the strip goes and the world fills the screen again.
        run.Strike("j", 10);
        ASSERT_TRUE(run.ClickWidget("quests", "pin"));
        EXPECT_EQ(Shown("errands"), nullptr) << "Pin did not take the strip away";
        EXPECT_EQ(background.bottomMargin, 0) << "the margin stayed after the strip went";
        EXPECT_EQ(ViewHeight(run), fullHeight);
        EXPECT_TRUE(DrawsAt(run, stripX, stripY).empty()) << "the strip is still drawn";
        run.Strike("j", 10);
    });
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace
