// Changes of location on two tiny generated locations: where the traveller arrives and looks, what
// the portal and the gateway leave behind, the stored states of the locations left, and the names
// that are refused before anything changes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "events/active_box.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/formats/chunk.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/test_level_object.h"
#include "sound/location_sounds.h"
#include "sound/sound3d.h"
#include "sound/sound3d_source.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "world/location/location.h"
#include "world/sky/time_environment_table.h"

namespace {

constexpr const char* kRoad = "data\\levels\\t\\road.trn";
constexpr const char* kRidge = "data\\levels\\t\\ridge.trn";

class Traveller : public Actor {
public:
    bool EndManaShield() override {
        if (manaShieldSpellId == 0) return false;
        manaShieldSpellId = 0;
        return true;
    }
    // Only the magic items hold the spell.
    bool SelectSpellBy(int32_t kind, int32_t id) override {
        selections.push_back(kind * 1000 + id);
        return kind == 2;
    }
    std::vector<int32_t> selections;  // kind x 1000 + id
};

class LocationChangeTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        data.Write(kRoad, "(size 4 4)\n");
        data.Write(kRidge, "(size 4 4)\n(bkg ff203040 100 2000)\n");
        gameSession.portalTime = 1.0f;
    }
    void TearDown() override {
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        gameSession.pendingLocation.clear();
        gameSession.locationLink.Clear();
        gameSession.baseLocation.reset();
        gameSession.baseEntry.clear();
    }

    static Location* Visit(const char* name) { return gameSession.LoadLocation(name, 1); }
    static Traveller* AddHero(Location* location, Vec3 at) {
        auto* hero = new Traveller;
        hero->position = at;
        location->dynamicObjects->Add(hero, true);
        location->SetHero(hero);
        return hero;
    }
    static ActiveBox* AddBox(Location* location, const char* name, int kind, const char* leadsTo, Vec3 at,
                             float yaw, bool reverse) {
        auto* box = new ActiveBox;
        box->kindMask |= LevelObject::kKindEditorMarker;  // as every box read from a location file
        location->levelObjects->Register(box);
        box->SetName(name, true);
        box->kind = kind;
        box->parStr0 = leadsTo;
        box->parBool1 = reverse ? 1 : 0;
        box->position = at;
        box->angles.y = yaw;
        return box;
    }
    // The hero uses the link as the end of its fade does; the frame step's load follows.
    static Location* Travel(Traveller* hero) {
        gameSession.locationLink.Use(hero);
        const std::string name = gameSession.pendingLocation;
        gameSession.pendingLocation.clear();
        return gameSession.LoadLocation(name.c_str(), 1);
    }

    DataFolder data;
};

