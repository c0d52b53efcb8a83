#include "fx/particles/particle_definition.h"

#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/logging/debug_log.h"
#include "foundation/draw/texture_ref.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a particle generator's definition.
constexpr auto kParticleDefinitionKeys = MakeKeyTable("particle definition", "*.par",
    "genblend",
    "genaccel",
    "alpha",
    "color",
    "radius",
    "flow",
    "angle",
    "initvel");
const KeyTableRegistration kParticleDefinitionKeysRegistered(kParticleDefinitionKeys);

}  // namespace

namespace {

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The values are read as the C library's scanf reads them: the longest number at the start of the
// token, 0 when there is none.
int32_t Decimal(const char* token) {
    const long long value = strtoll_l(token, nullptr, 10, CLocale());
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

uint32_t Hex(const char* token) { return static_cast<uint32_t>(strtoull_l(token, nullptr, 16, CLocale())); }

// A number a float cannot hold (an infinity, not a number, or beyond its range) would poison the
// tracks and the capacity: it reads as 0 like any other value that does not parse.
float Float(const char* token) {
    const double value = strtod_l(token, nullptr, CLocale());
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return 0.0f;
    return static_cast<float>(value);
}

// The value after the label at pair i (1-based), or "" when the line ends first.
const char* Value(const std::vector<std::string>& tokens, size_t i) {
    return 2 * i < tokens.size() ? tokens[2 * i].c_str() : "";
}

// The flow track's mean over 0 .. period: it is linear between keys and holds the first and last
// key's rate before and after them, so trapezoids between key times are exact.
double MeanFlow(const ParticleTrack& flow, int32_t period) {
    if (flow.numNodes == 0) return 0.0;
    double sum = 0.0;
    int32_t from = 0;
    for (int32_t i = 0; i <= flow.numNodes && from < period; ++i) {
        int32_t to = i < flow.numNodes ? flow.keys[i].time : period;
        if (to > period) to = period;
        if (to <= from) continue;
        sum += (static_cast<double>(to) - from) *
               (static_cast<double>(flow.EvaluateScalar(from)) + flow.EvaluateScalar(to)) * 0.5;
        from = to;
    }
    return sum / period;
}

}  // namespace

uint32_t ParticleBlendFactor(uint32_t fileValue) {
    if (fileValue == 0) return 1;  // zero
    if (fileValue == 1) return 2;  // one
    if (fileValue >= 0x300 && fileValue <= 0x308) return fileValue - 0x300 + 3;  // source colour .. alpha saturated
    return fileValue;
}

void ParticleDefinition::ReadLine(const std::vector<std::string>& tokens, const char* path, int line) {
    if (tokens.empty()) return;
    const char* key = tokens[0].c_str();
    auto timedKey = [&](ParticleTrack& track, const Vec3& value) {
        if (track.numNodes >= ParticleTrack::maxNodes) {
            debugLog->Printf("%s, line %d: more than %d \"%s\" keys in one generator; the key is ignored\n", path,
                             line, ParticleTrack::maxNodes, key);
            return;
        }
        track.AddKey(Decimal(Value(tokens, 1)), value);
    };
    if (std::strcmp(key, kParticleDefinitionKeys("genblend")) == 0) {
        const uint32_t source = ParticleBlendFactor(Hex(Value(tokens, 1)));
        const uint32_t destination = ParticleBlendFactor(Hex(Value(tokens, 2)));
        // A larger number would spill into the key's other fields and flags.
        if (source > 15 || destination > 15) {
            debugLog->Printf("%s, line %d: \"genblend\" %s %s is not a pair of blend factors; the line is ignored\n",
                             path, line, Value(tokens, 1), Value(tokens, 2));
            return;
        }
        blendKey = MakeStateKey(true, source, destination, true);
    } else if (std::strcmp(key, kParticleDefinitionKeys("genaccel")) == 0) {
        acceleration = {Float(Value(tokens, 1)), Float(Value(tokens, 3)), Float(Value(tokens, 2))};
        hasAcceleration = 1;
    } else if (std::strcmp(key, kParticleDefinitionKeys("alpha")) == 0) {
        const auto value = static_cast<float>(Decimal(Value(tokens, 3)));
        timedKey(alpha, {value, value, 0.0f});
    } else if (std::strcmp(key, kParticleDefinitionKeys("color")) == 0) {
        const uint32_t rgb = Hex(Value(tokens, 3));
        timedKey(colour, {static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
                          static_cast<float>(rgb & 0xFF)});
    } else if (std::strcmp(key, kParticleDefinitionKeys("radius")) == 0) {
        timedKey(radius, {Float(Value(tokens, 3)), 0.0f, 0.0f});
    } else if (std::strcmp(key, kParticleDefinitionKeys("flow")) == 0) {
        timedKey(flow, {Float(Value(tokens, 3)), 0.0f, 0.0f});
    } else if (std::strcmp(key, kParticleDefinitionKeys("angle")) == 0) {
        timedKey(angle, {Float(Value(tokens, 3)), Float(Value(tokens, 4)), 0.0f});
    } else if (std::strcmp(key, kParticleDefinitionKeys("initvel")) == 0) {
        timedKey(initvel, {Float(Value(tokens, 3)), Float(Value(tokens, 4)), 0.0f});
    }
}

void ParticleDefinition::Complete() {
    if (blendKey == 0) blendKey = MakeStateKey(true, 5, 2, true);  // additive: source alpha, one
    // Keys at negative times never make the period or the life negative.
    generatorPeriod = 0;
    for (const ParticleTrack* track : {&flow, &angle, &initvel})
        if (track->numNodes > 0 && track->LastTime() > generatorPeriod) generatorPeriod = track->LastTime();
    if (generatorPeriod == 0) generatorPeriod = 1000;
    particleLife = 0;
    for (const ParticleTrack* track : {&alpha, &colour, &radius})
        if (track->numNodes > 0 && track->LastTime() > particleLife) particleLife = track->LastTime();
    if (particleLife == 0) particleLife = 1000;
    // Room for the particles alive at the mean flow, and a tenth more.
    double slots = std::ceil(particleLife * MeanFlow(flow, generatorPeriod) * 0.0011);
    if (!(slots >= kMinCapacity)) slots = kMinCapacity;
    if (slots > kMaxCapacity) slots = kMaxCapacity;
    capacity = static_cast<int32_t>(slots);
}
