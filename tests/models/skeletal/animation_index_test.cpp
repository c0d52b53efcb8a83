// How game code finds a skeletal model's animations: by exact name, through a group drawn by weight,
// and through the index of base names, tags and variant numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/shell/console.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "models/skeletal/skeletal_model.h"

namespace {

class AnimationLookup : public testing::Test {
protected:
    void SetUp() override {
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        CrtSeed(12345);
    }

    // Adds an animation named as given (aliases after the name) with the pick weight, indexed.
    ModelAnimation* Add(std::vector<std::string> names, int32_t weight = 100) {
        auto animation = std::make_unique<ModelAnimation>();
        animation->name = names.front();
        animation->aliases.assign(names.begin() + 1, names.end());
        animation->pickWeight = weight;
        ModelAnimation* added = model.animations.emplace_back(std::move(animation)).get();
        model.index.Add(added, weight);
        return added;
    }
    AnimationGroup* Group(const std::string& text) {
        std::string token;
        size_t position = 0;
        ParconList* list = ParconParseString(true, text.c_str(), &position, token);
        model.groups.push_back(ReadAnimationGroup(list, model));
        ParconFreeNodeList(list);
        return model.groups.back().get();
    }
    // How often each animation is drawn in n draws.
    template <typename Draw>
    static std::map<std::string, int> Count(int n, Draw draw) {
        std::map<std::string, int> counts;
        for (int i = 0; i < n; ++i) {
            ModelAnimation* animation = draw();
            counts[animation ? animation->name : "(none)"] += 1;
        }
        return counts;
    }
    ModelAnimation* Find(const char* base, const char* tag1, const char* tag2, int32_t low, int32_t high) {
        return model.index.Find(base, PackAnimationTag(tag1), PackAnimationTag(tag2), low, high);
    }

