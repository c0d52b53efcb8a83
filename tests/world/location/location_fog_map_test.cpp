// The fog of war: the layer made from the map picture, revealing around points, its packed saved form
// and the stash kept across a display-mode change, on the Null backend.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "platform/render/direct_draw.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"
#include "world/location/saved_chunk_tree.h"

namespace {

// An uncompressed 32-bit TGA, top row first.
std::string Tga(int width, int height) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    bytes.append(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, '\x40');
    return bytes;
}


class Marker : public StubObject<> {
public:
    Vec3& GetPosition(Vec3& out) override { return out = position; }
    Vec3 position = {0.0f, 0.0f, 0.0f};
};

class FogMapTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override { AttachDirectDraw(*dev.device); }
    void TearDown() override {
        location.Clear();
        DetachDirectDraw(*dev.device);
    }
    // A cells x cells grid with a picture of the given size (none for 0) named after the location.
    bool Load(int cells, int width, int height, const std::string& name = "road") {
        EXPECT_TRUE(location.CreateTerrainGrid(cells, cells, ("data\\levels\\" + name + ".trn").c_str()));
        if (width > 0) data.Write("data\\levels\\" + name + "_map.tga", Tga(width, height));
        return location.LoadFogMap(("data\\levels\\" + name + "_map").c_str());
    }
    // Runs f on the layer's texels while it is locked.
    template <class F>
    void WithLayer(F f) {
        const int handle = static_cast<DirectDrawSurface7*>(location.fogSurface)->TextureHandle();
        ImageDesc image;
        ASSERT_TRUE(renderDevice->LockTexture(handle, image, 0));
        f(image);
        renderDevice->UnlockTexture(handle);
    }
    uint32_t Texel(int column, int row) {
        uint32_t texel = 0;
        WithLayer([&](ImageDesc& image) {
            texel = reinterpret_cast<uint32_t*>(image.levels[0].data + row * image.levels[0].pitch)[column];
        });
        return texel;
    }
    int Alpha(int column, int row) { return static_cast<int>(Texel(column, row) >> 24); }
    void SetAlpha(int column, int row, uint32_t alpha) {
        WithLayer([&](ImageDesc& image) {
            reinterpret_cast<uint32_t*>(image.levels[0].data + row * image.levels[0].pitch)[column] = alpha << 24;
        });
    }
    // The centre of cell (column, row) of an n x n grid centred on the origin.
    static float Centre(int n, int i) { return -25.0f * static_cast<float>(n) + 25.0f + 50.0f * static_cast<float>(i); }

    NullDevice dev;
    DataFolder data;
    Location location;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, dev.device.get()};
};

TEST_F(FogMapTest, LoadRefusesMissingOrSmallPictures) {
    struct Case {
        int width, height;
        bool loads;
        int layerWidth, layerHeight;
    };
    const Case cases[] = {{0, 0, false, 0, 0},   {31, 32, false, 0, 0}, {32, 31, false, 0, 0},
                          {32, 32, true, 4, 4}, {48, 40, true, 6, 5}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        location.Clear();
        ASSERT_EQ(Load(4, c.width, c.height, "road" + std::to_string(n++)), c.loads);
        if (!c.loads) {
            EXPECT_EQ(location.fogSurface, nullptr);
            EXPECT_EQ(location.fogMapTexture, nullptr);
            continue;
        }
        DDSurfaceDesc2 desc;
        static_cast<DirectDrawSurface7*>(location.fogSurface)->GetSurfaceDesc(&desc);
        EXPECT_EQ(desc.width, static_cast<uint32_t>(c.layerWidth));
        EXPECT_EQ(desc.height, static_cast<uint32_t>(c.layerHeight));
        EXPECT_EQ(Texel(c.layerWidth - 1, c.layerHeight - 1), 0xFF000000u);  // all hidden
        EXPECT_FLOAT_EQ(location.fogScale[0], 8.0f / static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(location.fogScale[1], 8.0f / static_cast<float>(c.height));
    }
}

TEST_F(FogMapTest, RevealClearsTheDiscAndFadesTheRingWithoutRaisingAlpha) {
    constexpr int kCells = 24;
    ASSERT_TRUE(Load(kCells, kCells * 8, kCells * 8));
    const float x = Centre(kCells, 12), z = Centre(kCells, 12);
    location.Reveal(x, z, 3);
    const double ring = std::sqrt(350.0 * 350.0 - 150.0 * 150.0);
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column) {
            const double dx = Centre(kCells, column) - x, dz = Centre(kCells, row) - z;
            const double d2 = dx * dx + dz * dz;
            const int alpha = Alpha(column, row);
            if (d2 <= 150.0 * 150.0) EXPECT_EQ(alpha, 0) << column << ", " << row;
            else if (d2 > 350.0 * 350.0) EXPECT_EQ(alpha, 255) << column << ", " << row;
            else EXPECT_NEAR(alpha, std::sqrt(d2 - 150.0 * 150.0) * 255.0 / ring, 1.0) << column << ", " << row;
        }
    EXPECT_EQ(Alpha(15, 12), 0);    // exactly 150 away
    EXPECT_LT(Alpha(16, 12), 255);  // 200 away: fading
    EXPECT_EQ(Alpha(20, 12), 255);  // 400 away: untouched

    // A second reveal whose fade reaches the cleared disc never hides it again.
    const int faded = Alpha(16, 12);
    location.Reveal(Centre(kCells, 19), z, 0);
    EXPECT_EQ(Alpha(15, 12), 0);
    EXPECT_LE(Alpha(16, 12), faded);
    EXPECT_EQ(Alpha(19, 12), 0);

    // An object's radius in units rounds up to whole cells; a busy layer skips the reveal.
    Marker marker;
    marker.position = {Centre(kCells, 3), 0.0f, Centre(kCells, 3)};
    location.RevealAroundObject(&marker, 51.0f);  // two cells
    EXPECT_EQ(Alpha(5, 3), 0);
    EXPECT_GT(Alpha(6, 3), 0);
    WithLayer([&](ImageDesc&) { location.Reveal(Centre(kCells, 3), Centre(kCells, 20), 3); });
    EXPECT_EQ(Alpha(3, 20), 255);
    EXPECT_FALSE(location.RevealAroundNamed("nobody", 100.0f));

    // A script's radius that is no number or below 0 reveals nothing; a huge one the whole map.
    const int before = Alpha(20, 20);
    ASSERT_EQ(before, 255);
    for (float radius : {std::nanf(""), -1e30f, -std::numeric_limits<float>::infinity()}) {
        location.RevealAroundObject(&marker, radius);
        EXPECT_EQ(Alpha(20, 20), before) << radius;
    }
    for (float radius : {1e30f, std::numeric_limits<float>::infinity()}) {
        location.RevealAroundObject(&marker, radius);
        EXPECT_EQ(Alpha(20, 20), 0) << radius;
        EXPECT_EQ(Alpha(kCells - 1, kCells - 1), 0) << radius;
    }
}

