// The rectangle: its keys and the growth mode they leave, the colour phases, growth, pulse, the
// frames its clones start on, the four placements on the Null backend's trace, and the modifiers.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "foundation/math/vector.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_fixture.h"
#include "fx/kinds/rect_effect.h"
#include "platform/render/render_types.h"
#include "support/terrain_shape.h"

namespace {

// Runs rectangles the way the game's instances run, as clones of a prototype loaded from keys, and
// checks their state after timed updates and their geometry on the Null backend. A test calls
// Make, then Start if the colour phases are to run, then Step to advance the clock and Draw to
// capture one draw. Drawing, spinning and modifiers work without a Start. The frame counter, the
// camera source, the game clock and the cached render state are globals shared with the code under
// test, so the fixture or the test sets them before relying on them.
class RectTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        // The counter is static and decides which frame a clone starts on, so clones made by an
        // earlier test would shift the frames expected here.
        RectEffect::cloneCounter = 0;
    }
    void TearDown() override {
        // The clone and its prototype give back their textures here, while the draw scope's device
        // still exists and before the base fixture is taken down.
        rect.reset();
        prototype.reset();
        cameraEyeSource = nullptr;
        gameTime = 0.0;
        FxTest::TearDown();
    }

    // A clone of a prototype loaded from the keys, hosted by the fixture's object, as instances
    // run them.
    RectEffect& Make(const std::string& keys) {
        prototype = std::make_unique<RectEffect>();
        EXPECT_TRUE(Load(*prototype, "r.rect", keys));
        // Clone returns an owning pointer to the base class, so ownership is released and taken
        // over under the real type. Each call destroys the previous clone and prototype: a
        // reference returned by an earlier Make must not be used after the next one.
        rect.reset(static_cast<RectEffect*>(prototype->Clone().release()));
        rect->owner = &host;
        return *rect;
    }
    bool Step(double seconds) {
        frameTime = seconds;
        return rect->Update();
    }
    // One draw of the rectangle: the trace's lines and the vertices of the last draw.
    std::vector<SharedVertex> Draw() {
        draw.nd.backend->trace.clear();
        rect->Render(RectEffect::kRenderGroups, 0);
        const auto& bytes = draw.nd.backend->lastVertices;
        // The backend keeps the vertices of its last draw, so when nothing was drawn they belong
        // to an earlier one. The empty trace is the only sign of that, and an empty result stands
        // for it.
        if (draw.nd.backend->trace.empty()) return {};
        auto* first = reinterpret_cast<const SharedVertex*>(bytes.data());
        return std::vector<SharedVertex>(first, first + bytes.size() / sizeof(SharedVertex));
    }
    static std::string DrawLine(int vertices, int indices, int texture = 0) {
        char line[96];
        // Four vertices without indices are how a camera-facing billboard is drawn, as a fan. The
        // other placements send an indexed triangle list, so the line also tells which way was
        // taken.
        std::snprintf(line, sizeof line, "draw type=%d fvf=0x152 vertices=%d indices=%d texture0=%d",
                      vertices == 4 && indices == 0 ? D3DPT_TRIANGLEFAN : D3DPT_TRIANGLELIST, vertices, indices,
                      texture);
        return line;
    }

    FxDrawScope draw;
    std::unique_ptr<RectEffect> prototype;
    std::unique_ptr<RectEffect> rect;
};

