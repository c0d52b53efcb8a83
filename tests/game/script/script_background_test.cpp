// The scripts' background, bitmap and camera functions on a Null device with the screen tiles: loads
// and tile invalidation, the viewport with its camera matrices and tile rectangle, the tile passes
// and their conditions, bitmaps loaded, captured, shown and saved, and camera objects.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/view/background.h"
#include "app/view/background_bitmap.h"
#include "app/background_test_util.h"
#include "app/textures/bitmap.h"
#include "app/shell/display_mode.h"
#include "app/view/screen.h"
#include "app/view/view_mapping.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_files.h"
#include "fx/particles/particle_system.h"
#include "game/script/script_scene.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/scoped_value.h"

namespace {

// Depth index 4 on the left half of each tile, 8 on the right.
uint32_t Pixel(int x, int y) {
    // The remainder is the position inside a tile: x 70 gives 6 and so index 4, x 100 gives 36 and
    // so index 8.
    return (x % 64 < 32 ? 0x04000000u : 0x08000000u) | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8;
}

// Scripts run against a device whose backend writes its calls to a text trace, and the tests check
// that trace along with the globals the script functions change. Those globals, the background,
// the screen tiles, the viewport and the old2dMode flag, are shared by all tests, so they are
// reset both before and after each one.
class ScriptBackgroundTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        InitMathTables();
        CreateSharedVertexBuffers();
        // If the tiles cannot be made, the assertion leaves SetUp before the scripts start and the
        // test body is not run.
        ASSERT_TRUE(screen.Init(64, 64));
        ResetBackground();
        Start();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        ResetBackground();
        screen.Free();
    }
    static void ResetBackground() {
        background.Free();
        background.view = CameraView();
        // Free leaves the clear colour as it was, so it has to be reset by hand or it would reach
        // the next test.
        background.clearColour = 0;
        bkgViewport = {};
        old2dMode = 0;
    }
    // A 300 x 200 tiled background, data\bk\room.txt.
    void WriteRoom() {
        data.Write("data\\bk\\room.bkg", TileFile(300, 200, Pixel));
        // The first line of the description names the picture file; the camera block after it
        // supplies the view that BkgSetViewport works on.
        data.Write("data\\bk\\room.txt", std::string("background data\\bk\\room.bkg\n") + kCameraBlock);
    }
    int Count(const char* prefix) const {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // counts the lines that begin with the prefix. The trace keeps growing, so callers clear
        // it before the step they want to measure.
        for (const std::string& line : nd.backend->trace) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    void ExpectMatrices(RenderDevice& expected) const {
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(nd.device->projMatrix.rot.m[i], expected.projMatrix.rot.m[i], 1e-5) << i;
            EXPECT_NEAR(nd.device->viewMatrix.rot.m[i], expected.viewMatrix.rot.m[i], 1e-5) << i;
        }
        EXPECT_NEAR(nd.device->projMatrix.pos.z, expected.projMatrix.pos.z, 1e-3);
        EXPECT_NEAR(nd.device->viewMatrix.pos.x, expected.viewMatrix.pos.x, 1e-2);
        EXPECT_NEAR(nd.device->viewMatrix.pos.y, expected.viewMatrix.pos.y, 1e-2);
        EXPECT_NEAR(nd.device->viewMatrix.pos.z, expected.viewMatrix.pos.z, 1e-2);
    }
    ScriptBitmap* GlobalBitmap(const char* name) {
        lua_getglobal(L, name);
        // The pointer still belongs to the script. It stays usable after the pop only because the
        // global keeps the object from being collected.
        auto* bitmap = static_cast<ScriptBitmap*>(ToScriptObject(L, -1, bitmapTag));
        lua_pop(L, 1);
        return bitmap;
    }
    std::string Failure(const std::string& code) {
        // Old output is dropped first, so the returned text can only come from this run. The code
        // passed in is expected to fail.
        console->output.Clear();
        EXPECT_NE(Run(code), 0) << code;
        return ConsoleText();
    }
    bool Saved(const char* name) const { return std::filesystem::exists(userDir / name); }

    NullDevice nd{WithPixels()};  // 800 x 600 x 32; the back buffer is captured
    // Declared after nd because it takes nd's device. Members are destroyed in reverse order, so
    // the global stops pointing at the device before the device goes away.
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
};

