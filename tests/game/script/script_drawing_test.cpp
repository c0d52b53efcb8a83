// The scripts' render-state, colour, sprite, drawing and text functions against a Null-backend
// device: states and their values, texture binds, the quads and vertices drawn, world matrices,
// and the argument errors.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/draw/draw_colours.h"
#include "app/draw/font.h"
#include "app/font_test_util.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/sprite.h"
#include "app/textures/texture_manager.h"
#include "app/texture_test_util.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "foundation/draw/texture_ref.h"
#include "game/bindings/script_bindings.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window.h"
#include "platform/platform_event.h"
#include "game/script_fixture.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"
#include "support/font_glyph.h"

namespace {

// The fixture runs script code against a device whose backend only records. Script functions reach
// that device through the two globals the scoped values set. Tests then read the backend's trace,
// its last vertices and the device's own state.
class ScriptDrawingTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The tables and the shared drawing globals are set before Start, so each test begins from
        // the same identity matrix, state key, vertex colour and text mode whatever an earlier
        // test left in them.
        InitMathTables();
        identityMatrix = kIdentity;
        cachedStateKey = 0;
        vertexColour = 0xFFFFFFFF;
        utf8Text = 0;
        Start();
        // Starting the scripts may leave entries in the trace. Emptying it last means that Draws
        // counts only what the test itself causes.
        nd.backend->trace.clear();
    }
    void TearDown() override {
        ScriptTest::TearDown();  // closes the state: sprites and fonts go back first
        textureManager.Clear();
        identityMatrix = kIdentity;
        cachedStateKey = 0;
        vertexColour = 0xFFFFFFFF;
    }
    // Reads a script global as a packed colour and leaves the Lua stack as it was. A global that
    // is not a colour fails the expectation with its name but lets the test run on.
    uint32_t ColourGlobal(const char* name) {
        lua_getglobal(L, name);
        EXPECT_TRUE(IsColour(L, -1)) << name;
        uint32_t c = ToColour(L, -1);
        lua_pop(L, 1);
        return c;
    }
    // Lua gives 0 for a value that is no number, and so for a missing global too. A check for 0 is
    // therefore made only after the Run that sets the global has succeeded.
    double Number(const char* name) {
        lua_getglobal(L, name);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // Runs code that must fail and gives the console's text.
    std::string Failure(const std::string& code) {
        // The output is emptied first, so the returned text belongs to this failure alone and a
        // message from an earlier case cannot satisfy the search.
        console->output.Clear();
        EXPECT_NE(Run(code), 0) << code;
        return ConsoleText();
    }
    // Keeps the trace entries that begin with "draw ", in order, and leaves out the rest. The
    // rfind with position 0 is a test of the prefix only.
    std::vector<std::string> Draws() const {
        std::vector<std::string> out;
        for (const std::string& line : nd.backend->trace)
            if (line.rfind("draw ", 0) == 0) out.push_back(line);
        return out;
    }
    // Views the raw bytes of the latest draw as vertices and returns a copy, so a test can keep
    // one draw's vertices while it makes the next. Earlier draws in the same script are not in it.
    std::vector<SharedVertex> Last() const {
        const auto& bytes = nd.backend->lastVertices;
        auto* first = reinterpret_cast<const SharedVertex*>(bytes.data());
        return std::vector<SharedVertex>(first, first + bytes.size() / sizeof(SharedVertex));
    }
    // Compares the matrices byte for byte, without tolerance, so it fits only matrices that were
    // copied whole and not ones reached by arithmetic.
    bool WorldIs(const Mat34& m) const { return std::memcmp(&d->worldMatrix, &m, sizeof(Mat34)) == 0; }
    // Scripts name their images first and the images are loaded here. A test calls this between
    // creating a sprite and reading its sizes or drawing with its texture.
    void LoadPendingTextures() {
        PakStream stream;
        textureManager.LoadPending(stream, "");
    }

    // Nine rotation values, then the position. It is a constant of its own because identityMatrix
    // is a global that a test may change, and SetUp and TearDown need something to restore it
    // from.
    static constexpr Mat34 kIdentity = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    // The order of these members matters: d is taken from nd, and the two scoped values and the
    // buffers use d. Members are destroyed in reverse, so everything that refers to the device
    // goes before the device.
    NullDevice nd;
    RenderDevice* d = nd.device.get();
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, d};
    ScopedValue<RenderDevice*> textureDevice{textureManager.device, d};
    SharedVertexBuffers buffers{*d};
};

TEST_F(ScriptDrawingTest, ColourValues) {
    // The calls cover separate components, a table with an alpha, strings in place of numbers, and
    // the way back through RGBAToTab. The script leaves its results in globals for the checks
    // below.
    ASSERT_EQ(Run("a = RGBA(2, -1, 0.5)\n"
                  "b = RGBA({x = 1, y = 1, z = 1}, 0.5)\n"
                  "c = RGBA(0, 0, 0, 0)\n"
                  "d = RGBA('1', 'x', 0)\n"
                  "same = (RGBA(1, 0, 0) == RGBA(1, 0, 0)) and 1 or 0\n"
                  "t = RGBAToTab(RGBA(1, 0, 0))\n"
                  "r, g, bl, al = t.r, t.g, t.b, t.a\n"
                  "h = RGBAToTab(RGBA(0, 0.5, 0, 0.2))\n"
                  "hg, ha = h.g, h.a\n"),
              0)
        << ConsoleText();
    // Components are held to 0..1, scaled by 255 and cut to whole bytes in the order alpha, red,
    // green, blue. Here 2 gives FF, -1 gives 00 and 0.5 gives 127.5, cut to 7F. The alpha left out
    // counts as 1, hence the leading FF.
    EXPECT_EQ(ColourGlobal("a"), 0xFFFF007Fu);
    // The table supplies red, green and blue, and the second argument is the alpha: 0.5 becomes 7F
    // in the top byte.
    EXPECT_EQ(ColourGlobal("b"), 0x7FFFFFFFu);
    EXPECT_EQ(ColourGlobal("c"), 0u);
    EXPECT_EQ(ColourGlobal("d"), 0xFFFF0000u);  // a numeric string counts, other text is 0
    EXPECT_EQ(Number("same"), 1);  // the same value
    EXPECT_EQ(Number("r"), 1);
    EXPECT_EQ(Number("g"), 0);
    EXPECT_EQ(Number("bl"), 0);
    EXPECT_EQ(Number("al"), 1);
    // The round trip shows the loss from whole bytes: 0.5 was stored as 127 and comes back as
    // 127/255, a little under a half, while 0.2 falls on 51.
    EXPECT_DOUBLE_EQ(Number("hg"), 127.0 / 255);
    EXPECT_DOUBLE_EQ(Number("ha"), 51.0 / 255);
    EXPECT_NE(Failure("RGBAToTab({})").find("bad argument #1 to \"RGBAToTab\""), std::string::npos);
}