TEST_F(RectTest, KeysAndTheGrowthModeTheyLeave) {
    RectEffect& r = Make(
        "(immortal 1)(fitToTrn 2 -3)(pulseAlpha 0.2 0.9 3)(transparent 0)(maxYDelta 4)(placeOnGround 1)"
        "(billboard 1)(verticalBillboard 1)(twosided 1)(rotate 2)(width 5)(height 6)(life 7)");
    EXPECT_EQ(r.immortalHold, 1);
    EXPECT_EQ(r.immortal, 0) << "RECT's own flag; the base's stays 0";
    EXPECT_EQ(r.fitToTerrain, 1);
    EXPECT_EQ(r.fitToTrn, 0);
    EXPECT_FLOAT_EQ(r.terrainOffset, 2.0f);
    EXPECT_FLOAT_EQ(r.floorLift, -3.0f);
    EXPECT_EQ(r.pulse, 1);
    EXPECT_FLOAT_EQ(r.pulseMin, 0.2f);
    EXPECT_FLOAT_EQ(r.pulseMax, 0.9f);
    EXPECT_FLOAT_EQ(r.pulseSpeed, 3.0f);
    EXPECT_EQ(r.renderGroups, 2);
    EXPECT_FLOAT_EQ(r.heightSpreadLimit, 4.0f);
    EXPECT_EQ(r.placeOnGround + r.billboard + r.verticalBillboard + r.twosided, 4);
    EXPECT_FLOAT_EQ(r.spin, 2.0f);
    EXPECT_FLOAT_EQ(r.life, 7.0f) << "copied from the prototype";
    EXPECT_EQ(RectEffect().renderGroups, 8);

    // Optional values are read only while words follow; a list stops them (and is a speed of 0).
    const struct {
        const char* keys;
        float min, max, speed, offset, lift;
    } forms[] = {
        {"(pulseAlpha)(fitToTrn)", 0, 0, 0, 0, 0},
        {"(pulseAlpha 0.4)(fitToTrn 3)", 0.4f, 0, 0, 3, 0},
        {"(pulseAlpha 0.4 0.8 [x])(fitToTrn [1] 2)", 0.4f, 0.8f, 0, 0, 0},
        {"(pulseAlpha [0.4] 5)", 0, 0, 0, 0, 0},
    };
    // Reading stops at the first list: in (fitToTrn [1] 2) the list leaves the offset at 0 and the
    // 2 after it is never taken as the lift. The key still switches its feature on, even with no
    // values at all.
    for (const auto& f : forms) {
        RectEffect& k = Make(f.keys);
        EXPECT_EQ(k.pulse, 1) << f.keys;
        EXPECT_FLOAT_EQ(k.pulseMin, f.min) << f.keys;
        EXPECT_FLOAT_EQ(k.pulseMax, f.max) << f.keys;
        EXPECT_FLOAT_EQ(k.pulseSpeed, f.speed) << f.keys;
        EXPECT_FLOAT_EQ(k.terrainOffset, f.offset) << f.keys;
        EXPECT_FLOAT_EQ(k.floorLift, f.lift) << f.keys;
    }

    // The mode follows the sizes when any other key is read, so size keys given last leave it.
    const struct {
        const char* keys;
        int mode;
        float size;
    } growth[] = {
        {"(startSize 1)(endSize 3)(color 0 0)", RectEffect::kGrowing, 3},
        {"(startSize 3)(endSize 1)(addY 0)", RectEffect::kShrinking, 1},
        {"(startSize 3)(endSize 1)(unknown)", RectEffect::kShrinking, 1},
        {"(color 0 0)(startSize 1)(endSize 3)", RectEffect::kNoGrowth, 3},
        {"(startSize 1)(endSize 3)(time DAY)(endSize 1)(startSize 2)(life 2)", RectEffect::kGrowing, 2},
        {"(startSize 1)(endSize 3)(time DAY)(endSize 1)(size 5)(twosided 0)", RectEffect::kGrowing, 5},
    };
    // Each size key also writes size, so the last one given wins. The mode is chosen at the first
    // other key that finds the sizes different, even an unknown one, and then stays: in the fifth
    // case time DAY sees 1 and 3 and picks growing, and life, which later sees 2 and 1, does not
    // change it.
    for (const auto& g : growth) {
        RectEffect& k = Make(g.keys);
        EXPECT_EQ(k.growthMode, g.mode) << g.keys;
        EXPECT_FLOAT_EQ(k.size, g.size) << g.keys;
    }
}

