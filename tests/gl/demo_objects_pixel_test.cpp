// The demo location's placed objects on headless GL: the two-storey crate tower and a tree, drawn
// through the location's own frame step and passes, cover the screen where their boxes project; the
// map picture shows the tower where it stands. Each is found by drawing the same view again with
// the object hidden and comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_location_gl.h"
#include "app/shell/frame_loop.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/math/view_tests.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "models/placed/placed_model.h"
#include "world/location/location.h"

namespace {

constexpr int kObjectsWidth = 320, kObjectsHeight = 240;

using Pixels = std::vector<uint32_t>;  // top row first, 0x00RRGGBB

// Screen pixels where two pictures differ, with their bounding rectangle.
struct Difference {
    int count = 0;
    int inside = 0;  // of count, those inside the expected rectangle
};

Difference Compare(const Pixels& a, const Pixels& b, int width, const ScreenRect& expected) {
    Difference d;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        ++d.count;
        if (x >= expected.left && x <= expected.right && y >= expected.top && y <= expected.bottom) ++d.inside;
    }
    return d;
}

class DemoObjectsGl : public DemoLocationGlTest {
protected:
    DemoObjectsGl() : DemoLocationGlTest(kObjectsWidth, kObjectsHeight) {}

    void TearDown() override {
        gameSession.currentLocation = nullptr;
        DemoLocationGlTest::TearDown();
    }

    // Two turns of the game loop for the location from the camera's view, the back buffer after.
    // Time stands still, so that only what the test changes changes the picture.
    Pixels Frame(Location& location) {
        for (int turn = 0; turn < 2; ++turn) {
            frameTime = realFrameTime = 0.0;
            location.Update();
            device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
            if (!device->BeginScene()) return {};
            location.Render(0);
            device->EndScene();
        }
        return BackBuffer();
    }

    Pixels BackBuffer() {
        Pixels out;
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return out;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                out.push_back(c & 0xFFFFFFu);
            }
        device->UnlockBackBuffer();
        return out;
    }

    // The objects drawn as part of top (the object itself and a group's members).
    static std::vector<LevelObject*> PartsOf(Location& location, LevelObject* top) {
        std::vector<LevelObject*> parts;
        for (LevelObject* object : location.levelObjects->objects)
            if (object == top || object->GetTopObject() == top) parts.push_back(object);
        return parts;
    }

    // The world box of the parts that are models.
    static void ModelBox(const std::vector<LevelObject*>& parts, Vec3& min, Vec3& max) {
        bool started = false;
        for (LevelObject* part : parts) {
            if (!(part->kindMask & 2)) continue;
            if (!started) {
                min = part->boxMin;
                max = part->boxMax;
                started = true;
            }
            ExpandBounds(part->boxMin, min, max);
            ExpandBounds(part->boxMax, min, max);
        }
    }

    // The tree that stands alone west of the road at (-80, -150).
    static LevelObject* DemoTree(Location& location) {
        for (LevelObject* object : location.levelObjects->objects) {
            auto* model = dynamic_cast<PlacedModel*>(object);
            if (!model || !model->definition || object->GetTopObject() != object) continue;
            const float dx = object->position.x + 80.0f, dz = object->position.z + 150.0f;
            if (dx * dx + dz * dz < 100.0f) return object;
        }
        return nullptr;
    }

    static void SetShown(const std::vector<LevelObject*>& parts, bool shown) {
        for (LevelObject* part : parts) part->queryable = shown ? 1 : 0;
    }
};

TEST_F(DemoObjectsGl, TheTowerAndATreeStandWhereTheirBoxesProject) {
    Location location;
    ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
    // The level's own pictures: the demo's hero and actors, who walk and follow, stay out of them.
    location.dynamicObjects->Clear();
    gameSession.currentLocation = &location;
    LevelObject* tower = location.levelObjects->FindByName("tower", 0x800);
    ASSERT_NE(tower, nullptr);
    LevelObject* tree = DemoTree(location);
    ASSERT_NE(tree, nullptr) << "the demo's tree at (-80, -150)";

    // From the south, above the valley's floor, looking north at both.
    location.camera.LookAt({0.0f, 450.0f, -800.0f}, {0.3f, -0.55f, 1.0f});
    location.camera.ApplyToView();
    const Pixels all = Frame(location);
    ASSERT_EQ(all.size(), static_cast<size_t>(kObjectsWidth * kObjectsHeight));
    const std::filesystem::path file = std::filesystem::absolute("demo_objects_gl.tga");
    {
        ImageDesc picture;
        ASSERT_TRUE(device->LockBackBuffer(picture, 0));
        EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
        device->UnlockBackBuffer();
    }

    struct Case {
        const char* name;
        LevelObject* object;
        int leastPixels;
    };
    // Eleven crates in two storeys (some 3500 pixels of this view), a small tree (some 110).
    const Case cases[] = {{"tower", tower, 1500}, {"tree", tree, 60}};
    for (const Case& c : cases) {
        const std::vector<LevelObject*> parts = PartsOf(location, c.object);
        Vec3 min, max;
        ModelBox(parts, min, max);
        SetShown(parts, false);
        const Pixels without = Frame(location);
        SetShown(parts, true);
        ASSERT_EQ(without.size(), all.size());
        // The box as the frame's view projects it, a few pixels wider for the edges' rounding.
        device->SetWorldMatrix(nullptr);
        ScreenRect expected;
        ProjectBoxToScreen(min, max, &expected);
        expected.left -= 2, expected.top -= 2, expected.right += 2, expected.bottom += 2;
        const Difference d = Compare(all, without, kObjectsWidth, expected);
        EXPECT_GE(d.count, c.leastPixels) << c.name << ": picture in " << file.string();
        EXPECT_GE(d.inside * 10, d.count * 9) << c.name << " drawn away from its box " << expected.left << ","
                                              << expected.top << " - " << expected.right << "," << expected.bottom;
    }
    // Shown again, the picture is the first one.
    EXPECT_EQ(Frame(location), all);
    location.Clear();
}

