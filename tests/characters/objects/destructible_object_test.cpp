// Destructible objects: damage, death and drops, the timed removal, hit points, definition and
// instance keys, and the saved state.

#include "characters/objects/destructible_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/objects/attribute_rule.h"
#include "characters/destructible_fixture.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk_writer.h"
#include "models/effects/model_effect_instance.h"
#include "models/library_layer.h"
#include "models/nodes/model_layer_list.h"
#include "models/nodes/model_node.h"
#include "support/draw_test_util.h"

namespace {

using destructible_test::Barrel;
using destructible_test::Fixture;
using destructible_test::StringStream;

// Drives destructible objects through damage, death, fading and resurrection, and through their
// definition, instance and save forms. Most tests set a Barrel's fields directly, call one step
// and compare the fields, the recorded animations or the items in the fixture's location. Time
// comes from the global frameTime, which a test sets before it counts removal frames. Save tests
// write one object to a chunk tree and load another from it, so state that fails to travel shows
// up as a difference. The health bar has its own fixture, which compares the recorded draws and
// vertices.
class DestructibleTest : public Fixture {
protected:
    // A rule dropping the item, only for the hero of the tag when one is given.
    static AttributeRule* Rule(const char* path, const char* hero = nullptr) {
        auto* rule = new AttributeRule;
        rule->SetItem(path);
        // Without a hero the rule keeps its default tag, and such a rule drops while VELT is the
        // active hero in the first-death test below.
        if (hero) rule->heroTag = MakeTag(hero);
        return rule;
    }
};

// A barrel starts with 100 hit points. Damage equal to what is left kills, just as more does, and
// hit points stop at 0. An immortal barrel still plays its hit animation but loses nothing, while
// a refusing state plays nothing at all.
TEST_F(DestructibleTest, DamageHitsKillsOrIsRefused) {
    struct Case {
        float damage;
        uint8_t immortal;
        // The actionState before the hit; 1 is the living state, which Resurrect also returns to.
        uint32_t state;
        float answer, hitPoints;
        const char* played;  // the animation played, "" for none
    } cases[] = {
        {30.0f, 0, 1, 30.0f, 70.0f, "hit"},
        {150.0f, 0, 1, 150.0f, 0.0f, "die"},
        {100.0f, 0, 1, 100.0f, 0.0f, "die"},
        {1000.0f, 1, 1, 0.0f, 100.0f, "hit"},    // immortal: only the hit
        {30.0f, 0, 0xC0, 0.0f, 100.0f, ""},      // dead
        {30.0f, 0, 0x01000000, 0.0f, 100.0f, ""},  // another refusing state
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.damage);
        Barrel barrel;
        barrel.immortal = k.immortal;
        barrel.actionState = k.state;
        // The answer is the whole damage, not the part that hit points could absorb: 150 against
        // 100 answers 150. Refused damage answers 0.
        EXPECT_EQ(barrel.TakeDamage(k.damage, Vec3{0, 0, 0}, nullptr, 0, 0, 0), k.answer);
        EXPECT_EQ(barrel.hitPoints, k.hitPoints);
        EXPECT_EQ(barrel.plays.empty() ? std::string() : barrel.plays.back(), k.played);
        // The state 0x01000000 refuses damage without counting as dead, so refusal alone must not
        // be read as death.
        EXPECT_EQ(barrel.IsDead(), std::string(k.played) == "die" || k.state == 0xC0);
    }
}

