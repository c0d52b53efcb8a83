// The actor's spell book and casting, the price of a cast, potions, and what it does with gold,
// demon items, books and scrolls, on spells of the test magic kind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "items/item_types.h"
#include "items/magic_item.h"
#include "items/magic_item_stacks.h"
#include "items/weapon.h"
#include "level/nav_route_fixture.h"
#include "magic/skills/skill.h"
#include "support/chunk_tree.h"
#include "support/game_world.h"

namespace {

using game_world::GameWorld;
using game_world::TestKind;
using game_world::TestSpell;
using game_world::WorldActor;

// A spell of the test kind with the four-letter code, of the form given.
std::unique_ptr<Spell> CodedSpell(const char* code, uint8_t form, TestKind** kind = nullptr) {
    // The spell's test kind comes back through kind, so a caller can set its answer and read its
    // calls after the spell has been handed to an actor.
    auto spell = TestSpell(0, 0.0f, kind);
    // Exactly four bytes are copied and no terminator, so a code must have at least four
    // characters; short names are padded, as in "IMP_".
    std::memcpy(spell->spellCode, code, 4);
    spell->form = form;
    return spell;
}

// A book, scroll or demon item carrying a spell of the code; owned by the caller until an actor takes it.
MagicItem* MagicItemOf(uint32_t kindBit, const char* code, TestKind** kind = nullptr) {
    auto* item = new MagicItem;
    item->typeMask = kItemMagic | kindBit;
    // Only the scroll bit gives the scroll form. A book or demon item gets kSpellForm, so a test
    // of a demon item sets the demon form itself.
    item->spell = CodedSpell(code, kindBit == MagicItem::kScrollBit ? kScrollForm : kSpellForm, kind).release();
    // The spell points back at its item. Once a book has taught its spell, this link is expected
    // to be null.
    item->spell->ownerItem = item;
    return item;
}

// Gives each test a hero-side actor at the origin with the rest of the game world around it. The
// tests hand it spells and items as raw pointers, and keep those pointers to check that the very
// same objects come back.
class ActorSpellsTest : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        actor = Add("caster", {0.0f, 0.0f, 0.0f}, kSideHero);
    }
    WorldActor* actor = nullptr;
};

TEST_F(ActorSpellsTest, TheSpellBookSelectsFindsAndRemembersTheLastSpell) {
    Spell* fire = CodedSpell("FIRE", kSpellForm).release();
    Spell* heal = CodedSpell("HEAL", kSpellForm).release();
    Spell* imp = CodedSpell("IMP_", kDemonForm).release();
    // A level other than 0 tells a found spell from an unknown id, for which SpellLevel answers 0.
    fire->level = 3;
    actor->AddSpell(fire);
    EXPECT_EQ(actor->activeSpell, fire) << "the first spell is selected";
    actor->AddSpell(heal);
    EXPECT_EQ(actor->activeSpell, fire);
    EXPECT_FALSE(actor->HasDemonSpell());
    actor->AddSpell(imp);
    EXPECT_TRUE(actor->HasDemonSpell());

    const uint32_t healId = SpellCodeValue(*heal), impId = SpellCodeValue(*imp);
    EXPECT_EQ(actor->FindSpell(kSpellForm, healId), heal);
    EXPECT_EQ(actor->FindSpell(kDemonForm, healId), nullptr);
    EXPECT_EQ(actor->FindSpell(kScrollForm, healId), nullptr) << "scrolls come from the stacks";
    EXPECT_EQ(actor->SpellLevel(SpellCodeValue(*fire)), 3);
    EXPECT_EQ(actor->SpellLevel(12345), 0);
    // The id is in the book, but both form and id must match, so form 0 selects nothing.
    EXPECT_FALSE(actor->SelectSpellBy(0, static_cast<int32_t>(healId)));
    ASSERT_TRUE(actor->SelectSpellBy(kSpellForm, static_cast<int32_t>(healId)));
    EXPECT_EQ(actor->lastSpellId, static_cast<int32_t>(healId));
    // The demon becomes active while lastSpellId stays on the healing spell, which is what the
    // payment below goes back to.
    ASSERT_TRUE(actor->SelectSpellBy(kDemonForm, static_cast<int32_t>(impId)));
    EXPECT_EQ(actor->activeSpell, imp);
    EXPECT_EQ(actor->lastSpellId, static_cast<int32_t>(healId)) << "only kind-1 spells are remembered";

    // The demon call is paid in belief and gives the last kind-1 spell back.
    imp->requireBelief = LevelScaledValue::Constant(10.0f);
    // 25 belief less the price of 10 leaves 15.
    actor->belief = 25.0f;
    actor->PaySpellCost(imp);
    EXPECT_EQ(actor->activeSpell, heal);
    EXPECT_FLOAT_EQ(actor->belief, 15.0f);
    actor->belief = 4.0f;
    // 4 less 10 would be -6, so the result shows the floor at 0. The demon is no longer the active
    // spell here, and its price is taken all the same.
    actor->PaySpellCost(imp);
    EXPECT_FLOAT_EQ(actor->belief, 0.0f) << "belief stops at 0";
}

