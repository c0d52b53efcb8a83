// Stepping and drawing particle systems: what the flow emits, the emission cone and the game's
// random sequence, the two updates' motion, landing on the floor, deaths, and the one strip per
// emitter on the Null device with only the render states that changed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "fx/fx_draw_scope.h"
#include "fx/particles/particle_system.h"
#include "platform/render/render_types.h"

namespace {

constexpr float kPi = 3.14159265f;
const Mat3 kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Degrees between two directions.
float AngleBetween(const Vec3& a, const Vec3& b) {
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(a, b) / (Length(a) * Length(b))))) * 180.0f / kPi;
}

class ParticleSimulationTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        CrtSeed(1);
        frameTime = 0.125;
    }
    void TearDown() override { frameTime = 0.0; }

    // A started system of the definition lines (one emitter unless they say "generator" again).
    std::unique_ptr<ParticleSystem> Started(const std::string& lines, int emitSwitch = 1) {
        data.Write("data\\fx\\t.par", "generator\n" + lines);
        auto system = std::make_unique<ParticleSystem>();
        EXPECT_TRUE(system->Load("data\\fx\\t.par"));
        EXPECT_EQ(system->Start(emitSwitch), 1);
        return system;
    }
    // Puts a particle into the emitter's ring as its newest one.
    static ParticleRecord& Place(ParticleSystem& e, const Vec3& position, const Vec3& velocity, double age = 0.0) {
        ParticleRecord& p = e.ring[static_cast<size_t>(e.ringIndex)];
        if (!p.alive) ++e.liveCount;
        p = {age, 1, position, velocity};
        e.ringIndex = (e.ringIndex + 1) % static_cast<int>(e.ring.size());
        return p;
    }
    static std::vector<ParticleRecord> Live(const ParticleSystem& e) {
        std::vector<ParticleRecord> live;
        for (const ParticleRecord& p : e.ring)
            if (p.alive) live.push_back(p);
        return live;
    }
    std::vector<std::string> Draws() const { return nd.backend->trace; }
    const SharedVertex* LastVertices() const { return draw.LastVertices(); }

    DataFolder data;
    FxDrawScope draw;
    NullDevice& nd = draw.nd;
    RenderDevice* d = draw.d;
    const Vec3 origin = {0, 0, 0};
    const Vec3 upward = {0, 1, 0};
    const Vec3 xAxis = {1, 0, 0};
};

