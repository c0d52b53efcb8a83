// The shock wave: its keys and copies, the ring it draws on the Null backend's trace, growth, texture
// scrolling, edge alphas, frames, life and colour phases, the back-to-front sort, and the division
// counts the ring cannot take (for both ring kinds).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "foundation/draw/texture_ref.h"
#include "support/log_capture.h"
#include "fx/ring_effect_fixture.h"
#include "fx/kinds/shock_wave_effect.h"
#include "fx/kinds/tube_effect.h"

namespace {

using SwaveTest = RingEffectTest<ShockWaveEffect>;

TEST_F(SwaveTest, KeysAndCopies) {
    // The number in brackets after the texture pattern is the last frame index, not a count: [1]
    // gives frames 0 and 1.
    ShockWaveEffect& w = Make("k.swave",
                              "(txr data\\fx\\w%d [1] 0.25)(outsideRadius 30)(insideRadius 10)(divisions 16.9)(life 2)"
                              "(txrmtpl 2)(twosided 0)(moveU 0.5)(moveV 0.25)(outsideAlpha 7)(insideAlpha 300)"
                              "(startRadius 5)(endRadius 200)(stretch 1)(color ff0000ff 000000ff 1)(startTime 0.5)"
                              "(endTime 0.75)(immortal 1)");
    EXPECT_EQ(w.frames.Count(), 2);
    EXPECT_FLOAT_EQ(w.frameInterval, 0.25f);
    EXPECT_FLOAT_EQ(w.outsideRadius, 30.0f);
    EXPECT_FLOAT_EQ(w.insideRadius, 10.0f);
    EXPECT_EQ(w.divisions, 16) << "read as a float, truncated";
    EXPECT_FLOAT_EQ(w.life, 2.0f);
    EXPECT_FLOAT_EQ(w.remainingLife, 2.0f);
    EXPECT_EQ(w.textureRepeats, 2);
    EXPECT_EQ(w.twosided, 0);
    EXPECT_FLOAT_EQ(w.scrollU, 0.5f);
    EXPECT_FLOAT_EQ(w.scrollV, 0.25f);
    EXPECT_EQ(w.outsideAlpha, 7);
    // The alpha is kept here as the whole number read from the key; only drawing cuts it down to a
    // byte.
    EXPECT_EQ(w.insideAlpha, 300);
    EXPECT_FLOAT_EQ(w.startRadius, 5.0f);
    EXPECT_FLOAT_EQ(w.endRadius, 200.0f);
    EXPECT_EQ(w.radiusAnimated, 1);
    EXPECT_EQ(w.stretch, 1);
    EXPECT_EQ(w.startColour.packed, 0xFF0000FFu);
    EXPECT_EQ(w.endColour.packed, 0x000000FFu);
    EXPECT_EQ(w.additive, 1);
    EXPECT_FLOAT_EQ(w.startTime, 0.5f);
    EXPECT_FLOAT_EQ(w.endTime, 0.75f);
    EXPECT_EQ(w.immortal, 1) << "the base's key";
    EXPECT_EQ(w.renderGroups, 8);
    EXPECT_EQ(w.phases.phase, ColourPhases::kEnded) << "until started";
    // 16 divisions make 17 columns, because the seam column is stored twice. Two vertices a column
    // give 34, and two triangles a division give 32 triangles, or 96 indices.
    EXPECT_EQ(w.ring.positions.size(), 34u);
    EXPECT_EQ(w.ring.indices.size(), 96u);
    EXPECT_EQ(w.ring.sortTriangles.size(), 32u);
    ASSERT_EQ(w.ring.u.size(), 17u);
    // Column j holds j / divisions x repeats, so the last one is 16 / 16 x 2.
    EXPECT_FLOAT_EQ(w.ring.u[16], 2.0f);
    EXPECT_EQ(Make("e.swave", "(endRadius 3)").radiusAnimated, 1) << "either radius key animates";
    EXPECT_EQ(ShockWaveEffect().radiusAnimated, 0);

    // A clone of a running wave: the ring as it stands, u afresh, the life and radius from the start.
    ShockWaveEffect& running = Make("r.swave", "(divisions 4)(outsideRadius 30)(endRadius 100)(moveU 1)(life 2)");
    // The first element of this matrix is 0, so the 1 found in the copy further down can only come
    // from an orientation that was not carried over.
    running.SetOrientation(Mat3{{0, 0, 1, 0, 1, 0, -1, 0, 0}});
    running.Start();
    // Half the life of 2 has passed, so the radius has grown by 100 x 1 / 2 = 50, and u has
    // scrolled by moveU x 1 s = 1.
    Step(1.0);
    auto copy = std::unique_ptr<ShockWaveEffect>(static_cast<ShockWaveEffect*>(running.Clone().release()));
    EXPECT_FLOAT_EQ(copy->ring.positions[1].x, 80.0f) << "grown to 50 + 30 when copied";
    EXPECT_FLOAT_EQ(running.ring.u[1], 1.25f);
    // Column 1 of 4 starts at u 0.25. The running wave shows that plus the scroll of 1, while the
    // copy has the unscrolled value although it took over the grown positions.
    EXPECT_FLOAT_EQ(copy->ring.u[1], 0.25f);
    EXPECT_FLOAT_EQ(copy->remainingLife, 2.0f);
    EXPECT_EQ(copy->radiusTimer, 0.0f);
    EXPECT_EQ(copy->phases.phase, ColourPhases::kEnded);
    EXPECT_EQ(copy->orientation.m[0], 1.0f) << "the orientation is not copied";
}

// A flat disc round the position: the inner vertices all at the centre.
TEST_F(SwaveTest, DrawsTheRingAsOneIndexedList) {
    ShockWaveEffect& w = Make("d.swave", "(divisions 16)(insideRadius 0)(outsideRadius 100)(life 5)(twosided 0)"
                                         "(color ff102030 ff102030 1)");
    w.SetPosition(Vec3{1, 2, 3});
    w.Start();
    EXPECT_TRUE(Step(0.1));
    // The cached key claims the two-sided state is already set, so the one-sided culling checked
    // below appears only if the draw compares keys and sends the change.
    cachedStateKey = kStateKeyTwoSided;
    const std::vector<SharedVertex> v = Draw();
    EXPECT_EQ(Trace(), std::vector<std::string>{DrawLine(34, 96)}) << "32 triangles";
    ASSERT_EQ(v.size(), 34u);
    // The bound is inclusive: 16 divisions have columns 0 to 16. Even vertices lie on the inner
    // edge and odd ones on the outer edge of the same column.
    for (int j = 0; j <= 16; ++j) {
        const SharedVertex& inner = v[2 * j];
        const SharedVertex& outer = v[2 * j + 1];
        EXPECT_EQ(inner.x, 0.0f);
        EXPECT_EQ(inner.z, 0.0f);
        // The ring is laid out in the xz plane, starting at +x and turning toward +z: column 4 has
        // an angle of a quarter turn and its outer vertex at about (0, 0, 100).
        const float a = static_cast<float>(j) * kTwoPi / 16;
        EXPECT_NEAR(outer.x, 100 * std::cos(a), 0.05) << j;
        EXPECT_EQ(outer.y, 0.0f);
        EXPECT_NEAR(outer.z, 100 * std::sin(a), 0.05) << j;
        EXPECT_EQ(inner.nz, 1.0f);
        EXPECT_EQ(outer.nx, 0.0f);
        EXPECT_FLOAT_EQ(inner.u, static_cast<float>(j) / 16);
        EXPECT_EQ(inner.u, outer.u);
        EXPECT_EQ(inner.v, 1.0f);
        EXPECT_EQ(outer.v, 0.0f);
        EXPECT_EQ(inner.colour, 0xFF102030u);
        EXPECT_EQ(outer.colour, 0xFF102030u);
    }
    // The last column needs vertices of its own because its u is 1 where column 0 has 0; sharing
    // them would run the texture backwards across the final division.
    EXPECT_EQ(v[32].x, v[0].x) << "the seam column repeats the first";
    const std::vector<uint16_t>& indices = draw.nd.backend->lastIndices;
    ASSERT_EQ(indices.size(), 96u);
    // Division s starts at vertex 2s and is split along the edge from its outer vertex to the next
    // inner one. For s = 15 that gives 30, 31, 32 and 32, 31, 33.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()),
              (std::vector<uint16_t>{30, 31, 32, 32, 31, 33}));