// The frame that ends the delay also takes the first step of the fade, so the two spans overlap by
// one frame. A delay of 5 at 0.5 s takes 10 frames and a fade of 2 takes 4, which makes 13 rather
// than 14; with 0.75 and 2 at 0.25 s it is 3 + 8 - 1 = 10.
TEST_F(DestructibleTest, TheRemovalWaitsThenFadesThenSwitchesOff) {
    struct Case {
        float fade, delay, frame;
        int framesToOff;  // 0: never switched off
    } cases[] = {
        {2.0f, 0.0f, 0.5f, 4},
        {2.0f, 5.0f, 0.5f, 13},   // the delay lands exactly on 0 after ten frames
        {2.0f, 0.75f, 0.25f, 10},  // so does this one, after three
        {0.0f, 3.0f, 0.5f, 0},    // no fade: never switched off
        {0.0f, 0.0f, 0.5f, 0},    // no removeTime
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.fade << " " << k.delay);
        Barrel barrel;
        barrel.fadeTime = k.fade;
        barrel.removeDelay = k.delay;
        frameTime = k.frame;
        barrel.UpdateRemoval();  // alive: nothing counts down
        EXPECT_EQ(barrel.state, 0);
        barrel.Die();
        int frames = 0;
        // The cap ends the loop for barrels that are never switched off, so a count of 100 stands
        // for "never" in the check below.
        while (barrel.state == 0 && frames < 100) {
            barrel.UpdateRemoval();
            ++frames;
            // Alpha is compared only once the fade has begun and before the barrel is switched
            // off; during the delay fadeLeft still equals the full fade time.
            if (barrel.state == 0 && k.fade > 0.0f && barrel.fadeLeft < k.fade) {
                EXPECT_LT(barrel.targetAlpha, 255);  // fading
            }
        }
        EXPECT_EQ(frames, k.framesToOff == 0 ? 100 : k.framesToOff);
        EXPECT_EQ(barrel.state, k.framesToOff == 0 ? 0 : 3);
    }
}

