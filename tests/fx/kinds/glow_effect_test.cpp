// The glow on the Null backend: its keys and their written form, the texture use it shares with its
// clones, the per-pass visibility test, the occlusion fade and the draw itself.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/textures/texture_manager.h"
#include "app/texture_test_util.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/texture_ref.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_fixture.h"
#include "fx/kinds/glow_effect.h"
#include "level/level_object_manager.h"
#include "models/test_level_object.h"
#include "platform/render/render_types.h"

namespace {

class GlowTest;

// Stands across the view at z = wallZ while the fixture's wall is up.
class WallObject : public TestLevelObject {
public:
    explicit WallObject(GlowTest* test) : test(test) {}
    bool CheckVisible() override {
        SetVisibleInPass(true);
        return true;
    }
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* best, bool visibleOnly, int stateMask) override;

    GlowTest* test;
};

class GlowTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        cachedStateKey = kStateKeyTwoSided;
        // The camera at (0, 0, 100) looks down -z at the origin.
        ApplyPerspective(*d, Vec3{0, 0, 100}, Vec3{0, 0, -1}, 60, 0.75f, 1, 1000);
        location.camera.eye = {0, 0, 100};
        // A wall object across the view, found by the location's sector tree.
        auto* wallObject = new WallObject(this);
        wallObject->hasBox = true;
        wallObject->localMin = {-1000, -1000, -150};
        wallObject->localMax = {1000, 1000, 150};
        LevelObjectManager& objects = *location.levelObjects;
        objects.InitSectors(8, 8);
        objects.Register(wallObject);
        wallObject->OnTransformChanged();
        objects.root.RefreshBounds(false);
        objects.CollectVisible(false);
        ASSERT_EQ(objects.passLists[0].count, 1);
        nd.backend->trace.clear();
    }
    void TearDown() override {
        glow.reset();
        FxTest::TearDown();
    }

    // A started glow of the keys hosted by the fixture's object.
    void MakeGlow(const std::string& keys) {
        glow = std::make_unique<GlowEffect>();
        glow->owner = &host;
        ASSERT_TRUE(Load(*glow, "g.glow", keys));
        glow->Start();
    }
    // One frame's draw of the glow; the alpha drawn, 0 when nothing was drawn (a fade that ends a
    // float's rounding above 0 draws alpha 0, which shows as little).
    int Frame(double step, uint32_t colour = 0) {
        frameTime = step;
        nd.backend->trace.clear();
        glow->Render(GlowEffect::kRenderGroups, colour);
        if (nd.backend->trace.empty()) return 0;
        return static_cast<int>(Last()[0].colour >> 24);
    }
    std::vector<SharedVertex> Last() const {
        const auto& bytes = nd.backend->lastVertices;
        auto* first = reinterpret_cast<const SharedVertex*>(bytes.data());
        return std::vector<SharedVertex>(first, first + bytes.size() / sizeof(SharedVertex));
    }

    FxDrawScope scope;  // the device, the texture manager on it, the shared buffer
    NullDevice& nd = scope.nd;
    RenderDevice* d = scope.d;
    std::unique_ptr<GlowEffect> glow;
public:
    bool wall = false;
    float wallZ = 50;
    int segmentTests = 0;
};

int WallObject::RayPick(Vec3&, const Vec3& from, const Vec3& to, float* best, bool visibleOnly, int stateMask) {
    ++test->segmentTests;
    EXPECT_EQ(best, nullptr);
    EXPECT_TRUE(visibleOnly);
    EXPECT_EQ(stateMask, 1);
    return test->wall && (from.z - test->wallZ) * (to.z - test->wallZ) < 0.0f;
}

TEST_F(GlowTest, KeysAndTheirWrittenForm) {
    GlowEffect defaults;
    EXPECT_EQ(defaults.renderGroups, 16);
    EXPECT_EQ(WrittenKeys(defaults),
              (std::vector<std::string>{"    (color ffffeeaa)\n", "    (tol 12.0)\n", "    (size 0.0)\n"}));
    int vertices = 1, triangles = 2;
    defaults.CountGeometry(vertices, triangles);
    EXPECT_EQ(vertices, 5);
    EXPECT_EQ(triangles, 4);

    GlowEffect g;
    ASSERT_TRUE(Load(g, "k.glow", "(color 80FF0a00)(tol 5.25)(size 40)(addY 3)(shakeCam 9)"));
    EXPECT_EQ(g.colour, 0x80FF0A00u);
    EXPECT_EQ(g.texture, nullptr);
    EXPECT_FLOAT_EQ(g.addY, 3.0f) << "base keys still reach the base";
    ASSERT_NE(g.shake, nullptr);
    EXPECT_EQ(WrittenKeys(g), (std::vector<std::string>{"    (color 80ff0a00)\n", "    (tol 5.2)\n", "    (size 40.0)\n"}));
}

