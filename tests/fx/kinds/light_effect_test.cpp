// The light and the flash: their keys, the colour cycle and range swing that every light shares,
// the flash's one run through its keys, and the dynamic light each keeps in the light manager of
// its owner's location.

#include <cmath>

#include "app/draw/light_manager.h"
#include "foundation/math/random.h"
#include "fx/kinds/flash_effect.h"
#include "fx/fx_fixture.h"
#include "fx/kinds/light_effect.h"

namespace {

// Loads lights and flashes from key strings, steps them by hand through frameTime and judges them
// by what they leave in a light manager. An effect reaches that manager through its owner and the
// owner's location, so all three links must stand before an update can place anything. The manager
// knows a light by the address of the effect's own Light, which is how the tests look it up and
// how an effect finds its entry again to move or remove it. The speed and direction of the range
// swing are static, shared by the lights, and so are set afresh before each test.
constexpr double kStep = 1.0 / 32;  // exact in binary, so ranges and timers add up exactly

class LightTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        location.lightManager = &lights;
        // These three are static members that outlive a test. The range test ends with a swing
        // speed drawn at random, so without this reset the colours and ranges expected here would
        // depend on which test ran before.
        LightEffect::cycleSpeed = 1.0f;
        LightEffect::swingSpeed = 1.0f;
        LightEffect::swingGrowing = true;
    }
    void TearDown() override {
        // The location must not keep the address of lights, a member of this class that is
        // destroyed after TearDown. Effects held in a test's local variables are already gone by
        // now and have taken their lights out.
        location.lightManager = nullptr;
        FxTest::TearDown();
    }

    // A started effect of the kind, loaded from keys and hosted by the fixture's object.
    template <class Kind>
    std::unique_ptr<Kind> Make(const std::string& keys, const char* name) {
        auto effect = std::make_unique<Kind>();
        effect->owner = &host;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void. The owner is set before the keys are loaded and the effect started, so
        // there is a location to light from the first update on.
        EXPECT_TRUE(Load(*effect, name, keys));
        effect->Start();
        return effect;
    }
    std::unique_ptr<LightEffect> MakeLight(const std::string& keys) { return Make<LightEffect>(keys, "l.light"); }
    std::unique_ptr<FlashEffect> MakeFlash(const std::string& keys) { return Make<FlashEffect>(keys, "f.flash"); }

    // The light the effect placed in the location's manager, or null.
    const Light* Placed(const EffectLight& light) const {
        const LightEntry* entry = lights.Find(&light.light);
        return entry ? entry->light : nullptr;
    }
    // Rounds instead of truncating: 0x7F / 255 times 255 may come out just under 127 in floats,
    // and truncation would then read 126.
    static uint32_t Red(const Light& light) { return static_cast<uint32_t>(std::lround(light.diffuse.r * 255.0f)); }

    LightManager lights;  // outlives the effects of the tests, which take their lights out of it
};

TEST_F(LightTest, LightKeysAndTheirWrittenForm) {
    LightEffect defaults;
    EXPECT_EQ(WrittenKeys(defaults), (std::vector<std::string>{
                                         "    (color ffffbb33)\n", "    (color2 ffeecc88)\n", "    (life 0.00000)\n",
                                         "    (maxLife 0.00000)\n", "    (randSpeed 0)\n", "    (pauseFactor 0)\n",
                                         "    (range  128.00)\n", "    (actRange  128.00)\n", "    (forward 1)\n",
                                         "    (rRfactor 0.00)\n", "    (rrSpeed 100.00)\n"}));
    EXPECT_EQ(defaults.renderGroups, 0) << "draws nothing";

    LightEffect l;
    ASSERT_TRUE(Load(l, "k.light",
                     "(color ff102030)(color2 [0 1 0])(range 300)(maxLife 2.5)(randSpeed 3)(pauseFactor 20)"
                     "(rRfactor 12.5)(rrSpeed 40)(addY 4)(life 9)(forward 0)"));
    // A list colour takes its parts from 0 to 1 and gets full alpha, so [0 1 0] is written back as
    // ff00ff00. randSpeed is a flag, so 3 comes back as 1.
    EXPECT_EQ(l.currentColour, 0xFF102030u) << "the light starts in its first colour";
    EXPECT_FLOAT_EQ(l.addY, 4.0f) << "base keys reach the base";
    EXPECT_EQ(WrittenKeys(l), (std::vector<std::string>{
                                  "    (color ff102030)\n", "    (color2 ff00ff00)\n", "    (life 0.00000)\n",
                                  "    (maxLife 2.50000)\n", "    (randSpeed 1)\n", "    (pauseFactor 20)\n",
                                  "    (range  300.00)\n", "    (actRange  128.00)\n", "    (forward 1)\n",
                                  "    (rRfactor 12.50)\n", "    (rrSpeed 40.00)\n"}))
        << "life, actRange and forward are written but never read";
}