TEST_F(ActorSpellsTest, MagicOfTheWieldedWeaponCostsNothing) {
    // The weapon lives on the stack while the actor keeps a plain pointer to it, so the pointer
    // has to be cleared before the test ends.
    Weapon staff;
    staff.magic = CodedSpell("STAF", kSpellForm);
    staff.magic->requireMana = LevelScaledValue::Constant(12.0f);
    Spell* own = CodedSpell("FIRE", kSpellForm).release();
    // Both spells have the same price, so only where the spell comes from can make the difference:
    // 50 mana stays 50 for the staff and becomes 38 for the actor's own spell.
    own->requireMana = LevelScaledValue::Constant(12.0f);
    actor->AddSpell(own);
    actor->wieldedWeapon = &staff;
    actor->mana = 50.0f;
    actor->PaySpellCost(staff.magic.get());
    EXPECT_FLOAT_EQ(actor->mana, 50.0f);
    actor->PaySpellCost(own);
    EXPECT_FLOAT_EQ(actor->mana, 38.0f);
    actor->wieldedWeapon = nullptr;
}

TEST_F(ActorSpellsTest, ACastWhileAttackingWaitsUntilTheAttackEnds) {
    TestKind* kind = nullptr;
    actor->AddSpell(CodedSpell("FIRE", kSpellForm, &kind).release());
    WorldActor* enemy = Add("enemy", {50.0f, 0.0f, 0.0f}, kSideBoss);
    const Vec3 point = {20.0f, 0.0f, 5.0f};
    actor->SetActionState(Actor::kActionAttacking);
    // The cast is refused for now, but its target and point are noted for ResumeCast; the spell's
    // kind must not be called yet.
    EXPECT_FALSE(actor->CastSelectedSpell(enemy, &point, nullptr, nullptr));
    EXPECT_TRUE(kind->calls.empty());
    EXPECT_EQ(actor->pendingCastFlags, 1 | 2 | 4);
    // The waiting target is kept by id, not by pointer.
    EXPECT_EQ(actor->pendingCastTargetId, enemy->id);

    actor->SetActionState(Actor::kActionIdle);
    // ResumeCast takes no arguments: what it casts at comes from the noted cast, and the kind must
    // receive the same enemy again.
    EXPECT_TRUE(actor->ResumeCast());
    EXPECT_EQ(kind->calls, (std::vector<std::string>{"cast"}));
    EXPECT_EQ(kind->castTarget, enemy);
    EXPECT_EQ(actor->pendingCastFlags, 0) << "the cast ran: nothing is pending";
    // The first resume cleared the flags, so a second one finds nothing to do and the spell is not
    // cast twice.
    EXPECT_FALSE(actor->ResumeCast());
}

