// A free-standing guardian told to serve whoever of its commander's sides it finds: with "constant
// helper" the commander it finds takes it into a helper slot and it stays beside it; without, it only
// follows.

#include <gtest/gtest.h>

#include "characters/behaviour_fixture.h"

namespace {

using behaviour_test::BehaviourTest;
using behaviour_test::MakeList;
using behaviour_test::ScriptedActor;
using route_test::RouteMap;

TEST_F(BehaviourTest, AConstantHelperIsAdoptedByTheCommanderItFinds) {
    for (const bool constant : {true, false}) {
        SCOPED_TRACE(constant ? "constant helper" : "plain commander");
        location.dynamicObjects->Clear();
        location.hero = nullptr;
        RouteMap m(location, {"a.h.."});
        ScriptedActor* guardian = Add(m, 'a', kSideNpc);
        guardian->definitionName = guardian->ownName = "guardian";
        ScriptedActor* hero = Add(m, 'h', kSideHero);
        location.hero = hero;
        AiController* ai = guardian->aiController;
        Give(guardian, MakeList({{kCmdSetCommander, static_cast<int32_t>(kSideHero), behaviour_test::Bits(150.0f),
                                  constant ? 1 : 0}}));
        ASSERT_EQ(ai->constantHelper, constant ? 1 : 0);

        EXPECT_TRUE(ai->FollowCommander());
        EXPECT_EQ(ai->commanderId, hero->id);
        if (constant) {
            EXPECT_EQ(hero->helpers[0], guardian) << "the guardian's name gives it the first slot";
            EXPECT_EQ(guardian->master, hero);
            EXPECT_EQ(guardian->GetSide(), static_cast<uint32_t>(kSidePrivateHelper));
            EXPECT_EQ(ai->Commander(), hero) << "it keeps the hero as its commander";
            // Found beside its commander, it stays in the location and goes on following: it is not
            // sent away to wait for a call.
            EXPECT_EQ(hero->HelperState(0), Actor::kHelperPlaced);
            EXPECT_TRUE(guardian->plays.empty() || guardian->plays.back() != "collapse");
            EXPECT_EQ(guardian->actionState & Actor::kActionSentAway, 0u) << "it is being sent away";
        } else {
            EXPECT_EQ(hero->helpers[0], nullptr);
            EXPECT_TRUE(guardian->plays.empty() || guardian->plays.back() != "collapse");
            EXPECT_EQ(guardian->master, nullptr);
            EXPECT_EQ(guardian->GetSide(), static_cast<uint32_t>(kSideNpc));
        }
    }
}

}  // namespace