// One table: the link the hero takes from the road and where it arrives on the ridge.
TEST_F(LocationChangeTest, TheTravellerArrivesWhereTheLinkLeadsAndLooksThatWay) {
    enum Way { kEntryPortal, kGatewayBack, kGatewayBackReversed, kMissingEntry, kPosition };
    const struct {
        const char* name;
        Way way;
        bool atBox;       // arrives at the box's point
        bool cameraFlip;  // the camera looks against the arrival direction
        bool fadeIn;
    } kCases[] = {
        {"portal to an entry box", kEntryPortal, true, false, true},
        {"gateway to the box that leads back", kGatewayBack, true, true, false},
        {"the same with the reverse flag", kGatewayBackReversed, true, false, false},
        {"an entry that names no object", kMissingEntry, false, false, false},
        {"a link position", kPosition, false, false, true},
    };
    const Vec3 boxPoint = {150.0f, 0.0f, -75.0f};
    const Vec3 linkPoint = {-100.0f, 0.0f, 50.0f};
    const Vec3 linkLook = {1.0f, 0.0f, 0.0f};
    const Vec3 start = {25.0f, 0.0f, 25.0f};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Location* ridge = Visit(kRidge);
        ASSERT_NE(ridge, nullptr);
        ActiveBox* box = AddBox(ridge, "gate", 3, c.way == kEntryPortal ? "elsewhere" : "DATA\\levels\\t\\ROAD.trn",
                                boxPoint, 1.0f, c.way == kGatewayBackReversed);
        Location* road = Visit(kRoad);
        ASSERT_EQ(gameSession.currentLocation, road);
        Traveller* hero = AddHero(road, start);

        LocationLink& link = gameSession.locationLink;
        switch (c.way) {
            case kEntryPortal: link.Set(kRidge, "gate", 1); break;
            case kGatewayBack:
            case kGatewayBackReversed: link.Set(kRidge, nullptr, 0); break;
            case kMissingEntry: link.Set(kRidge, "nowhere", 0); break;
            case kPosition: link.SetTarget(kRidge, &linkPoint, &linkLook, 1); break;
        }
        ASSERT_EQ(Travel(hero), ridge);

        EXPECT_EQ(gameSession.currentLocation, ridge);
        EXPECT_EQ(ridge->hero, hero);
        EXPECT_EQ(hero->location, ridge);
        EXPECT_EQ(road->dynamicObjects->FindById(hero->id), nullptr);
        Vec3 facing;
        box->GetFacing(facing);
        const Vec3 expected = c.atBox ? boxPoint : c.way == kPosition ? linkPoint : start;
        // The free spot the navigation map finds lies within a cell of the point.
        EXPECT_NEAR(hero->position.x, expected.x, 1.0f);
        EXPECT_NEAR(hero->position.z, expected.z, 1.0f);
        std::optional<Vec3> look;
        if (c.atBox) look = facing;
        if (c.way == kPosition) look = linkLook;
        if (look) {
            EXPECT_NEAR(hero->direction.x, look->x, 0.01f);
            EXPECT_NEAR(hero->direction.z, look->z, 0.01f);
            Vec3 camera = *look;
            if (c.cameraFlip) camera = {-camera.x, 0.0f, -camera.z};
            EXPECT_NEAR(std::remainder(ridge->camera.yaw - YawOfVector(camera), 2.0f * 3.14159265f), 0.0f, 0.01f);
        }
        EXPECT_EQ(ridge->heroFadeTimer > 0.0f, c.fadeIn);
        // Through a portal at an entry box: the box becomes the way back and the back link is the road.
        EXPECT_EQ(box->kind, c.way == kEntryPortal ? 2 : 3);
        if (c.way == kEntryPortal || c.way == kPosition) {
            EXPECT_EQ(gameSession.backLinkName, "data\\levels\\t\\road.trn");
            ASSERT_TRUE(gameSession.backLinkPosition);
            EXPECT_FLOAT_EQ(gameSession.backLinkPosition->x, start.x);
        } else {
            EXPECT_TRUE(gameSession.backLinkName.empty());
        }
        EXPECT_FALSE(link.targetName);
        EXPECT_FALSE(link.sourceName);
        EXPECT_TRUE(gameSession.travellers.empty());
        EXPECT_EQ(gameSession.visited.size(), 2u);
        gameSession.ReleaseLocations();
    }
}

