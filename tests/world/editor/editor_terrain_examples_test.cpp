// The designer's example files, run from the editor's console as their comments and the README say:
// the copy of the valley four cells larger and moved two cells along x keeps its ground at the moved
// places; the import builds the small hill with its light; data\config\camera_high.std makes a
// steeper, farther view the standard one, to which the editor menu's Standard camera returns.

#include "game/demo_run.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/camera/camera.h"
#include "game/session/game_session.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {

using demo_editor::ConsoleLine;
using demo_run::DemoRun;
using demo_run::RunApart;

class EditorTerrainExamplesTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::extraSwitches = demo_editor::Switches();
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }
    TempFolder home_{"veltor_terrain_examples"};
};

TEST_F(EditorTerrainExamplesTest, TheCopyAndImportExamplesBuildTheirLocations) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const Location* valley = gameSession.currentLocation;
        ASSERT_EQ(valley->cellsX, 32);
        // Ground heights of the valley where it is not flat, to be found 100 units along x in the copy.
        std::vector<std::pair<Vec3, float>> ground;
        for (float x = -600.0f; x <= 600.0f; x += 300.0f)
            for (float z = -600.0f; z <= 600.0f; z += 300.0f) ground.push_back({{x, 0.0f, z}, valley->TerrainHeightAt(x, z)});

        ConsoleLine(run, "TerrainCopy(\"data\\\\levels\\\\examples\\\\copy_wider.txt\")");
        run.Frames(3);
        const Location* copy = gameSession.currentLocation;
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, valley) << "TerrainCopy made no new location";
        EXPECT_EQ(copy->cellsX, 36);
        EXPECT_EQ(copy->cellsZ, 36);
        int differing = 0;
        for (const auto& [at, height] : ground) {
            EXPECT_NEAR(copy->TerrainHeightAt(at.x + 100.0f, at.z), height, 0.5f) << "at " << at.x << ", " << at.z;
            if (std::fabs(copy->TerrainHeightAt(at.x, at.z) - height) > 1.0f) ++differing;
        }
        EXPECT_GT(differing, 0) << "the valley is flat where it was sampled: the move is not seen";

        ConsoleLine(run, "TerrainImportHACK(\"data\\\\levels\\\\examples\\\\import_hill.txt\")");
        run.Frames(3);
        const Location* hill = gameSession.currentLocation;
        ASSERT_NE(hill, nullptr);
        EXPECT_EQ(hill->cellsX, 8);
        EXPECT_EQ(hill->cellsZ, 8);
        EXPECT_NEAR(hill->TerrainHeightAt(0.0f, 0.0f), 120.0f, 0.5f) << "the hill's top";
        EXPECT_NEAR(hill->TerrainHeightAt(-150.0f, -150.0f), 0.0f, 0.5f) << "the flat beside it";
        EXPECT_NEAR(hill->lightColour.g, 236.0f / 255.0f, 0.01f);
        EXPECT_NEAR(gameSession.currentLocation->camera.distance, 420.0f, 0.1f) << "the file's view was not taken";

        ConsoleLine(run, "CameraLoadStandardFromFile(\"data\\\\config\\\\camera_high.std\")");
        Camera& camera = gameSession.currentLocation->camera;
        EXPECT_NEAR(camera.standardPitch, -0.95f, 0.001f);
        EXPECT_NEAR(camera.standardDistance, 420.0f, 0.1f);
        EXPECT_NEAR(camera.distance, 420.0f, 0.1f) << "the view did not take the new standard";
        camera.pitch = -0.4f;
        camera.distance = 250.0f;
        run.Strike("m", 3);
        ASSERT_TRUE(run.ClickWidget("editorMenu", "camera")) << "no editor menu on M";
        run.Frames(3);
        EXPECT_NEAR(camera.pitch, -0.95f, 0.01f) << "Standard camera did not return to the loaded standard";
        EXPECT_NEAR(camera.distance, 420.0f, 1.0f);
    });
}

}  // namespace
