// Camera views: reading camera files from a data folder, the loader's fatal messages, and where an
// applied view puts points on the screen.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/view/camera_view.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/pak_stream.h"
#include "platform/render/direct3d_device.h"
#include "platform/render_test_util.h"
#include "support/fatal_text.h"

namespace {

// Writes camera descriptions into a data folder, loads them through CameraView and compares either
// the resulting fields or the exact fatal message. The Null device supplies the 800 x 600 screen
// size that the loader falls back on.
class CameraFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override { ASSERT_NE(nd.device->driver, nullptr); }

    // Loads text as the camera file data\cam\test.cam; the fatal message, or kNoFatalError.
    std::string Load(const std::string& text, CameraView& view) {
        data.Write("data\\cam\\test.cam", text);
        // Starts at the value checked below, so a load that raises nothing passes as well, while a
        // fatal error with a different code fails.
        int code = Exception::Error;
        const std::string fatal = FatalText([&] { view.Load("data\\cam\\test.cam", *nd.device); }, &code);
        EXPECT_EQ(code, Exception::Error);
        return fatal;
    }

    DataFolder data;
    NullDevice nd;  // 800 x 600
};

void ExpectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.z, z, 1e-3);
}

// Covers the tolerant side of the reader: a comment, mixed line endings, leading blanks, a bitmap
// statement with spare tokens, and a surplus 70 after the fov value, all of which load without an
// error.
TEST_F(CameraFileTest, ReadsACompleteDescription) {
    CameraView view;
    // The reference plane is y = 0; the eye stands 100 above it and sees 40 units of depth.
    ASSERT_EQ(Load("// a camera\r\n"
                   "background data\\bkg\\a.bkg\n"
                   "bitmap \"\" any number of tokens\n"
                   "sx 640\n"
                   "sy 12abc\n"
                   "origin 10 0 20\n"
                   "scale 2\n"
                   "camera\n"
                   "  pos 10 100 20\n"
                   "  aim 10 0 -80\n"
                   "  fov 60 70\n"
                   "  aspect 0.75\n"
                   "  p0 0 0 0\n"
                   "  p1 0 0 1\n"
                   "  p2 1 0 0\n"
                   "  dist -40\n"
                   "end\n",
                   view),
              kNoFatalError);
    EXPECT_EQ(view.fileName, "data\\cam\\test.cam");
    EXPECT_EQ(view.sx, 640);
    // Integers are read up to the first character that does not fit, so 12abc gives 12; floats are
    // stricter, as the bad input cases show.
    EXPECT_EQ(view.sy, 12);
    EXPECT_FLOAT_EQ(view.fov, 60.0f);
    EXPECT_FLOAT_EQ(view.aspect, 0.75f);
    // This is aim minus pos, (10 - 10, 0 - 100, -80 - 20), neither multiplied by the scale of 2
    // nor brought to unit length. Apply accepts a direction of any length.
    ExpectVec(view.direction, 0, -100, -100);
    ExpectVec(view.eye, 0, 200, 0);  // (eye - origin) * scale
    EXPECT_NEAR(view.nearClip, 120.0f, 1e-2);  // (100 - 40) * 2
    EXPECT_NEAR(view.farClip, 200.0f, 1e-2);   // 100 * 2
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    // The rectangle comes from the device's screen, not from the 640 and 12 in the file.
    EXPECT_EQ(view.right, 800);
    EXPECT_EQ(view.bottom, 600);
    EXPECT_EQ(view.parallel, 0);
}

TEST_F(CameraFileTest, DefaultsAndSmallCases) {
    {
        // No camera block: the direction points from the eye to the origin, the picture is the
        // screen, and a plane of no size leaves the default clip distances.
        CameraView view;
        // An sx of 0 counts as not given, so both sizes come from the 800 x 600 device. The eye
        // and the origin are both at zero here, which makes the direction zero too.
        ASSERT_EQ(Load("sx 0\nscale 0\n", view), kNoFatalError);
        EXPECT_EQ(view.sx, 800);
        EXPECT_EQ(view.sy, 600);
        ExpectVec(view.direction, 0, 0, 0);
        EXPECT_FLOAT_EQ(view.nearClip, 5.0f);
        EXPECT_FLOAT_EQ(view.farClip, 12000.0f);
    }
    {
        // The eye behind the plane gives a negative distance; near and far are swapped into order.
        CameraView view;
        // The eye lies at -50 and dist moves the front to -50 + 10 = -40. Unswapped, near would be
        // -40 and far -50.
        ASSERT_EQ(Load("camera\npos 0 -50 0\np0 0 0 0\np1 0 0 1\np2 1 0 0\ndist 10\nend\n", view), kNoFatalError);
        EXPECT_NEAR(view.nearClip, -50.0f, 1e-3);
        EXPECT_NEAR(view.farClip, -40.0f, 1e-3);
    }
    {
        // A block left open at the end of the file ends there.
        CameraView view;
        // The last line has no line break either, and its value must still be read.
        ASSERT_EQ(Load("camera\nfov 30", view), kNoFatalError);
        EXPECT_FLOAT_EQ(view.fov, 30.0f);
    }
}