// Fade-in 1 s, hold 2 s, fade-out 1 s, in half-second steps; the hold keeps the last colour the
// fade-in computed.
TEST_F(RectTest, ColourPhasesRunOnceStartedAndEnd) {
    RectEffect& r = Make("(life 4)(startTime 1)(endTime 1)(color 00000000 ffffffff)");
    EXPECT_FALSE(Step(0.5)) << "a clone not started has ended";
    EXPECT_FALSE(Step(0.5)) << "and stays so";
    r.Start();
    const struct {
        bool running;
        int phase;
        uint32_t colour;
    } steps[] = {
        {true, 0, 0x7F7F7F7Fu}, {true, 1, 0x7F7F7F7Fu}, {true, 1, 0x7F7F7F7Fu}, {true, 1, 0x7F7F7F7Fu},
        {true, 1, 0x7F7F7F7Fu}, {true, 2, 0xFFFFFFFFu}, {true, 2, 0x7F7F7F7Fu}, {false, 3, 0x00000000u},
        {true, 0, 0x00000000u},  // still started: it runs again
    };
    // A phase ends on the step that reaches its length. At 1 s the fade-in gives way before
    // computing a colour, so the half-way 0x7F stays through the hold. The fade-out runs from the
    // end colour back to the start colour: full at 3 s, half at 3.5 s and the start colour at 4 s,
    // where the update answers false.
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(Step(0.5), steps[i].running) << i;
        EXPECT_EQ(r.phases.phase, steps[i].phase) << i;
        EXPECT_EQ(r.colour, steps[i].colour) << i;
    }

    // Stopped in the fade-in, it fades in, holds and out, then stays ended.
    r.Stop();
    // The ninth step above only put the phases back to their beginning, so this run is as long as
    // the first: seven updates answer true and the eighth ends it. With the effect no longer
    // started, the end does not lead to another round.
    int updates = 0;
    while (Step(0.5)) ASSERT_LT(++updates, 20);
    EXPECT_EQ(updates, 7);
    EXPECT_FALSE(Step(0.5));
    EXPECT_EQ(r.phases.phase, ColourPhases::kEnded);

    // An end time of 0: the fade-out has no ratio and packs transparent for its one update.
    RectEffect& sharp = Make("(life 1)(color ffffffff ff00ff00)");
    sharp.Start();
    EXPECT_TRUE(Step(0.6));
    EXPECT_EQ(sharp.colour, 0xFFFFFFFFu) << "no fade-in: the hold keeps the start colour";
    EXPECT_TRUE(Step(1.0));
    EXPECT_EQ(sharp.phases.phase, ColourPhases::kFadeOut);
    EXPECT_EQ(sharp.colour, 0u);
    EXPECT_FALSE(Step(0.1));
}

TEST_F(RectTest, ImmortalHoldsUntilStopped) {
    RectEffect& r = Make("(immortal 1)(life 1)(endTime 2)(color ff0000ff 000000ff)");
    r.Start();
    EXPECT_EQ(r.colour, 0x000000FFu) << "the end colour at once";
    // Ten seconds against a life of 1: the hold ignores the life while immortalHold is set.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Step(1.0));
    EXPECT_EQ(r.phases.phase, ColourPhases::kHold);
    EXPECT_EQ(r.colour, 0x000000FFu);
    r.Stop();
    EXPECT_EQ(r.immortalHold, 0);
    // Stop clears the flag and the fade-out follows without finishing any hold. One second of its
    // two is half way from alpha 0 to 0xFF, 0x7F, and the next completes it at the start colour.
    EXPECT_TRUE(Step(1.0));
    EXPECT_EQ(r.colour, 0x7F0000FFu);
    EXPECT_FALSE(Step(1.0));
    EXPECT_EQ(r.colour, 0xFF0000FFu);
}

