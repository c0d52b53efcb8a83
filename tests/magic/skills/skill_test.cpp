// Skills: the name tables, the definition keys, copies, levels, activation, target matching, the
// forwarders' neutral answers and the description lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/hero.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_image.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"
#include "support/data_folder.h"
#include "support/scoped_value.h"

namespace {

// Answers every hook with the opposite of the neutral value and counts what reaches it.
class RecordingLogic : public SkillLogic {
public:
    // The list belongs to the test fixture and is held by raw pointer, so it must outlive each
    // logic, including those owned by a hero or a copied skill.
    explicit RecordingLogic(std::vector<std::string>* calls_) : calls(calls_) {}
    // A clone writes to the same list, so calls made through a copied skill show up beside those
    // of the original. The skill pointer is not passed on here; whoever clones has to set it.
    std::unique_ptr<SkillLogic> Clone() const override { return std::make_unique<RecordingLogic>(calls); }
    bool OnAttackStart(Actor*, Actor*, bool*, bool*) override { return Note("attackStart", true); }
    bool ModifyAttackSpeed(Actor*, float*) override { return Note("attackSpeed", true); }
    bool HoldsInPlace(Actor*, int32_t) override { return Note("hold", true); }
    bool BeliefRecovery(float*) override { return Note("belief", true); }
    bool ModifyAttackDamage(Actor*, Actor*, float*, float, float*) override { return Note("damage", true); }
    void OnHitLanded(Actor*, DynamicObject*, int32_t) override { Note("hit", true); }
    void OnItemDropped(Item*) override { Note("drop", true); }
    bool ModifyStaminaDrain(float*) override { return Note("stamina", true); }
    // Answers false because the neutral answer of this hook is true. The same holds for
    // ModifyResistance below; the other hooks with a result answer true against a neutral false.
    bool OnDamageTaken(Actor*, DynamicObject*, uint32_t, float*, float*) override { return Note("taken", false); }
    // Also changes the value, so a test can tell from the number alone that the hook ran: 50
    // becomes 40 after one call and would be 30 after two.
    bool ModifyResistance(Actor*, int32_t, int32_t* percent) override {
        *percent -= 10;
        return Note("resist", false);
    }
    bool OnFriendUpdate(Actor*) override { return Note("friend", true); }
    bool ModifyPursuitTime(float*) override { return Note("pursuit", true); }
    bool ModifyLookRange(float*) override { return Note("look", true); }
    void OnMagicMissile(Missile*, Spell*) override { Note("magicMissile", true); }
    bool ManaRecovery(float*) override { return Note("mana", true); }
    void OnMissileCreated(Missile*) override { Note("missile", true); }
    void RequirementReduction(int16_t*) override { Note("requirement", true); }
    bool ModifyWear(float*) override { return Note("wear", true); }
    bool ModifySpeed(float*) override { return Note("speed", true); }
    void Activate() override { Note("activate", true); }
    void Deactivate() override { Note("deactivate", true); }
    void LevelChanged() override { Note("levelChanged", true); }

    std::vector<std::string>* calls;

private:
    // Logs the call and hands back the given answer, which lets each hook above stay a single
    // expression. The void hooks drop the answer.
    bool Note(const char* what, bool answer) {
        calls->push_back(what);
        return answer;
    }
};

class SkillTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    // localStrings is shared by all tests. A key left behind would give a name to a skill that a
    // later test expects to have none.
    void TearDown() override { localStrings.Clear(); }