TEST_F(FogMapTest, StatePacksNibblesAndReadsThemTimesSeventeen) {
    ASSERT_TRUE(Load(3, 24, 24));  // nine cells: the last byte holds one
    SetAlpha(0, 0, 200);
    SetAlpha(1, 0, 0x35);
    SetAlpha(0, 1, 0);
    SavedChunkTree tree;
    {
        ChunkWriter writer;
        writer.BeginList("trn", 0);
        location.WriteFogState(writer, "map");
        writer.AddByteArray(4, "shrt", std::vector<uint8_t>(4, 0).data());
        writer.EndList(false);
        tree.root = writer.Detach();
    }
    const Chunk* map = tree.Find("map");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Count(), 5u);
    const uint8_t* bytes = static_cast<const uint8_t*>(map->Data(nullptr, nullptr));
    EXPECT_EQ(bytes[0], 0x3C);  // cell 0 low, cell 1 high
    EXPECT_EQ(bytes[1], 0x0F);  // cell 2 hidden, cell 3 (0, 1) clear
    EXPECT_EQ(bytes[4], 0x0F);  // cell 8 alone: high nibble 0

    ASSERT_TRUE(location.CreateFogSurface());  // all hidden again
    ChunkReader reader(tree.root);
    location.ReadFogState(reader);
    EXPECT_EQ(Alpha(0, 0), 204);
    EXPECT_EQ(Alpha(1, 0), 51);
    EXPECT_EQ(Alpha(0, 1), 0);
    EXPECT_EQ(Alpha(2, 2), 255);
    reader.Next();  // too short for nine cells: ignored
    location.ReadFogState(reader);
    EXPECT_EQ(Alpha(0, 0), 204);
}

TEST_F(FogMapTest, SavedStateAndStashCarryTheFog) {
    ASSERT_TRUE(Load(4, 32, 32));
    location.Reveal(Centre(4, 0), Centre(4, 0), 0);
    ASSERT_EQ(Alpha(0, 0), 0);
    const int faded = Alpha(1, 1);
    ASSERT_LT(faded, 255);

    SavedChunkTree tree;
    {
        ChunkWriter writer;
        writer.BeginList("trn", 0);
        location.WriteSaveState(writer);
        writer.EndList(false);
        tree.root = writer.Detach();
    }
    ASSERT_NE(tree.Find("map"), nullptr);

    location.StashFog();
    EXPECT_EQ(location.fogSurface, nullptr);
    EXPECT_NE(location.fogMapTexture, nullptr);  // the picture stays
    location.RestoreFog();
    ASSERT_NE(location.fogSurface, nullptr);
    EXPECT_EQ(location.savedState, nullptr);
    EXPECT_EQ(Alpha(0, 0), 0);
    EXPECT_EQ(Alpha(1, 1), faded / 16 * 17);
    EXPECT_EQ(Alpha(3, 3), 255);
    location.RestoreFog();  // nothing stashed: the layer stays
    EXPECT_EQ(Alpha(0, 0), 0);

    ASSERT_TRUE(location.CreateFogSurface());
    location.frameNumber = 0;
    ChunkReader reader(tree.root);
    location.ReadSaveState(reader);
    EXPECT_EQ(Alpha(0, 0), 0);
    EXPECT_EQ(Alpha(1, 1), faded / 16 * 17);

    // Without a picture nothing is kept and the element is ignored.
    location.ReleaseFogMap();
    location.StashFog();
    location.RestoreFog();
    EXPECT_EQ(location.fogSurface, nullptr);
    location.frameNumber = 0;
    ChunkReader again(tree.root);
    location.ReadSaveState(again);
    EXPECT_EQ(location.fogSurface, nullptr);
}

}  // namespace
