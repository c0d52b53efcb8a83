// Location services: entering, activating and leaving with the first-visit work, the hero and its
// portal fade, deaths, the start experience, notes, and adding and removing objects. The recording
// actors below report their calls in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/console.h"
#include "platform/path_resolver.h"
#include "sound/manual_sound.h"
#include "world/mdl2_fixture.h"
#include "world/terrain_library_fixture.h"

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/level_scaling.h"
#include "events/active_box.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/note_list.h"
#include "events/dialogue/quest_log.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "items/item_generator.h"
#include "gui/text/timed_text_queue.h"
#include "characters/objects/object_side.h"
#include "level/area.h"
#include "level/building.h"
#include "level/dynamic_object_manager.h"
#include "level/group_member_link.h"
#include "level/level_object_manager.h"
#include "models/definitions/model_definition.h"
#include "models/placed/placed_model.h"
#include "models/test_level_object.h"
#include "sound/music_stream.h"
#include "sound/sound3d.h"
#include "sound/sound_globals.h"
#include "world/location/location.h"
#include "world/sky/time_environment.h"
#include "world/sky/time_environment_table.h"
#include "support/random_table_aside.h"

namespace {

std::vector<std::string> serviceCalls;

// An actor whose location hooks are written into the call list.
class RecordingActor : public Actor {
public:
    RecordingActor(int32_t sides, Vec3 at) {
        kindMask |= sides;
        position = at;
    }
    void OnLocationPrepare() override { serviceCalls.push_back("Actor::OnLocationPrepare"); }
    void OnLocationEntered() override { serviceCalls.push_back("Actor::OnLocationEntered"); }
    void RefreshNotes(bool) override { serviceCalls.push_back("Actor::RefreshNotes"); }
    void RegisterGuiWindows() override { serviceCalls.push_back("Actor::RegisterGuiWindows"); }
    void UnregisterGuiWindows() override { serviceCalls.push_back("Actor::UnregisterGuiWindows"); }
    void AddExperience(int32_t amount) override {
        serviceCalls.push_back("Actor::AddExperience");
        Actor::AddExperience(amount);
    }
    void NotifyActorDied(GameObject*) override { ++witnessed; }
    bool IsHostileTo(DynamicObject*) override { return hostile; }
    bool WalkAwayFrom(const Vec3&, float, float, int, int) override { return true; }

    bool hostile = false;
    int witnessed = 0;
};

constexpr uint32_t kEnemySide = 0x100000;

class LocationServicesTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        ASSERT_TRUE(location.CreateTerrainGrid(8, 8, "services.trn"));
        serviceCalls.clear();
        levelScaling.Reset();
        gameSession.portalTime = 1.0f;
        gameSession.masterMode = 0;
    }
    void TearDown() override {
        if (location.entered) location.Leave();
        gameSession.currentLocation = nullptr;
    }

    RecordingActor* AddActor(uint32_t sides, Vec3 at) {
        auto* actor = new RecordingActor(sides, at);
        location.dynamicObjects->Add(actor, true);
        return actor;
    }

    Location location;
};