    // A skill loaded from the definition text, written under the file name; null when it fails.
    std::unique_ptr<Skill> Load(const std::string& text, const std::string& file = "skill_test.skill") {
        // The file is written with forward slashes and loaded with backslashes, so the loader has
        // to treat both as the same path. Loading again under the same name overwrites the earlier
        // text.
        folder.Write("data/skills/" + file, text);
        auto skill = std::make_unique<Skill>();
        if (!skill->LoadFile(("data\\skills\\" + file).c_str())) return nullptr;
        return skill;
    }
    // A skill of the hero with a recording logic, in its group's active slot when asked.
    Skill* Give(Hero& hero, int32_t id, uint8_t group, uint8_t target, uint32_t mask, int8_t level) {
        // The fields are set by hand instead of through LoadFile, so a test can pair any id, mask
        // and target. Fields not set here, such as maxLevel, keep their defaults.
        auto* skill = new Skill;
        skill->id = id;
        skill->group = group;
        skill->target = target;
        skill->flags = mask;
        // A plain field write rather than SetLevel, so the setup itself records no levelChanged
        // call.
        skill->level = level;
        skill->logic = std::make_unique<RecordingLogic>(&calls);
        // LoadFile normally sets this back pointer; a skill built by hand has to do it itself.
        skill->logic->skill = skill;
        // The hero takes the skill over here, so nothing in the tests deletes it. AddSkill alone
        // fills no active slot; tests that need one call ActivateSkill afterwards.
        EXPECT_TRUE(hero.AddSkill(skill));
        return skill;
    }
    DataFolder folder;
    std::vector<std::string> calls;
};

TEST_F(SkillTest, NameTables) {
    EXPECT_EQ(SkillIdFromName("BRAVE_LOOK"), 1);
    EXPECT_EQ(SkillIdFromName("REDUCE_RESIST2"), 25);
    EXPECT_EQ(SkillIdFromName("GIFT"), 31);
    // Unknown names and null both give -1, which cannot clash with a real id because those start
    // at 1.
    EXPECT_EQ(SkillIdFromName("gift"), -1) << "letter case counts";
    EXPECT_EQ(SkillIdFromName(nullptr), -1);
    EXPECT_EQ(SkillTargetFromName("WEAPON"), 3);
    EXPECT_EQ(SkillTargetFromName("OWNER"), 0);
    // FRIEND is valid as an fx role in a definition but is not a target name, so the two sets of
    // words must not be mixed.
    EXPECT_EQ(SkillTargetFromName("FRIEND"), -1);
    EXPECT_EQ(SkillGroupFromName("OFFENSIVE"), 0);
    EXPECT_EQ(SkillGroupFromName("DEFENSIVE"), 2);
    EXPECT_EQ(SkillGroupFromName("NEUTRAL"), 1);
}

TEST_F(SkillTest, TheDefinitionKeysAndTheTypesTraits) {
    localStrings.Set("skill.skill_test", "Brave look");
    localStrings.Set("skillDescr.skill_test", "Enemies give up sooner.");
    // One definition that mixes known keys with things that cannot be resolved: an unknown
    // required skill, an effect file that does not exist and an unknown key. None of them may make
    // the load fail.
    auto skill = Load(
        "(type BRAVE_LOOK (probablityStop 0.5))\n(group DEFENSIVE)\n(level 2)\n(maxLevel 4)\n"
        "(require NO_SUCH_SKILL 3)\n(requireLevel 3 2)\n(fx FRIEND (file nothing.fx))\n(other 1)\n");
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->id, 1);
    ASSERT_NE(skill->logic, nullptr);
    EXPECT_EQ(skill->logic->skill, skill.get());
    EXPECT_EQ(skill->flags, 0x400u) << "the logic writes its class's hook mask";
    EXPECT_EQ(skill->target, 3);
    EXPECT_EQ(skill->group, kSkillGroupDefensive);
    EXPECT_EQ(skill->level, 2);
    EXPECT_EQ(skill->maxLevel, 4);
    EXPECT_EQ(skill->requiredSkill, -1) << "an unknown required skill can never be had";
    EXPECT_EQ(skill->requiredSkillLevel, 3);
    // The pair (requireLevel 3 2) is a start value and a growth per level: level 1 gives 3, and
    // level 3 gives 3 + 2 x 2 = 7.
    EXPECT_EQ(skill->ValueAtLevel(1), 3);
    EXPECT_EQ(skill->ValueAtLevel(3), 7);
    // The named effect file is absent, so its entry is dropped and the lists stay empty.
    for (const auto& list : skill->fx) EXPECT_TRUE(list.empty());
    EXPECT_EQ(skill->ident, "skill_test");
    EXPECT_EQ(skill->name, "Brave look");
    EXPECT_STREQ(skill->description, "Enemies give up sooner.");

    // An explicit name key is looked up in the string table in place of the key built from the
    // file name.
    localStrings.Set("key.named", "Named");
    auto named = Load("(type GIFT)\n(name key.named)\n");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->name, "Named");
    EXPECT_EQ(named->description, nullptr) << "a definition with a name has no description";
    EXPECT_TRUE(named->IsPassive());
    EXPECT_EQ(named->group, kSkillGroupOffensive) << "the default group";
    EXPECT_EQ(named->maxLevel, 5);

    EXPECT_EQ(Load("(type gift)\n"), nullptr) << "no known type";
    EXPECT_EQ(Load("(level 1)\n"), nullptr) << "no type";
    EXPECT_FALSE(Skill().LoadFile("data\\skills\\missing.skill")) << "no file";
    // Needs a file name of its own: the ident comes from the file name, and skill.skill_test was
    // given a text above, so the default file would yield a name.
    auto plain = Load("(type HAPPINESS)\n", "happiness.skill");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name, "") << "a missing key leaves no name";
    EXPECT_EQ(plain->target, 0);
}

