// The sky dome: band meshes, layer bands, the text form, the cross-fade and drawing on the Null
// backend's trace.

#include "world/sky/sky_dome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "app/texture_test_util.h"
#include "foundation/math/fast_math.h"
#include "foundation/draw/texture_ref.h"
#include "support/fatal_text.h"
#include "support/log_capture.h"
#include "support/shared_vertex_buffers.h"
#include "support/sky_layer_texture.h"
#include "world/world_text_util.h"

namespace {

// Radians in one degree: the tests state their angles in degrees, while bands and layers take
// radians.
constexpr float kDeg = 0.017453292f;

uint32_t Alpha(uint32_t argb) { return argb >> 24; }

// Holds one dome and the shared vertex buffers on the Null device that TextureFixture provides. A
// test adds layers, builds the dome, moves gameTime by hand and then reads the device's trace, its
// last vertices and its last render states.
class SkyDomeTest : public TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        InitMathTables();
        // The state key and gameTime are globals, so values left by an earlier test would
        // otherwise decide which device states are sent and how far layers turn.
        cachedStateKey = 0;
        gameTime = 0.0;
        // A real 4 x 4 image behind AddLayer's default name, so that a built layer has a texture
        // to load; without one it draws nothing.
        data.Write("data\\sky\\clouds.tga", TgaFile(4, 4));
    }
    void TearDown() override {
        dome.Unbuild();  // textures back before the manager forgets them
        gameTime = 0.0;
        TextureFixture::TearDown();
    }
    // Hands a new layer to the dome's list and returns it for the test to adjust. The layer is not
    // built here: its rows, colours and angles take effect at the next Build, and the test must
    // not delete it.
    SkyLayer* AddLayer(const char* texture = "data\\sky\\clouds") {
        auto* layer = new SkyLayer(&dome);
        SetLayerTexture(*layer, texture);
        dome.layers.Append(layer);
        return layer;
    }
    // Counts the trace lines that start with "draw ", since rfind from position 0 can match
    // nowhere else. The count runs from the last trace.clear(), not from the last Render.
    int Draws() const {
        int n = 0;
        for (const std::string& line : dev.backend->trace) n += line.rfind("draw ", 0) == 0;
        return n;
    }
    // Views the raw bytes of the latest draw as dome vertices. The pointer reaches into the
    // backend's own buffer, so fetch it again after each draw.
    const DomeBand::Vertex* LastVertices() const {
        return reinterpret_cast<const DomeBand::Vertex*>(dev.backend->lastVertices.data());
    }

    SkyDome dome;
    SharedVertexBuffers buffers{*dev.device};
};

