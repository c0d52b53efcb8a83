// Event lists of a skeletal animation: keyword to type and payload, the optional tag before the
// time, the arguments of each kind, ordinals, and the sound an event chooses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/fx_rotation.h"
#include "models/skeletal/animation_index.h"
#include "models/skeletal/model_animation.h"

namespace {

// Parses short event texts into one animation and checks the type, tag, time, payload and ordinal
// of the event just made. Read hands the parsed list to ReadAnimationEvent, Last looks at the back
// of the event list, and LastPayload casts that event's payload, so each check has to follow the
// Read it belongs to. Events pile up in the shared animation during a test, while gtest builds a
// new fixture for every test, so counts and ordinals start from an empty list.
class AnimationEvents : public testing::Test {
protected:
    // Reads "keyword items..." as one event list of the animation; whether it made an event.
    bool Read(const std::string& text) {
        std::string token;
        size_t position = 0;
        ParconList* list = ParconParseString(true, text.c_str(), &position, token);
        // Frees the list in a destructor because ReadAnimationEvent can throw on a missing
        // argument; a plain call after it would be skipped then and leak the list.
        struct Free {
            ParconList* list;
            ~Free() { ParconFreeNodeList(list); }
        } free{list};
        return ReadAnimationEvent(list, animation);
    }
    // Needs an earlier Read that returned true: back() on an empty list is undefined, and after a
    // refused text this still shows the event before it.
    const AnimationEvent& Last() const { return animation.events.back(); }
    template <typename Payload>
    const Payload& LastPayload() const {
        // The cast gives null both for an event without payload and for a payload of another kind.
        const auto* payload = dynamic_cast<const Payload*>(Last().payload.get());
        EXPECT_NE(payload, nullptr);
        // EXPECT_NE records the failure but lets the test run on, so a reference must still be
        // returned; a static default object outlives the call.
        static const Payload none;
        return payload ? *payload : none;
    }