// 16 a second is one particle every 62.5 ms: steps of 125 ms emit two each.
TEST_F(ParticleSimulationTest, TheFlowDecidesWhatIsEmitted) {
    const struct {
        const char* what;
        const char* lines;
        int emitSwitch;
        bool enabled;
        int live;
    } cases[] = {
        {"steady", "flow t 0 f 0 n 16\n", 1, true, 8},
        {"no burst builds up while the flow is 0", "flow t 0 f 0 n 0\nflow t 499 f 0 n 0\nflow t 500 f 0 n 16\nangle t 2000 f 0 lo 0 hi 0\n", 1, true, 2},
        {"a negative rate emits nothing", "flow t 0 f 0 n -16\n", 1, true, 0},
        {"emit switch 0", "flow t 0 f 0 n 16\n", 0, true, 0},
        {"disabled", "flow t 0 f 0 n 16\n", 1, false, 0},
        {"a rate beyond the clock's precision", "flow t 0 f 0 n 3e38\n", 1, true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ParticleSystem> system = Started(std::string(c.lines) + "alpha t 2000 f 0 a 1\n", c.emitSwitch);
        if (!c.enabled) system->Enable(false);
        for (int i = 0; i < 4; ++i) system->UpdateOriented(origin, kIdentity, 0.125f);
        EXPECT_EQ(system->liveCount, c.live);
        EXPECT_EQ(static_cast<int>(Live(*system).size()), c.live);
        if (c.live == 0 && c.emitSwitch && c.enabled) {
            EXPECT_DOUBLE_EQ(system->emittedTime, 0.5) << "kept up with the age";
        }
    }

    // A full ring overwrites its oldest particles: of half a second at 1000 a second the newest 200
    // are left.
    std::unique_ptr<ParticleSystem> full = Started("flow t 0 f 0 n 1000\nalpha t 2000 f 0 a 1\n");
    ASSERT_EQ(full->ring.size(), 200u);
    full->UpdateOriented(origin, kIdentity, 0.5f);
    EXPECT_EQ(full->liveCount, 200);
    double oldest = 0.0;
    for (const ParticleRecord& p : Live(*full)) oldest = std::fmax(oldest, p.age);
    EXPECT_NEAR(oldest, 0.2, 1e-6);
}

// Both updates report the particles alive before their step: the owner sees the last ones one
// step after they died.
TEST_F(ParticleSimulationTest, UpdatesCountBeforeTheStep) {
    const std::function<int(ParticleSystem&)> updates[] = {
        [&](ParticleSystem& s) { return s.Update(origin, upward, xAxis, 0.125f); },
        [&](ParticleSystem& s) { return s.UpdateOriented(origin, kIdentity, 0.125f); },
    };
    for (const auto& update : updates) {
        std::unique_ptr<ParticleSystem> system = Started("flow t 0 f 0 n 16\nalpha t 250 f 0 a 255\nradius t 0 f 0 r 1\n");
        std::vector<int> counts;
        counts.push_back(update(*system));
        system->Enable(false);  // the two emitted fly on until they are older than 250 ms
        for (int i = 0; i < 4; ++i) counts.push_back(update(*system));
        EXPECT_EQ(counts, (std::vector<int>{0, 2, 2, 2, 0}));
        EXPECT_EQ(system->liveCount, 0);
    }
    ParticleSystem never;
    EXPECT_EQ(never.Update(origin, upward, xAxis, 0.1f), 0) << "nothing moves before a ring exists";
}

// Cone half-angles and start speeds are whole numbers drawn between the tracks' bounds, the
// azimuth a whole number of radians; the particles have flown since they were due.
TEST_F(ParticleSimulationTest, EmitsInTheConeAtWholeDegreesAndSpeeds) {
    const char* lines = "flow t 0 f 0 n 1000\nangle t 0 f 0 lo 10 hi 40\ninitvel t 0 f 0 lo 5 hi 15\nalpha t 2000 f 0 a 1\n";
    std::unique_ptr<ParticleSystem> oriented = Started(lines);
    oriented->UpdateOriented(origin, kIdentity, 0.2f);
    std::unique_ptr<ParticleSystem> aimed = Started(lines);
    aimed->Update(origin, xAxis, upward, 0.2f);
    int differentSpeeds = 0;
    float firstSpeed = -1.0f;
    for (auto* system : {oriented.get(), aimed.get()}) {
        const bool perStep = system == aimed.get();
        const Vec3 axis = perStep ? xAxis : upward;
        ASSERT_EQ(system->liveCount, 200);
        for (const ParticleRecord& p : Live(*system)) {
            const float angle = AngleBetween(p.velocity, axis);
            EXPECT_GE(angle, 9.95f);
            EXPECT_LE(angle, 40.05f);
            EXPECT_NEAR(angle, std::round(angle), 0.05f);
            const float speed = Length(p.velocity) / (perStep ? 0.2f : 1.0f);
            EXPECT_NEAR(speed, std::round(speed), 0.01f);
            EXPECT_GE(speed, 4.99f);
            EXPECT_LE(speed, 15.01f);
            if (firstSpeed < 0.0f) firstSpeed = speed;
            if (std::fabs(speed - firstSpeed) > 0.5f) ++differentSpeeds;
            if (!perStep) {
                float azimuth = std::atan2(p.velocity.x, p.velocity.z);
                if (azimuth < -0.01f) azimuth += 2.0f * kPi;
                EXPECT_NEAR(azimuth, std::round(azimuth), 0.01f);
                // Emitted at the origin, flown for its age at its speed.
                EXPECT_NEAR(Length(p.position), speed * static_cast<float>(p.age), 1e-3f);
            }
        }
    }
    EXPECT_GT(differentSpeeds, 50) << "drawn at random";

    // The orientation turns the cone's axis; the speeds scale with it.
    const char* straight = "flow t 0 f 0 n 16\ninitvel t 0 f 0 lo 10 hi 10\nalpha t 2000 f 0 a 1\n";
    const Mat3 yToX = {{0, 2, 0, -2, 0, 0, 0, 0, 2}};  // twice a quarter turn about z
    std::unique_ptr<ParticleSystem> turned = Started(straight);
    turned->UpdateOriented(Vec3{5, 0, 0}, yToX, 0.125f);
    const std::vector<ParticleRecord> two = Live(*turned);
    ASSERT_EQ(two.size(), 2u);
    for (const ParticleRecord& p : two) {
        EXPECT_NEAR(p.velocity.x, 20.0f, 1e-4f);
        EXPECT_NEAR(p.velocity.y, 0.0f, 1e-4f);
        EXPECT_NEAR(p.position.x, 5.0f + 20.0f * static_cast<float>(p.age), 1e-4f);
    }
}

// The direction update's frame when the direction or the up vector gives none: the cone keeps its
// half-angle about the direction (or +y for none) and nothing is not a number.
TEST_F(ParticleSimulationTest, DirectionFramesWithoutAnUpAcrossThem) {
    const struct {
        Vec3 direction, up, axis;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 5, 0}, {0, 1, 0}, {0, 1, 0}},
        {{0, 0, -2}, {0, 0, 0}, {0, 0, -1}},
        {{1, 0, 0}, {-3, 0, 0}, {1, 0, 0}},
        {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ParticleSystem> system =
            Started("flow t 0 f 0 n 40\nangle t 0 f 0 lo 30 hi 30\ninitvel t 0 f 0 lo 8 hi 8\nalpha t 2000 f 0 a 1\n");
        system->Update(origin, c.direction, c.up, 0.5f);
        ASSERT_EQ(system->liveCount, 20);
        for (const ParticleRecord& p : Live(*system)) {
            EXPECT_NEAR(Length(p.velocity), 4.0f, 1e-3f) << "8 a second, per half-second step";
            EXPECT_NEAR(AngleBetween(p.velocity, c.axis), 30.0f, 0.05f)
                << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        }
    }
}

