// The location's frame drawing on the Null backend: a generated 2 x 2 terrain with water, whose
// draws are recorded with the device states they were made under (fog, clipping, depth test, the
// water's texture stage), in the normal and the water-reflection pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/view/background.h"
#include "app/shell/device_surfaces.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/system/keyboard.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render/direct_draw.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/render_device_probe.h"
#include "support/terrain_shape.h"
#include "characters/actor/actor.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"
#include "world/null_scene_fixture.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// Render states are stored as 32-bit words, and the float ones hold the float's bit pattern. The
// bytes are therefore copied, not converted: the word 0x3F800000 gives 1.0f, where a cast would
// give about a billion.
float BitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// One draw with the states it was made under.
struct DrawRecord {
    int primitive;
    int vertexCount;
    uint32_t texture0;
    // Stays 0 for pre-transformed vertices or a draw without vertex data, because the record
    // starts zeroed.
    float firstY;  // of the first vertex (untransformed formats)
    // All zero when the draw uses another format, so a test for a non-zero colour cannot match
    // such a draw by accident.
    SharedVertex first;  // the first vertex, when the draw has the shared format
    bool fog, rangeFog;
    float fogStart, fogEnd;
    bool clip;
    uint32_t zFunc, alphaTest, stage0Op;
    bool stencil;
    uint32_t stencilFunc;
    float bump00;
    bool blend;
    uint32_t srcBlend, destBlend;
};

// Copies the states at the moment of the draw, so state changes made later in the frame cannot
// alter a record. The index in draws is the draw order, which several tests compare.
class RecordingBackend : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        const uint32_t* rs = state.renderStates;
        DrawRecord r{};
        r.primitive = call.primitive;
        r.vertexCount = call.vertexCount;
        r.texture0 = state.stageTextures[0];
        // An untransformed vertex starts with the floats x, y and z, so y lies 4 bytes in. The
        // position mask keeps out formats with screen coordinates, whose y could not be compared
        // with a height in the world.
        if ((call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ && call.vertices) std::memcpy(&r.firstY, call.vertices + 4, 4);
        // The format must match exactly, since the copy reads a whole SharedVertex and a vertex of
        // another format may be shorter or laid out differently.
        if (call.fvf == kSharedVertexFormat && call.vertices) std::memcpy(&r.first, call.vertices, sizeof r.first);
        r.fog = rs[D3DRENDERSTATE_FOGENABLE] != 0;
        r.rangeFog = rs[D3DRENDERSTATE_RANGEFOGENABLE] != 0;
        r.fogStart = BitsFloat(rs[D3DRENDERSTATE_FOGSTART]);
        r.fogEnd = BitsFloat(rs[D3DRENDERSTATE_FOGEND]);
        // Bit 0 of the mask stands for the first clip plane; the other planes are not looked at.
        r.clip = (rs[D3DRENDERSTATE_CLIPPLANEENABLE] & 1) != 0;
        r.zFunc = rs[D3DRENDERSTATE_ZFUNC];
        r.alphaTest = rs[D3DRENDERSTATE_ALPHATESTENABLE];
        r.stencil = rs[D3DRENDERSTATE_STENCILENABLE] != 0;
        r.stencilFunc = rs[D3DRENDERSTATE_STENCILFUNC];
        r.stage0Op = state.stageStates[0][D3DTSS_COLOROP];
        r.bump00 = BitsFloat(state.stageStates[0][D3DTSS_BUMPENVMAT00]);
        r.blend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
        r.srcBlend = rs[D3DRENDERSTATE_SRCBLEND];
        r.destBlend = rs[D3DRENDERSTATE_DESTBLEND];
        draws.push_back(r);
        NullBackend::Draw(call, state);
    }
    std::vector<DrawRecord> draws;
};

