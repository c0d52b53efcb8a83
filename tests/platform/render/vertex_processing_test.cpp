// A driver without hardware transform and lighting (level 1) gets its draws transformed, lit, fogged
// and clipped by the device; the Null backend shows what reaches it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render_test_util.h"

namespace {

// The shared vertex format: position, normal, diffuse colour, one pair of texture coordinates.
struct InVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
constexpr uint32_t kInFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// What the backend receives: XYZRHW, diffuse, specular, one pair.
struct OutVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
constexpr uint32_t kOutFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class VertexProcessingTest : public ::testing::Test {
protected:
    void SetUp() override {
        NullBackendConfig config = DefaultNullBackendConfig();
        const std::vector<DisplayMode> modes = {{800, 600, 32}};
        config.caps.drivers = {{"soft", 0, true, modes}, {"hard", 1, true, modes}, {"tnl", 2, true, modes}};
        auto owned = std::make_unique<NullBackend>(config);
        backend = owned.get();
        device = std::make_unique<RenderDevice>(std::move(owned));
        ASSERT_TRUE(device->Init());
        UseLevel(1);
        Look();
    }
    void UseLevel(int level) {
        for (RenderDriver* driver = device->drivers; driver; driver = driver->next)
            if (driver->level == level) {
                ASSERT_EQ(device->SetVideoMode(nullptr, driver, 0, 1), 0);
            }
        ASSERT_EQ(device->driver->level, level);
    }
    // A camera at z = 10 looking down -z, 60 degrees across.
    void Look() { ApplyPerspective(*device, Vec3{0, 0, 10}, Vec3{0, 0, -1}, 60, 0.75f, 1, 100); }

    // Draws the vertices (indices 0 .. n - 1 unless given) and returns what reached the backend.
    std::vector<OutVertex> Draw(int type, const std::vector<InVertex>& vertices, std::vector<uint16_t> indices = {}) {
        if (indices.empty())
            for (size_t i = 0; i < vertices.size(); ++i) indices.push_back(static_cast<uint16_t>(i));
        backend->trace.clear();
        backend->lastVertices.clear();
        EXPECT_TRUE(device->DrawKeptIndexedPrimitive(type, kInFormat, vertices.data(),
                                                     static_cast<int>(vertices.size()), indices.data(),
                                                     static_cast<int>(indices.size()), DrawCall{}));
        std::vector<OutVertex> out(backend->lastVertices.size() / sizeof(OutVertex));
        if (!out.empty()) std::memcpy(out.data(), backend->lastVertices.data(), out.size() * sizeof(OutVertex));
        return out;
    }
    // The one point a point list of one vertex becomes.
    OutVertex Point(const InVertex& v) {
        const std::vector<OutVertex> out = Draw(D3DPT_POINTLIST, {v});
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? OutVertex{} : out[0];
    }

    NullBackend* backend = nullptr;
    std::unique_ptr<RenderDevice> device;
};

// Each vertex lands where the device's own mapping puts the point on the screen, with Direct3D's
// depth and 1 / w; colours and texture coordinates pass through unlit. The other levels get the
// draw as it was.
TEST_F(VertexProcessingTest, PositionsAreTheDevicesMappingAndTheRestPassesThrough) {
    const std::vector<InVertex> triangle = {{-1, 0, 0, 0, 0, 1, 0x80FF0000u, 0.25f, 0.5f},
                                            {1, 0, -5, 0, 0, 1, 0xFF00FF00u, 1, 0},
                                            {0, 2, 2, 0, 0, 1, 0x400000FFu, 0, 1}};
    const std::vector<OutVertex> out = Draw(D3DPT_TRIANGLELIST, triangle);
    ASSERT_EQ(backend->trace.size(), 1u);
    char expected[96];
    std::snprintf(expected, sizeof expected, "draw type=4 fvf=0x%x vertices=3 indices=0 texture0=0", kOutFormat);
    EXPECT_EQ(backend->trace[0], expected);
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const InVertex& in = triangle[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        float x = 0, y = 0;
        ToScreen(*device, Vec3{in.x, in.y, in.z}, &x, &y);
        const float w = -Project(*device, Vec3{in.x, in.y, in.z}).z;
        const float f = device->farPlane;
        EXPECT_NEAR(out[i].x, x, 1e-3f);
        EXPECT_NEAR(out[i].y, y, 1e-3f);
        EXPECT_NEAR(out[i].rhw, 1.0f / w, 1e-6f);
        EXPECT_NEAR(out[i].z, (w + f) / ((f + 1) * w), 1e-5f);
        EXPECT_EQ(out[i].diffuse, in.diffuse);
        EXPECT_EQ(out[i].specular, 0xFF000000u);  // no specular; the fog factor says no fog
        EXPECT_EQ(out[i].u, in.u);
        EXPECT_EQ(out[i].v, in.v);
    }
    EXPECT_EQ(backend->lastRenderStates[D3DRENDERSTATE_LIGHTING], 0u);

    for (int level : {2, 0}) {
        UseLevel(level);
        Look();
        Draw(D3DPT_TRIANGLELIST, triangle);
        std::snprintf(expected, sizeof expected, "draw type=4 fvf=0x%x vertices=3 indices=3 texture0=0", kInFormat);
        EXPECT_EQ(backend->trace.back(), expected) << level;
    }
}

// Direct3D's lighting of one vertex at the origin, its normal up, the camera on the +z axis.
TEST_F(VertexProcessingTest, LightingFollowsDirect3D) {
    struct Case {
        const char* name;
        Light light;
        uint32_t states[3][2];  // extra render states (0 ends)
        uint32_t vertexColour;
        uint32_t diffuse;   // expected ARGB
        uint32_t specular;  // expected RGB (the alpha is the fog's)
    };
    auto directional = [](Vec3 direction) {
        Light l{};
        l.type = D3DLIGHT_DIRECTIONAL;
        l.diffuse = {1, 1, 1, 1};
        l.specular = {1, 1, 1, 1};
        l.direction = direction;
        return l;
    };
    auto point = [](float range, int type = D3DLIGHT_POINT, Vec3 direction = {0, -1, 0}) {
        Light l{};
        l.type = type;
        l.diffuse = {1, 1, 1, 1};
        l.ambient = {0.2f, 0.2f, 0.2f, 1};
        l.position = {0, 2, 0};
        l.direction = direction;
        l.range = range;
        l.attenuation1 = 1;  // 1 / distance: a half at 2
        l.theta = 0.5f;
        l.phi = 1.0f;
        l.falloff = 1;
        return l;
    };
    // Material: diffuse (0.5, 0.25, 1, 0.5), ambient 0.4, specular 1, power 1; global ambient 0.25.
    // The ambient part alone: 0.4 x 0.25 = 0.1 (26); the point light at a half adds 0.4 x 0.5 x 0.2
    // of its ambient and a half of the diffuse; the highlight halfway between up and the viewer
    // (N.H = 0.707).
    const Case cases[] = {
        {"from above", directional({0, -1, 0}), {}, 0, 0x809959FFu, 0},
        {"from the side", directional({-1, 0, 0}), {}, 0, 0x801A1A1Au, 0},
        {"point, a half at 2", point(5), {}, 0, 0x806444A3u, 0},
        {"point out of range", point(1.5f), {}, 0, 0x801A1A1Au, 0},
        {"spot straight down", point(5, D3DLIGHT_SPOT), {}, 0, 0x806444A3u, 0},
        {"spot turned away", point(5, D3DLIGHT_SPOT, {1, 0, 0}), {}, 0, 0x801A1A1Au, 0},
        {"vertex colour as diffuse", directional({0, -1, 0}), {{D3DRENDERSTATE_COLORVERTEX, 1}}, 0xFF00FF00u,
         0xFF1AFF1Au, 0},
        {"specular highlight", directional({0, -1, 0}), {{D3DRENDERSTATE_SPECULARENABLE, 1}}, 0, 0x809959FFu, 0xB4B4B4u},
    };
    Material m{};
    m.diffuse = {0.5f, 0.25f, 1.0f, 0.5f};
    m.ambient = {0.4f, 0.4f, 0.4f, 1};
    m.specular = {1, 1, 1, 1};
    m.power = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
        device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00404040u);
        device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, 0);
        device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
        device->SetRenderState(D3DRENDERSTATE_LOCALVIEWER, 0);
        for (const auto& state : c.states)
            if (state[0]) device->SetRenderState(state[0], state[1]);
        device->SetMaterial(m);
        device->SetLight(0, c.light);
        device->LightEnable(0, true);
        const OutVertex out = Point({0, 0, 0, 0, 1, 0, c.vertexColour, 0, 0});
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(Channel(out.diffuse, shift), Channel(c.diffuse, shift), 1) << std::hex << out.diffuse;
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(Channel(out.specular, shift), Channel(c.specular, shift), 1) << std::hex << out.specular;
    }
}