TEST_F(CameraFileTest, BadInputNamesFileAndLine) {
    const std::string file = "file \"data\\cam\\test.cam\", line ";
    // A lone 0 loads, but 00 is refused, as is a sign without digits. A float has to use up its
    // whole token, so 45x and 1e fail. Keywords are case-sensitive and belong to their block: sx
    // is unknown inside camera, and parallel is unknown in a camera file.
    struct Case {
        const char* text;
        std::string message;
    } cases[] = {
        {"sx 00\n", "Background::Load() : expected number, found \"00\"\n" + file + "1"},
        {"sx -\n", "Background::Load() : expected number, found \"-\"\n" + file + "1"},
        {"\n// note\n\nsy abc\n", "Background::Load() : expected number, found \"abc\"\n" + file + "4"},
        {"camera\n  fov 45x\nend\n", "Background::Load() : expected number, found \"45x\"\n" + file + "2"},
        {"scale 1e\n", "Background::Load() : expected number, found \"1e\"\n" + file + "1"},
        {"origin 1 2\n", "Background::Load() : missing parameter for \"origin\" keyword\n" + file + "1"},
        {"camera\npos 1 2\nend\n", "Background::Load() : missing parameter for \"pos\" keyword\n" + file + "2"},
        {"sx\n", "Background::Load() : missing parameter for \"sx\" keyword\n" + file + "1"},
        {"camera extra\nfov bad\nend\n", "Background::Load() : unknown parameter \"extra\"\n" + file + "1"},
        {"camera\nfov 50\nend x\n", "Background::Load() : unknown parameter \"x\"\n" + file + "3"},
        {"sx 5 6\n", "Background::Load() : unknown parameter \"6\"\n" + file + "1"},
        {"sy 5\nFov 60\n", "Background::Load() : unknown keyword \"Fov\"\n" + file + "2"},
        {"camera\nsx 5\nend\n", "Background::Load() : unknown keyword \"sx\"\n" + file + "2"},
        {"camera\nparallel\nend\n", "Background::Load() : unknown keyword \"parallel\"\n" + file + "2"},
    };
    for (const Case& c : cases) {
        // A fresh view for each case keeps values from a partly read file out of the next one.
        CameraView view;
        EXPECT_EQ(Load(c.text, view), c.message) << c.text;
    }
    CameraView view;
    // A file that cannot be opened is reported without a line number, since no line was read.
    EXPECT_EQ(FatalText([&] { view.Load("data\\cam\\missing.cam", *nd.device); }),
              "Could not open \"data\\cam\\missing.cam\".");
}

// Background descriptions read the same statements with parallel camera blocks allowed.
TEST_F(CameraFileTest, ParallelBlocksWhereAllowed) {
    // Drives the statement reader directly, as a background description would. ReadCameraStatement
    // returns false for a keyword that it does not take, and the caller then raises the fatal
    // error. The final true is what permits parallel blocks.
    auto read = [&](const std::string& text, CameraView& view) -> std::string {
        data.Write("data\\bkg\\p.bkg", text);
        PakStream stream;
        EXPECT_EQ(stream.Open("data\\bkg\\p.bkg", 'r'), 0);
        DescriptionReader reader(stream, "data\\bkg\\p.bkg");
        // Lives as long as one read, so that the statements of a block can build on each other and
        // nothing carries over to the next text.
        CameraStatements values;
        return FatalText([&] {
            while (reader.NextLine())
                if (!ReadCameraStatement(reader, view, values, true)) reader.UnknownKeyword();
        });
    };
    CameraView view;
    // The fov comes before parallel, while the perspective keywords still apply; from parallel on,
    // the block takes the other set. The spare token after ry is ignored.
    ASSERT_EQ(read("camera\nfov 40\nparallel\nrx 30\nry -45 extra\ngb 1\ngf 2\ncb -300\ncf 400\nend\n", view), kNoFatalError);
    EXPECT_EQ(view.parallel, 1);
    EXPECT_FLOAT_EQ(view.fov, 40.0f);
    EXPECT_FLOAT_EQ(view.rx, 30.0f);
    EXPECT_FLOAT_EQ(view.ry, -45.0f);
    EXPECT_FLOAT_EQ(view.gb, 1.0f);
    EXPECT_FLOAT_EQ(view.gf, 2.0f);
    EXPECT_FLOAT_EQ(view.cb, -300.0f);
    EXPECT_FLOAT_EQ(view.cf, 400.0f);

    CameraView other;
    EXPECT_EQ(read("camera\nparallel\nfov 40\nend\n", other),
              "Background::Load() : unknown keyword \"fov\"\nfile \"data\\bkg\\p.bkg\", line 3");
    // Each block starts with the perspective keywords again.
    EXPECT_EQ(read("camera\nparallel\nend\ncamera\nrx 5\nend\n", other),
              "Background::Load() : unknown keyword \"rx\"\nfile \"data\\bkg\\p.bkg\", line 5");
}

