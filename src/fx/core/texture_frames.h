#pragma once
// The animation frames of the textured effect kinds: the textures a "txr" key names (one name, or
// a numbered series from a pattern), each holding one texture-manager reference, and how a kind
// binds, copies, steps and gives them back.
//
//   (txr data\fx\ring%d)              frame 0: data\fx\ring0
//   (txr data\fx\ring%d [2 5] 0.1)    frames 2 .. 5, 0.1 s a frame
//   (txr data\fx\ring%d [5])          frames 0 .. 5
//   (txr data\fx\ring%d x 5)          frames 0 .. 5 (the value after the pattern is passed over)
//
// The pattern is data: it is formatted only when it holds nothing but one whole-number conversion
// (%d or %i, with flags and width) besides "%%"; any other pattern names its texture as written.

#include <cstddef>
#include <cstdint>
#include <vector>

class ParconCursor;
struct Texture;

// The frames in order, one reference held on each; given back when the list goes.
struct TextureFrames {
    TextureFrames() = default;
    ~TextureFrames();
    TextureFrames(const TextureFrames&) = delete;
    TextureFrames& operator=(const TextureFrames&) = delete;

    int Count() const { return static_cast<int>(textures.size()); }

    std::vector<Texture*> textures;
};

// How a kind reads the numbers of a range.
enum class FrameNumbers : uint8_t {
    kWhole,      // whole numbers
    kTruncated,  // numbers read as floats and truncated toward zero
};

// Limits kept from the texture name buffer of the format, and on the number of frames one key may
// ask for: a damaged range (0 .. 2000000000) would look up a texture for every number, hanging the
// load and filling memory with texture records.
constexpr size_t kMaxFrameName = 127;
constexpr int kMaxFramesPerKey = 1024;

// The cursor on a "txr" key: PATTERN (required), then optionally a range (a list of [LAST] or
// [FIRST LAST], or a word passed over and then LAST, required) and an interval (a word read as a
// float, anything else 0; written to interval only when it is given). Appends frames FIRST ..
// LAST (none when FIRST > LAST) and loads them at once. A pattern longer than kMaxFrameName, a
// range of more than kMaxFramesPerKey frames, or a name outside the data folders is refused with a
// log line naming the file and line.
void ReadTextureFrames(ParconCursor& key, TextureFrames& frames, float* interval, FrameNumbers numbers);

// Stage 0 gets the frame at index when there are two or more, the only one when there is one, no
// texture when there is none.
void BindFrame(const TextureFrames& frames, int index);
// to becomes a copy of from (its own frames given back first), each texture gaining one reference.
void CopyFrames(TextureFrames& to, const TextureFrames& from);
// Every texture given back; the list is empty after.
void ReleaseFrames(TextureFrames& frames);

// One update of a frame animation: the timer runs on by step; while inUse and once it reaches the
// interval, it restarts and index moves on, back to 0 past the last frame.
void AnimateFrames(int& index, float& timer, float interval, bool inUse, int count, float step);

// The frame a position along an animation picks: truncate(position) mod count; 0 for a position
// that is negative or not a number, or without frames.
int FrameAt(float position, int count);