TEST_F(LocationServicesTest, EnterActivateLeaveRunTheirStepsAndTheFirstVisitOnce) {
    globalFlags.Find("servicesVisited", true)->value = 0;
    location.SetOnVisitFlag("servicesVisited");
    location.SetOnActiveFlag("servicesActive");
    location.PlayMusicOverride("fanfare");
    auto* box = new ActiveBox;
    box->kind = 3;
    location.levelObjects->Register(box);
    RecordingActor* hero = AddActor(0x20, {100, 0, 100});
    location.SetHero(hero);
    hero->experience = 1000;
    levelScaling.scaledExperience = levelScaling.previousExperience = 5000;
    gameSession.masterMode = 1;
    // A top-level event whose condition never holds: the first visit tests it, and every run of the
    // queues tests it again.
    ActionDescriptor never{"Never", [](ActionParamList*, ActionParamList*, Location*, EventPointList*,
                                       EventPointList*, FlagSet*, BehaviourElement*, int*) {
                               serviceCalls.push_back("condition");
                               return 0;
                           }, {}, {}};
    auto* event = new BehaviourEvent;
    event->descriptor = &never;
    location.behaviours->events.push_back(event);
    serviceCalls.clear();
    location.dropPools[4].countHigh = 99;  // entering prepares the pools from the drop-class table

    location.Enter();
    EXPECT_EQ(location.dropPools[4].countHigh, ItemGenerator::DropClassTable()[4].countHigh);
    const std::vector<std::string> firstEntry = {
        "Actor::AddExperience", "Actor::OnLocationPrepare",
        "Actor::OnLocationEntered", "Actor::RefreshNotes", "Actor::RegisterGuiWindows", "condition", "condition"};
    EXPECT_EQ(serviceCalls, firstEntry);
    EXPECT_EQ(gameSession.currentLocation, &location);
    EXPECT_EQ(location.visitCount, 1);
    EXPECT_EQ(location.entered, 1);
    EXPECT_EQ(hero->experience, 5000);  // master mode brings the hero up to the scaling
    EXPECT_EQ(location.experienceBasis, 5000);
    EXPECT_EQ(location.onVisitFlag->value, 1);
    EXPECT_EQ(location.onActiveFlag->value, 1);
    EXPECT_EQ(location.questCheckPending, 1);
    EXPECT_EQ(sound3D.activeSounds, &location.sounds);

    serviceCalls.clear();
    location.Leave();
    EXPECT_EQ(serviceCalls, (std::vector<std::string>{"Actor::UnregisterGuiWindows"}));
    EXPECT_EQ(location.entered, 0);
    EXPECT_EQ(location.onActiveFlag->value, 0);
    EXPECT_EQ(location.onVisitFlag->value, 1);
    EXPECT_EQ(location.musicOverride, nullptr);
    EXPECT_EQ(sound3D.activeSounds, nullptr);

    // A second visit and an activation skip the first-visit work; activation counts no visit.
    serviceCalls.clear();
    location.editMode = 1;  // entering switches the editor off, so the queues still run
    location.Enter();
    EXPECT_EQ(serviceCalls, (std::vector<std::string>{"Actor::OnLocationEntered", "Actor::RefreshNotes",
                                               "Actor::RegisterGuiWindows", "condition"}));
    EXPECT_EQ(location.visitCount, 2);
    location.Leave();
    serviceCalls.clear();
    gameSession.currentLocation = nullptr;
    location.Activate();
    EXPECT_EQ(serviceCalls, (std::vector<std::string>{"Actor::RefreshNotes", "Actor::RegisterGuiWindows"}));
    EXPECT_EQ(location.visitCount, 2);
    EXPECT_EQ(location.entered, 1);
    EXPECT_EQ(location.onActiveFlag->value, 0);  // activation sets no flag
    EXPECT_EQ(gameSession.currentLocation, &location);
}

TEST_F(LocationServicesTest, SettingTheSameHeroAgainLeavesNone) {
    RecordingActor* hero = AddActor(0, {0, 0, 0});
    location.SetHero(hero);
    EXPECT_EQ(location.hero, hero);
    EXPECT_EQ(location.heroId, hero->id);
    location.SetHero(hero);
    EXPECT_EQ(location.hero, nullptr);
    EXPECT_EQ(location.heroId, 0);
    RecordingActor unregistered(0, {0, 0, 0});  // id 0: cannot be the hero
    location.SetHero(&unregistered);
    EXPECT_EQ(location.hero, nullptr);
}

// A cutscene stops the hero's walk to an active box; its other approaches go on.
TEST_F(LocationServicesTest, ACutsceneStopsOnlyTheHerosWalkToABox) {
    RecordingActor* hero = AddActor(0x20, {0, 0, 0});
    location.SetHero(hero);
    for (const int32_t kind : {Actor::kOrderUseBox, Actor::kOrderPickUp}) {
        SCOPED_TRACE(kind);
        hero->actionState = Actor::kActionApproaching;
        hero->order.kind = kind;
        location.OnCutsceneStart();
        EXPECT_EQ(hero->actionState == Actor::kActionIdle, kind == Actor::kOrderUseBox);
    }
}

