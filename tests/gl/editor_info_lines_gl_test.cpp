// The object the designer points out tells its information lines, by input events on the real
// program: started with "-editor" and "-cheat" over the demo loaded from the console, Ctrl held with
// the pointer over an actor shows the actor's id and hit points beside the pointer, glyph for glyph as
// the GUI font draws them; without Ctrl they are not there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/draw/font.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gl/demo_by_input.h"
#include "gl/font_ink.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "support/input_driver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace editor_info_lines {

namespace fs = std::filesystem;

fs::path Repository() { return fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path(); }
Location* Here() { return gameSession.currentLocation; }

class EditorInfoLinesGl : public demo_by_input::DemoDataTest {
protected:
    TempFolder home_{"veltor_editor_info_lines"};
};

// With Ctrl held, the pointer moved over the actors in view until one is pointed out; that actor
// and where the pointer rests on it, or null (tried tells where the pointer went). Only an actor
// whose strength does not change at this time of day: its hit points show without a factor.
Actor* PointOutAnActor(InputDriver& d, int& x, int& y, std::string& tried) {
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || (actor->dayTimeMask & Here()->dayTime)) continue;
        Vec3 feet;
        actor->GetPosition(feet);
        for (const float up : {20.0f, 10.0f, 35.0f, 50.0f}) {
            const auto at = d.ScreenPointOf({feet.x, feet.y + up, feet.z});
            // Clear of the editor's panel on the right.
            if (!at || at->first < 20 || at->first > 880 || at->second < 20 || at->second > 600) continue;
            d.MoveTo(at->first, at->second, 2);
            tried += "\n  actor " + std::to_string(actor->id) + " at " + std::to_string(at->first) + ", " +
                     std::to_string(at->second) + ": object " + std::to_string(Here()->hoveredObject) + " pointed out";
            if (Here()->EditorHovered() != actor) continue;
            x = at->first, y = at->second;
            return actor;
        }
    }
    return nullptr;
}

TEST_F(EditorInfoLinesGl, CtrlOverAnActorShowsItsIdAndHitPoints) {
    const bool ran = RunInOwnProcess("editor_info_lines",
                                     {home_.path, demo_by_input::ShotFolder(), {"-editor", "-cheat", "-window"}},
                                     [](InputDriver& d) {
        demo_by_input::EnterTheEditor(d);
        if (testing::Test::HasFatalFailure()) return;
        int x = 0, y = 0;
        d.KeyDown("Left Ctrl");
        d.Frames(2);
        std::string tried;
        Actor* actor = PointOutAnActor(d, x, y, tried);
        ASSERT_NE(actor, nullptr) << "Ctrl points out no actor of the demo's first view:" << tried;
        const InputDriver::Picture with = InputDriver::ReadPicture(d.Screenshot("editor_info_lines"));
        d.KeyUp("Left Ctrl");
        d.Frames(3);
        const InputDriver::Picture without = InputDriver::ReadPicture(d.Screenshot("editor_info_lines_without"));
        ASSERT_EQ(with.width, 1024);

        // Unscaled, a texel of the font is a pixel of the screen.
        ASSERT_NE(guiFont, nullptr);
        ASSERT_FALSE(guiFont->IsScaled(1.0f, 1.0f));
        char hp[64];
        std::snprintf(hp, sizeof hp, "hp: %.1f/%.1f", actor->hitPoints, actor->maxHitPoints);
        std::optional<std::pair<int, int>> found[2];
        const std::string lines[2] = {"id: " + std::to_string(actor->id), hp};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(lines[i]);
            const font_ink::Pixels ink = font_ink::FontInk(Repository(), *guiFont, lines[i], guiFont->spacing);
            int width = 0;
            for (const auto& [column, row] : ink) width = std::max(width, column + 1);
            found[i] = font_ink::FindWhiteText(with, ink, width, guiFont->cellHeight, 0, 0, with.width, with.height);
            EXPECT_TRUE(found[i]) << "the screen does not show the line; the font draws:" << font_ink::Drawing(ink);
            EXPECT_FALSE(font_ink::FindWhiteText(without, ink, width, guiFont->cellHeight, 0, 0, with.width, with.height))
                << "the line shows without Ctrl";
        }
        if (found[0] && found[1]) {
            EXPECT_EQ(found[1]->first, found[0]->first) << "the lines start under each other";
            EXPECT_GT(found[1]->second, found[0]->second) << "the hit points come after the id";
            // Beside the pointer: right of it, the first line level with its tip.
            EXPECT_GT(found[0]->first, x);
            EXPECT_NEAR(found[0]->second, y, 2);
        }
    });
    EXPECT_TRUE(ran);
}

}  // namespace editor_info_lines
}  // namespace