// 2 x 2 cells from (-50, -50) to (50, 50), the ground falling from 0 at x = -50 to -200 at x = 50;
// the water at -20 fills cell (1, 1). The camera looks down on it from above.
class LocationRenderTest : public NullSceneTest<RecordingBackend> {
protected:
    LocationRenderTest() : NullSceneTest(SharedVertexBuffers::kAll) {}
    void SetUp() override {
        NullSceneTest::SetUp();
        background.viewVisible = 1;
        // The height depends on x alone: 0 at x = -50, -100 at x = 0 and -200 at x = 50. In the
        // water's cell, where x runs from 0 to 50, the ground thus lies 80 to 180 below the water
        // level of -20.
        ASSERT_TRUE(ShapeTerrain(location, 2, 2, [](float x, float) { return -2.0f * (x + 50.0f); }));
        ApplyPerspective(*device, {0.0f, 400.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, 60.0f, 0.75f, 1.0f, 5000.0f);
        // The device got its view from the same eye point one line above. The two are set
        // separately and have to be changed together.
        location.camera.Eye() = {0.0f, 400.0f, 1.0f};
        location.waterLevel = -20.0f;
        // Gives the four rects a texture of their own, so that a recorded texture tells which
        // draws are ground. The pixel block belongs to the caller and is freed once the texture
        // has been created from it.
        for (int i = 0; i < 4; ++i) {
            ImageDesc image;
            void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
            textures[i].handle = device->CreateTexture(0, image, 1, 0);
            std::free(block);
            tiles[i].texture = &textures[i];
            location.rects[static_cast<size_t>(i)]->layers[0] = &tiles[i];
        }
        water = location.RectAt(1, 1);
        // A made-up non-null pointer that marks the cell as having water. There is no object
        // behind it, so nothing may dereference it, and TearDown sets it back to null.
        water->waterSource = reinterpret_cast<LevelObject*>(1);
        location.visibleWaterIndex = location.visibleWaterLastColumn = 1;
        location.visibleWaterFirstRow = location.visibleWaterLastRow = 1;
        // 0 selects the normal pass here; the reflection test sets it to 1 itself.
        renderState[0] = 0;
        // Has to follow the camera and terrain set-up above. The list is cleared last, so that a
        // test sees nothing but the draws of its own renders.
        location.terrainRoot.UpdateVisibility();
        backend->draws.clear();
    }
    void TearDown() override {
        // googletest runs TearDown even when a failed ASSERT has left the test body early, so
        // whatever a test may have left behind is undone here. The rects must also let go of the
        // tiles, which are members of this fixture.
        water->waterSource = nullptr;
        for (TerrainRect* rect : location.rects) rect->layers[0] = nullptr;
        keyboard.snapshot.SetDown(KeyShift, false);
        location.skyTexture = nullptr;  // not counted here
        location.fogMapTexture2 = nullptr;
        waterBumpTexture = nullptr;
        renderState[0] = 0;
        gameTime = 0.0;
    }

    // Draws of the water surface: the flat quad at the water level.
    std::vector<DrawRecord> WaterDraws() const {
        std::vector<DrawRecord> out;
        // Exact comparison works because the quad's height is the water level itself, not a
        // computed value. The level is read at the time of the call, so it must still be the one
        // used for the render.
        for (const DrawRecord& r : backend->draws)
            if (r.vertexCount == 4 && r.firstY == location.waterLevel) out.push_back(r);
        return out;
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture anything. Tests that
    // compare with a local value, such as a texture id, loop over the draws themselves.
    int CountWhere(bool (*test)(const DrawRecord&)) const {
        int n = 0;
        for (const DrawRecord& r : backend->draws) n += test(r) ? 1 : 0;
        return n;
    }

    // These two members are built before SetUp runs, so both features are off by then. A test that
    // needs stencil shadows switches them on in its body.
    ScopedValue<bool> noReflection{waterReflection, false};
    ScopedValue<bool> noStencil{stencilShadows, false};
    Texture textures[4];
    TileTexture tiles[4];
    TerrainRect* water = nullptr;
};

// The normal pass fogs by the eye's distance between fogStart and fogEnd, and leaves fog off.
TEST_F(LocationRenderTest, NormalPassFogsByRangeUnlessFogStartOrTheGridSaysNo) {
    location.fogStart = 300.0f;
    location.fogEnd = 900.0f;
    location.Render(0);
    ASSERT_FALSE(backend->draws.empty());
    const auto waterDraws = WaterDraws();
    ASSERT_EQ(waterDraws.size(), 1u) << "the water is drawn once, in the normal pass";
    for (const DrawRecord& r : backend->draws) {
        EXPECT_TRUE(r.fog && r.rangeFog);
        EXPECT_EQ(r.fogStart, 300.0f);
        EXPECT_EQ(r.fogEnd, 900.0f);
        EXPECT_FALSE(r.clip);
    }
    EXPECT_EQ(waterDraws[0].stage0Op, D3DTOP_MODULATE) << "no bump mapping offered: plain water";
    EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_FOGENABLE), 0u) << "fog is off after the render";
    EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_ALPHATESTENABLE), 0u);

    struct Case {
        float fogStart;
        uint32_t gridColour;
        const char* why;
    };
    // The first two cases vary the fog start without a grid. The third keeps the start of 300 that
    // gave fog above, so the grid alone must be what turns it off.
    for (const Case& c : {Case{0.0f, 0, "fog start 0"}, Case{-100.0f, 0, "negative fog start"},
                          Case{300.0f, 0x44FFFFFFu, "the editor grid is shown"}}) {
        location.fogStart = c.fogStart;
        location.gridColour = c.gridColour;
        location.editMode = c.gridColour != 0;
        backend->draws.clear();
        location.Render(0);
        ASSERT_FALSE(backend->draws.empty()) << c.why;
        EXPECT_EQ(CountWhere([](const DrawRecord& r) { return r.fog || r.rangeFog; }), 0) << c.why;
    }
    // The list still holds the draws of the last case, the one with the grid.
    EXPECT_TRUE(WaterDraws().empty()) << "the editor grid stands in for the water";
    location.editMode = 0;
    location.gridColour = 0;
}

