#pragma once
// The scripts' 2D image object: a reference-counted list of frame textures loaded through the
// texture manager from one text of frame names ("a;b,c"). The files themselves are read later by
// the manager's pending queue.

#include <cstdint>

#include "foundation/containers/dyn_array.h"

struct Texture;

class Sprite {
public:
    // Longest names text the loader takes; a longer one leaves the sprite without frames.
    static constexpr size_t kMaxNames = 259;

    Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Releases the current frames, then takes one frame per name (separators "," and ";").
    void Load(const char* names);
    void FreeFrames();
    // Texture stage 0 gets the frame's device texture; an index outside the frames binds none.
    void BindFrame(int32_t index) const;
    // Count less one; at 0 the sprite is destroyed. Returns the new count.
    int32_t Release();

    DynArray<Texture*> frames;  // one reference held per entry
    int32_t refCount = 1;

private:
    ~Sprite();  // sprites live on the heap and end through Release
};