TEST_F(LocationChangeTest, PortalThereAndBackUsesTheBackLinkAndTheStoredState) {
    Location* road = Visit(kRoad);
    ASSERT_NE(road, nullptr);
    EXPECT_STREQ(road->filePath, "data\\levels\\t\\road.trn");
    Traveller* hero = AddHero(road, {40.0f, 0.0f, -40.0f});
    road->visitCount = 4;
    gameSession.locationLink.Set("DATA\\LEVELS\\T\\RIDGE.TRN", nullptr, 1);
    Location* ridge = Travel(hero);
    ASSERT_NE(ridge, nullptr);
    EXPECT_EQ(gameSession.visited.size(), 2u);
    EXPECT_EQ(gameSession.visited[0], ridge);  // sorted by name
    EXPECT_EQ(gameSession.currentIndex, 0);
    const Chunk* stored = gameSession.FindStoredLocation("data\\levels\\t\\road.trn");
    ASSERT_NE(stored, nullptr);
    // The road's behaviours had nothing to keep: their empty list is dropped, not stored.
    EXPECT_EQ(stored->FindChildByTag("evMg", stored->Count()), nullptr);
    EXPECT_EQ(background.clearColour, 0xff203040u);

    road->visitCount = 0;  // the stored state brings it back
    road->frameNumber = 9;
    ASSERT_TRUE(gameSession.LinkBack());
    ASSERT_EQ(Travel(hero), road);
    EXPECT_EQ(gameSession.currentIndex, 1);
    EXPECT_EQ(road->visitCount, 5);  // restored to 4, entered once more
    EXPECT_NEAR(hero->position.x, 40.0f, 1.0f);
    EXPECT_NEAR(hero->position.z, -40.0f, 1.0f);
    EXPECT_EQ(gameSession.backLinkName, "data\\levels\\t\\ridge.trn");
}

// A shield raised on the way through a portal box ends there and comes back as the selected spell at
// the next arrival at a position.
TEST_F(LocationChangeTest, AManaShieldEndedAtAPortalBoxIsSelectedAgainOnArrivalAtAPosition) {
    Location* ridge = Visit(kRidge);
    ActiveBox* shrine = AddBox(ridge, "shrine", 1, "", {50.0f, 0.0f, 50.0f}, 0.0f, false);
    Location* road = Visit(kRoad);
    Traveller* hero = AddHero(road, {0.0f, 0.0f, 0.0f});
    hero->manaShieldSpellId = 42;
    gameSession.locationLink.Set(kRidge, "shrine", 1);
    ASSERT_EQ(Travel(hero), ridge);
    EXPECT_EQ(hero->manaShieldSpellId, 0);
    EXPECT_EQ(hero->rememberedManaShield, 42);
    EXPECT_TRUE(hero->selections.empty());
    EXPECT_EQ(shrine->kind, 2);

    const Vec3 back = {10.0f, 0.0f, 10.0f};
    gameSession.locationLink.SetTarget(kRoad, &back, nullptr, 0);
    ASSERT_EQ(Travel(hero), road);
    EXPECT_EQ(hero->selections, (std::vector<int32_t>{1042, 2042}));
    EXPECT_EQ(hero->rememberedManaShield, 0);
}

TEST_F(LocationChangeTest, ALocationWithTheRemoveFlagGoesButItsStoredStateIsAppliedWhenItComesBack) {
    data.Write(kRidge, "(size 4 4)\n(remove 1)\n");
    Location* ridge = Visit(kRidge);
    ASSERT_NE(ridge, nullptr);
    ridge->visitCount = 7;
    Visit(kRoad);
    EXPECT_EQ(gameSession.FindLocation(kRidge), nullptr);
    EXPECT_EQ(gameSession.visited.size(), 1u);
    EXPECT_EQ(gameSession.currentIndex, 0);
    EXPECT_NE(gameSession.FindStoredLocation("data\\levels\\t\\ridge.trn"), nullptr);

    // Loaded again with its stored state, it is activated as asked: no visit is counted.
    ridge = gameSession.LoadLocation(kRidge, 2);
    ASSERT_NE(ridge, nullptr);
    EXPECT_EQ(ridge->visitCount, 7);
    // Without a stored state the asked mode gives way to entering.
    // Only the current location's state is kept.
    gameSession.FreeOtherLocations();
    EXPECT_EQ(gameSession.FindStoredLocation("data\\levels\\t\\road.trn"), nullptr);
    EXPECT_NE(gameSession.FindStoredLocation("data\\levels\\t\\ridge.trn"), nullptr);
    Location* road = gameSession.LoadLocation(kRoad, 2);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->visitCount, 1);
}

