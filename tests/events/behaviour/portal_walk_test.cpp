// The demo's portal walk on the generated demo and ridge locations: the hero uses the portal, fades
// out, the session changes location at its step, the hero stands at the ridge's entry box, which now
// leads back, and the way back brings it home.

#include <filesystem>
#include <string>

#include "app/shell/console.h"
#include "characters/objects/dynamic_object.h"
#include "events/event_fixture.h"
#include "events/active_box.h"
#include "events/event_object_kinds.h"
#include "events/behaviour/action_registry.h"
#include "events/fields/field_effect_manager.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "events/path_control_box.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain_library_fixture.h"

namespace {

constexpr const char* kDemo = "data\\levels\\demo\\demo.trn";

class PortalWalkTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        const std::filesystem::path root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(root / "data" / "levels" / "demo" / "ridge.trn"))
            GTEST_SKIP() << "the demo locations are made by the build's demo_location target";
        previousRoot = DataRoot();
        SetDataRoot(root.string());
        ClearPathCache();
        InitMathTables();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        RegisterEventObjectKinds();
        RegisterCharacterKinds();
        ASSERT_TRUE(terrainTextureLibrary.Load("data\\Terrain_Txr\\default.txrs"));
        terrainModelLibrary.Load("data\\Terrain_Mdl\\default.mdls");
        gameSession.portalTime = 0.5f;
    }
    void TearDown() override {
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        gameSession.locationLink.Clear();
        gameSession.pendingLocation.clear();
        gameSession.backLinkName.clear();
        terrainTextureLibrary.Clear();
        terrainModelLibrary.Clear();
        if (!previousRoot.empty()) {
            SetDataRoot(previousRoot);
            ClearPathCache();
        }
        TerrainLibraryTest::TearDown();
    }
    static ActiveBox* BoxIn(Location* location, const char* name) {
        return dynamic_cast<ActiveBox*>(location->levelObjects->FindByName(name, ActiveBox::kKindBit));
    }
    // The end of the hero's fade hands the link on; the session loads the pending location at its
    // next step.
    static Location* FadeAndStep(Location* from, GameObject* hero) {
        EXPECT_FALSE(from->IsHeroFadeIdle(hero));
        gameSession.locationLink.Use(hero);
        const std::string name = gameSession.pendingLocation;
        gameSession.pendingLocation.clear();
        return name.empty() ? nullptr : gameSession.LoadLocation(name.c_str(), 1);
    }

    std::string previousRoot;
};

TEST_F(PortalWalkTest, TheHeroGoesThroughTheDemoPortalToTheRidgeAndBack) {
    Location* demo = gameSession.LoadLocation(kDemo, 1);
    ASSERT_NE(demo, nullptr);
    ActiveBox* portal = BoxIn(demo, "portal");
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->kind, kBoxPortal);
    Vec3 stand;
    portal->EntryPosition(stand, nullptr);
    auto* hero = new event_fixture::TestActor;
    hero->position = stand;
    demo->dynamicObjects->Add(hero, true);
    demo->SetHero(hero);

    ASSERT_TRUE(portal->TryUse(hero));
    Location* ridge = FadeAndStep(demo, hero);
    ASSERT_NE(ridge, nullptr);
    EXPECT_EQ(gameSession.currentLocation, ridge);
    EXPECT_EQ(hero->location, ridge);
    ActiveBox* entry = BoxIn(ridge, "ridge_entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, kBoxPortalBack);
    Vec3 arrival;
    entry->TargetPosition(arrival, nullptr);
    EXPECT_NEAR(hero->position.x, arrival.x, 1.0f);
    EXPECT_NEAR(hero->position.z, arrival.z, 1.0f);

    ASSERT_TRUE(entry->IsUsable());
    EXPECT_FALSE(entry->Activate(hero));  // not while the hero fades in
    ridge->heroFadeTimer = 0.0f;           // as the frames of the fade-in end it
    ASSERT_TRUE(entry->TryUse(hero));
    Location* home = FadeAndStep(ridge, hero);
    EXPECT_EQ(home, demo);
    EXPECT_EQ(gameSession.currentLocation, demo);
    EXPECT_EQ(hero->location, demo);
    EXPECT_NEAR(hero->position.x, stand.x, 60.0f);
    EXPECT_NEAR(hero->position.z, stand.z, 60.0f);
}

// The lever beside the portal: using it runs the demo's callable event, which closes the road,
// lays the sparks, sets off the blast, and turns the portal into a gateway to the same entry.
TEST_F(PortalWalkTest, TheDemoLeverClosesTheRoadBurnsAndTurnsThePortalIntoAGateway) {
    // The events name their functions, found in the registry as the game's start-up builds it.
    actionRegistry.Destroy();
    ActionRegistry::Build();
    Location* demo = gameSession.LoadLocation(kDemo, 1);
    ASSERT_NE(demo, nullptr);
    ActiveBox* lever = BoxIn(demo, "lever");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->kind, kBoxEvent);
    auto* road = dynamic_cast<PathControlBox*>(demo->levelObjects->FindByName("road_block", PathControlBox::kKindBit));
    ASSERT_NE(road, nullptr);
    EXPECT_FALSE(road->IsLocked());
    auto* hero = new event_fixture::TestActor;
    lever->EntryPosition(hero->position, nullptr);
    demo->dynamicObjects->Add(hero, true);
    demo->SetHero(hero);

    const size_t effectsBefore = demo->effects->instances.size();
    ASSERT_TRUE(lever->Activate(hero));
    EXPECT_TRUE(road->IsLocked());
    demo->damageFields->FlushPending();
    bool sparks = false;
    for (const FieldEffect* field : demo->damageFields->items) sparks = sparks || (field->name && *field->name == "lever_sparks");
    EXPECT_TRUE(sparks);
    EXPECT_EQ(demo->effects->instances.size(), effectsBefore + 1) << "the blast's effect";
    ActiveBox* portal = BoxIn(demo, "portal");
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->kind, kBoxGatewayStrict);
    EXPECT_EQ(portal->parStr1, "ridge_entry");
    gameSession.ReleaseLocations();
    actionRegistry.Destroy();
}

}  // namespace