    // Placed at the position, one-sided and additive while drawing; culling off, normal blending
    // and the identity world matrix after.
    const float* world = draw.nd.backend->lastState.world;
    // Elements 9 to 11 follow the nine of the rotation and hold the translation.
    EXPECT_EQ(world[9], 1.0f);
    EXPECT_EQ(world[10], 2.0f);
    EXPECT_EQ(world[11], 3.0f);
    // The backend's copy holds the states as they were at the draw call, while the device's own
    // getters below show what was left afterwards. Both are needed to see a state set and put
    // back.
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_CULLMODE], static_cast<uint32_t>(D3DCULL_CW));
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_ONE);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_CULLMODE), static_cast<uint32_t>(D3DCULL_NONE));
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(draw.d->worldMatrix.pos.x, 0.0f);

    // Without a room in the shared buffer nothing is drawn, and the states are put back all the same.
    const int buffer = sharedVertexBuffer;
    sharedVertexBuffer = 0;
    EXPECT_TRUE(Draw().empty());
    sharedVertexBuffer = buffer;
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
}

// Inside 0, outside 30, growing to 200 over a life of 2: the band after 1 s.
TEST_F(SwaveTest, GrowsFromTheCentreOverItsLife) {
    // The growth added to the built radii is endRadius x elapsed / life, here 200 x 1 / 2 = 100,
    // or 25 for an endRadius of 50. Stretch adds it to the outer edge only, so the inner one stays
    // where it was built.
    const struct {
        const char* keys;
        float inner, outer;
    } cases[] = {
        {"(startRadius 0)(endRadius 200)", 100, 130},
        {"(startRadius 0)(endRadius 200)(stretch 1)", 0, 130},
        {"(startRadius 50)(endRadius 50)", 25, 55},  // the start radius does not enter
        {"(startRadius 50)(endRadius 50)(insideRadius 10)", 35, 55},
        {"", 0, 30},  // not animated: the ring as built
    };
    for (const auto& c : cases) {
        ShockWaveEffect& w =
            Make("g.swave", std::string("(divisions 4)(insideRadius 0)(outsideRadius 30)(life 2)") + c.keys);
        // Taken by value before the updates, so that it cannot follow the ring as it grows.
        const Vec3 builtCentre = w.ring.sortTriangles[0].centre;
        // The wave is never started here: growth, like the life, depends on updates alone.
        Step(0.5);
        Step(0.5);
        EXPECT_FLOAT_EQ(w.ring.positions[0].x, c.inner) << c.keys;
        EXPECT_FLOAT_EQ(w.ring.positions[1].x, c.outer) << c.keys;
        // Vertex 5 is the outer one of column 2, and with 4 divisions that column lies on -x. Its
        // radius must have grown by the same amount as column 0.
        EXPECT_NEAR(w.ring.positions[5].x, -c.outer, 1e-3) << c.keys << ": column 2, half a turn";
        EXPECT_EQ(w.ring.sortTriangles[0].centre.x, builtCentre.x) << "the sort keeps the built centres";
    }
}

