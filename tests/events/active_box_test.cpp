// Active boxes: kinds and their names, what makes a box usable, the location-file keys, captions,
// the gateway question, the saved state, the box actions, and the portal journey through a session
// step, also with a target path that leaves the data folders.

#include <cstring>
#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "events/active_box.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "level/nav_route_fixture.h"
#include "placed_event_objects_fixture.h"
#include "support/scoped_value.h"
#include "support/chunk_tree.h"

namespace {

using event_fixture::TestActor;

class ActiveBoxTest : public PlacedEventObjectsTest {
protected:
    // gameSession outlives a test, so a link, a pending location or a blocked portal left here
    // would reach the next one. The caption strings go too, because the fallback checks depend on
    // which keys are absent.
    void TearDown() override {
        gameSession.locationLink.Clear();
        gameSession.pendingLocation.clear();
        gameSession.backLinkName.clear();
        gameSession.portalBlocked = 0;
        gameSession.aiOff = 0;
        localStrings.Clear();
        PlacedEventObjectsTest::TearDown();
    }
    // Reads a text with a single box, adding the caller's keys to its name and its position of x
    // 10 and z 20, then looks the box up by that name. Callers assert that the result is not null
    // before they use it.
    ActiveBox* Box(const char* keys) {
        ReadObjects(std::string("objects (obj DEV_ACTIVE_BOX (pos 10 0 20 0) (name \"box\") ") + keys + ")");
        return Named<ActiveBox>("box");
    }
};

TEST_F(ActiveBoxTest, KindNamesAreExactAndUsabilityFollowsTheTargets) {
    // Sending kinds 1 to 6 to their names and back ties the two functions together without listing
    // the names. The values just outside, 0 and 7, have no name and give null.
    for (int kind = 1; kind <= 6; ++kind) EXPECT_EQ(ActiveBoxKindFromName(ActiveBoxKindName(kind)), kind);
    EXPECT_EQ(ActiveBoxKindFromName("portal"), kBoxNone);
    EXPECT_EQ(ActiveBoxKindName(0), nullptr);
    EXPECT_EQ(ActiveBoxKindName(7), nullptr);

    // What a box needs depends on its kind. With a path alone a portal and a strict gateway are
    // not usable but a plain gateway is, and an entry name without a path does not help the plain
    // gateway. Event, test and untyped boxes need neither string.
    const struct {
        uint8_t kind;
        const char* str0;
        const char* str1;
        bool usable;
    } cases[] = {
        {kBoxPortal, "a.trn", "", false},       {kBoxPortal, "a.trn", "in", true},
        {kBoxGatewayStrict, "a.trn", "", false}, {kBoxGateway, "a.trn", "", true},
        {kBoxGateway, "", "in", false},         {kBoxEvent, "", "", true},
        {kBoxTest, "", "", true},               {kBoxNone, "", "", true},
    };
    for (const auto& c : cases) {
        ActiveBox box;
        box.kind = c.kind;
        box.SetString0(c.str0);
        box.SetString1(c.str1);
        EXPECT_EQ(box.IsUsable(), c.usable) << int(c.kind) << " " << c.str0 << " " << c.str1;
    }
    // A back portal takes its destination from the session's backLinkName, not from its own
    // strings, so the same untouched box becomes usable once that name is filled.
    ActiveBox back;
    back.kind = kBoxPortalBack;
    EXPECT_FALSE(back.IsUsable());
    gameSession.backLinkName = "data\\levels\\t\\road.trn";
    EXPECT_TRUE(back.IsUsable());
}

TEST_F(ActiveBoxTest, LocationFileKeysReadAndWriteBack) {
    ActiveBox* box = Box("(abType GATEWAY_STRICT) (startObj \"stand\") (comeObj \"arrive\" 1) (parStr0 \"data\\levels\\a.trn\")"
                         " (parStr1 \"in\") (parBool0 1) (parBool1 1) (parInt0 7) (scale 2 3 4)");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, kBoxGatewayStrict);
    EXPECT_EQ(box->comeObj, "arrive");
    EXPECT_EQ(box->useComeObj, 1);
    EXPECT_EQ(box->parInt0, 7);
    // Masking first leaves other bits of kindMask out of the comparison, but both bits of 0x104
    // must be set.
    EXPECT_EQ(box->kindMask & 0x104u, 0x104u);
    // Each key is searched for as a whole line, which leaves the order of keys open but fixes
    // spelling, indent and number format: a scale read as 2 3 4 has to come back as 2.000 3.000
    // 4.000.
    const std::string written = WrittenEntry(*box);
    for (const char* line : {"  (abType GATEWAY_STRICT)\n", "  (startObj \"stand\")\n", "  (comeObj \"arrive\" 1)\n",
                             "  (parStr0 \"data\\levels\\a.trn\")\n", "  (parStr1 \"in\")\n", "  (parBool0 1)\n",
                             "  (parBool1 1)\n", "  (parInt0 7)\n", "  (scale 2.000 3.000 4.000)\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;

    // A lower-case kind reads as none and writes no kind; a copy keeps the kind without targets.
    ActiveBox* lower = Box("(abType portal) (parStr0 \"x.trn\")");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->kind, kBoxNone);
    EXPECT_EQ(WrittenEntry(*lower).find("abType"), std::string::npos);
    // The caller owns what Clone returns, hence the unique_ptr. The cast shows that the copy is
    // still an ActiveBox and not just its base.
    std::unique_ptr<GameObject> copy(box->Clone());
    auto* copied = dynamic_cast<ActiveBox*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->kind, kBoxGatewayStrict);
    EXPECT_TRUE(copied->parStr0.empty());
    EXPECT_EQ(copied->parInt0, 0);
}

