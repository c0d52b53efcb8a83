/*
 * Builds a list of animation textures from a definition key and copies such lists. Load reads the
 * path, then an optional frame number or range, then an optional frame time; it checks each
 * frame's name before asking the texture manager for it, and loads the pending textures once at
 * the end. CopyFrom shares the frames but not the animation's position.
 */
#include "magic/spells/texture_sequence.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/text/checked_format.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "platform/path_resolver.h"

namespace {

// An item without text counts as 0.
int32_t NumberAt(const ParconCursor& cursor) {
    const char* text = cursor.CurrentText();
    return text ? ParconAtoi(text) : 0;
}

}  // namespace

void TextureSequence::Load(ParconCursor& key) {
    const char* file = key.list && key.list->sourceFile ? key.list->sourceFile : "?";
    const int line = key.list ? key.list->line : 0;
    const std::string path = key.NextPath(nullptr, true, "");
    int32_t first = 0, last = 0;
    if (key.Next()) {
        if (ParconList* range = key.CurrentList()) {
            ParconCursor values(range);  // its name item is passed over
            if (values.Next()) {
                // The first value is taken as the last frame until a second one follows: [5] gives
                // 0 .. 5, while [2 5] moves the 2 to first and gives 2 .. 5.
                last = NumberAt(values);
                if (values.Next()) {
                    first = last;
                    last = NumberAt(values);
                }
            }
        } else {
            last = NumberAt(key);
        }
        if (key.Next()) {
            const char* text = key.CurrentText();
            frameTime = text ? ParconAtof(text) : 0.0f;
        }
    }
    if (path.empty()) return;
    const bool numbered = FormatHasOneWholeNumber(path.c_str());
    // Without a number in the path every frame would be the same file, so one is enough.
    if (!numbered) first = last = 0;
    // Counted in 64 bits, because last - first can overflow 32 bits.
    if (static_cast<int64_t>(last) - first + 1 > kMaxSequenceFrames) {
        debugLog->Printf("%s, line %d: frames %d .. %d of \"%s\" are more than %d; no frames loaded\n", file, line,
                         first, last, path.c_str(), kMaxSequenceFrames);
        return;
    }
    bool added = false;
    for (int64_t n = first; n <= last; ++n) {
        const std::string name =
            numbered ? CheckedFormat(kMaxFrameName + 1, path.c_str(), static_cast<int>(n)) : path;
        if (name.size() > kMaxFrameName || !IsSafeGamePath(name)) {
            debugLog->Printf("%s, line %d: texture \"%.60s\" is too long or lies outside the data folders; ignored\n",
                             file, line, name.c_str());
            continue;
        }
        frames.textures.push_back(textureManager.GetTexture(0, name.c_str()));
        added = true;
    }
    if (added) LoadPendingTextures();
}

void TextureSequence::CopyFrom(const TextureSequence& other) {
    CopyFrames(frames, other.frames);
    frameTime = other.frameTime;
    currentFrame = frameElapsed = 0.0f;
}
