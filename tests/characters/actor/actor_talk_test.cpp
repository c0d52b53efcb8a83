// Who is an enemy or an ally, the talk between the hero and a townsman against the game's text view
// (opened, healed, reopened on close, and not reopened once either side is gone), and the animation
// names behaviour commands set.

#include <gtest/gtest.h>

#include <string>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/object_side.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "screens/windows/views.h"
#include "world/location/location.h"

namespace {

// IsHostileTo and IsAllyOf both answer no for an object that lacks this bit, whatever its sides.
constexpr uint32_t kAttackable = kKindToDestroyBit;

TEST(AllegianceTest, HostilityFollowsTheEnemyMask) {
    struct Case {
        const char* what;
        uint32_t ownSides;
        bool ownController;
        uint32_t controllerEnemies;
        uint32_t otherKind;
        bool hostile;
    };
    // The cases follow the order of the decision. An object that cannot be attacked is never
    // hostile and an attackable one without sides is; after that the controller's mask decides, or
    // without a controller any side other than the actor's own.
    const Case kCases[] = {
        {"an attackable object without sides", kSideHero, false, 0, kAttackable, true},
        {"... even for a controller that names no enemies", kSideEnemy0, true, 0, kAttackable, true},
        {"an object that cannot be attacked", kSideEnemy0, false, 0, kSideHero, false},
        {"no controller: every other side", kSideEnemy0, false, 0, kAttackable | kSideHero, true},
        {"no controller: another enemy side", kSideEnemy0, false, 0, kAttackable | kSideEnemy1, true},
        {"no controller: its own side", kSideEnemy0, false, 0, kAttackable | kSideEnemy0, false},
        {"the controller's mask", kSideEnemy0, true, kSideHero, kAttackable | kSideHero, true},
        {"outside the controller's mask", kSideEnemy0, true, kSideHero, kAttackable | kSideEnemy1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Actor actor, other;
        actor.SetSide(c.ownSides);
        if (c.ownController) {
            // Both pointers name the same controller, as they do after an AI block has been read
            // from a definition.
            actor.ownAiController = actor.aiController = new AiController;
            actor.ownAiController->enemySides = c.controllerEnemies;
        }
        // The assignment replaces the whole mask, including the bits set by construction, so the
        // object is attackable only where the case says so.
        other.kindMask = c.otherKind;
        EXPECT_EQ(actor.IsHostileTo(&other), c.hostile);
    }
}

TEST(AllegianceTest, PartiesAndEnemiesStandTogether) {
    struct Case {
        uint32_t own, other;
        bool allied;
    };
    // Hero, helper and private helper form one party, and the enemy sides stand with the boss.
    // Townsmen are no party: two of them are not allies although their sides are equal.
    const Case kCases[] = {
        {kSideHero, kAttackable | kSidePrivateHelper, true}, {kSideHelper, kAttackable | kSideHero, true},
        {kSideEnemy0, kAttackable | kSideBoss, true},        {kSideHero, kAttackable | kSideEnemy0, false},
        {kSideNpc, kAttackable | kSideNpc, false},           {kSideHero, kSideHero, false},  // not attackable
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.own << " with " << c.other);
        Actor actor, other;
        actor.SetSide(c.own);
        other.kindMask = c.other;
        EXPECT_EQ(actor.IsAllyOf(&other), c.allied);
    }
}

TEST(AnimationNameTest, DefaultClearsTheNameAndKeepsTheStartWish) {
    Actor actor;
    actor.SetWalkStartAnimName("stagger");
    EXPECT_EQ(actor.animationNames[2], "stagger");
    // Cleared so that the bit checked below can come only from the call with the default name.
    actor.startAnimationWishes = 0;
    actor.SetWalkStartAnimName("<DEFAULT>");
    EXPECT_TRUE(actor.animationNames[2].empty());
    // The bit is 1 shifted by the name's index: the walk start has index 2, hence 4.
    EXPECT_EQ(actor.startAnimationWishes, 4) << "the next walk still begins with its start";
    actor.SetRunAnimName("");
    EXPECT_TRUE(actor.animationNames[1].empty());
    // The run has index 1, hence 2. The wishes add up, so the earlier 4 stays and the mask is 6.
    EXPECT_EQ(actor.startAnimationWishes, 4 | 2);
}

class TalkTest : public testing::Test {
protected:
    void SetUp() override {
        location.dynamicObjects->SetGrid(4, 4);
        gameSession.currentLocation = &location;
        // The tests never hand this view to the talk. It is reached through guiManager, so it has
        // to be registered there before anyone is accosted.
        view = new GUIDialView;
        view->SetName("dialog_view");
        view->width = view->referenceWidth = 800;
        view->height = view->referenceHeight = 600;
        guiManager.AddWindow(view, false);
        hero = Add("hero", {0.0f, 0.0f, 0.0f}, kSideHero);
        townsman = Add("smith", {20.0f, 0.0f, 0.0f}, kSideNpc);
        greeting.SetName("a_greeting");
        rumour.SetName("b_rumour");
        // Both dialogues are made available and added before SplitDialogues runs, so it works on
        // the complete list. The greeting goes in first and is the one the talk is expected to
        // open with.
        for (Dialogue* d : {&greeting, &rumour}) {
            d->state = Dialogue::kAvailable;
            townsman->AddDialogue(d);
        }
        townsman->SplitDialogues();
    }
    void TearDown() override {
        guiManager.Clear();
        guiManager.HandleInput();
        // The location is a member and dies with the fixture, so the session must not keep
        // pointing at it. The windows are cleared while it is still current.
        gameSession.currentLocation = nullptr;
    }
    // The location's object manager takes the new actor over. The returned pointer is good only
    // until the actor is removed by id or the location is destroyed.
    Actor* Add(const char* name, const Vec3& at, uint32_t side) {
        auto* actor = new Actor;
        actor->ownName = name;
        actor->position = at;
        actor->SetSide(side);
        actor->hitPoints = actor->maxHitPoints = 50.0f;
        location.dynamicObjects->Add(actor, true);
        return actor;
    }
    // Hiding the window is what sets off the reopening, so after this call the view may well be
    // visible again with another dialogue.
    void CloseView() { guiManager.ShowWindow(view, false, 0, false); }