// One particle stepped by hand through gravity, acceleration and the floor.
TEST_F(ParticleSimulationTest, MotionAndLanding) {
    const float step = 0.125f;
    frameTime = 0.5;  // the direction update's gravity goes by the frame, not the step
    std::unique_ptr<ParticleSystem> aimed = Started("genaccel x 0 z 16 y 0\nalpha t 5000 f 0 a 1\nradius t 0 f 0 r 1\n", 0);
    aimed->SetGravity(8.0f);
    Place(*aimed, Vec3{0, 10, 0}, Vec3{1, 2, 0});  // a displacement per step
    aimed->Update(origin, upward, xAxis, step);
    ParticleRecord p = Live(*aimed)[0];
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.position.y, 12.0f);
    EXPECT_FLOAT_EQ(p.velocity.y, -2.0f) << "2 - 8 x 0.5";
    EXPECT_FLOAT_EQ(p.velocity.z, 0.25f) << "16 x step squared";

    std::unique_ptr<ParticleSystem> oriented = Started("genaccel x 0 z 16 y 0\nalpha t 5000 f 0 a 1\n", 0);
    oriented->SetGravity(8.0f);
    Place(*oriented, Vec3{0, 10, 0}, Vec3{8, 16, 0});  // per second
    oriented->UpdateOriented(origin, kIdentity, step);
    p = Live(*oriented)[0];
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.position.y, 12.0f);
    EXPECT_FLOAT_EQ(p.velocity.y, 15.0f) << "16 - 8 x step";
    EXPECT_FLOAT_EQ(p.velocity.z, 2.0f) << "16 x step";

    // Landing, per second in the oriented update; the floor at 0.
    const struct {
        const char* what;
        float gravity, bounce, friction, impart;
        Vec3 velocity;
        int steps;
        Vec3 after;
        float height;
    } cases[] = {
        {"bounce 0.5 rises at half the speed", 0, 0.5f, 1.0f, 0.0f, {0, -16, 0}, 1, {0, 8, 0}, 0.001f},
        {"the fall's speed pushed along the slide", 0, 0.0f, 1.0f, 0.5f, {24, -80, 8}, 1, {54, 0, 18}, 0.001f},
        {"x = -z gives no push", 0, 0.0f, 1.0f, 0.5f, {16, -80, -16}, 1, {16, 0, -16}, 0.001f},
        {"friction 0.9 at a landing", 0, 0.0f, 0.9f, 0.0f, {16, -8, 0}, 1, {14.4f, 0, 0}, 0.001f},
        // Resting on the floor, gravity pulls it below again at every second step.
        {"friction 0.9 sliding", 8, 0.0f, 0.9f, 0.0f, {16, -8, 0}, 5, {16 * 0.729f, 0, 0}, 0.001f},
        {"rising is no landing", 0, 0.5f, 1.0f, 0.0f, {0, 4, 0}, 1, {0, 4, 0}, -0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ParticleSystem> system = Started("alpha t 5000 f 0 a 1\n", 0);
        system->SetGravity(c.gravity);
        system->SetFloor(0.0f, c.impart, c.friction);
        system->SetBounce(c.bounce);
        Place(*system, Vec3{0, c.velocity.y < 0 ? 0.5f : -1.0f, 0}, c.velocity);
        for (int i = 0; i < c.steps; ++i) system->UpdateOriented(origin, kIdentity, step);
        p = Live(*system)[0];
        EXPECT_NEAR(p.velocity.x, c.after.x, 1e-4f);
        EXPECT_NEAR(p.velocity.y, c.after.y, 1e-4f);
        EXPECT_NEAR(p.velocity.z, c.after.z, 1e-4f);
        EXPECT_NEAR(p.position.y, c.height, 1e-6f);
    }
}

