#pragma once
// What every streaming sound object (sample channel, music and speech stream) does alike: its buffer
// is a ring of three segments, the end of each segment signals the object's segment event, and the
// sound thread refills the segment just played.

#include <cstdint>
#include <memory>

#include "platform/sound/sound_buffer.h"

// Sets the four notifications of streaming index i into records and on the buffer: the last byte of
// each segment with event soundEvents[2i], the stop with soundEvents[2i + 1]. The buffer's result.
int32_t SetSegmentNotifications(SoundBuffer& buffer, uint32_t segmentSize, int32_t index, SoundNotify (&records)[4]);

// Makes the buffer of a streaming object on directSound: seconds of sound of the format in three
// equal segments of whole frames (segmentSize = trunc(rate x seconds x block align / 3), rounded down
// to the block align; bufferSize = 3 segments), with the notifications of streaming index i. Null
// when there is no device, the segments would be empty or the device refuses the format.
std::unique_ptr<SoundBuffer> CreateStreamBuffer(const WaveFormat& format, uint32_t seconds, int32_t index,
                                                uint32_t& segmentSize, uint32_t& bufferSize, SoundNotify (&records)[4]);

// The cursor check that starts a refill. False when the play cursor lies inside the segment at
// writePosition (it is still being played, or about to be: the notification is given up). Otherwise
// playedBytes grows by the distance from lastCursor to cursor around the ring and lastCursor moves.
bool TakePlayCursor(uint32_t cursor, uint32_t writePosition, uint32_t bufferSize, uint32_t& lastCursor,
                    uint32_t& playedBytes);