TEST_F(ScriptDrawingTest, RenderStatesBlendingAndLightColours) {
    // Each state is a short name with its value attached, and a space separates one from the next.
    // The blend string holds the source factor and then the destination factor, and setting it
    // also turns blending on.
    ASSERT_EQ(Run("SetRenderState('zw0 zf1 cm0')\nSetBlending('sa 1-sa')"), 0) << ConsoleText();
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE), 0u);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    // The cached key must agree with the device. 5 and 6 are Direct3D's source-alpha and
    // inverse-source-alpha factors, each shifted to its own place, and the two-sided flag comes
    // from 'cm0'.
    EXPECT_EQ(cachedStateKey, 0x80000000u | 5u << 20 | 6u << 16 | kStateKeyTwoSided);

    // Pairs of a failing call and a part of the message it must print. The word in brackets tells
    // which piece of the string was refused: the source factor, the destination factor, or the
    // form of the whole, as with one factor too few or too many.
    const struct {
        const char* code;
        const char* message;
    } errors[] = {
        {"SetRenderState('zw0zf1')", "bad argument #1 to \"SetRenderState\" (syntax)\nfile test.lua, line 1"},
        {"SetRenderState()", "bad argument #1 to \"SetRenderState\"\nfile test.lua, line 1"},
        {"SetBlending('q 1')", "bad argument #1 to \"SetBlending\" (sfactor)"},
        {"SetBlending('1 q')", "bad argument #1 to \"SetBlending\" (dfactor)"},
        {"SetBlending('sa 1-sa 0')", "bad argument #1 to \"SetBlending\" (syntax)"},
        {"SetBlending('sa')", "bad argument #1 to \"SetBlending\" (syntax)"},
        {"SetAmbientLight(1, 1)", "bad argument #3 to \"SetAmbientLight\""},
        {"SetVertexColor(1, 1, 'x', 1)", "bad argument #3 to \"SetVertexColor\""},
    };
    for (const auto& e : errors) EXPECT_NE(Failure(e.code).find(e.message), std::string::npos) << e.code;
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);  // failed strings changed nothing

    ASSERT_EQ(Run("SetAmbientLight(1, 0.5, -3)\nSetVertexColor(0, 1, 2, 0.5)"), 0) << ConsoleText();
    // The light takes three components and gets a full alpha: 1 gives FF, 0.5 gives 7F and -3 is
    // held at 00. The global and the device's ambient state must hold the same value.
    EXPECT_EQ(ambientColour, 0xFFFF7F00u);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_AMBIENT), 0xFFFF7F00u);
    // The fourth argument is the alpha and goes to the top byte: 0.5 gives 7F, then 0, 1 and 2
    // give 00, FF and FF, with the 2 held at 1.
    EXPECT_EQ(vertexColour, 0x7F00FFFFu);
}

