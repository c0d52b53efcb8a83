// The trail: its keys, emission for each form, rings, ageing and the end, the index list with its
// hysteresis and limits, the texture v modes, and what it draws on the Null backend's trace.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/draw/texture_ref.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_fixture.h"
#include "support/log_capture.h"
#include "fx/kinds/trail_effect.h"
#include "platform/render/render_types.h"

namespace {

// An object that hangs on another one (an effect instance bound to an object answers so).
class AttachedHost : public FxHost {
public:
    bool IsSaved() override { return false; }
};

float Distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class TrailTest : public FxTest {
protected:
    void TearDown() override {
        trail.reset();
        FxTest::TearDown();
    }

    // A started clone of a trail loaded from the keys, hosted by the fixture's object, its last
    // position the origin.
    TrailEffect& Make(const std::string& keys) {
        TrailEffect prototype;
        EXPECT_TRUE(Load(prototype, "t.trail", keys));
        trail.reset(static_cast<TrailEffect*>(prototype.Clone().release()));
        trail->owner = &host;
        moved = {0, 0, 0};
        trail->SetPosition(moved);
        trail->Start();
        return *trail;
    }
    // Moves the trail count times by step.
    void Move(const Vec3& step, int count = 1) {
        for (int i = 0; i < count; ++i) {
            moved.AddInPlace(step);
            trail->SetPosition(moved);
        }
    }
    bool Age(double seconds) {
        frameTime = seconds;
        return trail->Update();
    }
    std::vector<std::string> Draw() {
        draw.nd.backend->trace.clear();
        trail->Render(TrailEffect::kRenderGroups, 0);
        return draw.nd.backend->trace;
    }
    std::vector<float> Ages() const {
        std::vector<float> ages;
        for (const TrailPoint& p : trail->points) ages.push_back(p.age);
        return ages;
    }
    static std::string Fan() {
        char line[96];
        std::snprintf(line, sizeof line, "draw type=%d fvf=0x152 vertices=4 indices=0 texture0=0", D3DPT_TRIANGLEFAN);
        return line;
    }
    static std::string Mesh(int vertices, int indices) {
        char line[96];
        std::snprintf(line, sizeof line, "draw type=%d fvf=0x152 vertices=%d indices=%d texture0=0", D3DPT_TRIANGLELIST,
                      vertices, indices);
        return line;
    }

    FxDrawScope draw;
    std::unique_ptr<TrailEffect> trail;
    Vec3 moved = {0, 0, 0};
};

TEST_F(TrailTest, Keys) {
    TrailEffect defaults;
    EXPECT_EQ(defaults.type, TrailEffect::kParticle);
    EXPECT_EQ(defaults.renderGroups, 8);
    EXPECT_EQ(defaults.colour1.packed, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(defaults.dist, 10.0f);

    const struct {
        const char* keys;
        uint8_t type, ringSize;
    } types[] = {
        {"(type CROSS)", TrailEffect::kCross, 4},   {"(type PIPE)", TrailEffect::kPipe, 3},
        {"(type PIPE 2)", TrailEffect::kPipe, 3},   {"(type PIPE 8)", TrailEffect::kPipe, 8},
        {"(type PIPE 300)", TrailEffect::kPipe, 44},  {"(type PIPE 256)", TrailEffect::kPipe, 0},
        {"(type PIPE [6])", TrailEffect::kPipe, 3},
        {"(type PIPE 6)(type pipe)", TrailEffect::kNone, 6}, {"(type CROSS)(type PARTICLE)", TrailEffect::kParticle, 4},
    };
    for (const auto& t : types) {
        TrailEffect e;
        ASSERT_TRUE(Load(e, "k.trail", t.keys));
        EXPECT_EQ(e.type, t.type) << t.keys;
        EXPECT_EQ(e.ringSize, t.ringSize) << t.keys;
        EXPECT_EQ(e.u.size(), t.ringSize) << t.keys;
    }

    TrailEffect e;
    ASSERT_TRUE(Load(e, "k.trail",
                     "(size 4 10)(rot 0.5)(moveV 258)(randPos 3)(pointLife 4)(color ff0000ff 00ff0000 1)(transparent 3)"));
    EXPECT_FLOAT_EQ(e.sizeDelta, 6.0f);
    EXPECT_FLOAT_EQ(e.rot, 3.14159265f);
    EXPECT_EQ(e.moveV, 2) << "its low byte";
    EXPECT_FLOAT_EQ(e.randPos, 3.0f);
    EXPECT_FLOAT_EQ(e.ageRate, 0.25f);
    EXPECT_EQ(e.colour2.packed, 0x00FF0000u);
    EXPECT_EQ(e.additive, 1);
    EXPECT_EQ(e.renderGroups, 16);

    // A second reading without "pointLife" (overrides on top of a file) keeps the rate.
    data.Write("data\\fx\\more.trail", "(size 5 [x])");
    Parcon more;
    ASSERT_TRUE(more.Load("data\\fx\\more.trail", true));
    ParconCursor root(more.root);
    e.ReadKeys(root);
    EXPECT_FLOAT_EQ(e.ageRate, 0.25f);
    EXPECT_FLOAT_EQ(e.sizeDelta, -5.0f) << "a list as the second size is 0";

    // No spacing would make points without end: the smallest one is used, and the file is named.
    LogCapture log;
    TrailEffect flat;
    ASSERT_TRUE(Load(flat, "d.trail", "(pointLife 0)\n(dist 0)"));
    EXPECT_FLOAT_EQ(flat.dist, 0.001f);
    EXPECT_FLOAT_EQ(flat.ageRate, 0.0f) << "points never age";
    EXPECT_NE(LogCapture::Text().find("data\\fx\\d.trail, line 2"), std::string::npos) << LogCapture::Text();
}

// A negative dist is taken as the file gives it: a PARTICLE move then counts no points to make,
// while a CROSS trail measures its texture v in it.
TEST_F(TrailTest, ANegativeDistIsTakenAsGiven) {
    TrailEffect& particles = Make("(type PARTICLE)(dist -10)");
    EXPECT_FLOAT_EQ(particles.dist, -10.0f);
    Move(Vec3{25, 0, 0});
    EXPECT_EQ(particles.pointCount, 0);
    EXPECT_TRUE(particles.points.empty());

    TrailEffect& ribbon = Make("(type CROSS)(dist -10)(pointLife 10)");
    Move(Vec3{0, 0, 5}, 3);
    ASSERT_EQ(ribbon.pointCount, 3);
    EXPECT_FLOAT_EQ(ribbon.points[0].v, -1.0f) << "two segments of 5 in a dist of -10";
}

TEST_F(TrailTest, ParticlesEveryDistApart) {
    TrailEffect& t = Make("(type PARTICLE)(dist 10)");
    Move(Vec3{25, 0, 0});
    ASSERT_EQ(t.points.size(), 2u);
    EXPECT_FLOAT_EQ(t.points[0].position.x, 20.0f) << "newest first";
    EXPECT_FLOAT_EQ(t.points[1].position.x, 10.0f);
    Move(Vec3{3, 0, 0});
    EXPECT_EQ(t.points.size(), 2u) << "the rest of the move counts toward the next";
    Move(Vec3{2, 0, 0});
    ASSERT_EQ(t.pointCount, 3);
    EXPECT_FLOAT_EQ(t.points[0].position.x, 30.0f);
    EXPECT_EQ(t.points[0].age, 0.0f);

    // The first batch steps down from 0.6 to 0.
    TrailEffect& fresh = Make("(dist 10)");
    Move(Vec3{0, 0, -30});
    ASSERT_EQ(Ages().size(), 3u);
    EXPECT_NEAR(Ages()[2], 0.4f, 1e-6);
    EXPECT_NEAR(Ages()[1], 0.2f, 1e-6);
    EXPECT_NEAR(Ages()[0], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(fresh.lastPos.z, -30.0f);

    // Stopped, it only remembers where it is.
    fresh.Stop();
    Move(Vec3{0, 0, -50});
    EXPECT_EQ(fresh.points.size(), 3u);
    EXPECT_FLOAT_EQ(fresh.lastPos.z, -80.0f);

    // A long jump makes the newest 4096 points, ending where the whole jump would have.
    fresh.Start();
    Move(Vec3{0, 0, -100005});
    ASSERT_EQ(fresh.pointCount, 3 + 4096);
    EXPECT_NEAR(fresh.points[0].position.z, -100080.0f, 2.0f);
    EXPECT_NEAR(fresh.points[0].position.z - fresh.points[1].position.z, -10.0f, 0.1f);
    EXPECT_NEAR(fresh.points[4095].position.z, -100080.0f + 40950.0f, 2.0f);
}

TEST_F(TrailTest, AgeingEndsTheTrailUnlessAttached) {
    TrailEffect& t = Make("(pointLife 2)");
    EXPECT_FALSE(Age(0.0)) << "nothing emitted yet";
    Move(Vec3{30, 0, 0});
    EXPECT_TRUE(Age(0.8));  // + 0.4
    ASSERT_EQ(t.points.size(), 3u);
    EXPECT_NEAR(t.points[2].age, 0.8f, 1e-5);
    EXPECT_NEAR(t.textureTime, 0.4f, 1e-6);
    EXPECT_TRUE(Age(0.5));
    EXPECT_EQ(t.pointCount, 2) << "the oldest reached 1 and went";
    EXPECT_TRUE(Age(0.4));
    EXPECT_EQ(t.pointCount, 1);
    EXPECT_FALSE(Age(0.8)) << "empty: the end";

    AttachedHost carrier;
    t.owner = &carrier;
    EXPECT_TRUE(Age(0.8)) << "a trail on an object lasts while the object keeps it";

    // Standing still, every new point takes the age of the newest, so the lot expires together.
    TrailEffect& still = Make("(type CROSS)(pointLife 1)");
    for (int i = 0; i < 4; ++i) Move(Vec3{0, 0, 0});
    EXPECT_EQ(Ages(), (std::vector<float>(4, 0.7f)));
    Age(0.35);
    EXPECT_EQ(still.pointCount, 0);
    Move(Vec3{0, 0, 0});
    EXPECT_EQ(Ages(), (std::vector<float>{0.7f}));
}

TEST_F(TrailTest, RingsAroundThePath) {
    TrailEffect& t = Make("(type PIPE 8)(size 5 15)(dist 10)(pointLife 10)");
    Move(Vec3{3, 4, 5}, 3);
    ASSERT_EQ(t.points.size(), 3u);
    const Vec3 dir = {3 / std::sqrt(50.0f), 4 / std::sqrt(50.0f), 5 / std::sqrt(50.0f)};
    const TrailPoint& head = t.points[0];
    ASSERT_EQ(head.ring.size(), 8u);
    for (const Vec3& v : head.ring) {
        EXPECT_NEAR(Distance(v, head.position), 5.0f, 1e-3) << "the plain size for the newest";
        const Vec3 r = {v.x - head.position.x, v.y - head.position.y, v.z - head.position.z};
        EXPECT_NEAR(r.x * dir.x + r.y * dir.y + r.z * dir.z, 0.0f, 1e-3) << "across the path";
    }
    EXPECT_NEAR(head.ring[0].y, head.position.y, 1e-4) << "vertex 0 lies to the side, level";
    // The oldest was built again as the third newest, with the size of its age.
    const TrailPoint& oldest = t.points[2];
    EXPECT_NEAR(Distance(oldest.ring[3], oldest.position), 5.0f + 10.0f * oldest.age, 1e-3);
    EXPECT_NEAR(head.age, std::max(0.0f, t.points[1].age - 2.5f * std::sqrt(50.0f) / 10.0f), 1e-5);

    // A move with a component exactly 0 builds its ring around +z.
    Move(Vec3{10, 0, 0});
    for (const Vec3& v : t.points[0].ring) EXPECT_FLOAT_EQ(v.z, t.points[0].position.z);
}

TEST_F(TrailTest, MeshesOnTheTrace) {
    const struct {
        const char* keys;
        int points;
        std::vector<std::string> trace;
        uint32_t cull;
    } cases[] = {
        {"(type CROSS)", 5, {Mesh(20, 48)}, D3DCULL_NONE},
        {"(type PIPE 6)", 5, {Mesh(30, 144)}, D3DCULL_CW},
        {"(type CROSS)", 1, {}, D3DCULL_NONE},
        {"(type PIPE)", 1, {}, D3DCULL_CW},
        {"(type PIPE 258)", 5, {Mesh(10, 48)}, D3DCULL_CW},  // the count's low byte: rings of 2
        {"(type PIPE 256)", 5, {}, D3DCULL_CW},              // rings of none
        {"(type PARTICLE)(dist 5)", 1, {Fan()}, D3DCULL_NONE},
        {"(type none)", 5, {}, 0},
    };
    for (const auto& c : cases) {
        Make(c.keys);
        Move(Vec3{5, 1, 1}, c.points);
        ASSERT_EQ(trail->pointCount, c.points) << c.keys;
        // The key says the other way, so that the culling the form wants must be sent.
        cachedStateKey = c.cull == D3DCULL_CW ? kStateKeyTwoSided : 0;
        draw.d->SetRenderState(D3DRENDERSTATE_CULLMODE, 0);
        EXPECT_EQ(Draw(), c.trace) << c.keys;
        EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_CULLMODE), c.cull) << c.keys << ": left so after the draw";
    }

    // Segment 0 of each form, and the colour of each point's age.
    Make("(type CROSS)(color ff0000ff 00ff0000 1)");
    Move(Vec3{5, 1, 1}, 2);
    Draw();
    EXPECT_EQ(draw.nd.backend->lastIndices, (std::vector<uint16_t>{0, 6, 2, 0, 4, 6, 1, 7, 5, 1, 3, 7}));
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_ONE) << "additive while drawing";
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    const auto* v = draw.LastVertices();
    EXPECT_EQ(v[0].colour, LerpColour(trail->colour1, trail->colour2, trail->points[0].age));
    EXPECT_EQ(v[4].colour, LerpColour(trail->colour1, trail->colour2, 0.7f));
    EXPECT_FLOAT_EQ(v[1].u, 0.25f);