TEST_F(LocationChangeTest, TheDropPreviousFlagRemovesTheLocationLeftAndUnknownTravellersAreSkipped) {
    Location* road = Visit(kRoad);
    Traveller* hero = AddHero(road, {0.0f, 0.0f, 0.0f});
    gameSession.locationLink.Prepare(hero);
    gameSession.locationLink.unloadOld = 1;
    gameSession.locationLink.Set(kRidge, nullptr, 0);
    gameSession.locationLink.Use(hero);
    gameSession.travellers.push_back(9999);  // gone from the road before the change
    Location* ridge = gameSession.LoadLocation(gameSession.pendingLocation.c_str(), 1);
    ASSERT_NE(ridge, nullptr);
    EXPECT_EQ(gameSession.visited.size(), 1u);
    EXPECT_EQ(ridge->hero, hero);
    EXPECT_EQ(ridge->dynamicObjects->objects.size(), 1u);

    // An index outside the list changes nothing.
    gameSession.ChangeLocation(5, 1);
    gameSession.ChangeLocation(-1, 1);
    EXPECT_EQ(gameSession.currentLocation, ridge);
}

// What the traveller kept of the road when a gateway that drops the road takes it to the ridge: an
// effect that followed it in the road's effect list, and the second leg of a walk onto the road's
// walkable area. Both went with the road; its next frame, its save and the end of its walk on the
// ridge pass them by.
TEST_F(LocationChangeTest, WhatATravellerKeptOfALocationDroppedBehindItIsPassedBy) {
    data.Write("data\\fx\\t\\halo.glow", "(dyn (free 1))\n(size 4)\n");
    Location* road = Visit(kRoad);
    ASSERT_TRUE(road && road->navigationMap);
    Traveller* hero = AddHero(road, {0.0f, 0.0f, 0.0f});
    std::unique_ptr<EffectInstance> halo = effectLibrary.Instantiate("data\\fx\\t\\halo.glow");
    ASSERT_NE(halo, nullptr);
    ASSERT_NE(hero->AttachFx(halo.release(), nullptr, nullptr, nullptr, 0, 1), nullptr);
    ASSERT_EQ(hero->levelFx.size(), 1u) << "the halo follows the hero in the road's list";
    hero->SetSecondLeg({30.0f, 0.0f, 30.0f}, &road->navigationMap->area, nullptr);

    gameSession.locationLink.Prepare(hero);
    gameSession.locationLink.unloadOld = 1;
    gameSession.locationLink.Set(kRidge, nullptr, 0);
    gameSession.locationLink.Use(hero);
    Location* ridge = gameSession.LoadLocation(gameSession.pendingLocation.c_str(), 1);
    ASSERT_NE(ridge, nullptr);
    ASSERT_EQ(gameSession.visited.size(), 1u) << "the road is gone";
    ASSERT_EQ(hero->location, ridge);

    hero->Animate();
    EXPECT_TRUE(hero->levelFx.empty()) << "the halo went with the road's list";
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    hero->SaveState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    EXPECT_EQ(saved->FindChildByTag("fxs", saved->Count()), nullptr) << "no effect to save";

    hero->OnPathEnd();
    EXPECT_FALSE(hero->actionState & Actor::kActionWalking) << "no second leg on the ridge";
}