TEST_F(LightTest, ColourCyclesBackAndForthAndPausesHoldEverything) {
    auto l = MakeLight("(maxLife 2)(color ff000000)(color2 ffff0000)");
    frameTime = 0.5;
    auto after = [&](int updates) {
        for (int i = 0; i < updates; ++i) EXPECT_TRUE(l->Update());
        return l->currentColour;
    };
    // Each update adds 0.5 s of the 2 s in maxLife, a quarter of the way. Two give 255 x 0.5 =
    // 127.5, packed as 0x7F, and four reach full red. The fifth only turns the direction round, so
    // the way back needs two more updates to show 0x7F again.
    EXPECT_EQ(after(2), 0xFF7F0000u) << "red 127.5 truncated after one of two seconds";
    EXPECT_EQ(Red(*Placed(l->light)), 0x7Fu) << "the light is placed in the colour";
    EXPECT_EQ(after(2), 0xFFFF0000u);
    EXPECT_EQ(after(1), 0xFFFF0000u) << "the turn itself changes no colour";
    EXPECT_EQ(l->forward, 0);
    EXPECT_EQ(after(2), 0xFF7F0000u) << "back from red towards black";

    // A pauseFactor of 100 makes each of the twenty updates a pause. The other keys would
    // otherwise move both colour and range, so the unchanged values show that a pause holds the
    // two together.
    auto paused = MakeLight("(maxLife 2)(color ff000000)(color2 ffff0000)(pauseFactor 100)(range 100)(rRfactor 50)");
    for (int i = 0; i < 20; ++i) paused->Update();
    EXPECT_EQ(paused->currentColour, 0xFF000000u);
    EXPECT_FLOAT_EQ(paused->actualRange, 128.0f) << "the range swing pauses too";

    // With no maxLife there is no cycle to run and no length to divide by; the colour stays as it
    // was loaded.
    auto steady = MakeLight("(color ff123456)");
    for (int i = 0; i < 3; ++i) steady->Update();
    EXPECT_EQ(steady->currentColour, 0xFF123456u);
    ASSERT_NE(Placed(steady->light), nullptr) << "placed on every update all the same";
}

TEST_F(LightTest, RangeSwingsUpToItsTopThenDownToItsBase) {
    auto l = MakeLight("(range 100)(rRfactor 50)");
    frameTime = 0.125;  // 12.5 range units a step at the speed 1 x 100
    std::vector<float> placed;
    for (int i = 0; i < 6; ++i) {
        l->Update();
        placed.push_back(Placed(l->light)->range);
    }
    // The steps are 128 + 12.5 = 140.5, then 153 cut to the top of 150, then 137.5, 125, 112.5 and
    // 100. Only the placed range loses its fraction; actualRange keeps it, or the later steps
    // would drift.
    EXPECT_EQ(placed, (std::vector<float>{140, 150, 137, 125, 112, 100}))
        << "from the default 128 up to 150, down to 100; the placed range is the whole part";
    EXPECT_TRUE(LightEffect::swingGrowing);
    EXPECT_TRUE(LightEffect::swingSpeed == 0.0f || LightEffect::swingSpeed == 1.0f)
        << "a whole number drawn between 0.1 and 1: a 0 holds every swing at its base";
    // Reaching the base has just drawn a new shared speed, which may be 0. Setting it back to 1
    // makes the next step 12.5 again.
    LightEffect::swingSpeed = 1.0f;
    l->Update();
    EXPECT_FLOAT_EQ(l->actualRange, 112.5f) << "and up again";
}