    Make("(type PIPE 6)");
    Move(Vec3{5, 1, 1}, 2);
    Draw();
    const std::vector<uint16_t>& pipe = draw.nd.backend->lastIndices;
    ASSERT_EQ(pipe.size(), 36u);
    EXPECT_EQ(std::vector<uint16_t>(pipe.begin(), pipe.begin() + 6), (std::vector<uint16_t>{0, 7, 1, 0, 6, 7}));
    EXPECT_EQ(std::vector<uint16_t>(pipe.end() - 6, pipe.end()), (std::vector<uint16_t>{5, 6, 0, 5, 11, 6}))
        << "closed without a seam vertex";
}

TEST_F(TrailTest, IndexListHysteresisAndLimits) {
    TrailEffect& t = Make("(type CROSS)");
    t.SetPointCount(20);
    EXPECT_EQ(t.indices.size(), 19u * 12);
    t.SetPointCount(15);
    EXPECT_EQ(t.indices.size(), 19u * 12) << "7 points less: kept";
    EXPECT_EQ(t.indexedPoints, 20);
    t.SetPointCount(12);
    EXPECT_EQ(t.indices.size(), 11u * 12) << "8 less: cut to 11 segments";
    t.SetPointCount(1);
    EXPECT_EQ(t.indices.size(), 11u * 12);
    t.SetPointCount(16);
    TrailEffect fresh;
    ASSERT_TRUE(Load(fresh, "c.trail", "(type CROSS)"));
    fresh.SetPointCount(16);
    EXPECT_EQ(t.indices, fresh.indices) << "only the new segments were written, and match";

    // A byte-sized ring with 16-bit indices: the oldest points make room.
    TrailEffect& wide = Make("(type PIPE 255)(pointLife 0)");
    Move(Vec3{1, 1, 1}, 300);
    EXPECT_EQ(wide.pointCount, 257);
    EXPECT_FLOAT_EQ(wide.points.back().position.x, 44.0f);
    EXPECT_EQ(Draw(), std::vector<std::string>{Mesh(255 * 257, 256 * 6 * 255)});
    uint16_t highest = 0;
    for (uint16_t i : draw.nd.backend->lastIndices) highest = std::max(highest, i);
    EXPECT_EQ(highest, 255 * 257 - 1);
}

