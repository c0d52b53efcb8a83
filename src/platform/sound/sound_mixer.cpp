/*
 * Mixes the playing buffers into 16-bit stereo, resampling each to the output rate. Mix works in
 * blocks: MixBuffer copies a buffer's state into a Run, MixRun adds its samples to the shared
 * 32-bit sums, and the new position and the notifications go back to the buffer. Mix holds the
 * mutex throughout, so buffer calls wait until the whole request is done.
 */
#include "platform/sound/sound_mixer.h"

#include <algorithm>

#include "platform/sound/sound_buffer.h"

namespace {

// One buffer's part of a mixing pass.
struct Run {
    const uint8_t* data;
    uint32_t frames;
    uint64_t position;  // 32.32 fixed point
    uint64_t step;      // source frames per output frame, 32.32
    bool looping;
    int32_t gainLeft, gainRight;  // 16.16
    uint32_t wraps = 0;
    bool ended = false;
};

template <int Bits>
int32_t Sample(const uint8_t* frame, int channel) {
    if constexpr (Bits == 8) {
        // Centres unsigned samples and widens them to the 16-bit range: 0 becomes -32768, 128
        // becomes 0 and 255 becomes 32512.
        return (static_cast<int32_t>(frame[channel]) - 128) * 256;
    } else {
        return static_cast<int16_t>(static_cast<uint16_t>(frame[2 * channel] | frame[2 * channel + 1] << 8));
    }
}

// frac is 15 bits, so the product stays inside 32 bits for any two 16-bit samples.
int32_t Lerp(int32_t a, int32_t b, int32_t frac) { return a + (((b - a) * frac) >> 15); }

// Wraps a looping cursor at the end of the ring; a buffer played once ends there. False when ended.
bool KeepInRing(Run& r) {
    const uint64_t end = uint64_t{r.frames} << 32;
    // One step can cross a very short ring more than once, so this repeats and counts each wrap.
    while (r.position >= end) {
        if (!r.looping) {
            r.ended = true;
            return false;
        }
        r.position -= end;
        ++r.wraps;
    }
    return true;
}

template <int Channels, int Bits>
void MixRun(Run& r, int32_t* sums, int count) {
    constexpr int kFrameBytes = Channels * Bits / 8;
    int n = 0;
    while (n < count && KeepInRing(r)) {
        const uint32_t i = static_cast<uint32_t>(r.position >> 32);
        if (r.step == uint64_t{1} << 32) {
            // At the output rate no interpolation is needed: take whole frames up to the ring's end.
            const int run = static_cast<int>(std::min<uint64_t>(count - n, r.frames - i));
            const uint8_t* p = r.data + size_t{i} * kFrameBytes;
            int32_t* s = sums + 2 * n;
            for (int k = 0; k < run; ++k, p += kFrameBytes, s += 2) {
                const int32_t left = Sample<Bits>(p, 0);
                const int32_t right = Channels == 2 ? Sample<Bits>(p, 1) : left;
                // Gains never exceed 65536, so even -32768 at full gain is -2^31 and still fits in
                // 32 bits.
                s[0] += (left * r.gainLeft) >> 16;
                s[1] += (right * r.gainRight) >> 16;
            }
            n += run;
            r.position += static_cast<uint64_t>(run) << 32;
            continue;
        }
        // The last frame blends into the first when looping, and into itself when played once, so
        // nothing past the ring is read.
        const uint32_t next = i + 1 < r.frames ? i + 1 : (r.looping ? 0 : i);
        // The top 15 bits of the fraction; halfway between two frames gives 16384.
        const int32_t frac = static_cast<int32_t>((r.position >> 17) & 0x7FFF);
        const uint8_t* a = r.data + size_t{i} * kFrameBytes;
        const uint8_t* b = r.data + size_t{next} * kFrameBytes;
        const int32_t left = Lerp(Sample<Bits>(a, 0), Sample<Bits>(b, 0), frac);
        const int32_t right = Channels == 2 ? Lerp(Sample<Bits>(a, 1), Sample<Bits>(b, 1), frac) : left;
        sums[2 * n] += (left * r.gainLeft) >> 16;
        sums[2 * n + 1] += (right * r.gainRight) >> 16;
        r.position += r.step;
        ++n;
    }
    // The last step may land on the end. Checking now reports that wrap or end in this pass and
    // leaves a looping position inside the ring.
    KeepInRing(r);
}

}  // namespace

void SoundMixer::MixBuffer(SoundBuffer& b, int count) {
    Run r{b.ring.data(), b.frames, b.position, (uint64_t{b.frequency} << 32) / kOutputRate, b.looping,
          b.gainLeft, b.gainRight};
    const uint32_t blockAlign = b.format.blockAlign;
    const uint32_t fromByte = static_cast<uint32_t>(b.position >> 32) * blockAlign;
    // Channels and bits form one key, such as 208 for 8-bit stereo. CreateBuffer admits only four
    // formats, so the default is 16-bit stereo.
    switch (b.format.channels * 100 + b.format.bitsPerSample) {
        case 108: MixRun<1, 8>(r, sums, count); break;
        case 116: MixRun<1, 16>(r, sums, count); break;
        case 208: MixRun<2, 8>(r, sums, count); break;
        default: MixRun<2, 16>(r, sums, count); break;
    }
    if (r.ended) {
        // Notifications up to the end are signalled first; then the cursor rewinds, so the next
        // Play starts from the beginning.
        b.NotifyPassed(fromByte, b.size, r.wraps);
        b.position = 0;
        b.StopAndNotify();
        return;
    }
    b.position = r.position;
    b.NotifyPassed(fromByte, static_cast<uint32_t>(r.position >> 32) * blockAlign, r.wraps);
}

void SoundMixer::Mix(int16_t* out, int frames) {
    std::lock_guard<std::mutex> hold(mutex);
    while (frames > 0) {
        const int n = std::min(frames, kBlockFrames);
        std::fill_n(sums, 2 * n, 0);
        for (SoundBuffer* b : buffers)
            if (b->playing) MixBuffer(*b, n);
        // Clamping waits until all buffers are added: 30000 plus 10000 becomes 32767 instead of
        // wrapping to a negative sample.
        for (int k = 0; k < 2 * n; ++k) out[k] = static_cast<int16_t>(std::clamp(sums[k], -32768, 32767));
        out += 2 * n;
        frames -= n;
    }
}