// The fog factor goes into the specular alpha: the table mode by depth, the vertex mode by depth or,
// with range fog, by distance; without a mode the vertex's own.
TEST_F(VertexProcessingTest, FogFactorIsTheSpecularAlpha) {
    struct Case {
        uint32_t table, vertex, range;
        float x;
        int alpha;
    } cases[] = {
        {D3DFOG_NONE, D3DFOG_LINEAR, 0, 0, 153},  // depth 9 from the film: (15 - 9) / (15 - 5)
        {D3DFOG_NONE, D3DFOG_LINEAR, 1, 2, 147},  // distance sqrt(85)
        {D3DFOG_LINEAR, D3DFOG_NONE, 1, 2, 153},  // the table by depth
        {D3DFOG_NONE, D3DFOG_EXP, 0, 0, 178},     // exp(-0.04 x 9)
        {D3DFOG_NONE, D3DFOG_NONE, 0, 0, 255},
    };
    device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_FOGSTART, Bits(5));
    device->SetRenderState(D3DRENDERSTATE_FOGEND, Bits(15));
    device->SetRenderState(D3DRENDERSTATE_FOGDENSITY, Bits(0.04f));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + " " + std::to_string(c.vertex) + " " + std::to_string(c.range));
        device->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, c.table);
        device->SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, c.vertex);
        device->SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, c.range);
        const OutVertex out = Point({c.x, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0});
        EXPECT_NEAR(Channel(out.specular, 24), c.alpha, 1);
        // The backend fogs by that alpha alone.
        EXPECT_EQ(backend->lastRenderStates[D3DRENDERSTATE_FOGTABLEMODE], D3DFOG_NONE);
        EXPECT_EQ(backend->lastRenderStates[D3DRENDERSTATE_FOGVERTEXMODE], D3DFOG_NONE);
        EXPECT_EQ(backend->lastRenderStates[D3DRENDERSTATE_FOGENABLE], 1u);
    }
}