TEST_F(LocationServicesTest, PortalFadeRunsForAtLeastAMillisecondAndAlertsHostileNeighbours) {
    const struct {
        float portalTime;
        bool fadeOut;
        float timer;
        uint8_t alpha;  // the opacity the hero fades to: full, or the least SetAlpha gives
    } kCases[] = {
        {1.5f, true, -1.5f, 255}, {1.5f, false, 1.5f, 1},
        {0.0f, true, -0.001f, 255},  // 0 s would read as idle: the fade would never end
        {-2.0f, false, 0.001f, 1},   // a negative time would run the fade backwards
    };
    RecordingActor* hero = AddActor(0x20, {0, 0, 0});
    RecordingActor* enemy = AddActor(kEnemySide, {60, 0, 0});
    RecordingActor* friendly = AddActor(0, {20, 0, 0});
    RecordingActor* farEnemy = AddActor(kEnemySide, {-180, 0, 0});
    enemy->hostile = farEnemy->hostile = true;
    // The fade raises the sensitivity of the hostile neighbours' AI; it starts below that here.
    for (Actor* actor : {static_cast<Actor*>(enemy), static_cast<Actor*>(friendly), static_cast<Actor*>(farEnemy)}) {
        actor->aiController = actor->ownAiController = new AiController();
        actor->aiController->sensitivity = 0.0f;
    }
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.portalTime);
        gameSession.portalTime = c.portalTime;
        location.heroFadeTimer = 0.0f;
        serviceCalls.clear();
        ASSERT_TRUE(location.StartHeroFade(hero, c.fadeOut));
        EXPECT_FLOAT_EQ(location.heroFadeTimer, c.timer);
        EXPECT_EQ(hero->targetAlpha, c.alpha);
        EXPECT_FALSE(location.StartHeroFade(hero, c.fadeOut));  // one fade at a time
    }
    EXPECT_FLOAT_EQ(enemy->aiController->sensitivity, 0.8f);
    EXPECT_FLOAT_EQ(friendly->aiController->sensitivity, 0.0f);
    EXPECT_FLOAT_EQ(farEnemy->aiController->sensitivity, 0.0f);
    location.heroFadeTimer = 0.0f;
    EXPECT_FALSE(location.IsHeroFadeIdle(nullptr));
    EXPECT_FALSE(location.StartHeroFade(nullptr, true));
}

TEST_F(LocationServicesTest, LastEnemyDeathShowsKillAllAndWitnessesLearnOfIt) {
    localStrings.Set("msg.killAll", "All foes are dead");
    RecordingActor* hero = AddActor(0x20, {0, 0, 0});
    location.SetHero(hero);
    RecordingActor* first = AddActor(kEnemySide, {50, 0, 0});
    RecordingActor* second = AddActor(kEnemySide, {-190, 0, -190});
    RecordingActor* villager = AddActor(0x10000, {100, 0, 0});  // no enemy side
    first->points = 40;

    // Not an actor: nothing at all.
    auto* crate = new DynamicObject;
    location.dynamicObjects->Add(crate, true);
    location.OnActorDied(crate, false);
    EXPECT_EQ(villager->witnessed, 0);

    first->actionState = 0x80;
    location.OnActorDied(first, false);
    EXPECT_FALSE(location.IsTextShowing("msg.killAll"));  // the second still lives
    EXPECT_EQ(villager->witnessed, 1);
    EXPECT_EQ(hero->witnessed, 1);
    EXPECT_EQ(second->witnessed, 0);  // too far away
    EXPECT_EQ(levelScaling.previousExperience, 40);

    second->actionState = 0x80;
    location.OnActorDied(second, true);  // quiet: no points for the scaling
    EXPECT_TRUE(location.IsTextShowing("msg.killAll"));
    EXPECT_EQ(hero->freePoints, 1);
    EXPECT_EQ(levelScaling.previousExperience, 40);
}

TEST_F(LocationServicesTest, CountLivingActorsSkipsTheDeadTheOffTheInvisibleAndTheUncounted) {
    AddActor(kEnemySide, {0, 0, 0});
    AddActor(kEnemySide, {0, 0, 0})->actionState = 0x80;
    AddActor(kEnemySide, {0, 0, 0})->state = 3;
    AddActor(kEnemySide, {0, 0, 0})->queryable = 0;
    AddActor(kEnemySide | 0x20000, {0, 0, 0});
    AddActor(0x10000, {0, 0, 0});
    EXPECT_EQ(location.CountLivingActors(0xFF00000), 1);
    EXPECT_EQ(location.CountLivingActors(0xFFFFFFFF), 2);
}