TEST_F(ScriptDrawingTest, SpritesBindTheirFramesAndCheckIndices) {
    // The two images differ in both width and height, so a size read from the wrong frame shows up
    // as a wrong number.
    data.Write("f0.tga", TgaFile(2, 2));
    data.Write("f1.tga", TgaFile(8, 4));
    // A semicolon separates the frames' names, and the names carry no extension although the files
    // do. Without an argument the sprite is still created but has no frames.
    ASSERT_EQ(Run("s = CreateSprite('f0;f1')\nempty = CreateSprite()\nn = SprNumFrames(s)\nn0 = SprNumFrames(empty)"), 0)
        << ConsoleText();
    EXPECT_EQ(Number("n"), 2);
    EXPECT_EQ(Number("n0"), 0);
    LoadPendingTextures();
    // An index left out means frame 0, and a fraction is cut, so 1.9 reads frame 1. An index past
    // the end or below zero gives a size of 0 and no error.
    ASSERT_EQ(Run("w0, w1, h1 = SprWidth(s), SprWidth(s, 1), SprHeight(s, 1.9)\n"
                  "w5, hm = SprWidth(s, 5), SprHeight(s, -1)\n"),
              0)
        << ConsoleText();
    EXPECT_EQ(Number("w0"), 2);
    EXPECT_EQ(Number("w1"), 8);
    EXPECT_EQ(Number("h1"), 4);
    EXPECT_EQ(Number("w5"), 0);  // outside the frames
    EXPECT_EQ(Number("hm"), 0);

    lua_getglobal(L, "s");
    // The pointer refers to an object that the script state owns. Popping the stack does not end
    // it while the global s still holds it, but it must not be used once s is cleared below.
    auto* sprite = static_cast<Sprite*>(ToScriptObject(L, -1, spriteTag));
    lua_pop(L, 1);
    ASSERT_NE(sprite, nullptr);
    const uint32_t frame1 = static_cast<uint32_t>(sprite->frames[1]->handle);
    // Frame 1 binds its own texture. Index 2 is one past the last frame, and it unbinds the stage
    // rather than keeping the previous texture.
    ASSERT_EQ(Run("SprSetCurrentFrame(s, 1)"), 0);
    EXPECT_EQ(d->stageTextures[0], frame1);
    ASSERT_EQ(Run("SprSetCurrentFrame(s, 2)"), 0);
    EXPECT_EQ(d->stageTextures[0], 0u);
    // The stage was already empty after the last call, so a texture is bound by hand first.
    // Otherwise the call without arguments would pass even if it did nothing.
    d->SetTexture(0, static_cast<int>(frame1));
    ASSERT_EQ(Run("SprSetCurrentFrame()"), 0);
    EXPECT_EQ(d->stageTextures[0], 0u);

    EXPECT_NE(Failure("CreateSprite(5)").find("bad argument #1 to \"CreateSprite\""), std::string::npos);
    EXPECT_NE(Failure("SprWidth(RGBA(1, 1, 1))").find("bad argument #1 to \"SprWidth\""), std::string::npos);
    EXPECT_NE(Failure("SprLoad(s)").find("bad argument #2 to \"SprLoad\""), std::string::npos);
    // No arguments at all is a valid call that unbinds, but once a sprite is given its frame index
    // is required.
    EXPECT_NE(Failure("SprSetCurrentFrame(s)").find("bad argument #2 to \"SprSetCurrentFrame\""), std::string::npos);

    // Collecting the script values gives the frames back.
    ASSERT_EQ(Run("s = nil\nempty = nil"), 0);
    // Clearing the globals only drops the references. The full collection runs the sprites'
    // clean-up at once, so the texture registry can be checked here and not at some later time.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(textureManager.registry.count, 0);
}

TEST_F(ScriptDrawingTest, ShapesDrawWithTheCurrentTextureButLinesClearIt) {
    data.Write("f0.tga", TgaFile(2, 2));
    ASSERT_EQ(Run("s = CreateSprite('f0')"), 0);
    LoadPendingTextures();
    // The world matrix starts at a position that no drawing function would choose, so the check
    // after the rectangle proves that the call replaced it.
    Mat34 callers = kIdentity;
    callers.pos = {5, 5, 5};
    d->SetWorldMatrix(callers);
    identityMatrix.rot.m[4] = 2;  // the background's vertical scale is part of immediate drawing's world
    // The coordinate table starts at key 0 and holds u and v in turn for the four vertices: key 0
    // is the first vertex's u, 0.1, and key 7 is the last vertex's v, 0.8.
    ASSERT_EQ(Run("SprSetCurrentFrame(s, 0)\n"
                  "DrawRectangle({x = 1, y = 2, z = 3}, 10, 20, RGBA(1, 1, 1), {[0] = 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8})"),
              0)
        << ConsoleText();
    EXPECT_TRUE(WorldIs(identityMatrix));
    ASSERT_EQ(Draws().size(), 1u);
    // The texture's number is not fixed, so the test asks only that the entry is not the one of an
    // untextured quad.
    EXPECT_EQ(Draws()[0].find("draw type=6 fvf=0x152 vertices=4 indices=0 texture0=0"), std::string::npos)
        << Draws()[0];  // textured
    std::vector<SharedVertex> q = Last();
    EXPECT_FLOAT_EQ(q[1].x, 1);  // corner (x, y)
    // The first vertex lies on the far edge in y, 2 + 20 = 22, while the corner that was passed in
    // is the second vertex.
    EXPECT_FLOAT_EQ(q[0].y, 22);
    EXPECT_FLOAT_EQ(q[0].u, 0.1f);
    EXPECT_FLOAT_EQ(q[3].v, 0.8f);

    nd.backend->trace.clear();
    // The sprite's texture is still bound when this script begins. The line unbinds it, and the
    // rectangle after it is then drawn without a texture though nothing else changed the stage.
    ASSERT_EQ(Run("DrawLine({x = 0, y = 0, z = 0}, {x = 1, y = 1, z = 1}, RGBA(1, 0, 0))\n"
                  "DrawRectangle({x = 0, y = 0, z = 0}, 1, 1, RGBA(1, 1, 1))\n"
                  "DrawMarker({x = 0, y = 0, z = 0}, RGBA(1, 1, 1), 2)"),
              0)
        << ConsoleText();
    // Types 2 and 6 are Direct3D's line list and triangle fan. A line list takes two vertices a
    // line, so the marker's six vertices are three lines.
    EXPECT_EQ(Draws(), (std::vector<std::string>{
                           "draw type=2 fvf=0x152 vertices=2 indices=0 texture0=0",
                           "draw type=6 fvf=0x152 vertices=4 indices=0 texture0=0",
                           "draw type=2 fvf=0x152 vertices=6 indices=0 texture0=0",
                       }));
    EXPECT_EQ(Last()[0].colour, 0xFFFFFFFFu);

    // Positions must be tables with x, y and z, and loose numbers are refused here. Colours must
    // be colour values and not numbers or names. The argument number in the message points at the
    // first one that does not fit.
    const struct {
        const char* code;
        const char* message;
    } errors[] = {
        {"DrawLine(1, 2, 3, {x = 0, y = 0, z = 0}, RGBA(1, 1, 1))", "bad argument #1 to \"DrawLine\""},
        {"DrawLine({x = 0, y = 0}, {x = 0, y = 0, z = 0}, RGBA(1, 1, 1))", "bad argument #1 to \"DrawLine\""},
        {"DrawLine({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 0}, 7)", "bad argument #3 to \"DrawLine\""},
        {"DrawMarker({x = 0, y = 0, z = 0}, RGBA(1, 1, 1))", "bad argument #3 to \"DrawMarker\""},
        {"DrawRectangle({x = 0, y = 0, z = 0}, 1, 1)", "bad argument #4 to \"DrawRectangle\""},
        {"DrawCross({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 1}, 5, RGBA(1, 1, 1), 1)", "bad argument #3 to \"DrawCross\""},
        {"DrawBillboard({x = 0, y = 0, z = 0}, 1, 1, 0, 'white')", "bad argument #5 to \"DrawBillboard\""},
    };
    for (const auto& e : errors) EXPECT_NE(Failure(e.code).find(e.message), std::string::npos) << e.code;
}

