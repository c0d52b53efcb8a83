// The demo location as a person sees it in "datatool trn shot" pictures on the GL device: the road
// runs on as one band, the plateau's top is ground, the lake lies inside a sandy shore, the clouds are
// smooth, and the first view shows the valley with the lake, the road and the tower. Views other than
// the saved one come from a copy of the location whose camera is changed, in a data folder of its own
// that links to the rest of the demo data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "datatool.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "null_render_scope.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"
#include "trn_shot.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr int kLookWidth = 400, kLookHeight = 300;

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

// What a pixel shows, told by its colour under the demo's daylight.
bool IsSand(uint32_t c) { return Red(c) >= Green(c) && Green(c) > Blue(c) && Red(c) - Blue(c) > 45; }
bool IsGrass(uint32_t c) { return Green(c) > Red(c) + 10 && Green(c) > Blue(c) + 10; }
bool IsWater(uint32_t c) { return Green(c) > Red(c) + 12 && Blue(c) > Red(c) + 15 && Blue(c) < Green(c) + 20; }
bool IsSky(uint32_t c) { return Blue(c) > Red(c) + 25 && Blue(c) >= Green(c) + 20; }

struct LookPicture {
    std::vector<uint32_t> argb;  // top row first
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * kLookWidth + x]; }
    int Count(bool (*is)(uint32_t)) const { return static_cast<int>(std::count_if(argb.begin(), argb.end(), is)); }
};

// A camera as the location file keeps it: the point it circles, its distance, and its angles; and
// whether the location's placed objects stand in the view (off where a test looks at ground or sky
// alone, since a boulder on the shore or the tower against the sky is neither).
struct View {
    float x, y, z, distance, pitch, yaw;
    bool objects = true;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The location text with every placed model left out: each "(obj MODEL" block up to the line that
// closes its bracket (a block holds lists of its own, such as its materials).
std::string WithoutPlacedModels(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    long depth = 0;
    while (std::getline(in, line)) {
        if (depth == 0 && line.find("(obj MODEL") == std::string::npos) {
            out += line + "\n";
            continue;
        }
        depth += std::count(line.begin(), line.end(), '(') - std::count(line.begin(), line.end(), ')');
        if (depth < 0) depth = 0;
    }
    return out;
}

class DemoLookTest : public testing::Test {
protected:
    void SetUp() override {
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "data/levels/demo/demo.trn is made by the build";
        previousRoot = DataRoot();
    }
    void TearDown() override {
        SetDataRoot(previousRoot);
        ClearPathCache();
    }

    // "datatool trn shot" of the demo through its own camera, kLookWidth x kLookHeight.
    LookPicture Shot() { return ShotIn(repository, "data/levels/demo/demo.trn"); }

    // The same through another camera: the demo's files copied beside the linked data with the
    // camera list replaced.
    LookPicture Shot(const View& view) {
        const std::filesystem::path root = scratch.path / "root";
        const std::filesystem::path demo = root / "data" / "levels" / "demo";
        if (!std::filesystem::exists(demo)) {
            std::filesystem::create_directories(demo);
            for (const auto& entry : std::filesystem::directory_iterator(repository / "data"))
                if (entry.path().filename() != "levels")
                    std::filesystem::create_directory_symlink(entry.path(), root / "data" / entry.path().filename());
            for (const auto& entry : std::filesystem::directory_iterator(repository / "data" / "levels" / "demo"))
                if (entry.path().stem() == "demo" && entry.path().extension() != ".trn")
                    std::filesystem::copy_file(entry.path(), demo / ("view" + entry.path().extension().string()));
        }
        std::string text = ReadFile(repository / "data" / "levels" / "demo" / "demo.trn");
        const size_t start = text.find("(cam");
        const size_t end = text.find("\n)", start);
        EXPECT_TRUE(start != std::string::npos && end != std::string::npos) << "no camera list in demo.trn";
        if (start == std::string::npos || end == std::string::npos) return {};
        char camera[512];
        std::snprintf(camera, sizeof camera,
                      "(cam\r\n %.3f %.3f %.3f 0 0 1\r\n (tracePos %.3f %.3f %.3f)\r\n (dirLen %.1f)\r\n"
                      " (rxry %.4f %.4f)\r\n (standRx %.4f)\r\n (standDirLen %.1f)",
                      view.x, view.y, view.z, view.x, view.y, view.z, view.distance, view.pitch, view.yaw, view.pitch,
                      view.distance);
        text.replace(start, end - start, camera);
        if (!view.objects) text = WithoutPlacedModels(text);
        std::ofstream(demo / "view.trn", std::ios::binary) << text;
        return ShotIn(root, "data/levels/demo/view.trn");
    }