TEST_F(LocationServicesTest, StartExperienceSetsTheHeroByItsCodeName) {
    // 10000 experience is level 1 + ln 2 / ln 1.2 = 4.80: 19 points earned, 11 of them spent.
    const struct {
        const char* codeName;
        int32_t attributes[4];
        int32_t freePoints;
    } kCases[] = {
        {"veltor", {15, 20, 46, 20}, 8},
        {"kesh", {46, 20, 10, 25}, 8},
        {"mirel", {20, 46, 15, 20}, 8},
        {"stranger", {15, 15, 15, 15}, 8 + 11 + 30},
        {nullptr, {15, 15, 15, 15}, 8 + 11 + 30},
    };
    RecordingActor* hero = AddActor(0x20, {0, 0, 0});
    location.SetHero(hero);
    RecordingActor* enemy = AddActor(kEnemySide, {0, 0, 0});
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.codeName ? c.codeName : "none");
        hero->baseName = c.codeName ? c.codeName : "";
        hero->maxBelief = 10.0f;
        enemy->points = 7;
        location.SetStartExperience(10000);
        EXPECT_EQ(hero->level, 4);
        EXPECT_EQ(hero->experience, 10000);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(hero->baseAttributes[i], c.attributes[i]) << i;
        EXPECT_EQ(hero->freePoints, c.freePoints);
        EXPECT_EQ(hero->gold, 5301);
        EXPECT_FLOAT_EQ(hero->maxBelief, 49.0f);
        EXPECT_FLOAT_EQ(hero->belief, 49.0f);
        EXPECT_EQ(hero->newCharacter, 1);
        EXPECT_LE(hero->levelStartExperience, 10000);
        EXPECT_GT(hero->nextLevelExperience, 10000);
        EXPECT_EQ(enemy->points, 0);
        EXPECT_EQ(levelScaling.scaledExperience, 10000);
        EXPECT_EQ(levelScaling.checkpointExperience, 10000);
        EXPECT_EQ(location.experienceBasis, 10000);
    }
}

TEST_F(LocationServicesTest, FinishingANoteTwiceStartsItsQuestOnce) {
    Dialogue note;
    note.quest = "q_finish_twice";
    note.FindEntry(1, true)->note = 1;
    location.notes->RegisterDialogue(&note, nullptr);
    location.FinishNote(&note);
    location.FinishNote(&note);
    location.FinishNote(nullptr);
    EXPECT_EQ(note.state, 2);
    EXPECT_TRUE(location.notes->entries.count == 0);  // the finished note leaves the list at once
    Quest* quest = questLog.Find("q_finish_twice");
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->dialogues.count, 1);
    questLog.Destroy();
}

TEST_F(LocationServicesTest, ObjectsAreAddedSelectedSwitchedOffAndDeleted) {
    auto* post = new TestLevelObject;
    post->classFlags |= kLevelObjectClass;
    location.AddObject(post);
    ASSERT_GT(post->id, 0);
    EXPECT_EQ(location.levelObjects->FindById(post->id), post);
    EXPECT_EQ(location.selectedObject, post->id);
    location.AttachToNearestVertex(post);
    ASSERT_NE(post->terrainCell, nullptr);

    location.RemoveSelectedObject();  // switched off, kept
    EXPECT_EQ(post->state, 3);
    EXPECT_EQ(post->terrainCell, nullptr);
    EXPECT_EQ(location.selectedObject, 0);
    EXPECT_EQ(location.levelObjects->FindById(post->id), post);
    const int32_t postId = post->id;
    location.RemoveObject(post, true);
    EXPECT_EQ(location.levelObjects->FindById(postId), nullptr);

    RecordingActor* walker = new RecordingActor(0, {0, 0, 0});
    location.AddObject(walker);
    const int32_t walkerId = walker->id;
    ASSERT_EQ(location.dynamicObjects->FindById(walkerId), walker);
    location.RemoveObject(walker, true);
    EXPECT_EQ(location.dynamicObjects->FindById(walkerId), nullptr);
}

TEST_F(LocationServicesTest, CameraFocusesAboveTheObjectAtTheZoomedDistance) {
    RecordingActor* target = AddActor(0, {300, 20, 100});
    ASSERT_TRUE(location.FocusCameraOnObject(target->id, nullptr, 0.5f));
    EXPECT_FLOAT_EQ(location.camera.target.y, 80.0f);
    EXPECT_FLOAT_EQ(location.camera.target.x, 300.0f);
    EXPECT_FLOAT_EQ(location.camera.distance, 280.0f);
    EXPECT_FALSE(location.FocusCameraOnObject(target->id + 100, nullptr, 0.0f));
}

