// The windows' own keys as a player or a designer meets them: the travel banner docked at the top of
// the screen (the 3D view's margin, the info window silent under it, its layers, its place over a cut
// scene), the hero's sheet dimming and hiding rows for one hero, and the location editor's menu
// keeping the camera keys. Played headless through the program's input.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "app/view/background.h"
#include "events/behaviour/behaviour_manager.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "support/draw_recorder.h"
#include "support/running_cutscene.h"
#include "foundation/system/keyboard.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::RunApart;

// The scan code of a key by name; an arrow has two keys (the main arrows and the keypad's) under one
// name, and is pressed here as the main arrow.
int ScanOf(const std::string& key) {
    if (key == "left") return 0x14B;  // the extended left arrow
    return demo_run::ScanCodeOf(key);
}

// Keys held down together for some frames, then let go, as a hand holds them.
void Hold(DemoRun& run, std::initializer_list<const char*> keys, int frames) {
    for (const char* key : keys) {
        PlatformEvent down;
        down.type = PlatformEventType::KeyDown;
        down.scanCode = ScanOf(key);
        run.Post(down);
    }
    run.Frames(frames);
    for (const char* key : keys) {
        PlatformEvent up;
        up.type = PlatformEventType::KeyUp;
        up.scanCode = ScanOf(key);
        run.Post(up);
    }
    run.Frames(2);
}

float Moved(const Vec3& from, const Vec3& to) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

using draw_recording::Drawn;

// The GUI's 1024 x 768 screen on the run's 640 x 480 window.
constexpr float kScale = 640.0f / 1024.0f;

// The GUI's draws of the next frame whose first corner is the point: window pixels, x from the left
// and y up from the bottom, as the GUI draws its pictures (a picture's top left corner).
std::vector<Drawn> DrawsAt(DemoRun& run, float x, float y) {
    draw_recording::recorder->draws.clear();
    run.Frame();
    std::vector<Drawn> found;
    for (const Drawn& d : draw_recording::recorder->draws)
        if (std::fabs(d.x - x) < 1.5f && std::fabs(d.y - y) < 1.5f) found.push_back(d);
    return found;
}

// How high the hint line's backing stands over its bottom edge (132 on the screen) in the next
// frame; 0 when it is not drawn.
float HintHeight(DemoRun& run) {
    draw_recording::recorder->draws.clear();
    run.Frame();
    float height = 0.0f;
    for (const Drawn& d : draw_recording::recorder->draws)
        if (d.texture == 0 && d.colour == 0x8C0C0A08u) height = std::max(height, d.y - 132 * kScale);
    return height;
}

uint32_t Alpha(const Drawn& d) { return d.colour >> 24; }

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

class DemoWindowKeysTest : public demo_run::DemoTest {
protected:
    DemoWindowKeysTest() : DemoTest("veltor_demo_window_keys") {}
};