// Twice the signed area of a screen triangle (y down).
float Area(const OutVertex& a, const OutVertex& b, const OutVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Clipping: what lies outside the view or an enabled clip plane is cut away, a cut keeps the colours
// between its ends, and every triangle keeps its winding.
TEST_F(VertexProcessingTest, ClippingCutsAtTheViewAndThePlanesAndKeepsTheWinding) {
    // Behind the camera: nothing reaches the backend.
    EXPECT_TRUE(Draw(D3DPT_TRIANGLELIST, {{-1, 0, 20, 0, 0, 1, 0, 0, 0}, {1, 0, 20, 0, 0, 1, 0, 0, 0},
                                          {0, 1, 20, 0, 0, 1, 0, 0, 0}})
                    .empty());
    EXPECT_TRUE(backend->trace.empty());

    // Across the left edge: a quadrangle, as two triangles, nowhere left of the screen; the new
    // corners' red lies between the ends'.
    std::vector<OutVertex> out = Draw(D3DPT_TRIANGLELIST, {{-100, 0, 0, 0, 0, 1, 0xFF000000u, 0, 0},
                                                           {1, -1, 0, 0, 0, 1, 0xFFFF0000u, 0, 0},
                                                           {1, 1, 0, 0, 0, 1, 0xFFFF0000u, 0, 0}});
    ASSERT_EQ(out.size(), 6u);
    for (const OutVertex& v : out) {
        EXPECT_GE(v.x, -1e-3f);
        if (v.x < 1.0f) {
            EXPECT_TRUE(Channel(v.diffuse, 16) > 0 && Channel(v.diffuse, 16) < 255) << v.diffuse;
        }
    }

    // Across the near plane: every corner in front, with a depth of 0 .. 1.
    out = Draw(D3DPT_TRIANGLELIST,
               {{-1, 0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 30, 0, 0, 1, 0, 0, 0}});
    ASSERT_GE(out.size(), 3u);
    for (const OutVertex& v : out) {
        EXPECT_GT(v.rhw, 0.0f);
        EXPECT_GE(v.z, -1e-5f);
        EXPECT_LE(v.z, 1.0f);
    }

    // A clip plane keeping y >= 0: nothing below the screen's middle row.
    const float plane[4] = {0, 1, 0, 0};
    device->SetClipPlane(0, plane);
    device->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 1);
    out = Draw(D3DPT_TRIANGLELIST,
               {{-1, -1, 0, 0, 0, 1, 0, 0, 0}, {1, -1, 0, 0, 0, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 1, 0, 0, 0}});
    ASSERT_EQ(out.size(), 3u);
    for (const OutVertex& v : out) EXPECT_LE(v.y, 300.0f + 1e-3f);
    EXPECT_EQ(backend->lastRenderStates[D3DRENDERSTATE_CLIPPLANEENABLE], 0u);
    device->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);

    // A strip, a fan and a list of the same winding stay wound alike; a strip half out of view too.
    const std::vector<InVertex> strip = {{-1, -1, 0, 0, 0, 1, 0, 0, 0}, {-1, 1, 0, 0, 0, 1, 0, 0, 0},
                                         {1, -1, 0, 0, 0, 1, 0, 0, 0},  {1, 1, 0, 0, 0, 1, 0, 0, 0},
                                         {50, -1, 0, 0, 0, 1, 0, 0, 0}, {50, 1, 0, 0, 0, 1, 0, 0, 0}};
    out = Draw(D3DPT_TRIANGLESTRIP, strip);
    ASSERT_GE(out.size(), 12u);
    const bool clockwise = Area(out[0], out[1], out[2]) > 0;
    for (size_t i = 0; i + 2 < out.size(); i += 3) EXPECT_EQ(Area(out[i], out[i + 1], out[i + 2]) > 0, clockwise) << i;
    out = Draw(D3DPT_TRIANGLEFAN, {strip[0], strip[1], strip[3], strip[2]});
    ASSERT_EQ(out.size(), 6u);
    for (size_t i = 0; i < 6; i += 3) EXPECT_EQ(Area(out[i], out[i + 1], out[i + 2]) > 0, clockwise) << i;
}

// Flat shading: every corner of a triangle, cut or not, has the colour of the vertex that leads it.
TEST_F(VertexProcessingTest, FlatShadingGivesEachTriangleItsLeadingColour) {
    device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    const std::vector<InVertex> strip = {{-100, -1, 0, 0, 0, 1, 0xFFFF0000u, 0, 0}, {-1, 1, 0, 0, 0, 1, 0xFF00FF00u, 0, 0},
                                         {1, -1, 0, 0, 0, 1, 0xFF0000FFu, 0, 0},    {1, 1, 0, 0, 0, 1, 0xFFFFFF00u, 0, 0}};
    const std::vector<OutVertex> out = Draw(D3DPT_TRIANGLESTRIP, strip);
    ASSERT_GE(out.size(), 6u);
    // The first triangle is cut at the left edge; the second (1, 2, 3) is whole and led by vertex 1.
    for (size_t i = 0; i + 3 < out.size(); ++i) EXPECT_EQ(out[i].diffuse, 0xFFFF0000u) << i;
    for (size_t i = out.size() - 3; i < out.size(); ++i) EXPECT_EQ(out[i].diffuse, 0xFF00FF00u) << i;
}

}  // namespace
