// The effect and field actions through the registry: an effect named after its element, the
// defaults of damage and healing fields, the deadly thunder, and what an explosion takes from the
// hero and from the others.

#include <gtest/gtest.h>

#include <vector>

#include "characters/ai/level_scaling.h"
#include "events/event_fixture.h"
#include "events/fields/damage_fields.h"
#include "events/fields/electric_fields.h"
#include "events/fields/field_effect_manager.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "models/objects/dev_fx.h"
#include "support/data_folder.h"

namespace {
namespace field_actions_test {

using event_fixture::EventFixture;
using event_fixture::Value;

// An actor that can be hurt and notes each blow.
class Target : public Actor {
public:
    // Adds one bit to the mask and keeps those the Actor constructor set.
    Target() { kindMask |= kKindToDestroy; }
    // Records the amount and reports it as fully dealt, without lowering any hit points. Each blow
    // adds an element, so comparing the vector with a single value also proves there was just one
    // hit.
    float TakeDamage(float amount, const Vec3&, DynamicObject*, uint32_t, int32_t, int32_t) override {
        taken.push_back(amount);
        return amount;
    }
    std::vector<float> taken;
};

class FieldActions : public EventFixture {
protected:
    void SetUp() override {
        // The base fixture comes first: it rebuilds the action registry and makes the location
        // current, and the actions need both.
        EventFixture::SetUp();
        data.Write("data\\fx\\spark.glow", "(size 5)\n");
    }
    // A new top-level action of the name with point 1 at the origin and point 2 at (100, 0, 0).
    BehaviourAction* PointAction(const char* name, std::initializer_list<Value> values) {
        // With no event given, Action makes an OnLoad event to hold the action, and the fixture
        // deletes that event at the end.
        BehaviourAction* action = Action(name, values);
        AddPoint(*action, 1, {0, 0, 0});
        AddPoint(*action, 2, {100, 0, 0});
        return action;
    }
    FieldEffect* NewestField() {
        // A field started a moment ago may still be pending; flushing moves it into items, where
        // the newest is read from the front.
        location.damageFields->FlushPending();
        return location.damageFields->items.empty() ? nullptr : location.damageFields->items.front();
    }
    Target* PlaceTarget(const Vec3& at) {
        auto* target = new Target;
        target->position = at;
        target->actionState = 1;
        // A round maximum that makes the hero's share easy to check: 20 percent of it is 40.
        target->maxHitPoints = 200.0f;
        location.dynamicObjects->Add(target, true);
        return target;
    }

    // Returns the first instance with that name, or null, which the tests also use to prove that
    // no effect was started.
    EffectInstance* FindEffect(const char* name) {
        for (const auto& instance : location.effects->instances)
            if (instance->name == name) return instance.get();
        return nullptr;
    }

