// The orientation values after an attached effect's bone name: flags and the rotation they build.

#include <gtest/gtest.h>

#include <string>

#include "foundation/formats/parcon.h"
#include "fx/core/fx_rotation.h"

namespace {

struct Parsed {
    uint8_t flags = 0xFF;
    Mat3 rotation{};
};

// Parses "bone values..." and reads the values after the bone.
Parsed Parse(const char* text) {
    std::string token;
    size_t position = 0;
    ParconList* list = ParconParseString(true, text, &position, token);
    Parsed parsed;
    ParconCursor cursor(list);
    ParseFxRotation(cursor, &parsed.flags, &parsed.rotation);
    ParconFreeNodeList(list);
    return parsed;
}

Vec3 Turn(const Mat3& m, Vec3 v) {
    m.Transform(&v);
    return v;
}

void ExpectNear(const Vec3& a, const Vec3& b, const char* text) {
    EXPECT_NEAR(a.x, b.x, 1e-6f) << text;
    EXPECT_NEAR(a.y, b.y, 1e-6f) << text;
    EXPECT_NEAR(a.z, b.z, 1e-6f) << text;
}

TEST(FxRotation, FlagsFromTheNumberOfValues) {
    struct Case {
        const char* text;
        uint8_t flags;
    } cases[] = {
        {"hand_r", 0},
        {"hand_r 1", kFxOrientLikeBone},
        {"hand_r 7", kFxOrientLikeBone},
        {"hand_r 0", 0},
        {"hand_r Y", 0},  // one value that is no number
        {"hand_r Y 0.5", kFxOrientLikeBone | kFxApplyRotation},
        {"hand_r Q 0.5", kFxOrientLikeBone},  // the only pair names no axis
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.text);
        EXPECT_EQ(parsed.flags, c.flags) << c.text;
        if (!(c.flags & kFxApplyRotation)) ExpectNear(Turn(parsed.rotation, {1, 2, 3}), {1, 2, 3}, c.text);
    }
}

TEST(FxRotation, AnglesAreHalfTurnsAppliedInOrder) {
    // Half a half turn about y takes x to -z.
    ExpectNear(Turn(Parse("hand_r Y 0.5").rotation, {1, 0, 0}), {0, 0, -1}, "Y 0.5");
    // The later pair turns after the earlier one: y goes to z about X, and z stays about Z; y goes
    // to -x about Z, and -x stays about X.
    ExpectNear(Turn(Parse("b X 0.5 Z 0.5").rotation, {0, 1, 0}), {0, 0, 1}, "X then Z");
    ExpectNear(Turn(Parse("b Z 0.5 X 0.5").rotation, {0, 1, 0}), {-1, 0, 0}, "Z then X");
    // A pair with another axis letter is skipped, and a value left alone at the end is ignored.
    ExpectNear(Turn(Parse("b Q 1 Y 0.5 Z").rotation, {1, 0, 0}), {0, 0, -1}, "skips");
    EXPECT_EQ(Parse("b Q 1 Y 0.5 Z").flags, kFxOrientLikeBone | kFxApplyRotation);
}

}  // namespace