TEST_F(LightTest, TheLightIsAddedUpdatedAndRemoved) {
    auto l = MakeLight("(color ff204060)(range 90.7)");
    l->SetPosition(Vec3{1, 2, 3});
    const Light* placed = Placed(l->light);
    // No Update has run yet: a started light is in the manager once its position is set. With no
    // swing its range comes from the range key, 90.7 cut to 90, and not from the default 128 of
    // actRange.
    ASSERT_NE(placed, nullptr);
    const LightEntry* entry = lights.Find(placed);
    EXPECT_EQ(entry->flags, kLightDynamic);
    EXPECT_EQ(placed->type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(placed->range, 90.0f);
    EXPECT_FLOAT_EQ(placed->diffuse.b, 0x60 / 255.0f);
    EXPECT_FLOAT_EQ(placed->ambient.b, 0.4f * 0x60 / 255.0f);
    EXPECT_FLOAT_EQ(placed->attenuation0, 0.0f);
    // The falloff is worked out from the cut range of 90. At that distance the terms are 2.3 and
    // 0.75 x 2.3 x 2.3 = 3.97, so by Direct3D's formula about 1 / 6.27 of the light is left at the
    // edge of the range.
    EXPECT_FLOAT_EQ(placed->attenuation1, 2.3f / 90.0f);
    EXPECT_FLOAT_EQ(placed->attenuation2, 0.75f * (2.3f / 90.0f) * (2.3f / 90.0f));

    l->SetPosition(Vec3{5, 0, 0});
    EXPECT_EQ(lights.lights.count, 1) << "updated, not added twice";
    // The entry found before the move is read again here, so the update has to change that entry
    // in place and not replace it with a new one.
    EXPECT_FLOAT_EQ(entry->position.x, 5.0f);
    l->SetModifier(1, 60.0f);
    l->Update();
    EXPECT_FLOAT_EQ(entry->rangeSquared, 3600.0f) << "modifier 1 is the range";

    l->Stop();
    EXPECT_EQ(lights.lights.count, 0);
    // Stop takes the light out at once. The update after it must answer false without placing the
    // light again, or a finished effect would go on lighting the location.
    EXPECT_FALSE(l->Update()) << "a stopped light is finished";
    EXPECT_EQ(lights.lights.count, 0);
    l->Start();
    l->Update();
    l->Detach(1);
    EXPECT_EQ(lights.lights.count, 0);
    l->Resume();
    EXPECT_EQ(lights.lights.count, 1);

    std::unique_ptr<Effect> clone = l->Clone();
    auto* copy = static_cast<LightEffect*>(clone.get());
    // The manager finds lights by address, so the copy needs a Light and an entry of its own.
    // Sharing the original's would let the clone's destruction put out the original.
    EXPECT_EQ(Placed(copy->light), nullptr) << "a clone's light starts unplaced";
    EXPECT_EQ(copy->colour, 0xFF204060u);
    copy->owner = &host;
    copy->Start();
    copy->Update();
    EXPECT_EQ(lights.lights.count, 2) << "its own light";
    clone.reset();
    l.reset();
    EXPECT_EQ(lights.lights.count, 0) << "destroying takes the lights out";
}

TEST_F(LightTest, NoLightWithoutOwnerOrManagerOrAtAnotherTimeOfDay) {
    auto l = MakeLight("(color ffffffff)");
    l->owner = nullptr;
    l->Update();
    EXPECT_EQ(lights.lights.count, 0) << "no owner: no location to light";

    l->owner = &host;
    location.lightManager = nullptr;
    l->Update();
    // Put back before the check, since the steps below need it. The check reads the fixture's
    // manager directly and does not go through the location.
    location.lightManager = &lights;
    EXPECT_EQ(lights.lights.count, 0) << "a location without a light manager";

    host.timeMask = 2;  // DAY
    location.dayTime = 2;
    l->Update();
    EXPECT_EQ(lights.lights.count, 1);
    location.dayTime = 8;  // NIGHT
    // The mask and the time of day are compared as bits: 2 & 8 is 0, so the owner is inactive. The
    // notification itself removes the light and later brings it back, with no Update needed in
    // between.
    l->OnDayTimeChanged();
    EXPECT_EQ(lights.lights.count, 0) << "removed while the owner is inactive";
    l->Update();
    EXPECT_EQ(lights.lights.count, 0);
    location.dayTime = 2;
    l->OnDayTimeChanged();
    EXPECT_EQ(lights.lights.count, 1);

    // The owner moves to another location: the light moves to that location's manager.
    Location other;
    LightManager otherLights;
    other.lightManager = &otherLights;
    host.location = &other;
    l->Update();
    EXPECT_EQ(lights.lights.count, 0) << "the old manager keeps no address of the light";
    EXPECT_EQ(otherLights.lights.count, 1);
    // Destroyed by hand because otherLights was declared after l and would be destroyed before it,
    // leaving the light to be taken out of a manager that no longer exists. For the same reason
    // the host is moved back to the fixture's location before other goes.
    l.reset();
    EXPECT_EQ(otherLights.lights.count, 0);
    host.location = &location;
}

TEST_F(LightTest, FlashRisesThenFallsAndEndsAfterPassingItsLastKey) {
    auto f = MakeFlash("(color ff808080)(move 200 0.1)(move 0 0.5)");
    frameTime = kStep;
    std::vector<float> ranges;
    int updates = 0;
    // The count stops a flash that never ends from hanging the test. Update answers true for the
    // step that passes the last key and false only on the next one, so the range below 0 is
    // recorded too.
    while (f->Update() && updates < 100) {
        ++updates;
        ranges.push_back(Placed(f->light)->range);
    }
    // Four updates bring the range to 200, the fourth cut back from 250. Sixteen falls of 12.5
    // then reach exactly 0, which does not yet count as passed, and one more goes to -12.5: 4 + 16
    // + 1 = 21. Unlike a light's, a flash's range is placed with its fraction.
    EXPECT_EQ(updates, 21);
    ASSERT_GE(ranges.size(), 6u);
    EXPECT_EQ(std::vector<float>(ranges.begin(), ranges.begin() + 6), (std::vector<float>{62.5, 125, 187.5, 200, 187.5, 175}))
        << "up at 2000 a second; past 200 the next key starts at 200 and falls at 400 a second";
    EXPECT_EQ(ranges[19], 0.0f);
    EXPECT_EQ(ranges[20], -12.5f) << "the update that passes 0 still places the light";
    EXPECT_NE(Placed(f->light), nullptr) << "the light stays until the flash is stopped";
    f->Stop();
    EXPECT_EQ(Placed(f->light), nullptr);
}

TEST_F(LightTest, FlashHoldsOnEqualValuesAndNeverStalls) {
    auto hold = MakeFlash("(move 100 0.25)(move 100 0.5)(move 0 0.25)");
    frameTime = kStep;
    for (int i = 0; i < 9; ++i) hold->Update();
    // Eight steps of 12.5 reach exactly 100 and the ninth passes it. Since the next key has the
    // same value, the range is left at 112.5; it is set back to a key's start only when the next
    // key moves.
    EXPECT_FLOAT_EQ(hold->currentRange, 112.5f) << "the step that passed 100";
    for (int i = 0; i < 16; ++i) hold->Update();
    EXPECT_FLOAT_EQ(hold->currentRange, 112.5f) << "held for the second key's 0.5 s";
    hold->Update();
    EXPECT_FLOAT_EQ(hold->currentRange, 100.0f) << "then the fall from 100 begins";

    // Steps the keys leave open: each flash must reach its end.
    const struct {
        const char* keys;
        int updates;  // that return true
        float extreme;
    } cases[] = {
        {"(move 300 0)(move 0 0.5)", 18, 300},  // a time of 0 jumps to the value at once
        {"(move -50 0.5)", 17, -53.125f},       // a first key below 0 is approached falling
        {"(move 0 0.25)(move 200 0.25)", 18, 225},  // a first key equal to the start holds, then goes on
        {"(move 0.5 0.25)(move 40 0.25)", 10, 44.375f},  // values less than 1 apart: reached at once
    };
    // The jump to 300 takes one update, sixteen falls of 18.75 reach 0 and one passes it: 18. The
    // start at 0 is held for 8 updates, one more opens the next key, eight steps of 25 reach 200
    // and one passes it: 18. The last case expects 0.5 + 9 x 4.875 = 44.375, where 4.875 is a step
    // at 39 / 0.25 a second, 39 being the whole part of the 39.5 between its values.
    for (const auto& c : cases) {
        auto f = MakeFlash(c.keys);
        int updates = 0;
        float extreme = 0.0f;
        while (updates < 200 && f->Update()) {
            ++updates;
            // Compares by size but keeps the sign, so that the falling flash is checked against
            // -53.125 and not 53.125.
            if (std::fabs(f->currentRange) > std::fabs(extreme)) extreme = f->currentRange;
        }
        EXPECT_EQ(updates, c.updates) << c.keys;
        EXPECT_FLOAT_EQ(extreme, c.extreme) << c.keys;
    }
}

TEST_F(LightTest, FlashClonesStartFromTheBeginningAndPlaceOnlyWhenActive) {
    auto f = MakeFlash("(color ff00ff00)(move 50 0.25)");
    frameTime = kStep;
    f->Update();
    std::unique_ptr<Effect> clone = f->Clone();
    auto* copy = static_cast<FlashEffect*>(clone.get());
    EXPECT_EQ(copy->colour, 0xFF00FF00u);
    ASSERT_EQ(copy->keys.size(), 1u);
    EXPECT_FLOAT_EQ(copy->keys[0].value, 50.0f);
    // The original has already moved to 6.25, one step at 50 / 0.25 a second. The clone copies the
    // keys and the colour but not the progress through them.
    EXPECT_EQ(copy->currentRange, 0.0f);
    EXPECT_EQ(copy->keyIndex, 0);
    EXPECT_EQ(Placed(copy->light), nullptr);

    host.timeMask = 8;  // NIGHT only
    location.dayTime = 2;
    f->Update();
    EXPECT_EQ(Placed(f->light), nullptr) << "an excluded time of day removes the light";
    location.dayTime = 8;
    f->OnDayTimeChanged();
    ASSERT_NE(Placed(f->light), nullptr);
    EXPECT_FLOAT_EQ(Placed(f->light)->diffuse.g, 1.0f);
    f->Detach(0);
    EXPECT_EQ(Placed(f->light), nullptr);
    copy->Update();
    EXPECT_EQ(Placed(copy->light), nullptr) << "no owner, no light";
}

}  // namespace
