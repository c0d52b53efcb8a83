// A free-standing guardian told to serve whoever of its commander's sides it finds: with "constant
// helper" the commander it finds takes it into a helper slot, where it leaves until it is called;
// without, it only follows.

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
            // Adopted, it is sent away until its master calls it: it collapses and leaves.
            ASSERT_FALSE(guardian->plays.empty());
            EXPECT_EQ(guardian->plays.back(), "collapse");
            EXPECT_NE(guardian->actionState & Actor::kActionSentAway, 0u);
            Step(20);
            ASSERT_EQ(hero->HelperState(0), Actor::kHelperKept) << "it did not leave";
            EXPECT_EQ(guardian->master, hero);
            // Called, it comes back beside the hero (behind it as the camera sees it) to serve the
            // same commander.
            location.camera.Eye() = Vec3{m.Centre('h').x - 20.0f, 200.0f, m.Centre('h').z};
            ASSERT_TRUE(hero->CallHelper(0, nullptr));
            EXPECT_EQ(hero->HelperState(0), Actor::kHelperPlaced);
            EXPECT_EQ(ai->Commander(), hero);
        } else {
            EXPECT_EQ(hero->helpers[0], nullptr);
            EXPECT_TRUE(guardian->plays.empty() || guardian->plays.back() != "collapse");
            EXPECT_EQ(guardian->master, nullptr);
            EXPECT_EQ(guardian->GetSide(), static_cast<uint32_t>(kSideNpc));
        }
    }
}

}  // namespace
