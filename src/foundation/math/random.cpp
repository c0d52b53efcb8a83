/*
 * Supplies random numbers from one of two sources and, separately, texture coordinates for quads.
 * RandomInt and RandomWhole ask the global randomTable while its count is nonzero and otherwise
 * draw from CrtRand, whose state is a single global too. Load fills the table from a file, and
 * Clear hands both functions back to the generator. Nothing here locks the shared state, so draws
 * must not run on several threads at once.
 */
#include "foundation/math/random.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/system/clock.h"
#include "foundation/files/pak_stream.h"

RandomTable randomTable;

namespace {
uint32_t crtState = 1;  // the C runtime's state before any seeding

// A float bound as an integer, truncated toward zero; out-of-range values saturate and a value
// that is not a number counts as 0.
int64_t TruncateBound(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int64_t>(v);
}

int64_t Draw(int64_t a, int64_t b) {
    // An empty or single-value range returns without stepping the generator, so it does not shift
    // the later draws.
    if (b < a) return 0;
    if (a == b) return a;
    // Both ends are included: a = 3 and b = 7 take the remainder by 5 and give 3 .. 7. CrtRand's
    // 15 bits limit the result to a + 32767.
    return a + CrtRand() % (b - a + 1);
}
}  // namespace

int CrtRand() {
    // Unsigned arithmetic wraps modulo 2^32, as the recurrence needs. From state 1 the next state
    // is 2745024 and the result 41.
    crtState = crtState * 214013u + 2531011u;
    return static_cast<int>((crtState >> 16) & 0x7FFF);
}

void CrtSeed(uint32_t seed) { crtState = seed; }

int32_t RandomInt(int32_t a, int32_t b) {
    if (randomTable.count != 0) return randomTable.NextInt(a, b);
    return static_cast<int32_t>(Draw(a, b));
}

float RandomWhole(float low, float high) {
    if (randomTable.count != 0) return randomTable.NextFloat(low, high);
    return static_cast<float>(Draw(TruncateBound(low), TruncateBound(high)));
}

namespace {
// The inset is in texture units, not pixels: x0 = 16, width = 64 and inset = 0.01 put the left
// edge at 0.26.
void QuadEdges(float x0, float y0, float x1, float y1, float width, float height, float inset, float e[4]) {
    e[0] = x0 / width + inset;
    e[1] = y0 / height + inset;
    e[2] = x1 / width - inset;
    e[3] = y1 / height - inset;
}
}  // namespace

void MakeQuadUV(float* uv, float x0, float y0, float x1, float y1, float width, float height, float inset) {
    float e[4];
    QuadEdges(x0, y0, x1, y1, width, height, inset, e);
    const float out[8] = {e[0], e[1], e[2], e[1], e[2], e[3], e[0], e[3]};
    std::memcpy(uv, out, sizeof out);
}

void MakeQuadUVRotated(float* uv, float x0, float y0, float x1, float y1, float width, float height, float inset) {
    float e[4];
    QuadEdges(x0, y0, x1, y1, width, height, inset, e);
    const float out[8] = {e[0], e[1], e[0], e[3], e[2], e[3], e[2], e[1]};
    std::memcpy(uv, out, sizeof out);
}

void RandomTable::Clear() {
    count = 0;
    cursor = -1;
    values.clear();
    values.shrink_to_fit();
}

void RandomTable::Load(const char* path) {
    // Clearing first means that every early return below leaves the table out of use.
    Clear();
    PakStream stream;
    if (stream.Open(path, 'r') != 0 || stream.status != 0) return;
    int32_t n = stream.Size() / 4;
    if (n <= 0) return;
    std::vector<unsigned char> bytes(static_cast<size_t>(n) * 4);
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    bool ok = stream.status == 0;
    stream.Close();
    if (!ok) return;
    values.resize(static_cast<size_t>(n));
    const float t = static_cast<float>(GetTimeSeconds());
    for (size_t i = 0; i < values.size(); ++i) {
        const unsigned char* b = &bytes[i * 4];
        uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) v = 0.0f;  // a stored value that is not a number would poison every draw
        v = v + t;
        // The floor leaves the fraction: 0.7 shifted by 12.5 is 13.2 and becomes 0.2.
        v = v - std::floor(v);
        values[i] = v;
    }
    // Set only after values is filled, since a nonzero count is what switches the draws to the
    // table.
    count = n;
    cursor = 0;
}

int32_t RandomTable::NextInt(int32_t a, int32_t b) {
    if (b <= a || count == 0) return a;
    if (cursor < 0 || cursor >= count) cursor = 0;
    float span = static_cast<float>(static_cast<int64_t>(b) - a);
    float x = static_cast<float>(a) + span * values[static_cast<size_t>(cursor)];
    ++cursor;
    // The cast below truncates, so adding half rounds to nearest: a = 1, b = 4 and fraction 0.5
    // give 2.5, then 3.0, then 3.
    x = x < 0.0f ? x - 0.5f : x + 0.5f;
    // Rounding in single precision can step past a bound of a wide range: keep the result inside.
    if (!(x > static_cast<float>(a))) return a;
    if (x >= static_cast<float>(b)) return b;
    int64_t r = static_cast<int64_t>(x);
    return static_cast<int32_t>(r < a ? a : (r > b ? b : r));
}

float RandomTable::NextFloat(float a, float b) {
    if (!(b > a) || count == 0) return a;
    if (cursor < 0 || cursor >= count) cursor = 0;
    float v = values[static_cast<size_t>(cursor)];
    ++cursor;
    return a + (b - a) * v;
}