// A behaviour an event of the road gave the hero waits for that event's flag. The hero leaves by a
// gateway that drops the road, and the event goes with it, while the hero's own controller keeps the
// behaviour: at the next cutscene it runs on as one that no event gave, its wait passing and its flag
// set nowhere.
TEST_F(LocationChangeTest, ABehaviourGivenByAnEventOfALocationDroppedBehindRunsOnWithoutIt) {
    if (actionRegistry.groups.empty()) ActionRegistry::Build();  // as the program's start does
    data.Write("data\\levels\\t\\road.events", R"((events
	["Give"
		(id 5)
		(func OnCall
		)
		(actions
			["Hold"
				(id 1)
				(func SetBehaviour
					(in
						[OBJECT -2]
						[BEHAVIOUR 7 1 0 0
							[WAIT_FOR_FLAG 0 ["open"] [1] [0]]
							[SET_FLAG 0 ["seen"] [1] [0]]
						]
					)
				)
			]
		)
	]
)");
    Location* road = Visit(kRoad);
    ASSERT_TRUE(road && road->behaviours);
    Traveller* hero = AddHero(road, {0.0f, 0.0f, 0.0f});
    hero->aiController = hero->ownAiController = new AiController();
    hero->aiController->actor = hero;
    road->behaviours->RunEventById(5);  // as a script line calls it
    ASSERT_NE(hero->aiController->behaviour, nullptr) << "the event gave the hero its behaviour";
    const BehaviourCommandList* held = hero->aiController->behaviour.get();
    ASSERT_NE(held->ownerEvent, nullptr);
    EXPECT_EQ(held->step, 0) << "waiting for the event's flag";
    EXPECT_EQ(held->waiting, 1);

    gameSession.locationLink.Prepare(hero);
    gameSession.locationLink.unloadOld = 1;
    gameSession.locationLink.Set(kRidge, nullptr, 0);
    Location* ridge = Travel(hero);
    ASSERT_NE(ridge, nullptr);
    ASSERT_EQ(gameSession.visited.size(), 1u) << "the road and its events are gone";

    // A cutscene on the ridge hands the hero to its own controller, which still holds the behaviour.
    ridge->OnCutsceneStart();
    ASSERT_EQ(hero->aiController, hero->ownAiController);
    hero->RunBehaviourScript();
    const BehaviourCommandList* after = hero->aiController->behaviour.get();
    EXPECT_TRUE(!after || (after->waiting == 0 && after->step >= 2)) << "no event holds it any more";
}

TEST_F(LocationChangeTest, FreeOtherLocationsKeepsTheCurrentOneInPlaceAndSetsMidday) {
    data.Write("data\\levels\\t\\a.trn", "(size 2 2)\n");
    data.Write("data\\levels\\t\\z.trn", "(size 2 2)\n");
    Visit("data\\levels\\t\\a.trn");
    Visit("data\\levels\\t\\z.trn");
    Location* road = Visit(kRoad);
    ASSERT_EQ(gameSession.visited.size(), 3u);
    EXPECT_EQ(gameSession.currentIndex, 1);
    EXPECT_NE(gameSession.FindStoredLocation("data\\levels\\t\\z.trn"), nullptr);
    dayClock.phase = 3;
    gameSession.FreeOtherLocations();
    ASSERT_EQ(gameSession.visited.size(), 1u);
    EXPECT_EQ(gameSession.visited[0], road);
    EXPECT_EQ(gameSession.currentIndex, 0);
    EXPECT_EQ(gameSession.currentLocation, road);
    EXPECT_EQ(dayClock.phase, 1);
    EXPECT_FLOAT_EQ(dayClock.phaseFraction, 0.5f);
    EXPECT_EQ(gameSession.FindStoredLocation("data\\levels\\t\\z.trn"), nullptr);
}

// The editor scripts' way: an empty location is made current outside the list, then adopted into it.
TEST_F(LocationChangeTest, AnAdoptedEmptyLocationJoinsTheListAndIsEntered) {
    Location* road = Visit(kRoad);
    Location* made = gameSession.CreateEmptyLocation();
    EXPECT_EQ(gameSession.currentLocation, made);
    EXPECT_EQ(gameSession.currentIndex, -1);
    EXPECT_EQ(gameSession.visited.size(), 1u);
    ASSERT_TRUE(made->CreateTerrainGrid(2, 2, "data\\levels\\t\\copy.trn"));
    made->SetNames("data\\levels\\t\\copy.trn");
    gameSession.AdoptLocation(made);
    ASSERT_EQ(gameSession.visited.size(), 2u);
    EXPECT_EQ(gameSession.visited[0], made);
    EXPECT_EQ(gameSession.visited[1], road);
    EXPECT_EQ(gameSession.currentIndex, 0);
    EXPECT_EQ(made->visitCount, 1);
    // Removing the current location leaves none current and the clear colour black.
    gameSession.RemoveLocation(made);
    EXPECT_EQ(gameSession.currentLocation, nullptr);
    EXPECT_EQ(gameSession.currentIndex, -1);
    EXPECT_EQ(background.clearColour, 0u);
    EXPECT_EQ(gameSession.FindLocation(kRoad), road);
}