TEST_F(SkillTest, PicturesTakeTheRoleOfTheirName) {
    // The unnamed picture comes first and the one named "on" second, both aiming at slot 0, so the
    // order in the definition decides which one stays.
    auto skill = Load(
        "(type STAMINA)\n(img (pos 1 1))\n(img (name on) (pos 2 2))\n(img (name ton) (pos 3 3))\n"
        "(img (name off) (pos 4 4))\n");
    ASSERT_NE(skill, nullptr);
    ASSERT_NE(skill->images[0], nullptr);
    EXPECT_EQ(skill->images[0]->name, "on") << "the second \"on\" picture replaced the first";
    ASSERT_NE(skill->images[1], nullptr);
    EXPECT_EQ(skill->images[2], nullptr) << "\"off\" is no role";
    // shownIcon is a plain pointer to one of the skill's own pictures, so it is valid only as long
    // as that picture is.
    skill->ResetIcon();
    EXPECT_EQ(skill->shownIcon, skill->images[0].get());

    // Clone returns a raw pointer that the caller must own. Logic and pictures have to be separate
    // objects, or the two skills would share and free the same ones.
    std::unique_ptr<Skill> copy(skill->Clone());
    ASSERT_NE(copy->logic, nullptr);
    EXPECT_NE(copy->logic.get(), skill->logic.get());
    EXPECT_EQ(copy->logic->skill, copy.get());
    ASSERT_NE(copy->images[0], nullptr);
    EXPECT_NE(copy->images[0].get(), skill->images[0].get());
    // Carrying the pointer over would leave the copy showing the original's picture, so it starts
    // at null although the original's icon was set just before.
    EXPECT_EQ(copy->shownIcon, nullptr);
    EXPECT_EQ(copy->flags, skill->flags);
    EXPECT_EQ(copy->ident, skill->ident);
    EXPECT_EQ(copy->owner, nullptr);
}

// Each picture is fitted to its own position and size: a part with both corners keeps them (the
// smaller of each pair a hundredth in), one with the first corner only spans the picture's size from
// it, and one with no corners covers the picture on the holder window's reference screen.
TEST_F(SkillTest, PicturesAreFittedToTheirOwnRect) {
    // Pinned to a size other than the 800 x 600 in the definition, so the last case shows which of
    // the two reference screens a part without corners ends up with.
    ScopedValue<int32_t> referenceWidth{guiManager.holderWindow.referenceWidth, 1024};
    ScopedValue<int32_t> referenceHeight{guiManager.holderWindow.referenceHeight, 768};
    // With the picture 40 x 30, the second row's corner (8, 16) spans to 8 + 40 = 48 and 16 + 30 =
    // 46. The picture's own position (5, 6) does not enter into any of the expected corners.
    const struct {
        const char* coords;
        float x0, y0, x1, y1;
        int32_t partWidth, partHeight;  // the reference screen the part is drawn for
    } cases[] = {
        {"(coords 8 16 72 80)", 8.01f, 16.01f, 72.0f, 80.0f, 800, 600},
        {"(coords 8 16)", 8.01f, 16.01f, 48.0f, 46.0f, 800, 600},
        {"(coords)", 0.01f, 0.01f, 40.0f, 30.0f, 1024, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coords);
        auto skill = Load(std::string("(type STAMINA)\n(img (name on) (pos 5 6) (size 40 30) (def (screenSize 800 600) ") +
                          c.coords + "))\n");
        ASSERT_NE(skill, nullptr);
        ASSERT_NE(skill->images[0], nullptr);
        const GUIImage& picture = *skill->images[0];
        EXPECT_EQ(picture.x, 5.0f);
        EXPECT_EQ(picture.y, 6.0f);
        EXPECT_EQ(picture.width, 40.0f);
        EXPECT_EQ(picture.height, 30.0f);
        ASSERT_EQ(picture.parts.count, 1);
        const GUIImagePart& part = *picture.parts[0];
        EXPECT_FLOAT_EQ(part.x0, c.x0);
        EXPECT_FLOAT_EQ(part.y0, c.y0);
        EXPECT_FLOAT_EQ(part.x1, c.x1);
        EXPECT_FLOAT_EQ(part.y1, c.y1);
        EXPECT_EQ(part.screenWidth, c.partWidth);
        EXPECT_EQ(part.screenHeight, c.partHeight);
    }
}