TEST_F(TrailTest, TextureVAlongThePath) {
    // moveV 0: v sums the segments from the oldest, one per dist.
    TrailEffect& path = Make("(type CROSS)(dist 10)(pointLife 10)");
    Move(Vec3{0, 0, 5}, 3);
    ASSERT_EQ(path.pointCount, 3);
    EXPECT_NEAR(path.points[0].v, 1.0f, 1e-5);
    Draw();
    const auto* v = draw.LastVertices();
    EXPECT_NEAR(v[0].v, 1.0f, 1e-5);
    EXPECT_NEAR(v[4].v, 0.5f, 1e-5);
    EXPECT_NEAR(v[8].v, 0.0f, 1e-5);

    // moveV 2: fixed to the head; the points beyond one texture length draw at v 1 and go at the
    // next update.
    TrailEffect& head = Make("(type PIPE 3)(dist 10)(moveV 2)(pointLife 100)");
    Move(Vec3{0, 0, 4}, 5);
    ASSERT_EQ(head.pointCount, 5);
    Draw();
    v = draw.LastVertices();
    const float expected[] = {0.0f, 0.4f, 0.8f, 1.0f, 1.0f};
    for (int p = 0; p < 5; ++p) EXPECT_NEAR(v[3 * p].v, expected[p], 1e-5) << p;
    Age(0.01);
    EXPECT_EQ(head.pointCount, 3);
}