TEST_F(SkyDomeTest, BandWithApexIsWhiteAtTheTopAndRampsItsRings) {
    DomeBand band;
    band.Build(0.0f, 90 * kDeg, 2, 4, SkyLayer::kCylinder, 0.0f, 1.0f, 2.0f, 0x00102030u, 0xFF102030u, true);
    // One apex and two rings of five vertices: four columns plus a repeat of the first at the
    // seam, 11 in all.
    ASSERT_EQ(band.vertexCount, 1 + 2 * 5);
    // The apex row is a fan of four triangles (12 indices) and the row below it four quads of two
    // triangles (24), together 36.
    ASSERT_EQ(band.indexCount, 4 * 3 + 1 * 4 * 6);
    EXPECT_EQ(band.vertexBytes, band.vertexCount * 36);
    const DomeBand::Vertex& apex = band.vertices[0];
    EXPECT_EQ(apex.colour, 0xFFFFFFFFu) << "the apex stays white in a fade-in band";
    EXPECT_FLOAT_EQ(apex.y, 1.0f);
    EXPECT_FLOAT_EQ(apex.u, 1.0f);  // uTile x 0.5
    EXPECT_FLOAT_EQ(apex.v, 0.0f);
    const DomeBand::Vertex& middle = band.vertices[1];  // ring 1 at 45 degrees, q = 0
    // Half-way between alpha 0 and 255 is 127.5, cut to 127 or 0x7F. Red, green and blue are equal
    // at both ends and so do not change.
    EXPECT_EQ(middle.colour, 0x7F102030u);
    EXPECT_NEAR(middle.y, std::cos(45 * kDeg), 0.01f);
    EXPECT_NEAR(middle.z, std::sin(45 * kDeg), 0.01f);
    EXPECT_NEAR(middle.v, 0.5f, 1e-6f);
    const DomeBand::Vertex& quarter = band.vertices[2];  // q = 90 degrees
    // Columns run towards negative x: a quarter turn puts the vertex at -sin of the ring's angle.
    // A quarter of the two texture repeats gives u = 0.5.
    EXPECT_NEAR(quarter.x, -std::sin(45 * kDeg), 0.01f);
    EXPECT_NEAR(quarter.u, 0.5f, 1e-6f);
    // The fifth vertex of the ring lies on the first but has u = 2 instead of 0. With a shared
    // vertex the last quad would run the texture backwards from 1.5 to 0.
    const DomeBand::Vertex& seam = band.vertices[5];
    EXPECT_NEAR(seam.x, middle.x, 0.01f);
    EXPECT_NEAR(seam.z, middle.z, 0.01f);
    EXPECT_FLOAT_EQ(seam.u, 2.0f);
    EXPECT_EQ(band.vertices[6].colour, 0xFF102030u);
    const uint16_t firstTriangles[] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(band.indices[i], firstTriangles[i]) << i;
    // The quads below the apex ring: (i, i + n + 2, i + 1), (i, i + n + 1, i + n + 2) from i = 1.
    const uint16_t firstQuad[] = {1, 7, 2, 1, 6, 7};
    // Index 12 is the first after the four fan triangles. With n = 4 and i = 1 the pattern gives
    // (1, 7, 2) and (1, 6, 7).
    for (int i = 0; i < 6; ++i) EXPECT_EQ(band.indices[12 + i], firstQuad[i]) << i;
    for (int i = 0; i < band.indexCount; ++i) ASSERT_LT(band.indices[i], band.vertexCount);
}

