// The particle effect kind: its keys and written form, its life until its particles have come and
// gone, following its moves, the floor over the terrain under it, its colours and blending on the
// Null device, its orientation and scale, and the uses of the shared definitions and texture its
// copies hold.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/texture_test_util.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/create_effect.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_fixture.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "foundation/text/localisation.h"
#include "fx/particles/particle_effect.h"
#include "fx/particles/particle_manager.h"
#include "fx/particles/particle_system.h"
#include "platform/render/render_types.h"
#include "support/terrain_shape.h"

namespace {

// 16 particles a second straight up at 8 units a second, living 250 ms, radius 1.
constexpr char kStraightUp[] =
    "generator\n"
    "flow t 0 f 0 n 16\n"
    "initvel t 0 f 0 lo 8 hi 8\n"
    "alpha t 0 f 0 a 200\n"
    "alpha t 250 f 0 a 200\n"
    "color t 0 f 0 c 102030\n"
    "radius t 0 f 0 r 1\n";

std::string Written(Effect& effect) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&bytes, &size);
    effect.WriteKeys(file);
    std::fclose(file);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

class ParticleEffectTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        CrtSeed(1);
        data.Write("data\\fx\\up.par", kStraightUp);
        frameTime = 0.125;
    }
    void TearDown() override {
        effect.reset();
        particleManager.Clear();
        FxTest::TearDown();
    }

    // A particle effect of the keys, hosted by the fixture's object.
    ParticleEffect& Make(const std::string& keys) {
        effect = std::make_unique<ParticleEffect>();
        effect->owner = &host;
        EXPECT_TRUE(Load(*effect, "e.part", keys));
        return *effect;
    }
    std::vector<ParticleRecord> Live() const {
        std::vector<ParticleRecord> live;
        for (const ParticleRecord& p : effect->system->ring)
            if (p.alive) live.push_back(p);
        return live;
    }
    const SharedVertex* LastVertices() const { return draw.LastVertices(); }

    FxDrawScope draw;
    NullDevice& nd = draw.nd;
    RenderDevice* d = draw.d;
    std::unique_ptr<ParticleEffect> effect;
};