// The reflection pass clips below the water, draws no water and draws the sky plane only with a
// sky texture.
TEST_F(LocationRenderTest, ReflectionPassClipsAtTheWaterAndDrawsTheSkyPlaneOnlyWithATexture) {
    renderState[0] = 1;
    location.Render(0x800);
    ASSERT_FALSE(backend->draws.empty()) << "the mirrored ground";
    for (const DrawRecord& r : backend->draws) {
        EXPECT_TRUE(r.clip);
        // The plane would start at -20 + 100 = 80, a height the ground never reaches, as its
        // highest point is 0.
        EXPECT_NE(r.firstY, location.waterLevel + 100.0f) << "no sky plane without a sky texture";
    }
    EXPECT_TRUE(WaterDraws().empty());
    EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE), 0u) << "clipping ends with the pass";

    Texture sky;
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
    sky.handle = device->CreateTexture(0, image, 1, 0);
    std::free(block);
    location.skyTexture = &sky;
    // A time other than 0, so that the drift shows in the texture coordinates checked below.
    gameTime = 2.0;
    backend->draws.clear();
    location.Render(0x800);
    ASSERT_FALSE(backend->draws.empty());
    const DrawRecord& plane = backend->draws.front();
    EXPECT_EQ(plane.firstY, location.waterLevel + 100.0f) << "the sky plane comes first, 100 above the water";
    EXPECT_EQ(plane.texture0, device->BackendTexture(sky.handle));
    // One cell plus 5 on either side makes 11 cells, which need 12 vertices along each edge, 144
    // in all.
    EXPECT_EQ(plane.vertexCount, 12 * 12) << "the water's cell widened by 5 cells on every side";
    EXPECT_EQ(plane.zFunc, static_cast<uint32_t>(D3DCMP_ALWAYS));
    EXPECT_FALSE(plane.clip) << "the sky lies above the clip plane's reach; clipping starts after it";
    EXPECT_TRUE(backend->draws.back().clip);
    // The first vertex: the corner of cell (-4, -4); its texture pair is the water cell's corner
    // widened by 250, over 2000, drifting with the time.
    EXPECT_EQ(plane.first.x, -250.0f);
    // The water's cell begins at 0 and cells are 50 wide, so five cells back gives 0 - 5 * 50 =
    // -250.
    EXPECT_EQ(plane.first.z, -250.0f);
    EXPECT_EQ(plane.first.colour, 0xFFFFFFFFu);
    // With the time at 2 this is -0.125 + 0.03 = -0.095, and v below is -0.125 + 0.02 = -0.105.
    // The different rates show that the two axes are not swapped.
    EXPECT_FLOAT_EQ(plane.first.u, -250.0f / 2000.0f + 0.015f * 2.0f);
    EXPECT_FLOAT_EQ(plane.first.v, -250.0f / 2000.0f + 0.01f * 2.0f);
    device->ReleaseTexture(sky.handle);
}