TEST_F(ScriptBackgroundTest, LoadInvalidatesTilesEveryTimeAndLoadsOnlyANewPath) {
    WriteRoom();
    // Backslashes are escaped twice, once for C++ and once for Lua: four here become two in the
    // script and one in the path.
    ASSERT_EQ(Run("BkgLoad('data\\\\bk\\\\room.txt')"), 0) << ConsoleText();
    EXPECT_EQ(background.descriptionPath, "data\\bk\\room.txt");
    EXPECT_EQ(Eval(L, "BkgBitmapWidth(), BkgBitmapHeight()"), "300 200");

    // A second load of the same path keeps the loaded state (a load would reset the clear colour)
    // but still sends every tile again.
    background.clearColour = 0x12345678;
    // The load above already left the tiles at kNone, so they are moved to 0 first. Otherwise the
    // check below would pass without the second call doing anything.
    for (ScreenTile& tile : screen.tiles) tile.x = tile.y = 0;
    ASSERT_EQ(Run("BkgLoad('data\\\\bk\\\\room.txt')"), 0) << ConsoleText();
    EXPECT_EQ(background.clearColour, 0x12345678u);
    for (const ScreenTile& tile : screen.tiles) ASSERT_EQ(tile.x, ScreenTile::kNone);

    // Paths compare with their letter case.
    ASSERT_EQ(Run("BkgLoad('data\\\\BK\\\\room.txt')"), 0) << ConsoleText();
    // The path differs only in case, yet it counts as new: the planted colour is gone and the
    // clear colour is back to opaque black.
    EXPECT_EQ(background.clearColour, 0xFF000000u);
    EXPECT_EQ(background.descriptionPath, "data\\BK\\room.txt");

    // The script gives red, green, blue and alpha from 0 to 1; the stored colour has alpha in the
    // top byte, then red, so opaque red is 0xFFFF0000.
    ASSERT_EQ(Run("BkgSetClearColor(RGBA(1, 0, 0, 1))\nBkgFree()"), 0) << ConsoleText();
    EXPECT_EQ(background.clearColour, 0xFFFF0000u);  // Free keeps it
    EXPECT_EQ(Eval(L, "BkgBitmapWidth()"), "0");
    EXPECT_TRUE(background.tileData.empty());

    EXPECT_NE(Failure("BkgLoad()").find("bad argument #1 to \"BkgLoad\""), std::string::npos);
    EXPECT_NE(Failure("BkgSetClearColor(1)").find("bad argument #1 to \"BkgSetClearColor\""), std::string::npos);
    // Outside the data root nothing is read, even a file that exists.
    const std::string absolute = (data.dir / "data/bk/room.txt").string();
    // This file exists and was loaded above by its relative path, so only the absolute form of the
    // path can be the cause of the exception.
    EXPECT_THROW(Run("BkgLoad('" + absolute + "')"), Exception);
    EXPECT_THROW(Run("BkgLoad('data\\\\..\\\\..\\\\room.txt')"), Exception);
}

TEST_F(ScriptBackgroundTest, ViewportSetsTheViewTheTileRectangleAndTheCamera) {
    WriteRoom();
    ASSERT_EQ(Run("BkgLoad('data\\\\bk\\\\room.txt')\nBkgSetViewport(64, -32)"), 0) << ConsoleText();
    EXPECT_EQ(bkgViewport.x0, 64);
    EXPECT_EQ(bkgViewport.y0, -32);
    EXPECT_EQ(bkgViewport.x1, 64 + 800);  // a screen-sized window
    EXPECT_EQ(bkgViewport.y1, -32 + 600);
    const CameraView& view = background.view;
    EXPECT_EQ(view.left, 64);
    EXPECT_EQ(view.bottom, 568);
    // The first column and row round down, also below zero: 64 / 64 is 1, and -32 / 64 is -1 where
    // plain integer division would give 0.
    EXPECT_EQ(screen.firstColumn, 1);
    EXPECT_EQ(screen.firstRow, -1);
    // The end is exclusive and rounds up, so a partly covered tile is included: 927 / 64 gives 14
    // columns and 631 / 64 gives 9 rows.
    EXPECT_EQ(screen.endColumn, (864 + 63) / 64);
    EXPECT_EQ(screen.endRow, (568 + 63) / 64);
    EXPECT_FLOAT_EQ(screen.scaleX, 1.0f);

    // The device has the view's projection over that window of the picture.
    NullDevice reference;
    ApplyPerspective(*reference.device, view.eye, view.direction, view.fov, view.aspect, view.nearClip,
                     view.farClip, 64, -32, 864, 568, static_cast<float>(view.sx), static_cast<float>(view.sy));
    ExpectMatrices(*reference.device);

    // BkgGetViewport fills the table it is given and returns that same table, so the old x0 must
    // be overwritten.
    ASSERT_EQ(Run("BkgSetViewport(10, 20, 410, 320)\n"
                  "t = {x0 = 'old'}\n"
                  "same = BkgGetViewport(t) == t and 1 or 0"),
              0)
        << ConsoleText();
    EXPECT_EQ(Eval(L, "same, t.x0, t.y0, t.x1, t.y1"), "1 10 20 410 320");
    // The window is 400 pixels wide on a screen of 800, so the picture is shown at twice its size.
    EXPECT_FLOAT_EQ(screen.scaleX, 2.0f);
    EXPECT_NE(Failure("BkgSetViewport(1)").find("bad argument #2 to \"BkgSetViewport\""), std::string::npos);
    EXPECT_NE(Failure("BkgSetViewport(1, 2, 'x')").find("bad argument #3 to \"BkgSetViewport\""), std::string::npos);
    EXPECT_NE(Failure("BkgGetViewport()").find("bad argument #1 to \"BkgGetViewport\""), std::string::npos);
}