// A cast waiting for its animation is dropped when another spell is chosen: a save made then holds
// no target for the old spell.
TEST_F(ActorSpellsTest, ChoosingAnotherSpellDropsThePendingCastOfTheOldOne) {
    TestKind* kind = nullptr;
    Spell* fire = CodedSpell("FIRE", kSpellForm, &kind).release();
    Spell* heal = CodedSpell("HEAL", kSpellForm).release();
    fire->fileName = "data\\magic\\fire.spell";
    heal->fileName = "data\\magic\\heal.spell";
    // With this answer the cast stays open until its animation gets to the magic, which leaves the
    // target in pendingTargetId.
    kind->answer = kCastAnimMagic;
    actor->AddSpell(fire);
    actor->AddSpell(heal);
    WorldActor* enemy = Add("enemy", {40.0f, 0.0f, 0.0f}, kSideBoss);
    ASSERT_TRUE(actor->CastSelectedSpell(enemy, nullptr, nullptr, nullptr));
    ASSERT_EQ(fire->pendingTargetId, enemy->id) << "the cast waits for its animation";

    actor->UseShortcutItem(kSpellForm, static_cast<int32_t>(SpellCodeValue(*heal)));
    ASSERT_EQ(actor->activeSpell, heal);
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    actor->SaveState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    const Chunk* book = saved->FindChildByTag("mags", saved->Count());
    ASSERT_NE(book, nullptr);
    // The old spell was added first, so it is the first child of the saved book.
    const Chunk* old = book->Child(0);
    ASSERT_NE(old, nullptr);
    // The file entry shows that this chunk really describes a spell; without this check, a missing
    // target could merely mean that the wrong chunk was read.
    ASSERT_NE(old->FindChildByTag("file", old->Count()), nullptr);
    EXPECT_EQ(old->FindChildByTag("rObj", old->Count()), nullptr) << "no pending target is saved";
    // -1 stands for no pending target.
    EXPECT_EQ(fire->pendingTargetId, -1);
}

// A scroll cast, and the book's spell of the same name chosen while the casting animation plays: the
// cast goes on, the scroll pays with itself and the manager's next step deletes it. Its spell, the
// one being cast, is then read by nothing: not by a later magic event of the animation, nor by a save.
TEST_F(ActorSpellsTest, AScrollSpellUsedUpDuringItsCastIsNotReadAfterItGoes) {
    // The book's spell and the scroll's share the code HEAL, so they have the same id but are two
    // objects. Anything that compares ids treats them as one spell, while a kept pointer can still
    // lead to the scroll's.
    Spell* book = CodedSpell("HEAL", kSpellForm).release();
    actor->AddSpell(book);
    TestKind* scrollKind = nullptr;
    MagicItem* scroll = MagicItemOf(MagicItem::kScrollBit, "HEAL", &scrollKind);
    scrollKind->answer = kCastAnimMagic;
    actor->StashItem(scroll);
    actor->SelectSpell(scroll->spell);
    const Vec3 point = {20.0f, 0.0f, 5.0f};
    ASSERT_TRUE(actor->CastSelectedSpell(nullptr, &point, nullptr, nullptr));
    ASSERT_EQ(actor->actionState, Actor::kActionCasting) << "the casting animation plays";

    // The active spell moves to the book's object, yet the id is unchanged, so the cast under way
    // is not dropped.
    actor->SelectSpell(book);
    EXPECT_EQ(actor->actionState, Actor::kActionCasting) << "the same spell chosen: the cast goes on";
    EXPECT_TRUE(actor->ContinueCast()) << "the animation's magic event";
    // The execute call lands on the scroll's kind: the cast goes on with the spell it began with,
    // not with the newly selected one.
    EXPECT_EQ(scrollKind->calls, (std::vector<std::string>{"cast", "execute"}));
    EXPECT_EQ(actor->carriedItems.count, 0) << "the scroll paid with itself";
    // This step deletes the used scroll, so the checks on its kind come before it and nothing
    // below touches the scroll.
    location.dynamicObjects->Update();

    EXPECT_FALSE(actor->ContinueCast()) << "a second magic event has no spell to go on with";
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    actor->SaveState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    EXPECT_EQ(saved->FindChildByTag("eMag", saved->Count()), nullptr) << "no spell being cast is saved";
    Chunk* active = saved->FindChildByTag("aMag", saved->Count());
    ASSERT_NE(ChunkInts(active, 1), nullptr);
    // The saved active spell is an id, here that of the book's spell, which is still there.
    EXPECT_EQ(*ChunkInts(active, 1), static_cast<int32_t>(SpellCodeValue(*book)));
}