// A wall every ray meets half-way, with the camera flags it is given.
class CameraWall : public TestLevelObject {
public:
    explicit CameraWall(uint8_t flags) : flags(flags) { kindMask |= 2; }
    uint8_t GetCameraFlags() override { return flags; }
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool, int) override {
        hit = {(from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2};
        const float dx = hit.x - from.x, dy = hit.y - from.y, dz = hit.z - from.z;
        if (squaredDistance) *squaredDistance = std::min(*squaredDistance, dx * dx + dy * dy + dz * dz);
        return 1;
    }
    uint8_t flags;
};

TEST_F(LocationServicesTest, CameraClearanceZoomsBeforeWallsAndWalksThePitchLimit) {
    location.SetHero(AddActor(0x20, {0, 0, 0}));
    Camera& camera = location.camera;
    camera.target = {0, 100, 0};
    camera.direction = {0.0f, -0.6f, -0.8f};  // from the eye to the target: the eye is up and behind
    camera.distance = 290.0f;
    camera.pitch = -0.7f;

    location.UpdateCameraClearance();  // open ground: the ray back to the eye meets no terrain
    EXPECT_FLOAT_EQ(camera.zoomLimit, Camera::kNoZoomLimit);
    EXPECT_NEAR(camera.pitchLimit, -0.55f, 1e-5f);  // clear at +0.35: the limit rises by 0.15

    auto* fader = new CameraWall(4);
    location.levelObjects->Register(fader);
    location.UpdateCameraClearance();
    EXPECT_EQ(fader->coversView, 1);
    EXPECT_FLOAT_EQ(camera.zoomLimit, Camera::kNoZoomLimit);
    EXPECT_NEAR(camera.pitchLimit, -0.40f, 1e-5f);

    auto* wall = new CameraWall(1);
    location.levelObjects->Register(wall);
    location.UpdateCameraClearance();
    EXPECT_NEAR(camera.zoomLimit, 291.0f / 2 - 10, 1e-3f);
    EXPECT_NEAR(camera.pitchLimit, -0.25f, 1e-5f) << "only placed models keep the pitch down";

    // A placed ceiling 50 above the target, over every line from the target up to an eye, whose wall
    // part keeps the camera out (camera flag 2) once the frame drew it.
    DataFolder data;
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    Mdl2MeshDesc wallPart = mdl2_fixture::Quad("", 20.0f, 1.0f, u, v);
    wallPart.material = "_wall";
    data.Write("data\\m\\ceiling.mdl", WriteMdl2({mdl2_fixture::Quad("", 20.0f, 1.0f, u, v), wallPart}));
    data.Write("data\\m\\ceiling.model", "(model data\\m\\ceiling.mdl (camCollide 2))\n");
    auto* ceiling = new PlacedModel;
    ASSERT_TRUE(ceiling->Load("data\\m\\ceiling.model", 0));
    ceiling->SetPosition({0, 100, 0});
    location.levelObjects->Register(ceiling);
    ASSERT_EQ(ceiling->GetCameraFlags(), 2);
    location.UpdateCameraClearance();
    EXPECT_EQ(camera.pitchLimit, 0.0f) << "not drawn this frame, so not tested: the limit rose past the top";
    location.levelObjects->passLists[0].Append(ceiling);
    location.UpdateCameraClearance();
    EXPECT_NEAR(camera.pitchLimit, -0.95f, 1e-5f);  // blocked at +0.25 from the pitch: the limit falls by 0.25
    location.levelObjects->passLists[0].Clear();
    location.levelObjects->Unregister(ceiling, true);
}

TEST_F(LocationServicesTest, GenerateDropRefusesPoolsOutsideTheTable) {
    std::vector<Item*> items;
    EXPECT_EQ(location.GenerateDrop(&items, 9, 1), 0);
    EXPECT_EQ(location.GenerateDrop(&items, -1, 1), 0);
    // A pool of the table draws: its chance roll moves the random sequence.
    RandomTableAside aside;
    location.dropPools[8].chance = 50;
    location.dropPools[8].countHigh = 1;
    CrtSeed(7);
    const int first = CrtRand();
    CrtSeed(7);
    location.GenerateDrop(&items, 8, 1);
    EXPECT_NE(CrtRand(), first);
    EXPECT_TRUE(items.empty());
}