// An object of the location being read that clears the positional sounds as it is made, as a
// script's SoundsClear would, and notes which lists positional sound offered it.
class Hush : public DynamicObject {
public:
    bool LoadDefinitionFile(const char* path) override {
        heard = sound3D.activeSounds;
        loading = sound3D.loadingSounds;
        sound3D.StopAll();
        return DynamicObject::LoadDefinitionFile(path);
    }
    static inline LocationSounds* heard = nullptr;
    static inline LocationSounds* loading = nullptr;
};

// While a location is read, its own list takes the sounds made and no list is heard: what the load
// does to the heard sounds reaches neither the location still current nor the new one, and a load that
// fails leaves the current one heard.
TEST_F(LocationChangeTest, WhileALocationLoadsNoLocationsSoundsAreHeard) {
    DynamicObjectManager::RegisterKind("HUSH", [] { return static_cast<DynamicObject*>(new Hush); });
    data.Write("data\\dyn\\quiet.hush", "(name quiet)\n");
    data.Write("data\\levels\\t\\ridge.dyn", "(obj data\\dyn\\quiet.hush)\n");
    Location* road = Visit(kRoad);
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(sound3D.activeSounds, &road->sounds);
    auto* hum = new Sound3DSource;  // a sound of the road, waiting for its voice
    const int32_t humId = hum->id = ++road->sounds.idCounter;
    road->sounds.sources.Append(hum);
    LocationSounds neither;
    Hush::heard = Hush::loading = &neither;

    // A damaged list ends the load: the road is heard again, its sound untouched.
    data.Write("data\\levels\\t\\broken.trn", "(size 4 4)\n");
    data.Write("data\\levels\\t\\broken.dyn", "(obj data\\dyn\\quiet.hush)\n(obj)\n");
    EXPECT_THROW(Visit("data\\levels\\t\\broken.trn"), Exception);
    EXPECT_EQ(Hush::heard, nullptr);
    EXPECT_EQ(sound3D.activeSounds, &road->sounds);
    EXPECT_EQ(sound3D.loadingSounds, nullptr);
    EXPECT_EQ(road->sounds.FindSource(humId), hum);
    Hush::heard = Hush::loading = &neither;

    Location* ridge = Visit(kRidge);
    ASSERT_NE(ridge, nullptr);
    EXPECT_EQ(Hush::heard, nullptr) << "a list was heard while the ridge loaded";
    EXPECT_EQ(Hush::loading, &ridge->sounds);
    EXPECT_EQ(road->sounds.FindSource(humId), hum) << "the load cleared the road's sounds";
    EXPECT_EQ(sound3D.activeSounds, &ridge->sounds) << "the ridge, entered, is heard";
    EXPECT_EQ(sound3D.loadingSounds, nullptr);
}

// Refused names and files that cannot be read leave the current location, the list and the link.
TEST_F(LocationChangeTest, RefusedNamesAndFailedLoadsChangeNothing) {
    Location* road = Visit(kRoad);
    ASSERT_NE(road, nullptr);
    const std::string longName = "data\\" + std::string(300, 'a') + ".trn";
    data.Write("outside.trn", "(size 2 2)\n");
    for (const std::string& name : {longName, std::string("data\\..\\..\\outside.trn"), std::string("/etc/x.trn"),
                                    std::string("data\\levels\\t\\missing.trn")}) {
        SCOPED_TRACE(name.substr(0, 40));
        EXPECT_EQ(gameSession.LoadLocation(name.c_str(), 1), nullptr);
        EXPECT_EQ(gameSession.currentLocation, road);
        EXPECT_EQ(gameSession.visited.size(), 1u);
        EXPECT_EQ(gameSession.currentIndex, 0);
    }
    // A portal to a location that cannot be loaded leaves no travellers for a later change.
    Traveller* hero = AddHero(road, {0.0f, 0.0f, 0.0f});
    gameSession.locationLink.Set("data\\levels\\t\\missing.trn", nullptr, 1);
    EXPECT_EQ(Travel(hero), nullptr);
    EXPECT_TRUE(gameSession.travellers.empty());
    EXPECT_FALSE(gameSession.locationLink.targetName);
    EXPECT_EQ(road->dynamicObjects->FindById(hero->id), hero);
}

