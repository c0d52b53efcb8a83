// The demo location in data/levels/demo, made by tools/locationgen as the build runs: loaded with the
// demo terrain libraries, its navigation network rebuilt from the "_paths" marker, written and read
// back, gives what the shipped demo.area gives through datatool area dump; datatool area route finds
// the way across the valley round the end of the escarpment that walls in the plateau; its map
// picture shows the sand (the road, the beaches) where the terrain lays it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datatool_run.h"
#include "foundation/math/fast_math.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "null_render_scope.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr const char* kDemo = "data\\levels\\demo\\demo.trn";

class DemoLocationTest : public testing::Test {
protected:
    // The program, locationgen and datatool fill the sine and square root tables first thing; without
    // them every turned matrix (a building's storeys, its members) is all zeros and its members' boxes
    // shrink to the building's centre, so the rebuilt network would lose the tower's walkable tops.
    static void SetUpTestSuite() { InitMathTables(); }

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
            // Written as the location writer writes it: with the locks of its path-control boxes (the
            // goat path's bar) lifted, so the file holds the network itself.
            location.UnlockPathControls(false);
            ASSERT_TRUE(map.Write((data / "rebuilt.area").string().c_str()));
            // The network names its carriers by runtime id, which a load numbers afresh; the program
            // reads an .area only while loading the .trn saved with it, whose objects carry those ids.
            // Reading it back into this location stands for that: its objects take their ids as read.
            for (const LevelObjectList* list : {&location.levelObjects->objects, &location.levelObjects->markers})
                for (LevelObject* object : *list) object->fileId = object->id;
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

// demo_map.tga (8 texels a cell, rows from low z) against the terrain it pictures: inside every cell
// whose four corners are sand the map is sand-coloured, and inside a cell without a sand corner it is
// not, so the road and the beaches lie on the map where they lie on the ground.
TEST_F(DemoLocationTest, TheMapPictureShowsTheSandWhereTheTerrainHasIt) {
    std::ifstream in(std::filesystem::path(root) / "data" / "levels" / "demo" / "demo_map.tga", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 18u);
    const int width = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
    const int height = static_cast<uint8_t>(bytes[14]) | static_cast<uint8_t>(bytes[15]) << 8;
    ASSERT_EQ(bytes.size(), 18u + static_cast<size_t>(width) * height * 4);
    ASSERT_EQ(static_cast<uint8_t>(bytes[17]) & 0x20, 0x20) << "rows top first";
    auto sandAt = [&](int column, int row) {
        const size_t i = 18 + (static_cast<size_t>(row) * width + column) * 4;
        const int b = static_cast<uint8_t>(bytes[i]), g = static_cast<uint8_t>(bytes[i + 1]),
                  r = static_cast<uint8_t>(bytes[i + 2]);
        return r > g && g > b && r - b > 40;
    };

    const std::string previousRoot = DataRoot();
    {
        NullRenderScope device;
        SetDataRoot(root);
        ClearPathCache();
        TerrainTextureLibrary textures;
        TerrainModelLibrary models;
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
        models.Load("data\\Terrain_Mdl\\default.mdls");
        Location location;
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        ASSERT_TRUE(location.Load(kDemo, nullptr, 0, 0));
        ASSERT_EQ(width, location.cellsX * 8);
        ASSERT_EQ(height, location.cellsZ * 8);
        constexpr int16_t kSand = 3;
        int sandCells = 0, wrong = 0;
        for (int row = 0; row < location.cellsZ; ++row)
            for (int column = 0; column < location.cellsX; ++column) {
                const TerrainRect* rect = location.RectAt(column, row);
                if (rect->waterSource) continue;  // the lake's bed lies under the water's blue
                int sand = 0;
                for (int k = 0; k < 4; ++k) {
                    const TerrainCornerVertex* corner = rect->Corner(k);
                    sand += (corner->imposedType != 0 ? corner->imposedType : corner->paintedType) == kSand;
                }
                if (sand != 0 && sand != 4) continue;
                sandCells += sand == 4;
                // The cell's middle texels, clear of the shading of its edges.
                for (int z = 2; z < 6; ++z)
                    for (int x = 2; x < 6; ++x)
                        if (sandAt(column * 8 + x, row * 8 + z) != (sand == 4)) ++wrong;
            }
        EXPECT_GT(sandCells, 10) << "the road and the beaches";
        EXPECT_LT(wrong, 16) << wrong << " texels disagree with the ground";
        location.Clear();
        textures.Clear();
        models.Clear();
    }
    SetDataRoot(previousRoot);
    ClearPathCache();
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
