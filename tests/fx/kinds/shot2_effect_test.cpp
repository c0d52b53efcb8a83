// The bolt: its keys and what a clone takes, the points laid on Start (with the limits on the
// sector size and the count), their re-placement on the timer, and the beams and blend states it
// draws.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/logging/exception.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "fx/beam_trace.h"
#include "fx/fx_fixture.h"
#include "support/log_capture.h"
#include "fx/kinds/shot2_effect.h"

namespace {

class Shot2Test : public FxTest {
protected:
    void TearDown() override {
        bolt.reset();
        FxTest::TearDown();
    }

    // A clone of a prototype loaded from the keys, placed from one point to another and started.
    Shot2Effect& Make(const std::string& keys, const Vec3& from, const Vec3& to) {
        Shot2Effect prototype;
        EXPECT_TRUE(Load(prototype, "b.shot2", keys));
        bolt.reset(static_cast<Shot2Effect*>(prototype.Clone().release()));
        bolt->owner = &host;
        bolt->SetPosition(from);
        bolt->SetEndPosition(to);
        bolt->Start();
        return *bolt;
    }
    bool Step(double seconds) {
        frameTime = seconds;
        return bolt->Update();
    }
    std::vector<std::string> Draw() {
        draw.nd.backend->trace.clear();
        bolt->Render(Shot2Effect::kRenderGroups, 0);
        return draw.nd.backend->trace;
    }

    FxDrawScope draw;
    std::unique_ptr<Shot2Effect> bolt;
};

TEST_F(Shot2Test, KeysAndWhatACloneTakes) {
    const Shot2Effect defaults;
    EXPECT_EQ(defaults.renderGroups, 8);
    EXPECT_EQ(defaults.colour, 0xFFFFFFFFu);
    EXPECT_EQ(defaults.additive, 0);
    EXPECT_FLOAT_EQ(defaults.sectorSize, 1.5f);
    EXPECT_FLOAT_EQ(defaults.deviation, 0.5f);
    EXPECT_FLOAT_EQ(defaults.updateTimer, -1.0f);

    const struct {
        const char* keys;
        uint32_t colour;
        uint8_t additive;
    } colours[] = {
        {"(color ffff0000 1)", 0xFFFF0000u, 1},
        {"(color [1 0 0 0.5])", 0x7FFF0000u, 0},  // 127.5 truncated
        {"(color [2 -1 0.5 1] 0)", 0xFFFF007Fu, 0},
    };
    for (const auto& c : colours) {
        Shot2Effect e;
        ASSERT_TRUE(Load(e, "c.shot2", c.keys));
        EXPECT_EQ(e.colour, c.colour) << c.keys;
        EXPECT_EQ(e.additive, c.additive) << c.keys;
    }

    Shot2Effect original;
    ASSERT_TRUE(Load(original, "k.shot2",
                     "(size 3)(sectorSize 2.5)(color 80102030 1)(life 0.7)(deviation 4)(updateTime 0.1)(addY 2)"));
    original.SetEndPosition(Vec3{0, 0, 20});
    original.Start();
    frameTime = 0.1;
    original.Update();
    std::unique_ptr<Effect> copy = original.Clone();
    const auto& c = static_cast<const Shot2Effect&>(*copy);
    EXPECT_FLOAT_EQ(c.width, 3.0f);
    EXPECT_FLOAT_EQ(c.sectorSize, 2.5f);
    EXPECT_EQ(c.colour, 0x80102030u);
    EXPECT_EQ(c.additive, 1);
    EXPECT_FLOAT_EQ(c.life, 0.7f);
    EXPECT_FLOAT_EQ(c.deviation, 4.0f);
    EXPECT_FLOAT_EQ(c.updateTime, 0.1f);
    EXPECT_FLOAT_EQ(c.addY, 2.0f);
    EXPECT_EQ(c.pointCount, 0) << "points, direction, end point and time are built anew";
    EXPECT_TRUE(c.points.empty());
    EXPECT_EQ(c.direction.z, 0.0f);
    EXPECT_EQ(c.endPoint.z, 0.0f);
    EXPECT_EQ(c.time, 0.0f);

    // Every value is required, a colour list's four channels too.
    for (const char* keys : {"(size)", "(sectorSize)", "(color)", "(color [1 0 0])", "(life)", "(deviation)",
                             "(updateTime)", "(txr)"}) {
        Shot2Effect bad;
        try {
            Load(bad, "bad.shot2", keys);
            ADD_FAILURE() << keys << " loaded";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.text).find("data\\fx\\bad.shot2"), std::string::npos) << error.text;
        }
    }
}

