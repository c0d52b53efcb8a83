// A display mode changed in the middle of a game, on the Options page or by a designer's console
// line: the location is lit as before, by its sun and its placed lights.

#include "game/demo_run.h"

#include <algorithm>
#include <vector>

#include "app/draw/light_manager.h"
#include "app/shell/console.h"
#include "app/shell/display_mode.h"
#include "app/shell/shell_state.h"
#include "events/behaviour/behaviour_manager.h"
#include "game/session/game_session.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_button_drop_down.h"
#include "screens/widgets/gui_list.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace display_mode_lights {

using demo_run::DemoRun;
using demo_run::RunApart;

// The lights the manager holds, in the order of their hardware slots.
std::vector<const Light*> HeldLights() {
    std::vector<const Light*> held;
    for (const LightEntry* entry : lightManager.lights) held.push_back(entry->light);
    return held;
}

// By the Options page the game's location is left for the menu and entered again when the menu
// closes; a designer's console line changes the mode with the location current all along, so the
// location itself hands its lights back to the emptied manager.
TEST(DisplayModeLightsTest, ADisplayModeChangedInAGameKeepsTheSunAndThePlacedLights) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    TempFolder home{"veltor_display_mode_lights"};
    ScopedValue<std::vector<std::string>> cheat(demo_run::extraSwitches, std::vector<std::string>{"-cheat"});
    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(demo_run::InGame, 600)) << "no game after the quick hero choice";
        // The menu offers the options only while no cut scene runs.
        ASSERT_TRUE(run.FramesUntil([] { return !demo_run::Here()->behaviours->HasActiveCutscene(nullptr); }, 1200));
        const std::vector<const Light*> before = HeldLights();
        ASSERT_GE(before.size(), 2u) << "the demo's base holds its sun and a placed light";
        ASSERT_NE(std::find(before.begin(), before.end(), &demo_run::Here()->sunLight), before.end());

        // Escape first closes the windows docked at the screen's edges, then opens the menu.
        for (int i = 0; i < 3 && !guiManager.IsMenuModeOn(); ++i) run.Strike("esc");
        ASSERT_TRUE(guiManager.IsMenuModeOn()) << "Escape did not open the game menu";
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        // In a window the resolution is the window's; the lighting selector changes the display mode
        // as a new resolution does, through a new driver.
        auto* lighting = dynamic_cast<GUIButtonDropDown*>(run.VisibleWidget("menu", "tnl"));
        ASSERT_NE(lighting, nullptr);
        ASSERT_TRUE(run.ClickWidget("menu", "tnl"));
        ASSERT_TRUE(lighting->list && lighting->list->state == GUIDropDownList::kOpen) << "the list did not open";
        ASSERT_EQ(lighting->list->Count(), 2);
        const GUIObject* other = lighting->list->items[lighting->list->selected == 0 ? 1 : 0]->widget;
        ASSERT_NE(other, nullptr);
        run.Click((other->left + other->right) / 2, (other->top + other->bottom) / 2);
        const RenderDriver* driverBefore = renderDevice->driver;
        ASSERT_TRUE(run.ClickWidget("menu", "back"));
        ASSERT_NE(renderDevice->driver, driverBefore) << "Back did not change the display mode";
        for (int i = 0; i < 3 && guiManager.IsMenuModeOn(); ++i) run.Strike("esc");
        ASSERT_TRUE(run.FramesUntil(demo_run::InGame, 60)) << "the menu did not give way to the game";
        EXPECT_EQ(HeldLights(), before) << "the lights the scene is lit by, after the Options page";

        run.Strike("tab", 1);
        ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
        const std::string line = fsaaEnabled ? "Fsaa(0)" : "Fsaa(1)";
        run.Type(line, 1);
        ASSERT_EQ(console->inputLine, line);
        const bool fsaaBefore = fsaaEnabled;
        run.Return(1);
        ASSERT_EQ(console->state, Console::Closed) << "Enter did not run the line";
        EXPECT_NE(fsaaEnabled, fsaaBefore) << "the line did not change the display mode";
        EXPECT_EQ(HeldLights(), before) << "the lights the scene is lit by, after the console's line";
    });
}

}  // namespace display_mode_lights
}  // namespace
