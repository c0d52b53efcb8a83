// Background description files: tile files built from source images, the statements and their
// fatal messages, damaged tile files, sub-backgrounds with their placements, and the camera-only
// loads after ResetView.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/background_test_util.h"
#include "platform/render/render_math.h"

namespace {

// Red carries x and green carries y, so within 256 x 256 no two pixels share a colour and a pixel
// copied to the wrong place shows up. For example (70, 65) gives 0xFF464133. The top byte is not
// expected in a tile, where the depth index takes its place.
uint32_t PictureColour(int x, int y) { return 0xFF000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x33; }
// The 1 keeps index 0 out of the picture, so a 0 in a tile built with full depth can only be
// padding. In a 100 x 70 picture the values run from 1 to 1 + 99 + 69 = 169, well below the point
// where the cast would wrap.
uint8_t DepthIndexAt(int x, int y) { return static_cast<uint8_t>(1 + x + y); }

// A record is its header followed by 64 rows of 64 four-byte pixels, so x and y are relative to
// the tile and must stay within 0 .. 63. The copy avoids reading a uint32_t through a byte pointer
// that may not be aligned for it.
uint32_t PixelOf(const uint8_t* record, int x, int y) {
    uint32_t v;
    std::memcpy(&v, record + kBackgroundTileHeaderBytes + (y * 64 + x) * 4, 4);
    return v;
}

class BackgroundLoadTest : public BackgroundFixture {
protected:
    // Writes the pair of images a tile file is built from: the picture under the base name and the
    // depth image under the same name with "_g" added. Both get the same size, which the build
    // insists on.
    void WriteSources(const std::string& base, int w = 100, int h = 70) {
        data.Write(base + ".tga", PictureTga(w, h, PictureColour));
        data.Write(base + "_g.tga", DepthTga(w, h, DepthIndexAt));
    }
    // Game paths use backslashes, which are ordinary name characters on some hosts, so they are
    // turned into slashes before the file system is asked. Upper and lower case are left as given.
    bool Exists(const std::string& gamePath) {
        std::string p = gamePath;
        for (char& c : p)
            if (c == '\\') c = '/';
        return std::filesystem::exists(data.dir / p);
    }
};

TEST_F(BackgroundLoadTest, MissingTileFileIsBuiltFromTheSourceImages) {
    // The two passes differ only in the "-h" switch, which decides how many bits of each depth
    // index reach the tiles.
    for (bool fullDepth : {false, true}) {
        SCOPED_TRACE(fullDepth);
        Reset();
        // The second pass must build again: the file left by the first holds depth indices without
        // their low two bits and would simply be loaded. In the first pass there is nothing to
        // remove, which is not an error.
        std::filesystem::remove(data.dir / "data/bk/room.bkg");
        WriteSources("data_src\\bk\\room");
        data.Write("data\\bk\\room.txt",
                   std::string("background ") + (fullDepth ? "-h " : "") + "data\\bk\\room.bkg\n" + kCameraBlock);
        ASSERT_EQ(LoadError("data\\bk\\room.txt"), "");
        EXPECT_TRUE(Exists("data\\bk\\room.bkg"));
        // No temporary file may stay beside the finished one after a successful build.
        EXPECT_FALSE(Exists("data\\bk\\room.bkg.tmp"));
        EXPECT_EQ(background.descriptionPath, "data\\bk\\room.txt");
        EXPECT_EQ(background.clearColour, 0xFF000000u);
        // 100 x 70 gives 2 x 2 tiles.
        EXPECT_EQ(background.bitmapWidth, 100);
        EXPECT_EQ(background.bitmapHeight, 70);
        EXPECT_EQ(background.tilesAcross, 2);
        EXPECT_EQ(background.tilesDown, 2);
        // The pixels take 16384 bytes and 40 more come with them, so a record is 16424 bytes.
        EXPECT_EQ(background.tileRecordSize, 64 * 64 * 4 + 40);
        EXPECT_EQ(background.view.sx, 100);
        EXPECT_EQ(background.view.sy, 70);
        EXPECT_EQ(background.dirtyColumns, 2);
        EXPECT_EQ(background.dirtyRows, 2);
        // Without "-h" the depth indices are cut to multiples of 4: 169 is stored as 168, and the
        // 1 at the picture's first pixel becomes 0.
        const uint8_t mask = fullDepth ? 0xFF : 0xFC;
        // The points are chosen at the seams: first and last pixel of the first tile, first pixel
        // of the next column, last pixel of the picture, and one inside the corner tile. (70, 65)
        // lies in tile (1, 1) at (6, 1).
        for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 63}, std::pair{64, 0}, std::pair{99, 69}, std::pair{70, 65}}) {
            const uint8_t* record = background.GetTile(x / 64, y / 64);
            ASSERT_NE(record, nullptr);
            const uint32_t expected = (PictureColour(x, y) & 0xFFFFFF) | static_cast<uint32_t>(DepthIndexAt(x, y) & mask) << 24;
            EXPECT_EQ(PixelOf(record, x % 64, y % 64), expected) << x << "," << y;
        }
        // The right and bottom tiles reach beyond the picture: those pixels are 0 with depth index 0.
        const uint8_t* corner = background.GetTile(1, 1);
        // The corner tile starts at picture position (64, 64), so its column 36 is x = 100 and its
        // row 6 is y = 70, the first ones past the picture.
        EXPECT_EQ(PixelOf(corner, 36, 0), 0u);
        EXPECT_EQ(PixelOf(corner, 0, 6), 0u);
        BackgroundTile t = BackgroundTile::Read(corner);
        // The smallest picture index in this tile is 1 + 64 + 64 = 129, so a minimum of 0 shows
        // that the padding counts towards the tile's depth range.
        EXPECT_EQ(t.minDepth, 0);
        EXPECT_EQ(t.maxDepth, (1 + 99 + 69) & mask);
        // The set holds one bit per depth index, 32 to a word, so bit 0 of word 0 stands for index
        // 0, here contributed by the padding.
        EXPECT_EQ(t.depthSet[0] & 1u, 1u);
        BackgroundTile first = BackgroundTile::Read(background.GetTile(0, 0));
        // The first tile lies wholly inside the picture, so its range comes from picture pixels
        // alone: 1 .. 127 with "-h", 0 .. 124 without.
        EXPECT_EQ(first.minDepth, 1 & mask);
        EXPECT_EQ(first.maxDepth, (1 + 63 + 63) & mask);
        // Positions one past the last column or before the first row give null instead of a
        // neighbouring record.
        EXPECT_EQ(background.GetTile(2, 0), nullptr);
        EXPECT_EQ(background.GetTile(0, -1), nullptr);
    }
    // Once built, the tile file is read without its sources.
    std::filesystem::remove_all(data.dir / "data_src");
    Reset();
    EXPECT_EQ(LoadError("data\\bk\\room.txt"), "");
    EXPECT_EQ(background.tilesAcross, 2);
}

