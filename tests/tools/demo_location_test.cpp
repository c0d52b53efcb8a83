// The demo location in data/levels/demo, made by tools/locationgen as the build runs: loaded with the
// demo terrain libraries, its navigation network rebuilt from the "_paths" marker, written and read
// back, gives what the shipped demo.area gives through datatool area dump; datatool area route finds
// the way across the valley round the end of the escarpment that walls in the plateau.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "datatool_run.h"
#include "level/navigation_map.h"
#include "null_render_scope.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr const char* kDemo = "data\\levels\\demo\\demo.trn";

class DemoLocationTest : public testing::Test {
protected:
    void SetUp() override {
        root = ProjectRoot();
        if (!std::filesystem::exists(std::filesystem::path(root) / "data" / "levels" / "demo" / "demo.area"))
            GTEST_SKIP() << "the demo location is made by the build's demo_location target";
    }

    // datatool --root base area ARGS; the output when it exits 0.
    static std::string Area(const std::string& base, const std::vector<std::string>& args) {
        std::string out, err;
        EXPECT_EQ(RunSubcommand(base, "area", args, out, err), 0) << err;
        return out;
    }

    std::string root;
};

TEST_F(DemoLocationTest, NetworkRebuiltFromPathsDumpsAsTheShippedOne) {
    const std::string shipped = Area(root, {"dump", kDemo});
    ASSERT_NE(shipped.find("\"cellsX\":64,\"cellsZ\":64"), std::string::npos) << shipped;
    ASSERT_EQ(shipped.find("\"quads\":0,"), std::string::npos) << "the shipped network is not empty";

    TempFolder folder("demo_area");
    const std::filesystem::path data = folder.path / "data";
    std::filesystem::create_directory(data);
    const std::string previousRoot = DataRoot();
    {
        NullRenderScope device;
        SetDataRoot(root);
        ClearPathCache();
        TerrainTextureLibrary textures;
        TerrainModelLibrary models;
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
        models.Load("data\\Terrain_Mdl\\default.mdls");
        {
            Location location;
            location.terrainTextureLibrary = &textures;
            location.terrainModelLibrary = &models;
            ASSERT_TRUE(location.Load(kDemo, nullptr, 0, 0));
            NavigationMap& map = *location.navigationMap;
            // Nothing of the network read from demo.area is left for the rebuild to keep.
            map.Clear();
            map.BuildCells(&location);
            location.RebuildPaths();
            ASSERT_TRUE(map.Write((data / "rebuilt.area").string().c_str()));
            ASSERT_TRUE(map.Read((data / "rebuilt.area").string().c_str()));
            ASSERT_TRUE(map.Write((data / "again.area").string().c_str()));
            location.Clear();
        }
        textures.Clear();
        models.Clear();
    }
    SetDataRoot(previousRoot);
    ClearPathCache();
    for (const char* name : {"rebuilt", "again"}) {
        folder.Write(std::string("data/") + name + ".trn", "(size 32 32)\n");
        EXPECT_EQ(Area(folder.path.string(), {"dump", std::string("data\\") + name + ".trn"}), shipped) << name;
    }
}

TEST_F(DemoLocationTest, RouteCrossesTheValleyRoundThePlateau) {
    // From the foot of the escarpment's west face to the hills east of the plateau: the cliff closes
    // the plateau (x 400 .. 650, z -250 .. 250) on every side, so the way leads round one of its ends.
    const std::string out = Area(root, {"route", kDemo, "300", "0", "720", "0"});
    ASSERT_EQ(out.rfind("{\"route\":[[", 0), 0u) << out;
    std::vector<float> numbers;
    for (const char* p = out.c_str(); *p;) {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        if (end != p) {
            numbers.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    ASSERT_GE(numbers.size(), 9u);
    ASSERT_EQ(numbers.size() % 3, 0u);
    EXPECT_NEAR(numbers[0], 300.0f, 1.0f);
    EXPECT_NEAR(numbers[2], 0.0f, 1.0f);
    EXPECT_NEAR(numbers[numbers.size() - 3], 720.0f, 1.0f);
    EXPECT_NEAR(numbers[numbers.size() - 1], 0.0f, 1.0f);
    float farthest = 0.0f;
    for (size_t i = 0; i < numbers.size(); i += 3) {
        const float x = numbers[i], z = numbers[i + 2];
        farthest = std::max(farthest, std::fabs(z));
        EXPECT_FALSE(x > 400.0f && x < 650.0f && std::fabs(z) < 250.0f) << "across the plateau at " << x << ", " << z;
    }
    EXPECT_GT(farthest, 250.0f) << "round the plateau's end";

    EXPECT_EQ(Area(root, {"route", kDemo, "300", "0", "520", "0"}), "{\"route\":null}\n")
        << "the plateau's top is cut off by its escarpment";
}

}  // namespace