// The water uses the bump map when the device offers it; the stages return to plain modulation.
TEST_F(LocationRenderTest, BumpMappedWaterTurnsItsMatrixWithTime) {
    AttachDirectDraw(*device);
    DirectDrawSurface7* bump = CreateRenderTargetTexture(16, 16, true);
    ASSERT_NE(bump, nullptr);
    waterBumpTexture = bump;
    // The capability bit is set by hand, since the test device does not offer this operation. It
    // is cleared again at the end of the test.
    device->deviceDesc.textureOpCaps |= D3DTEXOPCAPS_BUMPENVMAPLUMINANCE;
    gameTime = 0.25;  // 4t = 1 radian
    location.Render(0);
    const auto waterDraws = WaterDraws();
    ASSERT_EQ(waterDraws.size(), 1u);
    EXPECT_EQ(waterDraws[0].stage0Op, D3DTOP_BUMPENVMAPLUMINANCE);
    // The angle is 4 * 0.25 = 1 radian, so the expected entry is 0.04 * 0.5403, about 0.0216.
    EXPECT_NEAR(waterDraws[0].bump00, 0.04f * std::cos(1.0f), 1e-4f);
    EXPECT_EQ(waterDraws[0].alphaTest, 0u);
    // Read from the device after the render: a bump operation left on stage 0, or a live stage 1,
    // would carry over into later draws.
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(*device, 0, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(*device, 1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    device->deviceDesc.textureOpCaps &= ~D3DTEXOPCAPS_BUMPENVMAPLUMINANCE;
    // The pointer is cleared before the surface is released, so it never refers to a released
    // surface.
    waterBumpTexture = nullptr;
    bump->Release();
    DetachDirectDraw(*device);
}

// With stencil shadows the marked pixels are darkened by one quad over the screen, after the ground
// and before the water.
TEST_F(LocationRenderTest, StencilShadowsDarkenTheMarkedPixelsOnce) {
    stencilShadows = true;
    location.Render(0);
    int masks = 0;
    for (const DrawRecord& r : backend->draws) {
        if (!r.stencil) continue;
        ++masks;
        // Direct3D compares the reference value with the stored one, in that order, so the quad
        // passes where the stencil holds at least the reference.
        EXPECT_EQ(r.stencilFunc, static_cast<uint32_t>(D3DCMP_LESSEQUAL));
        // Black with an alpha of 0x4F, which is 79 of 255 or about 31 percent.
        EXPECT_EQ(r.first.colour, 0x4F000000u);
        EXPECT_EQ(r.zFunc, static_cast<uint32_t>(D3DCMP_ALWAYS));
    }
    EXPECT_EQ(masks, 1);
    EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_STENCILENABLE), 0u);
    EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_STENCILFUNC), static_cast<uint32_t>(D3DCMP_ALWAYS));
    EXPECT_EQ(WaterDraws().size(), 1u);
}