TEST_F(SkyDomeTest, BandWithoutApexClampsItsDivisionsAndMapsTheHemisphere) {
    DomeBand band;
    // Each out-of-range argument is clamped: 0 rows become 1, 2 columns become 3, and an end angle
    // of 400 radians becomes pi. The start at 60 degrees is off the pole, so the band opens with a
    // full ring instead of an apex.
    band.Build(60 * kDeg, 400.0f, 0, 2, SkyLayer::kHemisphere, 0.0f, 1.0f, 1.0f, 0xFF000000u, 0xFF000000u, false);
    ASSERT_EQ(band.vertexCount, 2 * 4);  // one row, three columns, a first ring
    ASSERT_EQ(band.indexCount, 3 * 6);
    EXPECT_EQ(band.blending, 0);
    EXPECT_NEAR(band.vertices[4].y, -1.0f, 0.01f) << "the end angle is cut to pi";
    // The first ring has v = 0: every vertex at the centre of the texture.
    EXPECT_FLOAT_EQ(band.vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(band.vertices[0].v, 0.5f);
    // The last ring has v = 1: q = 0 gives (0.5, 1), q = 120 degrees gives (0.5 - sin / 2, 0.25).
    EXPECT_NEAR(band.vertices[4].v, 1.0f, 1e-3f);
    EXPECT_NEAR(band.vertices[5].u, 0.5f - std::sin(120 * kDeg) * 0.5f, 0.01f);
    // The cosine of 120 degrees is -0.5, so v is 0.5 - 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(band.vertices[5].v, 0.25f, 0.01f);
    for (int i = 0; i < band.indexCount; ++i) ASSERT_LT(band.indices[i], band.vertexCount);
}

TEST_F(SkyDomeTest, LayerSplitsItsRowsIntoFadeAndOpaqueBands) {
    SkyLayer* layer = AddLayer();
    layer->rows = 7;
    layer->columns = 8;
    layer->topFadeRows = 2;
    layer->bottomFadeRows = 1;
    layer->colour = 0xFF406080u;
    layer->angMin = 10 * kDeg;
    layer->angMax = 80 * kDeg;
    dome.Build();
    // Seven rows split into 2 that fade in, 4 opaque ones and 1 that fades out, each group in its
    // own mesh. The range of 70 degrees gives every row 10 degrees.
    ASSERT_EQ(layer->meshes.count, 3);
    const DomeBand& top = *layer->meshes[0];
    const DomeBand& middle = *layer->meshes[1];
    const DomeBand& bottom = *layer->meshes[2];
    EXPECT_EQ(top.vertexCount, 3 * 9);
    EXPECT_EQ(Alpha(top.vertices[0].colour), 0u);
    // Vertex 18 opens the third ring (2 x 9), where the fade-in ends at the full layer colour and
    // the middle band takes over.
    EXPECT_EQ(top.vertices[18].colour, 0xFF406080u);
    EXPECT_NEAR(top.vertices[18].y, std::cos(30 * kDeg), 0.01f) << "two rows of ten degrees each";
    // Four rows need five rings of nine vertices; the border rings are held by both neighbouring
    // bands.
    EXPECT_EQ(middle.vertexCount, 5 * 9);
    EXPECT_EQ(middle.blending, 0) << "opaque layer";
    EXPECT_TRUE(top.blending && bottom.blending);
    EXPECT_EQ(Alpha(bottom.vertices[bottom.vertexCount - 1].colour), 0u);
    EXPECT_NEAR(bottom.vertices[bottom.vertexCount - 1].y, std::cos(80 * kDeg), 0.01f);

    // Nine fade-out rows do not fit into seven. The bottom fade takes all seven, which leaves no
    // row for the top fade or the middle, so one mesh remains.
    layer->bottomFadeRows = 9;
    layer->transparency = 100;
    // A second Build replaces the earlier meshes; had it added to them, the count would be 4.
    layer->Build();
    EXPECT_EQ(layer->bottomFadeRows, 7) << "cut to the rows and stored";
    EXPECT_EQ(layer->topFadeRows, 0);
    ASSERT_EQ(layer->meshes.count, 1);
    // The transparency is used directly as the alpha: 100 is 0x64, not 255 - 100.
    EXPECT_EQ(layer->meshes[0]->vertices[0].colour, 0x64406080u) << "starts at the layer's transparency";
}

TEST_F(SkyDomeTest, OversizedLayerKeepsItsSettingsAndBuildsNothing) {
    WorldTextFile file;
    file.Put("big.trn", "(skyDome\n (layer\n  (txr \"data\\sky\\clouds\")\n  (numDivH 400)\n  (numDivV 400)\n )\n)\n");
    LogCapture log;
    // A built dome builds the layers it reads. Without this flag the layer would have no meshes
    // whatever its size, and the check below would prove nothing.
    dome.built = 1;
    dome.ReadText(ParconCursor(file.Load("big.trn")));
    ASSERT_EQ(dome.layers.count, 1);
    SkyLayer& layer = *dome.layers[0];
    EXPECT_EQ(layer.rows, 400);
    EXPECT_EQ(layer.columns, 400);
    EXPECT_EQ(layer.meshes.count, 0);
    EXPECT_NE(LogCapture::Text().find("big.trn"), std::string::npos) << LogCapture::Text();
    dome.Render({0, 0, 0}, false);
    EXPECT_EQ(Draws(), 0);
    // One apex plus 2e9 rings of 2e9 + 1 vertices. The sum has to be done in 64 bits, as a wrapped
    // 32-bit count could look small enough to build.
    EXPECT_EQ(DomeBand::VertexCount(0.0f, 2'000'000'000, 2'000'000'000), 4'000'000'002'000'000'001LL);
}

TEST_F(SkyDomeTest, RenderDrawsEachBandWithTheLayerAlpha) {
    SkyLayer* layer = AddLayer();
    layer->rows = 2;
    layer->columns = 4;
    // Without fade-out rows the layer is a single mesh, so one Render gives one draw.
    layer->bottomFadeRows = 0;
    layer->rotationSpeed = 1.0f;
    dome.Build();
    ASSERT_TRUE(layer->TextureLoaded());
    ASSERT_EQ(layer->meshes.count, 1);

    dev.backend->trace.clear();
    gameTime = 2.0;
    dome.Update();
    // One radian a second over two seconds of gameTime.
    EXPECT_FLOAT_EQ(layer->rotation, 2.0f);
    dome.Render({100, 50, -30}, false);
    ASSERT_EQ(Draws(), 1);
    EXPECT_EQ(dev.backend->lastIndices.size(), static_cast<size_t>(layer->meshes[0]->indexCount));
    EXPECT_EQ(dev.backend->lastVertices.size(), static_cast<size_t>(layer->meshes[0]->vertexBytes));
    EXPECT_EQ(dev.backend->lastRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE], 0u) << "opaque, alpha 1";
    const Mat34& world = dev.device->worldMatrix;
    // The first matrix row carries the turn and a scale factor of 10 together.
    EXPECT_NEAR(world.rot.m[0], 10 * std::cos(2.0f), 1e-4f);
    EXPECT_NEAR(world.rot.m[2], 10 * std::sin(2.0f), 1e-4f);
    EXPECT_FLOAT_EQ(world.pos.x, 100.0f);
    EXPECT_FLOAT_EQ(world.pos.y, 50.0f);
    EXPECT_FLOAT_EQ(world.pos.z, -30.0f);

    dome.alpha = 0.5f;
    dome.Render({0, 0, 0}, false);
    // The dome's alpha scales the vertex alpha: 255 x 0.5 is cut to 127. An opaque layer now needs
    // blending too, which the next check covers.
    EXPECT_EQ(Alpha(LastVertices()[3].colour), 127u);
    EXPECT_EQ(dev.backend->lastRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE], 1u);
    // The fade goes into the copy sent to the device. Written into the mesh it would compound with
    // each frame: 127, then 63, then 31.
    EXPECT_EQ(layer->meshes[0]->vertices[3].colour, 0xFFFFFFFFu) << "the mesh keeps its colours";

    dev.backend->trace.clear();
    dome.alpha = 0.0f;
    dome.Render({0, 0, 0}, true);
    EXPECT_EQ(Draws(), 0) << "a dome alpha of 0 hides every layer";

    dome.alpha = 1.0f;
    layer->cutSceneOnly = 1;
    // The trace is not cleared between these two calls: the first must add no draw, so the 1 after
    // the second is its own.
    dome.Render({0, 0, 0}, false);
    EXPECT_EQ(Draws(), 0);
    dome.Render({0, 0, 0}, true);
    EXPECT_EQ(Draws(), 1);
}