    std::filesystem::path repository;
    TempFolder scratch{"veltor_look"};

private:
    LookPicture ShotIn(const std::filesystem::path& root, const std::string& trn) {
        const std::filesystem::path out = scratch.path / "shot.tga";
        std::ostringstream output, errors;
        DatatoolContext context{root.string(), "", {trn, out.string(), "--size", std::to_string(kLookWidth), std::to_string(kLookHeight)},
                                output, errors};
        EXPECT_EQ(TrnShot(context), 0) << errors.str();
        const std::string bytes = ReadFile(out);
        LookPicture picture;
        if (bytes.size() != 18 + static_cast<size_t>(kLookWidth) * kLookHeight * 4) return picture;
        for (size_t i = 18; i < bytes.size(); i += 4) {
            auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + k])); };
            picture.argb.push_back(byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0));
        }
        return picture;
    }

    std::string previousRoot;
};

// The longest run of sand along a row.
int SandRun(const LookPicture& picture, int y) {
    int run = 0, longest = 0;
    for (int x = 0; x < kLookWidth; ++x) {
        run = IsSand(picture.At(x, y)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Straight down on the north half of the valley (the lake lies outside the view): the road crosses
// every row of the picture as a band of sand, as the map picture shows it, not as separate patches.
TEST_F(DemoLookTest, TheRoadRunsOnAsOneBand) {
    const LookPicture picture = Shot(View{0.0f, 12.0f, 300.0f, 900.0f, -1.55f, 0.0f});
    ASSERT_EQ(picture.argb.size(), static_cast<size_t>(kLookWidth * kLookHeight));
    std::vector<int> gaps;
    for (int y = 10; y < kLookHeight - 10; ++y)
        if (SandRun(picture, y) < 8) gaps.push_back(y);
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " rows without the road, the first " << gaps.front();
}

// Down onto the plateau from either side along its length, the escarpment's faces towards the camera:
// the picture is ground; no area shows the sky through a gap between the escarpment and the plateau's
// top (a stray pixel where the edges of a tile and a cell meet is no gap).
TEST_F(DemoLookTest, ThePlateauTopIsGround) {
    for (const float yaw : {1.57f, -1.57f}) {
        const LookPicture picture = Shot(View{520.0f, 60.0f, 0.0f, 450.0f, -0.95f, yaw});
        ASSERT_EQ(picture.argb.size(), static_cast<size_t>(kLookWidth * kLookHeight));
        EXPECT_GT(picture.Count(IsGrass), kLookWidth * kLookHeight / 4) << "yaw " << yaw << ": the plateau's grass";
        EXPECT_LT(picture.Count(IsSky), 20) << "yaw " << yaw << ": sky shows through the ground";
    }
}

// Straight down on the lake: water, and round it a shore of sand wherever it runs. No water edge
// borders grass or rock, as a disc lying over the ground beyond the shore, or the stair-stepped
// sand of cells under water, would.
TEST_F(DemoLookTest, TheLakeLiesInsideASandyShore) {
    const LookPicture picture = Shot(View{-420.0f, 0.0f, -380.0f, 800.0f, -1.55f, 0.0f, false});
    ASSERT_EQ(picture.argb.size(), static_cast<size_t>(kLookWidth * kLookHeight));
    EXPECT_GT(picture.Count(IsWater), kLookWidth * kLookHeight / 10) << "the lake shows";
    int edge = 0, notSand = 0;
    for (int y = 1; y < kLookHeight - 1; ++y)
        for (int x = 1; x < kLookWidth - 1; ++x) {
            if (!IsWater(picture.At(x, y))) continue;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const uint32_t next = picture.At(x + dx, y + dy);
                if (IsWater(next)) continue;
                ++edge;
                if (!IsSand(next)) ++notSand;
            }
        }
    EXPECT_GT(edge, 100) << "the water has a shore in view";
    EXPECT_LT(notSand, edge / 50) << notSand << " of " << edge << " steps off the water land on something else than sand";
}

// Up into the sky: the clouds show as soft shapes, with no steps between neighbouring pixels such
// as large point-filtered texels make.
TEST_F(DemoLookTest, TheCloudsAreSmooth) {
    const LookPicture picture = Shot(View{0.0f, 12.0f, 0.0f, 300.0f, 0.9f, 0.0f, false});
    ASSERT_EQ(picture.argb.size(), static_cast<size_t>(kLookWidth * kLookHeight));
    int cloud = 0, pairs = 0, steps = 0;
    for (int y = 0; y + 1 < kLookHeight / 2; ++y)
        for (int x = 0; x + 1 < kLookWidth; ++x) {
            const uint32_t c = picture.At(x, y);
            if (Red(c) > 160) ++cloud;  // the sky itself is a deep blue up here
            for (const uint32_t next : {picture.At(x + 1, y), picture.At(x, y + 1)}) {
                ++pairs;
                const int step = std::max({std::abs(Red(c) - Red(next)), std::abs(Green(c) - Green(next)),
                                           std::abs(Blue(c) - Blue(next))});
                if (step > 6) ++steps;
            }
        }
    EXPECT_GT(cloud, kLookWidth * kLookHeight / 50) << "white clouds in the upper half";
    EXPECT_LT(steps, pairs / 1000) << steps << " steps between neighbouring pixels of " << pairs;
}

// The view the location is saved with (the one "trn shot" and entering use) looks across the valley:
// sky along the top, the lake, the sandy road, grass; the tower stands inside the picture in front of
// the camera with no hill between, and the hero's entry point lies in the middle of the view.
TEST_F(DemoLookTest, TheFirstViewShowsTheValleyLakeRoadAndTower) {
    const LookPicture picture = Shot();
    ASSERT_EQ(picture.argb.size(), static_cast<size_t>(kLookWidth * kLookHeight));
    for (int x = 0; x < kLookWidth; x += 20) EXPECT_TRUE(IsSky(picture.At(x, 2))) << x << " " << std::hex << picture.At(x, 2);
    EXPECT_GT(picture.Count(IsWater), kLookWidth * kLookHeight / 20) << "the lake";
    EXPECT_GT(picture.Count(IsSand), kLookWidth * kLookHeight / 20) << "the road and the beach";
    EXPECT_GT(picture.Count(IsGrass), kLookWidth * kLookHeight / 5) << "the valley's grass";

    NullRenderScope device;
    SetDataRoot(repository.string());
    ClearPathCache();
    TerrainTextureLibrary textures;
    TerrainModelLibrary models;
    ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
    models.Load("data\\Terrain_Mdl\\default.mdls");
    {
        Location location;
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        ASSERT_TRUE(location.Load("data\\levels\\demo\\demo.trn", nullptr, 0, 0));
        const Camera& camera = location.camera;
        Vec3 direction = camera.direction;
        direction.Normalize();
        EXPECT_GT(direction.y, -0.5f) << "not steeply down";
        // Where a point lies in the view: its depth and its offsets across and up, as fractions of
        // the half-width and half-height of a 45 degree view at 4:3.
        auto inView = [&](const Vec3& point, const char* name) {
            const Vec3 to = {point.x - camera.eye.x, point.y - camera.eye.y, point.z - camera.eye.z};
            const float depth = to.x * direction.x + to.y * direction.y + to.z * direction.z;
            ASSERT_GT(depth, 0.0f) << name;
            Vec3 across = {direction.z, 0.0f, -direction.x};
            across.Normalize();
            const Vec3 up = {direction.y * across.z, direction.z * across.x - direction.x * across.z,
                             -direction.y * across.x};
            const float half = std::tan(22.5f * 3.14159265f / 180.0f);
            const float sx = (to.x * across.x + to.z * across.z) / depth / (half * 4.0f / 3.0f);
            const float sy = (to.x * up.x + to.y * up.y + to.z * up.z) / depth / half;
            EXPECT_LT(std::fabs(sx), 0.9f) << name;
            EXPECT_LT(std::fabs(sy), 0.9f) << name;
        };
        LevelObject* tower = location.levelObjects->FindByName("tower", 0);
        ASSERT_NE(tower, nullptr);
        Vec3 foot;
        tower->GetWorldPosition(foot);
        const Vec3 top = {foot.x, foot.y + 100.0f, foot.z};
        inView(top, "tower");
        Vec3 hit;
        float distance = 1e9f;
        EXPECT_FALSE(location.terrainRoot.SegmentPick(camera.eye, top, &hit, &distance, nullptr, nullptr, nullptr,
                                                      nullptr, false, false, false))
            << "ground between the camera and the tower at " << hit.x << "," << hit.y << "," << hit.z;
        LevelObject* entry = location.levelObjects->FindByName("entry", 0);
        ASSERT_NE(entry, nullptr) << "the hero's entry point";
        Vec3 at;
        entry->GetWorldPosition(at);
        EXPECT_NEAR(at.x, camera.target.x, 1.0f);
        EXPECT_NEAR(at.z, camera.target.z, 1.0f);
        inView(at, "entry");
        location.Clear();
    }
    textures.Clear();
    models.Clear();
}

}  // namespace
