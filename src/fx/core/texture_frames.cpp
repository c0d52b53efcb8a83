/*
 * Expands a texture key into a series of frames, binds one of them for drawing and works out which
 * one is due. ReadTextureFrames reads the whole key, then checks it, then requests one texture per
 * frame number; each entry holds a reference that ReleaseFrames gives back. AnimateFrames steps a
 * stored index by time, while FrameAt derives an index from a position alone.
 */
#include "fx/core/texture_frames.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/text/checked_format.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"

namespace {

// Where a key came from, for the log: its file and the line its list opened on.
struct KeyPlace {
    explicit KeyPlace(const ParconCursor& key)
        : file(key.list && key.list->sourceFile ? key.list->sourceFile : "?"), line(key.list ? key.list->line : 0) {}
    const char* file;
    int line;
};

// A pattern is formatted only when it holds at most one conversion, %d or %i with flags and a
// width, besides "%%"; anything else (another conversion, a precision, a second number) would let
// the data choose what the formatter reads.
bool FormatsFrameNumber(const char* pattern) {
    int conversions = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // "%%" prints a percent sign and reads no argument, so it does not count.
        if (*p == '%') continue;
        while (*p && std::strchr("-+ 0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        // "fire%02d" passes; "fire%.2d" stops at the point, "%d_%d" at its second conversion, and
        // a lone "%" at the end of the text.
        if ((*p != 'd' && *p != 'i') || ++conversions > 1) return false;
    }
    return true;
}

// Converting a float outside the int32 range is undefined, so the ends are clamped first. The
// bound is 2^31 - 128, the largest float below 2^31. In between the fraction is dropped: 2.9 gives
// 2 and -2.9 gives -2.
int32_t Truncated(float value) {
    if (!(value > -2147483520.0f)) return value < 0.0f ? INT32_MIN : 0;  // NaN gives 0
    if (value >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The current item as a frame number.
int32_t FrameNumberAt(const ParconCursor& c, FrameNumbers numbers) {
    const char* text = c.CurrentText();
    if (!text) return 0;
    return numbers == FrameNumbers::kWhole ? ParconAtoi(text) : Truncated(ParconAtof(text));
}

}  // namespace

TextureFrames::~TextureFrames() { ReleaseFrames(*this); }

// Frames are appended, so a further key extends the series already held.
void ReadTextureFrames(ParconCursor& key, TextureFrames& frames, float* interval, FrameNumbers numbers) {
    const KeyPlace place(key);
    std::string pattern = key.NextPath(nullptr, true, "");
    int32_t first = 0, last = 0;
    if (key.Next()) {
        if (ParconList* range = key.CurrentList()) {
            ParconCursor values(range);
            // Count is one more than the number of values read. A single 3 means frames 0 to 3,
            // while 2 and 5 mean frames 2 to 5; an empty range leaves 0 to 0, one frame.
            if (range->Count() == 2) {
                values.Next();
                last = FrameNumberAt(values, numbers);
            } else if (range->Count() >= 3) {
                values.Next();
                first = FrameNumberAt(values, numbers);
                values.Next();
                last = FrameNumberAt(values, numbers);
            }
        } else {
            last = numbers == FrameNumbers::kWhole ? key.NextInt(true, 0) : Truncated(key.NextFloat(true, 0.0f));
        }
    }
    // Without this item the caller's interval stays as it was; an item without text sets it to 0.
    // This happens before the checks below, so the interval is taken even when no frames load.
    if (key.Next()) {
        const char* text = key.CurrentText();
        const float value = text ? ParconAtof(text) : 0.0f;
        if (interval) *interval = value;
    }

    if (pattern.empty()) {
        debugLog->Printf("%s, line %d: \"txr\" names no texture; no frames loaded\n", place.file, place.line);
        return;
    }
    if (pattern.size() > kMaxFrameName) {
        debugLog->Printf("%s, line %d: texture name \"%.40s...\" is longer than %zu characters; no frames loaded\n",
                         place.file, place.line, pattern.c_str(), kMaxFrameName);
        return;
    }
    // Computed in 64 bits because the difference of two int32 values can overflow. A last frame
    // below the first passes this test and simply loads nothing.
    if (static_cast<int64_t>(last) - first + 1 > kMaxFramesPerKey) {
        debugLog->Printf("%s, line %d: frames %d .. %d of \"%s\" are more than %d; no frames loaded\n", place.file,
                         place.line, first, last, pattern.c_str(), kMaxFramesPerKey);
        return;
    }
    const bool formats = FormatsFrameNumber(pattern.c_str());
    bool added = false;
    // The wide counter lets the loop end when last is INT32_MAX.
    for (int64_t n = first; n <= last; ++n) {
        // A pattern that may not be formatted is used literally, so each number in the range
        // requests the same name.
        std::string name = formats ? CheckedFormat(kMaxFrameName + 1, pattern.c_str(), static_cast<int>(n)) : pattern;
        // A large width in the pattern can stretch a short one past the limit, so the finished
        // name is measured again.
        if (name.size() > kMaxFrameName) {
            debugLog->Printf("%s, line %d: texture name \"%.40s...\" is longer than %zu characters; frame %d skipped\n",
                             place.file, place.line, name.c_str(), kMaxFrameName, static_cast<int>(n));
            continue;
        }
        if (!IsSafeGamePath(name)) {
            debugLog->Printf("%s, line %d: texture \"%s\" lies outside the data folders; ignored\n", place.file,
                             place.line, name.c_str());
            // Skipped frames leave no gap: if frame 2 of 0 to 3 is refused, index 2 holds frame 3.
            continue;
        }
        frames.textures.push_back(textureManager.GetTexture(0, name.c_str()));
        added = true;
    }
    if (added) LoadPendingTextures();  // drawn from the first frame on
}

void BindFrame(const TextureFrames& frames, int index) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    const Texture* texture = nullptr;
    // A single frame is shown whatever the index. With several, an index outside the series binds
    // handle 0 instead of keeping the previous texture.
    if (frames.Count() >= 2 && index >= 0 && index < frames.Count())
        texture = frames.textures[static_cast<size_t>(index)];
    else if (frames.Count() == 1)
        texture = frames.textures[0];
    device->SetTexture(0, texture ? texture->handle : 0);
}

void CopyFrames(TextureFrames& to, const TextureFrames& from) {
    if (&to == &from) return;
    // Releasing first is sound for textures both series share, because the source still holds its
    // own references.
    ReleaseFrames(to);
    to.textures = from.textures;
    for (Texture* texture : to.textures)
        if (texture) ++texture->refCount;
}

void ReleaseFrames(TextureFrames& frames) {
    for (Texture* texture : frames.textures)
        if (texture) textureManager.ReleaseTexture(texture);
    // Emptying the list keeps the destructor from releasing the same references again.
    frames.textures.clear();
}

void AnimateFrames(int& index, float& timer, float interval, bool inUse, int count, float step) {
    // Time adds up even while not in use, so the first call back in use may advance at once.
    timer += step;
    if (!inUse || !(timer >= interval)) return;
    // The excess is dropped, so one call moves one frame at most: with interval 0.1 and step 0.25
    // the index rises by 1.
    timer = 0.0f;
    // With a count of 0 or 1 the index returns to 0.
    if (++index > count - 1) index = 0;
}

int FrameAt(float position, int count) {
    // The negated test also sends NaN to frame 0.
    if (count <= 0 || !(position >= 0.0f)) return 0;
    const float whole = std::trunc(position);
    // Position 5.7 with 4 frames gives 5 % 4 = 1. From 2^24 on, fmod reduces the value before the
    // cast, as a huge float may not fit an integer.
    if (whole < 16777216.0f) return static_cast<int>(static_cast<int64_t>(whole) % count);
    return static_cast<int>(std::fmod(whole, static_cast<float>(count)));
}