TEST_F(ScriptBackgroundTest, TilePassesRunOnlyForAShownTiledBackground) {
    WriteRoom();
    ASSERT_EQ(Run("BkgLoad('data\\\\bk\\\\room.txt')\nBkgSetViewport(0, 0)"), 0) << ConsoleText();
    for (int k = 0; k < 256; ++k) background.depthZ[k] = 0.5f;

    auto passes = [&](const char* code) {
        // Clearing here makes the counts cover only the code passed in, so the order of the calls
        // matters: a later one sees what earlier ones left on the tiles.
        nd.backend->trace.clear();
        EXPECT_EQ(Run(code), 0) << ConsoleText();
        return std::to_string(Count("updateTexture")) + " uploads, " + std::to_string(Count("draw ")) + " draws";
    };
    // The 800 x 600 screen shows 13 x 10 tiles of 64 pixels (black beyond the 300 x 200 picture).
    EXPECT_EQ(passes("BkgDraw1()"), "130 uploads, 130 draws");
    EXPECT_EQ(passes("BkgDraw1()"), "0 uploads, 130 draws");  // already on the tiles
    // The second pass works only on touched tiles, so one is touched to give it something to draw.
    screen.TouchRect(0, 0, 64, 64);
    EXPECT_NE(passes("BkgDraw2()"), "0 uploads, 0 draws");

    old2dMode = 1;
    // Touched again so that the zero draws below come from the mode and not from a lack of touched
    // tiles.
    screen.TouchRect(0, 0, 64, 64);
    EXPECT_EQ(passes("BkgDraw1()\nBkgDraw2()"), "0 uploads, 0 draws");
    old2dMode = 0;

    data.Write("data\\b.tga", PictureTga(4, 4, [](int, int) { return 0xFF0000FFu; }));
    ASSERT_EQ(Run("b = LoadBitmap('data\\\\b.tga')\nSetBkgBitmap(b)"), 0) << ConsoleText();
    EXPECT_EQ(passes("BkgDraw1()\nBkgDraw2()"), "0 uploads, 0 draws");
    ASSERT_EQ(Run("SetBkgBitmap(nil)"), 0);
    // Forgets what the tiles hold. Without it the pass would draw 130 tiles but upload none, as in
    // the second call above.
    screen.InvalidateTiles();
    EXPECT_EQ(passes("BkgDraw1()"), "130 uploads, 130 draws");

    ASSERT_EQ(Run("BkgFree()"), 0);
    EXPECT_EQ(passes("BkgDraw1()\nBkgDraw2()"), "0 uploads, 0 draws");
}