TEST_F(ScriptDrawingTest, TriangleColoursAndCoordinatesStartAtKeyZero) {
    // The points and colours are globals so that the later Run calls in this test can use them
    // again. Six coordinates serve three vertices: keys 0, 2 and 4 are u, and keys 1, 3 and 5 are
    // v.
    ASSERT_EQ(Run("p1, p2, p3 = {x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}\n"
                  "red, green, blue = RGBA(1, 0, 0), RGBA(0, 1, 0), RGBA(0, 0, 1)\n"
                  "DrawTriangle(p1, p2, p3, {[0] = red, green, blue}, {[0] = 0.1, 0.2, 0.3, 0.4, 0.5, 0.6})"),
              0)
        << ConsoleText();
    std::vector<SharedVertex> t = Last();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].colour, 0xFFFF0000u);
    EXPECT_EQ(t[2].colour, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(t[0].u, 0.1f);
    EXPECT_FLOAT_EQ(t[2].v, 0.6f);

    ASSERT_EQ(Run("DrawTriangle(p1, p2, p3, {red, green, blue})"), 0);  // list syntax misses its first colour
    t = Last();
    // A plain list starts at key 1, so key 0 is missing and the first vertex gets colour 0. Red at
    // key 1 goes to the second vertex, green at key 2 to the third, and blue at key 3 is not read.
    EXPECT_EQ(t[0].colour, 0u);
    EXPECT_EQ(t[1].colour, 0xFFFF0000u);
    EXPECT_EQ(t[2].colour, 0xFF00FF00u);

    // A single colour may stand in place of the table. The second vertex is checked because in the
    // list form above it had another colour.
    ASSERT_EQ(Run("DrawTriangle(p1, p2, p3, green)"), 0);
    EXPECT_EQ(Last()[1].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(Last()[1].v, 1.0f);  // default coordinates
    // An explicit nil counts as a given argument and is refused, whereas leaving the argument out,
    // as in the call before, selects the default coordinates.
    EXPECT_NE(Failure("DrawTriangle(p1, p2, p3, green, nil)").find("bad argument #5 to \"DrawTriangle\""),
              std::string::npos);
    EXPECT_NE(Failure("DrawTriangle(p1, p2, p3, 1)").find("bad argument #4 to \"DrawTriangle\""), std::string::npos);
}

TEST_F(ScriptDrawingTest, HudBracketsUseTheScreenSizeForZeroOrNothing) {
    // Runs one HUDBegin form and returns the matrix it leads to. The device is told to bring the
    // combined matrix up to date, and the copy is taken before HUDEnd changes the projection back.
    auto viewProjectionAfter = [this](const char* code) {
        EXPECT_EQ(Run(code), 0) << code;
        d->UpdateViewProjection();
        Mat34 m = d->viewProjection;
        EXPECT_EQ(Run("HUDEnd()"), 0);
        return m;
    };
    // The first three forms must give identical matrices. The fourth asks for half the size and
    // must differ, which shows that the sizes do reach the projection and the equal results are
    // not just a constant.
    Mat34 none = viewProjectionAfter("HUDBegin()");
    Mat34 zeros = viewProjectionAfter("HUDBegin(0, 0)");
    Mat34 screen = viewProjectionAfter("HUDBegin(800, 600)");
    Mat34 half = viewProjectionAfter("HUDBegin(400, 300)");
    EXPECT_EQ(std::memcmp(&none, &zeros, sizeof(Mat34)), 0);
    EXPECT_EQ(std::memcmp(&none, &screen, sizeof(Mat34)), 0);
    EXPECT_NE(std::memcmp(&none, &half, sizeof(Mat34)), 0);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);  // HUDEnd is back in 3D
}