TEST_F(ParticleEffectTest, KeysAndTheirWrittenForm) {
    std::unique_ptr<Effect> made = CreateEffect("data\\fx\\Smoke.PART");
    ASSERT_NE(dynamic_cast<ParticleEffect*>(made.get()), nullptr);
    ParticleEffect defaults;
    EXPECT_EQ(defaults.renderGroups, 8);
    EXPECT_EQ(Written(defaults), "    (color 0)\n    (size 1.00)\n");

    ParticleEffect& e = Make("(part data\\fx\\up.par)(color FF00ff00)(size 1.5)(minLevel 3)(minLevelImpartY 0.25)"
                             "(minLevelImpartXZ 0.75)(bounce 0.5)(gravity 9)(addY 2)(move 0.5)");
    ASSERT_NE(e.system, nullptr);
    EXPECT_EQ(e.colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(e.size, 1.5f);
    EXPECT_FLOAT_EQ(e.minLevel, 3.0f);
    EXPECT_FLOAT_EQ(e.minLevelImpartY, 0.25f);
    EXPECT_FLOAT_EQ(e.minLevelImpartXZ, 0.75f);
    EXPECT_FLOAT_EQ(e.bounce, 0.5f);
    EXPECT_FLOAT_EQ(e.gravity, 9.0f);
    EXPECT_FLOAT_EQ(e.addY, 2.0f) << "base keys still reach the base";
    EXPECT_EQ(Written(e), "    (color ff00ff00)\n    (size 1.50)\n");

    const struct {
        const char* value;
        float move;
    } moves[] = {{"0.5", 0.5f}, {"3", 1.0f}, {"-1", 0.0f}};
    for (const auto& m : moves) EXPECT_FLOAT_EQ(Make(std::string("(move ") + m.value + ")").move, m.move) << m.value;

    // A definition that cannot be loaded, or lies outside the data folders, leaves no system; the
    // log names the effect file.
    LogCapture log;
    EXPECT_EQ(Make("(part data\\fx\\none.par)").system, nullptr);
    EXPECT_EQ(Make("(part ..\\..\\up.par)").system, nullptr);
    EXPECT_TRUE(particleManager.entries.empty());
    EXPECT_NE(log.Text().find("data\\fx\\e.part: particle definition \"data\\fx\\none.par\" cannot be opened"),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("data\\fx\\e.part: particle definition \"..\\..\\up.par\" lies outside"), std::string::npos)
        << log.Text();
}

// The definition and the texture are paths: ".\" names a file beside the effect file, "LOCAL_PATH\"
// one in the language folder.
TEST_F(ParticleEffectTest, TheDefinitionAndTheTextureAreReadAsPaths) {
    data.Write("data\\local\\up.par", kStraightUp);
    ScopedValue<std::string> local(languageFolder, "data\\local\\");
    const struct {
        const char* keys;
        const char* definition;
        const char* texture;
    } cases[] = {{"(part .\\up.par)(txr .\\dot)", "data\\fx\\up.par", "data\\fx\\dot"},
                 {"(part LOCAL_PATH\\up.par)(txr LOCAL_PATH\\dot)", "data\\local\\up.par", "data\\local\\dot"}};
    for (const auto& c : cases) {
        ParticleEffect& e = Make(c.keys);
        ASSERT_NE(e.system, nullptr) << c.keys;
        ASSERT_NE(e.system->managerEntry, nullptr);
        EXPECT_EQ(e.system->managerEntry->name, c.definition);
        ASSERT_NE(e.texture, nullptr) << c.keys;
        EXPECT_EQ(e.texture->name, c.texture);
    }
}

// Update is true while the particles are awaited and while any are left, false once they have all
// died; stopped, the living ones finish.
TEST_F(ParticleEffectTest, LivesUntilItsParticlesHaveComeAndGone) {
    data.Write("data\\fx\\late.par", "flow t 0 f 0 n 0\nflow t 299 f 0 n 0\nflow t 300 f 0 n 16\nalpha t 100 f 0 a 1\n"
                                     "angle t 1000 f 0 lo 0 hi 0\n");
    ParticleEffect& e = Make("(part data\\fx\\late.par)");
    e.Start();
    EXPECT_TRUE(e.IsRunning());
    EXPECT_FALSE(e.IsFading());
    std::vector<bool> updates;
    for (int i = 0; i < 3; ++i) updates.push_back(e.Update());  // up to 375 ms: the first appear
    EXPECT_EQ(e.system->liveCount, 2);
    e.Stop();
    EXPECT_TRUE(e.IsRunning()) << "particles are still shown";
    EXPECT_TRUE(e.IsFading());
    int vertices = 0, triangles = 0;
    e.CountGeometry(vertices, triangles);
    EXPECT_EQ(vertices, 8);
    EXPECT_EQ(triangles, 4);
    for (int i = 0; i < 3; ++i) updates.push_back(e.Update());
    EXPECT_EQ(updates, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_FALSE(e.IsRunning());
    EXPECT_FALSE(e.IsFading());

    // Never stopped, it ends as well once its first particles have died; a definition that never
    // emits keeps it waiting.
    data.Write("data\\fx\\once.par",
               "flow t 0 f 0 n 8\nflow t 199 f 0 n 8\nflow t 200 f 0 n 0\nalpha t 100 f 0 a 1\nangle t 10000 f 0 lo 0 hi 0\n");
    ParticleEffect& once = Make("(part data\\fx\\once.par)");
    once.Start();
    EXPECT_TRUE(once.Update()) << "one emitted";
    EXPECT_TRUE(once.Update()) << "seen alive, then died";
    EXPECT_FALSE(once.Update()) << "gone";
    data.Write("data\\fx\\never.par", "flow t 0 f 0 n 0\n");
    ParticleEffect& silent = Make("(part data\\fx\\never.par)");
    silent.Start();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(silent.Update());

    // Without a system it ends at once and does nothing.
    ParticleEffect& none = Make("(part data\\fx\\none.par)(color ff0000ff)");
    nd.backend->trace.clear();
    none.Start();
    none.SetPosition(Vec3{1, 2, 3});
    EXPECT_FLOAT_EQ(none.position.y, 2.0f);
    none.Render(8, 0);
    none.Detach(1);
    none.Stop();
    none.Resume();
    int counted = 0;
    none.CountGeometry(counted, counted);
    EXPECT_EQ(counted, 0);
    EXPECT_FALSE(none.IsFading());
    EXPECT_FALSE(none.Update());
    EXPECT_TRUE(nd.backend->trace.empty());
}

TEST_F(ParticleEffectTest, MovesAFloorOverTheTerrainAndDetaching) {
    ParticleEffect& e = Make("(part data\\fx\\up.par)(move 0.5)(minLevel 0)(gravity 2000)");
    // Sloping down toward +x and +z: 120 under (10, 20), 100 under (20, 20).
    ASSERT_TRUE(ShapeTerrain(location, 2, 2, [](float x, float z) { return 160.0f - 2.0f * x - z; }));
    e.SetPosition(Vec3{10, 130, 20});
    e.Start();
    EXPECT_FLOAT_EQ(e.system->floorHeight, 120.0f) << "the terrain under the effect";
    EXPECT_TRUE(e.Update());
    const std::vector<ParticleRecord> before = Live();
    ASSERT_EQ(before.size(), 2u);

    // "move" 0.5: moving by 10 moves the particles by 5; the floor follows the new spot.
    e.SetPosition(Vec3{20, 130, 20});
    const std::vector<ParticleRecord> after = Live();
    for (size_t i = 0; i < after.size(); ++i) EXPECT_FLOAT_EQ(after[i].position.x, before[i].position.x + 5.0f);
    EXPECT_FLOAT_EQ(e.system->floorHeight, 100.0f);
    e.SetPosition(Vec3{10, 130, 20});

    // Gravity pulls them down to the floor, which is where the effect stood, not under each one.
    for (int i = 0; i < 8; ++i) e.Update();
    bool landed = false;
    for (const ParticleRecord& p : Live()) {
        EXPECT_GE(p.position.y, 120.001f - 1e-4f);
        landed = landed || std::fabs(p.position.y - 120.001f) < 1e-4f;
    }
    EXPECT_TRUE(landed);

    // Without an owner location the floor is the level itself; no floor level keeps the old floor.
    e.owner = nullptr;
    e.SetPosition(Vec3{0, 0, 0});
    EXPECT_FLOAT_EQ(e.system->floorHeight, 0.0f);
    e.minLevel = -2000000.0f;
    e.SetPosition(Vec3{0, 10, 0});
    EXPECT_FLOAT_EQ(e.system->floorHeight, 0.0f);

    // Detached with 1 it drops its particles and emits afresh; with 0 it stops to run out.
    e.Detach(1);
    EXPECT_EQ(e.system->liveCount, 0);
    EXPECT_EQ(e.system->emitSwitch, -1);
    e.Update();
    EXPECT_EQ(e.system->liveCount, 2);
    e.Detach(0);
    EXPECT_EQ(e.system->enabled, 0);
    EXPECT_TRUE(e.IsFading());
    e.Resume();
    EXPECT_EQ(e.system->enabled, 1);
    EXPECT_FALSE(e.IsFading());
}

// The draw: the texture on stage 0, one strip from the system, the effect's colour or the tracks',
// and normal blending put back afterwards.
TEST_F(ParticleEffectTest, ColoursAndBlending) {
    data.Write("data\\fx\\dot.tga", TgaFile(4, 4, 32));
    const struct {
        const char* keys;
        uint8_t ownerAlpha;
        uint32_t argument;
        uint32_t drawn;
    } cases[] = {
        {"(color ff00ff00)", 255, 0, 0xFF00FF00u},                     // opaque green whatever the tracks
        {"(color 80000000)", 255, 0, 0xC8102030u},                     // alpha only: the tracks, full
        {"(color 80000000)", 0, 0, 0x64102030u},                       // 200 x 128 / 255
        {"(color ff00ff00)", 255, 0x11223344u, 0x11223344u},           // the caller's colour first
        {"", 64, 0, 0x32102030u},                                      // the owner's fade
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ParticleEffect& e = Make(std::string("(part data\\fx\\up.par)(txr data\\fx\\dot)") + c.keys);
        e.ownerAlpha = c.ownerAlpha;
        e.Start();
        e.Update();
        nd.backend->trace.clear();
        cachedStateKey = 0;
        e.Render(2 | 16, c.argument);
        EXPECT_TRUE(nd.backend->trace.empty()) << "not its draw group";
        e.Render(8, c.argument);
        char strip[96];
        std::snprintf(strip, sizeof strip, "draw type=%d fvf=0x152 vertices=12 indices=0 texture0=%u",
                      D3DPT_TRIANGLESTRIP, d->BackendTexture(e.texture->handle));
        EXPECT_EQ(nd.backend->trace, std::vector<std::string>{strip});
        EXPECT_EQ(LastVertices()[0].colour, c.drawn) << std::hex << LastVertices()[0].colour;
        // After the definition's additive blending (source alpha, one), normal blending again.
        EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_SRCBLEND), 5u);
        EXPECT_EQ(d->GetRenderState(D3DRENDERSTATE_DESTBLEND), 6u);
        EXPECT_EQ(cachedStateKey, 0x80560002u) << "blending and culling as the definition left them";
    }
}

