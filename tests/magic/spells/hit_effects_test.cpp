// The hit effects on a small world: the mana shield's answer to an attacker, the ground missile's
// touch with its damage per frame, the shared motion step, and the "phgm" callback's save.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

#include "magic/missiles/ground_missile_hit.h"
#include "magic/spells/hit_effects.h"
#include "magic/strike_world.h"
#include "support/chunk_tree.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

constexpr uint32_t kShieldFireDamageBit = 128;

// A creature that counts the status countdowns started on it.
class StatusCountingCreature : public Creature {
public:
    using Creature::Creature;
    void StartStatusEffect(float seconds) override {
        ++statusStarts;
        Creature::StartStatusEffect(seconds);
    }
    int statusStarts = 0;
};

class HitEffectsTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        BuildHitHandlerTables();
        caster = AddCreature("caster", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    }
    StatusCountingCreature* AddCounting(const char* name, const Vec3& at) {
        auto* creature = new StatusCountingCreature(name);
        creature->position = at;
        creature->SetSide(strike_world::kEnemySide);
        location.dynamicObjects->Add(creature, true);
        creature->PlayIdle(0.0f, false);
        return creature;
    }
    // A fire record of the caster with the groups given.
    std::unique_ptr<MagicHitRecord> Record(uint32_t groups) {
        auto record = std::make_unique<MagicHitRecord>();
        record->SetElement(1);
        record->ownerId = caster->id;
        if (groups & kHitDamage) record->SetDamage(10.0f);
        if (groups & kHitMotion) record->SetMotion(3.0f, 0.0f, 0.5f);
        if (groups & kHitAway) record->SetAway(0.0f, 40.0f, 2.0f);
        if (groups & kHitEffects) {
            FxAttachmentList list;
            list.push_back(std::make_unique<FxAttachment>());
            EXPECT_TRUE(list.back()->Set("data\\fx\\t\\mark.glow", nullptr, nullptr, nullptr, 0));
            record->SetFx(list);
        }
        return record;
    }
    static size_t Effects(DynamicObject* object) { return object->ownedFx.size() + object->levelFx.size(); }

    Creature* caster = nullptr;
};

TEST_F(HitEffectsTest, ManaShieldAnswersTheAttackerWithDamageDriveAndEffects) {
    Creature* attacker = AddCreature("attacker", {50.0f, 0.0f, 0.0f});
    auto record = Record(kHitDamage | kHitMotion | kHitAway | kHitEffects);
    ManaShieldHit(caster, attacker, record.get());
    ASSERT_EQ(attacker->hits.size(), 1u);
    EXPECT_EQ(attacker->hits[0].amount, 10.0f);
    EXPECT_EQ(attacker->hits[0].kindBits, kShieldFireDamageBit);
    EXPECT_TRUE(strike_world::SamePoint(attacker->hits[0].from, attacker->position)) << "from its own position";
    EXPECT_EQ(attacker->timeScale, 0.5f);
    EXPECT_EQ(attacker->timeScaleHold, 3.0f);
    EXPECT_GT(Effects(attacker), 0u);
    ASSERT_EQ(attacker->walks.size(), 1u);
    EXPECT_EQ(attacker->walks[0].distance, 40.0f);
    EXPECT_EQ(attacker->ai.offTime, 2.0f);

    // Hits the shielded one deals itself, and parameters that are no hit record, are ignored.
    ManaShieldHit(caster, caster, record.get());
    GroundMissileHit other;
    ManaShieldHit(caster, attacker, &other);
    ManaShieldHit(caster, attacker, nullptr);
    EXPECT_TRUE(caster->hits.empty());
    EXPECT_EQ(attacker->hits.size(), 1u);
}

