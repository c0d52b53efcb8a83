/*
 * Lays out the three-segment ring of a streaming sound and follows the play cursor around it.
 * CreateStreamBuffer works out the sizes and registers the notifications; TakePlayCursor then
 * decides, from those sizes, whether a refill may go ahead.
 */
#include "sound/stream_ring.h"

#include "platform/sound/sound_device.h"
#include "platform/sound/sound_result.h"
#include "sound/sound_globals.h"

int32_t SetSegmentNotifications(SoundBuffer& buffer, uint32_t segmentSize, int32_t index, SoundNotify (&records)[4]) {
    // An index outside the event table gives null events instead of a read past its end.
    const bool known = index >= 0 && 2 * index + 1 < kSoundEventSlots;
    SoundEvent* segmentEvent = known ? soundEvents[2 * index] : nullptr;
    SoundEvent* stopEvent = known ? soundEvents[2 * index + 1] : nullptr;
    for (uint32_t i = 0; i < 3; ++i) records[i] = {segmentSize * (i + 1) - 1, segmentEvent};
    records[3] = {kSoundNotifyStop, stopEvent};
    return buffer.SetNotificationPositions(records, 4);
}

std::unique_ptr<SoundBuffer> CreateStreamBuffer(const WaveFormat& format, uint32_t seconds, int32_t index,
                                                uint32_t& segmentSize, uint32_t& bufferSize, SoundNotify (&records)[4]) {
    const uint32_t blockAlign = format.blockAlign;
    if (!directSound || blockAlign == 0) return nullptr;
    // The product is formed in 64 bits because it can exceed 32. At 8000 Hz, 1 second and 4-byte
    // frames, 32000 / 3 gives 10666, cut to 10664, and the buffer takes 31992 bytes.
    segmentSize = static_cast<uint32_t>(uint64_t{format.samplesPerSecond} * seconds * blockAlign / 3);
    segmentSize -= segmentSize % blockAlign;
    bufferSize = 3 * segmentSize;
    if (segmentSize == 0) return nullptr;
    std::unique_ptr<SoundBuffer> buffer = directSound->CreateBuffer(format, bufferSize);
    if (buffer && SetSegmentNotifications(*buffer, segmentSize, index, records) != kSoundOk) buffer.reset();
    return buffer;
}

bool TakePlayCursor(uint32_t cursor, uint32_t writePosition, uint32_t bufferSize, uint32_t& lastCursor,
                    uint32_t& playedBytes) {
    // The segment's first byte counts as inside: a refill there would overwrite what plays next.
    if (cursor >= writePosition && cursor < writePosition + bufferSize / 3) return false;
    // A cursor behind the last one has wrapped: in a 300-byte ring, going from 250 to 20 adds 70.
    playedBytes += cursor >= lastCursor ? cursor - lastCursor : cursor + bufferSize - lastCursor;
    lastCursor = cursor;
    return true;
}
