/*
 * Reads numbers from the current chunk of a save and replaces those a field cannot use.
 * SavedVec3At goes through SavedFloatAt to CheckedSavedFloat, while SavedIntAt does its own checks
 * because its element may be stored as a float. Each replacement is reported through
 * WarnSavedChunk, which adds the chunk's tags and the name last given to SetSaveSource, so that
 * name must be set before reading starts.
 */
#include "foundation/formats/saved_values.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "foundation/logging/debug_log.h"

namespace {

std::string saveSource;

// A tag's four characters as text; what cannot be shown is a '?'.
std::string TagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The lowest byte comes first and a zero byte ends the text: 0x00434241 reads "ABC".
        const auto c = static_cast<unsigned char>(tag >> (8 * i));
        if (c == 0) break;
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text;
}

}  // namespace

std::string SetSaveSource(const std::string& path) {
    std::string previous = saveSource;
    saveSource = path;
    return previous;
}

void WarnSavedChunk(const ChunkReader& reader, const char* format, ...) {
    char text[Log::kMaxLine + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string chunk = TagText(reader.tag);
    // The enclosing list's tag goes in front when it has one; a tag of 0 leaves the chunk's name
    // alone.
    if (reader.List() && reader.List()->tag != 0) chunk = TagText(reader.List()->tag) + "/" + chunk;
    debugLog->Warning(saveSource.empty() ? "(state stored in this run)" : saveSource.c_str(), 0, "chunk \"%s\": %s", chunk.c_str(),
                      text);
}

float CheckedSavedFloat(const ChunkReader& reader, const char* what, float value, float fallback, float low,
                        float high) {
    // This test must precede the range checks: a NaN fails every comparison and would otherwise be
    // held to high.
    if (!std::isfinite(value)) {
        WarnSavedChunk(reader, "%s (%g) is no finite number; %g is used", what, static_cast<double>(value),
                       static_cast<double>(fallback));
        return fallback;
    }
    if (value >= low && value <= high) return value;
    const float held = value < low ? low : high;
    WarnSavedChunk(reader, "%s (%g) lies outside %g .. %g; %g is used", what, static_cast<double>(value),
                   static_cast<double>(low), static_cast<double>(high), static_cast<double>(held));
    return held;
}

float SavedFloatAt(const ChunkReader& reader, uint32_t pos, float fallback, float low, float high) {
    const std::string what = "value " + std::to_string(pos + 1);
    // A missing element yields the fallback, which then passes through the same range check.
    return CheckedSavedFloat(reader, what.c_str(), reader.FloatAt(pos, fallback), fallback, low, high);
}

int32_t SavedIntAt(const ChunkReader& reader, uint32_t pos, int32_t fallback, int32_t low, int32_t high) {
    // A float element is taken as the number it holds, truncated.
    if ((reader.valueType == 'F' || reader.valueType == 'f') && pos < reader.valueCount) {
        const float value = reader.FloatAt(pos, 0.0f);
        if (!std::isfinite(value)) {
            WarnSavedChunk(reader, "value %u (%g) is no finite number; %d is used", pos + 1,
                           static_cast<double>(value), fallback);
            return fallback;
        }
        // The margin of 1 admits fractions that truncation brings into range: with 0 .. 10, 10.7
        // gives 10 without a warning and 11 is reported. The clamp catches the other side: with
        // low at 1, 0.5 is admitted, truncates to 0 and is raised to 1.
        if (value > static_cast<float>(low) - 1.0f && value < static_cast<float>(high) + 1.0f)
            return std::clamp(static_cast<int32_t>(static_cast<double>(value)), low, high);
        const int32_t held = value < static_cast<float>(low) ? low : high;
        WarnSavedChunk(reader, "value %u (%g) lies outside %d .. %d; %d is used", pos + 1, static_cast<double>(value),
                       low, high, held);
        return held;
    }
    const int32_t value = reader.IntAt(pos, fallback);
    if (value >= low && value <= high) return value;
    const int32_t held = value < low ? low : high;
    WarnSavedChunk(reader, "value %u (%d) lies outside %d .. %d; %d is used", pos + 1, value, low, high, held);
    return held;
}

// Components are checked one by one, so a bad y takes its fallback while x and z keep their saved
// values.
Vec3 SavedVec3At(const ChunkReader& reader, uint32_t pos, const Vec3& fallback, float low, float high) {
    return Vec3{SavedFloatAt(reader, pos, fallback.x, low, high), SavedFloatAt(reader, pos + 1, fallback.y, low, high),
                SavedFloatAt(reader, pos + 2, fallback.z, low, high)};
}