// The repository's data/ as the data root, where tools/locationgen makes the demo location as the
// build runs, with the terrain libraries it uses; the tests skip when the build has not made it.
class DemoLocationFixture : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        const std::filesystem::path root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(root / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "the demo location is made by the build's demo_location target";
        previousRoot = DataRoot();
        SetDataRoot(root.string());
        ClearPathCache();
        InitMathTables();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
        models.Load("data\\Terrain_Mdl\\default.mdls");
    }
    void TearDown() override {
        if (!previousRoot.empty()) {
            SetDataRoot(previousRoot);
            ClearPathCache();
        }
        TerrainLibraryTest::TearDown();
    }
    // Whether SetUp went through (not skipped, no failure), so that a fixture's own set-up may follow.
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    std::string previousRoot;
};

// The demo location in data/levels/demo, with the sound manager on SDL's output when the dummy driver
// is chosen, so that entering and leaving drive it.
class DemoLocationServicesTest : public DemoLocationFixture {
protected:
    void SetUp() override {
        DemoLocationFixture::SetUp();
        if (!Ready()) return;
        serviceCalls.clear();
        levelScaling.Reset();
    }
    void TearDown() override {
        sound.Destroy();
        gameSession.currentLocation = nullptr;
        DemoLocationFixture::TearDown();
    }
    // The serviceCalls of the subsystems that entering and leaving drive, in their order.
    static std::vector<std::string> SubsystemCalls() {
        static const std::vector<std::string> kWatched = {
            "ItemGenerator::PrepareLocationPools"};
        std::vector<std::string> watched;
        for (const std::string& call : serviceCalls)
            if (std::find(kWatched.begin(), kWatched.end(), call) != kWatched.end()) watched.push_back(call);
        serviceCalls.clear();
        return watched;
    }

    ManualSound sound;
};

// The demo keeps its music in each of its time environments, so entering it at any time of day starts
// the theme (the day-time step on entering applies the environment's music to the location): the
// stream plays on the program's SDL output, which the dummy driver drains as a sound card would, or
// on the manual clock; leaving fades it out.
TEST_F(DemoLocationServicesTest, EnteringTheDemoStartsItsMusic) {
    const std::filesystem::path root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    if (!std::filesystem::exists(root / "data" / "music" / "demo_theme.ogg"))
        GTEST_SKIP() << "the theme is made by the build's demo_sounds target";
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool sdl = driver && std::string(driver) == "dummy";
    ASSERT_TRUE(sdl ? sound.CreateOnSdl(3) : sound.Create(3));
    {
        Location location;
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        ASSERT_TRUE(location.Load("data\\levels\\demo\\demo.trn", nullptr, 0, 0));
        for (const auto& environment : location.timeEnvironments->environments)
            EXPECT_EQ(environment->music, "data\\music\\demo_theme.ogg") << environment->name;

        location.Enter();
        ASSERT_NE(musicStream, nullptr);
        EXPECT_EQ(musicStream->currentName, "data\\music\\demo_theme.ogg");
        EXPECT_TRUE(musicStream->IsPlaying());
        // The output takes the stream: its play cursor moves on.
        uint32_t cursor = 0;
        if (sdl) {
            for (int wait = 0; wait < 500 && cursor == 0; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                musicStream->buffer->GetCurrentPosition(&cursor, nullptr);
            }
        } else {
            sound.Run(4410);
            musicStream->buffer->GetCurrentPosition(&cursor, nullptr);
        }
        EXPECT_GT(cursor, 0u) << "the music's buffer is not played";

        location.Leave();
        EXPECT_TRUE(musicStream->fading);
        location.Clear();
    }
}

TEST_F(DemoLocationServicesTest, EnterLeaveAndActivateTheDemoLocation) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::string(driver) == "dummy") {
        ASSERT_TRUE(sound.CreateOnSdl(3));
    }
    {
        Location location;
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        ASSERT_TRUE(location.Load("data\\levels\\demo\\demo.trn", nullptr, 0, 0));
        location.SetMusic("data\\music\\demo_theme.ogg");

        location.dropPools[4].countHigh = 99;
        location.Enter();
        EXPECT_EQ(location.dropPools[4].countHigh, ItemGenerator::DropClassTable()[4].countHigh);
        EXPECT_EQ(gameSession.currentLocation, &location);
        EXPECT_EQ(sound3D.activeSounds, &location.sounds);

        location.Leave();
        EXPECT_TRUE(SubsystemCalls().empty());
        EXPECT_EQ(sound3D.activeSounds, nullptr);

        location.Enter();
        EXPECT_TRUE(SubsystemCalls().empty());
        location.Leave();
        SubsystemCalls();
        location.Activate();
        EXPECT_TRUE(SubsystemCalls().empty());
        EXPECT_EQ(location.visitCount, 2);
        location.Leave();
        location.Clear();
    }
}

}  // namespace