TEST_F(TrailTest, ScaleModifierAndCopies) {
    TrailEffect& t = Make("(type PIPE)(size 4 6)(dist 10)(rot 1)(randPos 2)(pointLife 2)");
    Move(Vec3{5, 1, 1}, 3);
    t.SetModifier(2, 2.0f);
    EXPECT_FLOAT_EQ(t.size, 8.0f);
    EXPECT_FLOAT_EQ(t.sizeDelta, 4.0f);
    EXPECT_FLOAT_EQ(t.dist, 20.0f);
    EXPECT_FLOAT_EQ(t.rot, 4.0f * 3.14159265f);
    EXPECT_FLOAT_EQ(t.randPos, 4.0f);
    EXPECT_FLOAT_EQ(t.ageRate, 0.25f);
    t.SetModifier(2, 2.0f);
    EXPECT_FLOAT_EQ(t.size, 16.0f) << "repeated calls compound";
    t.SetModifier(1, 5.0f);
    EXPECT_FLOAT_EQ(t.size, 16.0f);
    EXPECT_FLOAT_EQ(t.ModifierValue(0), 5.0f);

    std::unique_ptr<Effect> copy = t.Clone();
    auto& c = static_cast<TrailEffect&>(*copy);
    EXPECT_TRUE(c.points.empty());
    EXPECT_TRUE(c.indices.empty());
    EXPECT_EQ(c.ringSize, 3);
    EXPECT_EQ(c.u.size(), 3u);
    EXPECT_FLOAT_EQ(c.ageRate, 0.125f);
    EXPECT_EQ(c.lastPos.x, t.lastPos.x);
}

// Any scale is taken and stored, a negative one as well; only what would divide by zero is held: a
// dist of 0 becomes the smallest dist, and a scale of 0 leaves the ageing rate.
TEST_F(TrailTest, AnyScaleIsTakenAndNothingDividesByZero) {
    const struct {
        float scale;
        float size, dist, ageRate;
    } cases[] = {
        {-3.0f, -12.0f, -30.0f, -1.0f / 6.0f},
        {0.0f, 0.0f, TrailEffect::kSmallestDist, 0.5f},
        {0.5f, 2.0f, 5.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        TrailEffect& t = Make("(type PARTICLE)(size 4)(dist 10)(pointLife 2)");
        t.SetModifier(2, c.scale);
        EXPECT_FLOAT_EQ(t.size, c.size);
        EXPECT_FLOAT_EQ(t.dist, c.dist);
        EXPECT_FLOAT_EQ(t.ageRate, c.ageRate);
        EXPECT_FLOAT_EQ(t.ModifierValue(1), c.scale) << "stored";
        // It still moves, ages and draws.
        Move(Vec3{5, 1, 1}, 3);
        t.Update();
        Draw();
    }
}

}  // namespace