TEST_F(SkyDomeTest, LayerWithoutLoadedTextureDrawsNothingAndDoesNotTurn) {
    SkyLayer* missing = AddLayer("data\\sky\\nothing");
    SkyLayer* bare = AddLayer(nullptr);
    // With a speed of 0 the rotation would stay 0 in any case; at 1 over three seconds a turning
    // layer would reach 3.
    missing->rotationSpeed = bare->rotationSpeed = 1.0f;
    dome.Build();
    // Meshes are built whether or not the texture loads: one main band and one for the default
    // single fade-out row. The missing texture is what stops the drawing and turning.
    EXPECT_EQ(missing->meshes.count, 2);
    dev.backend->trace.clear();
    gameTime = 3.0;
    dome.Update();
    dome.Render({0, 0, 0}, true);
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(missing->rotation, 0.0f);
    EXPECT_EQ(bare->rotation, 0.0f);
}

TEST_F(SkyDomeTest, HeightFollowsThePlacementAndTheBlend) {
    // A placement counts ten units a step: 100 + 10 x 2 = 120. The last argument has no effect
    // without parallax.
    EXPECT_FLOAT_EQ(SkyDomeHeight(100.0f, 2.0f, false, 4000.0f), 120.0f);
    // With parallax the height also depends on the distance from placement x scale: 0.5 x 1000 =
    // 500, so 100 - 10 x (100 - 500) / 1000 = 104.
    EXPECT_FLOAT_EQ(SkyDomeHeight(100.0f, 0.5f, true, 1000.0f), 100.0f - 10.0f * (100.0f - 500.0f) / 1000.0f);
    SkyDomeBlend blend;
    blend.sourcePosY = 2.0f;
    blend.targetPosY = 4.0f;
    blend.factor = 0.25f;
    // A quarter of the way from 2 to 4 is 2.5, and 100 + 10 x 2.5 = 125.
    EXPECT_FLOAT_EQ(blend.Height(100.0f), 125.0f);
}