// The demo's tower of two storeys with a hero on it: the storey the hero stands on opens, the storey
// above a shown one fades with what stands on it unless it is open to the sky, and an enemy outside
// loses sight of a hero upstairs under a roof while it still sees one on the ground storey.
namespace {

class DemoTowerTest : public DemoLocationFixture {
protected:
    void SetUp() override {
        DemoLocationFixture::SetUp();
        if (!Ready()) return;
        location = std::make_unique<Location>();
        location->terrainTextureLibrary = &textures;
        location->terrainModelLibrary = &models;
        ASSERT_TRUE(location->Load("data\\levels\\demo\\demo.trn", nullptr, 0, 0));
    }
    void TearDown() override {
        if (location) {
            location->hero = nullptr;
            location->heroBuilding = nullptr;
            location->Clear();
            location.reset();
        }
        DemoLocationFixture::TearDown();
    }

    // A crate of the tower's storey (1 = ground): a plain piece, neither floor nor stair.
    PlacedModel* Crate(Building& tower, int storey) {
        for (GroupMemberLink* link : tower.levels[static_cast<size_t>(storey - 1)]->links) {
            auto* model = dynamic_cast<PlacedModel*>(link->member);
            // The crates are placed by their mesh file, the tower's own pieces through tower.model.
            const ModelDefinition* definition = model ? model->definition : nullptr;
            if (model && link->memberTag == 0 &&
                (!definition || definition->modelPath.find("crate.mdl") != std::string::npos))
                return model;
        }
        return nullptr;
    }
    // The crate's lid as a walkable area of its own (the crates carry no path mesh): two triangles a
    // little inside its top.
    static AreaTriangle* WalkableTop(PlacedModel& crate) {
        auto area = std::make_unique<Area>(0u, 0u, 0u);
        const float y = crate.boxMax.y, x0 = crate.boxMin.x + 5, x1 = crate.boxMax.x - 5, z0 = crate.boxMin.z + 5,
                    z1 = crate.boxMax.z - 5;
        for (const Vec3& v : {Vec3{x0, y, z0}, Vec3{x1, y, z1}, Vec3{x1, y, z0}, Vec3{x0, y, z1}}) area->vertices.Append(v);
        AreaTriangle first, second;
        first.Init(0, 1, 2, 0, 0, area.get());
        second.Init(0, 3, 1, 0, 0, area.get());
        area->triangles.Append(first);
        area->triangles.Append(second);
        area->Build();
        area->carrier = &crate;
        crate.pathArea = std::move(area);
        return &crate.pathArea->triangles[0];
    }
    // An actor of the side standing at the point of the location's walkable area.
    Actor* Place(const char* side, const Vec3& at) {
        auto* actor = new Actor;
        actor->SetSide(ObjectSideFromName(side));
        actor->hitPoints = actor->maxHitPoints = 50.0f;
        location->dynamicObjects->Add(actor, true);
        actor->EnsureWalker();
        actor->PlaceAt(nullptr, nullptr, at);
        return actor;
    }
    static void StandOn(Actor* actor, AreaTriangle* top) { actor->PlaceAt(nullptr, top, top->centre); }

