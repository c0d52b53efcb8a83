#pragma once
// A designer's way into the location editor on the demo, by the program's own input: started with
// "-editor" and "-cheat", the title left for the menu and the demo location loaded from the console.
// A location loaded so is a designer's (no game runs): the editor is on there from its first update.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/console.h"
#include "foundation/system/keyboard.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "world/location/location.h"

namespace demo_editor {

// The switches such a run needs.
inline std::vector<std::string> Switches() { return {"-editor", "-cheat"}; }

// One console line: Tab opens the console, the line is typed, Return (its key and the character it
// types, as the window system gives them) runs it and closes the console.
inline void ConsoleLine(demo_run::DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console (is the run started with -cheat?)";
    // A frame takes at most KeyState::MaxTyped characters: a longer line is typed over a few frames.
    for (size_t at = 0; at < line.size(); at += KeyState::MaxTyped) run.Type(line.substr(at, KeyState::MaxTyped), 1);
    ASSERT_EQ(console->inputLine, line) << "the console's line is not what was typed";
    run.Return(3);
    ASSERT_EQ(console->state, Console::Closed) << "Return did not run the line";
}

// The title gives way on Enter; the console loads the location (the demo's, or the one named as a
// console line writes it, backslashes doubled) into the editor.
inline void LoadTheDemoInTheEditor(demo_run::DemoRun& run,
                                   const std::string& path = "data\\\\levels\\\\demo\\\\demo.trn") {
    run.Frames(5);
    run.Strike("enter");
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
    ConsoleLine(run, "TerrainLoad(\"" + path + "\")");
    ASSERT_NE(gameSession.currentLocation, nullptr) << "no location was loaded";
    ASSERT_TRUE(run.FramesUntil([] { return gameSession.currentLocation->editMode != 0; }, 30))
        << "-editor did not open the loaded location in the editor";
}

}  // namespace demo_editor