TEST_F(ScriptDrawingTest, BillboardAndCrossLeaveTheIdentityWorld) {
    // A camera fixed on the z axis with y up makes the billboard's orientation known, so the axes
    // below can be checked as plain numbers.
    d->SetLookAt(Vec3{0, 0, 100}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
    ASSERT_EQ(Run("DrawBillboard({x = 1, y = 2, z = 3}, 4, 6, 0, RGBA(1, 1, 1))"), 0) << ConsoleText();
    // This is the world matrix the backend had at the draw itself. The device's own matrix is back
    // at the identity by the time the script call returns, so it could not show where the
    // billboard stood.
    const float* w = nd.backend->lastState.world;
    EXPECT_FLOAT_EQ(w[9], 1);
    EXPECT_FLOAT_EQ(w[11], 3);
    // The vertices are centred on the origin, and the position comes from the matrix alone: a size
    // of 4 by 6 puts this corner at -2, -3.
    EXPECT_FLOAT_EQ(Last()[1].x, -2);  // corner (-w/2, -h/2)
    EXPECT_FLOAT_EQ(Last()[1].y, -3);
    EXPECT_TRUE(WorldIs(identityMatrix));
    ASSERT_EQ(Run("DrawBillboard({x = 0, y = 0, z = 0}, 2, 2, 3.141592653589793 / 2, RGBA(1, 1, 1))"), 0);
    w = nd.backend->lastState.world;
    // The quad's x axis turns onto the screen's up (+y for this camera).
    EXPECT_NEAR(w[0], 0, 1e-6);
    // The two entries are the x and y parts of the quad's x axis after a quarter turn. They need a
    // tolerance because the cosine of a rounded half pi is not exactly zero.
    EXPECT_NEAR(w[3], 1, 1e-6);
    ASSERT_EQ(Run("DrawCross({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 10}, {x = 0, y = 1, z = 0}, RGBA(1, 1, 1), 2)"), 0);
    // Type 4 is a triangle list, so twelve indices are four triangles. With eight vertices that
    // makes two quads.
    EXPECT_EQ(Draws().back(), "draw type=4 fvf=0x152 vertices=8 indices=12 texture0=0");
    EXPECT_TRUE(WorldIs(identityMatrix));
}

// Font image of kTwoBands-style layout: 'A' 3 wide and 'B' 4 wide, glyph height 3.
const std::vector<std::string> kFontRows = {
    "M.........",
    "S..S...S..",
    "S#.#.#.#..",
    "S.........",
    "M.........",
};

TEST_F(ScriptDrawingTest, FontsMeasureAndDrawText) {
    // The image is made from the character rows above and written before the script asks for it,
    // so the glyph sizes used in the sums below are known.
    WriteFontImage(data, "f.tga", kFontRows);
    // The helper count uses arg.n, the number of values passed, to tell a call that returns
    // nothing from one that returns nil. The second CreateFont that names f.tga passes f as its
    // third argument, so it loads into that font instead of making another.
    ASSERT_EQ(Run("f = CreateFont('f.tga', {'AB'}, nil, 1.5)\n"
                  "none = CreateFont({}, {})\n"
                  "noneCount = 0\n"
                  "function count(...) return arg.n end\n"
                  "noneCount = count(CreateFont({}, {}))\n"
                  "height, offset = GetFontHeight(f), GetFontOffset(f)\n"
                  "width, empty = GetTextWidth(f, 0.5, 'A', 'B'), GetTextWidth(f, 0.5)\n"
                  "prefer = count(FontFilterPrefer(f, 1, 1))\n"
                  "g = CreateFont({'f.tga'}, 'AB', f, 0, 400, 300)\n"
                  "reused = (g == f) and 1 or 0\n"
                  "prefer2 = FontFilterPrefer(f, 1, 1)\n"),
              0)
        << ConsoleText();
    EXPECT_EQ(Number("noneCount"), 0);
    EXPECT_EQ(Global("none"), "nil");
    EXPECT_EQ(Number("height"), 3);
    EXPECT_EQ(Number("offset"), 1.5);
    // The extra spacing 0.5 and the offset 1.5 add 2 to each glyph, so the width is 5 + 6 = 11.
    // The script measures before the second CreateFont call changes the offset to 0.
    EXPECT_EQ(Number("width"), (3 + 2) + (4 + 2));  // each glyph adds the extra spacing and the offset
    EXPECT_EQ(Number("empty"), 0);
    EXPECT_EQ(Number("prefer"), 0);
    EXPECT_EQ(Number("reused"), 1);
    // The same call returned no value before the font had a design size. After the second
    // CreateFont gave it 400 by 300, it returns 1.
    EXPECT_EQ(Number("prefer2"), 1);
    lua_getglobal(L, "f");
    auto* font = static_cast<Font*>(ToScriptObject(L, -1, fontTag));
    lua_pop(L, 1);
    ASSERT_NE(font, nullptr);
    // Loading into an existing font takes over the settings of the later call: the design size is
    // now set and the spacing is 0 instead of 1.5.
    EXPECT_EQ(font->designWidth, 400);
    EXPECT_EQ(font->spacing, 0);
    EXPECT_EQ(font->pages.count, 2);  // the second call loaded into the same font

    // The design size goes back to zero before the draws, so the positions below are checked for a
    // font without one.
    font->designWidth = font->designHeight = 0;
    nd.backend->trace.clear();
    Mat34 callers = kIdentity;
    callers.pos = {1, 1, 1};
    d->SetWorldMatrix(callers);
    // Without text, or with an empty one, the call must leave no trace at all: no draw, and the
    // caller's world matrix still in place.
    ASSERT_EQ(Run("DrawText(f, {x = 10, y = 20, z = 0}, RGBA(1, 1, 1))\n"
                  "DrawText(f, {x = 10, y = 20, z = 0}, RGBA(1, 1, 1), '')"),
              0)
        << ConsoleText();
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(WorldIs(callers));
    // All values after the colour are joined into one text, with nil written out as a word. Each
    // glyph takes six vertices, and each page with glyphs is drawn on its own, so three glyphs
    // give 18 vertices and two give 12.
    ASSERT_EQ(Run("DrawText(f, {x = 10, y = 20, z = 0}, RGBA(1, 1, 1), 'A', nil, 'B')"), 0);
    // "AnilB": the letters of nil have empty cells on the first page, A and B were loaded again
    // onto the second.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"draw type=5 fvf=0x152 vertices=18 indices=0 texture0=1",
                                                 "draw type=5 fvf=0x152 vertices=12 indices=0 texture0=2"}));
    EXPECT_TRUE(WorldIs(identityMatrix));
    // A glyph quad starts at its pen and the line's bottom.
    EXPECT_FLOAT_EQ(Last()[0].x, 10);

    // Two numbers before the colour are the scales in x and y, and a third is the spacing. The
    // world matrix carries the scale, so the vertices are divided by it and the text still starts
    // at the position that was asked for.
    ASSERT_EQ(Run("DrawText(f, {x = 10, y = 20, z = 0}, 2, 4, 3, RGBA(1, 1, 1), 'AB')"), 0) << ConsoleText();
    std::vector<SharedVertex> v = Last();
    EXPECT_NEAR(v[0].x, 5, 0.05);      // 10 / 2
    EXPECT_FLOAT_EQ(v[1].y, 5);  // 20 / 4
    // Six vertices a glyph make index 6 the start of the second one: 5 for the pen, 3 for the
    // width of A and 3 for the spacing, so 11.
    EXPECT_NEAR(v[6].x, 5 + 3 + 3, 0.05);  // the second glyph after the first's width and the spacing
    EXPECT_FLOAT_EQ(d->worldMatrix.rot.m[0], 2);  // the scale stays on the device
    EXPECT_FLOAT_EQ(d->worldMatrix.rot.m[4], 4);
    // With only two numbers the spacing is left out, and the second glyph follows the first
    // directly at 5 + 3 = 8.
    ASSERT_EQ(Run("DrawText(f, {x = 10, y = 20, z = 0}, 2, 4, RGBA(1, 1, 1), 'AB')"), 0);
    EXPECT_NEAR(Last()[6].x, 5 + 3, 0.05);

    // The number of leading numbers decides where the colour is expected. With 1, 1 and 3 given,
    // it is the sixth argument, so the text found there is the one reported.
    const struct {
        const char* code;
        const char* message;
    } errors[] = {
        {"DrawText(f, {x = 0, y = 0, z = 0}, 'big', 1, RGBA(1, 1, 1), 'A')", "bad argument #3 to \"DrawText\""},
        {"DrawText(f, {x = 0, y = 0, z = 0}, 1, 1, 3, 'A')", "bad argument #6 to \"DrawText\""},
        {"DrawText(RGBA(1, 1, 1), {x = 0, y = 0, z = 0}, RGBA(1, 1, 1), 'A')", "bad argument #1 to \"DrawText\""},
        {"DrawText(f, 5, RGBA(1, 1, 1), 'A')", "bad argument #2 to \"DrawText\""},
        {"CreateFont(5, 'A')", "bad argument #1 to \"CreateFont\""},
        {"CreateFont('f.tga')", "bad argument #2 to \"CreateFont\""},
        {"FontFilterPrefer(f, 1)", "bad argument #3 to \"FontFilterPrefer\""},
        {"GetTextWidth(f)", "bad argument #2 to \"GetTextWidth\""},
    };
    for (const auto& e : errors) EXPECT_NE(Failure(e.code).find(e.message), std::string::npos) << e.code;
}