TEST_F(RectTest, GrowthAndItsEnd) {
    RectEffect& r = Make("(startSize 1)(endSize 3)(life 2)(color ff000000 ffffffff)");
    r.Start();
    EXPECT_FLOAT_EQ(r.size, 3.0f) << "the last size key until the first update";
    const struct {
        double step;
        float size;
        int mode;
    } steps[] = {{0.25, 1.25f, 1}, {0.75, 2.0f, 1}, {1.0, 3.0f, 1}, {0.1, 3.0f, 0}, {1.0, 3.0f, 0}};
    // The size follows the time over the whole life: 1 + 2 x 0.25 / 2 = 1.25, then 2 at one
    // second. At exactly 2 s it is 3 and still counts as growing; only the step past the life ends
    // the mode and pins the size to the end.
    for (const auto& s : steps) {
        Step(s.step);
        EXPECT_FLOAT_EQ(r.size, s.size) << r.growthTimer;
        EXPECT_EQ(r.growthMode, s.mode) << r.growthTimer;
    }

    // No life: nowhere to grow but the end, at the first update (no 0 / 0).
    RectEffect& at = Make("(startSize 4)(endSize 2)(color 0 0)");
    ASSERT_EQ(at.growthMode, RectEffect::kShrinking);
    at.Start();
    // A step of 0 with a life of 0 is the worst case, since the share of life passed would be 0 /
    // 0 and the size not a number.
    frameTime = 0.0;
    at.Update();
    EXPECT_EQ(at.growthMode, RectEffect::kNoGrowth);
    EXPECT_FLOAT_EQ(at.size, 2.0f);
}

TEST_F(RectTest, PulseFollowsTheGameClock) {
    RectEffect& r = Make("(life 100)(color ff336699 ff336699)(pulseAlpha 0.2 1 3.14159265)");
    r.Start();
    Step(0.01);  // into the hold
    const struct {
        double time;
        uint32_t alpha;
    } at[] = {{0.0, 51}, {0.5, 255}, {0.25, 180}, {1.9, 79}};
    // The alpha is the absolute sine of game time x speed, with the minimum as a floor and not as
    // an offset. At 0.25 s the sine is 0.707, so 180; at 1.9 s it is -0.309, so 79; at 0 s it is 0
    // and the floor of 0.2 gives 51. The times also run backwards, which an alpha built up from
    // frame steps could not follow.
    for (const auto& a : at) {
        gameTime = a.time;
        Step(0.01);
        EXPECT_NEAR(static_cast<double>(r.colour >> 24), a.alpha, 1.0) << a.time;
        EXPECT_EQ(r.colour & 0xFFFFFFu, 0x336699u);
    }
}

TEST_F(RectTest, ClonesShareAFrameCounter) {
    Make("(txr data\\fx\\r%d [2])");
    std::vector<int> firstFrames;
    // The clone lives only to the end of this statement, so its frame number is copied out and its
    // texture uses are given back at once. The counter steps before it is used and wraps after the
    // last of the three frames.
    for (int i = 0; i < 4; ++i) firstFrames.push_back(static_cast<RectEffect&>(*prototype->Clone()).frameIndex);
    EXPECT_EQ(firstFrames, (std::vector<int>{2, 0, 1, 2})) << "after the clone Make took (frame 1)";
    EXPECT_EQ(rect->frames.textures[0]->refCount, 2) << "the prototype and the clone kept; the rest gave theirs back";

    // With an interval the clones start at 0 and step; the counter is left alone.
    RectEffect& stepping = Make("(txr data\\fx\\r%d [2] 0.1)");
    EXPECT_EQ(stepping.frameIndex, 0);
    stepping.Start();
    const int expected[] = {0, 1, 1, 2, 2, 0};
    // Steps of 0.05 s against an interval of 0.1 s: the frame changes on every second update, and
    // the sixth wraps from the last frame to the first.
    for (int frame : expected) {
        Step(0.05);
        EXPECT_EQ(stepping.frameIndex, frame);
    }
    // Five clones without an interval have moved the counter 1, 2, 0, 1, 2. The stepping clone,
    // made after them, did not touch it.
    EXPECT_EQ(RectEffect::cloneCounter, 2);
}

