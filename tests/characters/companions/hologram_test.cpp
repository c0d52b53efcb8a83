// The hologram: mana paid for each hit, the damage struck back at each attacker, its vanishing when
// the mana or its time runs out, the translucent pass, and a hologram whose owner is gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/companions/hologram.h"
#include "characters/objects/object_side.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "level/dynamic_object_manager.h"
#include "support/data_folder.h"
#include "support/random_table_aside.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// Each test casts a hologram for the same owner, who has 10 mana, and then hits it or lets time
// pass. The results are read from the owner's mana, the attackers' life, the hologram's off state
// and the vanish effects running in the location.
class HologramTest : public testing::Test {
protected:
    void SetUp() override {
        location.dynamicObjects->SetGrid(4, 4);
        // A table with the single value 0.5 makes every draw from it the same, so the damage
        // struck back does not vary between runs.
        randomTable.values = {0.5f};
        randomTable.count = 1;
        randomTable.cursor = 0;
        data.Write("data/fx/t/vanish.glow", "(size 4)\n");
        owner = AddActor({0.0f, 0.0f, 0.0f}, kSideHero);
        owner->maxMana = 100.0f;
        owner->mana = 10.0f;
    }

    // The 300 hit points are far more than a strike of 12 takes, so an attacker survives and its
    // loss can be measured.
    Actor* AddActor(const Vec3& at, uint32_t side) {
        auto* actor = new Actor;
        actor->position = at;
        actor->SetSide(side);
        actor->maxHitPoints = actor->hitPoints = 300.0f;
        location.dynamicObjects->Add(actor, true);
        return actor;
    }

    // A hologram of the owner at a point, set up and placed as the magic effect does.
    Hologram* Cast(float lifetime, float reflect, float manaPerDamage) {
        auto* hologram = new Hologram;
        hologram->Setup(lifetime, reflect, manaPerDamage, VanishList());
        hologram->damageKind = 1;
        // The hologram joins its owner before it is placed, the same order in which the drawing
        // test does it.
        owner->AddOwnedObject(hologram);
        EXPECT_TRUE(hologram->Place(owner, Vec3{40.0f, 0.0f, 0.0f}, "none"));
        return hologram;
    }

    // One vanish effect read from the test's effect list file.
    const FxAttachmentList& VanishList() {
        // Built on the first call and kept, so later casts share the entry. The effect's file is
        // written in SetUp, so this must not be called earlier.
        if (vanish.empty()) {
            auto entry = std::make_unique<FxAttachment>();
            vanish.push_back(std::move(entry));
            vanish.back()->libraryEntry = effectLibrary.Get("data\\fx\\t\\vanish.glow");
        }
        return vanish;
    }

    // Effects are told apart by the name of their library entry; an instance without an entry is
    // passed over.
    int VanishEffects() const {
        int n = 0;
        for (const auto& instance : location.effects->instances)
            n += instance->libraryEntry && instance->libraryEntry->name.find("vanish") != std::string::npos ? 1 : 0;
        return n;
    }

    static bool IsOff(const GameObject* object) { return (object->state & GameObject::kStateOff) != 0; }

    RandomTableAside randomAside;
    DataFolder data;
    Location location;
    Actor* owner = nullptr;
    FxAttachmentList vanish;
};

