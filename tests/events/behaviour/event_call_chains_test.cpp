// A designer's events that call themselves more than once, played on the demo (the whole program,
// headless, demo_run.h): an event whose two actions both call it, and two events that each call the
// other three times. Each chain of calls is cut short within the frame it starts in, where it went
// on for about 2^64 calls; the game goes on, and one console line names the event refused.

#include "game/demo_run.h"

#include <string>

#include "app/shell/console.h"
#include "game/designers_data.h"
#include "gui/manager/gui_manager.h"
#include "support/temp_folder.h"

namespace {
namespace event_call_chains {

using demo_run::ConsoleText;
using demo_run::DemoRun;
using demo_run::InGame;
using demo_run::RunApart;
using designers_data::DesignersData;

// The console's lines that hold the text.
int LinesNaming(const std::string& text) {
    int count = 0;
    for (int32_t i = 0; i < console->output.lineCount; ++i)
        if (std::string(console->output.Get(i)).find(text) != std::string::npos) ++count;
    return count;
}

TEST(EventCallChainsTest, EventsThatCallThemselvesMoreThanOnceEndAndAreNamedOnce) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    TempFolder home{"veltor_event_call_chains"};
    TempFolder root{"veltor_event_call_chains_root"};
    DesignersData data(root.path);
    // Both started when the hero stands at his start.
    const std::string events = R"(
	["Calls itself twice"
		(id 51)
		(func OnCall)
		(actions
			["Again" (id 151) (func CallEvent (in [INT 51]))]
			["And again" (id 152) (func CallEvent (in [INT 51]))])
	]
	["Ring one"
		(id 52)
		(func OnCall)
		(actions
			["To two" (id 153) (func CallEvent (in [INT 53]))]
			["To two again" (id 154) (func CallEvent (in [INT 53]))]
			["To two a third time" (id 155) (func CallEvent (in [INT 53]))])
	]
	["Ring two"
		(id 53)
		(func OnCall)
		(actions
			["To one" (id 156) (func CallEvent (in [INT 52]))]
			["To one again" (id 157) (func CallEvent (in [INT 52]))]
			["To one a third time" (id 158) (func CallEvent (in [INT 52]))])
	]
	["Starts them"
		(id 100050)
		(func HeroNearPoint
			(in [POINT 1] [INT 200] [STRING ""] [BOOL 0] [BOOL 0] [BOOL 0] [INT 0])
			(points 0 2 [1 -149.85 11.5 -274.9 0.0]))
		(actions
			["One" (id 159) (func CallEvent (in [INT 51]))]
			["Two" (id 160) (func CallEvent (in [INT 52]))])
	])";
    data.Replace("levels/demo/demo.events", "(events\n", "(events\n" + events + "\n");
    if (testing::Test::HasFatalFailure()) return;
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        run.Frames(15);
        EXPECT_TRUE(InGame()) << "the game did not go on";
        EXPECT_EQ(LinesNaming("<Calls itself twice>"), 1) << ConsoleText();
        EXPECT_EQ(LinesNaming("<Ring one>") + LinesNaming("<Ring two>"), 1) << ConsoleText();
    });
    demo_run::extraSwitches.clear();
}

}  // namespace event_call_chains
}  // namespace
