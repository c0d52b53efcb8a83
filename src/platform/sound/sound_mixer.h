#pragma once
// What a sound device and its buffers share: the lock that orders the mixing thread against buffer
// calls, the buffers to mix, and the mixing itself.

#include <cstdint>
#include <mutex>
#include <vector>

class SoundBuffer;

struct SoundMixer {
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr int kBlockFrames = 512;  // mixed per pass; the sums need no allocation

    // Mixes frames stereo frames into out, moving every playing buffer on and signalling the
    // notifications it passes.
    void Mix(int16_t* out, int frames);
    // One buffer's share of a pass of count frames, added to sums.
    void MixBuffer(SoundBuffer& buffer, int count);

    std::mutex mutex;
    std::vector<SoundBuffer*> buffers;
    int32_t sums[2 * kBlockFrames];
    uint32_t periodFrames = 0;  // frames the backend mixes per call
};
