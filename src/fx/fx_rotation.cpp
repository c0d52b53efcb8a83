/*
 * Turns the values after a bone's name into flags and one matrix, multiplying up a turn per axis
 * and angle pair. With fewer than two values the matrix is left as the caller set it.
 */
#include "fx/fx_rotation.h"

#include "foundation/fast_math.h"
#include "foundation/parcon.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The turn by angle about the axis the word starts with; false for another letter.
bool AxisRotation(const char* axis, float angle, Mat3* out) {
    const float c = FastCos(angle), s = FastSin(angle);
    switch (axis ? axis[0] : 0) {
        case 'X': *out = Mat3{{1, 0, 0, 0, c, -s, 0, s, c}}; return true;
        case 'Y': *out = Mat3{{c, 0, s, 0, 1, 0, -s, 0, c}}; return true;
        case 'Z': *out = Mat3{{c, -s, 0, s, c, 0, 0, 0, 1}}; return true;
        default: return false;
    }
}

}  // namespace

void ParseFxRotation(ParconCursor& cursor, uint8_t* flags, Mat3* rotation) {
    const int32_t values = cursor.list ? cursor.list->count - cursor.index - 1 : 0;
    if (values <= 0) {
        *flags = 0;
        return;
    }
    if (values == 1) {
        cursor.Next();
        *flags = cursor.IsInteger() && cursor.AsInt(0) != 0 ? 1 : 0;
        return;
    }
    *flags = 1;
    *rotation = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // Four values make two pairs; a fifth is never reached. Y 0.5 gives 0.5 * pi, a quarter turn.
    for (int32_t pair = 0; pair < values / 2; ++pair) {
        cursor.Next();
        const char* axis = cursor.CurrentText();
        const float halfTurns = cursor.NextFloat(false, 0.0f);
        Mat3 turn;
        // The angle is already read here, so skipping an unknown axis keeps the later pairs in
        // step.
        if (!AxisRotation(axis, halfTurns * kPi, &turn)) continue;
        Mat3Multiply(rotation, turn, *rotation);
        *flags |= 2;
    }
}
