// What an actor shows above itself: the talk marker from its dialogues, the name label's fade with
// the distance to the hero, who shows a label at all, and the overlay drawn on the Null backend.

#include <gtest/gtest.h>

#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "events/dialogue/dialogue.h"
#include "level/dynamic_object_manager.h"
#include "support/draw_test_util.h"
#include "world/location/location.h"

namespace {

// The expected values follow (40000 - d * d) / 25000, held at 1 at most. At 150 units that is
// 17500 / 25000 = 0.7, at 180 it is 7600 / 25000 = 0.304, and 1 is reached where d * d is 15000,
// near 122 units. Pointing at the actor keeps the label at 1 up to the same limit of 200, where it
// still drops to 0.
TEST(LabelFadeTest, TheLabelFadesBetweenOneHundredTwentyTwoAndTwoHundredUnits) {
    struct Case {
        float distance;
        bool pointedAt;
        float fade;
    };
    const Case kCases[] = {
        {100.0f, false, 1.0f}, {150.0f, false, 0.7f}, {180.0f, false, 0.304f}, {200.0f, false, 0.0f},
        {150.0f, true, 1.0f},  {199.0f, true, 1.0f},  {200.0f, true, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.distance << (c.pointedAt ? " pointed at" : ""));
        // LabelFade takes the squared distance, so the table's plain distance is squared here.
        EXPECT_NEAR(Actor::LabelFade(c.distance * c.distance, c.pointedAt), c.fade, 1e-5f);
    }
}

TEST(TalkMarkerTest, QuestGiversAndTalkDialoguesChooseTheMarker) {
    Dialogue plain, offer, done;
    plain.state = offer.state = Dialogue::kAvailable;
    // A quest name is what tells an offer from plain talk; both dialogues are equally available.
    offer.quest = "wolves";
    done.state = Dialogue::kFinished;
    struct Case {
        const char* what;
        bool questGiver;
        std::vector<Dialogue*> dialogues;
        const char* marker;
    };
    // A quest outranks plain talk: with both dialogues in the list the marker is "quest". Finished
    // dialogues count as none.
    const Case kCases[] = {
        {"a quest giver without talk", true, {}, "quest"},
        {"talk without a quest", false, {&plain}, "dialog"},
        {"talk that offers a quest", false, {&plain, &offer}, "quest"},
        {"only finished dialogues", false, {&done}, nullptr},
        {"nothing", false, {}, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Actor actor;
        actor.questGiver = c.questGiver ? 1 : 0;
        for (Dialogue* d : c.dialogues) actor.dialogues.Append(d);
        // Runs once the list is filled and before the marker is asked for; keep this order when
        // adding cases.
        actor.SplitDialogues();
        const char* marker = actor.TalkMarker();
        // A null marker is turned into text on both sides, so a mismatch prints readably.
        EXPECT_STREQ(marker ? marker : "(none)", c.marker ? c.marker : "(none)");
    }
    Location location;
    Actor actor;
    actor.location = &location;
    actor.questGiver = 1;
    // The actor is a quest giver and would show "quest" as in the first case, so the null answer
    // comes from the blend alone, even when the cut scene is only half faded in.
    location.cutsceneBlend = 0.5f;
    EXPECT_EQ(actor.TalkMarker(), nullptr) << "a cut scene hides the markers";
    actor.location = nullptr;
}

class NameLabelTest : public DrawTest {
protected:
    NameLabelTest() : DrawTest(1024) {}
    void SetUp() override {
        DrawTest::SetUp();
        // The grid is set before the first actor is added to the manager.
        location.dynamicObjects->SetGrid(4, 4);
        hero = Add(kSideHero, {0.0f, 0.0f, 0.0f});
        location.hero = hero;
        // At 100 units the goblin is inside the range where the label has full strength, so
        // distance hides nothing until a test moves it.
        goblin = Add(kSideEnemy0, {100.0f, 0.0f, 0.0f});
        // The screen position is given directly, since these tests set up no camera to work it
        // out.
        goblin->screenX = 500.0f;
        goblin->screenY = 300.0f;
    }
    Actor* Add(uint32_t side, const Vec3& at) {
        auto* actor = new Actor;
        actor->SetSide(side);
        actor->position = at;
        actor->hitPoints = actor->maxHitPoints = 30.0f;
        location.dynamicObjects->Add(actor, true);
        return actor;
    }
    Location location;
    Actor* hero = nullptr;
    Actor* goblin = nullptr;
};

TEST_F(NameLabelTest, OnlyAPointedAtHelperOrEnemyThatIsNotTheHeroShowsItsLabel) {
    EXPECT_FALSE(goblin->IsLabelShown()) << "not pointed at";
    location.cursorObject = goblin;
    EXPECT_TRUE(goblin->IsLabelShown());
    location.cursorObject = nullptr;
    location.showLabels = 1;
    EXPECT_TRUE(goblin->IsLabelShown()) << "all labels shown";
    EXPECT_FALSE(hero->IsLabelShown()) << "the hero never";
    // showLabels is still on, so the change of side alone hides the label.
    goblin->SetSide(kSideNpc);
    EXPECT_FALSE(goblin->IsLabelShown()) << "a townsman has none";
}

TEST_F(NameLabelTest, TheHealthBarIsDrawnUnlessATalkMarkerShowsOrItIsTooFar) {
    location.cursorObject = goblin;
    goblin->hitPoints = 15.0f;
    goblin->RenderOverlay();
    EXPECT_EQ(Draws().size(), 4u) << "the bar's four rectangles";
    // The trace gathers draws across calls; without clearing it, the four rectangles would still
    // be there for the next check.
    nd.backend->trace.clear();

    goblin->talkMarker = "dialog";
    goblin->RenderOverlay();
    EXPECT_TRUE(Draws().empty());
    goblin->talkMarker.clear();

    // 200 units is where LabelFade reaches 0 even for an actor pointed at, as this goblin is.
    goblin->position.x = 200.0f;
    goblin->RenderOverlay();
    EXPECT_TRUE(Draws().empty()) << "200 units from the hero";

    // Back in range and with the marker cleared, so being immortal is the one remaining reason for
    // an empty trace.
    goblin->position.x = 100.0f;
    goblin->immortal = 1;
    goblin->RenderOverlay();
    EXPECT_TRUE(Draws().empty()) << "an immortal object has no bar";
}

// After the scene every drawn actor draws its overlay unless it is dead or switched off: one faded
// out (or standing on a storey not shown) keeps its label and bar.
TEST_F(NameLabelTest, OnlyADeadOrSwitchedOffActorDrawsNoOverlay) {
    location.cursorObject = goblin;
    goblin->hitPoints = 15.0f;
    // No scene is drawn here, so the goblin is put by hand into the pass list that DrawOverlays
    // works from.
    location.dynamicObjects->passLists[0].push_back(goblin);
    struct Case {
        const char* what;
        uint8_t alpha;
        int8_t state;
        uint32_t actionState;
        size_t draws;
    };
    const Case kCases[] = {
        {"shown", 255, 0, Actor::kActionIdle, 4u},
        {"faded out", 0, 0, Actor::kActionIdle, 4u},
        {"switched off", 255, GameObject::kStateOff | 1, Actor::kActionIdle, 0u},
        {"dead", 255, 0, Actor::kActionDead, 0u},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case sets all three fields, so nothing carries over from the case before.
        goblin->alpha = c.alpha;
        goblin->state = c.state;
        goblin->actionState = c.actionState;
        nd.backend->trace.clear();
        location.dynamicObjects->DrawOverlays();
        EXPECT_EQ(Draws().size(), c.draws);
    }
    // The goblin is returned to its normal state and its pointer taken out of the pass list before
    // the fixture is torn down.
    goblin->state = 0;
    goblin->actionState = Actor::kActionIdle;
    location.dynamicObjects->passLists[0].clear();
}

}  // namespace