TEST_F(RectTest, FlatQuadTurnsAndKeepsItsStates) {
    data.Write("data\\fx\\t.tga", TgaFile(4, 4, 32));
    RectEffect& r = Make("(size 10)(txr data\\fx\\t)(color ff102030 ff102030 1)(life 5)");
    r.SetPosition(Vec3{1, 2, 3});
    r.Start();
    Step(0.1);
    draw.d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // The cached key has to agree with the device's culling set on the line before. If the two
    // differed, a state change could be judged unnecessary and the checks after the draw would
    // mean nothing.
    cachedStateKey = kStateKeyTwoSided;
    std::vector<SharedVertex> quad = Draw();
    const int texture = r.frames.textures[0]->handle;
    EXPECT_EQ(draw.nd.backend->trace, std::vector<std::string>{DrawLine(4, 6, texture)});
    ASSERT_EQ(quad.size(), 4u);
    const float corners[4][3] = {{-9, 2, -7}, {-9, 2, 13}, {11, 2, 13}, {11, 2, -7}};  // 20 x 20 round (1, 3)
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(quad[i].y, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(quad[i].z, corners[i][2]) << i;
        EXPECT_EQ(quad[i].u, uv[i][0]);
        EXPECT_EQ(quad[i].v, uv[i][1]);
        EXPECT_EQ(quad[i].colour, 0xFF102030u);
    }
    EXPECT_EQ(draw.nd.backend->lastIndices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // One-sided and additive while drawing; culling off and normal blending after.
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_CULLMODE], static_cast<uint32_t>(D3DCULL_CW));
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_ONE);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_CULLMODE), static_cast<uint32_t>(D3DCULL_NONE));
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(cachedStateKey, MakeStateKey(false, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true));

    // Spinning a quarter turn a second from a random whole degree; the corners turn with it.
    RectEffect& spun = Make("(width 4)(height 2)(rotate 1)(twosided 1)");
    EXPECT_EQ(spun.angle, std::floor(spun.angle));
    const float start = spun.angle;
    // The effect was never started, yet it turns: the spin does not wait for the colour phases. A
    // rotate of 1 is 90 degrees a second, so half a second adds 45.
    Step(0.5);
    EXPECT_FLOAT_EQ(spun.angle, start + 45.0f);
    cachedStateKey = 0;
    quad = Draw();
    ASSERT_EQ(quad.size(), 4u);
    Vec3 expected;
    // The size values are half extents in the flat quad, so a width of 4 and a height of 2 put the
    // first corner at (-4, -2). The position is still the origin, hence the turn about (0, 0, 0).
    RotateAroundY(&expected, Vec3{-4, 0, -2}, spun.angle, Vec3{0, 0, 0});
    EXPECT_NEAR(quad[0].x, expected.x, 1e-4);
    EXPECT_NEAR(quad[0].z, expected.z, 1e-4);
    EXPECT_EQ(cachedStateKey & kStateKeyTwoSided, 0u) << "two-sided: culling left as it was";
}

