// The demo goblin's name label and health bar on headless GL: drawn above it while it is the object
// the player points at, gone when it is not. Found by drawing the same view both ways and comparing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "demo_location_gl.h"
#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/shell/frame_loop.h"
#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "foundation/images/image_desc.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kBarColour = 0xBBDDEEu;  // an enemy that is not stronger now
constexpr uint32_t kNameColour = 0xD5D9BAu;

using Pixels = std::vector<uint32_t>;  // top row first, 0x00RRGGBB

class ActorLabelGl : public DemoLocationGlTest {
protected:
    ActorLabelGl() : DemoLocationGlTest(kWidth, kHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterCharacterKinds();  // the goblin's "ACTOR"
        font.Load("data\\fonts\\default.tga",
                  " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
        fontInUse.emplace(guiFont, &font);
    }

    void TearDown() override {
        gameSession.currentLocation = nullptr;
        guiManager.mouseFree = false;
        fontInUse.reset();
        font.Free();
        DemoLocationGlTest::TearDown();
    }

    Font font;
    std::optional<ScopedValue<Font*>> fontInUse;

    // Two still turns of the game loop with the overlay pass, the back buffer after.
    Pixels Frame(Location& location, GameObject* pointedAt) {
        for (int turn = 0; turn < 2; ++turn) {
            frameTime = realFrameTime = 0.0;
            guiManager.mouseFree = false;  // no mouse: the frame step picks nothing
            location.Update();
            location.cursorObject = pointedAt;
            device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
            if (!device->BeginScene()) return {};
            location.Render(0);
            // As the frame loop draws the overlays: in screen space over the scene.
            Begin2D(0, 0);
            location.DrawOverlay();
            End2D();
            device->EndScene();
        }
        Pixels out;
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return out;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                out.push_back(c & 0xFFFFFFu);
            }
        device->UnlockBackBuffer();
        return out;
    }

    static Actor* DemoGoblin(Location& location) {
        for (DynamicObject* object : location.dynamicObjects->objects)
            if (Actor* actor = AsActor(object); actor && actor->definitionName == "goblin") return actor;
        return nullptr;
    }
};

// The sum of the channel distances to the colour.
int ColourDistance(uint32_t pixel, uint32_t colour) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
        sum += a > b ? a - b : b - a;
    }
    return sum;
}

// Blended over the ground, a drawn pixel comes nearer to the colour it was drawn with.
bool Toward(uint32_t before, uint32_t after, uint32_t colour) {
    return ColourDistance(after, colour) + 30 < ColourDistance(before, colour);
}

TEST_F(ActorLabelGl, ThePointedAtGoblinShowsItsNameAndHealthBar) {
    Location location;
    ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
    gameSession.currentLocation = &location;
    background.viewVisible = 1;
    Actor* goblin = DemoGoblin(location);
    ASSERT_NE(goblin, nullptr) << "the demo location places the goblin";
    goblin->showNameLabel = 1;
    goblin->SetName("Goblin");  // as a script names it

    // The hero 60 units in front of the goblin, the camera on the hero.
    auto* hero = new Actor;
    hero->SetSide(kSideHero);
    const Vec3 at = goblin->position;
    hero->position = {at.x, location.GroundHeightAt(at.x, at.z - 60.0f), at.z - 60.0f};
    location.dynamicObjects->Add(hero, true);
    location.SetHero(hero);
    location.camera.ResetAngles();
    location.camera.target = hero->position;
    location.camera.UpdateView();

    // The camera settles behind the hero first.
    Pixels plain = Frame(location, nullptr);
    for (int settle = 0; settle < 30; ++settle) {
        Pixels next = Frame(location, nullptr);
        if (next == plain) break;
        plain = std::move(next);
    }
    const Pixels pointed = Frame(location, goblin);
    const Pixels again = Frame(location, nullptr);
    ASSERT_EQ(plain, again) << "the view is still";
    ASSERT_EQ(plain.size(), pointed.size());
    ASSERT_FALSE(plain.empty());

    // Everything that changed lies about the goblin's label point (screenY counts from the bottom):
    // the bar at the point, the name above it in its own colour.
    const int labelX = static_cast<int>(goblin->screenX), labelY = kHeight - static_cast<int>(goblin->screenY);
    ASSERT_GT(labelX, 0);
    ASSERT_LT(labelX, kWidth);
    int changed = 0, outside = 0, bar = 0, name = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == pointed[i]) continue;
        const int x = static_cast<int>(i) % kWidth, y = static_cast<int>(i) / kWidth;
        ++changed;
        if (x < labelX - 80 || x > labelX + 80 || y < labelY - 40 || y > labelY + 4) ++outside;
        if (y >= labelY - 4 && Toward(plain[i], pointed[i], kBarColour)) ++bar;
        if (y < labelY - 4 && Toward(plain[i], pointed[i], kNameColour)) ++name;
    }
    EXPECT_GT(changed, 40) << "the bar and the name were drawn";
    EXPECT_EQ(outside, 0) << "nothing else changed";
    // The bar is 27 x 5 here: its frame and fill in full, not seen through the font's mostly clear letters.
    EXPECT_GT(bar, 60) << "the enemy's bar colour";
    EXPECT_GT(name, 5) << "the name in the label colour above the bar";

    gameSession.currentLocation = nullptr;
    location.Clear();
}

}  // namespace