// A script's particles drawn between the two tile passes flag the tiles under the screen box of the
// squares written: the depth-layer pass draws the nearer layer again on exactly those tiles.
TEST_F(ScriptBackgroundTest, ParticlesFlagTheTilesTheDepthLayerPassDrawsAgain) {
    WriteRoom();
    // The radius is small because each square has to stay within its own tile; a larger one would
    // widen the box and change the tiles expected below.
    data.Write("data\\fx\\spark.par", "generator\nalpha t 0 f 0 a 255\nradius t 0 f 0 r 0.01\n");
    ASSERT_EQ(Run("BkgLoad('data\\\\bk\\\\room.txt')\nBkgSetViewport(0, 0)\n"
                  "spark = CreateParticle('data\\\\fx\\\\spark.par')\nParStart(spark, 0)"),
              0)
        << ConsoleText();
    // Every depth index gets depth 0.5, the same as the two particles below.
    for (int k = 0; k < 256; ++k) background.depthZ[k] = 0.5f;
    lua_getglobal(L, "spark");
    auto* spark = static_cast<ParticleSystem*>(ToScriptObject(L, -1, particleTag));
    lua_pop(L, 1);
    ASSERT_NE(spark, nullptr);
    // The loop below writes straight into the ring, so it must have room before any record is
    // touched.
    ASSERT_FALSE(spark->ring.empty());
    // Two particles, over the picture's tiles (1, 1) and (3, 2): their box spans columns 1 to 3 and
    // rows 1 and 2.
    const Vec3 at[] = {{100, 100, 0.5f}, {220, 150, 0.5f}};
    for (const Vec3& point : at) {
        // The particles are placed by hand, so the alive mark, the position and the live count all
        // have to be set together. In tiles, 100 / 64 is 1, 220 / 64 is 3 and 150 / 64 is 2.
        ParticleRecord& p = spark->ring[static_cast<size_t>(spark->ringIndex++)];
        p.alive = 1;
        // The conversion uses the current view, so the viewport must already be set for the points
        // to land on these screen pixels.
        ScreenToWorldPoint(&p.position, point);
        ++spark->liveCount;
    }

    auto depthPass = [&](const char* render) {
        EXPECT_EQ(Run(std::string("BkgDraw1()\n") + render), 0) << ConsoleText();
        // Cleared after the first pass and the particles, so only the draws of the second pass are
        // counted.
        nd.backend->trace.clear();
        EXPECT_EQ(Run("BkgDraw2()"), 0) << ConsoleText();
        return Count("draw ");
    };
    EXPECT_EQ(depthPass(""), 0) << "nothing drawn over the background";
    // Each flagged tile holds depth indices 4 and 8: the nearer one is drawn again.
    EXPECT_EQ(depthPass("ParRender(spark)"), 6);
    for (int row = screen.firstRow; row < screen.endRow; ++row)
        for (int column = screen.firstColumn; column < screen.endColumn; ++column)
            EXPECT_EQ(screen.TileAt(column, row).touched, column >= 1 && column <= 3 && row >= 1 && row <= 2)
                << column << "," << row;
    // In whole-bitmap mode the tiles are not flagged.
    EXPECT_EQ(Run("BkgDraw1()"), 0) << ConsoleText();
    old2dMode = 1;
    EXPECT_EQ(Run("ParRender(spark)"), 0) << ConsoleText();
    for (const ScreenTile& tile : screen.tiles) ASSERT_EQ(tile.touched, 0);
}

