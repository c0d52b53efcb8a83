/*
 * Does Vec3 arithmetic, plane rotations, conversions between directions and angles, and
 * interpolation, keeping no state between calls. Lengths and rotations use FastSqrt, FastSin and
 * FastCos, whereas angles are read back with atan2 in double precision. Two conventions live side
 * by side: AngleOfVector, HeadingDegrees and DirectionFromYaw put angle 0 at +z, while
 * SphericalAngles and DirectionFromAngles put yaw 0 at -z, so angles of one group must not be
 * passed to the other.
 */
#include "foundation/math/vector.h"

#include <cmath>

#include "foundation/math/fast_math.h"

namespace {

// Added to atan2 by AngleOfVector so that headings run 0..2pi.
constexpr float angleOffset = 3.14159265358979323846f;

constexpr float kDirectionTolerance = 1e-6f;

// Compares components, not the length. A NaN component makes the answer false, so such a vector
// does not count as zero.
bool AllBelow(const Vec3& v, float tolerance) {
    return std::fabs(v.x) < tolerance && std::fabs(v.y) < tolerance && std::fabs(v.z) < tolerance;
}

// LerpDirection's normalisation: FastSqrt length, scaled by its reciprocal.
void NormalizeFast(Vec3* v) {
    // This has no zero test of its own: LerpDirection rules out near-zero vectors with AllBelow
    // before each call.
    float k = 1.0f / FastSqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    v->x *= k;
    v->y *= k;
    v->z *= k;
}

}  // namespace

Vec3* Vec3::Normalize() { return Vec3Normalize(this); }

Vec3* Vec3Scale(Vec3* out, const Vec3& v, float s) {
    out->Set(v.x * s, v.y * s, v.z * s);
    return out;
}

Vec3* Vec3Div(Vec3* out, const Vec3& v, float s) {
    // s = 0 is not caught and gives infinite or NaN components.
    float k = 1.0f / s;
    out->Set(v.x * k, v.y * k, v.z * k);
    return out;
}

Vec3* Vec3Add(Vec3* out, const Vec3& a, const Vec3& b) {
    out->Set(a.x + b.x, a.y + b.y, a.z + b.z);
    return out;
}

Vec3* Vec3Sub(Vec3* out, const Vec3& a, const Vec3& b) {
    out->Set(a.x - b.x, a.y - b.y, a.z - b.z);
    return out;
}

Vec3* Vec3Cross(Vec3* out, const Vec3& a, const Vec3& b) {
    // The three components are computed as arguments before Set stores any of them, which is what
    // lets out alias a or b.
    out->Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return out;
}