TEST_F(ActiveBoxTest, CaptionsFallBackAsTheKindsSay) {
    char buffer[256];
    ActiveBox gateway;
    // The lookup name is the file name without folder and extension, here forest. The key
    // gateway.forest wins over trn.forest, and the bare name is the last resort. The strings are
    // added from the weakest to the strongest, so each one must override the caption before it.
    gateway.kind = kBoxGateway;
    gateway.SetString0("data\\levels\\forest.trn");
    EXPECT_STREQ(gateway.Caption(buffer), "forest");
    localStrings.Set("trn.forest", "The forest");
    EXPECT_STREQ(gateway.Caption(buffer), "The forest");
    localStrings.Set("gateway.forest", "To the forest");
    EXPECT_STREQ(gateway.Caption(buffer), "To the forest");

    ActiveBox portal;
    // The key gateway.forest is still set at this point, and a portal passes it by in favour of
    // trn.forest. Once activeBox.portal exists, its text goes in front with a bar between the two,
    // or stands alone when there is no target.
    portal.kind = kBoxPortal;
    portal.SetString0("data\\levels\\forest.trn");
    EXPECT_STREQ(portal.Caption(buffer), "The forest");
    localStrings.Set("activeBox.portal", "Portal");
    EXPECT_STREQ(portal.Caption(buffer), "Portal|The forest");
    portal.SetString0(nullptr);
    EXPECT_STREQ(portal.Caption(buffer), "Portal");

    ActiveBox event;
    // For an event box parStr0 is itself the key of a string, not a path. With no key, the result
    // is a null pointer rather than an empty text, so users of Caption have to test for null.
    event.kind = kBoxEvent;
    EXPECT_EQ(event.Caption(buffer), nullptr);
    event.SetString0("trn.forest");
    EXPECT_STREQ(event.Caption(buffer), "The forest");
    ActiveBox none;
    EXPECT_EQ(none.Caption(buffer), nullptr);
}

// The question keeps the asking actor by id: removed before the answer, it travels nowhere.
TEST_F(ActiveBoxTest, AGatewayTakesItsActorOnlyWhenConfirmedAndTheActorStillExists) {
    // The entry name is given although a plain gateway does not need one, so that the last check
    // can show it is not passed on to the link.
    ActiveBox* box = Box("(abType GATEWAY) (parStr0 \"data\\levels\\a.trn\") (parStr1 \"old\")");
    ASSERT_NE(box, nullptr);
    TestActor* hero = PlaceHero({10, 0, 20});
    // Using the box only raises the question and stores who asked; pendingLocation is filled by
    // ConfirmGateway.
    ASSERT_TRUE(box->TryUse(hero));
    EXPECT_EQ(box->userId, hero->id);
    EXPECT_TRUE(gameSession.pendingLocation.empty());  // cancelling leaves it so
    // The location's own hero pointer is cleared first, so that it does not go on pointing to the
    // removed actor.
    location.hero = nullptr;
    location.dynamicObjects->Remove(hero, true);
    box->ConfirmGateway();
    EXPECT_TRUE(gameSession.pendingLocation.empty());
    EXPECT_FALSE(gameSession.locationLink.targetName);

    TestActor* other = PlaceHero({10, 0, 20});
    // The failed confirmation leaves the box able to ask again, this time through Activate
    // directly.
    ASSERT_TRUE(box->Activate(other));
    box->ConfirmGateway();
    EXPECT_EQ(gameSession.pendingLocation, "data\\levels\\a.trn");
    EXPECT_FALSE(gameSession.locationLink.entryName);  // a plain gateway lets the target find the entry
}

