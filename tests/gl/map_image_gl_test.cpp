// The demo location's map picture exported on headless GL: drawn from above into a render target
// and read back into a TGA of the expected size that shows something. The picture is left in the
// working folder for a person to look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo_location_gl.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/draw/texture_ref.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// The window is smaller than the 256 x 256 picture.
class MapImageGl : public DemoLocationGlTest {
protected:
    MapImageGl() : DemoLocationGlTest(320, 240) {}
};

int PowerOfTwoAtLeast(int count) {
    int side = 2;
    while (side < count) side *= 2;
    return side;
}

TEST_F(MapImageGl, TheDemoMapIsExportedAndShowsTheLocation) {
    const std::filesystem::path file = std::filesystem::absolute("map_image_gl.tga");
    std::filesystem::remove(file);
    int width = 0, height = 0;
    {
        Location location;
        ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
        width = PowerOfTwoAtLeast(location.cellsX) * 8;
        height = PowerOfTwoAtLeast(location.cellsZ) * 8;
        ASSERT_TRUE(location.RenderMapImage(file.string().c_str(), 8, 3, nullptr));
    }

    FileStream stream;
    ASSERT_EQ(stream.Open(file.string().c_str(), 'r'), 0);
    ImageDesc image;
    std::vector<uint8_t> pixels(static_cast<size_t>(ReadTga(stream, image, nullptr)));
    ASSERT_FALSE(pixels.empty());
    ASSERT_GT(ReadTga(stream, image, pixels.data()), 0);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    ASSERT_EQ(image.format.BytesPerPixel(), 4);
    // Ground, water and models in several colours, not one cleared plane.
    // The 32 x 32 cells fill the picture, also the rows below the 240 of the window.
    std::set<uint32_t> colours;
    int blankRows = 0;
    for (int y = 0; y < image.height; ++y) {
        bool drawn = false;
        for (int x = 0; x < image.width; ++x) {
            uint32_t c;
            std::memcpy(&c, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * 4, 4);
            colours.insert(c & 0xFFFFFFu);
            drawn = drawn || (c & 0xFFFFFFu) != 0;
        }
        if (!drawn) ++blankRows;
    }
    EXPECT_GT(colours.size(), 16u);
    EXPECT_EQ(blankRows, 0);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

}  // namespace