    DataFolder data;
};

TEST_F(FieldActions, AnUnnamedEffectIsNamedAfterItsElementAndKeepsThatName) {
    // Value() leaves the name parameter without a value, which is what makes the action build a
    // name of its own.
    BehaviourAction* action = PointAction("RunFx", {1, -1.0, "data\\fx\\spark.glow", Value(), 2.0});
    // Must be set before the run, because the generated name is built from it: 17 gives "fx_17".
    action->id = 17;
    EXPECT_EQ(Run(action), 1);
    EffectInstance* fx = FindEffect("fx_17");
    ASSERT_NE(fx, nullptr);
    // The generated name is written back into the action's own parameter, not just given to the
    // instance.
    EXPECT_STREQ(GetParamString(&action->in, 3), "fx_17") << "StopFx finds it by the name";
    EXPECT_EQ(fx->effect->immortal, 1) << "a negative time never ends";
    EXPECT_EQ(fx->life, 0.0f);

    BehaviourAction* timed = PointAction("RunFx", {1, 3.0, "data\\fx\\spark.glow", "named"});
    EXPECT_EQ(Run(timed), 1);
    ASSERT_NE(FindEffect("named"), nullptr);
    EXPECT_FLOAT_EQ(FindEffect("named")->life, 3.0f);

    // A file without an effect finishes with nothing; no file or no point waits.
    EXPECT_EQ(Run(PointAction("RunFx", {1, 0.0, "data\\fx\\none.glow", "none"})), 1);
    EXPECT_EQ(FindEffect("none"), nullptr);
    // Both return 0, the answer for waiting: the first has an empty file name, the second asks for
    // point 5 while PointAction adds points 1 and 2.
    EXPECT_EQ(Run(PointAction("RunFx", {1, 0.0, ""})), 0);
    EXPECT_EQ(Run(PointAction("RunFx", {5, 0.0, "data\\fx\\spark.glow"})), 0);
}

TEST_F(FieldActions, ARadiusOfNoughtIsThirtyForDamageAndStaysNoughtForHealing) {
    struct Case {
        const char* action;
        float radius;
    };
    // Both actions get identical values with a radius of 0.0, so the differing results come from
    // the actions' own defaults.
    for (const Case& c : {Case{"SetDamageField", 30.0f}, Case{"SetHealingField", 0.0f}}) {
        SCOPED_TRACE(c.action);
        // Only point 1 given: a disc.
        ASSERT_EQ(Run(PointAction(c.action, {1, 0, 0.0, 5.0, 10.0, "data\\fx\\spark.glow"})), 1);
        // The cast doubles as a check that a single point produced the disc type, since a field of
        // another type would give null.
        auto* disc = dynamic_cast<ElectricField*>(NewestField());
        ASSERT_NE(disc, nullptr);
        EXPECT_FLOAT_EQ(disc->discRadius, c.radius);
    }
}

// A wall's "Fx scale" scales the effects it starts, for healing as for damage; 0 leaves them alone.
TEST_F(FieldActions, AWallsFxScaleScalesItsEffectsForHealingToo) {
    struct Case {
        const char* action;
        double scale;
        float shown;
    } cases[] = {{"SetDamageField", 2.5, 2.5f}, {"SetHealingField", 2.5, 2.5f}, {"SetHealingField", 0.0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.scale);
        // Giving point 2 as well turns the field into a wall between the two points; the scale
        // under test is the last value.
        ASSERT_EQ(Run(PointAction(c.action, {1, 2, 20.0, 5.0, 10.0, "data\\fx\\spark.glow", 50.0, "", 0, 0.0,
                                             c.scale})),
                  1);
        auto* wall = dynamic_cast<DamageField*>(NewestField());
        ASSERT_NE(wall, nullptr);
        ASSERT_EQ(wall->phase, FieldEffect::kRunning);
        // Without this the loops below would pass on a wall that has no pieces.
        ASSERT_FALSE(wall->pieces.empty());
        // The static_cast relies on the wall's pieces being DevFx objects. A scale of 0 is
        // expected to read back as modifier 0, not as 1.
        for (const auto& piece : wall->pieces)
            for (const auto& effect : static_cast<DevFx*>(piece.get())->effects)
                EXPECT_FLOAT_EQ(effect->ModifierValue(1), c.shown) << "the scale modifier";
    }
}

TEST_F(FieldActions, ThunderOfAThousandPercentKillsEveryTenthOfASecond) {
    struct Case {
        double percent, update;
        float damage, interval;
    };
    // At 2000 percent the damage is a fixed 1000000 every 0.1 seconds, with no level scaling. At
    // 20 percent it is the scaled 20, and the update value sets the interval: 0 gives 1 second,
    // 0.5 stays 0.5.
    const Case cases[] = {{2000.0, 0.0, 1000000.0f, 0.1f}, {20.0, 0.0, levelScaling.Scale(20.0f), 1.0f},
                          {20.0, 0.5, levelScaling.Scale(20.0f), 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        ASSERT_EQ(Run(PointAction("SetThunderGenerator",
                                  {1, 2, 10.0, 3, 5.0, c.percent, "data\\fx\\spark.glow", "storm", 0, 0, c.update})),
                  1);
        auto* thunder = dynamic_cast<ThunderGenerator*>(NewestField());
        ASSERT_NE(thunder, nullptr);
        EXPECT_FLOAT_EQ(thunder->damage, c.damage);
        EXPECT_FLOAT_EQ(thunder->interval, c.interval);
    }
}

TEST_F(FieldActions, AnExplosionTakesAShareOfTheHerosMaximumAndScaledDamageFromOthers) {
    // The hero and the other target both stand 10 units from the explosion, inside its radius of
    // 50, so distance cannot explain their different damage. The third, at 300, is well outside.
    Target* hero = PlaceTarget({10, 0, 0});
    location.hero = hero;
    Target* other = PlaceTarget({0, 0, 10});
    Target* far = PlaceTarget({300, 0, 0});
    EXPECT_EQ(Run(PointAction("Explode", {1, 50.0, 20.0, 0.0, "data\\fx\\spark.glow"})), 1);
    // The same value 20 is read in two ways: as a percentage of the hero's maximum, 0.2 * 200 =
    // 40, and as a plain amount put through level scaling for the others.
    EXPECT_EQ(hero->taken, std::vector<float>{40.0f}) << "20% of 200";
    EXPECT_EQ(other->taken, std::vector<float>{levelScaling.Scale(20.0f)});
    EXPECT_TRUE(far->taken.empty());
    // An empty effect file makes the action wait with 0, as it does for RunFx.
    EXPECT_EQ(Run(PointAction("Explode", {1, 50.0, 20.0, 0.0, ""})), 0);
}

// The effect time: 0 keeps the effect file's own, any other is set as given; a negative one ends the
// effect at its first update.
TEST_F(FieldActions, AnExplosionsEffectTimeIsSetAsGivenAndNoughtKeepsTheEffectsOwn) {
    // The file carries a life of 4, so the case with time 0 can show that this value survives.
    data.Write("data\\fx\\timed.glow", "(size 5) (dyn (life 4))\n");
    const struct {
        double time;
        float life;
        bool running;  // after one update
    } cases[] = {{0.0, 4.0f, true}, {2.5, 2.5f, true}, {-1.0, -1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_EQ(Run(PointAction("Explode", {1, 50.0, 20.0, 0.0, "data\\fx\\timed.glow", 0, c.time})), 1);
        ASSERT_FALSE(location.effects->instances.empty());
        // The cases share one location, so the last instance is taken as the one this case has
        // just started.
        EffectInstance* fx = location.effects->instances.back().get();
        ASSERT_NE(fx->effect, nullptr);
        // A negative time is stored as it stands here, unlike in RunFx, where it makes the effect
        // immortal with a life of 0.
        EXPECT_FLOAT_EQ(fx->life, c.life);
        // One update is enough to separate the cases: lives of 4 and 2.5 keep running, while -1
        // has already run out.
        fx->Update();
        EXPECT_EQ(fx->effect->IsRunning(), c.running);
    }
}

}  // namespace field_actions_test
}  // namespace