// Reads a file from two directories above the test data, in binary so that its bytes stay
// unchanged. A file that cannot be read gives an empty string, and StartDemo takes that to mean
// the image is absent.
std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / relative,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo's main script with its macros, font, sprites and emblem, on a fresh state; false when the
// build has not drawn the images yet.
class DemoScreenTest : public ScriptDrawingTest {
protected:
    void TearDown() override {
        // The windows' texts use a font that the script state owns, so the windows go before the
        // base class closes that state and clears the textures.
        guiManager.Clear();  // the title window
        ScriptDrawingTest::TearDown();
    }
    // Copies the demo's files into the test's data directory and runs the main script in a new
    // state. It returns false before touching the script state when an image is absent. A script
    // error is reported as a failed expectation, and the function still returns true.
    bool StartDemo() {
        const char* images[] = {"data/fonts/default.tga", "data/sprites/demo0.tga", "data/sprites/demo1.tga",
                                "data/bitmap/emblem.tga"};
        for (const char* image : images) {
            std::string bytes = SourceFile(image);
            if (bytes.empty()) return false;
            std::string gamePath = image;
            // The source tree is read with forward slashes, but the scripts ask for their files
            // with backslashes, so the copy is stored under that form of the name.
            for (char& c : gamePath)
                if (c == '/') c = '\\';
            data.Write(gamePath, bytes);
        }
        data.Write("data\\lua_scripts\\def.lua", SourceFile("data/lua_scripts/def.lua"));
        data.Write("data\\lua_scripts\\_main.lua", SourceFile("data/lua_scripts/_main.lua"));
        data.Write("data\\gui\\title.win", SourceFile("data/gui/title.win"));
        // SetUp has already opened a state, and the macro file is read when scripting starts. The
        // files must therefore be in place first and the state opened anew, or the main script
        // would run without its macros.
        CloseScripting();
        Start();  // again, now with the demo's macros
        RegisterScriptFunctions();  // the title's texts go through the game's GUI functions
        EXPECT_EQ(RunScriptFile(L, "data\\lua_scripts\\_main.lua"), 0) << ConsoleText();
        return true;
    }
};

constexpr const char* kNotDrawnYet = "the demo images are drawn by the build's demo_font and demo_content targets";

