// The demo's portal on headless GL, played by the session's frame step: the hero uses the portal in
// the generated demo location, fades out, and the step that ends the fade changes the location to
// the ridge, where the hero stands at the entry box; the ridge's frame is written as a TGA for a
// person to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "app/textures/tga_file_writer.h"
#include "characters/actor/actor.h"
#include "demo_location_gl.h"
#include "events/active_box.h"
#include "events/event_object_kinds.h"
#include "gui/manager/gui_manager.h"
#include "foundation/images/image_desc.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {
namespace portal_walk_gl {

constexpr int kWidth = 320, kHeight = 240;

class PortalWalkGl : public DemoLocationGlTest {
protected:
    PortalWalkGl() : DemoLocationGlTest(kWidth, kHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        RegisterEventObjectKinds();
        RegisterCharacterKinds();
        ASSERT_TRUE(terrainTextureLibrary.Load("data\\Terrain_Txr\\default.txrs"));
        terrainModelLibrary.Load("data\\Terrain_Mdl\\default.mdls");
        gameSession.portalTime = 0.5f;
    }
    void TearDown() override {
        // The ridge's first arrival opens its slide show, whose pictures hold textures the base
        // clears: its windows go first.
        guiManager.Clear();
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        gameSession.locationLink.Clear();
        gameSession.pendingLocation.clear();
        gameSession.backLinkName.clear();
        gameSession.portalTime = 1.0f;
        terrainTextureLibrary.Clear();
        terrainModelLibrary.Clear();
        DemoLocationGlTest::TearDown();
    }

    static ActiveBox* BoxIn(Location* location, const char* name) {
        return dynamic_cast<ActiveBox*>(location->levelObjects->FindByName(name, ActiveBox::kKindBit));
    }
    // One turn of the game loop: the session's frame step, then the current location drawn.
    void Frame() {
        frameTime = realFrameTime = 1.0 / 30.0;
        gameTime += realFrameTime;
        gameSession.Frame();
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(device->BeginScene());
        if (gameSession.currentLocation) gameSession.currentLocation->Render(0);
        device->EndScene();
    }
};

TEST_F(PortalWalkGl, TheDemoPortalLeadsToTheRidgeAtTheNextSessionStep) {
    Location* demo = gameSession.LoadLocation(kDemo, 1);
    ASSERT_NE(demo, nullptr);
    ActiveBox* portal = BoxIn(demo, "portal");
    ASSERT_NE(portal, nullptr);
    Vec3 stand;
    portal->EntryPosition(stand, nullptr);
    auto* hero = new Actor;
    hero->position = stand;
    demo->dynamicObjects->Add(hero, true);
    demo->SetHero(hero);
    demo->camera.ResetAngles();
    demo->camera.target = hero->position;
    demo->camera.UpdateView();

    ASSERT_TRUE(portal->TryUse(hero));
    // The fade takes half a second; the step whose location update ends it also changes location.
    int frames = 0;
    while (gameSession.currentLocation == demo && frames < 60) {
        Frame();
        ++frames;
        ASSERT_TRUE(gameSession.pendingLocation.empty()) << "a change left for a later step";
    }
    Location* ridge = gameSession.currentLocation;
    ASSERT_NE(ridge, demo) << "no change after " << frames << " frames";
    ASSERT_NE(ridge, nullptr);
    EXPECT_GE(frames, 14);
    EXPECT_STREQ(ridge->baseName, "ridge");
    EXPECT_EQ(hero->location, ridge);
    ActiveBox* entry = BoxIn(ridge, "ridge_entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, kBoxPortalBack);
    Vec3 arrival;
    entry->TargetPosition(arrival, nullptr);
    EXPECT_NEAR(hero->position.x, arrival.x, 1.0f);
    EXPECT_NEAR(hero->position.z, arrival.z, 1.0f);

    for (int frame = 0; frame < 30; ++frame) Frame();
    std::set<uint32_t> colours;
    ImageDesc picture;
    ASSERT_TRUE(device->LockBackBuffer(picture, 0));
    for (int y = 0; y < picture.height; y += 4)
        for (int x = 0; x < picture.width; x += 4) {
            uint32_t c;
            std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
            colours.insert(c & 0xFFFFFFu);
        }
    const std::filesystem::path file = std::filesystem::absolute("portal_walk_ridge_gl.tga");
    EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
    device->UnlockBackBuffer();
    std::printf("the ridge written to %s\n", file.string().c_str());
    EXPECT_GT(colours.size(), 16u) << "the ridge, not one flat colour";
}

}  // namespace portal_walk_gl
}  // namespace