TEST_F(SkyDomeTest, WrittenLayersReadBackWithinTheirRounding) {
    SkyDome source;
    source.posY = 0.25f;
    source.scale = 3000.0f;
    auto* layer = new SkyLayer(&source);
    layer->name = std::make_unique<char[]>(6);
    std::strcpy(layer->name.get(), "Haze");
    SetLayerTexture(*layer, "data\\sky\\clouds");
    layer->colour = 0xFF8090A0u;
    layer->transparency = 128;
    layer->mapping = SkyLayer::kHemisphere;
    // Values with more digits than the text keeps: 0.1234 returns as 0.123, a uTile of 1.004 as
    // 1.0 and an angle of 12.34 degrees as 12.3.
    layer->vStart = 0.1234f;
    layer->vEnd = 0.9f;
    layer->uTile = 1.004f;
    layer->angMin = 12.34f * kDeg;
    layer->angMax = 87.66f * kDeg;
    layer->rows = 5;
    layer->columns = 24;
    layer->topFadeRows = 2;
    // Differs from the default of 1, so a writer that left out a zero would bring the fade-out row
    // back on reading.
    layer->bottomFadeRows = 0;
    layer->rotationOffset = 30.0f * kDeg;
    layer->rotationSpeed = 1.5f * kDeg;
    layer->cutSceneOnly = 1;
    source.layers.Append(layer);
    // An untouched layer, to check that defaults survive the trip as well.
    auto* plain = new SkyLayer(&source);
    source.layers.Append(plain);

    WorldTextFile file;  // its own data root
    file.Put("sky\\clouds.tga", TgaFile(4, 4));
    file.Write("sky.trn", [&](Stream& out) {
        // WriteText writes the dome's contents without the enclosing list, so the caller opens and
        // closes it.
        StreamPrintf(out, "(skyDome\n");
        source.WriteText(out);
        StreamPrintf(out, ")\n");
    });
    dome.built = 1;
    dome.ReadText(ParconCursor(file.Load("sky.trn")));
    EXPECT_FLOAT_EQ(dome.posY, 0.25f);
    EXPECT_FLOAT_EQ(dome.scale, 3000.0f);
    ASSERT_EQ(dome.layers.count, 2);
    const SkyLayer& back = *dome.layers[0];
    // The layer must point to the dome that read it, not to the one that wrote it.
    EXPECT_EQ(back.dome, &dome);
    EXPECT_STREQ(back.name.get(), "Haze");
    EXPECT_STREQ(back.textureName.get(), "data\\sky\\clouds");
    EXPECT_EQ(back.colour, 0xFF8090A0u);
    EXPECT_EQ(back.transparency, 128);
    EXPECT_EQ(back.mapping, SkyLayer::kHemisphere);
    EXPECT_NEAR(back.vStart, 0.123f, 1e-6f);
    EXPECT_FLOAT_EQ(back.vEnd, 0.9f);
    EXPECT_FLOAT_EQ(back.uTile, 1.0f);
    EXPECT_NEAR(back.angMin, 12.3f * kDeg, 1e-5f);
    EXPECT_NEAR(back.angMax, 87.7f * kDeg, 1e-5f);
    EXPECT_EQ(back.rows, 5);
    EXPECT_EQ(back.columns, 24);
    EXPECT_EQ(back.topFadeRows, 2);
    EXPECT_EQ(back.bottomFadeRows, 0) << "no fade-out rows stay none";
    EXPECT_NEAR(back.rotationOffset, 30.0f * kDeg, 1e-5f);
    EXPECT_NEAR(back.rotationSpeed, 1.5f * kDeg, 1e-5f);
    EXPECT_EQ(back.cutSceneOnly, 1);
    EXPECT_TRUE(back.TextureLoaded()) << "a built dome builds what it reads";
    const SkyLayer& second = *dome.layers[1];
    EXPECT_EQ(second.colour, 0xFFFFFFFFu);
    EXPECT_EQ(second.bottomFadeRows, 1);
    EXPECT_NEAR(second.angMax, 90.0f * kDeg, 1e-5f);
    EXPECT_EQ(second.textureName, nullptr);
}