TEST_F(GlowTest, ClonesShareOneTextureUseEach) {
    data.Write("data\\fx\\spark.tga", TgaFile(4, 4, 32));
    auto prototype = std::make_unique<GlowEffect>();
    ASSERT_TRUE(Load(*prototype, "t.glow", "(txr data\\fx\\spark)(size 8)(tol 3)(color ff102030)"));
    Texture* texture = prototype->texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->handle, 0) << "loaded at once";
    EXPECT_EQ(texture->refCount, 1);

    std::unique_ptr<Effect> clone = prototype->Clone();
    auto* copy = dynamic_cast<GlowEffect*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->texture, texture);
    EXPECT_EQ(texture->refCount, 2);
    EXPECT_FLOAT_EQ(copy->size, 8.0f);
    EXPECT_FLOAT_EQ(copy->tolerance, 3.0f);
    EXPECT_EQ(copy->colour, 0xFF102030u);
    prototype.reset();
    EXPECT_EQ(texture->refCount, 1);
    clone.reset();
    EXPECT_EQ(textureManager.registry.count, 0) << "the last use frees the record";

    // A name that would leave the data folders is not asked for.
    GlowEffect far;
    ASSERT_TRUE(Load(far, "far.glow", "(txr /etc/passwd)(size 8)"));
    EXPECT_EQ(far.texture, nullptr);
    EXPECT_EQ(textureManager.registry.count, 0);
}

// One draw: the texture on stage 0, a camera-facing world matrix at the glow, one fan of four
// vertices from the flat quad, the identity world matrix again, and the alpha times the fade.
TEST_F(GlowTest, DrawsOneCameraFacingSquare) {
    data.Write("data\\fx\\halo.tga", TgaFile(8, 8, 32));
    MakeGlow("(txr data\\fx\\halo)(size 40)");
    glow->SetPosition(Vec3{3, 4, 5});
    EXPECT_EQ(Frame(0.125), 127);  // 255 x 0.5, truncated
    const int handle = glow->texture->handle;
    ASSERT_NE(handle, 0);
    char draw[128];
    std::snprintf(draw, sizeof draw, "draw type=%d fvf=0x152 vertices=4 indices=0 texture0=%d", D3DPT_TRIANGLEFAN,
                  handle);
    EXPECT_EQ(nd.backend->trace, std::vector<std::string>{draw});
    const float* w = nd.backend->lastState.world;
    const float* v = d->viewMatrix.rot.m;
    const float facing[9] = {v[0], v[3], v[6], v[1], v[4], v[7], v[2], v[5], v[8]};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(w[i], facing[i]) << i;
    EXPECT_FLOAT_EQ(w[9], 3.0f);
    EXPECT_FLOAT_EQ(w[10], 4.0f);
    EXPECT_FLOAT_EQ(w[11], 5.0f);
    EXPECT_EQ(std::memcmp(&d->worldMatrix, &identityMatrix, sizeof(Mat34)), 0);
    EXPECT_EQ(nd.backend->lastState.renderStates[D3DRENDERSTATE_CULLMODE], static_cast<uint32_t>(D3DCULL_CW));
    std::vector<SharedVertex> quad = Last();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_FLOAT_EQ(quad[0].x, -20.0f);
    EXPECT_FLOAT_EQ(quad[0].y, 20.0f);
    EXPECT_FLOAT_EQ(quad[2].x, 20.0f);
    EXPECT_FLOAT_EQ(quad[2].y, -20.0f);
    for (const SharedVertex& corner : quad) EXPECT_EQ(corner.colour, 0x7FFFEEAAu);

    // A colour override is drawn as it is while the fade is above 0.
    EXPECT_EQ(Frame(0.0, 0xFF0000FFu), 255);
    EXPECT_EQ(Last()[0].colour, 0xFF0000FFu);

    // Without a texture the square is untextured.
    MakeGlow("(size 40)");
    Frame(0.25);
    std::snprintf(draw, sizeof draw, "draw type=%d fvf=0x152 vertices=4 indices=0 texture0=0", D3DPT_TRIANGLEFAN);
    EXPECT_EQ(nd.backend->trace, std::vector<std::string>{draw});
    EXPECT_EQ(Last()[0].colour, 0xFFFFEEAAu);
}