// Two shielded actors whose hits cost no mana (their AI is off): the answer's hit is not answered
// again, so the exchange ends after one answer instead of running until the stack gives out.
TEST_F(HitEffectsTest, AShieldsAnswerIsNotAnsweredByTheAttackersShield) {
    Creature* other = AddCreature("other", {50.0f, 0.0f, 0.0f});
    auto* first = Add("first", {0.0f, 0.0f, 100.0f}, strike_world::kHeroSide);
    auto* second = Add("second", {50.0f, 0.0f, 100.0f}, strike_world::kEnemySide);
    auto firstRecord = Record(kHitDamage), secondRecord = Record(kHitDamage);
    AiController idleFirst, idleSecond;
    for (auto [actor, record, ai] : {std::tuple{first, firstRecord.get(), &idleFirst},
                                     std::tuple{second, secondRecord.get(), &idleSecond}}) {
        ai->actor = actor;
        ai->off = 1;
        actor->aiController = ai;
        actor->mana = 100.0f;
        actor->manaShieldRatio = 1.0f;
        actor->SetShieldHitCallback(&ManaShieldHit, record, nullptr);
    }
    first->TakeDamage(10.0f, second->position, second, 0, 0, 0);
    EXPECT_EQ(first->mana, 100.0f);
    EXPECT_EQ(second->mana, 100.0f);
    // Any later hit is answered again.
    first->TakeDamage(10.0f, other->position, other, 0, 0, 0);
    EXPECT_EQ(other->hits.size(), 1u);
    for (auto* actor : {first, second}) {
        actor->ClearShieldHitCallback();
        actor->aiController = nullptr;
    }
}

TEST_F(HitEffectsTest, ASlowerAttackerTakesTheDamageOnly) {
    Creature* attacker = AddCreature("attacker", {50.0f, 0.0f, 0.0f});
    attacker->timeScale = 0.3f;
    auto record = Record(kHitDamage | kHitMotion | kHitAway | kHitEffects);
    ManaShieldHit(caster, attacker, record.get());
    EXPECT_EQ(attacker->hits.size(), 1u);
    EXPECT_EQ(attacker->timeScale, 0.3f);
    EXPECT_EQ(Effects(attacker), 0u);
    EXPECT_TRUE(attacker->walks.empty());
}

// At the record's own motion value the hold is renewed only for a time at least as long as the
// hold left; a refused renewal stops the rest (no drive).
TEST_F(HitEffectsTest, AnEqualMotionValueRenewsOnlyALongerOrEqualHold) {
    const struct {
        float holdLeft, holdAfter;
        size_t walks;
    } cases[] = {{4.0f, 4.0f, 0}, {3.0f, 3.0f, 1}, {1.0f, 3.0f, 1}};
    for (const auto& c : cases) {
        StatusCountingCreature* victim = AddCounting("victim", {30.0f, 0.0f, 0.0f});
        victim->timeScale = 0.5f;
        victim->timeScaleHold = c.holdLeft;
        auto record = Record(kHitMotion | kHitAway);
        GroundMissileHitEffects(victim, record.get());
        EXPECT_EQ(victim->timeScaleHold, c.holdAfter) << c.holdLeft;
        EXPECT_EQ(victim->walks.size(), c.walks) << c.holdLeft;
        EXPECT_TRUE(victim->hits.empty()) << "the handler deals no damage";
    }
}

// A ground missile crossing two enemies for three seconds: each takes damage per second × frame
// time every frame, and its effects start again every two seconds while the contact lasts.
TEST_F(HitEffectsTest, GroundMissileContactDamagesEveryFrameAndRestartsEffectsEveryTwoSeconds) {
    StatusCountingCreature* first = AddCounting("first", {30.0f, 0.0f, 0.0f});
    StatusCountingCreature* second = AddCounting("second", {60.0f, 0.0f, 0.0f});
    GroundMissileHit hit;
    hit.handler = &GroundMissileHitEffects;
    hit.record = Record(kHitDamage | kHitEffects);
    hit.ownerId = caster->id;
    constexpr float kFrame = 0.05f;
    for (int frame = 0; frame < 60; ++frame) {
        for (StatusCountingCreature* victim : {first, second}) {
            hit.Apply(victim, kFrame);
            victim->UpdateStatusTimer(kFrame);
        }
    }
    for (StatusCountingCreature* victim : {first, second}) {
        float total = 0.0f;
        for (const auto& h : victim->hits) {
            total += h.amount;
            EXPECT_TRUE(strike_world::SamePoint(h.from, caster->position)) << "from the owner";
            EXPECT_EQ(h.kindBits, kShieldFireDamageBit);
        }
        EXPECT_EQ(victim->hits.size(), 60u);
        EXPECT_NEAR(total, 10.0f * 3.0f, 1e-3f);
        EXPECT_EQ(victim->statusStarts, 2) << "at 0 s and once the two-second countdown ended";
    }
}