TEST_F(SkyDomeTest, ReaderForcesOpaqueColourAndTakesLooseForms) {
    WorldTextFile file;
    file.Put("loose.trn",
             "(skyDome\n (posY 1.5 1)\n (layer\n  (color 10203040)\n  (mapUV PLANE (x) 0.5)\n  (angMin 20)\n"
             "  (rot 90)\n  (txr \"\")\n  (unknown 1)\n )\n)\n");
    dome.ReadText(ParconCursor(file.Load("loose.trn")));
    EXPECT_FLOAT_EQ(dome.posY, 1.5f);
    EXPECT_EQ(dome.posYParallax, 1);
    ASSERT_EQ(dome.layers.count, 1);
    const SkyLayer& layer = *dome.layers[0];
    // The colour is read as hex and its alpha byte 10 is replaced by FF.
    EXPECT_EQ(layer.colour, 0xFF203040u);
    EXPECT_EQ(layer.mapping, SkyLayer::kHemisphere);
    EXPECT_EQ(layer.vStart, 0.0f);
    // The list (x) stands where the start of v belongs and reads as 0, while the number after it
    // still lands in vEnd.
    EXPECT_FLOAT_EQ(layer.vEnd, 0.5f);
    EXPECT_NEAR(layer.angMin, 20 * kDeg, 1e-6f);
    EXPECT_NEAR(layer.rotationOffset, 90 * kDeg, 1e-6f);
    EXPECT_EQ(layer.rotationSpeed, 0.0f);
    EXPECT_EQ(layer.textureName, nullptr);
    EXPECT_EQ(layer.texture, nullptr) << "a dome that is not built takes no texture";
    EXPECT_EQ(layer.meshes.count, 0);

    dome.scale = 1234.0f;
    dome.Clear();
    EXPECT_TRUE(dome.IsEmpty());
    EXPECT_EQ(dome.posY, 0.0f);
    EXPECT_EQ(dome.scale, 1234.0f) << "the scale stays";
}

TEST_F(SkyDomeTest, MissingLayerValueIsAFatalErrorNamingTheFile) {
    WorldTextFile file;
    file.Put("cut.trn", "(skyDome\n (layer\n  (numDivH 3)\n )\n (layer\n  (ang 10)\n )\n)\n");
    // Parsed outside FatalText, so the captured error can come from ReadText alone.
    ParconList* list = file.Load("cut.trn");
    ASSERT_NE(list, nullptr);
    // The second layer's ang has one value where two are needed. A layer joins the dome after it
    // has been read in full, so the first one survives the error.
    const std::string error = FatalText([&] { dome.ReadText(ParconCursor(list)); });
    EXPECT_NE(error.find("cut.trn"), std::string::npos) << error;
    ASSERT_EQ(dome.layers.count, 1) << "the half-read layer is not kept";
    EXPECT_EQ(dome.layers[0]->rows, 3);
}