// Without bump mapping the water is drawn untextured, also when stencil shadows leave the texture of
// the spell route drawn before it bound.
TEST_F(LocationRenderTest, PlainWaterTakesNoTextureFromTheSpellRoute) {
    stencilShadows = true;
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
    Texture route;
    route.handle = device->CreateTexture(0, image, 1, 0);
    std::free(block);
    Spell spell;
    // The spell only borrows this local texture, so the entry is taken out again before the spell
    // is destroyed.
    spell.pathTextures.frames.textures.push_back(&route);
    Actor hero;
    hero.activeSpell = &spell;
    location.hero = &hero;
    location.spellRange = 5;
    location.routeStart = {-40.0f, 0.0f, -40.0f};
    location.routeEnd = {40.0f, -100.0f, 40.0f};
    // The middle point bends nothing in plan; all three points lie above the slope, by 20, 50 and
    // 80.
    location.routePoints = {location.routeStart, {0.0f, -50.0f, 0.0f}, location.routeEnd};
    location.Render(0);
    // Both results are taken before the clean-up, and the clean-up comes before the first ASSERT.
    // A failure therefore cannot leave the location pointing at the local hero.
    const bool routeDrawn = std::any_of(backend->draws.begin(), backend->draws.end(),
                                        [&](const DrawRecord& r) { return r.texture0 == device->BackendTexture(route.handle); });
    const auto waterDraws = WaterDraws();
    location.hero = nullptr;
    location.spellRange = 0;
    location.routePoints.clear();
    spell.pathTextures.frames.textures.clear();  // the test's own texture, not the manager's
    // Without this check the last one would prove little, because no texture would have been bound
    // before the water.
    EXPECT_TRUE(routeDrawn) << "no route drawn with its texture";
    ASSERT_EQ(waterDraws.size(), 1u);
    EXPECT_EQ(waterDraws[0].texture0, 0u);
}

// Holding Shift moves the editor overlay behind every pass.
TEST_F(LocationRenderTest, ShiftMovesTheEditorOverlayAfterThePasses) {
    location.editMode = 1;
    location.camera.targetYaw = location.camera.yaw + 1.0f;  // the camera marker shows while turning
    // Gives the position of the first line list among the draws, or -1 if there is none, so that
    // the order of marker and water can be compared.
    auto markerIndex = [&]() {
        for (size_t i = 0; i < backend->draws.size(); ++i)
            if (backend->draws[i].primitive == D3DPT_LINELIST) return static_cast<int>(i);
        return -1;
    };
    auto waterIndex = [&]() {
        for (size_t i = 0; i < backend->draws.size(); ++i)
            if (backend->draws[i].vertexCount == 4 && backend->draws[i].firstY == location.waterLevel) return static_cast<int>(i);
        return -1;
    };
    location.Render(0);
    ASSERT_GE(markerIndex(), 0);
    ASSERT_GE(waterIndex(), 0);
    EXPECT_LT(markerIndex(), waterIndex()) << "in depth, before the water";

    keyboard.snapshot.SetDown(KeyShift, true);
    // Without clearing, the search would find the marker of the first render again.
    backend->draws.clear();
    location.Render(0);
    ASSERT_GE(markerIndex(), 0);
    EXPECT_GT(markerIndex(), waterIndex()) << "after everything";
    location.editMode = 0;
}