// Never oriented it emits around +y at the definition's speeds; oriented, the speeds scale with
// the size; the scale modifier sets the size.
TEST_F(ParticleEffectTest, OrientationAndScale) {
    ParticleEffect& e = Make("(part data\\fx\\up.par)(size 2)");
    e.Start();
    e.Update();
    for (const ParticleRecord& p : Live()) EXPECT_FLOAT_EQ(p.velocity.y, 8.0f);

    const Mat3 yToZ = {{1, 0, 0, 0, 0, -1, 0, 1, 0}};  // turns +y onto +z
    e.SetOrientation(yToZ);
    e.Start();
    e.system->Start(1);
    e.Update();
    for (const ParticleRecord& p : Live()) {
        EXPECT_NEAR(p.velocity.z, 16.0f, 1e-4f);
        EXPECT_NEAR(p.velocity.y, 0.0f, 1e-4f);
    }

    e.SetModifier(2, 0.5f);
    EXPECT_FLOAT_EQ(e.size, 0.5f);
    EXPECT_FLOAT_EQ(e.scaledOrientation.m[7], 0.5f);
    EXPECT_FLOAT_EQ(e.ModifierValue(1), 0.5f);
    e.SetModifier(1, 3.0f);
    EXPECT_FLOAT_EQ(e.size, 0.5f) << "bit 1 is not the scale";

    // The size scales the radii drawn.
    nd.backend->trace.clear();
    e.Render(8, 0);
    const SharedVertex* v = LastVertices();
    EXPECT_FLOAT_EQ(v[3].x - v[0].x, 1.0f) << "radius 1 x 0.5 each side";
}