    Dialogue greeting, rumour;  // outlive the location's actors
    Location location;
    GUIDialView* view = nullptr;  // owned by the manager
    Actor* hero = nullptr;
    Actor* townsman = nullptr;
};

TEST_F(TalkTest, TheTalkOpensHealsAndGoesOnToTheNextDialogueOnClose) {
    // The flag sits on the one who is accosted, and the healing goes to the one who accosts: the
    // hero rises from 5 to his maximum of 50.
    townsman->accostFlags = Actor::kAccostHealing;
    hero->hitPoints = 5.0f;
    ASSERT_TRUE(hero->Accost(townsman));
    EXPECT_FLOAT_EQ(hero->hitPoints, 50.0f) << "healed before the dialogue opens";
    ASSERT_TRUE(view->visible);
    EXPECT_EQ(view->dialogue, &greeting);
    EXPECT_EQ(greeting.toldBy, "smith");
    EXPECT_EQ(townsman->actionState, 0x800000u) << "the talking state";

    // Closing ends the greeting, and the same call moves the talk on to the rumour.
    CloseView();
    EXPECT_TRUE(view->visible) << "reopened for the same pair";
    EXPECT_EQ(view->dialogue, &rumour);
}

// The talk tells the dialogue of the highest priority (made first) first, whatever the names: the
// library hands a character's dialogues over by name.
TEST_F(TalkTest, TheTalkTellsTheFirstMadeDialogueFirst) {
    // The names sort against the order of creation: by name a_told_later would come first, by id
    // z_told_first does.
    Dialogue* toldFirst = notesManager.GetOrAddNote("z_told_first", true);
    Dialogue* toldLater = notesManager.GetOrAddNote("a_told_later", true);
    ASSERT_LT(toldFirst->id, toldLater->id);
    for (Dialogue* dialogue : {toldFirst, toldLater}) {
        dialogue->owner = "anna";
        dialogue->state = Dialogue::kAvailable;
    }
    // Dialogues are looked up by their owner, so the index is built after both owners are set and
    // before the name is given to the actor.
    notesManager.BuildIndexes();
    Actor* anna = Add("stranger", {0.0f, 0.0f, 20.0f}, kSideNpc);
    anna->SetOwnName("anna");  // her dialogues are looked up by her new name
    ASSERT_EQ(anna->dialogues.count, 2);
    // The order is already right in the actor's own list, before any talk opens.
    EXPECT_EQ(anna->dialogues[0], toldFirst);

    ASSERT_TRUE(hero->Accost(anna));
    ASSERT_TRUE(view->visible);
    EXPECT_EQ(view->dialogue, toldFirst);
    EXPECT_EQ(toldFirst->toldBy, "anna");

    // The actor and the view let go of the dialogues before the library destroys them.
    ASSERT_TRUE(location.dynamicObjects->RemoveById(anna->id, true));
    CloseView();
    // The library is shared by the process; its dialogues must not turn up in later tests.
    notesManager.Destroy();
}

TEST_F(TalkTest, NothingReopensOnceTheGameOrThePartnerIsGone) {
    ASSERT_TRUE(hero->Accost(townsman));
    ASSERT_TRUE(view->visible);
    // The game ends: the locations go before the windows close.
    gameSession.currentLocation = nullptr;
    // Without a current location the closing view has no pair to go on with, although the rumour
    // is still untold and both actors exist.
    CloseView();
    EXPECT_FALSE(view->visible);

    gameSession.currentLocation = &location;
    // The talk is opened from the townsman's side this time, so the second half starts again from
    // a visible view and a valid pair.
    ASSERT_TRUE(townsman->OpenTalk(hero));
    ASSERT_TRUE(view->visible);
    ASSERT_TRUE(location.dynamicObjects->RemoveById(hero->id, true));  // an event takes the hero away
    // The hero pointer is dead from here on. The close has to notice that he is gone and must not
    // use him.
    CloseView();
    EXPECT_FALSE(view->visible);
}

TEST_F(TalkTest, AnActorWithNothingToSayIsNotAccosted) {
    // The dialogues belong to the townsman. Accosting the hero, who has none, is refused and opens
    // nothing.
    EXPECT_FALSE(townsman->Accost(hero));
    EXPECT_FALSE(view->visible);
    hero->hitPoints = 0.0f;
    hero->SetActionState(DestructibleObject::kActionDead);
    // The townsman does have something to say, so this refusal comes from the hero's death alone.
    EXPECT_FALSE(hero->Accost(townsman));
}

}  // namespace
