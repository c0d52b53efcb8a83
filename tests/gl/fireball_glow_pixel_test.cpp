// The demo fireball on headless GL: cast by a hero at the demo goblin, the ball flies, hits and
// leaves the goblin wearing the warm "glow" layer; the goblin drawn in that same pose with and
// without its layer differs only where its body is, and there the glow is warmer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/textures/texture_manager.h"
#include "characters/objects/object_side.h"
#include "fx/core/effect_library.h"
#include "game/session/game_session.h"
#include "gl_test_util.h"
#include "level/dynamic_object_factory.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/game_world.h"
#include "support/random_table_aside.h"
#include "support/repository_data_root.h"
#include "support/scoped_value.h"

namespace {

// Opaque, with more blue (0x30) than red (0x10). The test later finds sky pixels by comparing with
// this exact value, so the clear in Draw and that comparison must share it.
constexpr uint32_t kGlowSky = 0xFF102030u;

// The channels come back as signed ints because the test subtracts them: the sky gives 16 - 48 =
// -32, which would wrap round to a huge number in unsigned arithmetic.
int GlowRed(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int GlowBlue(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

class GlFireballGlow : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        const std::filesystem::path repository =
            std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        // The skip returns from SetUp here, but TearDown still runs, so it has to cope with an
        // empty dataRoot and a goblin that was never made.
        if (!std::filesystem::exists(repository / "data/models/layers/glow.tga") ||
            !std::filesystem::exists(repository / "data/models/demo/worm/worm_mesh.raw"))
            GTEST_SKIP() << "the goblin and the glow layer are made by the build's demo_models target";
        dataRoot.emplace();
        textureManager.device = device.get();
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        RegisterMagicKinds();
        BuildHitHandlerTables();
        modelEffectLibrary.LoadList("data\\models\\layers\\layers.txt");
        location.dynamicObjects->SetGrid(4, 4);
        // A single entry of 0.5 replaces the table's values, so the run does not depend on random
        // numbers.
        randomTable.values = {0.5f};
        randomTable.count = 1;
        randomTable.cursor = 0;
    }
    void TearDown() override {
        // From here on the reference location dangles, so nothing later in TearDown may use it.
        world.reset();
        DestroyHitHandlerTables();
        modelEffectLibrary.Clear();
        effectLibrary.Clear();  // its effects hold textures
        textureManager.Clear();
        // The manager was given a plain pointer from device.get(), so it is cleared before the
        // base fixture's TearDown.
        textureManager.device = nullptr;
        dataRoot.reset();
        GlDrawTest::TearDown();
    }

    // The goblin seen from in front and a little above. VELTOR_GLOW_FRAME names a folder to write the
    // picture to, as name.tga.
    std::vector<uint32_t> Draw(const char* name) {
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGlowSky, 1.0f, 0);
        // The eye is 25 up and 50 along z from the model's centre and looks along (0, -25, -50),
        // which leads straight back to that centre.
        const Vec3 at = goblin->model->boundCenter;
        ApplyPerspective(d, Vec3{at.x, at.y + 25, at.z + 50}, Vec3{0, -25, -50}, 60, 1, 1, 1000, 0, 0, kWidth,
                         kHeight, kWidth, kHeight);
        d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        d.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        SetCulling(false);
        goblin->Render(63, 0, 0, 0);
        std::vector<uint32_t> pixels = Colours(d);
        WriteFrameIfAsked(d, "VELTOR_GLOW_FRAME", name);
        return pixels;
    }

    SkeletalModelManager models;
    // Declared after models, so it is destroyed first and the global pointer never outlives the
    // manager it points to.
    ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    RandomTableAside randomAside;
    game_world::UprightTarget* goblin = nullptr;
    std::unique_ptr<Location> world = std::make_unique<Location>();  // its effects go before the textures
    // Bound when the fixture is constructed, so it must stay declared after world.
    Location& location = *world;
    std::optional<RepositoryDataRoot> dataRoot;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    ScopedValue<double> frameStep{frameTime, 0.02};
    ScopedValue<int> evenFrame{frameCounter, 0};
};