TEST_F(SkillTest, SetLevelClampsIgnoresAndReactivatesOnlyTheLogicOfAnActiveSkill) {
    Hero hero;
    Skill* skill = Give(hero, 6, kSkillGroupOffensive, 1, 0x10, 2);
    // Zero and negative levels are ignored, not raised to 1, so SetLevel cannot be used to unlearn
    // a skill. The 2 is the level the skill already has.
    for (int32_t ignored : {0, -1, 2}) {
        skill->SetLevel(ignored);
        EXPECT_EQ(skill->level, 2) << ignored;
    }
    EXPECT_TRUE(calls.empty()) << "the same level calls no hook";
    skill->SetLevel(3);
    EXPECT_EQ(calls, std::vector<std::string>{"levelChanged"}) << "not active: no reactivation";

    hero.ActivateSkill(skill);
    EXPECT_EQ(hero.activeSkills[kSkillGroupOffensive], skill);
    // Drops what was logged so far, so the comparison below sees the calls of SetLevel alone.
    calls.clear();
    // 9 is cut to the default maximum of 5. The skill sits in a slot, so its logic is switched off
    // and on again around the change before it hears of the new level; this order is compared
    // exactly.
    skill->SetLevel(9);
    EXPECT_EQ(skill->level, 5) << "clamped to the maximum";
    EXPECT_EQ(calls, (std::vector<std::string>{"deactivate", "activate", "levelChanged"}));

    // Id 31 is GIFT, a passive type. Asking to activate it must leave the slot of its group empty
    // instead of blocking it for another skill.
    Skill* passive = Give(hero, 31, kSkillGroupOther, 1, 0x48000, 1);
    hero.ActivateSkill(passive);
    EXPECT_EQ(hero.activeSkills[kSkillGroupOther], nullptr) << "a passive skill takes no slot";
}

