/*
 * Turns a list of textures into a timed animation. Read walks the key lists and ReadFrames expands
 * them into texture names, whose textures AddFrame stores in frames. Advance gathers elapsed time
 * in clock and converts whole frame times into steps of frame, wrapping at the end of the list.
 * Each stored pointer stands for one texture reference: the destructor gives them all back, and
 * Clone takes a further one per frame before sharing the pointers.
 */
#include "models/mesh/texture_animation.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/text/checked_format.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "foundation/draw/texture_ref.h"
#include "models/definitions/definition_keys.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a texture animation.
constexpr auto kTextureAnimationKeys = MakeKeyTable(
    "model txrAnim",
    "*.model *.actor *.hero *.helper *.demon *.item *.weapon *.magicitem *.missile *.groundmissile *.dynamic "
    "*.todestroy",
    "frames",
    "frameTime");
const KeyTableRegistration kTextureAnimationKeysRegistered(kTextureAnimationKeys);

}  // namespace

namespace {

// A pattern is data, so it is formatted only when it holds exactly one conversion that takes the
// frame number; any other text names one texture as it stands.
bool FormatsFrameNumber(const char* pattern) {
    static constexpr FormatArgKind kFrameNumber[] = {FormatArgKind::Int};
    // A pattern that also fits an empty argument list has no place for the number, so the second
    // test has it taken as it stands.
    return FormatFitsArguments(pattern, kFrameNumber, 1) && !FormatFitsArguments(pattern, nullptr, 0);
}

}  // namespace

TextureAnimation::~TextureAnimation() {
    for (int32_t i = frames.count - 1; i >= 0; --i) textureManager.ReleaseTexture(frames.data[i]);
}

void TextureAnimation::Read(ParconCursor& cursor) {
    bool added = false;
    DefinitionReadingPlace().ForEachNamedList(cursor, [&](const char* key, ParconList* list) {
        if (std::strcmp(key, kTextureAnimationKeys("frames")) == 0) {
            // Several "frames" lists may follow one another; |= keeps an earlier true when a later
            // list adds nothing.
            added |= ReadFrames(list);
        } else if (std::strcmp(key, kTextureAnimationKeys("frameTime")) == 0) {
            ParconCursor c(list);
            frameTime = c.NextFloat(true, 0);
            // Written as a negated comparison so that NaN is reported too. The value is kept, and
            // Advance holds the frame by the same test.
            if (!(frameTime > 0))
                ReportAt(list, "frameTime %g is not positive; the animation stays on its frame",
                         static_cast<double>(frameTime));
        }
    });
    // Loading waits until all lists are read, and is left out when no texture was asked for.
    if (added) LoadPendingTextures();
}

bool TextureAnimation::ReadFrames(ParconList* list) {
    ParconCursor c(list);
    std::string buffer;
    bool added = false;
    while (c.Next()) {
        if (!c.CurrentText()) continue;  // a range without a path before it
        const char* resolved = c.AsPath(&buffer, nullptr);
        const std::string path = resolved ? resolved : "";
        // 64 bits keep the length sum below from overflowing, even for a range over all 32-bit
        // numbers.
        int64_t first = 0, last = 0;
        // The range is consumed before the path is judged, so that skipping a bad path skips its
        // range with it.
        const bool ranged = c.IsNextList();
        if (ranged) {
            c.NextList();
            ParconList* range = c.CurrentList();
            // A "(" list's first value is its name; a "[" list starts at its first item.
            ParconCursor r(range);
            const int32_t a = range->Name() ? r.AsInt(0) : r.NextInt(true, 0);
            if (r.Next()) {
                first = a;
                last = r.AsInt(0);
            } else {
                // A single number is a count: 5 gives frames 0 to 4, and 0 gives last = -1, an
                // empty range.
                last = static_cast<int64_t>(a) - 1;
            }
        }
        if (!resolved) {
            ReportAt(list, "frames: a path longer than %zu characters; skipped", ParconCursor::kMaxPath);
            continue;
        }
        if (!ranged) {
            AddFrame(textureManager.GetTexture(0, path.c_str()));
            added = true;
            continue;
        }
        // 0 .. 4095 is just allowed, 0 .. 4096 is refused whole. A reversed range such as 5 .. 3
        // passes here, but the loop below then adds nothing.
        if (last - first + 1 > kMaxRangeFrames) {
            ReportAt(list, "frames \"%s\" names %lld frames (at most %lld); none is taken", path.c_str(),
                     static_cast<long long>(last - first + 1), static_cast<long long>(kMaxRangeFrames));
            continue;
        }
        const bool formats = FormatsFrameNumber(path.c_str());
        for (int64_t i = first; i <= last; ++i) {
            // The limit is one above the longest name, so that the test below can tell a name that
            // is too long from one that just fits. A path without a conversion is repeated: the
            // range 0 .. 3 adds the same texture four times.
            const std::string name =
                formats ? CheckedFormat(kMaxFrameName + 1, path.c_str(), static_cast<int>(i)) : path;
            if (name.size() > kMaxFrameName) {
                ReportAt(list, "frames \"%s\": the name of frame %lld is longer than %zu characters; skipped",
                         path.c_str(), static_cast<long long>(i), kMaxFrameName);
                continue;
            }
            AddFrame(textureManager.GetTexture(0, name.c_str()));
            added = true;
        }
    }
    return added;
}

void TextureAnimation::AddFrame(Texture* texture) {
    // Clone dereferences every entry, so null must stay out of the list.
    if (texture) frames.Append(texture);
}

Texture* TextureAnimation::Advance(float dt, bool* finished) {
    if (frames.count == 0) return nullptr;
    // Returns before the division by frameTime, leaving clock and finished untouched.
    if (frames.count == 1 || !(frameTime > 0)) return frames.data[frame];
    // Time never runs backwards here; a step that is not a number moves nothing.
    if (dt > 0) clock += dt;
    // With frameTime 0.1 and clock 0.35 this is 3 steps, and about 0.05 stays in clock. From frame
    // 2 of 4 that makes next = 5, which wraps to frame 1 and sets finished.
    const float steps = std::trunc(clock / frameTime);
    if (!std::isfinite(steps)) {
        // An infinite or NaN clock would never recover by subtraction, so the gathered time is
        // dropped and the frame stays.
        clock = 0;
    } else if (steps != 0) {
        clock -= steps * frameTime;
        // Summed as double because a huge step count would not fit an int32_t; the cast back comes
        // only once the value is below the frame count.
        const double next = static_cast<double>(frame) + static_cast<double>(steps);
        if (next >= frames.count) {
            frame = static_cast<int32_t>(std::fmod(next, static_cast<double>(frames.count)));
            if (finished) *finished = true;
        } else {
            frame = static_cast<int32_t>(next);
        }
    }
    return frames.data[frame];
}

void TextureAnimation::Restart() {
    frame = 0;
    clock = 0;
}

std::unique_ptr<TextureAnimation> TextureAnimation::Clone() const {
    auto copy = std::make_unique<TextureAnimation>();
    for (int32_t i = 0; i < frames.count; ++i) {
        ++frames.data[i]->refCount;  // the copy holds a use of its own
        copy->AddFrame(frames.data[i]);
    }
    copy->frameTime = frameTime;
    return copy;
}