TEST_F(ParticleSimulationTest, ASmallRadiusKillsOnlyInTheDirectionUpdate) {
    const char* lines = "radius t 0 f 0 r 1\nradius t 100 f 0 r 0.05\nradius t 300 f 0 r 1\nalpha t 1000 f 0 a 1\n";
    std::unique_ptr<ParticleSystem> aimed = Started(lines, 0);
    std::unique_ptr<ParticleSystem> oriented = Started(lines, 0);
    for (ParticleSystem* system : {aimed.get(), oriented.get()}) {
        Place(*system, origin, origin, 0.05);
        Place(*system, origin, origin, 0.1);
    }
    EXPECT_EQ(aimed->Update(origin, upward, xAxis, 0.05f), 2);
    EXPECT_EQ(aimed->liveCount, 1) << "the one at 100 ms is below a tenth";
    EXPECT_NEAR(Live(*aimed)[0].age, 0.1, 1e-6) << "the younger one lives on";
    EXPECT_EQ(oriented->UpdateOriented(origin, kIdentity, 0.05f), 2);
    EXPECT_EQ(oriented->liveCount, 2);

    // Moving the system moves its live particles.
    oriented->Translate(Vec3{1, 2, 3});
    for (const ParticleRecord& p : Live(*oriented)) EXPECT_EQ(p.position.z, 3.0f);
}