// Source pictures of different sizes cannot make one tile file: the sizes' assertion fails.
TEST_F(BackgroundLoadTest, SourcePicturesOfDifferentSizesFailTheAssertion) {
    data.Write("data_src\\bk\\odd.tga", PictureTga(100, 70, PictureColour));
    data.Write("data_src\\bk\\odd_g.tga", DepthTga(100, 71, DepthIndexAt));
    data.Write("data\\bk\\odd.txt", std::string("background data\\bk\\odd.bkg\n") + kCameraBlock);
    int code = -1;
    EXPECT_EQ(FatalText([&] { background.Load("data\\bk\\odd.txt", *renderDevice); }, &code),
              "Assertion failed!\nBackground(3103) : pBitmap->sx == pZBuf->sx && pBitmap->sy == pZBuf->sy");
    EXPECT_EQ(code, Exception::Assertion);
    // The sizes are compared before any output is left behind, so a later load cannot pick up a
    // half-made tile file.
    EXPECT_FALSE(Exists("data\\bk\\odd.bkg"));
}

TEST_F(BackgroundLoadTest, SourcePathsKeepTheFolderUnlessItIsData) {
    struct Case {
        const char* tileFile;
        const char* sourceBase;
    } cases[] = {
        {"data\\a\\b.c", "data_src\\a\\b"},
        {"Data\\a\\d.c", "Data\\a\\d"},
        {"x\\a\\b.c", "x\\a\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tileFile);
        Reset();
        // A 70 x 10 picture needs 70 / 64 rounded up, 2 tiles across, and 1 down.
        WriteSources(c.sourceBase, 70, 10);
        data.Write(std::string(c.tileFile) + ".folder", "");  // the tile file's folder exists
        data.Write("desc.txt", std::string("background ") + c.tileFile + "\n" + kCameraBlock);
        ASSERT_EQ(LoadError("desc.txt"), "");
        EXPECT_EQ(background.tilesAcross, 2);
        EXPECT_EQ(background.tilesDown, 1);
    }
}

TEST_F(BackgroundLoadTest, BadStatementsAreFatalWithFileAndLine) {
    data.Write("bk\\rgb.tga", PictureTga(4, 4, PictureColour));
    data.Write("bk\\pic_g.tga", PictureTga(4, 4, PictureColour, 24));
    data.Write("bk\\pic.tga", PictureTga(4, 4, PictureColour));
    // The 32 zero bytes are the 4 x 4 pixels at 2 bytes each, so the image is complete and only
    // its format stands in the way.
    data.Write("bk\\pix_g.tga", BytesText(MakeTgaHeader(2, 4, 4, 16, 0x20)) + std::string(32, '\0'));
    data.Write("bk\\pix.tga", PictureTga(4, 4, PictureColour));
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"background -h\n", "Background::Load() : missing parameter for \"background\" keyword\nfile \"d.txt\", line 1"},
        {"\n// note\nfrobnicate 1\n", "Background::Load() : unknown keyword \"frobnicate\"\nfile \"d.txt\", line 3"},
        {"sx 12 13\n", "Background::Load() : unknown parameter \"13\"\nfile \"d.txt\", line 1"},
        {"sy abc\n", "Background::Load() : expected number, found \"abc\"\nfile \"d.txt\", line 1"},
        {"adjustfcp 1x\n", "Background::Load() : expected number, found \"1x\"\nfile \"d.txt\", line 1"},
        {"camera\nparallel\npos 1 2 3\nend\n", "Background::Load() : unknown keyword \"pos\"\nfile \"d.txt\", line 3"},
        {"camera\nrx 5\nend\n", "Background::Load() : unknown keyword \"rx\"\nfile \"d.txt\", line 2"},
        {"camera\nend 1\n", "Background::Load() : unknown parameter \"1\"\nfile \"d.txt\", line 2"},
        {"gradient bk\\rgb.tga\n", "Invalid surface format (required PAL8, file \"bk\\rgb.tga\")"},
        {"bitmap bk\\none.tga\n", "Could not open \"bk\\none.tga\"."},
        {"bitmap d.txt\n", "Could not load bitmap file \"d.txt\"."},
        // A 16-bit depth image cannot build a tile file; the load then misses the file.
        {"background bk\\pix.bkg\n", "Could not open \"d.txt\"."},
        {"bkgpos 1\n", "Background::Load() : bkgpos 1 names no addbkg background\nfile \"d.txt\", line 1"},
        {"bkgpos -1\n", "Background::Load() : bkgpos -1 names no addbkg background\nfile \"d.txt\", line 1"},
        {"addbkg d.txt\n", "Background::Load() : addbkg \"d.txt\" is already being loaded\nfile \"d.txt\", line 1"},
        {"addbkg D.TXT\n", "Background::Load() : addbkg \"D.TXT\" is already being loaded\nfile \"d.txt\", line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case reuses the name d.txt because the messages quote it, and the two self-adding
        // cases depend on it: the name is matched without regard to case, so "D.TXT" is the same
        // file.
        data.Write("d.txt", c.text);
        Reset();
        EXPECT_EQ(LoadError("d.txt"), c.error);
    }
    EXPECT_EQ(LoadError("missing.txt"), "Could not open \"missing.txt\".");
    // A 24-bit depth image builds a tile file, though a description's gradient must be paletted.
    data.Write("d.txt", "background bk\\pic.bkg\n");
    Reset();
    EXPECT_EQ(LoadError("d.txt"), "");
    EXPECT_EQ(background.tilesAcross, 1);
}