// The map picture with its models and without: the pixels that change lie on the tower and the
// tree, cell for cell where they stand (8 pixels a cell, the first row at the grid's low z).
TEST_F(DemoObjectsGl, TheMapShowsTheTowerAndATreeWhereTheyStand) {
    Location location;
    ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
    LevelObject* tower = location.levelObjects->FindByName("tower", 0x800);
    LevelObject* tree = DemoTree(location);
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(tree, nullptr);
    const std::filesystem::path withModels = std::filesystem::absolute("demo_objects_map.tga");
    const std::filesystem::path ground = std::filesystem::absolute("demo_objects_map_ground.tga");
    ASSERT_TRUE(location.RenderMapImage(withModels.string().c_str(), 8, 3, nullptr));
    ASSERT_TRUE(location.RenderMapImage(ground.string().c_str(), 8, 2, nullptr));
    auto read = [](const std::filesystem::path& path, int& width) {
        Pixels out;
        FileStream stream;
        if (stream.Open(path.string().c_str(), 'r') != 0) return out;
        ImageDesc image;
        std::vector<uint8_t> bytes(static_cast<size_t>(ReadTga(stream, image, nullptr)));
        stream.Close();
        if (bytes.empty() || stream.Open(path.string().c_str(), 'r') != 0) return out;
        if (ReadTga(stream, image, bytes.data()) <= 0 || image.format.BytesPerPixel() != 4) return out;
        width = image.width;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                uint32_t c;
                std::memcpy(&c, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * 4, 4);
                out.push_back(c & 0xFFFFFFu);
            }
        return out;
    };
    int width = 0, groundWidth = 0;
    const Pixels all = read(withModels, width);
    const Pixels bare = read(ground, groundWidth);
    ASSERT_FALSE(all.empty());
    ASSERT_EQ(all.size(), bare.size());
    ASSERT_EQ(width, groundWidth);

    const float originX = -0.5f * 50.0f * static_cast<float>(location.cellsX);
    const float originZ = -0.5f * 50.0f * static_cast<float>(location.cellsZ);
    // The crates cover most of the tower's box from above; the small tree's crown a fifth of its own.
    struct Case {
        const char* name;
        LevelObject* object;
        int part;  // at least one pixel in part of the box changes
    };
    for (const Case& c : {Case{"tower", tower, 3}, Case{"tree", tree, 8}}) {
        Vec3 min, max;
        ModelBox(PartsOf(location, c.object), min, max);
        const ScreenRect cells = {static_cast<int32_t>(std::floor((min.x - originX) * 8.0f / 50.0f)),
                                  static_cast<int32_t>(std::floor((min.z - originZ) * 8.0f / 50.0f)),
                                  static_cast<int32_t>(std::ceil((max.x - originX) * 8.0f / 50.0f)),
                                  static_cast<int32_t>(std::ceil((max.z - originZ) * 8.0f / 50.0f))};
        int changed = 0, area = 0;
        for (int y = cells.top; y <= cells.bottom; ++y)
            for (int x = cells.left; x <= cells.right; ++x, ++area) {
                const size_t at = static_cast<size_t>(y) * width + x;
                changed += all[at] != bare[at];
            }
        EXPECT_GE(changed * c.part, area) << c.name << " is not on the map where it stands: " << changed << " of " << area
                                     << " pixels changed; pictures in " << withModels.string();
    }
    // Nothing but the models changed: the ground elsewhere is the same.
    EXPECT_LT(Compare(all, bare, width, ScreenRect{0, 0, -1, -1}).count * 20, static_cast<int>(all.size()));
    location.Clear();
}

}  // namespace
