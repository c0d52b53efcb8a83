// The actions on behaviours, flags, events, day time, texts, the camera, the course of the game and
// slide shows, invoked through the registry with a current test location.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "app/shell/developer_mode.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "events/behaviour/action_declarations.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/behaviour/global_behaviours.h"
#include "events/camera/camera_path.h"
#include "events/event_fixture.h"
#include "foundation/text/localisation.h"
#include "gui/text/timed_text_queue.h"
#include "sound/manual_sound.h"
#include "sound/wav_test_util.h"
#include "support/data_folder.h"
#include "support/global_behaviour_slot.h"
#include "support/scoped_value.h"

namespace {
namespace actions {

using event_fixture::EventFixture;
using event_fixture::Value;

class EventActions : public EventFixture {
protected:
    void TearDown() override {
        gameSession.pendingLocation.clear();
        gameSession.locationLink.unloadOld = 0;
        gameSession.autosaveCountdown = 0;
        gameSession.endGameRequest = 0;
        EventFixture::TearDown();
    }
    // An action whose BEHAVIOUR value is a list with one command of that name.
    BehaviourAction* SetBehaviour(int32_t owner, const char* command, BehaviourEvent* event = nullptr) {
        BehaviourAction* action = Action("SetBehaviour", {owner}, event);
        auto* list = new BehaviourCommandList;
        list->commands.emplace_back();
        list->commands.back().name = command;
        // A wait before the list's end holds a global list at its first step, so the slot keeps it.
        BehaviourCommand& wait = list->commands.emplace_back(kCmdWait);
        wait.SetArg(1, std::bit_cast<int32_t>(5.0f));
        wait.SetArg(2, std::bit_cast<int32_t>(5.0f));
        list->commands.emplace_back(kCmdLabel);
        action->in.at(1).SetBehaviour(list, false);
        return action;
    }
    static const BehaviourCommandList* GlobalList(BehaviourManager* manager, int32_t id) {
        const GlobalBehaviourSlot* slot = FindGlobalSlot(manager->globalBehaviours, id);
        return slot ? slot->list.get() : nullptr;
    }
    // Actors take behaviours through their AI controller.
    static void GiveController(Actor* actor) {
        actor->aiController = actor->ownAiController = new AiController();
        actor->aiController->actor = actor;
    }
    static BehaviourCommandList* Behaviour(Actor* actor) {
        return actor->aiController ? actor->aiController->behaviour.get() : nullptr;
    }
    static const char* FirstCommand(const BehaviourCommandList* list) {
        return list && !list->commands.empty() ? list->commands[0].name.c_str() : "";
    }
};

TEST_F(EventActions, ABehavioursPointsBecomePositionsWhereTheyResolve) {
    BehaviourEvent* event = Condition("OnLoad", {});
    EventPoint point;
    point.id = 3;
    point.SetBase({10.0f, 2.0f, -4.0f});
    event->points.points.push_back(point);
    BehaviourAction* action = Action("SetBehaviour", {-5}, event);
    auto* list = new BehaviourCommandList;
    for (int32_t id : {100003, 100009}) {
        BehaviourCommand& walk = list->commands.emplace_back(kCmdWalkToPoint);
        walk.SetArg(0, id);
        walk.flags |= BehaviourCommand::kPointIdBit;
    }
    // Held at a wait before its end, the global slot keeps its list.
    BehaviourCommand& wait = list->commands.emplace_back(kCmdWait);
    wait.SetArg(1, std::bit_cast<int32_t>(5.0f));
    wait.SetArg(2, std::bit_cast<int32_t>(5.0f));
    list->commands.emplace_back(kCmdLabel);
    action->in.at(1).SetBehaviour(list, false);
    ASSERT_EQ(Run(action), 1);
    const BehaviourCommandList* given = GlobalList(location.behaviours, -5);
    ASSERT_NE(given, nullptr);
    const Vec3* resolved = given->commands[0].VectorArg(0);
    ASSERT_NE(resolved, nullptr) << "the parent event's point 3";
    EXPECT_EQ(resolved->x, 10.0f);
    EXPECT_EQ(resolved->z, -4.0f);
    EXPECT_EQ(given->commands[0].PointId(0), 0);
    EXPECT_EQ(given->commands[1].VectorArg(0), nullptr) << "no point 9";
    EXPECT_EQ(given->commands[1].PointId(0), 100009);
    EXPECT_EQ(list->commands[0].PointId(0), 100003) << "the parameter's own list keeps its ids";
}

TEST_F(EventActions, BehavioursGoToActorsOrToGlobalSlots) {
    BehaviourManager* manager = location.behaviours;
    EXPECT_EQ(Run(SetBehaviour(0, "walk")), 0) << "owner 0 is missing";
    // Below -2 without an actor: the slot of that key, replaced by a second call, removed by a clear.
    EXPECT_EQ(Run(SetBehaviour(-5, "walk")), 1);
    EXPECT_STREQ(FirstCommand(GlobalList(manager, -5)), "walk");
    EXPECT_EQ(Run(SetBehaviour(-5, "run")), 1);
    EXPECT_STREQ(FirstCommand(GlobalList(manager, -5)), "run");
    EXPECT_EQ(Run(Action("ClearBehaviour", {-5})), 1);
    EXPECT_EQ(GlobalList(manager, -5), nullptr);
    EXPECT_EQ(Run(Action("ClearBehaviour", {0})), 0);

    // -1 with a parent condition that found nothing: finished, nothing stored anywhere.
    EXPECT_EQ(Run(SetBehaviour(-1, "walk")), 1);
    EXPECT_EQ(GlobalList(manager, -1), nullptr);

    // An actor takes a copy unless it is busy; the hero by -2, the parent's object by -1.
    event_fixture::TestActor* guard = Place({0, 0, 0});
    event_fixture::TestActor* busy = Place({0, 0, 0});
    busy->stateFlags = 0x40;
    event_fixture::TestActor* hero = PlaceHero({0, 0, 0});
    for (Actor* actor : {static_cast<Actor*>(guard), static_cast<Actor*>(busy), static_cast<Actor*>(hero)})
        GiveController(actor);
    BehaviourAction* toGuard = SetBehaviour(guard->id, "patrol");
    EXPECT_EQ(Run(toGuard), 1);
    EXPECT_STREQ(FirstCommand(Behaviour(guard)), "patrol");
    EXPECT_NE(Behaviour(guard), GetParamBehaviour(&toGuard->in, 1)) << "a copy";
    EXPECT_EQ(Run(SetBehaviour(busy->id, "patrol")), 1);
    EXPECT_EQ(Behaviour(busy), nullptr);
    EXPECT_EQ(Run(SetBehaviour(-2, "follow")), 1);
    EXPECT_STREQ(FirstCommand(Behaviour(hero)), "follow");
    BehaviourEvent* event = Condition("OnLoad", {});
    event->eventObject = guard;
    EXPECT_EQ(Run(SetBehaviour(-1, "flee", event)), 1);
    EXPECT_STREQ(FirstCommand(Behaviour(guard)), "flee");
    EXPECT_EQ(Run(Action("ClearBehaviour", {guard->id})), 1);
    EXPECT_EQ(Behaviour(guard), nullptr) << "an empty list runs out at once and drops the behaviour";
}

// A copy's point ids become positions of the event's points; an id that names none stays an id.
TEST_F(EventActions, BehaviourPointsBecomePositions) {
    event_fixture::TestActor* walker = Place({0, 0, 0});
    GiveController(walker);
    BehaviourEvent* event = Condition("OnLoad", {});
    EventPoint point;
    point.id = 7;
    point.SetBase({10.0f, 0.0f, 20.0f});
    event->points.points.push_back(point);
    BehaviourAction* action = SetBehaviour(walker->id, "WALK_TO_POINT", event);
    BehaviourCommandList* list = GetParamBehaviour(&action->in, 1);
    constexpr uint32_t kPointIdBit = 1u << 16;
    list->commands[0] = BehaviourCommand(kCmdSetPos);
    list->commands[0].flags |= kPointIdBit;
    list->commands[0].SetArg(0, 100000 + 7);
    BehaviourCommand& unknown = list->commands.emplace_back(kCmdRotToPoint);
    unknown.flags |= kPointIdBit;
    unknown.SetArg(0, 100000 + 8);
    EXPECT_EQ(Run(action), 1);
    EXPECT_FLOAT_EQ(walker->position.x, 10.0f) << "SET_POS moved it to the point";
    EXPECT_FLOAT_EQ(walker->position.z, 20.0f);
    ASSERT_NE(Behaviour(walker), nullptr);
    EXPECT_EQ(Behaviour(walker)->commands.back().VectorArg(0), nullptr);
    EXPECT_EQ(list->commands[0].VectorArg(0), nullptr) << "the event's own list keeps its ids";
}

TEST_F(EventActions, FlagsAreSetAndAwaited) {
    BehaviourEvent* event = Condition("OnLoad", {});
    event->AddFlag("unused");
    EXPECT_EQ(Run(Action("WaitForFlag", {"gate", 0}, event)), 1) << "a missing flag reads 0";
    BehaviourAction* wait = Action("WaitForFlag", {"gate", 1}, event);
    EXPECT_EQ(Run(wait), 0);
    EXPECT_EQ(Run(Action("SetFlag", {"gate", 1}, event)), 1);
    EXPECT_EQ(Run(wait), 1);

    BehaviourEvent* flagless = Condition("OnLoad", {});
    EXPECT_EQ(Run(Action("SetFlag", {"gate", 1}, flagless)), 1);
    EXPECT_EQ(flagless->flags, nullptr);
    EXPECT_EQ(Run(Action("WaitForFlag", {"gate", 1}, flagless)), 1) << "nothing to wait on";

    location.questCheckPending = 0;
    EXPECT_EQ(Run(Action("SetGlobalFlag", {"bridge", 1})), 1);
    EXPECT_EQ(globalFlags.Lookup("bridge", nullptr), 1);
    EXPECT_EQ(location.questCheckPending, 1) << "notes and quests look again";
}

TEST_F(EventActions, DayTimeFadeWrapsToASignedByte) {
    const struct {
        float in;
        int expected;
    } cases[] = {
        {300.0f, 44},  {2.9f, 2},     {-2.9f, -2}, {127.0f, 127},   {128.0f, -128}, {-300.0f, -44},
        {1e20f, 0},    {-1e20f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DayTimeFadeSeconds(c.in), c.expected) << c.in;
    EXPECT_EQ(Run(Action("SetDayTime", {"night", 300.0})), 1) << "an unknown name changes nothing";
}

TEST_F(EventActions, CameraPathsPlayAndAreAwaited) {
    auto* path = new CameraPath;
    path->SetName("intro");
    path->AddKey({0, 0, 0}, 0, 0, 0);
    path->AddKey({100, 0, 0}, 0, 0, 0);
    location.camera.paths.Append(path);

    EXPECT_EQ(Run(Action("PlayCamAnim", {"intro", -1})), 1);
    EXPECT_FLOAT_EQ(path->repeats, 1000000.0f);
    BehaviourAction* wait = Action("WaitForCamAnim", {"intro"});
    EXPECT_EQ(Run(wait), 0);
    EXPECT_EQ(Run(Action("WaitForCamAnim", {""})), 0) << "no name waits for any path";
    EXPECT_EQ(Run(Action("WaitForCamAnim", {"other"})), 1);
    location.camera.StopPath();
    EXPECT_EQ(Run(wait), 1);
    EXPECT_EQ(Run(Action("PlayCamAnim", {"intro", 0})), 1);
    EXPECT_FLOAT_EQ(path->repeats, 1.0f) << "0 plays once";
    EXPECT_EQ(Run(Action("PlayCamAnim", {"missing", 3})), 1);
    EXPECT_TRUE(location.camera.IsPathPlaying("intro")) << "an unknown name changes nothing";
    location.camera.StopPath();
}

TEST_F(EventActions, TextsSoundsAndMusicWantTheirValues) {
    EXPECT_EQ(Run(Action("ShowText", {"The gate opens", 0})), 1);
    ASSERT_EQ(location.bigText->bigMessages.size(), 1u);
    EXPECT_EQ(location.bigText->bigMessages[0]->text, "The gate opens");
    EXPECT_EQ(Run(Action("WaitForText", {Value()})), 1);

    EXPECT_EQ(Run(Action("PlaySound", {""})), 0) << "no file";
    EXPECT_EQ(Run(Action("PlayMusic", {Value()})), 0);
    // A file from outside the data folders is refused and the action is done with.
    location.behaviours->eventSound = 7;
    EXPECT_EQ(Run(Action("PlaySound", {"..\\..\\etc\\passwd"})), 1);
    EXPECT_EQ(location.behaviours->eventSound, 7);
    const std::string music = location.musicName ? location.musicName : "";
    EXPECT_EQ(Run(Action("PlayMusic", {"c:\\music.ogg"})), 1);
    EXPECT_EQ(location.musicName ? location.musicName : "", music);
    EXPECT_EQ(Run(Action("PlayMusic", {"data\\music\\calm.ogg"})), 1);
    EXPECT_STREQ(location.musicName, "data\\music\\calm.ogg");
    location.behaviours->eventSound = -1;
}

// The map and the info window hold a cutscene only while their name has no value at all: an empty
// name finishes, as a name that finds nothing does.
TEST_F(EventActions, TheMapAndInfoActionsWaitOnlyForAMissingName) {
    const struct {
        const char* action;
        Value name;
        int result;
    } cases[] = {
        {"ShowMap", "", 1},      {"ShowMap", "no such object", 1}, {"ShowMap", Value(), 0},
        {"ShowInfo", "", 1},     {"ShowInfo", "info.none", 1},     {"ShowInfo", Value(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << (c.name.none ? "(no value)" : c.name.text));
        BehaviourAction* action = std::string(c.action) == "ShowMap" ? Action(c.action, {c.name, 300.0})
                                                                      : Action(c.action, {c.name});
        EXPECT_EQ(Run(action), c.result);
    }
}

// WaitForText holds while a big message with its key is queued; a small one with the same key, as a
// save's note is, holds nothing.
TEST_F(EventActions, WaitForTextWaitsForTheBigMessagesOnly) {
    localStrings.Set("msg.saved", "Game saved");
    BehaviourAction* wait = Action("WaitForText", {"msg.saved"});
    location.ShowTimedText("msg.saved", true, true, 0.0f);  // what an automatic save shows
    ASSERT_EQ(location.bigText->smallMessages.size(), 1u);
    EXPECT_EQ(Run(wait), 1) << "a small message held the event";

    EXPECT_EQ(Run(Action("ShowText", {"msg.saved", 1})), 1);
    ASSERT_EQ(location.bigText->bigMessages.size(), 1u);
    EXPECT_EQ(Run(wait), 0);
    EXPECT_EQ(Run(Action("WaitForText", {"msg.other"})), 1);
    location.bigText->Clear(false);
    EXPECT_EQ(Run(wait), 1);
}

// The manager keeps one event sound: a second PlaySound stops the first, StopSound the second.
TEST_F(EventActions, EventSoundsReplaceEachOther) {
    ManualSound sound;
    ASSERT_TRUE(sound.Create(4));
    DataFolder data;
    data.Write("data\\sounds\\bell.wav", MakeWav(WavFields().Data(Ramp16(20000, -9000, 1))));
    BehaviourAction* play = Action("PlaySound", {"data\\sounds\\bell.wav"});
    ASSERT_EQ(Run(play), 1);
    const int32_t first = location.behaviours->eventSound;
    ASSERT_GE(first, 0);
    EXPECT_TRUE(soundManager->IsPlaying(first));
    ASSERT_EQ(Run(play), 1);
    const int32_t second = location.behaviours->eventSound;
    EXPECT_NE(second, first);
    EXPECT_FALSE(soundManager->IsPlaying(first));
    EXPECT_TRUE(soundManager->IsPlaying(second));
    EXPECT_EQ(Run(Action("StopSound", {})), 1);
    EXPECT_FALSE(soundManager->IsPlaying(second));
    EXPECT_EQ(location.behaviours->eventSound, -1);
}

TEST_F(EventActions, GameFlowRequestsWaitForTheSessionStep) {
    EXPECT_EQ(Run(Action("SetTrn", {"Data\\Levels\\Cave.trn"})), 1);
    EXPECT_EQ(gameSession.pendingLocation, "data\\levels\\cave.trn");
    EXPECT_EQ(gameSession.locationLink.unloadOld, 1);
    gameSession.pendingLocation.clear();
    EXPECT_EQ(Run(Action("SetTrn", {"..\\outside.trn"})), 1);
    EXPECT_EQ(gameSession.pendingLocation, "") << "refused";
    EXPECT_EQ(Run(Action("AutoSave", {})), 1);
    EXPECT_EQ(gameSession.autosaveCountdown, 1);
    EXPECT_EQ(Run(Action("EndGame", {})), 1);
    EXPECT_EQ(gameSession.endGameRequest, 1);

    // In developer mode they wait for a game to run: a designer's location (no game begun) or no
    // location at all finishes them without effect.
    gameSession.endGameRequest = 0;
    ScopedValue<uint8_t> developer(developerMode, 1);
    BehaviourAction* end = Action("EndGame", {});
    const struct {
        const char* what;
        bool gameMode, location;
        uint8_t request;
    } cases[] = {
        {"a designer's location", false, true, 0},
        {"a game without a location", true, false, 0},
        {"a game running", true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameSession.endGameRequest = 0;
        ScopedValue<uint8_t> game(gameMode, c.gameMode ? 1 : 0);
        gameSession.currentLocation = c.location ? &location : nullptr;
        EXPECT_EQ(Run(end), 1);
        EXPECT_EQ(gameSession.endGameRequest, c.request);
    }
    gameSession.currentLocation = nullptr;

    EXPECT_EQ(Run(Action("SlideShow", {""})), 1) << "no file: nothing starts";
    EXPECT_EQ(Run(Action("StopEventCall", {7})), 0) << "no location";
}

TEST_F(EventActions, CallEventStartsTheCallableEvent) {
    BehaviourManager& manager = *location.behaviours;
    auto* callable = new BehaviourEvent;
    callable->id = 7;
    callable->descriptor = ActionRegistry::FindDescriptor(actionRegistry.conditions, "OnCall");
    manager.events.push_back(callable);
    auto* action = new BehaviourAction;
    action->parent = callable;
    Fill(*action, actionRegistry.actions, "SetGlobalFlag", {"called", 1});
    callable->actions.push_back(action);
    manager.BuildIdIndex();

    EXPECT_EQ(Run(Action("CallEvent", {8})), 1) << "an unknown id does nothing";
    EXPECT_EQ(globalFlags.Lookup("called", nullptr), 0);
    EXPECT_EQ(Run(Action("CallEvent", {7})), 1);
    EXPECT_EQ(globalFlags.Lookup("called", nullptr), 1);
    EXPECT_EQ(Run(Action("StopEventCall", {7})), 1);
}

// A cutscene keeps the object that met its condition over the frames it runs. Once a "remove" has
// taken the object out of the location, the actions that name it (-1) find none, and the cutscene
// waits at such an action as it does for any object that is missing.
TEST_F(EventActions, ACutsceneFindsNoObjectOnceItsObjectIsRemoved) {
    event_fixture::TestActor* guard = Place({0, 0, 0}, 10.0f);
    BehaviourManager& manager = *location.behaviours;
    auto* scene = new BehaviourEvent;
    manager.events.push_back(scene);  // the manager deletes it
    scene->identifiers = &manager.identifiers;
    Fill(*scene, actionRegistry.conditions, "ActorNearPoint", {guard->id, 1, 50, 0});
    AddPoint(*scene, 1, {0, 0, 0});
    scene->cutScene = 1;
    scene->AddFlag("go");
    const struct {
        const char* name;
        std::initializer_list<Value> values;
    } steps[] = {{"WaitForFlag", {"go", 1}}, {"SetHpLimit", {-1, 0.5, 7}}};
    for (const auto& step : steps) {
        auto* action = new BehaviourAction;
        action->parent = scene;
        scene->actions.push_back(action);
        Fill(*action, actionRegistry.actions, step.name, step.values);
    }
    manager.AssignIds();
    manager.Start();
    ASSERT_TRUE(manager.HasActiveCutscene(nullptr)) << "the cutscene waits for its flag";
    ASSERT_EQ(scene->eventObject, guard);

    location.RemoveObject(guard, false);  // off now, deleted at the next frame step
    location.dynamicObjects->Update();
    scene->flags->GetOrAdd("go", 1, nullptr);
    manager.ProcessQueues();
    EXPECT_EQ(scene->eventObject, nullptr);
    EXPECT_TRUE(manager.HasActiveCutscene(nullptr)) << "waits at the action whose object is gone";
}

}  // namespace actions
}  // namespace