TEST_F(HitEffectsTest, AMissingOwnerOrSideHarmsNobody) {
    StatusCountingCreature* victim = AddCounting("victim", {30.0f, 0.0f, 0.0f});
    GroundMissileHit hit;
    hit.handler = &GroundMissileHitEffects;
    hit.record = Record(kHitDamage | kHitEffects | kHitMotion);
    hit.ownerId = hit.record->ownerId = caster->id + 1000;  // left the location
    hit.Apply(victim, 1.0f);
    EXPECT_TRUE(victim->hits.empty());
    EXPECT_EQ(victim->statusStarts, 0);
    EXPECT_EQ(victim->timeScale, 1.0f);

    // Without a side bit the handler does nothing, but the contact still hurts.
    victim->SetSide(0);
    hit.ownerId = hit.record->ownerId = caster->id;
    hit.Apply(victim, 1.0f);
    EXPECT_EQ(victim->hits.size(), 1u);
    EXPECT_EQ(victim->statusStarts, 0);
    EXPECT_EQ(victim->timeScale, 1.0f);
}

TEST_F(HitEffectsTest, GroundMissileHitSavesItsHandlerRecordAndOwner) {
    GroundMissileHit hit;
    hit.priority = 3;
    hit.handler = &GroundMissileHitEffects;
    hit.record = Record(kHitDamage | kHitMotion);
    hit.ownerId = 42;
    TestChunkWriter writer;
    writer.BeginList("hcb", 0);
    hit.WriteState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    std::unique_ptr<MagicCallback> restored(MagicCallback::RestoreFromSave(saved.get(), 0));
    auto* loaded = dynamic_cast<GroundMissileHit*>(restored.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->priority, 3);
    EXPECT_EQ(loaded->handler, &GroundMissileHitEffects);
    EXPECT_EQ(loaded->ownerId, 42);
    ASSERT_NE(loaded->record, nullptr);
    EXPECT_EQ(loaded->record->flags, hit.record->flags);
    EXPECT_EQ(loaded->record->damage, 10.0f);

    std::unique_ptr<PriorityItem> copy(hit.Clone());
    auto* cloned = dynamic_cast<GroundMissileHit*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned->record.get(), hit.record.get());
    EXPECT_EQ(cloned->record->damage, 10.0f);
    EXPECT_EQ(cloned->ownerId, 42);
    EXPECT_EQ(cloned->type, MagicCallback::TagFromString("phgm"));

    // A handler name no table knows (an older save) leaves neither handler nor record, and no
    // handler writes no "cb".
    TestChunkWriter old;
    old.BeginList("hcb", 0);
    old.AddInt("cbtp", static_cast<int32_t>(MagicCallback::TagFromString("phgm")));
    old.BeginList("cb", 0);
    old.AddString("func", "OnSomethingGone");
    old.BeginList("par", 0);
    hit.record->WriteState(old);
    old.EndList(false);
    old.EndList(false);
    old.EndList(false);
    ChunkTree older = old.Take();
    std::unique_ptr<MagicCallback> gone(MagicCallback::RestoreFromSave(older.get(), 0));
    auto* bare = dynamic_cast<GroundMissileHit*>(gone.get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->handler, nullptr);
    EXPECT_EQ(bare->record, nullptr);
    StatusCountingCreature* victim = AddCounting("victim", {30.0f, 0.0f, 0.0f});
    bare->Apply(victim, 1.0f);
    EXPECT_TRUE(victim->hits.empty());
}

}  // namespace