TEST_F(GlowTest, WallsFadeItOutFastAndInSlowly) {
    MakeGlow("(size 10)(tol 12)");
    const struct {
        bool wall;
        double step;
        int alpha;
    } frames[] = {
        {false, 0.125, 127}, {false, 0.12, 249}, {false, 0.125, 255},  // full after 0.25 s, not before
        {true, 0.03, 76},    {true, 0.03, 0},                           // from 0.6 at 10 a second
        {true, 0.03, 0},     {false, 0.125, 127},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        wall = frames[i].wall;
        EXPECT_EQ(Frame(frames[i].step), frames[i].alpha) << "frame " << i;
    }

    // The segment ends tol short of the glow: a wall nearer than that does not hide it.
    wall = true;
    wallZ = 8;
    EXPECT_EQ(Frame(0.125), 255);
    wallZ = 20;
    EXPECT_EQ(Frame(0.03), 76);
}

TEST_F(GlowTest, HiddenWithoutARunningOwnerInALocation) {
    MakeGlow("(size 10)");
    glow->Stop();
    Frame(0.5);
    EXPECT_TRUE(nd.backend->trace.empty()) << "stopped";
    glow->Start();
    glow->owner = nullptr;
    Frame(0.5);
    EXPECT_TRUE(nd.backend->trace.empty()) << "no owner";
    FxHost nowhere;
    glow->owner = &nowhere;
    Frame(0.5);
    EXPECT_TRUE(nd.backend->trace.empty()) << "an owner in no location";
    EXPECT_EQ(segmentTests, 0);

    // With the eye on the glow nothing stands between, and nothing is tested.
    glow->owner = &host;
    glow->SetPosition(location.camera.eye);
    wall = true;
    wallZ = 100;
    EXPECT_EQ(Frame(0.25), 255);
    EXPECT_EQ(segmentTests, 0);
    EXPECT_TRUE(glow->Update()) << "a glow never finishes by itself";
}

// Running, a glow never finishes by itself; stopped, it fades out as a hidden one does and then
// finishes, so that its host lets it go. One never started waits for its start; one started again
// runs on.
TEST_F(GlowTest, AStoppedGlowFadesOutAndThenFinishes) {
    glow = std::make_unique<GlowEffect>();
    frameTime = 0.03;
    EXPECT_TRUE(glow->Update()) << "never started";
    glow->Stop();
    EXPECT_TRUE(glow->Update()) << "stopped before any start";

    MakeGlow("(size 10)");
    EXPECT_EQ(Frame(0.25), 255);
    EXPECT_TRUE(glow->Update());
    glow->Stop();
    frameTime = 0.03;
    EXPECT_TRUE(glow->Update()) << "still fading out";
    frameTime = 0.05;
    EXPECT_FALSE(glow->Update()) << "a stopped glow that shows nothing more answers as running";
    glow->Start();
    EXPECT_TRUE(glow->Update()) << "started again";
}

TEST_F(GlowTest, VisibilityPerPass) {
    MakeGlow("(size 10)");
    Frame(0.25);
    ASSERT_FLOAT_EQ(glow->fadeInPass[0], 1.0f);

    host.SetVisibleInPass(true);
    EXPECT_TRUE(glow->IsVisibleThisFrame());
    EXPECT_FLOAT_EQ(glow->fadeInPass[0], 1.0f);

    glow->SetPosition(Vec3{0, 0, 300});  // behind the camera
    EXPECT_FALSE(glow->IsVisibleThisFrame());
    EXPECT_EQ(glow->fadeInPass[0], 0.0f) << "out of view restarts the fade";

    // The reflection pass keeps its own state; the owner is not visible there.
    glow->SetPosition(Vec3{0, 0, 0});
    Frame(0.25);
    renderState[0] = 1;
    Frame(0.1);
    EXPECT_FALSE(glow->IsVisibleThisFrame());
    EXPECT_EQ(glow->fadeInPass[1], 0.0f);
    EXPECT_FLOAT_EQ(glow->fadeInPass[0], 1.0f);
    renderState[0] = 0;
    glow->SetVisibleThisFrame(1);
    EXPECT_FLOAT_EQ(glow->fadeInPass[0], 1.0f);
    glow->SetVisibleThisFrame(0);
    EXPECT_EQ(glow->visibleInPass[0], 0);
    EXPECT_EQ(glow->fadeInPass[0], 0.0f);
}

}  // namespace