TEST_F(SkillTest, ForwardersAnswerNeutrallyBelowLevelOne) {
    Hero hero;
    Skill* skill = Give(hero, 1, 0, 0, 0, 0);
    bool flag = false, swirl = false;
    float value = 1.0f, other = 1.0f;
    int32_t percent = 50;
    int16_t record[4] = {};
    // Captures by reference, so the same lambda can be run again after the skill pointer or its
    // level has changed. The braced list is evaluated left to right, which keeps the results in
    // the order of the neutral answers below.
    auto all = [&] {
        return std::vector<bool>{
            Skill::CallAttackStartHook(skill, &hero, nullptr, &flag, &swirl),
            Skill::CallAttackHook(skill, &hero, &value),
            Skill::CallHoldHook(skill, &hero, 2),
            Skill::CallRegenerationHookA(skill, &value),
            Skill::CallAttackDamageHook(skill, &hero, nullptr, &value, 1.0f, &other),
            Skill::CallRegenerationHookB(skill, &value),
            Skill::CallDamageTakenHook(skill, &hero, nullptr, 0, &value, &other),
            Skill::CallResistanceHook(skill, &hero, 0, &percent),
            Skill::CallActorUpdateHook(skill, &hero),
            Skill::CallAiEventHook(skill, &value),
            Skill::CallAiThinkHook(skill, &value),
            Skill::CallRegenerationHookC(skill, &value),
            Skill::CallWearHook(skill, &value),
            Skill::CallFactorHook(skill, &value),
        };
    };
    // These forwarders return nothing, so the call list is the one trace they leave.
    auto voids = [&] {
        Skill::CallOnHitHook(skill, &hero, nullptr, 0);
        Skill::CallDropHook(skill, nullptr);
        Skill::CallMagicMissileHook(skill, nullptr, nullptr);
        Skill::CallMissileCreatedHook(skill, nullptr);
        Skill::CallHeroFieldHook(skill, record);
    };
    // The two true entries, at positions 6 and 7, are damage taken and resistance. There true
    // means carry on as usual, while for the others false means that no skill stepped in.
    const std::vector<bool> neutral{false, false, false, false, false, false, true,
                                    true,  false, false, false, false, false, false};
    EXPECT_EQ(all(), neutral);
    voids();
    EXPECT_TRUE(calls.empty()) << "level 0 reaches no hook";
    Skill* none = nullptr;
    // Swapping puts null into the variable that the lambdas captured and keeps the real pointer in
    // none; the second swap brings it back for the level 1 part.
    std::swap(none, skill);
    EXPECT_EQ(all(), neutral) << "no skill";
    std::swap(none, skill);

    skill->level = 1;
    // RecordingLogic answers each hook with the opposite of its neutral value, so flipping the
    // list gives what must come back once the calls get through.
    std::vector<bool> reached = neutral;
    reached.flip();
    EXPECT_EQ(all(), reached);
    // One reduction of 10 from 50 also shows that the two earlier rounds, at level 0 and with no
    // skill, left the value untouched.
    EXPECT_EQ(percent, 40);
    voids();
    // 14 hooks with a result plus 5 without make 19, each called once since the list was last seen
    // empty.
    EXPECT_EQ(calls.size(), 19u) << "every forwarder reaches its own hook";
}

TEST_F(SkillTest, CollectionFollowsSlotsMaskAndTarget) {
    Hero hero;
    hero.id = 7;
    Actor follower, summoned;
    follower.id = 8;
    summoned.id = 9;
    AiController followerAi, summonedAi;
    // Both creatures are under the hero's command, so the master pointer set below is the one
    // thing that sets the summoned creature apart from a real follower.
    followerAi.commanderId = 7;
    summonedAi.commanderId = 7;
    follower.aiController = &followerAi;
    summoned.aiController = &summonedAi;
    summoned.master = &hero;

    // Three skills in three different groups, so all can be active together. Target 1 matches the
    // hero itself, 2 its followers and 0 anyone, even a null actor.
    Skill* own = Give(hero, 6, kSkillGroupOffensive, 1, 0x10, 1);
    Skill* friends = Give(hero, 19, kSkillGroupOther, 2, 0x200, 1);
    Skill* anyone = Give(hero, 23, kSkillGroupDefensive, 0, 0x40, 1);
    for (Skill* skill : {own, friends, anyone}) hero.ActivateSkill(skill);

    EXPECT_TRUE(friends->MatchesTarget(&hero, &follower));
    EXPECT_FALSE(friends->MatchesTarget(&hero, &hero)) << "the hero is no follower";
    EXPECT_FALSE(friends->MatchesTarget(&hero, &summoned)) << "a summoned creature is no follower";
    followerAi.commanderId = 3;
    EXPECT_FALSE(friends->MatchesTarget(&hero, &follower)) << "following someone else";
    // Puts the follower back under the hero, as the collecting below depends on it.
    followerAi.commanderId = 7;
    EXPECT_FALSE(own->MatchesTarget(&hero, &follower));
    EXPECT_TRUE(anyone->MatchesTarget(&hero, nullptr));

    Skill* out[kSkillScratchSize] = {};
    // For the follower the hero's own skill drops out, leaving two. The entries are packed from
    // the start of the array, with no gap for the slot that did not match.
    EXPECT_EQ(hero.CollectSkills(out, 0, &follower), 2) << "mask 0 takes every matching skill";
    EXPECT_EQ(out[0], friends);
    EXPECT_EQ(out[1], anyone);
    // For the hero the friends skill drops out instead, so the count is again 2 but with a
    // different first entry.
    EXPECT_EQ(hero.CollectSkills(out, 0, &hero), 2);
    EXPECT_EQ(out[0], own);
    // Both conditions apply at once: the skill for anyone also matches the follower, but its mask
    // 0x40 has no bit in common with 0x200.
    EXPECT_EQ(hero.CollectSkills(out, 0x200, &follower), 1);
    EXPECT_EQ(follower.CollectSkills(out, 0, &follower), 0) << "only a hero has skills";
}

