// The tube: its keys and copies, the rings it draws on the Null backend's trace, frames, ring
// alphas, colour phases, immortality and Stop, growth, the size and scale modifiers, and the sort.

#include <cmath>
#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "fx/ring_effect_fixture.h"
#include "fx/kinds/tube_effect.h"

namespace {

using TubeTest = RingEffectTest<TubeEffect>;

// The radius of vertex i of the ring, in the plane.
float RadiusOf(const Vec3& p) { return std::sqrt(p.x * p.x + p.z * p.z); }

TEST_F(TubeTest, KeysAndCopies) {
    TubeEffect& t = Make("k.tube",
                         "(txr data\\fx\\t%d [2] 0.5)(height 40)(radius 5)(startRadius 1)(endRadius 60)(topRadius 8)"
                         "(bottomRadius 6)(divisions 8.7)(life 3)(txrmtpl 2)(twosided 0)(moveU 0.5)(moveV 0.25)"
                         "(topAlpha 9)(bottomAlpha 300)(color ff0000ff 000000ff 1)(startTime 0.5)(endTime 0.75)"
                         "(immortal 1)");
    EXPECT_EQ(t.frames.Count(), 3);
    EXPECT_FLOAT_EQ(t.frameDelay, 0.5f);
    EXPECT_FLOAT_EQ(t.height, 40.0f);
    EXPECT_FLOAT_EQ(t.radius, 5.0f);
    EXPECT_FLOAT_EQ(t.startRadius, 1.0f);
    EXPECT_FLOAT_EQ(t.endRadius, 60.0f);
    EXPECT_FLOAT_EQ(t.topRadius, 8.0f);
    EXPECT_FLOAT_EQ(t.bottomRadius, 6.0f);
    EXPECT_EQ(t.growing, 1);
    EXPECT_EQ(t.divisions, 8) << "read as a float, truncated";
    EXPECT_FLOAT_EQ(t.life, 3.0f);
    EXPECT_FLOAT_EQ(t.lifeLeft, 3.0f);
    EXPECT_EQ(t.txrmtpl, 2);
    EXPECT_EQ(t.twosided, 0);
    EXPECT_FLOAT_EQ(t.moveU, 0.5f);
    EXPECT_FLOAT_EQ(t.moveV, 0.25f);
    EXPECT_EQ(t.topAlpha, 9);
    EXPECT_EQ(t.bottomAlpha, 300);
    EXPECT_EQ(t.colour1.packed, 0xFF0000FFu);
    EXPECT_EQ(t.colour2.packed, 0x000000FFu);
    EXPECT_EQ(t.additive, 1);
    EXPECT_FLOAT_EQ(t.startTime, 0.5f);
    EXPECT_FLOAT_EQ(t.endTime, 0.75f);
    EXPECT_EQ(t.immortalTube, 1);
    EXPECT_EQ(t.immortal, 0) << "the tube's own flag; the base's stays 0";
    EXPECT_EQ(t.renderGroups, 8);
    EXPECT_EQ(t.phases.phase, ColourPhases::kEnded) << "until started";
    EXPECT_EQ(Make("e.tube", "(endRadius 3)").growing, 1) << "either radius key grows";

    // A clone of a running tube: v back at 1 and 0, u afresh, the scale it was given.
    TubeEffect& running = Make("r.tube", "(divisions 4)(radius 5)(height 2)(moveU 1)(moveV 1)(life 9)");
    running.SetModifier(2, 3.0f);
    running.Start();
    Step(1.0);
    auto copy = std::unique_ptr<TubeEffect>(static_cast<TubeEffect*>(running.Clone().release()));
    EXPECT_FLOAT_EQ(running.bottomV, 2.0f);
    EXPECT_FLOAT_EQ(copy->bottomV, 1.0f);
    EXPECT_FLOAT_EQ(copy->topV, 0.0f);
    EXPECT_FLOAT_EQ(copy->ring.u[1], 0.25f);
    EXPECT_FLOAT_EQ(copy->lastScale, 3.0f);
    EXPECT_FLOAT_EQ(copy->radius, 15.0f);
    EXPECT_FLOAT_EQ(RadiusOf(copy->ring.positions[0]), 15.0f);
    EXPECT_FLOAT_EQ(copy->lifeLeft, 9.0f);
    EXPECT_EQ(copy->phases.phase, ColourPhases::kEnded);
}

TEST_F(TubeTest, DrawsBottomAndTopRings) {
    TubeEffect& t = Make("d.tube", "(divisions 16)(radius 10)(topRadius 20)(height 40)(txrmtpl 3)(moveV 0.5)(life 5)"
                                   "(color ff102030 ff102030)");
    t.SetPosition(Vec3{1, 2, 3});
    t.Start();
    Step(1.0);
    const std::vector<SharedVertex> v = Draw();
    EXPECT_EQ(Trace(), std::vector<std::string>{DrawLine(34, 96)});
    ASSERT_EQ(v.size(), 34u);
    for (int j = 0; j <= 16; ++j) {
        const SharedVertex& bottom = v[2 * j];
        const SharedVertex& top = v[2 * j + 1];
        const float a = static_cast<float>(j) * kTwoPi / 16;
        EXPECT_NEAR(bottom.x, 10 * std::cos(a), 0.01) << j;
        EXPECT_EQ(bottom.y, 0.0f);
        EXPECT_NEAR(top.z, 20 * std::sin(a), 0.02) << j;
        EXPECT_EQ(top.y, 40.0f);
        EXPECT_EQ(top.nz, 1.0f);
        EXPECT_FLOAT_EQ(bottom.u, 3.0f * j / 16);
        EXPECT_FLOAT_EQ(bottom.v, 1.5f);
        EXPECT_FLOAT_EQ(top.v, 0.5f);
        EXPECT_EQ(top.colour, 0xFF102030u);
    }
    EXPECT_EQ(draw.nd.backend->lastState.world[10], 2.0f) << "placed at the position";
    EXPECT_EQ(draw.d->worldMatrix.pos.y, 0.0f) << "and the identity after";

    TubeEffect& own = Make("b.tube", "(divisions 4)(radius 10)(bottomRadius 3)(life 1)");
    EXPECT_FLOAT_EQ(RadiusOf(own.ring.positions[0]), 3.0f);
    EXPECT_FLOAT_EQ(RadiusOf(own.ring.positions[1]), 10.0f);
}

TEST_F(TubeTest, TextureFrames) {
    for (int i = 0; i < 2; ++i) data.Write("data\\fx\\t" + std::to_string(i) + ".tga", TgaFile(4, 4, 32));
    const struct {
        const char* txr;
        std::vector<int> frames;  // after each update of 0.25 s; -1: no texture
    } cases[] = {
        {"(txr data\\fx\\t0 x 0 5)", {0, 0, 0}},  // one frame, whatever the delay
        {"", {-1, -1}},                             // none: untextured
        {"(txr data\\fx\\t%d [1] 0.5)", {0, 1, 1, 0}},
        {"(txr data\\fx\\t%d [1])", {1, 0, 1}},  // no delay: a frame per update
    };
    for (const auto& c : cases) {
        TubeEffect& t = Make("f.tube", std::string("(divisions 2)(radius 1)(life 9)") + c.txr);
        for (int frame : c.frames) {
            Step(0.25);
            Draw();
            EXPECT_EQ(Trace().size(), 1u);
            const int bound = static_cast<int>(draw.d->stageTextures[0]);
            EXPECT_EQ(bound, frame < 0 ? 0 : t.frames.textures[frame]->handle) << c.txr;
        }
    }
}

TEST_F(TubeTest, RingAlphas) {
    const struct {
        const char* keys;
        uint32_t bottom, top;
    } cases[] = {
        {"(bottomAlpha 0)(topAlpha 255)", 0x00123456u, 0xFF123456u},
        {"(bottomAlpha 300)", 0x2C123456u, 0x80123456u},  // 300 mod 256
        {"(bottomAlpha -1)(topAlpha -200)", 0x80123456u, 0x80123456u},
    };
    for (const auto& c : cases) {
        TubeEffect& t = Make("a.tube", std::string("(divisions 2)(radius 1)(life 9)(color 80123456 80123456)") + c.keys);
        t.Start();
        const std::vector<SharedVertex> v = Draw();
        ASSERT_EQ(v.size(), 6u) << c.keys;
        EXPECT_EQ(v[4].colour, c.bottom) << c.keys;
        EXPECT_EQ(v[5].colour, c.top) << c.keys;
    }
}

// No fade-in: the first update holds, in the first colour, until the fade-out; the life ends it.
TEST_F(TubeTest, PhasesWithoutAFadeIn) {
    TubeEffect& t = Make("p.tube", "(divisions 2)(radius 1)(life 1.25)(startTime 0)(endTime 0.5)"
                                   "(color ff000000 ffffffff)");
    t.Start();
    const struct {
        bool running;
        int phase;
        uint32_t colour;
    } steps[] = {
        {true, 1, 0xFF000000u}, {true, 1, 0xFF000000u}, {true, 1, 0xFF000000u},
        {true, 2, 0xFFFFFFFFu}, {true, 2, 0xFF7F7F7Fu}, {false, 2, 0xFF7F7F7Fu},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(Step(0.25), steps[i].running) << i;
        EXPECT_EQ(t.phases.phase, steps[i].phase) << i;
        EXPECT_EQ(t.colour, steps[i].colour) << i;
    }
}

// Immortal: the first colour for good, no growth, but the texture still moves; a stop makes the
// spent life end it.
TEST_F(TubeTest, ImmortalUntilStopped) {
    TubeEffect& t = Make("i.tube", "(immortal 1)(divisions 2)(radius 4)(startRadius 0)(endRadius 100)(life 0.5)"
                                   "(startTime 0.1)(moveU 1)(color ff00ff00 ffff0000)");
    t.Stop();
    EXPECT_EQ(t.immortalTube, 1) << "never started: the phase is the end";
    t.Start();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Step(0.25));
    EXPECT_FLOAT_EQ(t.lifeLeft, -1.5f) << "the life counts on below 0";
    EXPECT_EQ(t.colour, 0xFF00FF00u);
    EXPECT_EQ(t.phases.phase, ColourPhases::kFadeIn);
    EXPECT_FLOAT_EQ(t.radius, 4.0f);
    EXPECT_FLOAT_EQ(t.ring.u[0], 2.0f);
    EXPECT_EQ(Draw().size(), 6u);
    t.Stop();
    EXPECT_EQ(t.immortalTube, 0);
    EXPECT_TRUE(Draw().empty());
    EXPECT_FALSE(Step(0.25));
}