// A token that fails still writes its output, as 0, so a caller has to look at the return value to
// tell it from a real zero. Overflow is no failure: 1e999 is accepted as infinity.
TEST(ParseFloatTokenTest, WholeTokenOnly) {
    struct Case {
        const char* token;
        bool ok;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f}, {"-2e3", true, -2000.0f}, {"+.25", true, 0.25f}, {"1e999", true, HUGE_VALF},
        {"", false, 0.0f},   {"45x", false, 0.0f},     {"x", false, 0.0f},    {"1 ", false, 0.0f},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so an output left unwritten shows up.
        float out = 7.0f;
        EXPECT_EQ(ParseFloatToken(c.token, &out), c.ok) << c.token;
        EXPECT_EQ(out, c.value) << c.token;
    }
}

// Applies views to a Null device and checks where world points land in pixels, going through the
// matrices the device then holds. This tests the result of the view and projection together,
// without fixing how Apply splits the work between them.
class ApplyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override { ASSERT_NE(nd.device->driver, nullptr); }

    // The tolerance is a twentieth of a pixel, and the world point is printed because several
    // calls share one test.
    void ExpectScreen(Vec3 p, float x, float y) {
        float sx, sy;
        ToScreen(*nd.device, p, &sx, &sy);
        EXPECT_NEAR(sx, x, 0.05) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(sy, y, 0.05) << p.x << " " << p.y << " " << p.z;
    }

    NullDevice nd;
};

TEST_F(ApplyTest, PerspectiveOverTheWholePicture) {
    CameraView view;
    view.sx = 800;
    view.sy = 600;
    view.fov = 90.0f;
    view.aspect = 0.75f;
    view.eye = {0, 0, 0};
    view.direction = {0, 0, -7};  // any length
    view.Apply(*nd.device);
    // Apply writes the rectangle back into the view, so a view applied once no longer has four
    // zeros.
    EXPECT_EQ(view.right, 800);  // all four 0: the whole picture
    EXPECT_EQ(view.bottom, 600);
    ExpectScreen({0, 0, -100}, 400, 300);
    ExpectScreen({100, 0, -100}, 800, 300);  // tan(45) * 100 to the right edge
    ExpectScreen({0, 75, -100}, 400, 0);     // the vertical extent is aspect times the horizontal
    // At depth 100 half the width is 100 units and half the height 75, so -50 moves 200 pixels
    // left of 400 and -37.5 moves 150 pixels below 300.
    ExpectScreen({-50, -37.5f, -100}, 200, 450);
}

TEST_F(ApplyTest, PerspectiveOverPartOfThePicture) {
    // The left half of a picture fills the screen: the picture's centre lands on the right edge.
    CameraView view;
    view.sx = 800;
    view.sy = 600;
    view.right = 400;
    view.bottom = 600;
    view.fov = 90.0f;
    view.aspect = 0.75f;
    view.Apply(*nd.device);
    // The 400 columns shown are stretched to 800, so the centre at picture column 400 lands on
    // 800, while the rows are unchanged because the full height is shown.
    ExpectScreen({0, 0, -100}, 800, 300);
    ExpectScreen({-100, 0, -100}, 0, 300);
}