// An actor walking (or running) up to its target to cast stops when another spell is chosen: the
// walk to cast the old spell has no spell to cast any more. One that walks under another order goes
// on walking.
TEST_F(ActorSpellsTest, ChoosingAnotherSpellStopsAnApproachToCastOnly) {
    // The two letters mark the ends of one row, far enough apart that a spell of range 50 can't
    // reach and the caster has to walk first.
    route_test::RouteMap m(location, {"c.........e"});
    struct Case {
        const char* what;
        uint8_t runWish;
        bool castApproach;  // else a follow order
        bool stops;
    };
    const Case cases[] = {
        {"walking up to cast", 0, true, true},
        {"running up to cast", 1, true, true},
        {"following", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty object list. From here on the test uses its own caster
        // and leaves the fixture's actor alone.
        location.dynamicObjects->Clear();
        WorldActor* caster = Add("caster", m.Centre('c'), kSideHero);
        WorldActor* enemy = Add("enemy", m.Centre('e'), kSideBoss);
        for (auto [one, quad] : {std::pair{caster, 'c'}, std::pair{enemy, 'e'}}) {
            one->EnsureWalker();
            one->PlaceAt(nullptr, m.A(quad), m.Centre(quad));
        }
        TestKind* kind = nullptr;
        auto fire = CodedSpell("FIRE", kSpellForm, &kind);
        fire->targetKind = kTargetEnemy;
        fire->range = 50.0f;
        Spell* heal = CodedSpell("HEAL", kSpellForm).release();
        caster->AddSpell(fire.release());
        caster->AddSpell(heal);
        // The wish to run is set before the order is given, since it decides whether the approach
        // is walked or run.
        caster->runWish = c.runWish;
        if (c.castApproach) {
            ASSERT_TRUE(caster->CastSelectedSpell(enemy, nullptr, nullptr, nullptr));
            ASSERT_EQ(caster->order.kind, Actor::kOrderCastAtActor);
        } else {
            // Following sets the same approaching and walking bits as going up to cast, so the
            // state alone can't tell the two apart; the kind of order has to.
            ASSERT_TRUE(caster->Follow(enemy, 30.0f, 0, 35));
        }
        const uint32_t walkBit = c.runWish ? Actor::kActionRunning : Actor::kActionWalking;
        // Masking with both bits and comparing with both fails if either is missing, and ignores
        // other bits of the state.
        ASSERT_EQ(caster->actionState & (Actor::kActionApproaching | walkBit), Actor::kActionApproaching | walkBit)
            << "it sets out";
        // The whole state is kept, so in the follow case a change of a single bit is noticed.
        const uint32_t before = caster->actionState;

        caster->SelectSpell(heal);
        EXPECT_EQ(caster->activeSpell, heal);
        // The approach never got as far as the cast, and choosing the other spell must not set it
        // off.
        EXPECT_TRUE(kind->calls.empty());
        if (c.stops) {
            EXPECT_EQ(caster->actionState, Actor::kActionIdle) << "it stops and stands";
        } else {
            EXPECT_EQ(caster->actionState, before) << "it goes on following";
        }
    }
}

TEST_F(ActorSpellsTest, PotionsNeedSomethingMissing) {
    struct Case {
        const char* what;
        float missing;
        bool dead;
        // UseHealthPotion answers 0 for an item that is no potion, 1 for a potion left unused and
        // 2 for one that was drunk.
        int32_t answer;
    };
    // The two living cases lie on either side of the limit: at 39.7 of 40 hit points the potion is
    // kept, at 39.5 it is drunk. The dead case also lacks 0.5, so only death explains its refusal.
    const Case cases[] = {
        {"0.3 missing: not used", 0.3f, false, 1},
        {"0.5 missing: used", 0.5f, false, 2},
        {"dead", 0.5f, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actor->SetActionState(c.dead ? Actor::kActionDead : Actor::kActionIdle);
        actor->maxHitPoints = 40.0f;
        actor->hitPoints = 40.0f - c.missing;
        // The potion is on the heap because drinking uses it up; the test deletes only one that
        // was refused.
        auto* potion = new Item;
        potion->typeMask = kItemMedKit;
        actor->StashItem(potion);
        EXPECT_EQ(actor->CountHealthPotions(), 1);
        EXPECT_EQ(actor->UseHealthPotion(potion), c.answer);
        if (c.answer == 2) {
            EXPECT_FLOAT_EQ(actor->hitPoints, 40.0f);
            EXPECT_EQ(actor->CountHealthPotions(), 0) << "the potion is used up";
        } else {
            EXPECT_FLOAT_EQ(actor->hitPoints, 40.0f - c.missing);
            // Taken out of the bag before it is deleted, so the actor holds no dangling pointer
            // and the next case again counts one potion.
            actor->RemoveItem(potion, true);
            delete potion;
        }
    }
    // The last case left the actor dead, which would by itself be a reason to refuse.
    actor->SetActionState(Actor::kActionIdle);
    Item bread;
    EXPECT_EQ(actor->UseHealthPotion(&bread), 0) << "no potion";
    // 30 of 40 hit points are missing, so only the lack of a potion can make the drink fail.
    actor->hitPoints = 10.0f;
    EXPECT_FALSE(actor->DrinkHealthPotion()) << "none carried";
}

TEST_F(ActorSpellsTest, GoldIsAddedWholeAndTheDeadTakeNothing) {
    auto* coins = new Item;
    coins->typeMask = kItemGold;
    // The fraction is dropped, not rounded: 100 + 12 = 112, where rounding would give 113.
    coins->valueRange.low = 12.7f;
    actor->gold = 100;
    ASSERT_TRUE(actor->ConsumeOnPickup(coins));
    EXPECT_EQ(actor->gold, 112);

    // A refused pickup leaves the item with its owner, so this one can live on the stack.
    Item moreCoins;
    moreCoins.typeMask = kItemGold;
    moreCoins.valueRange.low = 5.0f;
    auto* potion = new Item;
    potion->typeMask = kItemMedKit;
    actor->StashItem(potion);
    // Nearly all health is missing, so the potion is refused because the actor is dead and not
    // because it is unhurt.
    actor->hitPoints = 1.0f;
    actor->SetActionState(Actor::kActionDead);
    EXPECT_FALSE(actor->ConsumeOnPickup(&moreCoins));
    EXPECT_FALSE(actor->UseItem(potion));
    EXPECT_EQ(actor->gold, 112);
    EXPECT_EQ(actor->CountHealthPotions(), 1);
}

// An amount no purse holds (a definition's or a save's largest value) fills the purse to its top.
TEST_F(ActorSpellsTest, GoldPastWhatThePurseHoldsFillsIt) {
    auto* hoard = new Item;
    hoard->typeMask = kItemGold;
    // This is 2^31, one more than INT32_MAX and exact as a float. Converting it straight to a
    // 32-bit integer would be undefined, so the amount has to be limited before it is added to the
    // 100.
    hoard->valueRange.low = 2147483648.0f;
    actor->gold = 100;
    ASSERT_TRUE(actor->ConsumeOnPickup(hoard));
    EXPECT_EQ(actor->gold, INT32_MAX);
}

TEST_F(ActorSpellsTest, ABookTeachesOrRaisesASpellWithEnoughKnowledge) {
    Spell* known = CodedSpell("FIRE", kSpellForm).release();
    known->level = 3;
    actor->AddSpell(known);
    MagicItem* book = MagicItemOf(MagicItem::kBookBit, "FIRE");
    book->spell->requireKnow.base = 5.0f;
    book->spell->requireKnow.step = 5.0f;
    // The known spell has level 3 and the book would raise it to 4, so the knowledge for level 4
    // counts, not that for the level already reached.
    const int needed = book->spell->requireKnow.FloorAt(4);
    // If levels 3 and 4 needed the same knowledge, the test could not show which of them is
    // checked.
    ASSERT_GT(needed, book->spell->requireKnow.FloorAt(3));
    actor->StashItem(book);
    // One point short is refused and the exact amount is enough, so the limit itself is included.
    actor->attributes[kKnowledge] = static_cast<int16_t>(needed - 1);
    EXPECT_FALSE(actor->UseItem(book)) << "level 4 needs more knowledge";
    EXPECT_EQ(known->level, 3);
    actor->attributes[kKnowledge] = static_cast<int16_t>(needed);
    EXPECT_TRUE(actor->UseItem(book));
    EXPECT_EQ(known->level, 4);
    EXPECT_EQ(actor->carriedItems.count, 0) << "the book is used up";
    // The known spell was raised in place; no second entry was added.
    EXPECT_EQ(actor->spellBook.count, 1);

    MagicItem* newBook = MagicItemOf(MagicItem::kBookBit, "HEAL");
    actor->StashItem(newBook);
    // Fetched before the book is used, since using it up may leave no book to ask.
    Spell* taught = newBook->spell;
    EXPECT_TRUE(actor->UseItem(newBook));
    // The book of spells holds the item's own spell object, not a copy.
    EXPECT_EQ(actor->FindSameSpell(taught), taught);
    EXPECT_EQ(taught->ownerItem, nullptr) << "the spell now belongs to the book of spells";
}

TEST_F(ActorSpellsTest, ADemonItemBecomesADemonSpellAtOnce) {
    MagicItem* demon = MagicItemOf(MagicItem::kDemonBit, "IMP_");
    // MagicItemOf gave it the plain spell form, but the actor looks demons up by kDemonForm.
    demon->spell->form = kDemonForm;
    Spell* spell = demon->spell;
    // Taking the item is enough to turn it into a spell: it needs no UseItem and never stays in
    // the bag.
    EXPECT_TRUE(actor->TakeItem(demon, false));
    EXPECT_TRUE(actor->HasDemonSpell());
    EXPECT_EQ(actor->FindSpell(kDemonForm, SpellCodeValue(*spell)), spell);
    EXPECT_EQ(actor->carriedItems.count, 0);
    EXPECT_EQ(actor->played.back(), "new-demon");
    EXPECT_EQ(actor->actionState, 0x80000u);
}

TEST_F(ActorSpellsTest, ScrollsStackAndTheActiveSpellFollowsTheStack) {
    Spell* book = CodedSpell("HEAL", kSpellForm).release();
    actor->AddSpell(book);
    TestKind* firstKind = nullptr;
    MagicItem* first = MagicItemOf(MagicItem::kScrollBit, "HEAL", &firstKind);
    MagicItem* second = MagicItemOf(MagicItem::kScrollBit, "HEAL");
    MagicItem* other = MagicItemOf(MagicItem::kScrollBit, "FIRE");
    for (MagicItem* scroll : {first, second, other}) actor->StashItem(scroll);
    std::vector<Spell*> spells;
    actor->CollectScrollSpells(spells, false);
    // Three scrolls make two stacks. Each stack is represented by one spell, and for the two HEAL
    // scrolls that is the first one's.
    EXPECT_EQ(spells, (std::vector<Spell*>{other->spell, first->spell})) << "the last stack first";
    EXPECT_EQ(actor->FindStackSpell(SpellCodeValue(*book)), first->spell);

    // A failed cast leaves the scroll in the bag as the active spell.
    firstKind->answer = kCastRefused;
    // UseItem answers true although the cast is refused: the scroll was selected, and a scroll is
    // only paid with when the cast goes through.
    EXPECT_TRUE(actor->UseItem(first));
    EXPECT_EQ(actor->activeSpell, first->spell);
    EXPECT_EQ(actor->carriedItems.count, 3);

    // Removal moves the active spell on to another with the same id, so the scroll must leave the
    // bag before it is deleted; otherwise activeSpell would point into freed memory.
    actor->RemoveItem(first, true);
    EXPECT_EQ(actor->activeSpell, second->spell) << "the next scroll of the stack";
    delete first;
    actor->RemoveItem(second, true);
    EXPECT_EQ(actor->activeSpell, book) << "then the spell book's spell of that id";
    delete second;

    // Paying with a scroll uses it up.
    actor->SelectSpell(other->spell);
    actor->PaySpellCost(other->spell);
    EXPECT_EQ(actor->carriedItems.count, 0);
    // The stacks are built anew from the bag, which is now empty, so no spell may be left in them.
    actor->RebuildMagicStacks();
    spells.clear();
    actor->CollectScrollSpells(spells, false);
    EXPECT_TRUE(spells.empty());
}

// The magic book lists the spell book and then the carried scrolls the actor may read; a shortcut
// key selects its magic from either.
TEST_F(ActorSpellsTest, TheBookListsScrollsItCanReadAndShortcutsSelectTheirMagic) {
    Spell* heal = CodedSpell("HEAL", kSpellForm).release();
    actor->AddSpell(heal);
    MagicItem* readable = MagicItemOf(MagicItem::kScrollBit, "FIRE");
    MagicItem* tooHard = MagicItemOf(MagicItem::kScrollBit, "ICE_");
    // A demand far above the actor's knowledge keeps this scroll off the list, though it is
    // carried like the other.
    tooHard->spell->scrollKnowledge = 500;
    actor->StashItem(readable);
    actor->StashItem(tooHard);
    std::vector<Spell*> magics;
    actor->CollectMagicSpells(magics);
    EXPECT_EQ(magics, (std::vector<Spell*>{heal, readable->spell}));

    actor->UseShortcutItem(kScrollForm, static_cast<int32_t>(SpellCodeValue(*readable->spell)));
    EXPECT_EQ(actor->activeSpell, readable->spell);
    actor->UseShortcutItem(kSpellForm, static_cast<int32_t>(SpellCodeValue(*heal)));
    EXPECT_EQ(actor->activeSpell, heal);
    // The id is known, but not under the demon form, so the selection stays as it was.
    actor->UseShortcutItem(kDemonForm, static_cast<int32_t>(SpellCodeValue(*heal)));
    EXPECT_EQ(actor->activeSpell, heal) << "a magic the actor lacks changes nothing";
}

TEST_F(ActorSpellsTest, ActiveSkillsTakeTheSlotOfTheirGroup) {
    // The skills live on the stack and the slots hold plain pointers to them, so the slots still
    // in use are emptied by the end of the test.
    Skill attack, block, other, passive;
    attack.group = kSkillGroupOffensive;
    attack.flags = 0x20;
    other.group = kSkillGroupOffensive;
    block.group = kSkillGroupDefensive;
    block.flags = 0x100;
    passive.group = kSkillGroupOther;
    passive.flags = Skill::kPassive;
    actor->ActivateSkill(&attack);
    actor->ActivateSkill(&block);
    actor->ActivateSkill(&passive);
    // The slot follows from the group: offensive skills take slot 0, others slot 1 and defensive
    // ones slot 2.
    EXPECT_EQ(actor->activeSkills[0], &attack);
    EXPECT_EQ(actor->activeSkills[1], nullptr) << "a passive skill takes no slot";
    EXPECT_EQ(actor->activeSkills[2], &block);
    // The search goes by a flag bit and not by slot: 0x100 is set only on the defensive skill, and
    // 0x8 on neither active one.
    EXPECT_EQ(actor->FindActiveSkill(0x100), &block);
    EXPECT_EQ(actor->FindActiveSkill(0x8), nullptr);
    actor->ActivateSkill(&other);
    EXPECT_EQ(actor->activeSkills[0], &other) << "the slot's skill is replaced";
    actor->DeactivateSkillSlot(2);
    EXPECT_EQ(actor->activeSkills[2], nullptr);
    actor->DeactivateSkillSlot(0);
}

TEST_F(ActorSpellsTest, AnOutOfRangeCastWithNowhereToWalkLeavesTheActorIdle) {
    TestKind* kind = nullptr;
    auto spell = CodedSpell("FIRE", kSpellForm, &kind);
    spell->targetKind = kTargetEnemy;
    spell->range = 50.0f;
    actor->AddSpell(spell.release());
    // The enemy stands 300 away and the range is 50, so the cast needs an approach first, and here
    // no walk can start.
    WorldActor* enemy = Add("enemy", {300.0f, 0.0f, 0.0f}, kSideBoss);
    actor->played.clear();
    EXPECT_TRUE(actor->CastSelectedSpell(enemy, nullptr, nullptr, nullptr)) << "the cast was taken on";
    EXPECT_TRUE(kind->calls.empty());
    // True only means that the cast was accepted. No approach order may be left behind, or the
    // actor would wait on a walk that never began.
    EXPECT_EQ(actor->order.kind, 0) << "no walk started: no approach order";
    EXPECT_EQ(actor->actionState, Actor::kActionIdle);

    actor->SetActionState(Actor::kActionDead);
    // The same call on a dead actor is turned down at once.
    EXPECT_FALSE(actor->CastSelectedSpell(enemy, nullptr, nullptr, nullptr));
}

}  // namespace