TEST_F(DemoScreenTest, HudDrawsAPanelASpriteFrameAndText) {
    if (!StartDemo()) GTEST_SKIP() << kNotDrawnYet;
    // Textures are loaded before Render, and the trace is emptied after that, so the entries
    // checked below all come from one call of Render.
    LoadPendingTextures();
    nd.backend->trace.clear();
    lua_getglobal(L, "Render");
    ASSERT_EQ(ProtectedCall(L, 0, 0), 0) << ConsoleText();
    std::vector<std::string> draws = Draws();
    // Four known draws open the frame and three close it, and the lookups by index below need at
    // least these seven.
    ASSERT_GE(draws.size(), 7u);
    // The number of strips for the hints is not fixed, so the HUD's three draws are counted from
    // the end.
    const size_t hud = draws.size() - 3;
    // The title screen: the background, the emblem, and the title window that Render draws over
    // them: "VELTOR" twice, as a label draws its text, then the hints as far as the GUI's screen
    // gives them room.
    EXPECT_EQ(draws[0], "draw type=6 fvf=0x152 vertices=4 indices=0 texture0=0");
    // The prefix leaves the texture's number open, and the next check only requires that some
    // texture was bound.
    EXPECT_EQ(draws[1].rfind("draw type=6 fvf=0x152 vertices=4 indices=0 texture0=", 0), 0u);
    EXPECT_EQ(draws[1].find("texture0=0"), std::string::npos);
    // Six letters at six vertices each make 36. The second draw must match the first in everything
    // the trace shows.
    EXPECT_EQ(draws[2].rfind("draw type=5 fvf=0x152 vertices=36 indices=0 texture0=", 0), 0u) << draws[2];
    EXPECT_EQ(draws[3], draws[2]);
    for (size_t i = 4; i < hud; ++i) EXPECT_EQ(draws[i].rfind("draw type=5 ", 0), 0u) << draws[i];
    // The HUD over it.
    EXPECT_EQ(draws[hud], "draw type=6 fvf=0x152 vertices=4 indices=0 texture0=0");  // the panel
    EXPECT_EQ(draws[hud + 1].rfind("draw type=6 fvf=0x152 vertices=4 indices=0 texture0=", 0), 0u);
    EXPECT_EQ(draws[hud + 1].find("texture0=0"), std::string::npos);  // the sprite's frame
    // "Veltor demo, frame 0": twenty glyphs in one strip.
    EXPECT_EQ(draws[hud + 2].rfind("draw type=5 fvf=0x152 vertices=120 indices=0 texture0=", 0), 0u)
        << draws[hud + 2];
    // The title's texts are in its window, set by the script.
    GUIWindow* title = guiManager.FindWindow("title", false);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->visible);
    EXPECT_FALSE(title->drawn);  // the GUI's pass, which runs before Render, leaves it to Render
    auto* caption = static_cast<GUILabel*>(title->FindWidget("caption", kGuiLabelKind));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text.ShownText(), "VELTOR");
    auto* hints = static_cast<GUIMemo*>(title->FindWidget("hints", kGuiMemoKind));
    ASSERT_NE(hints, nullptr);
    // Each kept text ends in a bar when joined, so this one comparison checks the texts, their
    // order and their number.
    std::string hintText;
    for (const MemoKeptText& kept : hints->keptTexts) hintText += kept.text + "|";
    EXPECT_EQ(hintText, "Press Esc to quit|Space: a click|");
    lua_getglobal(L, "hudFont");
    EXPECT_EQ(guiFont, ToScriptObject(L, -1, fontTag));  // the GUI's captions are in the demo font
    lua_pop(L, 1);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);  // blending off again
}

