// The demo bow's arrow drawn on headless GL: a hero shoots at an enemy through the actor's attack,
// and the objects of the location drawn from just above the arrow mid-flight show its yellow shaft
// where the missile is; once it has hit and left the location, the same view shows none.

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
#include "demo_models.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/effect_library.h"
#include "game/session/game_session.h"
#include "gl_test_util.h"
#include "items/weapon.h"
#include "level/dynamic_object_factory.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/missiles/missile.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/game_world.h"
#include "support/repository_data_root.h"
#include "support/scoped_value.h"

namespace {

constexpr uint32_t kArrowSky = 0xFF203040u;

// Unlit, the shaft shows its texture's one colour as it stands.
bool IsArrowPaint(uint32_t argb) { return (argb | 0xFF000000u) == kArrowPaint; }

class GlArrowFlight : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        const std::filesystem::path repository =
            std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(repository / "data/models/demo/arrow/arrow_mesh.raw"))
            GTEST_SKIP() << "the arrow's model is made by the build's demo_models target";
        dataRoot.emplace();
        textureManager.device = device.get();
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        RegisterItemKinds();
        RegisterMagicKinds();
        BuildHitHandlerTables();
        location.dynamicObjects->SetGrid(4, 4);
    }
    void TearDown() override {
        world.reset();
        PrototypeCache::ClearAll();
        DestroyHitHandlerTables();
        effectLibrary.Clear();  // its effects hold textures
        textureManager.Clear();
        textureManager.device = nullptr;
        dataRoot.reset();
        GlDrawTest::TearDown();
    }

    // The location's objects seen from above and in front of the point, looking down at it.
    // VELTOR_ARROW_FRAME names a folder to write the picture to, as name.tga.
    std::vector<uint32_t> Draw(const Vec3& at, const char* name) {
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kArrowSky, 1.0f, 0);
        ApplyPerspective(d, Vec3{at.x, at.y + 40, at.z + 20}, Vec3{0, -40, -20}, 60, 1, 1, 1000, 0, 0, kWidth,
                         kHeight, kWidth, kHeight);
        d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        d.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        SetCulling(false);
        for (DynamicObject* object : location.dynamicObjects->objects) object->Render(63, 0, 0, 0);
        std::vector<uint32_t> pixels = Colours(d);
        WriteFrameIfAsked(d, "VELTOR_ARROW_FRAME", name);
        return pixels;
    }

    // The thin shaft may fall a pixel beside the point's own.
    bool PaintNear(const std::vector<uint32_t>& pixels, const Vec3& point) {
        device->SetWorldMatrix(nullptr);
        float x = 0, y = 0;
        ToScreen(*device, point, &x, &y);
        for (int py = static_cast<int>(y) - 1; py <= static_cast<int>(y) + 1; ++py)
            for (int px = static_cast<int>(x) - 1; px <= static_cast<int>(x) + 1; ++px)
                if (px >= 0 && px < kWidth && py >= 0 && py < kHeight && IsArrowPaint(pixels[py * kWidth + px]))
                    return true;
        return false;
    }

    SkeletalModelManager models;
    ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    game_world::WorldActor* hero = nullptr;
    game_world::UprightSegmentTarget* enemy = nullptr;
    std::unique_ptr<Location> world = std::make_unique<Location>();  // its effects go before the textures
    Location& location = *world;
    std::optional<RepositoryDataRoot> dataRoot;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    ScopedValue<double> frameStep{frameTime, 0.02};
    // An even frame: an object nobody has drawn yet still moves on it.
    ScopedValue<int> evenFrame{frameCounter, 0};
};

TEST_F(GlArrowFlight, TheBowsArrowShowsWhereItFliesAndNotOnceItIsGone) {
    Weapon* bow = AsWeapon(DynamicObjectManager::CreateByName("data\\items\\weapons\\bow.weapon", 0, nullptr));
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(bow->missile, nullptr);
    ASSERT_NE(bow->missile->model, nullptr) << "the arrow names its model";

    hero = new game_world::WorldActor("hero");
    hero->SetSide(kSideHero);
    location.dynamicObjects->Add(hero, true);
    hero->PlayIdle(0.0f, false);
    hero->AddNaturalWeapon(bow);
    enemy = new game_world::UprightSegmentTarget("enemy");
    enemy->position = {250.0f, 0.0f, 0.0f};
    enemy->SetSide(kSideEnemy0);
    enemy->hitPoints = enemy->maxHitPoints = 100.0f;
    location.dynamicObjects->Add(enemy, true);
    location.hero = hero;

    ASSERT_TRUE(hero->Attack(enemy, false, false));
    ASSERT_TRUE(hero->StrikeHit(0, 0.0f, 0));
    Missile* arrow = nullptr;
    for (DynamicObject* object : location.dynamicObjects->objects)
        if (Missile* missile = AsMissile(object)) arrow = missile;
    ASSERT_NE(arrow, nullptr);
    for (int step = 0; step < 5; ++step) arrow->StepFlight();
    ASSERT_NE(arrow->state, 3) << "still in flight";
    const Vec3 at = arrow->position;
    ASSERT_GT(at.x, 40.0f);
    ASSERT_LT(at.x, 200.0f);

    // The shaft runs along the missile's z axis, the way it flies (the model drawn 50 times larger):
    // its middle shows the paint; behind the nock and beside the shaft there is only sky.
    const Mat34& placed = *arrow->GetWorldMatrix();
    Vec3 middle{0, 0, 0.3f}, behind{0, 0, -0.2f}, beside{0.2f, 0, 0.3f};
    placed.Transform(&middle);
    placed.Transform(&behind);
    placed.Transform(&beside);
    std::vector<uint32_t> pixels = Draw(middle, "flight");
    EXPECT_TRUE(PaintNear(pixels, middle));
    const auto painted = std::count_if(pixels.begin(), pixels.end(), IsArrowPaint);
    EXPECT_GT(painted, 20);
    EXPECT_EQ(WorldPixel(pixels, behind), kArrowSky);
    EXPECT_EQ(WorldPixel(pixels, beside), kArrowSky);

    const float before = enemy->hitPoints;
    for (int step = 0; step < 100 && arrow->state != 3; ++step) arrow->StepFlight();
    EXPECT_LT(enemy->hitPoints, before) << "the arrow hit";
    location.dynamicObjects->UpdatePaused();  // the switched-off arrow leaves the location
    for (DynamicObject* object : location.dynamicObjects->objects) EXPECT_EQ(AsMissile(object), nullptr);
    pixels = Draw(middle, "gone");
    EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), IsArrowPaint), 0);
}

}  // namespace