// With a fog-of-war texture the ground pass is followed by one blended draw of a quad over every
// rect it drew, a texel per cell, before anything else is drawn.
TEST_F(LocationRenderTest, FogOfWarCoversTheGroundItDrew) {
    location.Render(0);
    Texture fog;
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
    fog.handle = device->CreateTexture(0, image, 1, 0);
    std::free(block);
    const uint32_t fogId = device->BackendTexture(fog.handle);
    // Returns positions instead of records, because the test also checks what was drawn before the
    // overlay.
    auto fogDraws = [&]() {
        std::vector<size_t> out;
        for (size_t i = 0; i < backend->draws.size(); ++i)
            if (backend->draws[i].texture0 == fogId) out.push_back(i);
        return out;
    };
    EXPECT_TRUE(fogDraws().empty()) << "no fog texture: no overlay";

    location.fogMapTexture2 = &fog;
    location.fogScale[0] = 0.25f;
    location.fogScale[1] = 0.5f;
    location.rects[3]->layers[0] = nullptr;  // draws no ground: no fog over it
    backend->draws.clear();
    location.Render(0);
    const auto overlay = fogDraws();
    ASSERT_EQ(overlay.size(), 1u);
    const DrawRecord& r = backend->draws[overlay[0]];
    // The ground textures have different ids, so a draw adds at most 1 to the count.
    int groundBefore = 0;
    for (size_t i = 0; i < overlay[0]; ++i)
        for (int t = 0; t < 4; ++t) groundBefore += backend->draws[i].texture0 == device->BackendTexture(textures[t].handle);
    EXPECT_EQ(groundBefore, 3) << "after the three ground draws";
    // Guards the subtraction below, which would wrap around for an unsigned index of 0.
    ASSERT_GE(overlay[0], 1u);
    EXPECT_NE(backend->draws[overlay[0] - 1].texture0, 0u) << "right after the ground";
    // Three rects with 4 corners each. As a triangle list, the two triangles of a quad must share
    // corners through indices; unshared they would take 18 vertices.
    EXPECT_EQ(r.vertexCount, 12);
    EXPECT_EQ(r.primitive, D3DPT_TRIANGLELIST);
    EXPECT_TRUE(r.blend) << "the fog's alpha says how hidden a cell is";
    EXPECT_EQ(r.srcBlend, static_cast<uint32_t>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(r.destBlend, static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
    const TerrainRect* first = location.rects[0];
    EXPECT_EQ(r.first.x, first->positions[0].x);
    EXPECT_EQ(r.first.y, first->positions[0].y);
    EXPECT_EQ(r.first.z, first->positions[0].z);
    // White leaves the colour and alpha of the fog texture unchanged when the two are multiplied.
    EXPECT_EQ(r.first.colour, 0xFFFFFFFFu);
    EXPECT_EQ(r.first.u, 0.0f);
    EXPECT_EQ(r.first.v, 0.0f);
    location.fogMapTexture2 = nullptr;
    device->ReleaseTexture(fog.handle);
}

// In the editor the marks and zones tools show what they paint over the terrain, and the editor
// panel's switch shows the dynamic objects' quadtree.
TEST_F(LocationRenderTest, EditorShowsThePaintedZonesAndTheSwitchedOnTree) {
    location.editMode = 1;
    location.enviroPresets.presets[2].enabled = 1;
    location.enviroPresets.presets[2].displayColour = 0xFF336699u;
    // The painted value 3 is expected to show the colour of presets[2], so painted zones count
    // from one above the preset's index.
    location.rects[0]->SetQuarterZone(0, 3);
    auto zoneDraws = [&]() {
        // The preset's colour with its alpha replaced: 0xFF336699 becomes 0xAA336699, about two
        // thirds opaque.
        return CountWhere([](const DrawRecord& r) { return r.first.colour == 0xAA336699u; });
    };
    location.Render(0);
    EXPECT_EQ(zoneDraws(), 0) << "no tool: no zones";
    location.editorTool = 64;
    backend->draws.clear();
    location.Render(0);
    EXPECT_EQ(zoneDraws(), 1) << "the zones tool shows the painted quarter";
    // The tool stays selected, so it is the edit mode alone that hides the zones here.
    location.editMode = 0;
    backend->draws.clear();
    location.Render(0);
    EXPECT_EQ(zoneDraws(), 0) << "outside the editor nothing of it";

    auto treeBoxes = [&]() {
        return CountWhere([](const DrawRecord& r) {
            // The colour is tested as well, since the editor draws other line lists, such as the
            // camera marker.
            return r.primitive == D3DPT_LINELIST && (r.first.colour == 0xFF8888FFu || r.first.colour == 0xFFAA33FFu);
        });
    };
    location.editMode = 1;
    location.editorTool = 0;
    location.dynamicObjects->CollectVisible();
    backend->draws.clear();
    location.Render(0);
    EXPECT_EQ(treeBoxes(), 0);
    // The flag is the only thing changed between the two renders, so the boxes must come from it.
    location.debugDisplayFlags = Location::kShowObjectTree;
    backend->draws.clear();
    location.Render(0);
    EXPECT_GT(treeBoxes(), 0) << "switched on: the quadtree's visible leaves";
    location.debugDisplayFlags = 0;
    location.editMode = 0;
}

}  // namespace