// The radius grows to half the end radius over the life; the start radius does not enter.
TEST_F(TubeTest, GrowsToHalfTheEndRadius) {
    TubeEffect& t = Make("g.tube", "(divisions 4)(radius 4)(startRadius 30)(endRadius 100)(life 2)");
    EXPECT_FLOAT_EQ(RadiusOf(t.ring.positions[0]), 4.0f) << "built at the radius";
    t.Start();
    for (float expected : {12.5f, 25.0f, 37.5f, 50.0f}) {
        EXPECT_TRUE(Step(0.5));
        EXPECT_FLOAT_EQ(t.radius, expected);
        EXPECT_FLOAT_EQ(RadiusOf(t.ring.positions[1]), expected);
    }
    EXPECT_FALSE(Step(0.5));
}

TEST_F(TubeTest, SizeAndScaleModifiers) {
    const std::string keys = "(divisions 4)(height 10)(radius 5)(topRadius 2)(life 9)";
    const struct {
        std::vector<float> scales;
        float factor;
    } scales[] = {
        {{2, 2}, 2},  // a repeated value scales once
        {{2, 3}, 6},  // scales compound
        {{3, 1}, 3},
    };
    for (const auto& s : scales) {
        TubeEffect& t = Make("s.tube", keys);
        for (float value : s.scales) t.SetModifier(2, value);
        EXPECT_FLOAT_EQ(t.height, 10 * s.factor);
        EXPECT_FLOAT_EQ(t.radius, 5 * s.factor);
        EXPECT_FLOAT_EQ(t.topRadius, 2 * s.factor);
        EXPECT_EQ(t.bottomRadius, 0.0f) << "0 stays the radius";
        EXPECT_FLOAT_EQ(t.ring.positions[1].y, 10 * s.factor);
        EXPECT_FLOAT_EQ(RadiusOf(t.ring.positions[1]), 2 * s.factor);
        EXPECT_FLOAT_EQ(t.ModifierValue(1), s.scales.back()) << "stored for the save";
    }

    // Bit 1: the radius, or while growing the end of the growth, which stops once passed.
    TubeEffect& plain = Make("s.tube", keys);
    plain.SetModifier(1, 7.0f);
    EXPECT_FLOAT_EQ(RadiusOf(plain.ring.positions[0]), 7.0f);
    TubeEffect& growing = Make("s.tube", keys + "(endRadius 100)");
    growing.Start();
    Step(1.0);
    ASSERT_NEAR(growing.radius, 50.0f / 9, 1e-4);
    growing.SetModifier(1, 20.0f);
    EXPECT_EQ(growing.growing, 1);
    EXPECT_FLOAT_EQ(growing.endRadius, 20.0f);
    growing.SetModifier(1, 3.0f);
    EXPECT_EQ(growing.growing, 0);
    EXPECT_FLOAT_EQ(growing.radius, 3.0f);
    EXPECT_FLOAT_EQ(RadiusOf(growing.ring.positions[0]), 3.0f);
}