float Vec3Length(const Vec3& v) { return FastSqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float SquaredDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

Vec3* Vec3Normalize(Vec3* v) {
    float length;
    return Vec3NormalizeWithLength(v, &length);
}

Vec3* Vec3NormalizeWithLength(Vec3* v, float* length) {
    float len = Vec3Length(*v);
    *length = len;
    if (len == 0.0f) return v;  // 1/0 would turn the zero vector into NaN
    v->Scale(1.0f / len);
    return v;
}

void RotatePoint(float x, float y, float angle, float* outX, float* outY) {
    float c = FastCos(angle);
    float s = FastSin(angle);
    *outX = x * c - y * s;
    *outY = x * s + y * c;
}

void RotatePointAbout(float x, float y, float angle, float cx, float cy, float* outX, float* outY) {
    float c = FastCos(angle);
    float s = FastSin(angle);
    float dx = x - cx;
    float dy = y - cy;
    *outX = cx + dx * c - dy * s;
    *outY = cy + dx * s + dy * c;
}

void RotatePointDeg(float x, float y, float angleDeg, float cx, float cy, float* outX, float* outY) {
    RotatePointAbout(x, y, angleDeg * kDegToRad, cx, cy, outX, outY);
}

Vec3* RotateAroundY(Vec3* out, const Vec3& point, float angleDeg, const Vec3& centre) {
    float x, z;
    float y = point.y;
    RotatePointDeg(point.x, point.z, angleDeg, centre.x, centre.z, &x, &z);
    out->Set(x, y, z);
    return out;
}

float AngleOfVector(const Vec3& d) {
    // For d = (1, 0, 0) this is pi/2 + pi = 3pi/2, and DirectionFromYaw turns 3pi/2 back into +x,
    // within the tables' precision.
    return static_cast<float>(std::atan2(static_cast<double>(d.x), -static_cast<double>(d.z)) +
                              static_cast<double>(angleOffset));
}

float AngleBetweenPoints(const Vec3& from, const Vec3& to) {
    Vec3 d;
    return AngleOfVector(*Vec3Sub(&d, to, from));
}

float HeadingDegrees(const Vec3& d) {
    // Negating z = 0 gives -0, for which atan2(0, -0) is pi. Two identical points therefore report
    // 360, the same as +z.
    double a = std::atan2(static_cast<double>(d.x), -static_cast<double>(d.z));
    return static_cast<float>(a * static_cast<double>(kRadToDeg) + 180.0);
}

float HeadingDegreesBetween(const Vec3& from, const Vec3& to) {
    Vec3 d;
    return HeadingDegrees(*Vec3Sub(&d, to, from));
}

Vec3* DirectionFromYaw(Vec3* out, float heading) {
    out->Set(-FastSin(heading), 0.0f, FastCos(heading));
    return out;
}

Vec3* DirectionFromYawDeg(Vec3* out, float headingDeg) {
    // Converted in double and narrowed once, so the heading is rounded to float only at the end.
    double radians = static_cast<double>(headingDeg) * 3.14159265358979323846 / 180.0;
    return DirectionFromYaw(out, static_cast<float>(radians));
}

float AngleDifferenceDeg(float a, float b) {
    // c is the gap within one turn and e the way round the other side. From a = 350 to b = 10, c
    // is 340 and e is 20; e is shorter and b < a, so the result is +20.
    double c = std::fmod(std::fabs(static_cast<double>(b) - static_cast<double>(a)), 360.0);
    double e = 360.0 - c;
    double result;
    if (c < e)
        result = b >= a ? c : -c;
    else
        result = b >= a ? -e : e;
    return static_cast<float>(result);
}

void SphericalAngles(const Vec3& direction, float* pitch, float* yaw) {
    const double x = direction.x, y = direction.y, z = direction.z;
    // Pitch is a quarter turn minus the angle from straight up, so (0, 1, 0) gives about +pi/2 and
    // a level direction about 0. Only ratios enter atan2, which is why the length of the direction
    // does not matter.
    float horizontal = FastSqrt(direction.x * direction.x + direction.z * direction.z);
    *yaw = static_cast<float>(-std::atan2(x, -z));
    *pitch = static_cast<float>(1.570796325 - std::atan2(static_cast<double>(horizontal), y));
}

Vec3* DirectionFromAngles(Vec3* out, float pitch, float yaw) {
    float cp = FastCos(pitch);
    out->Set(-cp * FastSin(yaw), FastSin(pitch), -cp * FastCos(yaw));
    return out;
}

Vec3* LerpVec3(Vec3* out, float ax, float ay, float az, float bx, float by, float bz, float t) {
    out->Set(ax + t * (bx - ax), ay + t * (by - ay), az + t * (bz - az));
    return out;
}

Vec3* LerpVec3Clamped(Vec3* out, float ax, float ay, float az, float bx, float by, float bz, float t) {
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    // Weighting both ends gives exactly b at t = 1, which a + t (b - a) can miss through rounding.
    float u = 1.0f - t;
    out->Set(ax * u + bx * t, ay * u + by * t, az * u + bz * t);
    return out;
}

// a and b are taken by value, so normalising them leaves the caller's vectors alone and out may be
// one of them.
Vec3* LerpDirection(Vec3* out, Vec3 a, Vec3 b, float t) {
    if (AllBelow(a, kDirectionTolerance)) return out->Copy(b);
    if (AllBelow(b, kDirectionTolerance)) return out->Copy(a);
    NormalizeFast(&a);
    NormalizeFast(&b);
    Vec3 r;
    LerpVec3Clamped(&r, a.x, a.y, a.z, b.x, b.y, b.z, t);
    // Opposite unit vectors cancel near the middle: (1, 0, 0) and (-1, 0, 0) at t = 0.5 sum to
    // zero, which has no direction to normalise.
    if (!AllBelow(r, kDirectionTolerance)) {
        NormalizeFast(&r);
        return out->Copy(r);
    }
    return out->Copy(t < 0.5f ? a : b);  // nearly opposite: no direction in between
}
