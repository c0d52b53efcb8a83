/*
 * Turns the values after a bone's name into orientation flags and one combined matrix, multiplying
 * in a turn for each axis and angle pair.
 */
#include "fx/core/fx_rotation.h"

#include <cmath>
#include <numbers>

#include "foundation/formats/parcon.h"

namespace {

const Mat3 kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

}  // namespace

void ParseFxRotation(ParconCursor& cursor, uint8_t* flags, Mat3* rotation) {
    *rotation = kIdentity;
    // Items left after the cursor: two after hand_r in [hand_r Y 0.5].
    const int32_t values = cursor.list ? cursor.list->count - cursor.index - 1 : 0;
    if (values <= 0) {
        *flags = 0;
        return;
    }
    if (values == 1) {
        *flags = cursor.NextInt(false, 0) != 0 ? kFxOrientLikeBone : 0;
        return;
    }
    *flags = kFxOrientLikeBone;
    while (cursor.list->count - cursor.index - 1 >= 2) {
        const char* axis = cursor.NextString(false, "");
        // For 0.5 the angle is pi/2, so c is about 0 and s is 1.
        const float angle = cursor.NextFloat(false, 0) * std::numbers::pi_v<float>;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Mat3 turn;
        switch (axis[0]) {
            case 'X': turn = {{1, 0, 0, 0, c, -s, 0, s, c}}; break;
            case 'Y': turn = {{c, 0, s, 0, 1, 0, -s, 0, c}}; break;
            case 'Z': turn = {{c, -s, 0, s, c, 0, 0, 0, 1}}; break;
            // Both values of the pair are already consumed, so the loop still moves on, and the
            // apply bit is not set for it.
            default: continue;
        }
        Mat3Multiply(rotation, turn, *rotation);
        *flags |= kFxApplyRotation;
    }
}