TEST_F(BackgroundLoadTest, StatementLimitsAndCyclesAreRefused) {
    // Two descriptions adding each other: the second names the first, which is still loading.
    data.Write("a.txt", "sx 10\naddbkg b.txt\n");
    data.Write("b.txt", "sx 10\n\naddbkg a.txt\n");
    EXPECT_EQ(LoadError("a.txt"), "Background::Load() : addbkg \"a.txt\" is already being loaded\nfile \"b.txt\", line 3");

    std::string many;
    // One statement more than the limit. Number 0 means the background itself, so no addbkg is
    // needed and the limit is the only thing that can fail.
    for (int i = 0; i < 1025; ++i) many += "bkgpos 0\n";
    data.Write("many.txt", many);
    Reset();
    EXPECT_EQ(LoadError("many.txt"), "Background::Load() : more than 1024 bkgpos statements\nfile \"many.txt\", line 1025");

    data.Write("leaf.txt", "sx 1\nsy 1\n");
    std::string subs;
    // Adding the same file repeatedly is allowed, because each load of leaf.txt has ended before
    // the next begins; only a file still being loaded is refused.
    for (int i = 0; i < 101; ++i) subs += "addbkg leaf.txt\n";
    data.Write("subs.txt", subs);
    Reset();
    EXPECT_EQ(LoadError("subs.txt"), "Background::Load() : more than 100 addbkg statements\nfile \"subs.txt\", line 101");
    // The 101st statement is refused before it adds anything, and the hundred already loaded stay
    // in place after the fatal error.
    EXPECT_EQ(background.subBackgrounds.size(), 100u);

    // The file does not exist, yet the message is about the length, so the length is checked
    // before opening.
    const std::string longPath(300, 'a');
    Reset();
    EXPECT_NE(LoadError(longPath).find("path longer than 259 characters"), std::string::npos);
}