TEST_F(GlFireballGlow, TheHitGoblinWearsTheWarmGlow) {
    auto* hero = new game_world::WorldActor("hero");
    hero->SetSide(kSideHero);
    location.dynamicObjects->Add(hero, true);
    hero->PlayIdle(0.0f, false);
    location.hero = hero;
    goblin = new game_world::UprightTarget("goblin", 12.0f);
    ASSERT_TRUE(goblin->LoadDefinitionFile("data\\actors\\goblin.actor"));
    ASSERT_NE(goblin->model, nullptr);
    goblin->position = {150.0f, 0.0f, 0.0f};
    goblin->SetSide(kSideEnemy0);
    location.dynamicObjects->Add(goblin, true);
    goblin->PlayIdle(0.0f, false);
    // The spell aims at the middle of the goblin's placed model.
    goblin->model->UpdateBoundingCylinder(*goblin->GetWorldMatrix());

    std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_fireball.spell"));
    ASSERT_NE(spell, nullptr);
    ASSERT_TRUE(spell->Cast(hero, goblin, nullptr, nullptr, nullptr, 5));
    ASSERT_TRUE(spell->ContinueCast(hero));
    // The cast does not hand back its missile, so the ball is looked up among the location's
    // objects.
    Missile* ball = nullptr;
    for (DynamicObject* object : location.dynamicObjects->objects)
        if (Missile* missile = AsMissile(object)) ball = missile;
    ASSERT_NE(ball, nullptr);
    // The limit of 200 steps keeps a ball that never arrives from hanging the test; the check of
    // its state then fails instead.
    for (int step = 0; step < 200 && ball->flight && ball->state != 3; ++step) ball->StepFlight();
    ASSERT_EQ(ball->state, 3) << "the ball stopped at the goblin";
    EXPECT_LT(goblin->hitPoints, goblin->maxHitPoints);
    ASSERT_GT(goblin->model->modelEffects.count, 0) << "the layer started";

    // Half a second on the glow has faded in.
    for (int frame = 0; frame < 25; ++frame) goblin->model->UpdateModelEffects(true);
    ASSERT_NE(goblin->model->currentEffect, nullptr);
    // The model is updated once before both pictures and not between them, so the pose cannot
    // account for a difference.
    goblin->model->Update(0.0f, nullptr);
    const std::vector<uint32_t> glowing = Draw("glowing");
    ModelEffectInstance* layer = goblin->model->currentEffect;
    // The layer is detached for the plain picture only, and its pointer is kept to be put back
    // afterwards.
    goblin->model->currentEffect = nullptr;
    const std::vector<uint32_t> plain = Draw("plain");
    goblin->model->currentEffect = layer;
    // The loop below indexes both pictures by the size of the first.
    ASSERT_EQ(glowing.size(), plain.size());

    int changed = 0, warmer = 0, sky = 0;
    for (size_t i = 0; i < glowing.size(); ++i) {
        if (glowing[i] == plain[i]) continue;
        ++changed;
        // Warmth is red minus blue, so plain brightening does not count: from red 100, blue 80 to
        // 140, 90 it rises from 20 to 50, but to 120, 100 it stays at 20.
        if (GlowRed(glowing[i]) - GlowBlue(glowing[i]) > GlowRed(plain[i]) - GlowBlue(plain[i])) ++warmer;
        // Alpha is forced to opaque first, so that only the colour decides whether the plain
        // picture showed sky here.
        if ((plain[i] | 0xFF000000u) == kGlowSky) ++sky;
    }
    // The two limits below scale with this count in integer arithmetic: with 41 changed pixels at
    // least 31 must be warmer and at most 19 may lie on the sky.
    EXPECT_GT(changed, 40) << "the glow covers the goblin's body";
    EXPECT_GT(warmer, changed * 3 / 4) << "and warms it";
    EXPECT_LT(sky, changed / 2) << "it hugs the body rather than the sky around it";
}

}  // namespace
