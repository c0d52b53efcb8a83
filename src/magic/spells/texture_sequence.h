#pragma once
// The frames of a spell's path and target indicator textures, read from a definition key:
//   (pathTxr data\txr\path%02d)            frame 0 only
//   (pathTxr data\txr\path%02d 5)          frames 0 .. 5
//   (pathTxr data\txr\path%02d [2 5] 0.1)  frames 2 .. 5, 0.1 s a frame
// The path is formatted only when it holds exactly one whole-number conversion; any other path names
// a single texture as written. A key asks for at most kMaxSequenceFrames frames.

#include "fx/core/texture_frames.h"

class ParconCursor;

constexpr int kMaxSequenceFrames = 1000;

struct TextureSequence {
    // The cursor on the key word: appends the frames to this sequence and loads what is pending. A
    // range above kMaxSequenceFrames loads nothing and is reported with the file and line; a last
    // frame below the first loads none.
    void Load(ParconCursor& key);
    // The other's textures (one use more each) and frame time; the animation starts again.
    void CopyFrom(const TextureSequence& other);

    TextureFrames frames;  // one use held on each
    float frameTime = 0.0f;
    float currentFrame = 0.0f;
    float frameElapsed = 0.0f;
};