TEST_F(SwaveTest, TextureRepeatsAndScrolls) {
    Make("t.swave", "(divisions 8)(outsideRadius 10)(txrmtpl 4)(moveU 0.5)(moveV 0.25)(life 100)");
    std::vector<SharedVertex> v = Draw();
    ASSERT_EQ(v.size(), 18u);
    for (int j = 0; j <= 8; ++j) EXPECT_FLOAT_EQ(v[2 * j].u, j * 0.5f) << "four times round";
    // Ten seconds add 0.5 x 10 = 5 to u and 0.25 x 10 = 2.5 to v. Nothing is wrapped to 0 .. 1, so
    // column 8 goes from 4 to 9 and the inner v from 1 to 3.5.
    for (int i = 0; i < 10; ++i) Step(1.0);
    v = Draw();
    EXPECT_FLOAT_EQ(v[0].u, 5.0f) << "without limit";
    EXPECT_FLOAT_EQ(v[16].u, 9.0f);
    EXPECT_FLOAT_EQ(v[0].v, 3.5f);
    EXPECT_FLOAT_EQ(v[1].v, 2.5f);
}

TEST_F(SwaveTest, EdgeAlphasReplaceTheColours) {
    // An alpha of 0 or more replaces the colour's alpha by its low byte: 300 is 0x12C, which
    // leaves 0x2C. A negative one keeps the colour's own 0x80, and so does a key left out.
    const struct {
        const char* keys;
        uint32_t inner, outer;
    } cases[] = {
        {"(insideAlpha 255)(outsideAlpha 0)", 0xFF123456u, 0x00123456u},
        {"(insideAlpha 300)", 0x2C123456u, 0x80123456u},  // the low 8 bits
        {"(insideAlpha -1)(outsideAlpha -9)", 0x80123456u, 0x80123456u},
    };
    for (const auto& c : cases) {
        // Start and end colour are the same, so the colour phases cannot change the result and
        // only the edge alphas can make a difference.
        ShockWaveEffect& w = Make("a.swave", std::string("(divisions 3)(outsideRadius 5)(life 9)"
                                                         "(color 80123456 80123456)") + c.keys);
        w.Start();
        const std::vector<SharedVertex> v = Draw();
        ASSERT_EQ(v.size(), 8u) << c.keys;
        EXPECT_EQ(v[2].colour, c.inner) << c.keys;
        EXPECT_EQ(v[3].colour, c.outer) << c.keys;
    }
}