TEST_F(SkyDomeTest, CrossFadeOrdersLayersAndFadesThemByRole) {
    SkyDome source, target;
    auto add = [](SkyDome& d, uint8_t transparency, const char* name) {
        auto* l = new SkyLayer(&d);
        l->transparency = transparency;
        SetLayerTexture(*l, name);
        d.layers.Append(l);
    };
    add(source, 0, "src_opaque");
    add(source, 90, "src_clear");
    add(target, 90, "dst_clear");
    add(target, 0, "dst_opaque");
    source.posY = 1.0f;
    target.posY = 3.0f;

    dome.built = 1;
    dome.BeginBlend(&source, &target);
    ASSERT_NE(dome.blend, nullptr);
    ASSERT_EQ(dome.layers.count, 4);
    // Opaque layers come before clear ones, and within each group the target's before the
    // source's. Role 1 marks a layer that fades in, role 2 one that fades out.
    const char* order[] = {"dst_opaque", "src_opaque", "dst_clear", "src_clear"};
    const int roles[] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(dome.layers[i]->textureName.get(), order[i]);
        EXPECT_EQ(dome.layers[i]->blendRole, roles[i]);
        EXPECT_EQ(dome.layers[i]->dome, &dome);
    }
    struct Case {
        float t;
        float inOpaque, outOpaque, inClear, outClear;
    };
    // The rows fit four ramps cut to 0..1: t / 0.2, (1 - t) / 0.8, (t - 0.6) / 0.4 and (0.6 - t) /
    // 0.4. At 0.5 the outgoing opaque layer has 0.5 / 0.8 = 0.625 and the outgoing clear one 0.1 /
    // 0.4 = 0.25.
    const Case cases[] = {
        {0.1f, 0.5f, 1.0f, 0.0f, 1.0f},
        {0.5f, 1.0f, 0.625f, 0.0f, 0.25f},
        {0.9f, 1.0f, 0.125f, 0.75f, 0.0f},
        {1.5f, 1.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        dome.SetBlend(c.t);
        EXPECT_NEAR(dome.layers[0]->blendAlpha, c.inOpaque, 1e-5f) << c.t;
        EXPECT_NEAR(dome.layers[1]->blendAlpha, c.outOpaque, 1e-5f) << c.t;
        EXPECT_NEAR(dome.layers[2]->blendAlpha, c.inClear, 1e-5f) << c.t;
        EXPECT_NEAR(dome.layers[3]->blendAlpha, c.outClear, 1e-5f) << c.t;
    }
    // The last case passed 1.5, which is stored as 1.
    EXPECT_EQ(dome.blend->factor, 1.0f);
    dome.SetBlend(0.5f);
    EXPECT_FLOAT_EQ(dome.blend->Height(0.0f), 10.0f * (1.0f + 2.0f * 0.5f));

    // Ending the blend keeps the target's layers in their blend order, drops the source's and
    // resets the roles to 0.
    dome.EndBlend();
    EXPECT_EQ(dome.blend, nullptr);
    ASSERT_EQ(dome.layers.count, 2);
    EXPECT_STREQ(dome.layers[0]->textureName.get(), "dst_opaque");
    EXPECT_STREQ(dome.layers[1]->textureName.get(), "dst_clear");
    EXPECT_EQ(dome.layers[1]->blendRole, 0);

    // A copy that cleared its destination first would lose the layers it is about to read.
    dome.CopyFrom(dome);
    EXPECT_EQ(dome.layers.count, 2) << "a dome copied from itself keeps its layers";
    EXPECT_STREQ(dome.layers[0]->textureName.get(), "dst_opaque");
}

}  // namespace