TEST_F(ParticleEffectTest, CopiesShareTheEntryAndTheTexture) {
    data.Write("data\\fx\\dot.tga", TgaFile(4, 4, 32));
    ParticleEffect& prototype = Make("(part data\\fx\\up.par)(txr data\\fx\\dot)(color ff0000)(size 3)(move 0.25)"
                                     "(minLevel 5)(bounce 0.5)(gravity 7)");
    prototype.SetOrientation(Mat3{{0, 1, 0, 1, 0, 0, 0, 0, 1}});
    ASSERT_EQ(particleManager.entries.size(), 1u);
    ParticleManagerEntry* entry = particleManager.entries[0].get();
    EXPECT_EQ(entry->uses, 1);
    Texture* texture = prototype.texture;
    ASSERT_NE(texture, nullptr);

    std::unique_ptr<Effect> clone = prototype.Clone();
    auto* copy = dynamic_cast<ParticleEffect*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(entry->uses, 2);
    EXPECT_EQ(copy->system->managerEntry, entry);
    EXPECT_EQ(copy->system->definition, prototype.system->definition);
    EXPECT_EQ(copy->texture, texture);
    EXPECT_EQ(texture->refCount, 2);
    EXPECT_EQ(copy->colour, 0xFF0000u);
    EXPECT_FLOAT_EQ(copy->size, 3.0f);
    EXPECT_FLOAT_EQ(copy->move, 0.25f);
    EXPECT_FLOAT_EQ(copy->minLevel, 5.0f);
    EXPECT_FLOAT_EQ(copy->bounce, 0.5f);
    EXPECT_FLOAT_EQ(copy->gravity, 7.0f);
    EXPECT_EQ(copy->orientation.m[0], 1.0f) << "orientations are not copied";

    effect.reset();
    EXPECT_EQ(entry->uses, 1);
    EXPECT_EQ(texture->refCount, 1);
    clone.reset();
    EXPECT_TRUE(particleManager.entries.empty()) << "the last effect of a file frees its prototype";
    EXPECT_EQ(textureManager.registry.count, 0);
}

}  // namespace
