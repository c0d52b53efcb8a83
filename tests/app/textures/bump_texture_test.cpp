// The water's bump map made from a texture on a device that offers the bump stages.

#include "app/textures/bump_texture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/background_test_util.h"
#include "app/display_test_util.h"
#include "app/textures/texture_manager.h"
#include "platform/render/direct_draw.h"
#include "support/render_device_probe.h"

namespace {

using display_test::DisplayTest;
using display_test::NextConfig;

// The name has no extension: the test writes the picture as .tga, while the call under test gets
// the bare path.
constexpr const char* kBumpName = "data\\fx\\water\\bump1";

// Red, green and blue all differ from row to row and column to column.
uint32_t BumpColour(int x, int y) {
    // Pixel (1, 2) has red 52, green 141 and blue 13. Every channel stays within a byte for the 5
    // x 3 and 4 x 4 pictures used here; a larger picture could spill one channel into the next.
    return 0xFF000000u | static_cast<uint32_t>(10 + 40 * x + y) << 16 | static_cast<uint32_t>(200 - 30 * y + x) << 8 |
           static_cast<uint32_t>(7 * x + 3 * y);
}

// Adds a data folder to the display fixture, so that the picture is on disk before BringUp starts
// the device and CreateBumpTexture looks for it.
class BumpTextureTest : public DisplayTest {
protected:
    DataFolder data;
};

TEST_F(BumpTextureTest, RedBecomesDuAndGreenDvOnEveryRow) {
    data.Write(std::string(kBumpName) + ".tga", PictureTga(5, 3, BumpColour));
    BringUp();
    // Counts are compared with this baseline, taken after the device is up, so textures it already
    // holds do not matter.
    const int textures = RenderDeviceProbe::TextureCount(Device());

    Texture* texture = nullptr;
    DirectDrawSurface7* bump = CreateBumpTexture(kBumpName, &texture);
    ASSERT_NE(bump, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->refCount, 1) << "the caller holds the manager's texture";
    const ImageDesc* image = Device().TextureImage(bump->TextureHandle());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, pixelFormatV8U8);
    DDSurfaceDesc2 desc;
    // The lock fills in the surface pointer and pitch, which are good only until Unlock. Rows are
    // stepped by the pitch because it may exceed the 10 bytes of five texels.
    ASSERT_EQ(bump->Lock(nullptr, &desc, DDLOCK_READONLY), D3D_OK);
    EXPECT_EQ(desc.pixelFormat.flags, DDPF_BUMPDUDV);
    ASSERT_EQ(desc.width, 5u);
    ASSERT_EQ(desc.height, 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint16_t v;
            // Du is the low byte and dv the high one, both copied without rebasing: pixel (1, 2)
            // with red 52 and green 141 gives 0x8D34.
            std::memcpy(&v, desc.surface + y * desc.pitch + 2 * x, 2);
            const uint32_t c = BumpColour(x, y);
            EXPECT_EQ(v & 0xFF, (c >> 16) & 0xFF) << x << "," << y << ": du is red";
            EXPECT_EQ(v >> 8, (c >> 8) & 0xFF) << x << "," << y << ": dv is green";
        }
    bump->Unlock(nullptr);
    EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures + 2) << "the picture and the bump map";
    // The bump surface and the source picture are separate holdings. The count returns to the
    // baseline only after both are released.
    bump->Release();
    EXPECT_EQ(textureManager.ReleaseTexture(texture), 0);
    EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures);

    // Without a texture asked for, the manager's reference is given back at once.
    bump = CreateBumpTexture(kBumpName, nullptr);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(textureManager.registry.count, 0);
    // Only the bump map remains, since the picture was freed once its pixels had been converted.
    EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures + 1);
    bump->Release();
}

TEST_F(BumpTextureTest, NoneWithoutTheBumpStagesOrThePicture) {
    data.Write(std::string(kBumpName) + ".tga", PictureTga(4, 4, BumpColour));
    // Each failing row lacks one thing only: a bump operation, a third blend stage or the picture.
    // Either bump operation alone is enough, as the second row shows with the luminance one.
    const struct {
        const char* what;
        uint32_t opCaps;
        uint16_t stages;
        const char* name;
        bool made;
    } cases[] = {
        {"both bump operations", D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE, 3, kBumpName, true},
        {"the luminance one", D3DTEXOPCAPS_BUMPENVMAPLUMINANCE, 3, kBumpName, true},
        {"no bump operation", 0, 8, kBumpName, false},
        {"two stages", D3DTEXOPCAPS_BUMPENVMAP, 2, kBumpName, false},
        {"no picture", D3DTEXOPCAPS_BUMPENVMAP, 8, "data\\fx\\water\\none", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the defaults keeps one case's capabilities out of the next. This has to
        // happen before BringUp, which creates the device from the configuration.
        NextConfig() = DefaultNullBackendConfig();
        NextConfig().caps.desc.textureOpCaps = c.opCaps;
        NextConfig().caps.desc.maxTextureBlendStages = c.stages;
        BringUp();
        const int textures = RenderDeviceProbe::TextureCount(Device());
        // A non-null marker shows that failure writes null to the output and does not leave it
        // untouched. It is never dereferenced.
        Texture* texture = reinterpret_cast<Texture*>(1);
        DirectDrawSurface7* bump = CreateBumpTexture(c.name, &texture);
        EXPECT_EQ(bump != nullptr, c.made);
        EXPECT_EQ(texture != nullptr, c.made);
        if (bump) {
            bump->Release();
            textureManager.ReleaseTexture(texture);
        }
        // Nothing is left behind: no record, no device texture.
        EXPECT_EQ(textureManager.registry.count, 0);
        EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures);
        // The device goes down here so that the next case gets one with its own capabilities.
        ReleaseRenderDevice();
    }
}

}  // namespace