// The title's panel and frame line belong to the title: once it gave way to the menu (on Enter, or
// when its frames ran out) Render draws nothing, so nothing covers the menu's pages, the HUD or a
// cut-scene's subtitle.
TEST_F(DemoScreenTest, TheTitlePanelGoesWithTheTitle) {
    if (!StartDemo()) GTEST_SKIP() << kNotDrawnYet;
    LoadPendingTextures();
    // The two ways in which the title can end. The text in how names the case in any failure
    // message.
    struct Case {
        const char* how;
        bool enter;  // Enter struck, else the title's frames run out
    } cases[] = {{"Enter", true}, {"the title's time ran out", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Both cases use the same script state, and the first one ends the title. Without putting
        // these two globals back, the second case would begin with the title already gone and
        // prove nothing.
        ASSERT_EQ(Run("titleShown = 1 updates = 0"), 0) << ConsoleText();
        keyboard.Reset();
        if (c.enter) {
            // Enter as the window layer reports it: its set-1 scan code, down and up.
            BuildKeyTables();
            PlatformEvent key;
            key.type = PlatformEventType::KeyDown;
            key.scanCode = 0x1C;
            keyboard.OnMessage(key);
            key.type = PlatformEventType::KeyUp;
            keyboard.OnMessage(key);
        }
        // The key messages only record the stroke. This update comes before the script's Update,
        // so the first frame already finds Enter struck.
        keyboard.Update();
        // Enter must work within a single frame. The other case runs 150 frames without any key,
        // enough for the title's own count to run out.
        for (int frame = 0; frame < (c.enter ? 1 : 150); ++frame) {
            lua_getglobal(L, "Update");
            ASSERT_EQ(ProtectedCall(L, 0, 0), 0) << ConsoleText();
            keyboard.Update();
        }
        keyboard.Reset();
        // What happened during the updates is dropped, so the empty list expected below speaks of
        // Render alone.
        nd.backend->trace.clear();
        lua_getglobal(L, "Render");
        ASSERT_EQ(ProtectedCall(L, 0, 0), 0) << ConsoleText();
        EXPECT_EQ(Draws(), std::vector<std::string>()) << "the title still draws after it gave way";
    }
}

// The title screen's parts never cover one another, whatever the screen's size: the emblem over its
// whole swing, the title, the quit hint and the HUD panel (which holds the sprite and the frame line).
TEST_F(DemoScreenTest, TitleScreenPartsStayApartAtEverySize) {
    if (!StartDemo()) GTEST_SKIP() << kNotDrawnYet;
    struct Box {
        double x, y, w, h;
    };
    // Reads a number from the table on top of the Lua stack and pops it again. It depends on what
    // is on top: the layout itself, or one of its boxes while box is at work.
    auto field = [&](const char* name) {
        lua_getfield(L, -1, name);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    };
    // Puts the named box on top of the stack so that field reads its four numbers, then takes it
    // off, which leaves the layout on top for the next call.
    auto box = [&](const char* name) {
        lua_getfield(L, -1, name);
        Box b{field("x"), field("y"), field("w"), field("h")};
        lua_pop(L, 1);
        return b;
    };
    // Two boxes are apart when one ends at or before the start of the other in x or in y. Touching
    // edges are allowed: a box from 0 to 10 and one from 10 on do not overlap.
    auto apart = [](const Box& a, const Box& b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    auto inside = [](const Box& a, Box outer) {
        return a.x >= outer.x && a.y >= outer.y && a.x + a.w <= outer.x + outer.w && a.y + a.h <= outer.y + outer.h;
    };
    // The loop changes the size on the shared device object, so the old values are kept and put
    // back after the last size.
    const int savedWidth = d->width, savedHeight = d->height;
    for (auto [w, h] : {std::pair{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {2560, 1440}}) {
        d->width = w;  // the font measures for the screen's size
        d->height = h;
        lua_getglobal(L, "TitleLayout");
        lua_pushnumber(L, w);
        lua_pushnumber(L, h);
        // The call takes the width and height and leaves one table, which stays on the stack for
        // all the reads below until it is popped.
        ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << lua_tostring(L, -1);
        Box emblem = box("emblem");
        // The emblem moves to both sides of its place, so its box is widened to cover the whole
        // way. With a swing of 10, a box at 100 with width 50 becomes one at 90 with width 70.
        const double swing = field("swing");
        emblem.x -= swing;
        emblem.w += 2 * swing;
        const Box title = box("title"), hint = box("hint"), panel = box("panel");
        const Box sprite = box("sprite"), line = box("line");
        lua_pop(L, 1);
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        // Parts that had shrunk to nothing could pass the overlap checks without meaning anything,
        // so the title must have a width and the emblem keep at least 32 in height.
        EXPECT_GT(title.w, 0) << size;
        EXPECT_GE(emblem.h, 32) << size;
        const Box parts[] = {emblem, title, hint, panel};
        const char* names[] = {"emblem", "title", "hint", "panel"};
        // Every part must fit the screen, and starting j after i compares each of the six pairs
        // once.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(inside(parts[i], {0, 0, double(w), double(h)})) << size << ": " << names[i];
            for (size_t j = i + 1; j < 4; ++j)
                EXPECT_TRUE(apart(parts[i], parts[j])) << size << ": " << names[i] << ", " << names[j];
        }
        // The sprite and the line lie inside the panel on purpose, so they are left out of the
        // pairs above and checked against the panel and each other instead.
        EXPECT_TRUE(inside(sprite, panel)) << size;
        EXPECT_TRUE(inside(line, panel)) << size;
        EXPECT_TRUE(apart(sprite, line)) << size;
    }
    d->width = savedWidth;
    d->height = savedHeight;
}

// The demo script's font list follows the font image in either text mode: after the tilde come the
// Polish letters, as Windows-1250 bytes, or in UTF-8 once a UTF-8 file was loaded. Each letter gets
// the same glyph in both modes, in the image's order (their ascending Windows-1250 codes), in the
// GUI font and in the small GUI font.
TEST_F(DemoScreenTest, TheFontListGivesThePolishLettersTheirGlyphsInEitherTextMode) {
    // The loop below assigns the global text mode directly, and this object puts the old value
    // back when the test ends, also on a skip or a failed assertion.
    ScopedValue<int> mode(utf8Text);
    // The order page, y, x makes the comparison of two tuples follow the image's reading order:
    // page by page, row by row, then from left to right.
    auto where = [](const Glyph& g) { return std::tuple(g.page, g.y, g.x, g.width); };
    std::vector<std::tuple<int16_t, int16_t, int16_t, int16_t>> glyphs[2][2];  // [mode][font]
    std::tuple<int16_t, int16_t, int16_t, int16_t> tilde;
    for (const int textMode : {0, 1}) {
        SCOPED_TRACE(textMode);
        // The mode is set before StartDemo, so the script and its font list are read under the
        // mode being tested.
        utf8Text = textMode;
        if (!StartDemo()) GTEST_SKIP() << kNotDrawnYet;
        // The pointers are fetched anew in each round because StartDemo closes the old state, and
        // the fonts go with it.
        const Font* fonts[2] = {guiFont, guiSmallFont};
        for (int f = 0; f < 2; ++f) {
            ASSERT_NE(fonts[f], nullptr) << f;
            for (size_t i = 0; i < std::size(kDemoPolishLetters); ++i) {
                const char32_t letter = kDemoPolishLetters[i];
                // The lookup below dereferences its result, so the test stops here if the letter
                // has no glyph.
                ASSERT_TRUE(FontHasGlyph(*fonts[f], letter)) << "font " << f << ", letter " << i;
                // The same letter is looked up by its Unicode value in UTF-8 mode and by its
                // single Windows-1250 byte otherwise.
                const uint16_t code = textMode ? static_cast<uint16_t>(letter) : kDemoPolishCp1250[i];
                glyphs[textMode][f].push_back(where(*fonts[f]->FindGlyph(code)));
            }
        }
        if (textMode == 0) tilde = where(guiFont->cells[uint8_t{'~'}]);
        // The title window of this round is dropped before the next StartDemo closes the script
        // state whose font it uses.
        guiManager.Clear();
    }
    // All three comparisons share the first list, so together they prove that the four lists are
    // equal.
    EXPECT_EQ(glyphs[0][0], glyphs[1][0]);
    EXPECT_EQ(glyphs[0][0], glyphs[0][1]);
    EXPECT_EQ(glyphs[0][0], glyphs[1][1]);
    auto previous = tilde;
    for (const auto& glyph : glyphs[0][0]) {
        // Strictly ascending positions, beginning after the tilde, also rule out two letters that
        // share one glyph.
        EXPECT_LT(previous, glyph);
        previous = glyph;
    }
}

}  // namespace
