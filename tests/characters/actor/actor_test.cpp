// The actor class: construction, definition keys, the work after the definition, copies, instance
// lines, groups and the process-wide values of the actor file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/hero_tag.h"
#include "characters/destructible_fixture.h"
#include "characters/objects/catch_set.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "fx/core/effect_library.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/magic_item_stacks.h"
#include "magic/spells/spell.h"

namespace {

using destructible_test::StringStream;

class ActorTest : public destructible_test::Fixture {
protected:
    // Reads one definition list into the actor.
    void ReadKey(Actor& actor, const std::string& text) {
        // A failed assertion in a helper leaves only the helper, not the test that called it. The
        // text is added to the message so that the bad key can be found.
        ParconList* list = Parse(text);
        ASSERT_NE(list, nullptr) << text;
        ParconCursor cursor(list);
        // One call reads one key with its values. A test that needs several keys calls this
        // several times on the same actor.
        EXPECT_TRUE(actor.ReadDefinition(cursor)) << text;
    }
};

TEST_F(ActorTest, ConstructionTakesTheConfiguredCurveAndTheTableDefaults) {
    Actor actor;
    EXPECT_NE(actor.kindMask & kKindActorBit, 0u);
    EXPECT_STREQ(actor.GetTypeName(nullptr), "ACTOR");
    EXPECT_EQ(actor.level, 1);
    EXPECT_EQ(actor.experience, 0);
    EXPECT_EQ(actor.levelStartExperience, 0);
    // Level 1 runs from 0 to this value. The expLevel1 cases below show that it is the base of the
    // curve, 2000 unless a definition gives another.
    EXPECT_EQ(actor.nextLevelExperience, 2000);
    EXPECT_FLOAT_EQ(actor.belief, 25.0f);
    EXPECT_FLOAT_EQ(actor.maxBelief, 25.0f);
    EXPECT_GE(actor.path->capacity, 1024);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(actor.attributes[i], 10);
    EXPECT_FLOAT_EQ(actor.fightDef, 75.0f);
}

TEST_F(ActorTest, DefinitionKeysSetTheirFields) {
    // Each case pairs the text of one key with a check of the fields it should have set.
    struct Case {
        const char* text;
        std::function<void(const Actor&)> check;
    };
    // Missing speeds are filled from the first: 80 alone goes into all three, and 80 150 gives 80,
    // 150, 80. Resistances are held between 0 and 100, so 120 becomes 100 and -5 becomes 0.
    const Case cases[] = {
        {"(speed 80)", [](const Actor& a) { EXPECT_EQ(a.moveSpeeds[0], 80); EXPECT_EQ(a.moveSpeeds[1], 80); EXPECT_EQ(a.moveSpeeds[2], 80); }},
        {"(speed 80 150)", [](const Actor& a) { EXPECT_EQ(a.moveSpeeds[0], 80); EXPECT_EQ(a.moveSpeeds[1], 150); EXPECT_EQ(a.moveSpeeds[2], 80); }},
        {"(speed 80 150 40)", [](const Actor& a) { EXPECT_EQ(a.moveSpeeds[2], 40); }},
        {"(animSpeedFactor 50)", [](const Actor& a) { for (float f : a.animSpeedFactors) EXPECT_FLOAT_EQ(f, 1.0f); }},
        {"(hp 40)", [](const Actor& a) { EXPECT_EQ(a.hitPoints, 40); EXPECT_EQ(a.maxHitPoints, 40); EXPECT_EQ(a.baseMaxHitPoints, 40); }},
        {"(damage 7.5)", [](const Actor& a) { EXPECT_FLOAT_EQ(a.damageBonus, 7.5f); }},
        {"(rotSpeed 90)", [](const Actor& a) { EXPECT_EQ(a.rotationSpeed, 90); EXPECT_EQ(a.turnSpeed, 90); }},
        {"(boreFreq 3)", [](const Actor& a) { EXPECT_EQ(a.boreFrequency, 3); }},
        {"(resist FIRE 120 WATER -5)", [](const Actor& a) { EXPECT_EQ(a.resistances[0], 100); EXPECT_EQ(a.resistances[1], 0); }},
        {"(resist FIRE 30 WATER 40 EARTH 9)", [](const Actor& a) {
             // The third slot is the one that ETHER fills in the copy test below; EARTH 9 leaves
             // it at 0.
             EXPECT_EQ(a.resistances[0], 30); EXPECT_EQ(a.resistances[1], 40); EXPECT_EQ(a.resistances[2], 0); }},
        {"(points 12 14)", [](const Actor& a) {
             // Two numbers replace the first two attributes and the other two keep their 10. The
             // base values and the current ones are set together, so no recomputation is needed to
             // see them.
             const int expected[4] = {12, 14, 10, 10};
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(a.baseAttributes[i], expected[i]) << i;
                 EXPECT_EQ(a.attributes[i], expected[i]) << i;
             } }},
        {"(actorType GOBLIN)", [](const Actor& a) { EXPECT_EQ(a.actorType, MakeTag("GOBL", 4)); }},
        {"(dayTimeMod NIGHT 1.5 DAY 0.8)", [](const Actor& a) {
             // Each named time of day sets its own bit, 8 for NIGHT and 2 for DAY. The further
             // flag is there because the night factor lies above 1.0; with exactly 1.0 the mask is
             // a plain 8.
             EXPECT_EQ(a.dayTimeMask, 8 | 2 | Actor::kStrongerAtNight);
             // Factors are kept as whole fiftieths: 1.5 * 50 = 75 and 0.8 * 50 = 40. The smaller
             // of the two is also stored by itself as the lowest.
             EXPECT_EQ(a.dayTimeFactors[3], 75);
             EXPECT_EQ(a.dayTimeFactors[1], 40);
             EXPECT_EQ(a.lowestDayTimeFactor, 40); }},
        {"(dayTimeMod NIGHT 1.0)", [](const Actor& a) { EXPECT_EQ(a.dayTimeMask, 8) << "only above 1.0 is stronger"; }},
        {"(fightOff 10)", [](const Actor& a) { EXPECT_EQ(a.fightOff, 10); }},
        {"(fightDef 11)", [](const Actor& a) { EXPECT_EQ(a.fightDef, 11); }},
        {"(fightSpell 12)", [](const Actor& a) { EXPECT_EQ(a.fightSpell, 12); }},
        {"(expLevel1 1000)", [](const Actor& a) {
             // The new base is at once the end of level 1, while the experience gathered so far
             // stays 0.
             EXPECT_EQ(a.experienceBase, 1000); EXPECT_EQ(a.experience, 0); EXPECT_EQ(a.nextLevelExperience, 1000); }},
        {"(expLevel1 0)", [](const Actor& a) { EXPECT_EQ(a.experienceBase, 2000) << "a base the curve cannot divide by is refused"; }},
        {"(gold 33)", [](const Actor& a) { EXPECT_EQ(a.gold, 33); }},
        {"(onAccost TALK HEALING)", [](const Actor& a) { EXPECT_EQ(a.accostFlags, Actor::kAccostHealing); }},
        {"(headBone Bip01)", [](const Actor& a) { EXPECT_EQ(a.headBone, nullptr) << "no model: no bone"; EXPECT_EQ(a.headBoneName, "Bip01"); }},
        {"(magic \"data\\\\spells\\\\none.spell\")", [](const Actor& a) { EXPECT_EQ(a.spellBook.count, 0); }},
        {"(ai \"goblin\")", [](const Actor& a) { EXPECT_EQ(a.ownAiController, nullptr) << "a profile that does not load"; }},
        {"(ai (enemy HERO) (hear 250))", [](const Actor& a) {
             // A fatal check, because the lines below go through the pointer. The new controller
             // is both the owned and the active one, and it points back to the actor that read it.
             ASSERT_NE(a.ownAiController, nullptr);
             EXPECT_EQ(a.aiController, a.ownAiController);
             EXPECT_EQ(a.ownAiController->actor, &a);
             EXPECT_FLOAT_EQ(a.ownAiController->hearRadius, 250.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new actor for every case, so that a check sees the defaults and the effect of a single
        // key.
        Actor actor;
        ReadKey(actor, c.text);
        c.check(actor);
    }
}

// Spells of the definition come into the book as any added spell does: the first is chosen and
// remembered, so a demon called later gives the actor its plain spell back.
TEST_F(ActorTest, ADefinitionsSpellComesBackAfterADemonCall) {
    // The files have to exist before the keys are read, because a magic key loads its spell file
    // at once.
    folder.Write("data/magic/bolt.spell", "(type SPELL DUMMY (type BOL 1))\n");
    folder.Write("data/magic/imp.spell", "(type DEMON DUMMY (type IMP 1))\n");
    Actor actor;
    ReadKey(actor, "(magic \"data\\\\magic\\\\bolt.spell\")");
    ReadKey(actor, "(magic \"data\\\\magic\\\\imp.spell\")");
    ASSERT_EQ(actor.spellBook.count, 2);
    // The book keeps the order of reading, so the bolt is at index 0 and the imp at index 1.
    Spell* bolt = actor.spellBook[0];
    Spell* imp = actor.spellBook[1];
    ASSERT_EQ(bolt->form, kSpellForm);
    ASSERT_EQ(imp->form, kDemonForm);
    EXPECT_EQ(actor.activeSpell, bolt) << "the first spell read is chosen";
    // The remembered id is the spell's code value, not its index in the book.
    EXPECT_EQ(actor.lastSpellId, static_cast<int32_t>(SpellCodeValue(*bolt)));

    // A spell is selected by its form together with its code. Choosing the demon must not
    // overwrite the remembered bolt, or there would be nothing to return to.
    ASSERT_TRUE(actor.SelectSpellBy(kDemonForm, static_cast<int32_t>(SpellCodeValue(*imp))));
    // Paying the cost is the step that ends the call and puts the remembered spell back.
    actor.PaySpellCost(imp);  // the demon came
    EXPECT_EQ(actor.activeSpell, bolt);
}

// Every list of a definition is a key, and so is every list of an AI block, inline or in its own
// file, and every entry list of a catch set: a word between them is passed by, not the end.
TEST_F(ActorTest, AStrayWordInADefinitionCutsNoListOff) {
    // In each list of this test a value is placed behind the stray word, so a reader that stopped
    // there would miss it. The two hearing ranges differ, 180 here and 250 inline, to tell the
    // sources apart.
    folder.Write("data/ai/stray.ai", "(enemy HERO) stray\n(hear 180)\n");
    folder.Write("data/actors/stray.actor",
                 "(hp 20) stray\n(rotSpeed 90)\n"
                 "(ai (enemy HERO) stray (hear 250))\n"
                 "(itemCatch SHIELD LEFT (e missile hand_l) stray (e blade b2))\n");
    Actor actor;
    ASSERT_TRUE(actor.LoadDefinitionFile("data\\actors\\stray.actor"));
    // This key follows the stray word at the top level of the definition.
    EXPECT_EQ(actor.rotationSpeed, 90);
    ASSERT_NE(actor.ownAiController, nullptr);
    EXPECT_FLOAT_EQ(actor.ownAiController->hearRadius, 250.0f);
    // Catch sets are found by item type mask, not by name, so the name is converted first.
    const CatchSet* shield = actor.CatchSetFor(ItemTypeMaskFromName("SHIELD", false));
    ASSERT_NE(shield, nullptr);
    // The blade entry stands behind the stray word inside the catch set.
    EXPECT_NE(shield->Find("blade"), nullptr);

    Actor profiled;
    // Here the key holds a path to a file of its own instead of an inline block.
    ReadKey(profiled, "(ai \"data\\ai\\stray.ai\")");
    ASSERT_NE(profiled.ownAiController, nullptr);
    EXPECT_FLOAT_EQ(profiled.ownAiController->hearRadius, 180.0f);
}

TEST_F(ActorTest, AfterTheDefinitionNonHeroesLoseTheirReservesAndGetATypeTag) {
    struct Case {
        const char* file;
        const char* text;
        uint32_t kindBits;
        uint32_t tag;
        float mana;
    };
    // Without an actorType key the tag is taken from the file name, in capitals and at most four
    // letters long: skeleton gives SKEL, rat gives RAT. The helper bit in the last case is what
    // keeps the mana at 100.
    const Case cases[] = {
        {"data/actors/rat.actor", "(name rat)\n", 0, MakeTag("RAT", 3), 0.0f},
        {"data/actors/skeleton.actor", "(hp 20)\n", 0, MakeTag("SKEL", 4), 0.0f},
        {"data/actors/imp.actor", "(actorType DEMO)\n", kKindHelperBit, MakeTag("DEMO", 4), 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        folder.Write(c.file, c.text);
        Actor actor;
        // The bit must be set before loading, because the work after the definition looks at the
        // kind to decide whether the reserves go.
        actor.kindMask |= c.kindBits;
        std::string path = std::string(c.file);
        // The file is written with forward slashes, but the actor is given its path with
        // backslashes, the form used for definition paths throughout these tests.
        for (char& ch : path) ch = ch == '/' ? '\\' : ch;
        ASSERT_TRUE(actor.LoadDefinitionFile(path.c_str()));
        EXPECT_EQ(actor.actorType, c.tag);
        EXPECT_EQ(actor.mana, c.mana);
        EXPECT_EQ(actor.maxMana, c.mana);
        // The main attributes go together with the reserves: 0 where the mana was taken, the usual
        // 10 where it was kept.
        EXPECT_EQ(actor.attributes[0], c.mana != 0.0f ? 10 : 0);
        EXPECT_EQ(actor.canRecoil, 1) << "no model: the recoil stays allowed";
    }
}

TEST_F(ActorTest, ACopyTakesTheDefinitionValuesButNotTheLevel) {
    Actor source;
    ReadKey(source, "(speed 80 150)");
    ReadKey(source, "(resist ETHER 50)");
    ReadKey(source, "(dayTimeMod NIGHT 2)");
    ReadKey(source, "(gold 5)");
    ReadKey(source, "(headBone Bip01)");
    // These values are set directly and differ from the defaults, so each check below can tell a
    // copied field from one that was built anew.
    source.level = 7;
    source.experience = 9000;
    source.freePoints = 4;
    source.hpFactor = 30;
    // Clone returns a base pointer to an object that the caller owns, hence the cast and the
    // unique_ptr.
    std::unique_ptr<Actor> copy(static_cast<Actor*>(source.Clone()));
    EXPECT_EQ(copy->moveSpeeds[1], 150);
    EXPECT_EQ(copy->resistances[2], 50);
    EXPECT_EQ(copy->dayTimeMask, source.dayTimeMask);
    EXPECT_EQ(copy->gold, 5);
    // The experience does come over while the level starts again at 1, so in a fresh copy the two
    // need not match.
    EXPECT_EQ(copy->experience, 9000);
    EXPECT_EQ(copy->level, 1) << "the level is not copied";
    EXPECT_EQ(copy->freePoints, 0);
    EXPECT_EQ(copy->hpFactor, 30);
    EXPECT_EQ(copy->headBoneName, "Bip01");
    // The copy starts with its sums marked as out of date, so its first attribute read recomputes
    // them from what the copy itself carries.
    EXPECT_EQ(copy->statsChanged, 1);
}

// Every placement of a definition after the first is a copy of the cached prototype. Unnamed, it
// finds the dialogues of its definition's name as the first does, shows the talk marker and can be
// talked to; and it takes its levels on the definition's experience curve.
TEST_F(ActorTest, EveryPlacementOfADefinitionHasItsDialoguesAndItsCurve) {
    // With prototypes off, the second placement would read the file again and the copying path
    // would not be tested at all.
    ASSERT_NE(gameSession.useDynTemplates, 0) << "prototypes are on by default";
    folder.Write("data/actors/smith.actor", "(expLevel1 1000)\n");
    Dialogue* forge = notesManager.GetOrAddNote("forge", true);
    // The owner is the file name without folder and extension, the only name that an unnamed
    // placement has to be found by.
    forge->owner = "smith";
    forge->state = Dialogue::kAvailable;
    notesManager.BuildIndexes();
    // Both placements stay alive together, so the second cannot profit from the first having been
    // destroyed.
    std::unique_ptr<DynamicObject> placed[2];
    for (auto& placement : placed) {
        placement.reset(DynamicObjectManager::CreateByName("data\\actors\\smith.actor", 0, nullptr));
        SCOPED_TRACE(&placement == &placed[0] ? "the first" : "the second");
        Actor* smith = AsActor(placement.get());
        ASSERT_NE(smith, nullptr);
        smith->RefreshNotes(false);  // as the location's notes do when it is entered
        ASSERT_EQ(smith->dialogues.count, 1);
        EXPECT_EQ(smith->dialogues[0], forge);
        EXPECT_STREQ(smith->TalkMarker(), "dialog");
        EXPECT_TRUE(smith->CanTalk(false));
        // 1500 lies between 1000, where level 2 begins on this curve, and its end at 2200. A copy
        // that fell back to the default base of 2000 would still be at level 1.
        smith->AddExperience(1500);
        EXPECT_EQ(smith->level, 2) << "level 2 begins at 1000 on its curve";
        EXPECT_EQ(smith->nextLevelExperience, 2200);
    }
    // The actors and the prototype let go of the dialogue before the library destroys it.
    for (auto& placement : placed) placement.reset();
    // The order matters: first the placements, then the cached prototype, and the library last,
    // since the first two may still refer to its dialogue.
    PrototypeCache::ClearAll();
    notesManager.Destroy();
}

// Dialogues an instance line names take their place by priority among those of the actor's name, as
// a save read back places them; the line written back names only them.
TEST_F(ActorTest, InstanceDialoguesTakeTheirPlaceByPriority) {
    // The one made first has the higher priority. It gets no owner, so only the instance line can
    // bring it to the actor.
    Dialogue* early = notesManager.GetOrAddNote("early", true);
    Dialogue* late = notesManager.GetOrAddNote("late", true);
    late->owner = "anna";
    notesManager.BuildIndexes();
    Actor anna;
    anna.ownName = "anna";
    // At this point she has just the dialogue found through her name; the line read next has to
    // fit the other one in.
    anna.RebuildDialogues();
    // Three names lead to two entries: the repeated one is taken once, and the one she already has
    // is not added again.
    ParconList* list = Parse("(dialogs \"early\" \"late\" \"early\")");
    ASSERT_NE(list, nullptr);
    ParconCursor cursor(list);
    EXPECT_TRUE(anna.ReadInstance(&cursor));
    ASSERT_EQ(anna.dialogues.count, 2) << "each once";
    // Although it arrived second, it stands in front, because the place is decided by priority and
    // not by the order of arrival.
    EXPECT_EQ(anna.dialogues[0], early);
    EXPECT_EQ(anna.dialogues[1], late);
    StringStream out;
    anna.WriteInstance(out);
    EXPECT_NE(out.bytes.find("   \"early\""), std::string::npos) << out.bytes;
    EXPECT_EQ(out.bytes.find("\"late\""), std::string::npos) << "found again through her name: " << out.bytes;
    notesManager.Destroy();
}

// An unnamed actor finds its dialogues by its definition's file name; the line written back names
// exactly the others, whatever the definition's own name says (a group under that name is not its).
TEST_F(ActorTest, TheInstanceLineNamesTheDialoguesTheNameDidNotFind) {
    Dialogue* forge = notesManager.GetOrAddNote("forge", true);
    forge->owner = "smith";
    Dialogue* errand = notesManager.GetOrAddNote("errand", true);
    errand->owner = "Old Tom";
    notesManager.BuildIndexes();
    Actor smith;
    smith.definitionName = "smith";
    // The name inside the definition is set to the owner of the other dialogue on purpose. If the
    // lookup used it, the errand would be found without the line and then be left out when
    // writing.
    smith.baseName = "Old Tom";
    smith.RebuildDialogues();
    ParconList* list = Parse("(dialogs \"errand\")");
    ASSERT_NE(list, nullptr);
    ParconCursor cursor(list);
    EXPECT_TRUE(smith.ReadInstance(&cursor));
    // One comes from the file name and one from the line. Only the second needs writing, since
    // reading back finds the first again.
    ASSERT_EQ(smith.dialogues.count, 2);
    StringStream out;
    smith.WriteInstance(out);
    EXPECT_EQ(out.bytes.find("\"forge\""), std::string::npos) << "found again by the file name: " << out.bytes;
    EXPECT_NE(out.bytes.find("   \"errand\""), std::string::npos) << "only the line gave it: " << out.bytes;
    notesManager.Destroy();
}

TEST_F(ActorTest, InstanceFactorsAreReadAndWrittenBack) {
    Actor actor;
    // The two keys arrive in separate calls, so reading one must leave the value of the other
    // alone.
    for (const char* text : {"(hpFactor 150)", "(damFactor 80)"}) {
        ParconList* list = Parse(text);
        ASSERT_NE(list, nullptr);
        ParconCursor cursor(list);
        EXPECT_TRUE(actor.ReadInstance(&cursor));
    }
    EXPECT_EQ(actor.hpFactor, 150);
    EXPECT_EQ(actor.damFactor, 80);
    StringStream out;
    actor.WriteInstance(out);
    // The positions are kept, not just whether the text was found, because the order of the two
    // lines is checked as well.
    const size_t hp = out.bytes.find("  (hpFactor 150)"), damage = out.bytes.find("  (damFactor 80)");
    ASSERT_NE(hp, std::string::npos) << out.bytes;
    ASSERT_NE(damage, std::string::npos) << out.bytes;
    EXPECT_LT(hp, damage);

    Actor plain;
    StringStream none;
    plain.WriteInstance(none);
    // An actor with untouched factors writes neither key; the search word is the part that both
    // key names share.
    EXPECT_EQ(none.bytes.find("Factor"), std::string::npos);
}

TEST_F(ActorTest, TheGroupRelationNamesSelfMemberAndLeader) {
    Actor a, b, outsider;
    a.id = 1;
    b.id = 2;
    // The points decide the leader: b keeps its starting value, so a is chosen.
    a.points = 50;
    auto* group = ActorGroupList::FromArray({&a, &b});
    ASSERT_NE(group, nullptr);
    group->ChooseLeader();
    ASSERT_EQ(group->leader, &a);
    // The result is a sum of bits: 1 for the same group, 8 if the other is a different member, 16
    // if the one asked is the leader. So a gives 16 + 1 = 17 for itself and 16 + 8 + 1 = 25 for b,
    // while b gives 8 + 1 = 9 for a.
    EXPECT_EQ(a.GetRelation(&a), 17);
    EXPECT_EQ(b.GetRelation(&b), 1);
    EXPECT_EQ(a.GetRelation(&b), 25);
    EXPECT_EQ(b.GetRelation(&a), 9);
    EXPECT_EQ(a.GetRelation(&outsider), 0);
    EXPECT_TRUE(b.LeaveGroup());
    // The second call finds no group to leave and says so.
    EXPECT_FALSE(b.LeaveGroup());
    // Leaving works for both sides: a no longer counts b as a member, and nothing is left of the
    // leader bit either.
    EXPECT_EQ(a.GetRelation(&b), 0);
}

// The editor's information lines: the dynamic object's id and definition lines, then hit points,
// damage (one mean per natural weapon, with the bonus beside each), level and fight values; the
// day-time factor leads the first two while it is in force at the location's time of day.
TEST_F(ActorTest, InformationLinesShowHitPointsDamageLevelAndFightValues) {
    Actor actor;
    actor.id = 9;
    actor.points = 12;
    actor.SetDefinitionPath("data\\dyn\\goblin.actor");
    char line[GameObject::kDebugTextSize];
    const auto text = [&](int n) {
        // The function returns null past the last line. That must not go into a std::string, so a
        // visible marker takes its place.
        const char* got = actor.DebugText(n, line, nullptr);
        return got ? std::string(got) : std::string("(none)");
    };
    // The index in the list is the line number asked for. The last entry is the end marker, and
    // without natural weapons the damage line is only its label.
    const std::vector<std::string> plain = {"id: 9", "\"data\\dyn\\goblin.actor\"", "hp: 100.0/100.0", "damage:",
                                            "level: 1,  points: 12", "fight DEF: 75.0, OFF: 75.0, SPELL: 75.0", "(none)"};
    for (int n = 0; n < 7; ++n) EXPECT_EQ(text(n), plain[n]) << n;

    // The means are (4 + 8) / 2 = 6.0 and (10 + 11) / 2 = 10.5.
    for (const FloatRange range : {FloatRange{4.0f, 8.0f}, FloatRange{10.0f, 11.0f}}) {
        auto* weapon = new Item;
        weapon->valueRange = range;
        // The weapon is handed over to the actor; the test keeps no pointer to it and does not
        // delete it.
        actor.AddNaturalWeapon(weapon);
    }
    EXPECT_EQ(text(3), "damage: 6.0 10.5");
    // The bonus is shown beside each mean and is not added into it.
    actor.damageBonus = 2.5f;
    EXPECT_EQ(text(3), "damage: 6.0 (+2.5) 10.5 (+2.5)");

    ReadKey(actor, "(dayTimeMod NIGHT 1.5)");
    actor.location = &location;
    // The time of day uses the same bits as the factor mask: 2 is DAY and 8 is NIGHT. Only NIGHT
    // has a factor here, so the first lookup finds none.
    location.dayTime = 2;
    EXPECT_EQ(text(2), "hp: 100.0/100.0") << "by day the factor is not in force";
    location.dayTime = 8;
    EXPECT_EQ(text(2), "hp (*1.50): 100.0/100.0");
    EXPECT_EQ(text(3), "damage (*1.50): 6.0 (+2.5) 10.5 (+2.5)");
    actor.location = nullptr;
}

TEST_F(ActorTest, HeadSpeaksFolderAndStunEffectsAreReplacedAndCleared) {
    SetHeadSpeaksDir("data\\speech");
    EXPECT_STREQ(HeadSpeaksDir(), "data\\speech");
    SetHeadSpeaksDir("");
    EXPECT_EQ(HeadSpeaksDir(), nullptr);
    folder.Write("data/fx/a.glow", "(size 5)\n");
    // The longer list comes first, so replacing shows in the count: the second reading must give
    // 1, where appending would give 3.
    for (const auto& [text, count] : {std::pair{"(stunFx [data\\fx\\a.glow] [data\\fx\\a.glow])", 2u},
                                      std::pair{"(stunFx [data\\fx\\a.glow])", 1u}}) {
        ParconList* list = Parse(text);
        ASSERT_NE(list, nullptr);
        ParconCursor cursor(list);
        // Reading goes into a list shared by the whole process, not into an actor, which is why
        // the test has to empty it at the end.
        LoadStunEffects(cursor);
        EXPECT_EQ(StunEffects().size(), count) << "each reading replaces the list: " << text;
    }
    ClearStunEffects();
    EXPECT_TRUE(StunEffects().empty());
    effectLibrary.Clear();
}

}  // namespace
