/*
 * Takes a spell through a whole cast in a small staged world: the target check, the cost, the
 * effect's answer, the pending state while an animation plays, and the saving of that state. The
 * fixture places a hero, an enemy and a friend, and TestSpell builds a spell around a TestKind
 * whose answer the tests set and whose calls they read back. Cast refuses, finishes at once, or
 * leaves target, point or path pending on the spell until ContinueCast takes them up. The later
 * tests write the pending state into a chunk tree and restore it or look at its tags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/chunk_reader.h"
#include "items/weapon.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/game_world.h"

namespace {

using game_world::GameWorld;
using game_world::TestKind;
using game_world::TestSpell;
using game_world::WorldActor;

// The two sides are hostile to each other: for the hero, kTargetEnemy accepts an actor of the boss
// side and kTargetFriend refuses it.
const uint32_t kEnemySide = kSideBoss, kHeroSide = kSideHero;

// The actors stand 100 and 300 from the hero, so a range of 250 reaches the enemy and not the
// friend. The pointers are good only until a navigation grid is laid, which drops these actors; a
// test that places quads adds its own caster afterwards.
class SpellCastTest : public GameWorld {
protected:
    void SetUp() override {
        // The base class sets up the world that Add puts the actors into, so it has to run first.
        GameWorld::SetUp();
        hero = Add("hero", {0.0f, 0.0f, 0.0f}, kHeroSide);
        enemy = Add("enemy", {100.0f, 0.0f, 0.0f}, kEnemySide);
        friendly = Add("friend", {0.0f, 0.0f, 300.0f}, kHeroSide);
    }
    WorldActor *hero = nullptr, *enemy = nullptr, *friendly = nullptr;
};

TEST_F(SpellCastTest, TargetKinds) {
    Item item;
    SpellPath path;
    NavQuad quad;
    path.Append(&quad);
    // One point lies inside the range of 250 used by most rows and one outside it, so the too-far
    // flag shows which of the two was measured.
    const Vec3 near = {50.0f, 0.0f, 0.0f}, far = {500.0f, 0.0f, 0.0f};
    enum Target { kNone, kEnemy, kFriend, kItem };
    const struct {
        uint8_t kind;
        float range;
        Target target;
        // A path point needs the second point: near with far gives far, near alone is refused.
        // Enemy or point falls back on the first point when the second is null.
        const Vec3 *point1, *point2;
        // Distance does not refuse a target. The enemy 100 away is accepted against a range of 50,
        // and only tooFar is raised, leaving it to the caller what to do about it.
        bool withPath, accepted, tooFar;
        // A point kind drops the object it was offered: the path point row passes the enemy and
        // expects null back.
        Target outTarget;
        const Vec3* outPoint;  // none: the caster's place stays
    } cases[] = {
        {kTargetEnemy, 250.0f, kEnemy, nullptr, nullptr, false, true, false, kEnemy, nullptr},
        {kTargetEnemy, 50.0f, kEnemy, nullptr, nullptr, false, true, true, kEnemy, nullptr},
        {kTargetEnemy, 0.0f, kEnemy, nullptr, nullptr, false, true, false, kEnemy, nullptr},  // range 0: never too far
        {kTargetEnemy, 250.0f, kFriend, nullptr, nullptr, false, false, false, kNone, nullptr},
        {kTargetEnemy, 250.0f, kNone, &near, &near, false, false, false, kNone, nullptr},
        {kTargetFriend, 250.0f, kFriend, nullptr, nullptr, false, true, true, kFriend, nullptr},
        {kTargetFriend, 250.0f, kItem, nullptr, nullptr, false, false, false, kNone, nullptr},
        {kTargetItem, 250.0f, kItem, nullptr, nullptr, false, true, false, kItem, nullptr},
        {kTargetItem, 250.0f, kEnemy, nullptr, nullptr, false, false, false, kNone, nullptr},
        {kTargetPathPoint, 250.0f, kEnemy, &near, &far, false, true, true, kNone, &far},
        {kTargetPathPoint, 250.0f, kNone, &near, nullptr, false, false, false, kNone, nullptr},
        {kTargetPath, 250.0f, kNone, nullptr, nullptr, true, true, false, kNone, nullptr},
        {kTargetPath, 250.0f, kNone, nullptr, nullptr, false, false, false, kNone, nullptr},
        // Enemy or point: a hostile target is aimed at; a friend gives way to the second point.
        {kTargetEnemyOrPoint, 250.0f, kFriend, &near, &far, false, true, false, kNone, &far},
        {kTargetEnemyOrPoint, 250.0f, kNone, &near, nullptr, false, true, false, kNone, &near},
        {kTargetEnemyOrPoint, 250.0f, kFriend, nullptr, nullptr, false, false, false, kNone, nullptr},
        // Kind 0 tests nothing and changes nothing, at any distance.
        {0, 10.0f, kFriend, nullptr, &far, true, true, false, kFriend, nullptr},
    };
    // The casts to GameObject* give the branches of the conditional one common type, which the
    // differing pointer types would not have by themselves.
    auto object = [&](Target t) -> GameObject* {
        return t == kEnemy ? static_cast<GameObject*>(enemy) : t == kFriend ? static_cast<GameObject*>(friendly) : t == kItem ? static_cast<GameObject*>(&item) : nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " range " << c.range << " target " << c.target);
        auto spell = TestSpell(c.kind, c.range, nullptr);
        // The out values start as the caster's place and the offered objects. A row can then tell
        // a value that CheckTarget replaced from one it left alone, as in the kind 0 row, where
        // the friend must still be there afterwards.
        Vec3 point = hero->position;
        GameObject* outTarget = object(c.target);
        const SpellPath* outPath = c.withPath ? &path : nullptr;
        bool tooFar = false;
        EXPECT_EQ(spell->CheckTarget(hero, object(c.target), c.point1, c.point2, c.withPath ? &path : nullptr, point,
                                     outTarget, outPath, 0, &tooFar),
                  c.accepted);
        // The out values are compared for accepted targets only; the table says nothing about what
        // a refusal leaves in them.
        if (!c.accepted) continue;
        EXPECT_EQ(tooFar, c.tooFar);
        EXPECT_EQ(outTarget, object(c.outTarget));
        const Vec3 expected = c.outPoint ? *c.outPoint : hero->position;
        EXPECT_EQ(point.x, expected.x);
        EXPECT_EQ(point.z, expected.z);
    }
}

// A friend is an attackable actor of the caster's own group, not merely one it does not fight.
TEST_F(SpellCastTest, AFriendIsAnAttackableActorOfTheCastersGroup) {
    WorldActor* neutral = Add("neutral", {0.0f, 0.0f, 50.0f}, kSideNpc);
    WorldActor* untouchable = Add("untouchable", {0.0f, 0.0f, 60.0f}, kHeroSide);
    // Clearing the bit leaves the actor on the hero's side but no longer attackable, so belonging
    // to the group is shown not to be enough.
    untouchable->kindMask &= ~kKindToDestroyBit;
    // This actor's side differs from the enemy's, and yet the enemy may aim a friend spell at it:
    // the group is wider than a single side.
    WorldActor* otherEnemy = Add("other enemy", {100.0f, 0.0f, 50.0f}, kSideEnemy0);
    const struct {
        WorldActor *caster, *target;
        bool accepted;
    } cases[] = {
        {hero, friendly, true}, {hero, neutral, false},  {hero, untouchable, false},
        {hero, enemy, false},   {enemy, otherEnemy, true}, {enemy, hero, false},
    };
    // A range of 0 switches the distance test off, so the rows depend on the relation of the two
    // actors alone.
    auto spell = TestSpell(kTargetFriend, 0.0f, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caster->RawName() << " on " << c.target->RawName());
        Vec3 point = c.caster->position;
        GameObject* outTarget = nullptr;
        const SpellPath* outPath = nullptr;
        // The last argument may be null when the caller has no use for the too-far answer.
        EXPECT_EQ(spell->CheckTarget(c.caster, c.target, nullptr, nullptr, nullptr, point, outTarget, outPath, 0, nullptr),
                  c.accepted);
    }
}

TEST_F(SpellCastTest, AHostileTargetIsAimedAtAndMeasuredToItsHitPoint) {
    auto spell = TestSpell(kTargetEnemyOrPoint, 80.0f, nullptr);
    Vec3 point = hero->position;
    GameObject* outTarget = nullptr;
    const SpellPath* outPath = nullptr;
    bool tooFar = false;
    // This point lies away from the enemy and must lose to it. Were it taken, point.x would be 0
    // instead of about 100, and the distance of 40 would be within the range of 80.
    const Vec3 elsewhere = {0.0f, 0.0f, -40.0f};
    ASSERT_TRUE(spell->CheckTarget(hero, enemy, &elsewhere, nullptr, nullptr, point, outTarget, outPath, 0, &tooFar));
    EXPECT_EQ(outTarget, enemy);
    // The tolerance is there because the spell aims at the hit point, which need not be exactly
    // the enemy's position.
    EXPECT_NEAR(point.x, 100.0f, 1.0f);
    EXPECT_TRUE(tooFar);
}

// The range is the caster's distance to the target with both radii off: a large enemy whose edge
// is within range is cast at from where the caster stands, a small one as far away is too far.
TEST_F(SpellCastTest, TheRangeReachesToTheTargetsEdge) {
    const struct {
        float radius;
        bool tooFar;
    } cases[] = {{30.0f, false}, {5.0f, true}};  // 100 apart, less 12 and the radius, against 70
    hero->SetRadius(12.0f);
    hero->EnsureWalker();
    // A radius of 30 leaves 100 - 12 - 30 = 58, within 70; a radius of 5 leaves 83, beyond it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        enemy->SetRadius(c.radius);
        enemy->EnsureWalker();
        // Makes sure the new radius has really taken effect, as the row would otherwise measure
        // the wrong edge.
        ASSERT_FLOAT_EQ(enemy->GetRadius(), c.radius);
        auto spell = TestSpell(kTargetEnemy, 70.0f, nullptr);
        Vec3 point = hero->position;
        GameObject* outTarget = nullptr;
        const SpellPath* outPath = nullptr;
        // Starts as the opposite of the expected answer, so a check that never writes the flag
        // fails in both rows.
        bool tooFar = !c.tooFar;
        ASSERT_TRUE(spell->CheckTarget(hero, enemy, nullptr, nullptr, nullptr, point, outTarget, outPath, 0, &tooFar));
        EXPECT_EQ(tooFar, c.tooFar);
    }
}

// An attackable object that is not an actor is a foe by its sides as actors are: a destructible of
// the caster's party gives way to the point, one of an enemy side is aimed at.
TEST_F(SpellCastTest, ADestructibleIsAFoeByItsSides) {
    // Passed as the second point, which is the one used when the object offered is not a foe.
    const Vec3 ground = {0.0f, 0.0f, -40.0f};
    for (const uint32_t side : {kHeroSide, kEnemySide}) {
        SCOPED_TRACE(side);
        DestructibleObject crate;
        crate.position = {60.0f, 0.0f, 0.0f};
        crate.SetSide(side);
        auto spell = TestSpell(kTargetEnemyOrPoint, 250.0f, nullptr);
        Vec3 point = hero->position;
        GameObject* outTarget = nullptr;
        const SpellPath* outPath = nullptr;
        ASSERT_TRUE(spell->CheckTarget(hero, &crate, nullptr, &ground, nullptr, point, outTarget, outPath, 0, nullptr));
        // The hero's own crate yields the ground at z -40; the enemy's crate yields its own place
        // at x 60.
        const Vec3 expected = side == kHeroSide ? ground : crate.position;
        EXPECT_EQ(point.x, expected.x);
        EXPECT_EQ(point.z, expected.z);
        EXPECT_EQ(outTarget, nullptr) << "no actor to aim at";
    }
}

TEST_F(SpellCastTest, AnUnaffordableCostRefusesAndTellsWhy) {
    // Kind 0 tests no target, so the cost is the only thing that can refuse this cast.
    auto spell = TestSpell(0, 0.0f, nullptr);
    spell->requireMana = LevelScaledValue::Constant(500.0f);
    EXPECT_FALSE(spell->Cast(hero, nullptr, nullptr, nullptr, nullptr, 3));
    EXPECT_EQ(lastCastFailure, kCastNoMana);
    // The level asked for is stored even when the cast is refused.
    EXPECT_EQ(spell->castLevel, 3);
    // A spell that was given no effect refuses as well, even at no cost.
    Spell withoutKind;
    EXPECT_FALSE(withoutKind.Cast(hero, nullptr, nullptr, nullptr, nullptr, 0));
}

// The effect's answer decides: refused, done at once (effects and cost), or pending with the
// casting animation named by the answer.
TEST_F(SpellCastTest, ResultFlags) {
    const struct {
        uint8_t answer;
        bool accepted;
        const char* animation;  // none: no animation
        // The cost is 10. A cast done at once pays it inside Cast, leaving 90, while a pending one
        // still shows 100 here and pays in ContinueCast.
        float manaAfter;
    } cases[] = {
        {kCastRefused, false, nullptr, 100.0f},
        {kCastDone, true, nullptr, 90.0f},
        {kCastAnimMagic, true, "magic", 100.0f},
        {kCastAnimFire, true, "magic_fire", 100.0f},
        {kCastAnimGround, true, "magic_ground", 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // TestSpell points this at the effect it puts into the spell, which lets the test choose
        // the answer and inspect the calls.
        TestKind* kind = nullptr;
        auto spell = TestSpell(kTargetEnemy, 0.0f, &kind);
        spell->requireMana = LevelScaledValue::Constant(10.0f);
        kind->answer = c.answer;
        // The rows share one hero, so mana, played animations and action state are put back before
        // each cast; an animated row leaves the state at 0x40000.
        hero->mana = 100.0f;
        hero->played.clear();
        hero->SetActionState(1);
        EXPECT_EQ(spell->Cast(hero, enemy, nullptr, nullptr, nullptr, 0), c.accepted);
        EXPECT_EQ(hero->mana, c.manaAfter);
        if (c.animation) {
            EXPECT_EQ(hero->played, std::vector<std::string>{c.animation});
            EXPECT_EQ(hero->actionState, 0x40000u);
            // The target is kept by id and not by pointer, so an object that disappears during the
            // animation can be noticed when the cast goes on.
            EXPECT_EQ(spell->pendingTargetId, enemy->id);
            EXPECT_EQ(hero->playSpeed, hero->SpellSpeedFactor());
            // The animation's event lets the kind act and charges the cost.
            EXPECT_TRUE(spell->ContinueCast(hero));
            // ContinueCast has turned the stored id back into the object before calling the kind.
            EXPECT_EQ(kind->executeTarget, enemy);
            EXPECT_EQ(hero->mana, 90.0f);
        } else {
            EXPECT_TRUE(hero->played.empty());
        }
        // Holds for every row: either nothing became pending or ContinueCast has cleared it.
        EXPECT_EQ(spell->pendingTargetId, -1);
    }
}

TEST_F(SpellCastTest, AMissingCastingAnimationPlaysIdleAndActsAtOnce) {
    TestKind* kind = nullptr;
    auto spell = TestSpell(0, 0.0f, &kind);
    kind->answer = kCastAnimFire;
    // Names the animations this actor cannot play; an attempt is still recorded, marked as
    // missing.
    hero->missing = {"magic_fire"};
    EXPECT_TRUE(spell->Cast(hero, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(hero->played, (std::vector<std::string>{"magic_fire (missing)", "idle"}));
    // No event of a missing animation would ever arrive to continue the cast, so Cast runs the
    // execute step itself and the test never calls ContinueCast.
    EXPECT_EQ(kind->calls, (std::vector<std::string>{"cast", "execute"}));
}

TEST_F(SpellCastTest, AWeaponCastWhileAttackingActsAtOnceAndCostsNothing) {
    auto* weapon = new Weapon;
    TestKind* kind = nullptr;
    weapon->magic = TestSpell(0, 0.0f, &kind);
    weapon->magic->requireMana = LevelScaledValue::Constant(10.0f);
    kind->answer = kCastAnimFire;
    hero->AddNaturalWeapon(weapon);
    hero->wieldedWeapon = weapon;
    // With the spell's own weapon wielded, this state stands for an attack in progress. The spell
    // acts within that attack and starts no casting animation of its own.
    hero->SetActionState(0x8);
    EXPECT_TRUE(weapon->magic->Cast(hero, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(hero->played.empty());
    EXPECT_EQ(kind->calls, (std::vector<std::string>{"cast", "execute"}));
    // The spell asks for 10 mana, but nothing is taken on this way of casting.
    EXPECT_EQ(hero->mana, 100.0f);
}

TEST_F(SpellCastTest, APendingCastWhoseTargetIsGoneCancels) {
    TestKind* kind = nullptr;
    auto spell = TestSpell(kTargetEnemy, 0.0f, &kind);
    kind->answer = kCastAnimMagic;
    ASSERT_TRUE(spell->Cast(hero, enemy, nullptr, nullptr, nullptr, 0));
    spell->pendingTargetId = 12345;  // as a save restores it after the object went
    EXPECT_FALSE(spell->ContinueCast(hero));
    EXPECT_EQ(spell->pendingTargetId, -1);
    // The kind saw the cast but no execute: a target that cannot be found ends the cast before the
    // effect acts.
    EXPECT_EQ(kind->calls, std::vector<std::string>{"cast"});
}

// Lists the chunk tags in the order they were written, so a test can check both which chunks a
// save holds and their order. The const_cast is needed because ChunkReader takes a mutable chunk;
// the list is only read here.
std::vector<std::string> Tags(const Chunk* list) {
    std::vector<std::string> tags;
    for (ChunkReader reader(const_cast<Chunk*>(list)); !reader.AtEnd(); reader.Next()) {
        char text[5] = {};
        // The first character sits in the lowest byte: for "rPos", 'r' is bits 0 to 7. The fifth
        // byte of text stays 0 as terminator, and a shorter tag such as "lvl" ends at its own zero
        // byte.
        for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(reader.tag >> (8 * i));
        tags.emplace_back(text);
    }
    return tags;
}

// Wraps the spell's chunks in the "spel" list that RestoreFromSave takes. The returned tree owns
// the chunks, so it must outlive any reader or pointer taken from it.
ChunkTree Save(const Spell& spell) {
    TestChunkWriter writer;
    writer.BeginList("spel", 0);
    spell.WriteSave(writer);
    writer.EndList(false);
    return writer.Take();
}

TEST_F(SpellCastTest, APathStaysPendingUntilTheKindTakesItOver) {
    NavQuad* first = PlaceNavQuad(location, {30.0f, 0.0f, 30.0f});
    NavQuad* second = PlaceNavQuad(location, {90.0f, 0.0f, 30.0f});
    ASSERT_TRUE(first && second);
    WorldActor* caster = Add("caster", {0.0f, 0.0f, 0.0f}, kHeroSide);  // the grid laid anew dropped the others
    TestKind* kind = nullptr;
    auto spell = TestSpell(kTargetPath, 0.0f, &kind);
    kind->answer = kCastAnimGround;
    // Makes the kind report that it did nothing, which is different from a cast that fails.
    kind->acts = false;
    SpellPath path;
    path.Append(first);
    path.Append(second);
    ASSERT_TRUE(spell->Cast(caster, nullptr, nullptr, nullptr, &path, 0));
    ASSERT_TRUE(spell->pendingPath.has_value());
    // The spell stores packed ids in walking order, not quad pointers, so a quad deleted later
    // leaves nothing dangling in the pending path.
    EXPECT_EQ(*spell->pendingPath, (std::vector<int32_t>{first->PackedId(), second->PackedId()}));
    // The kind did nothing: the path waits for a later event.
    EXPECT_FALSE(spell->ContinueCast(caster));
    ASSERT_TRUE(spell->pendingPath.has_value());
    kind->acts = true;
    kind->keepsPath = true;
    EXPECT_TRUE(spell->ContinueCast(caster));
    EXPECT_FALSE(spell->pendingPath.has_value());
    ASSERT_NE(kind->kept, nullptr);
    // The ids were looked up again and reached the kind as quads in their old order.
    EXPECT_EQ((*kind->kept)[1], second);
    // One executePath for each of the two ContinueCast calls; the first had no effect but still
    // asked the kind.
    EXPECT_EQ(kind->calls, (std::vector<std::string>{"castPath", "executePath", "executePath"}));

    // The map lost a quad of the path meanwhile (rebuilt, or left behind a gateway): a save writes the
    // quads' ids as they were, and the cast is dropped when it goes on.
    kind->acts = false;
    ASSERT_TRUE(spell->Cast(caster, nullptr, nullptr, nullptr, &path, 0));
    // Taken while both quads exist, since the second can no longer be asked once deleted.
    const std::vector<int32_t> ids = {first->PackedId(), second->PackedId()};
    // The cell must let go of the quad before the delete, or the lookup by id would run into freed
    // memory.
    second->cell->quads.RemoveAll(second);
    delete second;
    spell->fileName = "data\\magic\\bolt.spell";  // a spell without a file saves nothing
    ChunkTree saved = Save(*spell);
    ChunkReader reader(saved.get());
    while (!reader.AtEnd() && reader.tag != MakeTag("rPat")) reader.Next();
    ASSERT_FALSE(reader.AtEnd()) << "the pending path was not saved";
    ASSERT_NE(reader.IntData(), nullptr);
    EXPECT_EQ(std::vector<int32_t>(reader.IntData(), reader.IntData() + reader.valueCount), ids);
    // The kind would do nothing here either, but this time the path does not wait: a quad that
    // cannot be found clears it.
    EXPECT_FALSE(spell->ContinueCast(caster));
    EXPECT_FALSE(spell->pendingPath.has_value());
}

TEST_F(SpellCastTest, APendingCastSurvivesSaving) {
    DataFolder folder;
    folder.Write("data/magic/bolt.spell", "(range 300)\n");
    std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\bolt.spell"));
    ASSERT_NE(spell, nullptr);
    // At level 1 of a cast at level 1 there is no "lvl", and nothing is pending.
    EXPECT_EQ(Tags(Save(*spell).get()), (std::vector<std::string>{"file", "rPos"}));

    NavQuad* quadA = PlaceNavQuad(location, {30.0f, 0.0f, 30.0f});
    NavQuad* quadB = PlaceNavQuad(location, {90.0f, 0.0f, 30.0f});
    ASSERT_TRUE(quadA && quadB);
    // Each value differs from its default, so the save has to write the optional chunks too.
    spell->level = 3;
    spell->castLevel = 2;
    spell->pendingTargetId = 42;
    spell->pendingPoint = {1.0f, 2.0f, 3.0f};
    // The quads go in against the order they were placed in, so a restore that sorted them would
    // be caught.
    spell->pendingPath = std::vector<int32_t>{quadB->PackedId(), quadA->PackedId()};
    ChunkTree saved = Save(*spell);
    EXPECT_EQ(Tags(saved.get()), (std::vector<std::string>{"file", "rObj", "rPos", "rPat", "lvl"}));

    std::unique_ptr<Spell> back(Spell::RestoreFromSave(saved.get(), location.navigationMap));
    ASSERT_NE(back, nullptr);
    // The save has no chunk for the range; it is read again from the spell file named in "file",
    // which is why the folder must still exist.
    EXPECT_EQ(back->range, 300.0f);
    EXPECT_EQ(back->level, 3);
    EXPECT_EQ(back->castLevel, 2);
    EXPECT_EQ(back->pendingTargetId, 42);
    EXPECT_EQ(back->pendingPoint.y, 2.0f);
    const std::unique_ptr<SpellPath> quads = back->PendingQuads(location.navigationMap);
    ASSERT_NE(quads, nullptr);
    ASSERT_EQ(quads->count, 2);
    EXPECT_EQ((*quads)[0], quadB);
    EXPECT_EQ((*quads)[1], quadA);

    // Without a map the path is skipped.
    std::unique_ptr<Spell> noMap(Spell::RestoreFromSave(saved.get(), nullptr));
    ASSERT_NE(noMap, nullptr);
    EXPECT_FALSE(noMap->pendingPath.has_value());
}

TEST_F(SpellCastTest, ASavedFileNameOutsideTheGameDataRestoresNothing) {
    DataFolder folder;
    folder.Write("bolt.spell", "(range 300)\n");
    // An absolute path, a leading step upwards, and a path that starts in data but climbs out of
    // it. Each yields null instead of a spell.
    for (const char* name : {"/etc/passwd", "..\\bolt.spell", "data/../../bolt.spell"}) {
        SCOPED_TRACE(name);
        TestChunkWriter writer;
        writer.BeginList("spel", 0);
        writer.AddString("file", name);
        writer.EndList(false);
        ChunkTree saved = writer.Take();
        EXPECT_EQ(Spell::RestoreFromSave(saved.get(), nullptr), nullptr);
    }
    // Without a file name there is nothing a restore could load, so no chunk is written at all.
    Spell unnamed;
    EXPECT_TRUE(Tags(Save(unnamed).get()).empty());
}

TEST_F(SpellCastTest, AnUnknownQuadDropsTheRestoredPath) {
    DataFolder folder;
    folder.Write("data/magic/bolt.spell", "(range 300)\n");
    // Gives the location a navigation map, so the path is dropped for its ids and not for want of
    // a map.
    PlaceNavQuad(location, {30.0f, 0.0f, 30.0f});
    TestChunkWriter writer;
    writer.BeginList("spel", 0);
    writer.AddString("file", "data/magic/bolt.spell");
    // Two ids follow the count. One that names no quad drops the whole path; no shortened route is
    // kept.
    writer.AddInts(2, "rPat", 0, 0x7F000FFF);
    writer.AddFloats(3, "rPat", 1.0f, 2.0f, 3.0f);  // not integers: ignored
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    std::unique_ptr<Spell> back(Spell::RestoreFromSave(saved.get(), location.navigationMap));
    // Losing the path does not lose the spell, which comes back with nothing pending along a
    // route.
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->pendingPath.has_value());
    // The list has no "lvl" chunk, and both levels then fall back to 1, the case in which a save
    // leaves the chunk out.
    EXPECT_EQ(back->level, 1);
    EXPECT_EQ(back->castLevel, 1);
}

}  // namespace