// Two frames of 0.25 s use up the delay of 0.5, and the second also takes the first fade step,
// leaving 0.75 of the fade. The loaded barrel therefore needs 3 more frames. If a delay of exactly
// 0 were taken for one not yet started, it would wait again and need more.
TEST_F(DestructibleTest, ADelayThatLandedOnZeroStillCountsAsPassedAfterASave) {
    Barrel barrel;
    barrel.fadeTime = 1.0f;
    barrel.removeDelay = 0.5f;
    frameTime = 0.25;
    barrel.Die();
    barrel.UpdateRemoval();
    barrel.UpdateRemoval();  // the delay is over
    ChunkTree saved = destructible_test::Save(barrel);
    Barrel loaded;
    // This barrel is not made from a definition, so it is given the same times by hand before its
    // state is loaded.
    loaded.removeDelay = 0.5f;
    loaded.fadeTime = 1.0f;
    ChunkReader reader(saved.get());
    reader.Next();
    loaded.LoadState(reader);
    int frames = 0;
    while (loaded.state == 0 && frames < 100) {
        loaded.UpdateRemoval();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
}

// Three items land on the first death: the sword of the rule without a hero, the ring for VELT,
// and the sword held in dropItems. The MIRE rule gives nothing because another hero is active.
TEST_F(DestructibleTest, DropsComeOnlyOnTheFirstDeathAndOnlyForTheirHero) {
    activeHeroTag = MakeTag("VELT");
    Barrel barrel;
    barrel.attributeRules.Append(Rule("data\\items\\sword.item"));
    barrel.attributeRules.Append(Rule("data\\items\\ring.item", "VELT"));
    barrel.attributeRules.Append(Rule("data\\items\\ring.item", "MIRE"));  // another hero's
    barrel.dropItems.Append(static_cast<Item*>(DynamicObjectManager::CreateByName("data\\items\\sword.item", 1, nullptr)));
    ASSERT_NE(barrel.dropItems[0], nullptr);
    barrel.location = &location;
    barrel.position = {12.0f, 0.0f, 7.0f};
    barrel.flagsOnDie.Append(globalFlags.Find("barrelBroken", true));
    // The flag lives in a global set that outlasts the barrel, so it is cleared here to make sure
    // the 1 seen later comes from this death.
    globalFlags.Find("barrelBroken")->value = 0;

    barrel.TakeDamage(500.0f, Vec3{0, 0, 0}, nullptr, 0, 0, 0);
    EXPECT_EQ(ItemsOnGround(), 3);
    EXPECT_EQ(globalFlags.Find("barrelBroken")->value, 1);
    for (DynamicObject* item : location.dynamicObjects->objects) EXPECT_EQ(item->position.x, 12.0f);

    EXPECT_TRUE(barrel.Resurrect());
    EXPECT_EQ(barrel.hitPoints, 100.0f);
    EXPECT_EQ(barrel.actionState, 1u);
    EXPECT_FALSE(barrel.Resurrect());  // not dead
    barrel.TakeDamage(500.0f, Vec3{0, 0, 0}, nullptr, 0, 0, 0);
    // The second death is counted but drops nothing, so the ground still holds the three items of
    // the first.
    EXPECT_EQ(ItemsOnGround(), 3);
    EXPECT_EQ(barrel.deathCount, 2);
    // The barrel was given the location without being added to its objects, so the link is cleared
    // before the destructor runs.
    barrel.location = nullptr;
}

// Death takes the REMOVE_ON_DIE model effects off every node of the tree and keeps the others;
// resurrection starts the node's permanent layers of that flag again; a dead object loaded from a
// save loses them as well, a living one keeps them.
TEST_F(DestructibleTest, DeathResurrectionAndALoadedDeathTakeTheRemoveOnDieEffectsOffTheWholeTree) {
    ModelEffectDefinition* frost = AddLibraryLayer("frost", 0, ModelEffectDefinition::kRemoveOnDie);
    AddLibraryLayer("glow");
    // Builds a root and one child, both running frost and glow, but gives only the root frost as a
    // permanent layer. That difference shows which effects resurrection starts again. A failed
    // ASSERT_NE leaves only this lambda, not the test.
    const auto withTree = [frost](Barrel& barrel) {
        barrel.model = new ModelNode;
        barrel.model->layers = new ModelLayerList;
        barrel.model->layers->Insert(frost);
        auto* child = new ModelNode;
        child->parent = barrel.model;
        barrel.model->children.Append(child);
        for (ModelNode* node : {barrel.model, child})
            for (const char* name : {"frost", "glow"}) ASSERT_NE(node->AddModelEffect(name, 0.0f), nullptr) << name;
    };
    // Gives one line per node, root first, with the effect names in list order, so the comparisons
    // also fix the order of effects.
    const auto effects = [](const Barrel& barrel) {
        std::vector<std::string> names;
        for (const ModelNode* node : {barrel.model, barrel.model->children[0]}) {
            std::string line;
            for (const ModelEffectInstance* effect : node->modelEffects)
                line += (line.empty() ? "" : " ") + effect->definition->name;
            names.push_back(line);
        }
        return names;
    };
    using Names = std::vector<std::string>;
    Barrel barrel;
    withTree(barrel);
    EXPECT_EQ(effects(barrel), (Names{"frost glow", "frost glow"}));
    barrel.TakeDamage(500.0f, Vec3{0, 0, 0}, nullptr, 0, 0, 0);
    EXPECT_EQ(effects(barrel), (Names{"glow", "glow"}));
    ASSERT_TRUE(barrel.Resurrect());
    EXPECT_EQ(effects(barrel), (Names{"frost glow", "glow"})) << "only the root has frost as a permanent layer";

    // The saved barrel has no model, and the loaded one gets its full tree before LoadState.
    // Effects that are gone afterwards were thus taken off by loading, not by the damage.
    for (const bool dead : {true, false}) {
        Barrel saved;
        saved.location = &location;  // the state of an object of a location
        if (dead) saved.TakeDamage(500.0f, Vec3{0, 0, 0}, nullptr, 0, 0, 0);
        ChunkTree tree = destructible_test::Save(saved);
        saved.location = nullptr;
        Barrel loaded;
        withTree(loaded);
        ChunkReader reader(tree.get());
        loaded.LoadState(reader);
        const Names expected = dead ? Names{"glow", "glow"} : Names{"frost glow", "frost glow"};
        EXPECT_EQ(effects(loaded), expected) << "dead " << dead;
    }
    modelEffectLibrary.Clear();
}

TEST_F(DestructibleTest, WithoutAPlaceToLieDropsAreNotLost) {
    // Nothing leaks and nothing lands anywhere when neither the object nor the session has a location.
    gameSession.currentLocation = nullptr;
    Barrel barrel;
    barrel.attributeRules.Append(Rule("data\\items\\sword.item"));
    barrel.Die();
    EXPECT_EQ(ItemsOnGround(), 0);
    // The death is counted even though there was nowhere to drop anything.
    EXPECT_EQ(barrel.deathCount, 1);
}

// Raising the maximum lifts hit points only when they were full, with 0.5 of tolerance: 99.6 of
// 100 becomes 150 of 150, but 40 of 100 stays 40. Lowering it cuts them down to the new maximum.
TEST_F(DestructibleTest, HitPointsStayWithinTheirMaximum) {
    struct Case {
        float hp, max, newMax, hpAfter;
    } cases[] = {
        {100.0f, 100.0f, 150.0f, 150.0f},  // full stays full
        {99.6f, 100.0f, 150.0f, 150.0f},   // within 0.5 counts as full
        {40.0f, 100.0f, 150.0f, 40.0f},
        {80.0f, 100.0f, 50.0f, 50.0f},
    };
    for (const Case& k : cases) {
        Barrel barrel;
        barrel.hitPoints = k.hp;
        barrel.maxHitPoints = k.max;
        barrel.SetMaxHitPoints(k.newMax);
        EXPECT_EQ(barrel.hitPoints, k.hpAfter) << k.hp << " " << k.newMax;
        EXPECT_EQ(barrel.maxHitPoints, k.newMax);
    }
    Barrel barrel;
    // Both ends are clamped: 100 - 130 stops at 0, a quarter of the maximum brings 25, and twice
    // the maximum on top of that stops at 100.
    barrel.AddHitPoints(-130.0f);
    EXPECT_EQ(barrel.hitPoints, 0.0f);
    barrel.HealFraction(0.25f);
    EXPECT_EQ(barrel.hitPoints, 25.0f);
    barrel.AddHitPointsFraction(2.0f);
    EXPECT_EQ(barrel.hitPoints, 100.0f);
}

// The reference point's height of 500 must not shift the answer when there is no model.
TEST_F(DestructibleTest, TheTargetPointIsThePositionWithoutAModel) {
    Barrel barrel;
    barrel.position = {1.0f, 2.0f, 3.0f};
    Vec3 out{}, reference{0.0f, 500.0f, 0.0f};
    barrel.ActorTargetPoint(out, &reference);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
}

// One hp key sets both the current and the maximum hit points, and removeTime gives the fade first
// and the delay second. The character words replace the side bits already in kindMask, but the
// kKindToDestroy bit stays.
TEST_F(DestructibleTest, DefinitionKeysSetSidesHitPointsDropsAndRemoval) {
    ParconList* list = Parse(
        "(barrel (character ENEMY0 BOSS) (hp 40) (toDestroyType SB) (removeTime 2 5)"
        " (extraItemOnDie \"data\\\\items\\\\sword.item\" (attrProb 9))"
        " (extraItemOnDie \"data\\\\items\\\\missing.item\"))\n");
    ASSERT_NE(list, nullptr);
    Barrel barrel;
    barrel.kindMask |= 0x00010000u;  // a side the definition replaces
    ParconCursor cursor(list);
    barrel.ReadDefinitionNodes(cursor);
    // The whole mask is compared, so the old side bit 0x00010000 surviving next to the new ones
    // would fail here.
    EXPECT_EQ(barrel.kindMask, 0x04100000u | DynamicObject::kKindToDestroy);
    EXPECT_EQ(barrel.hitPoints, 40.0f);
    EXPECT_EQ(barrel.maxHitPoints, 40.0f);
    EXPECT_EQ(barrel.dropClass, 8);
    EXPECT_EQ(barrel.fadeTime, 2.0f);
    EXPECT_EQ(barrel.removeDelay, 5.0f);
    ASSERT_EQ(barrel.attributeRules.count, 1);  // the missing item's rule is dropped
    EXPECT_EQ(barrel.attributeRules[0]->fromDefinition, 1);
    EXPECT_EQ(barrel.attributeRules[0]->attrProb, 9);

    // A clone keeps the definition's rules with a fresh item each, and not the instance's own.
    barrel.attributeRules.Append(Rule("data\\items\\ring.item"));
    std::unique_ptr<DestructibleObject> copy(static_cast<DestructibleObject*>(barrel.Clone()));
    // The ring rule appended above does not have fromDefinition set, so of the two rules only the
    // sword's reaches the clone.
    ASSERT_EQ(copy->attributeRules.count, 1);
    EXPECT_NE(copy->attributeRules[0]->item, barrel.attributeRules[0]->item);
    EXPECT_EQ(copy->maxHitPoints, 40.0f);
    EXPECT_EQ(copy->removeDelay, 5.0f);
}

// What is written has the same meaning, not the same text: KESHAN comes back as its four-letter
// tag, the unstated probability is written out as 255, and the bare word gate gains quotes.
TEST_F(DestructibleTest, InstanceKeysAreWrittenBackAsTheyWereRead) {
    const std::string text =
        "(obj (normItOnDie 0) (extItOnDie \"data\\\\items\\\\ring.item\" (hero KESHAN) (attrFine 40 60))"
        " (flagsOnDie \"door open\" gate))\n";
    ParconList* list = Parse(text);
    ASSERT_NE(list, nullptr);
    Barrel barrel;
    ParconCursor cursor(list);
    barrel.ReadInstanceNodes(cursor);
    EXPECT_EQ(barrel.normItOnDie, 0);
    ASSERT_EQ(barrel.attributeRules.count, 1);
    EXPECT_EQ(barrel.attributeRules[0]->heroTag, MakeTag("KESH"));
    EXPECT_EQ(barrel.flagsOnDie.count, 2);

    StringStream out;
    barrel.WriteInstance(out);
    // The keys of the base object come first and are cut off here. If normItOnDie were not
    // written, find would answer npos and substr would throw.
    const std::string own = out.bytes.substr(out.bytes.find("  (normItOnDie"));
    EXPECT_EQ(own,
              "  (normItOnDie 0)\r\n"
              "  (extItOnDie \"data\\\\items\\\\ring.item\"\r\n"
              "   (hero KESH)\r\n"
              "   (attrProb 255)\r\n"
              "   (attrFine 40 60)\r\n"
              "  )\r\n"
              "  (flagsOnDie \"door open\" \"gate\")\r\n");
}

// The second save must equal the first byte for byte, which also covers fields not compared one by
// one, such as immortal and deathCount. Unique ids are part of that match, so the order in which
// objects are made matters throughout.
TEST_F(DestructibleTest, ASavedObjectWithDropsLoadsAndSavesTheSameBytes) {
    globalFlags.Find("vaultOpen", true);
    // TearDown sets this back to 1 for the following tests.
    gameSession.useDynTemplates = 0;  // no prototypes taking unique ids in between
    auto* barrel = static_cast<DestructibleObject*>(DynamicObjectManager::CreateByName("data\\objects\\barrel.todestroy", 0, nullptr));
    ASSERT_NE(barrel, nullptr);
    std::unique_ptr<DestructibleObject> owner(barrel);
    // Made in the order loading makes them, so that the loaded objects get the same unique ids.
    const int32_t firstId = barrel->uniqueId;
    barrel->dropItems.Append(static_cast<Item*>(DynamicObjectManager::CreateByName("data\\items\\sword.item", 1, nullptr)));
    barrel->attributeRules.Append(Rule("data\\items\\ring.item", "MIRE"));
    barrel->attributeRules[0]->attrFineMax = 60;
    barrel->flagsOnDie.Append(globalFlags.Find("vaultOpen"));
    barrel->hitPoints = 12.5f;
    barrel->maxHitPoints = 40.0f;
    barrel->immortal = 1;
    barrel->aiIgnores = 1;
    barrel->normItOnDie = 0;
    barrel->deathCount = 3;
    barrel->fadeLeft = 0.5f;
    barrel->delayLeft = -0.25f;

    ChunkTree first = destructible_test::Save(*barrel);
    const std::vector<std::string> tags = destructible_test::Tags(first.get());
    // The first two entries are skipped, so only the tags after them are held to this exact order.
    const std::vector<std::string> own(tags.begin() + 2, tags.end());
    EXPECT_EQ(own, (std::vector<std::string>{"hp", "died", "immo", "aiIv", "flgD", "acRT", "stRT", "niod", "iod", "eiod"}));

    // Winds the counter back so that the loaded barrel takes firstId again and its items take the
    // ids after it. The original is still alive, so both sets share ids for the rest of the test.
    DynamicObject::lastUniqueId = firstId - 1;
    std::unique_ptr<DynamicObject> loaded(destructible_test::Load(first.get()));
    ASSERT_NE(loaded, nullptr);
    auto* back = dynamic_cast<DestructibleObject*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dropItems.count, 1);
    ASSERT_EQ(back->attributeRules.count, 1);
    EXPECT_EQ(back->attributeRules[0]->attrFineMax, 60);
    EXPECT_EQ(back->hitPoints, 12.5f);
    ChunkTree second = destructible_test::Save(*loaded);
    EXPECT_EQ(ChunkBytes(second.get()), ChunkBytes(first.get()));
}

