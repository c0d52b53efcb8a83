// The ridge's scene seen for what it does to the hero and his way home (one play, demo_run.h): clicks
// take the hero through the portal to the ridge and up the track to the pass. While the scene plays
// the storm's bolts flash between its two ends and a volley of arrows falls on the hero, whose life
// holds at half, where the volley stops (the HUD shows it so after the scene); when the scene is over
// the bolts are gone. Then, as a player does it: the HUD's portal button, pressed, leaves the hero on
// the ridge (the storm bars the way home); the compass opens the map, on which the far end of the
// track now shows explored; a walk to the spring heals the hero faster than his own mending, and once
// he has left it, it heals him no more; a fireball cast by the right button at the ground inside the
// shed bursts on its door; and the woken shrine, clicked, takes his med kit (the HUD's potion count
// falls) and leads home.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "game/demo_magic.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_label.h"
#include "gui/windows/gui_window.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "magic/missiles/missile.h"
#include "models/placed/placed_model.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_info.h"
#include "support/draw_recorder.h"
#include "world/location/location.h"

namespace {
namespace ridge_actions {

using demo_run::BeginAGamePastTheIntro;
using demo_run::ClickWhereTheWorldShows;
using demo_run::DemoRun;
using demo_run::InfoShows;
using demo_run::Here;
using demo_run::Hero;
using demo_run::OnTheRidge;
using demo_run::RunApart;
using demo_run::TakeThePortal;
using demo_run::WalkToward;

// The text a HUD label shows; empty when the HUD shows no such label.
std::string HudShows(const char* label) {
    GUIWindow* hud = guiManager.FindVisibleWindow("main");
    auto* shown = hud ? dynamic_cast<GUILabel*>(hud->FindWidget(label, 0)) : nullptr;
    return shown ? shown->text.ShownText() : "";
}

int HudNumber(const char* label) {
    const std::string text = HudShows(label);
    return text.empty() ? -1 : std::atoi(text.c_str());
}

// The arrows of the volley in flight.
int ArrowsFlying() {
    int count = 0;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (Missile* missile = AsMissile(object); missile && missile->fileName == "arrow.missile") ++count;
    return count;
}

// The fireball the hero has in flight (the ball, which carries the spell's hit); null when none flies.
Missile* FlyingFireball() {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* missile = AsMissile(object); missile && missile->baseName == "fireball" && missile->hitCallback) return missile;
    return nullptr;
}

// The draws of the frame just drawn made with the picture.
int DrawnWith(uint32_t picture) {
    int count = 0;
    for (const draw_recording::Drawn& draw : draw_recording::recorder->draws) count += picture != 0 && draw.texture == picture;
    return count;
}

// The explored layer's alpha at the cell of the point: 0 explored, 255 dark; -1 when it cannot be read.
int ExploredAlpha(const Vec3& point) {
    auto* layer = static_cast<DirectDrawSurface7*>(Here()->fogSurface);
    if (!layer) return -1;
    int32_t column = 0, row = 0;
    Here()->CellAt(point.x, point.z, column, row);
    ImageDesc image;
    if (!renderDevice->LockTexture(layer->TextureHandle(), image, 0)) return -1;
    int alpha = -1;
    if (column >= 0 && row >= 0 && column < image.width && row < image.height) {
        const auto* line = reinterpret_cast<const uint32_t*>(image.levels[0].data + row * image.levels[0].pitch);
        alpha = static_cast<int>(line[column] >> 24);
    }
    renderDevice->UnlockTexture(layer->TextureHandle());
    return alpha;
}

class DemoRidgeActionsTest : public demo_run::DemoTest {
protected:
    DemoRidgeActionsTest() : DemoTest("veltor_ridge_actions") {}
};

TEST_F(DemoRidgeActionsTest, TheScenesStormHoldsTheHeroBarsHisWayHomeAndTheSpringAndShrineAnswerHim) {
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        TakeThePortal(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return OnTheRidge() && Hero() && Here()->viewActive; }, 600));
        // Past the ridge's slide show.
        run.Frames(40);
        run.Click(renderDevice->width / 2, renderDevice->height / 2);
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f && HudNumber("potions") >= 0; }, 300));
        run.Frames(30);
        Actor* hero = Hero();
        const int potions = HudNumber("potions");
        ASSERT_GE(potions, 1) << "the hero carries no med kit to the ridge";
        ASSERT_EQ(hero->hitPoints, hero->maxHitPoints) << "the hero comes to the ridge hurt";
        // The track's far end, down to the valley, lies dark on the map.
        const Vec3 farEnd{0.0f, 0.0f, 230.0f};
        ASSERT_EQ(ExploredAlpha(farEnd), 255) << "the far end of the track is explored before the hero goes near it";
        // The pictures of the storm's bolts and of the arrows, held so that each keeps the one texture
        // it draws with.
        Texture* boltPicture = textureManager.GetTexture(0, "data\\fx\\demo\\bolt");
        Texture* arrowPicture = textureManager.GetTexture(0, "data\\models\\demo\\arrow\\arrow_paint");
        ASSERT_TRUE(boltPicture && arrowPicture);
        LoadPendingTextures();
        const uint32_t bolt = renderDevice->BackendTexture(boltPicture->handle);
        const uint32_t arrow = renderDevice->BackendTexture(arrowPicture->handle);
        ASSERT_TRUE(bolt != 0u && arrow != 0u);

        // Clicks on the ground walk the hero up the track until the scene starts.
        ASSERT_TRUE(demo_run::WalkUpToThePassScene(run))
            << "the scene did not start on the pass";

        // The scene to its end (its info line), watched frame by frame: the bolts and arrows drawn,
        // the hero's lowest life, when he is told he is spared and what the HUD shows him then.
        const float half = 0.5f * hero->maxHitPoints;
        float lowest = hero->hitPoints;
        int mostBolts = 0, mostArrows = 0, sparedAt = -1, arrowsLate = 0;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                lowest = std::min(lowest, hero->hitPoints);
                mostBolts = std::max(mostBolts, DrawnWith(bolt));
                mostArrows = std::max(mostArrows, DrawnWith(arrow));
                draw_recording::recorder->draws.clear();
                if (sparedAt < 0 && Here()->IsTextShowing("ridge.spared")) sparedAt = run.frames;
                // An arrow loosed before the volley stopped has its three seconds to land.
                if (sparedAt >= 0 && run.frames > sparedAt + 100) arrowsLate = std::max(arrowsLate, ArrowsFlying());
                return InfoShows("The shrine on the pass has woken: touch it to go home.");
            },
            3000))
            << "the scene never ended";
        EXPECT_GT(mostBolts, 0) << "no thunder bolts flashed during the scene";
        EXPECT_GT(mostArrows, 0) << "no arrows flew at the hero";
        ASSERT_GE(sparedAt, 0) << "the hero was never told the arrows spare him";
        EXPECT_NEAR(lowest, half, 0.01f) << "the hero's life did not stop at half";
        EXPECT_EQ(arrowsLate, 0) << "the volley went on after the hero was spared";
        // The storm is over: its bolts have faded and flash no more.
        run.Frames(60);
        draw_recording::recorder->draws.clear();
        run.Frame();
        EXPECT_EQ(DrawnWith(bolt), 0) << "the storm's bolts go on after the scene";
        textureManager.ReleaseTexture(boltPicture);
        textureManager.ReleaseTexture(arrowPicture);
        // The HUD, back after the scene, shows the hero's life a little above half, mended only by
        // himself since.
        const int hudLife = HudNumber("hpValue");
        EXPECT_GE(hudLife, static_cast<int>(half)) << "the HUD shows the hero below half his life";
        EXPECT_LT(hudLife, static_cast<int>(0.6f * hero->maxHitPoints)) << "the HUD shows the hero whole again";

        // The portal button, pressed, leaves the hero on the ridge.
        ASSERT_TRUE(run.ClickWidget("main", "portal")) << "the HUD shows no portal button";
        run.Frames(90);
        EXPECT_TRUE(OnTheRidge()) << "the portal home was open while the storm barred it";
        EXPECT_TRUE(InfoShows("The shrine on the pass has woken: touch it to go home.")) << "nothing tells the way home";
        EXPECT_EQ(Here()->heroFadeTimer, 0.0f);

        // The compass opens the map: the far end of the track is explored, the hero never went there.
        ASSERT_TRUE(run.ClickWidget("main", "compass"));
        ASSERT_NE(guiManager.FindVisibleWindow("map"), nullptr) << "the compass did not open the map";
        auto* explored = static_cast<DirectDrawSurface7*>(Here()->fogSurface);
        ASSERT_NE(explored, nullptr);
        draw_recording::recorder->draws.clear();
        run.Frame();
        EXPECT_GT(DrawnWith(renderDevice->BackendTexture(explored->TextureHandle())), 0)
            << "the map window does not draw the explored layer";
        EXPECT_LT(hero->position.z, 0.0f);
        EXPECT_EQ(ExploredAlpha(farEnd), 0) << "the scene did not show the map of the pass";
        ASSERT_TRUE(run.ClickWidget("main", "compass"));
        ASSERT_EQ(guiManager.FindVisibleWindow("map"), nullptr) << "the compass did not close the map";

        // At the spring the hero's life rises on the HUD, far faster than his own mending.
        run.Frames(5);
        const int before = HudNumber("hpValue");
        run.Frames(90);
        const int ownMending = HudNumber("hpValue") - before;
        ASSERT_TRUE(WalkToward(run, -90.0f, -120.0f, 25.0f, 60 * 30)) << "the hero never came to the spring";
        const int atSpring = HudNumber("hpValue");
        run.Frames(90);
        EXPECT_GT(HudNumber("hpValue") - atSpring, ownMending + 5) << "the spring does not heal the hero";
        EXPECT_EQ(HudNumber("potions"), potions) << "the hero drank a potion";
        // Left, the spring dries: back at it, his life rises no faster than his own mending.
        ASSERT_TRUE(WalkToward(run, -90.0f, -20.0f, 25.0f, 30 * 30)) << "the hero never left the spring";
        ASSERT_TRUE(WalkToward(run, -90.0f, -120.0f, 25.0f, 30 * 30)) << "the hero never came back to the spring";
        run.Frames(5);
        const int backAtSpring = HudNumber("hpValue");
        ASSERT_LT(backAtSpring + ownMending + 5, static_cast<int>(hero->maxHitPoints)) << "the hero came back whole";
        run.Frames(90);
        EXPECT_LE(HudNumber("hpValue") - backAtSpring, ownMending + 2) << "the spring still heals after the hero left it";

        // The shed's door stops a fireball cast at the ground behind it, inside the shed: the hero stands
        // aslant before the door as the camera sees it, so that the ground behind shows beside the door.
        auto* door = dynamic_cast<PlacedModel*>(Here()->levelObjects->FindByName("shed_door", 0));
        ASSERT_NE(door, nullptr);
        Vec3 low, high;
        Mat34 placing;
        ASSERT_TRUE(door->GetBoundingBox(low, high, placing));
        Vec3 doorAt{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
        placing.Transform(&doorAt);
        const Vec3 eye = Here()->camera.Eye();
        float sideX = -(hero->position.z - eye.z), sideZ = hero->position.x - eye.x;
        const float side = std::hypot(sideX, sideZ);
        ASSERT_GT(side, 1.0f);
        sideX /= side;
        sideZ /= side;
        if (sideX < 0.0f) sideX = -sideX, sideZ = -sideZ;  // the flight goes east, into the shed
        ASSERT_TRUE(WalkToward(run, doorAt.x - sideX * 90.0f, doorAt.z - sideZ * 90.0f, 12.0f, 60 * 30))
            << "the hero never came before the shed's door; he stands at " << hero->position.x << " " << hero->position.z
            << ", the door at " << doorAt.x << " " << doorAt.z;
        ASSERT_TRUE(run.FramesUntil([&] { return (hero->actionState & Actor::kActionIdle) != 0; }, 90));
        const float inX = doorAt.x + sideX * 60.0f, inZ = doorAt.z + sideZ * 60.0f;
        const Vec3 inside{inX, Here()->TerrainHeightAt(inX, inZ), inZ};
        ASSERT_NE(demo_run::ChooseInMagicBook(run, "data\\magic\\spell_fireball.spell"), nullptr);
        hero->mana = hero->maxMana;
        run.FramesUntil([&] { return !(hero->actionState & Actor::kActionCasting); }, 90);
        Missile* ball = nullptr;
        for (int tries = 0; tries < 5 && !ball; ++tries) {
            ASSERT_TRUE(demo_run::RightClick(run, inside)) << "the ground inside the shed does not show";
            ASSERT_LT(std::hypot(Here()->cursorPoint.x - inX, Here()->cursorPoint.z - inZ), 15.0f)
                << "the pointer rests on the shed, not on the ground inside it";
            run.FramesUntil([&] { return (ball = FlyingFireball()) != nullptr; }, 60);
        }
        ASSERT_NE(ball, nullptr) << "the right click inside the shed cast no fireball";
        Vec3 last = ball->position;
        run.FramesUntil(
            [&] {
                Missile* flying = FlyingFireball();
                if (flying) last = flying->position;
                return !flying;
            },
            150);
        EXPECT_LT(std::hypot(last.x - doorAt.x, last.z - doorAt.z), 30.0f)
            << "the fireball ended at (" << last.x << ", " << last.z << "), not at the door at (" << doorAt.x << ", " << doorAt.z << ")";

        // The woken shrine, used by clicks, takes a med kit and leads home.
        LevelObject* shrine = Here()->levelObjects->FindByName("ridge_shrine", 0);
        ASSERT_NE(shrine, nullptr);
        const Vec3 shrineAt = shrine->position;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (!OnTheRidge()) return Here() && Hero() && Here()->viewActive;
                if (!Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
                std::vector<Vec3> points;
                for (const float lift : {30.0f, 20.0f, 45.0f}) points.push_back({shrineAt.x, shrineAt.y + lift, shrineAt.z});
                ClickWhereTheWorldShows(run, points);
                return false;
            },
            1800))
            << "clicks on the shrine did not lead home";
        EXPECT_EQ(std::string(Here()->baseName), "demo");
        run.Frames(10);
        EXPECT_EQ(HudNumber("potions"), potions - 1) << "the shrine did not take the med kit";
    });
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace ridge_actions
}  // namespace
