// The demo demon spell on headless GL: after the cast the imp flies in from the hero and stands
// beside it. Found by drawing the same view before and after and looking where the picture changed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "demo_location_gl.h"
#include "app/shell/frame_loop.h"
#include "app/textures/tga_file_writer.h"
#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "characters/objects/flight_path.h"
#include "characters/objects/object_side.h"
#include "foundation/images/image_desc.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "magic/kinds/summon_magic.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

constexpr int kImpWidth = 640, kImpHeight = 480;

using ImpPixels = std::vector<uint32_t>;  // top row first, 0x00RRGGBB

class SummonImpGl : public DemoLocationGlTest {
protected:
    SummonImpGl() : DemoLocationGlTest(kImpWidth, kImpHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterCharacterKinds();  // the location's actors and the spell's "DEMON"
    }
    void TearDown() override {
        gameSession.currentLocation = nullptr;
        guiManager.mouseFree = false;
        frameTime = realFrameTime = 0.0;
        DemoLocationGlTest::TearDown();
    }

    // Two still turns of the game loop, the back buffer after.
    ImpPixels Frame(Location& location) {
        for (int turn = 0; turn < 2; ++turn) {
            frameTime = realFrameTime = 0.0;
            guiManager.mouseFree = false;
            location.Update();
            device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
            if (!device->BeginScene()) return {};
            location.Render(0);
            device->EndScene();
        }
        ImpPixels out;
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return out;
        // VELTOR_IMP_FRAME=FILE.tga keeps the last frame to look at.
        if (const char* file = std::getenv("VELTOR_IMP_FRAME")) WriteTgaFile(file, picture);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                out.push_back(c & 0xFFFFFFu);
            }
        device->UnlockBackBuffer();
        return out;
    }
    ImpPixels SettledFrame(Location& location) {
        ImpPixels plain = Frame(location);
        for (int settle = 0; settle < 30; ++settle) {
            ImpPixels next = Frame(location);
            if (next == plain) break;
            plain = std::move(next);
        }
        return plain;
    }

    // The imp's and the goblins' skinned models.
    SkeletalModelManager models;
    ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    // An even frame: the imp, not drawn yet, flies on every step.
    ScopedValue<int> evenFrame{frameCounter, 0};
};

TEST_F(SummonImpGl, TheImpStandsBesideTheHeroAfterTheCast) {
    Location location;
    ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
    gameSession.currentLocation = &location;
    background.viewVisible = 1;
    std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_demon.spell"));
    ASSERT_NE(spell, nullptr);
    auto* kind = dynamic_cast<DemonMagic*>(spell->effect.get());
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->demon, nullptr);

    // A hero without a model of its own in the middle of the view, the camera on it.
    auto* hero = new Actor;
    hero->SetSide(kSideHero);
    Vec3 at{0.0f, 0.0f, 0.0f};
    for (DynamicObject* object : location.dynamicObjects->objects)
        if (Actor* actor = AsActor(object); actor && actor->definitionName == "goblin") at = actor->position;
    at.z -= 120.0f;
    at.y = location.GroundHeightAt(at.x, at.z);
    hero->position = at;
    location.dynamicObjects->Add(hero, true);
    location.SetHero(hero);
    location.camera.ResetAngles();
    location.camera.target = hero->position;
    location.camera.UpdateView();
    const ImpPixels before = SettledFrame(location);
    ASSERT_FALSE(before.empty());

    // The point 70 units to the side across the view.
    const Vec3 view = location.camera.direction;
    const float across = std::hypot(view.x, view.z);
    ASSERT_GT(across, 0.0f);
    const Vec3 point{at.x + 70.0f * view.z / across, at.y, at.z - 70.0f * view.x / across};
    ASSERT_EQ(spell->effect->Cast(hero, nullptr, &point), kCastAnimMagic);
    ASSERT_TRUE(spell->effect->Execute(hero, nullptr, &point));
    Demon* imp = kind->demon;
    frameTime = 0.1;
    for (int step = 0; step < 100 && imp->flight; ++step) imp->StepFlight();
    frameTime = 0.0;
    ASSERT_EQ(imp->flight, nullptr) << "landed";
    // It lands where its flight left it: on the point, or a step of the flight short of it when the
    // flight ends by its time.
    const float step = imp->flySpeed * 0.1f;
    EXPECT_LE(std::hypot(imp->position.x - point.x, imp->position.z - point.z), step + 1.0f);

    location.camera.target = hero->position;
    location.camera.UpdateView();
    const ImpPixels after = SettledFrame(location);
    ASSERT_EQ(before.size(), after.size());
    imp->UpdateScreenPoint();
    hero->UpdateScreenPoint();
    const int impX = static_cast<int>(imp->screenX), heroX = static_cast<int>(hero->screenX);
    EXPECT_GT(std::abs(impX - heroX), 40) << "beside the hero on the screen";

    // The picture changed where the imp stands: on its side of the hero.
    int changed = 0, onItsSide = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        ++changed;
        const int x = static_cast<int>(i) % kImpWidth;
        if (std::abs(x - impX) < std::abs(x - heroX)) ++onItsSide;
    }
    EXPECT_GT(changed, 200) << "the imp is drawn";
    EXPECT_GT(onItsSide, changed * 9 / 10) << "and nothing else changed";

    spell.reset();
    gameSession.currentLocation = nullptr;
    location.Clear();
}

}  // namespace