TEST_F(ActiveBoxTest, KindAndTargetsSetByActionsSurviveSavingAndTheRestComesFromTheFile) {
    const char* keys = "(abType EVENT) (parInt0 9) (startObj \"stand\")";
    ActiveBox* box = Box(keys);
    ASSERT_NE(box, nullptr);
    // The box starts as a switched-off EVENT, so the action has to change the kind, the path and
    // the off flag together.
    box->disabled = 1;
    EXPECT_EQ(Run(Action("SetGateway", {"box", "data\\levels\\b.trn", "", 0})), 1);
    EXPECT_EQ(box->kind, kBoxGateway);
    EXPECT_EQ(box->disabled, 0);  // the action switched it on

    ChunkWriter writer;
    // SaveState writes its entries into a list that is already open, so the test has to open and
    // close one around the call.
    writer.BeginList("obj", 0);
    box->SaveState(writer);
    writer.EndList();
    ChunkTree saved(writer.Detach());
    ASSERT_NE(saved, nullptr);

    // The old box leaves the manager before its successor is read, because both are called box and
    // the lookup below must find the new one.
    location.levelObjects->Unregister(box, true);
    ActiveBox* restored = Box(keys);
    ASSERT_NE(restored, nullptr);
    // Wrong values are planted before loading to show that LoadState overwrites them: the saved
    // empty entry name has to replace \"stale\", and the saved 0 has to replace the off flag of 1.
    restored->SetString1("stale");
    restored->disabled = 1;
    ChunkReader reader(saved.get());
    restored->LoadState(reader);
    EXPECT_EQ(restored->disabled, 0) << "the saved off flag";
    // The lookup comes after an Update, to show that the loaded box survives a pass of the manager
    // and not just the load itself.
    location.levelObjects->Update();
    EXPECT_EQ(location.levelObjects->FindByName("box", ActiveBox::kKindBit), restored) << "a loaded box stays in the location";
    EXPECT_EQ(restored->kind, kBoxGateway);
    EXPECT_EQ(restored->parStr0, "data\\levels\\b.trn");
    EXPECT_TRUE(restored->parStr1.empty());
    // These two values come from the keys given to Box, not from the save: the loading step must
    // leave them as the file set them.
    EXPECT_EQ(restored->parInt0, 9);
    EXPECT_EQ(restored->startObj, "stand");
}

TEST_F(ActiveBoxTest, BoxActionsSwitchOnAndSetTheirKinds) {
    ActiveBox* box = Box("(parStr1 \"older\") (off 1)");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->disabled, 1);
    // A portal without a destination only switches the box on, and the box stays in the location.
    EXPECT_EQ(Run(Action("SetPortal", {"box", "data\\levels\\c.trn", "", 0})), 1);
    EXPECT_EQ(box->disabled, 0);
    EXPECT_EQ(box->kind, kBoxNone);
    location.levelObjects->Update();
    EXPECT_EQ(location.levelObjects->FindByName("box", ActiveBox::kKindBit), box);
    // A gateway without a destination keeps an older entry name.
    EXPECT_EQ(Run(Action("SetGateway", {"box", "data\\levels\\c.trn", "", 0})), 1);
    EXPECT_EQ(box->kind, kBoxGateway);
    EXPECT_EQ(box->parStr1, "older");
    // The entry name picks the kind: an empty one gave a plain gateway above, and \"gate\" gives a
    // strict one.
    EXPECT_EQ(Run(Action("SetGateway", {"box", "data\\levels\\c.trn", "gate", 0})), 1);
    EXPECT_EQ(box->kind, kBoxGatewayStrict);
    EXPECT_EQ(Run(Action("SetPortal", {"box", "data\\levels\\d.trn", "in", 0})), 1);
    EXPECT_EQ(box->kind, kBoxPortal);
    EXPECT_EQ(box->parStr1, "in");
    EXPECT_EQ(Run(Action("SetEventBox", {"box", 12, "caption.key"})), 1);
    EXPECT_EQ(box->kind, kBoxEvent);
    EXPECT_EQ(box->parInt0, 12);
    EXPECT_EQ(box->parStr0, "caption.key");
    // An action returns 1 when it is finished and 0 when it has to wait. A box name that finds
    // nothing counts as finished, so it cannot hold up the event.
    EXPECT_EQ(Run(Action("SetEventBox", {"nobox", 3, ""})), 1);

    EXPECT_EQ(Run(Action("SetPortalBlock", {1})), 1);
    EXPECT_EQ(gameSession.portalBlocked, 1);
    // The argument is the wanted state while the session stores its opposite, so 0 sets aiOff to
    // 1.
    EXPECT_EQ(Run(Action("GlobalAi", {0})), 1);
    EXPECT_EQ(gameSession.aiOff, 1);
    // A cutscene waits for a name without a value; an empty one finishes, as a name that finds nothing.
    EXPECT_EQ(Run(Action("ShowMap", {event_fixture::Value(), 100.0})), 0);
    EXPECT_EQ(Run(Action("ShowMap", {"", 100.0})), 1);

    // Without a current location there is nowhere to look for the box, and the action answers 0,
    // unlike the 1 for a name that a location does not hold.
    gameSession.currentLocation = nullptr;
    EXPECT_EQ(Run(Action("SetGateway", {"box", "data\\levels\\c.trn", "", 0})), 0);
}