TEST_F(ParticleSimulationTest, DrawsOneStripPerEmitter) {
    std::unique_ptr<ParticleSystem> system = Started(
        "alpha t 0 f 0 a 300\ncolor t 0 f 0 c 204060\nradius t 0 f 0 r 2\n"
        "generator\ngenblend s 302 d 303\nalpha t 0 f 0 a 200\nradius t 0 f 0 r 1\n",
        0);
    ParticleSystem& second = *system->next;
    Place(*system, Vec3{10, 0, 0}, origin);
    Place(*system, Vec3{20, 0, 0}, origin);
    Place(second, Vec3{0, 5, 0}, origin);
    // The camera looks along -x: right is +z, up is +y.
    d->viewMatrix.rot = {{0, 0, 1, 0, 1, 0, -1, 0, 0}};
    d->SetWorldMatrix(Mat34{{{2, 0, 0, 0, 2, 0, 0, 0, 2}}, {1, 1, 1}});
    d->SetRenderState(D3DRENDERSTATE_SRCBLEND, 99);
    d->SetRenderState(D3DRENDERSTATE_DESTBLEND, 99);
    d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 99);
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, 99);
    cachedStateKey = 0x80560002u;  // blending source alpha, one minus source alpha, no culling
    nd.backend->trace.clear();

    system->Render(0, 255, 1.5f);
    char first[96], next[96];
    std::snprintf(first, sizeof first, "draw type=%d fvf=0x152 vertices=12 indices=0 texture0=0", D3DPT_TRIANGLESTRIP);
    std::snprintf(next, sizeof next, "draw type=%d fvf=0x152 vertices=6 indices=0 texture0=0", D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(Draws(), (std::vector<std::string>{first, next}));
    // Only the destination factor differed for the first emitter; the second sets it back.
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_SRCBLEND), 99u);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_DESTBLEND), 6u);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 99u);
    EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_CULLMODE), 99u);
    EXPECT_EQ(cachedStateKey, 0x80560002u);
    EXPECT_EQ(std::memcmp(&d->worldMatrix, &identityMatrix, sizeof(Mat34)), 0);

    // The second emitter's square: corners at 1.5 its radius along the camera's right and up.
    const SharedVertex* v = LastVertices();
    const struct {
        float y, z, u, w;
    } corners[6] = {{6.5f, -1.5f, 0, 0}, {6.5f, -1.5f, 0, 0}, {3.5f, -1.5f, 0, 1},
                    {6.5f, 1.5f, 1, 0},  {3.5f, 1.5f, 1, 1},  {3.5f, 1.5f, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, 0.0f) << i;
        EXPECT_FLOAT_EQ(v[i].y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].z, corners[i].z) << i;
        EXPECT_EQ(v[i].u, corners[i].u) << i;
        EXPECT_EQ(v[i].v, corners[i].w) << i;
        EXPECT_EQ(v[i].nz, 1.0f) << i;
        EXPECT_EQ(v[i].colour, 0xC8000000u) << "alpha 200, no colour keys";
    }

    // The tracks' colours, taken to eight bits (alpha 300 shows as 44, faded to half as 150), newest
    // first; then a colour for all.
    const struct {
        uint32_t colour;
        int alpha;
        uint32_t drawn;
    } colours[] = {{0, 255, 0x2C204060u}, {0, 128, 0x96204060u}, {0xFF00FF00u, 7, 0xFF00FF00u}};
    for (const auto& c : colours) {
        nd.backend->trace.clear();
        second.liveCount = 0;  // only the first emitter draws
        second.ring.assign(second.ring.size(), ParticleRecord{});
        system->Render(c.colour, c.alpha, 1.0f);
        ASSERT_EQ(Draws().size(), 1u);
        v = LastVertices();
        EXPECT_FLOAT_EQ(v[0].x, 20.0f) << "the newest first";
        for (int i = 0; i < 12; ++i) EXPECT_EQ(v[i].colour, c.drawn) << std::hex << c.colour;
    }

    // No room in the buffer, or no ring: nothing is drawn.
    nd.backend->trace.clear();
    const int buffer = sharedVertexBuffer;
    sharedVertexBuffer = 0;
    system->Render(0, 255, 1.0f);
    sharedVertexBuffer = buffer;
    ParticleSystem unstarted;
    unstarted.Render(0, 255, 1.0f);
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
