#pragma once
// The float vector of the whole program, plane rotations, headings and interpolation.
// y is up; a heading a is the direction (-sin a, 0, cos a): 0 looks along +z and grows toward -x.
// Angles are radians unless a name ends in Deg. Functions that hand back a pointer return the vector
// they wrote, for chaining.

#include <cmath>
#include <cstdint>

struct Vec3 {
    // Zero when made: vectors reach saves and frames, which must never hold leftover memory.
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vec3* Set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
        return this;
    }
    Vec3* Copy(const Vec3& other) {
        x = other.x;
        y = other.y;
        z = other.z;
        return this;
    }
    Vec3* AddInPlace(const Vec3& other) {
        x += other.x;
        y += other.y;
        z += other.z;
        return this;
    }
    Vec3* SubInPlace(const Vec3& other) {
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return this;
    }
    void Scale(float factor) {
        x *= factor;
        y *= factor;
        z *= factor;
    }
    // Scales to unit length with FastSqrt; a zero vector stays zero.
    Vec3* Normalize();
};

// The nearest integer, halves away from zero; out-of-range values stop at the int range, NaN gives 0.
inline int32_t RoundToInt(float value) {
    const float rounded = std::trunc(value >= 0 ? value + 0.5f : value - 0.5f);
    if (!(rounded == rounded)) return 0;
    if (rounded >= 2147483647.0f) return INT32_MAX;
    if (rounded <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

// A low and high value (damage, armour, an amount of gold, durability).
struct FloatRange {
    float low, high;

    float Mid() const { return low + (high - low) * 0.5f; }
    int32_t FloorLow() const { return static_cast<int32_t>(std::floor(low)); }
    int32_t FloorHigh() const { return static_cast<int32_t>(std::floor(high)); }
    int32_t RoundedLow() const { return RoundToInt(low); }
    int32_t RoundedHigh() const { return RoundToInt(high); }
    int32_t RoundedLowPlus(float offset) const { return RoundToInt(low + offset); }
};

// out may alias any input in all of these.
Vec3* Vec3Scale(Vec3* out, const Vec3& v, float s);
Vec3* Vec3Div(Vec3* out, const Vec3& v, float s);  // multiplies by the float reciprocal of s
Vec3* Vec3Add(Vec3* out, const Vec3& a, const Vec3& b);
Vec3* Vec3Sub(Vec3* out, const Vec3& a, const Vec3& b);
Vec3* Vec3Cross(Vec3* out, const Vec3& a, const Vec3& b);

float Vec3Length(const Vec3& v);  // FastSqrt; 0 for the zero vector
// |a - b|^2, exact (no square root): distances are compared squared.
float SquaredDistance(const Vec3& a, const Vec3& b);
// In place; a zero vector stays zero (and its stored length is 0).
Vec3* Vec3Normalize(Vec3* v);
Vec3* Vec3NormalizeWithLength(Vec3* v, float* length);

// Rotations in a plane by the table sine and cosine; +x turns toward +y (in x-z: +x toward +z).
void RotatePoint(float x, float y, float angle, float* outX, float* outY);
void RotatePointAbout(float x, float y, float angle, float cx, float cy, float* outX, float* outY);
void RotatePointDeg(float x, float y, float angleDeg, float cx, float cy, float* outX, float* outY);
// Turns point about the vertical line through centre, in the x-z plane.
Vec3* RotateAroundY(Vec3* out, const Vec3& point, float angleDeg, const Vec3& centre);

// Headings: radians in [0, 2pi] and degrees in [0, 360]; +z itself gives 2pi (360).
float AngleOfVector(const Vec3& d);
float AngleBetweenPoints(const Vec3& from, const Vec3& to);
float HeadingDegrees(const Vec3& d);
float HeadingDegreesBetween(const Vec3& from, const Vec3& to);
Vec3* DirectionFromYaw(Vec3* out, float heading);
Vec3* DirectionFromYawDeg(Vec3* out, float headingDeg);
// Signed shortest turn from a to b in degrees; exactly opposite gives -180 when b >= a, else +180.
float AngleDifferenceDeg(float a, float b);

// Pitch and yaw of a direction of any length: yaw about y, pitch up from the horizontal.
void SphericalAngles(const Vec3& direction, float* pitch, float* yaw);
// The forward vector (0, 0, -1) turned by pitch about x, then by yaw about y.
Vec3* DirectionFromAngles(Vec3* out, float pitch, float yaw);

// a + t (b - a) with t unclamped.
Vec3* LerpVec3(Vec3* out, float ax, float ay, float az, float bx, float by, float bz, float t);
// a (1 - t) + b t with t clamped to [0, 1].
Vec3* LerpVec3Clamped(Vec3* out, float ax, float ay, float az, float bx, float by, float bz, float t);
// Interpolated unit direction; a (near) zero input yields the other one unchanged, nearly opposite
// inputs jump from a to b at t = 0.5.
Vec3* LerpDirection(Vec3* out, Vec3 a, Vec3 b, float t);