TEST_F(HologramTest, TheOwnersManaPaysForEachHitAndEveryAttackerIsStruckBack) {
    Hologram* hologram = Cast(30.0f, 12.0f, 0.5f);
    EXPECT_EQ(hologram->ownerId, owner->id);
    EXPECT_NE(hologram->GetSide() & kSideHero, 0u) << "it takes its owner's sides";
    EXPECT_EQ(hologram->GetRadius(), 0.0f);
    Actor* first = AddActor({60.0f, 0.0f, 0.0f}, kSideEnemy0);
    Actor* second = AddActor({60.0f, 0.0f, 20.0f}, kSideEnemy0);

    // 15 damage x 0.5 costs 7.5 mana, which leaves 2.5 of the 10. The returned 0 says that the
    // hologram itself lost no life.
    EXPECT_EQ(hologram->TakeDamage(15.0f, first->position, first, 0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(owner->mana, 2.5f);
    EXPECT_FALSE(IsOff(hologram));
    EXPECT_LT(first->hitPoints, 300.0f);

    // The second hit costs 7.5 again but only 2.5 is left. The mana stops at 0, the hologram goes
    // out, and this attacker is struck back all the same.
    EXPECT_EQ(hologram->TakeDamage(15.0f, second->position, second, 0, 0, 0), 0.0f);
    EXPECT_EQ(owner->mana, 0.0f);
    EXPECT_TRUE(IsOff(hologram)) << "the mana could not pay";
    EXPECT_LT(second->hitPoints, 300.0f);
    EXPECT_EQ(VanishEffects(), 0) << "only a hologram that cannot be paid for at all vanishes with effects";
    EXPECT_EQ(owner->hitPoints, 300.0f);
}

TEST_F(HologramTest, WithoutAManaCostTheFirstHitRemovesItWithItsEffects) {
    Hologram* hologram = Cast(30.0f, 12.0f, 0.0f);
    Actor* attacker = AddActor({60.0f, 0.0f, 0.0f}, kSideEnemy0);
    // Even 1 damage is enough here: a cost of 0 means that hits cannot be paid for, not that they
    // are free.
    hologram->TakeDamage(1.0f, attacker->position, attacker, 0, 0, 0);
    EXPECT_TRUE(IsOff(hologram));
    EXPECT_EQ(owner->mana, 10.0f);
    EXPECT_EQ(VanishEffects(), 1);
    EXPECT_LT(attacker->hitPoints, 300.0f) << "it still strikes back";
}

TEST_F(HologramTest, ItVanishesWhenItsTimeIsUp) {
    Hologram* hologram = Cast(1.0f, 0.0f, 0.5f);
    // The first frame leaves 0.4 of the one second. The second brings the elapsed time to 1.2, so
    // the hologram ends there with its effects.
    ScopedValue<double> frame(frameTime, 0.6);
    hologram->Update();
    EXPECT_FALSE(IsOff(hologram));
    EXPECT_EQ(VanishEffects(), 0);
    hologram->Update();
    EXPECT_TRUE(IsOff(hologram));
    EXPECT_EQ(VanishEffects(), 1);
}

TEST_F(HologramTest, AHologramWhoseOwnerIsGoneTakesNoPaymentAndStrikesNobody) {
    Hologram* hologram = Cast(30.0f, 12.0f, 0.5f);
    owner->hitPoints = 300.0f;
    EXPECT_EQ(hologram->Owner(), owner);
    Actor* attacker = AddActor({60.0f, 0.0f, 0.0f}, kSideEnemy0);
    // The owner leaves the location without taking its hologram along.
    const int32_t ownerId = owner->id;
    // Without this the hologram would leave together with its owner. The id is read beforehand,
    // and the pointer is cleared afterwards because the actor is gone.
    owner->ownedObjects.clear();
    ASSERT_TRUE(location.dynamicObjects->RemoveById(ownerId, true));
    owner = nullptr;
    // The hologram was not told about the removal, so Owner has to find out by itself and return
    // null instead of an old pointer.
    EXPECT_EQ(hologram->Owner(), nullptr);
    EXPECT_EQ(hologram->GetHeight(), 0.0f);

    hologram->Render(8, 0, 0, 0);  // draws nothing: there is no look to draw
    // The same hit that costs mana and is answered while the owner lives now only switches the
    // hologram off.
    EXPECT_EQ(hologram->TakeDamage(15.0f, attacker->position, attacker, 0, 0, 0), 0.0f);
    EXPECT_TRUE(IsOff(hologram));
    EXPECT_EQ(attacker->hitPoints, 300.0f);
    EXPECT_EQ(VanishEffects(), 0);

    // 60 seconds is twice the lifetime of 30, so the time has run out as well, and still no effect
    // may start.
    ScopedValue<double> frame(frameTime, 60.0);
    hologram->Update();
    EXPECT_EQ(VanishEffects(), 0) << "the vanish effects need the owner's location";
}

TEST_F(HologramTest, ItIsDrawnInTheTranslucentPassOnlyWhateverItsAlpha) {
    Hologram hologram;
    for (uint8_t alpha : {uint8_t{255}, uint8_t{100}}) {
        hologram.alpha = alpha;
        // The expected answer depends on bit 8 alone: 0x3F and 0x09 contain it and pass, while the
        // other single bits fail. An alpha of 255 must not move the hologram to another pass.
        for (int bits : {1, 2, 4, 8, 16, 32, 0x3F, 0x09})
            EXPECT_EQ(hologram.TestContentFlags(static_cast<int8_t>(bits)), (bits & 8) != 0)
                << "bits " << bits << " alpha " << int{alpha};
    }
    EXPECT_TRUE(hologram.IsTransparent());
    EXPECT_STREQ(hologram.GetTypeName(nullptr), "HOLOGRAM");
    EXPECT_NE(hologram.kindMask & 0x400u, 0u);
    hologram.lifetime = 4.0f;
    hologram.reflectDamage = 7.0f;
    // Set to a value other than 0, so that the 0 in the copy shows the cost being dropped while
    // the lifetime and the reflected damage are kept.
    hologram.manaPerDamage = 0.5f;
    std::unique_ptr<Hologram> copy(dynamic_cast<Hologram*>(hologram.Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->lifetime, 4.0f);
    EXPECT_EQ(copy->reflectDamage, 7.0f);
    EXPECT_EQ(copy->manaPerDamage, 0.0f) << "set up anew by each casting";
}

}  // namespace