TEST_F(BackgroundLoadTest, DamagedTileFilesAreRefusedBeforeAllocating) {
    // Builds a tile file from header fields alone, in the order picture width and height, tile
    // width and height, tiles across and down. The cast keeps the bits of negative values such as
    // -2.
    auto header = [](std::initializer_list<int32_t> values) {
        Bytes b;
        for (int32_t v : values) Put32(b, static_cast<uint32_t>(v));
        return BytesText(b);
    };
    // A complete file of 2 x 2 tiles. It serves cut short by one byte as a damaged case, and whole
    // at the end as proof that the same description loads.
    const std::string good = TileFile(100, 70, [](int, int) { return 0x04112233u; });
    // Each file passes the checks ahead of the one it names. In the overflow case 0x7FFFFFC0 / 64
    // is exactly 0x1FFFFFF, so the tile count matches the picture and only a size computed in more
    // than 32 bits can show that the file is too short.
    struct Case {
        std::string file;
        const char* why;
    } cases[] = {
        {header({100, 70, 64, 64, 0, 2}), "tile count does not match the picture size"},
        {header({100, 70, 64, 64, 3, 2}), "tile count does not match the picture size"},
        {header({100, 70, 64, 64, -2, 2}), "tile count does not match the picture size"},
        // Across x down x record size overflows 32 bits.
        {header({0x7FFFFFC0, 0x7FFFFFC0, 64, 64, 0x1FFFFFF, 0x1FFFFFF}), "shorter than its tiles"},
        {header({0, 70, 64, 64, 0, 2}), "picture size"},
        {header({100, 70}), "header cut short"},
        {good.substr(0, good.size() - 1), "shorter than its tiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        data.Write("t.bkg", c.file);
        data.Write("d.txt", "\nbackground t.bkg\n");
        Reset();
        EXPECT_EQ(LoadError("d.txt"), std::string("Background::Load() : damaged tile file \"t.bkg\" (") + c.why +
                                           ")\nfile \"d.txt\", line 2");
        // A refused file must leave no tile data, since nothing may be allocated from sizes that
        // have not been checked against the file.
        EXPECT_TRUE(background.tileData.empty());
    }
    // Tiles of another size than the screen's fail the tile size assertion.
    data.Write("t.bkg", header({100, 70, 32, 32, 4, 3}));
    Reset();
    // For 32-pixel tiles 4 across and 3 down is the right count for 100 x 70, so the count check
    // passes and the tile size is what fails. The description is still the one written by the
    // loop.
    EXPECT_EQ(LoadError("d.txt"), "Assertion failed!\nBackground(1058) : tx == screen.tx && ty == screen.ty");
    EXPECT_TRUE(background.tileData.empty());
    data.Write("t.bkg", good);
    Reset();
    EXPECT_EQ(LoadError("d.txt"), "");
}

// Placements appear in the order of the bkgpos statements, where 1 and 2 select the added
// backgrounds in order and 0 the loading one. Each y is the sum of the heights above it.
TEST_F(BackgroundLoadTest, PlacementsStackSubBackgroundsTopToBottom) {
    data.Write("s1.bkg", TileFile(70, 300, [](int, int) { return 0x10000001u; }));
    data.Write("s2.bkg", TileFile(70, 200, [](int, int) { return 0x20000002u; }));
    data.Write("s1.txt", std::string("background s1.bkg\n") + kCameraBlock);
    data.Write("s2.txt", std::string("background s2.bkg\n") + kCameraBlock);
    // The number is read as atoi reads it: leading digits, and a word is 0, this background.
    data.Write("main.txt", "addbkg s1.txt\naddbkg s2.txt\nbkgpos 1\nbkgpos 2x\nbkgpos abc\n");
    ASSERT_EQ(LoadError("main.txt"), "");
    ASSERT_EQ(background.subBackgrounds.size(), 2u);
    EXPECT_EQ(background.subBackgrounds[0]->descriptionPath, "s1.txt");
    EXPECT_EQ(background.subBackgrounds[1]->bitmapHeight, 200);
    ASSERT_EQ(background.placements.size(), 3u);
    // The placements only point at backgrounds held in subBackgrounds or at the loading one
    // itself, so this pointer and what it leads to must not be used after Free below.
    const BackgroundPlacement* p = background.placements.data();
    EXPECT_EQ(p[0].background, background.subBackgrounds[0].get());
    EXPECT_EQ(p[1].background, background.subBackgrounds[1].get());
    EXPECT_EQ(p[2].background, &background);
    EXPECT_EQ(p[0].y, 0);
    EXPECT_EQ(p[0].tileY, 0);
    EXPECT_EQ(p[1].y, 300);
    EXPECT_EQ(p[1].tileY, 5);
    EXPECT_EQ(p[2].y, 500);
    // The tile row is y rounded up to whole tiles, not a sum of tile rows: 500 / 64 gives 8,
    // whereas the 5 and 4 rows of the two pictures would add up to 9. Likewise 300 / 64 gives 5
    // above.
    EXPECT_EQ(p[2].tileY, 8);
    background.Free();
    EXPECT_TRUE(background.placements.empty());
    EXPECT_TRUE(background.subBackgrounds.empty());
    EXPECT_EQ(background.descriptionPath, "");
}

TEST_F(BackgroundLoadTest, CameraAndDepthRangeOfAPerspectiveDescription) {
    // The second camera block changes only the distance; the values set by the first one stay in
    // force, as the eye position checked below shows.
    data.Write("d.txt", std::string("scale 2\norigin 0 100 0\nadjustfcp 3\n") + kCameraBlock + "camera\ndist -200\nend\n");
    ASSERT_EQ(LoadError("d.txt"), "");
    const CameraView& v = background.view;
    // The plane z = -100 lies 600 from the eye and the scene 200 in front of it; scaled by 2.
    EXPECT_NEAR(v.farClip, 1200.0f, 0.05f);
    EXPECT_NEAR(background.depthRange, 400.0f, 0.05f);
    // The near clip is the far clip less the depth range, 1200 - 400 = 800, and adjustfcp then
    // pulls it 3 closer. That 3 is not multiplied by the scale, otherwise the result would be 794.
    EXPECT_NEAR(v.nearClip, 800.0f - 3.0f, 0.05f);
    EXPECT_FLOAT_EQ(v.eye.y, 0.0f);
    EXPECT_FLOAT_EQ(v.eye.z, 1000.0f);
    EXPECT_EQ(v.right, 800);
    EXPECT_EQ(v.bottom, 600);
    // No picture: the view's size stays unset.
    EXPECT_EQ(v.sx, 0);
    // The depth of each index was computed (the far end is index 0).
    EXPECT_GE(background.depthZ[0], background.depthZ[255]);

    data.Write("p.txt", "sx 640\nsy 480\nscale 0.5\ncamera\nparallel\nrx 30\ncb 1000\ncf 10\nend\n");
    Reset();
    ASSERT_EQ(LoadError("p.txt"), "");
    EXPECT_EQ(background.view.parallel, 1);
    EXPECT_FLOAT_EQ(background.view.rx, 30.0f);
    EXPECT_FLOAT_EQ(background.view.scale, 0.5f);
    // A parallel view without a picture size fails the assertion of the side that is missing.
    data.Write("p.txt", "sy 480\ncamera\nparallel\nend\n");
    Reset();
    EXPECT_EQ(LoadError("p.txt"), "Assertion failed!\nBackground(1468) : cs.sx");
    data.Write("p.txt", "sx 640\ncamera\nparallel\nend\n");
    Reset();
    EXPECT_EQ(LoadError("p.txt"), "Assertion failed!\nBackground(1469) : cs.sy");
}

// The program's one background draws at once through identityMatrix, and a parallel view of its own
// writes its squash there; a sub-background's view has a world matrix of its own, so a parallel
// sub-background leaves identityMatrix alone.
TEST_F(BackgroundLoadTest, ASubBackgroundsParallelViewSquashesOnlyItsOwnWorldMatrix) {
    // The view reaches its world matrix by reference, so equal addresses mean that writing through
    // this view changes the global matrix itself.
    EXPECT_EQ(&background.view.worldMatrix, &identityMatrix);
    data.Write("sub.txt", "sx 640\nsy 480\ncamera\nparallel\nrx 60\ncb 1000\ncf 10\nend\n");
    data.Write("main.txt", std::string("addbkg sub.txt\n") + kCameraBlock);
    ASSERT_EQ(LoadError("main.txt"), "");
    ASSERT_EQ(background.subBackgrounds.size(), 1u);
    const CameraView& sub = background.subBackgrounds[0]->view;
    EXPECT_NE(&sub.worldMatrix, &identityMatrix);
    // Element 4 is the middle of the 3 x 3 rotation's diagonal, the y scale. A tilt of 60 degrees
    // squashes it to cos 60 = 0.5.
    EXPECT_NEAR(sub.worldMatrix.rot.m[4], 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(identityMatrix.rot.m[4], 1.0f);

    data.Write("main.txt", "sx 640\nsy 480\ncamera\nparallel\nrx 60\ncb 1000\ncf 10\nend\n");
    Reset();
    ASSERT_EQ(LoadError("main.txt"), "");
    EXPECT_NEAR(identityMatrix.rot.m[4], 0.5f, 1e-3f);
    // The matrix is shared by the whole program, so the squash has to be undone here or later
    // tests would draw and compare through it.
    identityMatrix = IdentityMat34();
}

TEST_F(BackgroundLoadTest, AfterResetViewLoadsSetOnlyTheCamera) {
    // This has to come before the load, since it is what switches the load to taking only the
    // camera.
    background.ResetView(1.0f);
    data.Write("d.txt", std::string("sx 100\nsy 50\nscale 3\n") + kCameraBlock);
    ASSERT_EQ(LoadError("d.txt"), "");
    const CameraView& v = background.view;
    EXPECT_FLOAT_EQ(v.direction.x, 0.0f);
    EXPECT_FLOAT_EQ(v.direction.y, 0.0f);
    EXPECT_FLOAT_EQ(v.direction.z, -1.0f);
    EXPECT_FLOAT_EQ(v.nearClip, 5.0f);
    // The clip distances are not worked out from the description: with scale 3 the far plane would
    // otherwise lie at 600 * 3 = 1800.
    EXPECT_FLOAT_EQ(v.farClip, 12000.0f);
    // The size of 100 x 50 in the description is ignored, while its scale of 3 is still taken
    // over.
    EXPECT_EQ(v.sx, 800);
    EXPECT_EQ(v.sy, 600);
    EXPECT_FLOAT_EQ(v.scale, 3.0f);
    EXPECT_FLOAT_EQ(v.fov, 60.0f);
    // Such a load sets up no grid of dirty tiles, so code that indexes it must allow for it being
    // empty.
    EXPECT_TRUE(background.dirtyTiles.empty());
}

}  // namespace