// The portal's fade leaves the hero invisible for its arrival; when the destination cannot be loaded
// the hero stays visible where it was, and the log names the location.
TEST_F(LocationChangeTest, AHeroWhosePortalLeadsNowhereStaysVisibleWhereItWas) {
    const std::string longName = "data\\" + std::string(300, 'a') + ".trn";
    struct Case {
        const char* destination;
        const char* logged;
    };
    const Case cases[] = {
        {"data\\levels\\t\\missing.trn", "data\\levels\\t\\missing.trn could not be loaded"},
        {longName.c_str(), "is longer than"},
        {"data\\..\\..\\outside.trn", "lies outside the data folders"},
    };
    Location* road = Visit(kRoad);
    ASSERT_NE(road, nullptr);
    Traveller* hero = AddHero(road, {1.0f, 0.0f, 2.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        LogCapture log;
        hero->SetAlpha(1.0f);
        gameSession.locationLink.Set(c.destination, nullptr, 1);
        hero->SetAlpha(0.0f);  // as the end of the fade leaves it
        EXPECT_EQ(Travel(hero), nullptr);
        EXPECT_EQ(gameSession.currentLocation, road);
        EXPECT_EQ(road->dynamicObjects->FindById(hero->id), hero);
        EXPECT_EQ(hero->targetAlpha, 255) << "the hero is left invisible";
        EXPECT_EQ(hero->position.x, 1.0f);
        EXPECT_EQ(hero->position.z, 2.0f);
        EXPECT_TRUE(gameSession.travellers.empty());
        EXPECT_FALSE(gameSession.locationLink.targetName);
        EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
    }
}

TEST_F(LocationChangeTest, LinksToBaseAndBackNeedTheirData) {
    EXPECT_FALSE(gameSession.LinkBack());
    gameSession.baseLocation = "data\\levels\\t\\road.trn";
    gameSession.baseEntry = "home";
    EXPECT_FALSE(gameSession.LinkToBase());  // no current location
    Location* ridge = Visit(kRidge);
    ridge->portalsEnabled = 0;
    EXPECT_FALSE(gameSession.LinkToBase());
    ridge->portalsEnabled = 1;
    ASSERT_TRUE(gameSession.LinkToBase());
    EXPECT_EQ(gameSession.locationLink.targetName, "data\\levels\\t\\road.trn");
    EXPECT_EQ(gameSession.locationLink.entryName, "home");
    EXPECT_EQ(gameSession.locationLink.portal, 1);
}

// The base is named as links name locations, by the location's file: only there is the hero at its
// base, whatever the case; a location of the same file name elsewhere is not the base.
TEST_F(LocationChangeTest, TheBaseIsTheLocationOfItsPath) {
    Location* road = Visit(kRoad);
    ASSERT_EQ(gameSession.currentLocation, road);
    const struct {
        const char* base;
        bool atBase;
    } cases[] = {{"data\\levels\\t\\road.trn", true},
                 {"DATA\\Levels\\T\\Road.TRN", true},
                 {"road", false},
                 {"data\\levels\\u\\road.trn", false}};
    for (const auto& c : cases) {
        gameSession.baseLocation = c.base;
        EXPECT_EQ(gameSession.IsAtBase(), c.atBase) << c.base;
    }
}

}  // namespace