TEST_F(SwaveTest, FramesChangeAtEveryUpdateWithoutAnInterval) {
    for (int i = 0; i < 4; ++i) data.Write("data\\fx\\w" + std::to_string(i) + ".tga", TgaFile(4, 4, 32));
    ShockWaveEffect& w = Make("f.swave", "(txr data\\fx\\w%d [3])(divisions 3)(outsideRadius 5)(life 9)");
    ASSERT_EQ(w.frames.Count(), 4);
    // The update comes before the first draw, so the sequence opens with frame 1. After the last
    // frame, 3, it wraps to 0.
    for (int frame : {1, 2, 3, 0, 1}) {
        Step(0.01);
        Draw();
        EXPECT_EQ(Trace().size(), 1u);
        EXPECT_EQ(static_cast<int>(draw.d->stageTextures[0]), w.frames.textures[frame]->handle);
    }
}

// The life runs from the first update, started or not; the phases only once started.
TEST_F(SwaveTest, LifeAndColourPhases) {
    // The phases split the life of 1 into 0.25 of fading in, 0.5 of holding and 0.25 of fading
    // out. Steps of 0.125 are exact in binary, so the boundaries and the end of the life are hit
    // exactly.
    ShockWaveEffect& w = Make("p.swave", "(divisions 3)(outsideRadius 5)(life 1)(startTime 0.25)(endTime 0.25)"
                                         "(color 00000000 ffffffff)");
    w.Start();
    const struct {
        bool running;
        int phase;
        uint32_t colour;
    } steps[] = {
        {true, 0, 0x7F7F7F7Fu}, {true, 1, 0x7F7F7F7Fu}, {true, 1, 0x7F7F7F7Fu}, {true, 1, 0x7F7F7F7Fu},
        {true, 1, 0x7F7F7F7Fu}, {true, 2, 0xFFFFFFFFu}, {true, 2, 0x7F7F7F7Fu}, {true, 3, 0x00000000u},
        {false, 3, 0x00000000u},
    };
    // Step 0 is halfway through the fade in, 0xFF x 0.5 truncated to 0x7F, and that value stays
    // for the whole hold. The full colour appears on entering phase 2 at 0.75 s, and 0.125 s later
    // it is half gone.
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(Step(0.125), steps[i].running) << i;
        EXPECT_EQ(w.phases.phase, steps[i].phase) << i;
        EXPECT_EQ(w.colour, steps[i].colour) << i;
    }
    EXPECT_EQ(Draw().size(), 8u) << "a life of exactly 0 still draws";
    w.Start();
    EXPECT_FALSE(Step(0.125)) << "a start does not bring the life back";

    // A life just gone below 0 draws nothing, and the next update ends it.
    Make("l.swave", "(divisions 3)(outsideRadius 5)(life 1)");
    // Each update tests the life left before taking its time off. The fourth finds 0.1 left, takes
    // it to -0.2 and still reports running; the one after the draw finds it used up.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Step(0.3));
    EXPECT_TRUE(Draw().empty());
    EXPECT_FALSE(Step(0.3));
    // The same test at the top of the update ends a wave without a life on its first call.
    EXPECT_FALSE(Make("z.swave", "(divisions 3)(outsideRadius 5)").Update()) << "no life: ends at once";
}