TEST_F(RectTest, BillboardsFaceTheCamera) {
    RectEffect& board = Make("(billboard 1)(width 6)(height 4)(color ff00ff00 ff00ff00)");
    board.SetPosition(Vec3{5, 6, 7});
    std::vector<SharedVertex> quad = Draw();
    EXPECT_EQ(draw.nd.backend->trace, std::vector<std::string>{DrawLine(4, 0)});
    ASSERT_EQ(quad.size(), 4u);
    // Here width and height are full extents, 3 to each side of the centre for a width of 6, where
    // the flat quad would reach 6. The corners are relative to the centre, and the world matrix
    // carries the position.
    EXPECT_FLOAT_EQ(quad[0].x, -3.0f);
    EXPECT_FLOAT_EQ(quad[0].y, 2.0f);
    EXPECT_FLOAT_EQ(draw.nd.backend->lastState.world[9], 5.0f) << "centred on the position";
    EXPECT_FLOAT_EQ(draw.nd.backend->lastState.world[11], 7.0f);

    // Upright: standing on the position, turned toward the eye about the vertical.
    RectEffect& upright = Make("(verticalBillboard 1)(billboard 1)(size 8)");
    upright.SetPosition(Vec3{10, 0, 0});
    EXPECT_TRUE(Draw().empty()) << "no camera to turn to";
    cameraEyeSource = [](Vec3* eye) {
        *eye = Vec3{10, 50, 100};
        return true;
    };
    quad = Draw();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(draw.nd.backend->trace, std::vector<std::string>{DrawLine(4, 6)});
    // The eye lies straight along +z from the position, so the quad must span x only. Its height
    // of 50 plays no part, or the quad would lean back and z would vary.
    for (const SharedVertex& v : quad) EXPECT_NEAR(v.z, 0.0f, 1e-4) << "across the line of sight";
    EXPECT_FLOAT_EQ(quad[0].y, 8.0f);
    EXPECT_FLOAT_EQ(quad[2].y, 0.0f);
    EXPECT_NEAR(std::fabs(quad[2].x - quad[3].x), 8.0f, 1e-4);
}

TEST_F(RectTest, DecalOnTheTerrain) {
    ASSERT_TRUE(ShapeTerrain(location, 4, 4, [](float x, float) { return x * 0.1f; }));  // rising toward +x
    // The decal takes its extent from size alone; the width of 99 is there to show that it is
    // ignored.
    RectEffect& r = Make("(size 10)(width 99)(fitToTrn 1 20)(color ff804020 ff804020)");
    r.SetPosition(Vec3{30, 50, 30});
    r.Start();
    std::vector<SharedVertex> mesh = Draw();
    // 20 x 20 around (30, 30), cut at the terrain line 25: 3 x 3 points, 2 x 2 cells.
    EXPECT_EQ(draw.nd.backend->trace, std::vector<std::string>{DrawLine(9, 24)});
    ASSERT_EQ(mesh.size(), 9u);
    EXPECT_FLOAT_EQ(mesh[1].x, 25.0f);
    // Texture coordinates follow the distance across the decal and not the point's number: the cut
    // at 25 lies 5 of 20 units from the edge at 20, so 0.25 and not 0.5.
    EXPECT_FLOAT_EQ(mesh[1].u, 0.25f);
    EXPECT_FLOAT_EQ(mesh[3].z, 25.0f);
    EXPECT_FLOAT_EQ(mesh[3].v, 0.25f);
    EXPECT_EQ(mesh[0].colour, 0xFF804020u);
    EXPECT_FLOAT_EQ(mesh[0].ny, 1.0f);
    EXPECT_EQ(r.floorLift, 0.0f) << "50 above ground at 3: higher than the lift, which is gone for good";
    for (const SharedVertex& v : mesh) EXPECT_FLOAT_EQ(v.y, 51.0f) << "over the floor at the effect's height, plus 1";

    r.SetPosition(Vec3{30, 0, 30});
    mesh = Draw();
    ASSERT_EQ(mesh.size(), 9u);
    // At x = 40 the terrain is 4 high and at x = 20 it is 2, both above the floor at 0, and the
    // offset of 1 is added. Had the lift of 20 come back, both would be at 21.
    EXPECT_FLOAT_EQ(mesh[8].y, 5.0f) << "the terrain where it is above the floor, plus 1";
    EXPECT_FLOAT_EQ(mesh[0].y, 3.0f);

    // Close to the ground the lift raises the floor; placed on the ground the height follows it.
    RectEffect& lifted = Make("(size 10)(fitToTrn 0 20)(placeOnGround 1)(maxYDelta 5)");
    lifted.SetPosition(Vec3{30, 99, 30});
    mesh = Draw();
    // Placing on the ground comes before the lift is judged. From the original height of 99 the
    // effect would be 96 above the ground and lose its lift; at 3 it keeps it, and the floor is 3
    // + 20 = 23, above the highest terrain of 4.
    EXPECT_FLOAT_EQ(lifted.position.y, 3.0f);
    EXPECT_FLOAT_EQ(lifted.floorLift, 20.0f);
    ASSERT_EQ(mesh.size(), 9u);
    EXPECT_FLOAT_EQ(mesh[8].y, 23.0f);

    // More height spread under it than the limit: nothing.
    RectEffect& strict = Make("(size 10)(fitToTrn)(maxYDelta 0)");
    EXPECT_TRUE(Draw().empty());
    ASSERT_TRUE(ShapeTerrain(location, 4, 4, [](float, float) { return 0.0f; }));
    // Level ground has a spread of 0, which is not more than a limit of 0, so the same effect
    // draws again. Its edges at -10 and 10 and the terrain line at 0 give 3 x 3 points.
    EXPECT_EQ(Draw().size(), 9u);

    // Without a location it lies flat.
    strict.owner = nullptr;
    EXPECT_EQ(Draw().size(), 4u);
}