// Needs a recorded drawing device instead of the data folder. The expected pixels assume the 1024
// by 768 screen that the test asserts first.
class HealthBarTest : public DrawTest {
protected:
    HealthBarTest() : DrawTest(1024) {}
};

// The bar is 44 pixels wide around x 500, from 478 to 522. Two frames of one pixel each leave 40
// inside, from 480 to 520, and 40 of 100 hit points fill 16 of them, up to 496.
TEST_F(HealthBarTest, TheBarShowsThePartOfHitPointsLeft) {
    ASSERT_EQ(d.width, 1024);
    ASSERT_EQ(d.height, 768);
    Barrel barrel;
    barrel.screenX = 500.0f;
    barrel.screenY = 300.0f;
    barrel.hitPoints = 40.0f;
    // The colour's own alpha of 0x12 never reaches the screen: opacity 0 draws nothing, and the
    // full-opacity bar below shows 0xCC on its outer parts and 0xFF inside.
    barrel.DrawHealthBar(0x12FF0000u, 0.0f);
    EXPECT_TRUE(Draws().empty());
    barrel.DrawHealthBar(0x12FF0000u, 2.0f);  // opacity limited to 1
    ASSERT_EQ(Draws().size(), 4u);
    const std::vector<SharedVertex> v = Written();
    ASSERT_EQ(v.size(), 16u);
    struct Rect {
        float left, right;  // the fan's x extent: right is one past the last column
        uint32_t colour;
    } expected[] = {
        {478, 522, 0xCCFF0000u},  // 44 pixels centred on 500
        {479, 521, 0xCC333333u},  // the inner frame
        {480, 496, 0xFFFF0000u},  // 40 % of the 40 pixels inside
        {496, 520, 0xFF333333u},  // the rest in the dark colour, not black
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Each rectangle has four vertices; the first holds its left edge and the third its right.
        EXPECT_EQ(v[i * 4].x, expected[i].left);
        EXPECT_EQ(v[i * 4 + 2].x, expected[i].right);
        EXPECT_EQ(v[i * 4].colour, expected[i].colour);
    }
    EXPECT_EQ(v[0].y, 291.0f);  // 9 pixels high, the lower edge at 300
    EXPECT_EQ(v[1].y, 299.0f);

    // Clearing the trace restarts the count of draws only; the vertices already written stay and
    // add up.
    nd.backend->trace.clear();
    barrel.hitPoints = 100.0f;
    barrel.DrawHealthBar(0xFF00FF00u, 0.5f);
    EXPECT_EQ(Draws().size(), 3u);  // full: no dark part

    // Half seen, a quarter left: the lost part keeps the dark colour at the bar's own opacity.
    nd.backend->trace.clear();
    barrel.hitPoints = 25.0f;
    barrel.DrawHealthBar(0xFF00FF00u, 0.5f);
    ASSERT_EQ(Draws().size(), 4u);
    const std::vector<SharedVertex> half = Written();
    // Vertices of all three bars are present: four rectangles, then three for the full bar, then
    // four again. The last four vertices are therefore the lost part of the third bar.
    ASSERT_EQ(half.size(), 16u + 12u + 16u);
    const SharedVertex* lost = &half[half.size() - 4];
    EXPECT_EQ(lost[0].x, 490.0f);  // after the 10 pixels of life
    // Half opacity is 0.5 * 255 = 127.5, cut down to 127, or 0x7F.
    EXPECT_EQ(lost[0].colour, 0x7F333333u);
}

}  // namespace