// A click on an EVENT box within reach: the hero walks onto the box's entry position and the box's
// event starts.
TEST_F(ActiveBoxTest, AnEventBoxWalksItsActorToTheEntryAndStartsItsEvent) {
    // The letter b marks the cell where the hero is placed further down.
    route_test::RouteMap m(location, {".b...", ".....", "....."});
    ActiveBox* box = Box("(abType EVENT) (parInt0 9)");
    ASSERT_NE(box, nullptr);
    // The box and the event are linked by number alone: the event's id 9 equals the box's parInt0.
    // The event's one action sets a global flag that the test can read.
    const char* events =
        "behaviours (events [\"Used\" (id 9) (func OnCall) (actions [\"Mark\" (id 1) (func SetGlobalFlag (in [FLAG \"boxUsed\"] "
        "[BOOL 1]))])])";
    size_t position = 0;
    std::string buffer;
    ParconList* list = ParconParseString(true, events, &position, buffer);
    ASSERT_NE(list, nullptr);
    ParconCursor cursor(list);
    location.behaviours->Load(cursor);
    // The parsed list is freed straight after loading, so the manager must have taken over what it
    // needs by then.
    ParconFreeNodeList(list);
    location.behaviours->Start();  // as the location's entry does

    TestActor* hero = PlaceHero({0.0f, 0.0f, 0.0f});
    hero->radius = 20.0f;
    hero->EnsureWalker();
    hero->PlaceAt(nullptr, m.A('b'), m.Centre('b'));
    ASSERT_TRUE(box->TryUse(hero)) << "28.5 units from the box at (10, 20), less the radius of 20: used where it stands";
    // The flag is checked before the first walking frame, since the event starts with the use and
    // does not wait for the arrival.
    EXPECT_EQ(globalFlags.Lookup("boxUsed", nullptr), 1) << "the event ran";
    ASSERT_TRUE(hero->actionState & Actor::kActionWalking);
    // The loop allows at most 200 frames of 0.02, or 4 in all, so a walk that does not end fails
    // the position checks instead of hanging.
    ScopedValue<double> frame(frameTime, 0.02);
    for (int frames = 0; (hero->actionState & Actor::kActionWalking) && frames < 200; ++frames) hero->FollowPath();
    EXPECT_NEAR(hero->position.x, 10.0f, 0.1f);
    EXPECT_NEAR(hero->position.z, 20.0f, 0.1f);
}

// A portal's use fades the hero out; the change comes with the session's step after the fade. A
// target outside the data folders fails like a missing file and changes nothing.
TEST_F(ActiveBoxTest, APortalFadesTheHeroOutAndAnEscapingTargetChangesNothing) {
    // To the box the path is just a text that is not empty, so it is used like any other portal.
    // The refusal comes later, from LoadLocation.
    ActiveBox* box = Box("(abType PORTAL) (parStr0 \"..\\..\\..\\etc\\passwd\") (parStr1 \"in\")");
    ASSERT_NE(box, nullptr);
    TestActor* hero = PlaceHero({10, 0, 20});
    ASSERT_TRUE(box->TryUse(hero));
    EXPECT_FALSE(location.IsHeroFadeIdle(hero));
    EXPECT_FALSE(box->Activate(hero));  // not twice while the fade runs
    // Called by hand in place of the fade's end, this moves the target that the portal stored in
    // the link to pendingLocation.
    gameSession.locationLink.Use(hero);  // as the end of the fade does
    ASSERT_FALSE(gameSession.pendingLocation.empty());
    // The name is copied because the member is emptied before the call that needs it.
    const std::string name = gameSession.pendingLocation;
    gameSession.pendingLocation.clear();
    EXPECT_EQ(gameSession.LoadLocation(name.c_str(), 1), nullptr);
    // A load that returns null must leave both the session and the hero attached to the location
    // they were in.
    EXPECT_EQ(gameSession.currentLocation, &location);
    EXPECT_EQ(hero->location, &location);
}

}  // namespace