// The eye brought into the ring's space: rotated a quarter turn and moved, an eye on the world +z
// side lies on the local -x side, so the triangles round local +x come first.
TEST_F(SwaveTest, SortsBackToFrontForTheEye) {
    ShockWaveEffect& w = Make("o.swave", "(divisions 8)(insideRadius 50)(outsideRadius 100)(life 9)");
    // A copy is needed because setting a view point reorders the ring's own index list in place.
    const std::vector<uint16_t> built = w.ring.indices;
    Draw();
    EXPECT_EQ(draw.nd.backend->lastIndices, built) << "no eye: the order as built";

    w.SetOrientation(Mat3{{0, 0, 1, 0, 1, 0, -1, 0, 0}});  // local x to world -z
    w.SetPosition(Vec3{500, 0, 0});
    const struct {
        Vec3 eye, local;
    } eyes[] = {
        {{500, 0, 1000}, {-1000, 0, 0}},
        {{500, 300, 0}, {0, 300, 0}},  // on the axis: equal keys in any order
    };
    for (const auto& e : eyes) {
        w.SetViewPoint(e.eye);
        Draw();
        const std::vector<uint16_t> sorted = draw.nd.backend->lastIndices;
        ASSERT_EQ(sorted.size(), built.size());
        std::vector<std::vector<uint16_t>> a, b;
        // 8 divisions give 16 triangles. Each is kept as a triple in its stored vertex order, so
        // the comparison after sorting also fails if a triangle lost its winding.
        for (size_t t = 0; t < 16; ++t) {
            a.emplace_back(built.begin() + 3 * t, built.begin() + 3 * t + 3);
            b.emplace_back(sorted.begin() + 3 * t, sorted.begin() + 3 * t + 3);
            // Keys are whole hundredths of the squared distance.
            if (t > 0) {
                const float before = TriangleDistance(w.ring.positions, sorted, t - 1, e.local);
                // Two keys, each rounded to a hundredth, may disagree by up to 0.02. The relative
                // part covers float rounding: at a squared distance near 1,000,000 it allows about
                // 1.
                EXPECT_LE(TriangleDistance(w.ring.positions, sorted, t, e.local), before + 0.02f + before * 1e-6f) << t;
            }
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "every triangle once";
    }
    // No draw follows, so the order checked next comes from setting the view point alone.
    w.SetViewPoint(eyes[0].eye);
    const std::vector<uint16_t>& order = w.ring.indices;
    // The x values of three corners are summed, so 150 means an average of 50. Indices 0 to 2 are
    // the farthest triangle and 45 to 47 the last of the 16, nearest the eye.
    EXPECT_GT(w.ring.positions[order[0]].x + w.ring.positions[order[1]].x + w.ring.positions[order[2]].x, 150.0f);
    EXPECT_LT(w.ring.positions[order[45]].x + w.ring.positions[order[46]].x + w.ring.positions[order[47]].x, -150.0f);
}

// Counts the 16-bit indices and the shared buffer cannot take, and a missing count, leave no mesh:
// nothing is drawn and a log line names the file.
TEST_F(SwaveTest, DivisionCountsTheRingCannotTake) {
    // The upper limit follows from (divisions + 1) x 2 vertices: 32766 needs 65534, while 32767
    // would need 65536 and no longer fit. The value 1e12 is beyond an int, and the message shows
    // it as the float that was read.
    const struct {
        const char* file;
        const char* keys;
        const char* logged;
    } cases[] = {
        {"a.swave", "(life 1)\n(divisions 0)", "a.swave, line 2: \"divisions\" 0 is outside 1 .. 32766"},
        {"b.swave", "(divisions -3)", "b.swave, line 1: \"divisions\" -3 is outside"},
        {"c.swave", "(divisions 32767)", "c.swave, line 1: \"divisions\" 32767 is outside"},
        {"d.swave", "(divisions 1e12)", "d.swave, line 1: \"divisions\" 1e+12 is outside"},
        {"e.swave", "(life 1)", "e.swave: no \"divisions\""},
        {"a.tube", "(divisions 40000)", "a.tube, line 1: \"divisions\" 40000 is outside"},
        {"b.tube", "(height 3)", "b.tube: no \"divisions\""},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::unique_ptr<Effect> made;
        const EffectRing* ring = nullptr;
        if (std::string(c.file).ends_with(".tube")) {
            auto tube = std::make_unique<TubeEffect>();
            // A refused count does not fail the load; the effect exists with an empty ring, and
            // the later calls have to cope with that.
            EXPECT_TRUE(Load(*tube, c.file, c.keys));
            tube->SetModifier(2, 2.0f);
            // The pointer stays valid after the move below, which hands over ownership and leaves
            // the effect where it is.
            ring = &tube->ring;
            made = std::move(tube);
        } else {
            auto wave = std::make_unique<ShockWaveEffect>();
            // The extra keys go at the end, where they cannot shift the line number expected in
            // the log. The endRadius turns on growth, so the update also has to handle growing an
            // empty ring.
            EXPECT_TRUE(Load(*wave, c.file, c.keys + std::string("(endRadius 9)(life 1)")));
            ring = &wave->ring;
            made = std::move(wave);
        }
        EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
        EXPECT_TRUE(ring->Empty()) << c.file;
        // The clone is taken through its whole cycle, from start and update to sorting and
        // drawing, because each of these steps works on the ring's arrays.
        std::unique_ptr<Effect> copy = made->Clone();
        copy->Start();
        frameTime = 0.1;
        copy->Update();
        copy->SetViewPoint(Vec3{1, 2, 3});
        Trace().clear();
        copy->Render(8, 0);
        EXPECT_TRUE(Trace().empty()) << c.file;
    }

    // The largest count fills the buffer's 65,535 vertices less one.
    Make("big.swave", "(divisions 32766)(outsideRadius 10)(life 1)");
    Draw();
    // (32766 + 1) x 2 = 65534 vertices and 32766 x 6 = 196596 indices. The highest index is 65533,
    // which still fits in 16 bits.
    EXPECT_EQ(Trace(), std::vector<std::string>{DrawLine(65534, 196596)});
}

}  // namespace
