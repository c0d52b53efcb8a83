// The editor's script hooks, asked for from inside the location's update, by a designer's keys on the
// demo: a hook that frees the locations (TrnMngrFree, as a script of the designer's may) runs at the
// session's step, so the update that asked never goes on in a location that is gone.

#include "game/demo_run.h"

#include <string>

#include "game/session/game_session.h"
#include "platform/lua/script_compat.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace editor_script_hooks {

using demo_run::DemoRun;
using demo_run::RunApart;

Location* Here() { return gameSession.currentLocation; }

void Key(DemoRun& run, const char* key, bool down) {
    PlatformEvent event;
    event.type = down ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
    event.scanCode = demo_run::ScanCodeOf(key);
    run.Post(event);
}

void Button(DemoRun& run, bool down, int x, int y) {
    PlatformEvent event;
    event.type = down ? PlatformEventType::MouseDown : PlatformEventType::MouseUp;
    event.x = x;
    event.y = y;
    event.value = 1;
    event.clicks = 1;
    run.Post(event);
}

// The number a script global holds; -1 when it holds none.
double ScriptNumber(const char* name) {
    lua_getglobal(scriptState, name);
    const double value = lua_isnumber(scriptState, -1) ? lua_tonumber(scriptState, -1) : -1.0;
    lua_pop(scriptState, 1);
    return value;
}

// Alt with the key, struck together: the editor's tool of that key.
void ChooseTool(DemoRun& run, const char* key) {
    Key(run, "lalt", true);
    Key(run, key, true);
    run.Frames(1);
    Key(run, key, false);
    Key(run, "lalt", false);
    run.Frames(2);
}

// The texture tool closed by Alt alone: the scripts are asked to close the texture windows.
void CloseTheTextureTool(DemoRun& run) {
    ChooseTool(run, "t");
    ASSERT_EQ(Here()->editorTool, 4) << "Alt and T did not choose the texture tool";
    Key(run, "lalt", true);
    run.Frames(1);
    Key(run, "lalt", false);
}

// The action key over nothing with the texture tool: the scripts are asked to choose textures.
void ChooseTextures(DemoRun& run) {
    ChooseTool(run, "t");
    ASSERT_EQ(Here()->editorTool, 4) << "Alt and T did not choose the texture tool";
    run.Strike("backapostrophe", 1);
}

// A drag with Alt held and no tool: the box selector, whose count follows the pointer.
void DragABox(DemoRun& run) {
    Key(run, "lalt", true);
    run.Frames(1);
    Key(run, "lalt", false);
    run.Frames(2);
    ASSERT_EQ(Here()->editorTool, 0) << "Alt alone left a tool chosen";
    run.MoveTo(300, 260);
    Key(run, "lalt", true);
    Button(run, true, 300, 260);
    run.Frames(1);
    for (int step = 1; step <= 6 && Here(); ++step) run.MoveTo(300 + 25 * step, 260 + 20 * step);
    Button(run, false, 450, 380);
    Key(run, "lalt", false);
}

TEST(EditorScriptHooksTest, AHookThatFreesTheLocationsRunsAfterTheLocationsUpdate) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const struct {
        const char* hook;
        void (*keys)(DemoRun&);
    } cases[] = {
        {"IupWnd_CloseTerrainTxrWindows", CloseTheTextureTool},
        {"IupWnd_SelectTerrainTxrs", ChooseTextures},
        {"MouseText", DragABox},
    };
    demo_run::extraSwitches = demo_editor::Switches();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        TempFolder home{"veltor_editor_script_hooks"};
        RunApart(home.path / "run", [&c](DemoRun& run) {
            demo_editor::LoadTheDemoInTheEditor(run);
            if (testing::Test::HasFatalFailure()) return;
            // The designer's own hook: it counts its calls, then lets every location go. (The console
            // takes lines of 64 characters.)
            demo_editor::ConsoleLine(run, "function Hook() hookCalls=(hookCalls or 0)+1 TrnMngrFree() end");
            if (testing::Test::HasFatalFailure()) return;
            demo_editor::ConsoleLine(run, std::string(c.hook) + " = Hook");
            if (testing::Test::HasFatalFailure()) return;
            c.keys(run);
            if (testing::Test::HasFatalFailure()) return;
            run.Frames(3);
            EXPECT_EQ(Here(), nullptr) << "the hook did not free the locations";
            EXPECT_EQ(ScriptNumber("hookCalls"), 1.0);
        });
    }
    demo_run::extraSwitches.clear();
}

}  // namespace editor_script_hooks
}  // namespace