    SkeletalModel model{"data\\models\\test.mdl"};
};

TEST_F(AnimationLookup, GroupsDrawByWeightWithTheirRepeatFactors) {
    ModelAnimation* idle1 = Add({"idle1"});
    ModelAnimation* idle2 = Add({"idle2"});
    AnimationGroup* group = Group("animationGroup idle idle1 3:2.5 idle3 7 idle2 1");
    Add({"idle3"});
    // idle3 comes below the group: left out with a console line, and its weight with it.
    EXPECT_STREQ(console->output.Get(1), "Animation in animationGroup not found. idle3");
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(group->totalWeight, 4);
    EXPECT_FLOAT_EQ(group->members[0].repeat, 2.5f);
    EXPECT_FLOAT_EQ(group->members[1].repeat, 5.0f);

    std::map<std::string, int> counts = Count(4000, [&] { return group->Pick(); });
    EXPECT_NEAR(counts["idle1"], 3000, 150);
    EXPECT_EQ(counts["idle1"] + counts["idle2"], 4000);

    AnimationGroup* from = nullptr;
    float repeat = 0;
    ModelAnimation* picked = model.PickFromGroup("idle", &from, &repeat);
    EXPECT_EQ(from, group);
    EXPECT_FLOAT_EQ(repeat, picked == idle1 ? 2.5f : 5.0f);
    EXPECT_TRUE(picked == idle1 || picked == idle2);
    EXPECT_EQ(model.PickFromGroup("Idle"), nullptr);  // group names keep their case

    // A group without weight picks nothing, and still takes its draw: the draws after it stay the same.
    for (const char* text : {"animationGroup none ghost 2", "animationGroup weightless idle1 0"}) {
        SCOPED_TRACE(text);
        AnimationGroup* empty = Group(text);
        CrtSeed(7);
        EXPECT_EQ(empty->Pick(), nullptr);
        const int next = CrtRand();
        CrtSeed(7);
        CrtRand();
        EXPECT_EQ(CrtRand(), next);
    }
}

TEST_F(AnimationLookup, TheLargestDrawPicksNothingWhenTheSharesFallShortOfOne) {
    // Twelve shares of 1/12 add up to a little under 1 in floats, and a zero-weight member follows.
    std::string text = "animationGroup many";
    for (int i = 0; i < 12; ++i) text += " a" + std::to_string(i) + " 1";
    for (int i = 0; i < 12; ++i) Add({"a" + std::to_string(i)});
    Add({"zero"});
    AnimationGroup* group = Group(text + " zero 0");
    // Set the generator so that its next draw is the largest, 32767.
    CrtSeed(0);
    int draws = 1;
    while (CrtRand() != 32767) ++draws;
    CrtSeed(0);
    for (int i = 1; i < draws; ++i) CrtRand();
    float repeat = -1.0f;
    EXPECT_EQ(group->Pick(&repeat), nullptr);
    EXPECT_EQ(repeat, -1.0f) << "no repeat factor is handed out";
}

TEST_F(AnimationLookup, NamesSplitIntoBaseTagsAndNumber) {
    struct Case {
        const char* name;
        const char* base;
        const char* tag1;
        const char* tag2;
        int32_t number;
    } cases[] = {
        {"attack.ABCD.EFGH.2", "attack", "ABCD", "EFGH", 2},
        {"walk", "walk", "", "", 0},
        {"walk...3", "walk", "", "", 3},
        {"run.ABCDEF", "run", "ABCD", "", 0},
        {"hit.A.B.123456789", "hit", "A", "B", 1234567},
        {"hit.A.B.4.5", "hit", "A", "B", 4},
    };
    for (const Case& c : cases) {
        const AnimationNameParts parts = SplitAnimationName(c.name);
        EXPECT_EQ(parts.baseName, c.base) << c.name;
        EXPECT_EQ(parts.tag1, PackAnimationTag(c.tag1)) << c.name;
        EXPECT_EQ(parts.tag2, PackAnimationTag(c.tag2)) << c.name;
        EXPECT_EQ(parts.number, c.number) << c.name;
    }
    EXPECT_EQ(PackAnimationTag("AB"), 0x4241u);
}

TEST_F(AnimationLookup, TagsFallBackToTheUntaggedEntry) {
    ModelAnimation* tagged = Add({"walk.ABCD"});
    EXPECT_EQ(Find("walk", "WXYZ", "", -1, -1), nullptr) << "no untagged entry yet";
    ModelAnimation* plain = Add({"walk"});
    // Characters from 0x80 up must not sort ahead of the untagged entry.
    ModelAnimation* high = Add({"walk.AB\xC8\xC8"});
    EXPECT_EQ(Find("walk", "ABCD", "", -1, -1), tagged);
    EXPECT_EQ(Find("WALK", "WXYZ", "", -1, -1), plain);  // base names in any case
    EXPECT_EQ(Find("walk", "AB\xC8\xC8", "", -1, -1), high);
    EXPECT_EQ(Find("walk", "ABCD", "EFGH", -1, -1), tagged);
    EXPECT_EQ(Find("run", "", "", -1, -1), nullptr);
    EXPECT_EQ(model.FindAnimation("WALK"), nullptr);  // exact names keep their case
    EXPECT_EQ(model.FindAnimation("walk"), plain);
    EXPECT_EQ(plain->nameNode, tagged->nameNode);
}

TEST_F(AnimationLookup, VariantsAreDrawnByWeightWithinTheRange) {
    ModelAnimation* one = Add({"hit.AB.CD.1"}, 0);
    ModelAnimation* two = Add({"hit.AB.CD.2"});
    ModelAnimation* three = Add({"hit.AB.CD.3"}, 0);
    ModelAnimation* four = Add({"hit.AB.CD.4"}, 300);
    auto range = [&](int32_t low, int32_t high) {
        return Count(800, [&] { return Find("hit", "AB", "CD", low, high); });
    };
    EXPECT_EQ(range(2, 3), (std::map<std::string, int>{{two->name, 800}}));  // the only one with weight
    EXPECT_EQ(range(7, 9), (std::map<std::string, int>{{one->name, 800}}));  // none in range: the first
    EXPECT_EQ(range(3, 3), (std::map<std::string, int>{{one->name, 800}}));  // no weight: the first
    // Any number: by weight, and never a variant of weight 0, even the first.
    std::map<std::string, int> any = range(-1, -1);
    EXPECT_EQ(any.count(one->name) + any.count(three->name), 0u);
    EXPECT_NEAR(any[four->name], 600, 60);
    EXPECT_EQ(two->variant->weight, 100);
}

TEST_F(AnimationLookup, LaterNamesTakeVariantsOverAndAliasesAreIndexed) {
    ModelAnimation* first = Add({"jump.AB"});
    ModelAnimation* second = Add({"jump.AB", "leap", "hop..CD"});
    EXPECT_EQ(model.FindAnimation("jump.AB"), first);
    EXPECT_EQ(Find("jump", "AB", "", -1, -1), second);
    EXPECT_EQ(Find("leap", "", "", -1, -1), second);
    EXPECT_EQ(Find("hop", "", "CD", -1, -1), second);
    EXPECT_EQ(model.FindAnimation("leap"), nullptr);  // aliases only in the index
    EXPECT_EQ(second->nameNode->baseName, "hop");    // linked to its last name
    model.index.Clear();
    EXPECT_EQ(Find("jump", "AB", "", -1, -1), nullptr);
}

}  // namespace