// B docks the travel banner at the top of the screen and the HUD's banner button takes it away: while
// it shows the world is drawn below it, the info window under it goes silent, its pattern lies under
// its veil, the place's name stands where the screen's units put it, the hint line keeps a line's
// height, and it stays over a cut scene's bars. The hero's sheet shows Velt his mana rows dim and no note
// on mana.
TEST_F(DemoWindowKeysTest, TheBannerDocksAtTheTopAndTheSheetSuitsTheHero) {
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_EQ(Shown("banner"), nullptr) << "the banner shows before it is asked for";
        ASSERT_NE(Shown("info"), nullptr);
        EXPECT_EQ(background.topMargin, 0);
        // The info window's frame, at its top left corner (8, 760 on the screen).
        const float infoX = 8 * kScale, infoY = 760 * kScale;
        EXPECT_FALSE(DrawsAt(run, infoX, infoY).empty()) << "the info window is not drawn before the banner";

        run.Strike("b", 10);
        ASSERT_NE(Shown("banner"), nullptr) << "B did not show the banner";
        EXPECT_EQ(background.topMargin, static_cast<int>(56 * kScale)) << "the 3D view keeps no margin under the banner";
        EXPECT_TRUE(DrawsAt(run, infoX, infoY).empty()) << "the info window is drawn under the banner";

        // The pattern (opaque) is drawn first at the banner's corner, the veil (alpha 150) over it.
        const float bannerX = 192 * kScale;
        const float top = 768 * kScale;
        const std::vector<Drawn> layers = DrawsAt(run, bannerX, top);
        ASSERT_GE(layers.size(), 2u) << "the banner's pattern and veil are not drawn at its corner";
        EXPECT_EQ(Alpha(layers[0]), 255u) << "the pattern is not the lowest layer";
        EXPECT_EQ(Alpha(layers[1]), 150u) << "the veil is not over the pattern";
        // The place's name stands at x 212 of the screen, 20 in from the banner's left edge.
        auto* name = dynamic_cast<GUIMemo*>(DemoRun::VisibleWidget("banner", "location"));
        ASSERT_NE(name, nullptr);
        EXPECT_NEAR(name->left, 212 * kScale, 1.5f) << "the banner's title is not where the screen's units put it";
        std::string title;
        for (const MemoKeptText& kept : name->keptTexts) title += kept.text;
        EXPECT_NE(title, "") << "the banner names no place";
        // With the view's margin in effect the hint line keeps one line's height (22 units) while the
        // pointer, resting on the banner, names nothing.
        run.MoveTo(320, 10, 60);
        EXPECT_NEAR(HintHeight(run), 22 * kScale, 1.0f) << "the hint line does not keep one line under the banner";

        // A cut scene: the bars come, the margin goes, and the banner stays drawn over the upper bar.
        {
            ASSERT_NE(Here()->behaviours, nullptr);
            RunningCutscene scene(*Here()->behaviours);
            ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars > 0.99f; }, 120)) << "no bars came";
            EXPECT_EQ(background.topMargin, 0) << "the banner's margin stayed under the bars";
            EXPECT_GE(DrawsAt(run, bannerX, top).size(), 2u) << "the banner is not drawn over the cut scene";
        }
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 120)) << "the bars did not go";
        run.Frames(2);
        EXPECT_EQ(background.topMargin, static_cast<int>(56 * kScale)) << "the margin did not come back after the scene";

        ASSERT_TRUE(run.ClickWidget("main", "bannerWindow")) << "the HUD shows no banner button";
        EXPECT_EQ(Shown("banner"), nullptr) << "the banner button did not hide the banner";
        EXPECT_EQ(background.topMargin, 0) << "the margin stayed after the banner went";
        EXPECT_FALSE(DrawsAt(run, infoX, infoY).empty()) << "the info window did not come back";

        // Velt's sheet: his mana rows read dim, every other row bright; the note on mana is not his.
        run.Strike("u");
        ASSERT_NE(Shown("sheet"), nullptr) << "U did not show the sheet";
        for (const char* row : {"mana", "manaMax", "life", "strength"}) {
            auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget("sheet", row));
            ASSERT_NE(label, nullptr) << row;
            const bool dim = std::string(row).rfind("mana", 0) == 0;
            EXPECT_EQ(label->enabled, !dim) << row;
        }
        // The dim rows are drawn in the sheet's dim colour.
        const uint32_t dim = Shown("sheet")->fontColorDisable;
        draw_recording::recorder->draws.clear();
        run.Frame();
        EXPECT_TRUE(std::any_of(draw_recording::recorder->draws.begin(), draw_recording::recorder->draws.end(),
                                [&](const Drawn& d) { return d.colour == dim; }))
            << "nothing of the sheet is drawn dim";
        GUIObject* note = DemoRun::VisibleWidget("sheet", "manaNote");
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->visible) << "Velt is shown the casters' note on mana";
        run.Strike("u");
    });
    demo_run::nullBackendMaker = nullptr;
}

// The editor's menu over the editor: while it shows, the arrows and A, which move the free camera,
// leave the view where it is; after Back they move it again.
TEST_F(DemoWindowKeysTest, TheEditorsMenuKeepsTheCameraKeys) {
    demo_run::extraSwitches = demo_editor::Switches();
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Strike("esc", 3);
        ASSERT_NE(guiManager.FindVisibleWindow("editorMenu"), nullptr) << "Escape showed no editor menu";

        Camera& camera = Here()->camera;
        const Vec3 before = camera.target;
        Hold(run, {"left", "a"}, 20);
        EXPECT_LT(Moved(before, camera.target), 0.01f) << "the keys pressed at the menu moved the camera";
        ASSERT_NE(guiManager.FindVisibleWindow("editorMenu"), nullptr) << "the keys closed the menu";

        ASSERT_TRUE(run.ClickWidget("editorMenu", "back"));
        ASSERT_EQ(guiManager.FindVisibleWindow("editorMenu"), nullptr) << "Back did not close the menu";
        ASSERT_NE(Here()->editMode, 0) << "the editor did not go on after Back";
        const Vec3 editing = camera.target;
        Hold(run, {"left", "a"}, 20);
        EXPECT_GT(Moved(editing, camera.target), 1.0f) << "the keys do not move the editor's camera at all";
    });
    demo_run::extraSwitches.clear();
}

}  // namespace