// The points lie a sector apart from the position toward the end point; the last lies up to a
// sector beyond it.
TEST_F(Shot2Test, StartLaysThePointsASectorApart) {
    LogCapture log;
    const struct {
        const char* keys;
        Vec3 from, to;
        int count;
        Vec3 step;  // from one point to the next
    } cases[] = {
        {"", {0, 0, 0}, {10, 0, 0}, 8, {1.5f, 0, 0}},         // up to 10.5
        {"", {0, 0, 0}, {1, 0, 0}, 2, {1.5f, 0, 0}},          // shorter than a sector
        {"", {5, 5, 5}, {5, 5, 5}, 2, {1.5f, 0, 0}},          // no direction: the default one
        {"(sectorSize 2)", {0, 4, 0}, {0, -4, 0}, 6, {0, -2, 0}},
        {"(sectorSize 0.000001)", {0, 0, 0}, {100, 0, 0}, Shot2Effect::kMaxPoints, {0.000001f, 0, 0}},
        {"(sectorSize 0)", {0, 0, 0}, {10, 0, 0}, 0, {}},
        {"(sectorSize -1)", {0, 0, 0}, {10, 0, 0}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Shot2Effect& b = Make(c.keys, c.from, c.to);
        ASSERT_EQ(b.pointCount, c.count);
        ASSERT_EQ(b.points.size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; i += c.count > 10 ? c.count - 1 : 1) {
            const Vec3& p = b.points[static_cast<size_t>(i)];
            EXPECT_NEAR(p.x, c.from.x + c.step.x * static_cast<float>(i), 1e-3) << i;
            EXPECT_NEAR(p.y, c.from.y + c.step.y * static_cast<float>(i), 1e-3) << i;
            EXPECT_NEAR(p.z, c.from.z + c.step.z * static_cast<float>(i), 1e-3) << i;
        }
    }
    EXPECT_NE(log.Text().find("b.shot2, line 1: \"sectorSize\" 0 is not above 0"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("\"sectorSize\" -1 is not above 0"), std::string::npos);

    // With no points there is nothing to place again or draw; the time runs all the same.
    EXPECT_TRUE(Step(0.1));
    EXPECT_TRUE(Draw().empty());
    Shot2Effect unstarted;
    frameTime = 0.1;
    EXPECT_TRUE(unstarted.Update());
    EXPECT_TRUE(unstarted.points.empty());
}

// An inner point pushed off the line shows whether an update placed the points again.
TEST_F(Shot2Test, PointsArePlacedAgainOnTheTimer) {
    const struct {
        const char* keys;
        std::vector<bool> placed;  // at each 0.1 s update
    } cases[] = {
        {"(life 9)(updateTime 0)", {true, true, true, true}},
        {"(life 9)(updateTime 0.25)", {true, false, false, true}},  // the timer starts at -1
    };
    for (const auto& c : cases) {
        Shot2Effect& b = Make(c.keys, Vec3{0, 0, 0}, Vec3{10, 0, 0});
        for (size_t i = 0; i < c.placed.size(); ++i) {
            b.points[3].y = 50.0f;
            EXPECT_TRUE(Step(0.1));
            EXPECT_EQ(b.points[3].y == 0.0f, c.placed[i]) << c.keys << " update " << i;
            EXPECT_FLOAT_EQ(b.points[3].x, 4.5f) << "a deviation below 1 moves no inner point";
            EXPECT_FLOAT_EQ(b.points.back().x, 10.5f) << "nor, below 2, the last one";
        }
    }

    // Whole-number offsets within the deviation; the last point's half offsets add up, the first
    // point stays.
    CrtSeed(7);
    Shot2Effect& b = Make("(life 9)(updateTime 0)(deviation 3)", Vec3{0, 0, 0}, Vec3{30, 0, 0});
    bool moved = false;
    for (int update = 0; update < 8; ++update) {
        const Vec3 last = b.points.back();
        EXPECT_TRUE(Step(0.1));
        for (size_t i = 1; i + 1 < b.points.size(); ++i) {
            const Vec3 offset = {b.points[i].x - b.points[i - 1].x - 1.5f, b.points[i].y - b.points[i - 1].y,
                                 b.points[i].z - b.points[i - 1].z};
            for (float o : {offset.x, offset.y, offset.z}) {
                EXPECT_NEAR(o, std::round(o), 1e-4);
                EXPECT_LE(std::fabs(o), 3.0f);
                moved = moved || o != 0.0f;
            }
        }
        for (float drift : {b.points.back().x - last.x, b.points.back().y - last.y, b.points.back().z - last.z}) {
            EXPECT_NEAR(drift, std::round(drift), 1e-4);
            EXPECT_LE(std::fabs(drift), 1.0f);
        }
        EXPECT_EQ(b.points[0].x, 0.0f);
    }
    EXPECT_TRUE(moved);
}

// 8 points from 0 to 10 make 7 links; additive blending goes on for them and back after, each
// state sent only when the device does not have it already.
TEST_F(Shot2Test, DrawsABeamPerLinkUnderItsBlendStates) {
    Make("(color 80ff8000 1)(size 0.75)(life 1)", Vec3{0, 0, 0}, Vec3{10, 0, 0});
    EXPECT_TRUE(Step(0.1));
    // The key says the device has source alpha / one minus source alpha; the source is not sent again.
    draw.d->SetRenderState(D3DRENDERSTATE_SRCBLEND, 99);
    cachedStateKey = MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true);
    EXPECT_EQ(Draw(), std::vector<std::string>(7, EightVertexDraw()));
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_ONE);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_SRCBLEND), 99u);
    EXPECT_EQ(cachedStateKey, MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true));
    const DrawnBeam last = LastBeam(draw);
    EXPECT_NEAR(last.from.x, 9.0f, 1e-3);
    EXPECT_NEAR(last.to.x, 10.5f, 1e-3);
    EXPECT_EQ(last.colour, 0x80FF8000u);
    EXPECT_FLOAT_EQ(last.halfWidth, 0.75f);

    // A normal bolt sends the normal factors and leaves them.
    Make("", Vec3{0, 0, 0}, Vec3{1, 0, 0});
    EXPECT_TRUE(Step(0.05));
    cachedStateKey = MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true);
    EXPECT_EQ(Draw().size(), 1u);
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_INVSRCALPHA);

    // A vertical link turns its beam about x: the beam keeps its width.
    Make("(life 1)", Vec3{0, 10, 0}, Vec3{0, 0, 0});
    EXPECT_TRUE(Step(0.1));
    EXPECT_EQ(Draw().size(), 7u);
    const Vec3 edge = LastDrawToWorld(draw, Vec3{0.5f, 0, 0});
    const Vec3 centre = LastDrawToWorld(draw, Vec3{0, 0, 0});
    EXPECT_NEAR(std::hypot(edge.x - centre.x, edge.y - centre.y, edge.z - centre.z), 0.5f, 1e-3);

    // Past its life it draws nothing.
    EXPECT_FALSE(Step(1.0));
    EXPECT_TRUE(Draw().empty());
}

}  // namespace