TEST_F(ScriptBackgroundTest, BitmapsLoadInTheScreenFormatAndCaptureTheBackBuffer) {
    data.Write("data\\pic.tga", PictureTga(5, 3, [](int x, int y) { return 0xFF000000u | x << 16 | y; }));
    ASSERT_EQ(Run("b = LoadBitmap('data\\\\pic.tga')"), 0) << ConsoleText();
    EXPECT_EQ(Eval(L, "BitmapWidth(b), BitmapHeight(b)"), "5 3");
    ScriptBitmap* b = GlobalBitmap("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->fileName, "data\\pic.tga");
    EXPECT_EQ(b->image->desc.format, BackBufferFormat(*nd.device));
    EXPECT_NE(Failure("BitmapWidth(1)").find("bad argument #1 to \"BitmapWidth\""), std::string::npos);
    // A missing file, or one outside the data root, is fatal.
    EXPECT_THROW(Run("LoadBitmap('data\\\\none.tga')"), Exception);
    EXPECT_THROW(Run("LoadBitmap('" + (data.dir / "data/pic.tga").string() + "')"), Exception);

    nd.device->Clear(1, 0xFF204060u, 1.0f, 0);
    ASSERT_EQ(Run("s = GetScreenBitmap()\nt = GetScreenBitmap(100, 50)"), 0) << ConsoleText();
    EXPECT_EQ(Eval(L, "BitmapWidth(s), BitmapHeight(s), BitmapWidth(t), BitmapHeight(t)"), "800 600 100 50");
    const ImageDesc& shot = GlobalBitmap("t")->image->desc;
    uint32_t pixel;
    // The offset is in bytes: row 10, then 40 bytes, which is pixel 10 at 4 bytes each. The mask
    // leaves the top byte out of the comparison.
    std::memcpy(&pixel, shot.levels[0].data + 10 * shot.levels[0].pitch + 40, 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x204060u);

    // A back buffer that cannot be locked gives nil.
    ImageDesc locked;
    // The test holds the lock itself, so the script's own attempt to lock the back buffer fails.
    ASSERT_TRUE(nd.device->LockBackBuffer(locked, 0));
    EXPECT_EQ(Eval(L, "GetScreenBitmap()"), "nil");
    // Released before the next check, so the nils there come from the impossible sizes and not
    // from the lock.
    nd.device->UnlockBackBuffer();
    EXPECT_EQ(Eval(L, "GetScreenBitmap(1e9, 10), GetScreenBitmap(-1)"), "nil nil");
}

TEST_F(ScriptBackgroundTest, SavedBitmapsAreTgaInsideTheUserFolderOnly) {
    data.Write("data\\pic.tga", PictureTga(6, 2, [](int x, int) { return 0xFF000000u | x * 40; }));
    ASSERT_EQ(Run("b = LoadBitmap('data\\\\pic.tga')\nSaveBitmap('shot.bmp', b)"), 0) << ConsoleText();
    ASSERT_TRUE(Saved("shot.bmp"));
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(Saved("shot.bmp.tmp"));
    FileStream stream;
    ASSERT_EQ(stream.Open((userDir / "shot.bmp").c_str(), 'r'), 0);
    ImageDesc header;
    // Without a buffer ReadTga only reports the size needed. The second call, on the same stream,
    // reads the pixels into a buffer of that size.
    const int64_t size = ReadTga(stream, header, nullptr);
    ASSERT_GT(size, 0);  // TGA whatever the name says
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    ImageDesc read;
    ASSERT_EQ(ReadTga(stream, read, buffer.data()), size);
    EXPECT_EQ(read.width, 6);
    EXPECT_EQ(read.height, 2);
    // Three pixels' worth of bits divided by 8 is the byte offset of pixel 3, where blue comes
    // first. Its value is 3 * 40 = 120.
    EXPECT_EQ(read.levels[0].data[3 * read.format.bitsPerPixel / 8], 120);  // blue of pixel 3

    // Only relative paths, resolved in the user's folder; a folder that does not exist is not made.
    const std::string outside = (data.dir / "outside.bmp").string();
    for (const std::string& path : {outside, std::string("..\\\\outside.bmp"), std::string("C:\\\\outside.bmp"),
                                    std::string("none\\\\a.bmp")}) {
        // A refused path is no script error: the call still succeeds, so only the missing files
        // show that nothing was written.
        ASSERT_EQ(Run("SaveBitmap('" + path + "', b)"), 0) << path << ConsoleText();
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(Saved("none"));
    EXPECT_NE(Failure("SaveBitmap('x.tga', 1)").find("bad argument #2 to \"SaveBitmap\""), std::string::npos);
}

TEST_F(ScriptBackgroundTest, TheShownBitmapSurvivesCollectionUntilReplaced) {
    data.Write("data\\pic.tga", PictureTga(7, 3, [](int, int) { return 0xFFFFFFFFu; }));
    // The bitmap is never stored in a variable, so after the forced collection only its place as
    // the shown bitmap can have kept it alive.
    ASSERT_EQ(Run("SetBkgBitmap(LoadBitmap('data\\\\pic.tga'))\n"
                  "SetBkgOrigin(3.9, -4.2)\n"
                  "collectgarbage(0)"),
              0)
        << ConsoleText();
    ASSERT_NE(backgroundBitmap, nullptr);
    EXPECT_EQ(backgroundBitmap->desc.width, 7);  // still alive: no script value refers to it
    // Fractions are cut towards zero: 3.9 becomes 3, and -4.2 becomes -4 where rounding down would
    // give -5.
    EXPECT_EQ(backgroundBitmapX, 3);
    EXPECT_EQ(backgroundBitmapY, -4);

    ASSERT_EQ(Run("SetBkgBitmap(LoadBitmap('data\\\\pic.tga'))\ncollectgarbage(0)"), 0);
    EXPECT_EQ(backgroundBitmapX, 0);  // a new bitmap starts at the origin
    EXPECT_EQ(backgroundBitmap->desc.width, 7);
    // The origin is moved away from 0 first, so the zeros below show that removing the bitmap
    // resets it too.
    ASSERT_EQ(Run("SetBkgOrigin(5, 6)\nSetBkgBitmap(nil)\ncollectgarbage(0)"), 0);
    EXPECT_EQ(backgroundBitmap, nullptr);
    EXPECT_EQ(backgroundBitmapX, 0);
    EXPECT_EQ(backgroundBitmapY, 0);
    EXPECT_NE(Failure("SetBkgBitmap(1)").find("bad argument #1 to \"SetBkgBitmap\""), std::string::npos);

    // Closing the scripts frees the shown bitmap and takes it off the screen.
    ASSERT_EQ(Run("keep = LoadBitmap('data\\\\pic.tga')\nSetBkgBitmap(keep)"), 0);
    ASSERT_NE(backgroundBitmap, nullptr);
    CloseScripting();
    EXPECT_EQ(backgroundBitmap, nullptr);
}

TEST_F(ScriptBackgroundTest, AnimationFramesAreBitmapObjects) {
    WriteRoom();
    data.Write("data\\frame.tga", PictureTga(16, 16, [](int, int) { return 0x40FF0000u; }, 32));
    // The frame is drawn at the same position it was loaded for, and all 16 x 16 pixels from (10,
    // 20) fall inside tile (0, 0).
    ASSERT_EQ(Run("BkgLoad('data\\\\bk\\\\room.txt')\n"
                  "f = BkgLoadAnimFrame('data\\\\frame.tga', 10, 20)\n"
                  "BkgDrawAnimFrame(f, 10, 20)"),
              0)
        << ConsoleText();
    EXPECT_EQ(Eval(L, "BitmapWidth(f), BitmapHeight(f)"), "16 16");
    // The frame was painted into the tile under it.
    uint32_t pixel;
    // Pixels follow the tile's header in rows of 64 at 4 bytes each, so (10, 20) lies (20 * 64 +
    // 10) * 4 = 5160 bytes after it.
    std::memcpy(&pixel, background.GetTile(0, 0) + kBackgroundTileHeaderBytes + (20 * 64 + 10) * 4, 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(Failure("BkgDrawAnimFrame(f, 1)").find("bad argument #3 to \"BkgDrawAnimFrame\""), std::string::npos);
}

TEST_F(ScriptBackgroundTest, CamerasLoadTakeAViewportAndBecomeTheDeviceView) {
    data.Write("data\\cam\\a.cam", std::string("sx 640\nsy 480\n") + kCameraBlock);
    // The two numbers replace the file's picture size of 640 x 480, with the fraction cut off:
    // 240.7 becomes 240.
    ASSERT_EQ(Run("c = LoadCamera('data\\\\cam\\\\a.cam', 320, 240.7)\n"
                  "SetViewport(c, 100, 50)\n"
                  "SetCamera(c)"),
              0)
        << ConsoleText();
    lua_getglobal(L, "c");
    auto* view = static_cast<CameraView*>(ToScriptObject(L, -1, cameraTag));
    lua_pop(L, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->sx, 320);
    EXPECT_EQ(view->sy, 240);
    EXPECT_EQ(view->left, 100);
    EXPECT_EQ(view->top, 50);
    // Given only a corner, SetViewport opens a window the size of the screen: 100 + 800 and 50 +
    // 600.
    EXPECT_EQ(view->right, 900);
    EXPECT_EQ(view->bottom, 650);
    NullDevice reference;
    ApplyPerspective(*reference.device, view->eye, view->direction, view->fov, view->aspect, view->nearClip,
                     view->farClip, 100, 50, 900, 650, 320, 240);
    ExpectMatrices(*reference.device);

    // One argument keeps the file's picture size.
    ASSERT_EQ(Run("d = LoadCamera('data\\\\cam\\\\a.cam')\nSetViewport(d, 0, 0, 10, 20)"), 0);
    lua_getglobal(L, "d");
    view = static_cast<CameraView*>(ToScriptObject(L, -1, cameraTag));
    lua_pop(L, 1);
    EXPECT_EQ(view->sx, 640);
    EXPECT_EQ(view->right, 10);
    EXPECT_EQ(view->bottom, 20);

    // No variable b is set in this test, so SetCamera receives nil.
    EXPECT_NE(Failure("SetCamera(b)").find("bad argument #1 to \"SetCamera\""), std::string::npos);
    EXPECT_NE(Failure("SetViewport(c, 1)").find("bad argument #3 to \"SetViewport\""), std::string::npos);
    EXPECT_THROW(Run("LoadCamera('..\\\\a.cam')"), Exception);
}

}  // namespace