    ModelAnimation animation;
};

TEST_F(AnimationEvents, TagTimeAndTypeOfEachForm) {
    // Set before the first Read and not zero, so a match shows that the event took the id from its
    // animation.
    animation.animationId = 4;
    struct Case {
        const char* text;
        int32_t type;
        const char* tag;
        float time;
    } cases[] = {
        {"step 0.4 2", kEventStep, "", 0.4f},
        {"step ABCD 0.4", kEventStep, "ABCD", 0.4f},
        {"step ABCDEF 0.4", kEventStep, "ABCD", 0.4f},  // four characters
        {"step -1.0", kEventStep, "-1.0", 0},            // a sign is no digit: the tag, and no time
        {"die", kEventDie, "die", 0},                     // the keyword stands as the tag
        {"magic 1.5", kEventMagic, "", 1.5f},
        {"attack 0.5", kEventAttack, "", 0.5f},
        {"attack2 0.5", kEventAttack2, "", 0.5f},
        {"attackHeavy2 0.5", kEventAttack, "", 0.5f},  // the seventh character decides
        {"attack2b 0.5", kEventAttack2, "", 0.5f},
        {"shaft_begin 0.1", kEventShaftBegin, "", 0.1f},
        {"missile_hand 0.2", kEventMissileHand, "", 0.2f},
        {"reload 0.3", kEventReload, "", 0.3f},
        {"txrAnim 0.3 blink", kEventTextureAnim, "", 0.3f},
        {"layerCallWpn 0.3 glow", kEventLayerCallWeapon, "", 0.3f},
    };
    for (const Case& c : cases) {
        // Stops on a refused text, since Last would otherwise check the previous row's event.
        ASSERT_TRUE(Read(c.text)) << c.text;
        EXPECT_EQ(Last().type, c.type) << c.text;
        EXPECT_EQ(Last().tag, PackAnimationTag(c.tag)) << c.text;
        EXPECT_FLOAT_EQ(Last().time, c.time) << c.text;
        EXPECT_EQ(Last().animationId, 4) << c.text;
    }
    // Settings and keywords outside the table make no event.
    for (const char* text : {"speed 2", "pr 50", "Step 0.1", "walk 0.2"}) EXPECT_FALSE(Read(text)) << text;
    // One event per table row, so the four refused texts added nothing.
    EXPECT_EQ(animation.events.size(), std::size(cases));
}

TEST_F(AnimationEvents, ArgumentsOfEachKind) {
    ASSERT_TRUE(Read("step 0.4 2"));
    EXPECT_EQ(LastPayload<StepEventData>().stepKind, 2);
    ASSERT_TRUE(Read("step ABCD 0.4"));
    // With the tag first, 0.4 is the time and no number is left for the step kind, which stays -1.
    EXPECT_EQ(LastPayload<StepEventData>().stepKind, -1);

    // The bare word between the sublists is passed over without ending the reading.
    ASSERT_TRUE(Read("attack 0.5 (multi 2) (dir LEFT) (recoil 0.9) junk (recoilUp 0.3)"));
    const AttackEventData& attack = LastPayload<AttackEventData>();
    EXPECT_FLOAT_EQ(attack.multiplier, 2);
    EXPECT_EQ(attack.direction, kStrikeLeft);
    EXPECT_FLOAT_EQ(attack.recoilAmount, 0.3f);  // the later recoil list wins
    EXPECT_EQ(attack.recoilKind, kRecoilUp);
    ASSERT_TRUE(Read("attack2 0.5 (dir STR_UP) (dir sideways) (recoilDown 1)"));
    // An unknown direction word leaves the earlier STR_UP in force.
    EXPECT_EQ(LastPayload<AttackEventData>().direction, kStrikeStraightUp);
    EXPECT_EQ(LastPayload<AttackEventData>().recoilKind, kRecoilDown);

    ASSERT_TRUE(Read("rotate 0.1 0.25"));
    EXPECT_FLOAT_EQ(LastPayload<RotateEventData>().value, 0.25f);
    ASSERT_TRUE(Read("rotate 0.1"));
    EXPECT_FLOAT_EQ(LastPayload<RotateEventData>().value, 1.0f);
    ASSERT_TRUE(Read("fxCallWpn 0.3 sparks"));
    EXPECT_EQ(LastPayload<EffectCallEventData>().name, "sparks");
    ASSERT_TRUE(Read("water 0.3 left right"));
    EXPECT_NE(dynamic_cast<const WaterEventData*>(Last().payload.get()), nullptr);
    ASSERT_TRUE(Read("die"));
    EXPECT_EQ(Last().payload, nullptr);

    // A required name or word that is missing is Parcon's fatal error.
    for (const char* text : {"fxCall 0.3", "layer 0.3", "water 0.3 left", "fx 0.2", "attack 0.1 (multi)"}) {
        EXPECT_THROW(Read(text), Exception) << text;
    }
}

TEST_F(AnimationEvents, SoundFormsAndTheChosenName) {
    ASSERT_TRUE(Read("sound 0.1 [a.wav b.wav]"));
    const SoundEventData& list = LastPayload<SoundEventData>();
    // A bracketed list fills names and leaves the single name empty.
    EXPECT_EQ(list.name, "");
    EXPECT_EQ(list.names, (std::vector<std::string>{"a.wav", "b.wav"}));
    std::set<std::string> chosen;
    // If both names are equally likely, 64 draws miss one of them with a chance of 2 in 2^64.
    for (int i = 0; i < 64; ++i) chosen.insert(list.ChooseName());
    EXPECT_EQ(chosen, (std::set<std::string>{"a.wav", "b.wav"}));

    ASSERT_TRUE(Read("sound 0.1 (names c.wav d.wav)"));  // a list's label is no name
    EXPECT_EQ(LastPayload<SoundEventData>().names, (std::vector<std::string>{"c.wav", "d.wav"}));

    ASSERT_TRUE(Read("sound 0.1 hit.wav 5 800 0.5"));
    const SoundEventData& single = LastPayload<SoundEventData>();
    EXPECT_STREQ(single.ChooseName(), "hit.wav");
    // The numbers after the file name are read by position: priority, radius, volume.
    EXPECT_EQ(single.priority, 5);
    EXPECT_EQ(single.radius, 800);
    EXPECT_FLOAT_EQ(single.volume, 0.5f);

    ASSERT_TRUE(Read("sound 0.1 hit.wav 2"));
    EXPECT_EQ(LastPayload<SoundEventData>().radius, 0);
    EXPECT_FLOAT_EQ(LastPayload<SoundEventData>().volume, 1.0f);
    ASSERT_TRUE(Read("sound 0.1"));
    // Without any name the result is null, so a caller has to test it before use.
    EXPECT_EQ(LastPayload<SoundEventData>().ChooseName(), nullptr);
}

TEST_F(AnimationEvents, EffectAttachForms) {
    struct Case {
        const char* text;
        const char* first;
        const char* second;
        // A bare number after the file or bone is the count; inside a list, as in (at hand_r 1),
        // it sets the orientation and the count stays 0.
        int32_t count;
        uint8_t orientation;
    } cases[] = {
        {"fx 0.2 spark.fx", "", "", 0, 0},
        {"fx 0.2 spark.fx 40", "", "", 40, 0},
        {"fx 0.2 spark.fx hand_r 3", "hand_r", "", 3, 0},
        {"fx 0.2 spark.fx hand_r hand_l", "hand_r", "hand_l", 0, 0},
        {"fx 0.2 spark.fx [hand_r]", "hand_r", "", 0, 0},
        {"fx 0.2 spark.fx (at hand_r 1)", "hand_r", "", 0, kFxOrientLikeBone},
        {"fx 0.2 spark.fx [hand_r Y 0.5]", "hand_r", "", 0, kFxOrientLikeBone | kFxApplyRotation},
    };
    // The rotation check after the loop reads the last row's event, so the [hand_r Y 0.5] row must
    // stay last.
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(c.text)) << c.text;
        const EffectEventData& fx = LastPayload<EffectEventData>();
        EXPECT_EQ(fx.effectFile, "spark.fx") << c.text;
        EXPECT_EQ(fx.unresolved, 1) << c.text;
        EXPECT_EQ(fx.firstBone, c.first) << c.text;
        EXPECT_EQ(fx.secondBone, c.second) << c.text;
        EXPECT_EQ(fx.count, c.count) << c.text;
        EXPECT_EQ(fx.orientation, c.orientation) << c.text;
    }
    // [hand_r Y 0.5] is a quarter turn about y.
    const Mat3& turn = LastPayload<EffectEventData>().rotation;
    // The angle counts in half turns: 0.5 times 180 is 90 degrees, with cosine 0 and sine 1, so y
    // maps to itself while x and z swap with one sign changed.
    const float quarter[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(turn.m[i], quarter[i], 1e-6f) << i;
}

TEST_F(AnimationEvents, OrdinalsCountEarlierEventsSharingATypeBit) {
    for (const char* text : {"step 0.1", "sound 0.2 a.wav", "step 0.3", "attack 0.4", "attack2 0.5", "step 0.6",
                             "sound 0.7 b.wav", "attack 0.8"}) {
        ASSERT_TRUE(Read(text)) << text;
    }
    std::vector<int32_t> ordinals;
    // In reading order the steps get 0, 1, 2, the sounds 0, 1, and attack, attack2, attack get 0,
    // 1, 2.
    for (const AnimationEvent& event : animation.events) ordinals.push_back(event.ordinal);
    // Both attack kinds share bit 8, so they count in one sequence.
    EXPECT_EQ(ordinals, (std::vector<int32_t>{0, 0, 1, 0, 1, 2, 1, 2}));
}

}  // namespace
