// The small orders on a walkable map: an item within reach is taken at once, a farther one is
// walked to, one that somebody holds is left alone; the walk order only while walking.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "events/dialogue/flag_set.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

using route_test::RouteMap;

// Writes down what it is given; the item stays where it lies.
class Picker : public Actor {
public:
    bool TakeItem(Item* item, bool) override {
        taken.push_back(item->ownName);
        return true;
    }
    std::vector<std::string> taken;
};

class OrdersTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        frameTime = 0.02;
        location.dynamicObjects->SetGrid(4, 4);
        actor = new Picker;
        location.dynamicObjects->Add(actor, true);
        actor->EnsureWalker();
        actor->PlaceAt(nullptr, map.A('a'), map.Centre('a'));
    }
    void TearDown() override { frameTime = 0.0; }
    Item* Drop(const char* name, const Vec3& at) {
        auto* item = new Item;
        item->ownName = name;
        location.dynamicObjects->Add(item, true);
        item->position = at;
        return item;
    }

    Location location;
    RouteMap map{location, {"a.......b"}};
    Picker* actor = nullptr;
};

TEST_F(OrdersTest, AnItemIsTakenWithinReachAndWalkedToBeyondIt) {
    const Vec3 here = map.Centre('a');
    actor->PickUp(Drop("near", {here.x + 10.0f, here.y, here.z}));
    EXPECT_EQ(actor->taken, (std::vector<std::string>{"near"}));
    EXPECT_EQ(actor->actionState, Actor::kActionIdle);

    Item* far = Drop("far", map.Centre('b'));
    actor->PickUp(far);
    EXPECT_EQ(actor->taken.size(), 1u) << "out of reach: walked to first";
    EXPECT_EQ(actor->order.kind, Actor::kOrderPickUp);
    EXPECT_EQ(actor->order.targetId, far->id);
    EXPECT_TRUE(actor->actionState & Actor::kActionWalking);
    EXPECT_TRUE(actor->actionState & Actor::kActionApproaching);

    Item* held = Drop("held", {here.x + 5.0f, here.y, here.z});
    held->owner = actor;
    actor->PlayIdle(0.0f, false);
    actor->PickUp(held);
    EXPECT_EQ(actor->taken.size(), 1u) << "somebody holds it";
    held->owner = nullptr;
}

// An item within reach that the actor has no place for is taken off the ground and falls back where
// it lay, not at the actor's feet; its pick-up flag keeps what it held, as nothing was picked up.
TEST_F(OrdersTest, AnItemTheActorCannotKeepFallsBackWhereItLay) {
    ScopedValue<Location*> current(gameSession.currentLocation, &location);  // where it falls
    auto* taker = new Actor;  // no place takes a plain item, and it has nothing to carry it in
    location.dynamicObjects->Add(taker, true);
    taker->EnsureWalker();
    const Vec3 middle{map.Centre('a').x + 100.0f, map.Centre('a').y, map.Centre('a').z};
    taker->PlaceAt(nullptr, nullptr, middle);
    // Within reach, and far enough from the taker that the spot is free to fall on.
    const Vec3 lay{taker->position.x + taker->GetRadius() + 20.0f, taker->position.y, taker->position.z};
    Item* stone = Drop("stone", lay);
    Flag* taken = globalFlags.Find("stoneTaken", true);
    taken->value = 0;
    stone->pickUpFlag = taken;

    taker->PickUp(stone);
    EXPECT_EQ(stone->owner, nullptr);
    EXPECT_EQ(location.dynamicObjects->FindById(stone->id), stone) << "it is still on the ground";
    EXPECT_LT(std::hypot(stone->position.x - lay.x, stone->position.z - lay.z), 1.0f)
        << "it fell at " << stone->position.x << " " << stone->position.z;
    EXPECT_EQ(taken->value, 0);
    EXPECT_EQ(taker->actionState, Actor::kActionIdle);
    stone->pickUpFlag = nullptr;
}

// When events take control the busy actors stand still and forget what they were about: the order,
// a remembered cast, and the place in their own command list.
TEST_F(OrdersTest, IdlingForEventsDropsTheOrderAndRestartsTheCommandList) {
    Item* far = Drop("far", map.Centre('b'));
    actor->PickUp(far);
    ASSERT_EQ(actor->order.kind, Actor::kOrderPickUp);
    actor->pendingCastFlags = 1;
    auto* ai = new AiController;
    ai->actor = actor;
    ai->behaviour = std::make_unique<BehaviourCommandList>();
    ai->behaviour->step = 2;
    actor->ownAiController = ai;
    location.dynamicObjects->IdleActors();
    EXPECT_EQ(actor->actionState, Actor::kActionIdle);
    EXPECT_EQ(actor->order.kind, 0);
    EXPECT_EQ(actor->order.targetId, 0);
    EXPECT_EQ(actor->pendingCastFlags, 0);
    EXPECT_EQ(ai->behaviour->step, 0);
}

TEST_F(OrdersTest, TheWalkOrderNeedsAWalk) {
    EXPECT_FALSE(actor->WalkOrder(map.Centre('b'), 30.0f)) << "standing";
    ASSERT_TRUE(actor->WalkToPoint(map.Centre('b'), 50));
    ASSERT_TRUE(actor->WalkOrder(map.Centre('b'), 30.0f));
    EXPECT_EQ(actor->order.kind, Actor::kOrderWalk);
    EXPECT_TRUE(actor->actionState & Actor::kActionApproaching);
}

}  // namespace
