// The barrel yard by the south gateway as a player meets it (the whole program headless on the
// repository's data, demo_run.h): the supply barrel, broken by the hero's blows, drops a chest's random
// drop and the revolver packed in it and marks its flag; the revolver, picked up, fires its shots at
// the rain butt, which breaks and drops the shotgun it holds and nothing else.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/destructible_object.h"
#include "events/dialogue/flag_set.h"
#include "items/item.h"
#include "items/weapon.h"
#include "world/location/location.h"

namespace {
namespace demo_barrel_yard {

using demo_run::DemoRun;
using demo_run::DrawnWith;
using demo_run::DrawsWith;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

class DemoBarrelYardTest : public demo_run::DemoTest {
protected:
    DemoBarrelYardTest() : DemoTest("veltor_demo_barrel_yard") {}
};

DestructibleObject* YardBarrel(const char* name) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == name) return dynamic_cast<DestructibleObject*>(object);
    return nullptr;
}

// The items lying on the ground within 80 of the point.
std::vector<Item*> LyingNear(const Vec3& at) {
    std::vector<Item*> items;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* item = dynamic_cast<Item*>(object); item && !item->owner) {
            const float dx = item->position.x - at.x, dz = item->position.z - at.z;
            if (dx * dx + dz * dz < 80.0f * 80.0f) items.push_back(item);
        }
    return items;
}

std::vector<Item*> NewSince(const std::vector<Item*>& before, const std::vector<Item*>& now) {
    std::vector<Item*> added;
    for (Item* item : now)
        if (std::find(before.begin(), before.end(), item) == before.end()) added.push_back(item);
    return added;
}

std::string Names(const std::vector<Item*>& items) {
    std::string names;
    for (const Item* item : items) names += item->definitionName + " ";
    return names;
}

// In one game: the hero walks by clicks to the yard; the supply barrel is named where the pointer
// rests on it. Clicked, the hero strikes it until it breaks: it drops the revolver and at least one
// more item (a chest's drop is never empty) and sets "supply_barrel_broken". The revolver, clicked
// where it lies, goes into the hero's free hand; clicks on the rain butt (a thing on the CHEST side,
// which shots hit) then fire it, tracers streaking and a round gone from the cylinder with each shot,
// until the butt breaks and drops the shotgun alone.
TEST_F(DemoBarrelYardTest, TheSupplyBarrelDropsAChestsItemsAndARevolverThatShootsTheRainButtOpen) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        DestructibleObject* supply = YardBarrel("supply_barrel");
        DestructibleObject* butt = YardBarrel("rain_butt");
        ASSERT_NE(supply, nullptr) << "no supply barrel stands in the valley";
        ASSERT_NE(butt, nullptr) << "no rain butt stands in the valley";
        EXPECT_EQ(globalFlags.Lookup("supply_barrel_broken", nullptr), 0) << "the flag is set before the barrel breaks";
        const Vec3 supplyAt = supply->position, buttAt = butt->position;

        // From the road's side, west of the yard.
        ASSERT_TRUE(demo_run::WalkToward(run, supplyAt.x - 45.0f, supplyAt.z - 10.0f, 20.0f, 1800))
            << "the hero did not come to the yard";
        ASSERT_TRUE(run.FramesUntil([] { return (Hero()->actionState & Actor::kActionIdle) != 0; }, 120));
        EXPECT_NE(demo_run::NameWherePointed(run, supply, "Supply barrel", {10.0f, 20.0f, 5.0f}), "")
            << "the pointer on the supply barrel shows no name";

        // Broken by blows: the revolver and the chest's drop.
        const std::vector<Item*> beforeSupply = LyingNear(supplyAt);
        std::vector<Item*> fromSupply;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                fromSupply = NewSince(beforeSupply, LyingNear(supplyAt));
                if (supply->IsDead() && fromSupply.size() >= 2) return true;
                if (!supply->IsDead() && (Hero()->actionState & Actor::kActionIdle))
                    demo_run::ClickWherePointedAt(run, supply);
                return false;
            },
            900))
            << "the supply barrel broke: " << supply->IsDead() << "; it dropped " << Names(fromSupply);
        EXPECT_EQ(globalFlags.Lookup("supply_barrel_broken", nullptr), 1) << "breaking it did not set its flag";
        Weapon* revolver = nullptr;
        for (Item* item : fromSupply)
            if (item->definitionName == "revolver") revolver = AsWeapon(item);
        ASSERT_NE(revolver, nullptr) << "no revolver among " << Names(fromSupply);

        // Picked up into the free hand.
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (revolver->owner == Hero()) return true;
                if (Hero()->actionState & Actor::kActionIdle)
                    if (!demo_run::ClickWherePointedAt(run, revolver))
                        run.ClickWorld({revolver->position.x, revolver->position.y + 3.0f, revolver->position.z}, 3);
                return false;
            },
            900))
            << "clicks on the revolver did not give it to the hero";
        ASSERT_EQ(Hero()->wieldedWeapon, revolver) << "the revolver did not go into his free hand";
        ASSERT_EQ(revolver->bulletsLeft, 6);

        // Fired at the rain butt until it breaks: each shot streaks and spends a round.
        const std::string tracer = DrawnWith("data\\fx\\demo\\tracer");
        ASSERT_FALSE(tracer.empty()) << "the tracer's picture is not loaded";
        const std::vector<Item*> beforeButt = LyingNear(buttAt);
        int streaked = 0;
        for (int frame = 0; frame < 900 && !butt->IsDead(); ++frame) {
            streaked += DrawsWith(run.FrameTrace(), tracer) > 0 ? 1 : 0;
            if (!butt->IsDead() && (Hero()->actionState & Actor::kActionIdle)) demo_run::ClickWherePointedAt(run, butt);
        }
        ASSERT_TRUE(butt->IsDead()) << "the revolver's shots did not break the rain butt; rounds left "
                                    << static_cast<int>(revolver->bulletsLeft);
        const int fired = 6 - revolver->bulletsLeft;
        EXPECT_GE(fired, 1) << "no round left the cylinder";
        EXPECT_LE(fired, 3) << "a 20-point butt took more than three rounds";
        EXPECT_GT(streaked, 0) << "no tracer streaked from the revolver";
        run.Frames(30);
        // Its own random drop is withheld: the shotgun alone.
        EXPECT_EQ(Names(NewSince(beforeButt, LyingNear(buttAt))), "shotgun ");
    });
}

}  // namespace demo_barrel_yard
}  // namespace
