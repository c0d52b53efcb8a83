#include "sound/stream_ring.h"

#include "sound/sound_globals.h"

int32_t SetSegmentNotifications(SoundBuffer& buffer, uint32_t segmentSize, int32_t index, SoundNotify (&records)[4]) {
    const bool known = index >= 0 && 2 * index + 1 < kSoundEventSlots;
    SoundEvent* segmentEvent = known ? soundEvents[2 * index] : nullptr;
    SoundEvent* stopEvent = known ? soundEvents[2 * index + 1] : nullptr;
    for (uint32_t i = 0; i < 3; ++i) records[i] = {segmentSize * (i + 1) - 1, segmentEvent};
    records[3] = {kSoundNotifyStop, stopEvent};
    return buffer.SetNotificationPositions(records, 4);
}

bool TakePlayCursor(uint32_t cursor, uint32_t writePosition, uint32_t bufferSize, uint32_t& lastCursor,
                    uint32_t& playedBytes) {
    // The segment's first byte counts as inside: a refill there would overwrite what plays next.
    if (cursor >= writePosition && cursor < writePosition + bufferSize / 3) return false;
    playedBytes += cursor >= lastCursor ? cursor - lastCursor : cursor + bufferSize - lastCursor;
    lastCursor = cursor;
    return true;
}
