#pragma once
// A texture frame animation: textures shown one after another at a fixed frame time in place of the
// texture of one submesh of a skeletal model (flickering flames, blinking eyes). Every frame holds
// one reference of the texture manager.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/containers/dyn_array.h"

class ParconCursor;
struct ParconList;
struct Texture;

class TextureAnimation {
public:
    static constexpr float kDefaultFrameTime = 0.1f;
    // Frames one range of a "frames" key may add; a longer range is refused with a message: a
    // damaged range (0 .. 2000000000) would load a texture for every number, hanging the load and
    // filling memory with frame records and texture references.
    static constexpr int64_t kMaxRangeFrames = 4096;
    // Longest texture name a pattern may form.
    static constexpr size_t kMaxFrameName = 255;

    TextureAnimation() = default;
    // Gives every frame's reference back, the last frame first.
    ~TextureAnimation();
    TextureAnimation(const TextureAnimation&) = delete;
    TextureAnimation& operator=(const TextureAnimation&) = delete;

    // Reads the "frames" and "frameTime" lists among the items after the cursor (other items are
    // skipped) and loads the textures it asked for. A missing required value raises the reader's
    // error with the line of its list.
    void Read(ParconCursor& cursor);
    // Appends a texture whose reference the animation takes over; nothing for null.
    void AddFrame(Texture* texture);
    // Moves on by dt seconds, skipping frames on a long step, and answers the frame to show (null
    // without frames). finished, when given, is set when the animation wrapped past its last frame.
    // An animation whose frame time is not positive stays on its frame.
    Texture* Advance(float dt, bool* finished = nullptr);
    void Restart();
    // The same frames, each with one more reference, from the first frame and at this frame time.
    std::unique_ptr<TextureAnimation> Clone() const;

    DynArray<Texture*> frames;
    float frameTime = kDefaultFrameTime;
    float clock = 0;  // time gathered toward the next frame
    int32_t frame = 0;

private:
    // The items of one "frames" list; true when a frame was added.
    bool ReadFrames(ParconList* list);
};
