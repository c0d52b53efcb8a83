#pragma once
// An actor with an AI controller on a drawn walkable map, run frame by frame by the location's
// object manager. Its animations are timed clips the fixture keeps (loops x 0.25 s; idle, walks and
// endless loops never end), and behaviour lists are written as rows of a code and three words.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "characters/objects/object_side.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "support/random_table_aside.h"
#include "world/location/location.h"

namespace behaviour_test {

constexpr double kFrame = 0.0625;
constexpr float kClip = 0.25f;

class ScriptedActor : public Actor {
public:
    using Actor::Update;
    bool PlayAction(const char* name, float, float loops, float, uint32_t, uint32_t) override {
        const std::string clip = name;
        plays.push_back(clip);
        // The path follower turns a walk's start into the walk itself: no clip of a walk ends.
        const bool walk = clip.rfind("walk", 0) == 0 || clip.rfind("run", 0) == 0;
        clipLeft = loops > 0.0f && clip != "idle" && !walk ? loops * kClip : -1.0f;
        return true;
    }
    void Update(bool full) override {
        Actor::Update(full);
        if (clipLeft < 0.0f) return;
        clipLeft -= static_cast<float>(frameTime);
        if (clipLeft <= 0.0f) {
            clipLeft = -1.0f;
            NextAction();
        }
    }
    // The plays without the idles between them.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const std::string& clip : plays)
            if (clip != "idle" && clip.rfind("walk", 0) != 0) shown.push_back(clip);
        return shown;
    }
    std::vector<std::string> plays;
    float clipLeft = -1.0f;
};

// One command: its code, three words, and a text or a point for argument 1 or 3.
struct Row {
    int code;
    int32_t a = 0, b = 0, c = 0;
    const char* text = nullptr;
    const Vec3* point = nullptr;
    int pointArg = 0;
};

inline int32_t Bits(float value) {
    int32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

inline BehaviourCommandList* MakeList(std::initializer_list<Row> rows, int16_t loopCount = 1) {
    auto* list = new BehaviourCommandList;
    list->loopCount = loopCount;
    for (const Row& row : rows) {
        BehaviourCommand command(row.code);
        command.SetArg(0, row.a);
        command.SetArg(1, row.b);
        command.SetArg(2, row.c);
        if (row.text) command.SetStringArg(0, row.text);
        if (row.point) command.SetPointVector(row.pointArg, *row.point);
        list->commands.push_back(command);
    }
    return list;
}

class BehaviourTest : public testing::Test {
public:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        frameTime = kFrame;
        location.dynamicObjects->SetGrid(4, 4);
        UseTable({0.5f});
    }
    // Random values between bounds come from the table, the first value again after the last.
    static void UseTable(std::vector<float> values) {
        randomTable.values = std::move(values);
        randomTable.count = static_cast<int32_t>(randomTable.values.size());
        randomTable.cursor = -1;
    }
    void TearDown() override {
        frameTime = 0.0;
        gameSpeed = 1.0;
    }
    // An actor with a controller standing in the named quad, registered with the location.
    ScriptedActor* Add(route_test::RouteMap& m, char quad, uint32_t side = kSideEnemy0) {
        auto* actor = new ScriptedActor;
        actor->location = &location;
        actor->SetSide(side);
        actor->hitPoints = actor->maxHitPoints = 100.0f;
        actor->aiController = actor->ownAiController = new AiController;
        actor->aiController->actor = actor;
        actor->aiController->waitTime = 1000.0f;  // no enemy search or stay unless a test asks
        location.dynamicObjects->Add(actor, true);
        location.dynamicObjects->passLists[0].push_back(actor);
        actor->EnsureWalker();
        actor->PlaceAt(nullptr, m.A(quad), m.Centre(quad));
        actor->PlayIdle(0.0f, false);
        return actor;
    }
    // Hands the list over as the event action does.
    static void Give(Actor* actor, BehaviourCommandList* list) { actor->aiController->SetBehaviour(list); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) location.dynamicObjects->Update();
    }

    RandomTableAside aside;
    Location location;
};

}  // namespace behaviour_test