TEST_F(SkillTest, ResistanceAsksTheResistingHerosSkillsNotTheAttackers) {
    Hero hero;
    Actor enemy;
    Skill* resist = Give(hero, 24, kSkillGroupOther, 0, Skill::kHookResistance, 1);
    hero.ActivateSkill(resist);
    hero.resistances[0] = 50;
    enemy.resistances[0] = 50;
    // The logic takes 10 off the resistance of 50, and the factor is the share of damage left: 1 -
    // 40 / 100 = 0.6. Without the skill it would be 0.5.
    EXPECT_FLOAT_EQ(hero.ResistanceFactor(0, &enemy, nullptr), 0.6f) << "the hero's skill lowered its resist";
    calls.clear();
    EXPECT_FLOAT_EQ(enemy.ResistanceFactor(0, &hero, nullptr), 0.5f) << "the attacking hero's skill is not asked";
    EXPECT_TRUE(calls.empty());
}

TEST_F(SkillTest, DescriptionLinesByUnit) {
    localStrings.Set("skillProp.chance", "Chance:");
    // A scale of 0 leaves a distance as it is, so 4 prints as 4.0 m, while 0.5 halves it to 2.0 m.
    // The percent sign is doubled unless UTF-8 text is on.
    struct Case {
        float value;
        int32_t decimals, unit;
        float scale;
        int utf8;
        const char* line;
    } cases[] = {
        {12.0f, 0, kUnitNone, 0.0f, 0, "Chance: 12"},
        {12.5f, 1, kUnitPercent, 0.0f, 1, "Chance: 12.5%"},
        {12.5f, 1, kUnitPercent, 0.0f, 0, "Chance: 12.5%%"},
        {2.0f, 1, kUnitSeconds, 0.0f, 0, "Chance: 2.0 s"},
        {2.0f, 1, kUnitPerSecond, 0.0f, 0, "Chance: 2.0 / s"},
        {4.0f, 1, kUnitDistance, 0.0f, 0, "Chance: 4.0 m"},
        {4.0f, 1, kUnitDistance, 0.5f, 0, "Chance: 2.0 m"},
    };
    {
        // The loop overwrites two globals. The extra block puts the old values back before the
        // checks that follow it.
        ScopedValue keepScale{gameSession.scaleLength};
        ScopedValue keepUtf8{utf8Text};
        for (const Case& c : cases) {
            gameSession.scaleLength = c.scale;
            utf8Text = c.utf8;
            EXPECT_EQ(SkillDescribeText("skillProp.chance", c.value, c.decimals, c.unit), c.line);
        }
    }
    EXPECT_EQ(SkillDescribeText("skillProp.missing", 1.0f, 0, kUnitNone), "") << "a missing key gives no line";
    // There is no target for the line here; the check is simply that the call returns.
    SkillDescribeLine(nullptr, 0, "skillProp.chance", 1.0f, 0, kUnitNone);
}

TEST_F(SkillTest, TheLogicTableCoversEveryIdAndSharesTheReduceResistClass) {
    // The neighbours of the valid range 1 to 31 and the -1 that a failed name lookup gives:
    // creating a logic from any of them yields null.
    for (int32_t id : {0, 32, -1}) EXPECT_EQ(CreateSkillLogic(id), nullptr) << id;
    uint32_t mask = 0;
    uint8_t target = 0;
    for (int32_t id = 1; id <= 31; ++id) {
        EXPECT_NE(CreateSkillLogic(id), nullptr) << id;
        EXPECT_TRUE(SkillLogicTraits(id, &mask, &target));
        EXPECT_NE(mask, 0u) << id;
    }
    // Three ids share one class, so they must agree in mask and target. Id 25 is REDUCE_RESIST2.
    for (int32_t id : {24, 25, 26}) {
        SkillLogicTraits(id, &mask, &target);
        EXPECT_EQ(mask, 0x80100u);
        EXPECT_EQ(target, 3);
    }
}

}  // namespace