// Back to front for a far eye on the +x side; a singular orientation sorts with the eye as given.
TEST_F(TubeTest, SortsBackToFront) {
    const struct {
        Mat3 orientation;
        Vec3 position;
        float farSide;  // the sign of x of the first triangle drawn
    } cases[] = {
        {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}, -1},
        {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {5000, 0, 0}, 1},  // the eye lies on the local -x side
        {{{0, 0, 0, 0, 0, 0, 0, 0, 0}}, {5000, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        TubeEffect& t = Make("o.tube", "(divisions 8)(radius 10)(height 20)(startRadius 0)(endRadius 80)(life 9)");
        t.SetOrientation(c.orientation);
        t.SetPosition(c.position);
        t.SetViewPoint(Vec3{1000, 10, 0});
        Draw();
        const std::vector<uint16_t>& drawn = draw.nd.backend->lastIndices;
        ASSERT_EQ(drawn.size(), 48u);
        const std::vector<Vec3>& p = t.ring.positions;
        EXPECT_GT(c.farSide * (p[drawn[0]].x + p[drawn[1]].x + p[drawn[2]].x), 15.0f) << c.position.x;
        EXPECT_LT(c.farSide * (p[drawn[45]].x + p[drawn[46]].x + p[drawn[47]].x), -15.0f) << c.position.x;
    }

    // Growth rebuilds the sort triangles from the index list as it was sorted.
    TubeEffect& t = Make("o.tube", "(divisions 8)(radius 10)(height 20)(startRadius 0)(endRadius 80)(life 9)");
    t.SetViewPoint(Vec3{1000, 10, 0});
    t.Start();
    Step(1.0);
    for (size_t k = 0; k < t.ring.sortTriangles.size(); ++k) {
        const SortedTriangle& triangle = t.ring.sortTriangles[k];
        EXPECT_EQ(triangle.indices[0], t.ring.indices[3 * k]);
        EXPECT_EQ(triangle.indices[2], t.ring.indices[3 * k + 2]);
        // Two corners in one column, one in the next, an eighth of a turn apart.
        EXPECT_NEAR(RadiusOf(triangle.centre), 40.0f / 9 * std::sqrt(5 + 4 * std::cos(kTwoPi / 8)) / 3, 0.01f);
    }
}

}  // namespace