TEST_F(RectTest, SizeAndScaleModifiers) {
    RectEffect& r = Make("(size 10)(width 4)");
    r.SetModifier(2, 2.0f);
    r.SetModifier(2, 2.0f);
    EXPECT_FLOAT_EQ(r.size, 20.0f) << "the same scale twice changes nothing more";
    EXPECT_FLOAT_EQ(r.width, 8.0f);
    EXPECT_FLOAT_EQ(r.height, 0.0f) << "0 still stands for the size";
    r.SetModifier(2, -1.0f);
    r.SetModifier(1, 0.0f);
    EXPECT_FLOAT_EQ(r.size, 20.0f);
    // SetModifier takes a bit and ModifierValue a slot number: bit 2 is kept in slot 1 and bit 1
    // in slot 0, which is why modifiers[0] is still unset after the refused size of 0.
    EXPECT_FLOAT_EQ(r.ModifierValue(1), 2.0f) << "ignored values are not stored";
    EXPECT_EQ(r.modifiers[0], 0);
    r.SetModifier(1, 7.0f);
    EXPECT_FLOAT_EQ(r.size, 7.0f);

    const struct {
        const char* keys;
        int bit;
        float value, size, start, end;
    } modes[] = {
        {"(startSize 1)(endSize 8)(color 0 0)", 1, 5.0f, 5.0f, 1, 5},    // growing: a new end
        {"(startSize 1)(endSize 8)(color 0 0)", 2, 0.5f, 4.0f, 1, 4},    // the end scaled
        {"(startSize 8)(endSize 2)(color 0 0)", 1, 5.0f, 2.0f, 5, 2},    // shrinking: a new start
        {"(startSize 8)(endSize 2)(color 0 0)", 2, 3.0f, 2.0f, 24, 2},
    };
    // The modifier acts on the larger end of the change. While growing that is endSize, and size,
    // which still holds the last size key, moves with it: 8 x 0.5 = 4. While shrinking it is
    // startSize, 8 x 3 = 24, and size keeps the end value of 2.
    for (const auto& m : modes) {
        RectEffect& k = Make(m.keys);
        k.SetModifier(m.bit, m.value);
        EXPECT_FLOAT_EQ(k.size, m.size) << m.keys << " bit " << m.bit;
        EXPECT_FLOAT_EQ(k.startSize, m.start) << m.keys << " bit " << m.bit;
        EXPECT_FLOAT_EQ(k.endSize, m.end) << m.keys << " bit " << m.bit;
    }
}

}  // namespace