    std::unique_ptr<Location> location;
};

TEST_F(DemoTowerTest, TheHerosStoreyOpensHidesWhatStandsAboveAndKeepsTheHeroFromAnEnemyOutside) {
    auto* tower = dynamic_cast<Building*>(location->levelObjects->FindByName("tower", 0x800));
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(tower->levels.size(), 2u);
    PlacedModel* groundCrate = Crate(*tower, 1);
    PlacedModel* upperCrate = Crate(*tower, 2);
    ASSERT_NE(groundCrate, nullptr);
    ASSERT_NE(upperCrate, nullptr);
    AreaTriangle* groundTop = WalkableTop(*groundCrate);
    AreaTriangle* upperTop = WalkableTop(*upperCrate);
    ASSERT_GT(upperTop->centre.y, groundTop->centre.y + 40.0f) << "the upper storey stands on the lower";

    Vec3 foot;
    tower->GetWorldPosition(foot);
    Actor* hero = Place("HERO", foot);
    location->hero = hero;
    Actor* goblin = Place("ENEMY0", {foot.x - 150.0f, foot.y, foot.z - 50.0f});  // west, off the floor
    auto* ai = new AiController();
    ai->actor = goblin;
    ai->enemySides = ObjectSideFromName("HERO");
    goblin->aiController = goblin->ownAiController = ai;
    Actor* lodger = Place("NPC", foot);  // keeps the upper storey's crate company
    ASSERT_NE(hero->walker, nullptr);
    ASSERT_EQ(goblin->BuildingPlace().building, nullptr) << "the enemy stands outside";

    // The demo's upper storey is open to the sky: who stands on it shows and is seen from outside
    // whatever storey is shown. Under a roof (its open flag cleared) it hides and is hidden.
    struct Case {
        const char* what;
        AreaTriangle* heroGround;
        bool upperOpen;
        int openLevel;
        bool upperFades, lodgerShown, goblinSeesHero;
    };
    const Case cases[] = {
        {"ground storey, roofed upper", groundTop, false, 1, true, false, true},
        {"upper storey, roofed", upperTop, false, 2, false, true, false},
        {"ground storey, open upper", groundTop, true, 1, true, true, true},
        {"upper storey, open", upperTop, true, 2, false, true, true},
    };
    ASSERT_NE(tower->levels[1]->openFlag, 0) << "the demo's upper storey is not open to the sky";
    for (const Case& c : cases) {
        tower->levels[1]->openFlag = c.upperOpen ? 1 : 0;
        StandOn(hero, c.heroGround);
        StandOn(lodger, upperTop);
        location->UpdateHeroBuilding();
        EXPECT_EQ(location->heroBuilding, tower) << c.what;
        EXPECT_EQ(tower->openLevel, c.openLevel) << c.what;
        // The upper crate in view fades while the storey below it is the one shown.
        upperCrate->building = tower;
        upperCrate->UpdateFade();
        EXPECT_EQ(upperCrate->obstructState == PlacedModel::kAboveFloor, c.upperFades) << c.what;
        EXPECT_EQ(lodger->IsShown(), c.lodgerShown) << c.what;
        EXPECT_EQ(ai->FindEnemy(false), c.goblinSeesHero ? hero : nullptr) << c.what;
    }
    // Back on the ground outside, nothing stays open.
    hero->PlaceAt(nullptr, nullptr, {foot.x, foot.y, foot.z + 120.0f});
    location->UpdateHeroBuilding();
    EXPECT_EQ(tower->openLevel, 0);
    EXPECT_EQ(location->heroBuilding, nullptr);
    for (Actor* actor : {hero, lodger}) actor->RemoveWalker();
}

// The tower the hero was in is deleted through the removal queue (the editor's delete) after the hero
// stepped out: the next update has no building left to close, and opens none.
TEST_F(DemoTowerTest, ATowerDeletedAfterTheHeroLeftItIsNotClosedAgain) {
    auto* tower = dynamic_cast<Building*>(location->levelObjects->FindByName("tower", 0x800));
    ASSERT_NE(tower, nullptr);
    PlacedModel* groundCrate = Crate(*tower, 1);
    ASSERT_NE(groundCrate, nullptr);
    Vec3 foot;
    tower->GetWorldPosition(foot);
    Actor* hero = Place("HERO", foot);
    location->hero = hero;
    StandOn(hero, WalkableTop(*groundCrate));
    location->UpdateHeroBuilding();
    ASSERT_EQ(location->heroBuilding, tower);

    hero->PlaceAt(nullptr, nullptr, {foot.x, foot.y, foot.z + 120.0f});
    location->SelectEditorObject(tower);
    location->RemoveSelectedObject();
    location->levelObjects->Update();  // the frame step's removals: the tower goes
    ASSERT_EQ(location->levelObjects->FindByName("tower", 0x800), nullptr);
    location->UpdateHeroBuilding();
    EXPECT_EQ(location->heroBuilding, nullptr);
    hero->RemoveWalker();
}

}  // namespace