// The device keeps its own matrices and a separate set for Direct3D. Both must put a point on the
// same pixel, or geometry drawn by the two routes would drift apart.
TEST_F(ApplyTest, DirectThreeDProjectionAgreesWithTheDevice) {
    CameraView view;
    view.sx = 800;
    view.sy = 600;
    view.fov = 60.0f;
    view.aspect = 0.75f;
    view.eye = {10, 20, 30};
    view.direction = {1, -0.5f, -2};
    view.nearClip = 5.0f;
    view.farClip = 1000.0f;
    view.Apply(*nd.device);
    Mat4 vp;
    MultiplyMatrix4(&vp, nd.device->d3dTransforms[1], nd.device->d3dTransforms[2]);
    const Vec3 points[] = {{40, 0, -200}, {10, 20, -300}, {-100, 50, -400}};
    for (const Vec3& p : points) {
        const float* m = vp.m;
        float v[4];
        // A row vector times the matrix, with the translation in elements 12 to 14; the fourth
        // component is the divisor for the perspective.
        for (int c = 0; c < 4; ++c) v[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
        float x, y;
        ToScreen(*nd.device, p, &x, &y);
        EXPECT_NEAR((1.0f + v[0] / v[3]) * 400.0f, x, 0.05);
        EXPECT_NEAR((1.0f - v[1] / v[3]) * 300.0f, y, 0.05);
        // All three points lie between the clip distances of 5 and 1000, so their depth must fall
        // strictly inside Direct3D's range of 0 to 1.
        EXPECT_GT(v[2] / v[3], 0.0f);
        EXPECT_LT(v[2] / v[3], 1.0f);
    }
}

TEST_F(ApplyTest, ParallelViewLooksDownOnThePicture) {
    CameraView view;
    view.parallel = 1;
    view.sx = 800;
    view.sy = 600;
    view.scale = 2.0f;
    view.cf = 500.0f;
    view.cb = -500.0f;
    view.Apply(*nd.device);
    EXPECT_FLOAT_EQ(view.worldMatrix.rot.m[4], 1.0f);
    EXPECT_FLOAT_EQ(view.worldMatrix.rot.m[0], 1.0f);
    // The picture's top-left pixel is the world origin; scale world units per pixel.
    ExpectScreen({0, 0, 0}, 0, 0);
    // At 2 world units per pixel the far corner (1600, 1200) is pixel (800, 600). World z runs
    // down the screen, and the height of 30 in the next point does not move it, as the view is
    // straight down.
    ExpectScreen({1600, 0, 1200}, 800, 600);
    ExpectScreen({800, 30, 600}, 400, 300);

    view.rx = 60.0f;
    // Set before Apply to show that only the rotation part of the matrix is rebuilt.
    view.worldMatrix.pos = {1, 2, 3};
    view.Apply(*nd.device);
    EXPECT_NEAR(view.worldMatrix.rot.m[4], 0.5f, 1e-3);  // squashed by the tilt's cosine
    EXPECT_FLOAT_EQ(view.worldMatrix.pos.y, 2.0f);       // the translation stays
    EXPECT_NEAR(nd.device->worldMatrix.rot.m[4], 0.5f, 1e-3);
}

// Sizes, lengths and distances of zero would turn into divisions by zero; a single infinity or NaN
// in a device matrix would spoil every point transformed with it.
TEST_F(ApplyTest, DegenerateViewsLeaveFiniteMatrices) {
    auto expectFinite = [](const Mat34& m, const char* what) {
        for (float v : m.rot.m) EXPECT_TRUE(std::isfinite(v)) << what;
        EXPECT_TRUE(std::isfinite(m.pos.x) && std::isfinite(m.pos.y) && std::isfinite(m.pos.z)) << what;
    };
    const RenderDevice& d = *nd.device;
    CameraView view;  // no picture size, zero direction, no front distance
    view.direction = {0, 0, 0};
    view.Apply(*nd.device);
    expectFinite(d.viewMatrix, "perspective view");
    expectFinite(d.projMatrix, "perspective projection");
    for (float v : d.d3dTransforms[2].m) EXPECT_TRUE(std::isfinite(v));
    // Reuses the same degenerate view, so the parallel path meets the missing sizes as well.
    view.parallel = 1;
    view.Apply(*nd.device);
    expectFinite(view.worldMatrix, "parallel world");
    expectFinite(d.worldMatrix, "device world");

    // A device without a mode has no Direct3D escape: Apply still sets the device's own matrices.
    NullDevice bare(DefaultNullBackendConfig(), 1);
    ASSERT_EQ(bare.device->driver, nullptr);
    CameraView other;
    other.sx = 800;
    other.sy = 600;
    // No expectation follows: returning from the call without a driver is what is tested.
    other.Apply(*bare.device);
}

}  // namespace
