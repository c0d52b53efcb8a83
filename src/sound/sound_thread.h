#pragma once
// The sound thread: it sleeps on the streaming events (soundEvents) and hands each one to its
// handler, so that the segment just played by a channel, the music or the speech is refilled and a
// stopped buffer is marked ended. The events of streaming index i are entries 2i (segment played)
// and 2i + 1 (buffer stopped); channels take indexes 0 .. channelCount - 1, the music stream
// channelCount and the speech stream channelCount + 1.

#include <atomic>

constexpr int kSoundThreadWaitMs = 100;  // the longest a stop request waits

extern std::atomic<bool> soundThreadStop;     // asks the thread to end; the thread clears it
extern std::atomic<bool> soundThreadStarted;
// Set when the system first refused the thread its higher priority (the refusal is logged once).
extern std::atomic<bool> soundThreadPriorityRefused;

// Starts the thread when it is not running, waiting on the 2 x channelCount + 4 events of the sound
// manager's channels and streams (soundManager's channel count, read once here), and raises its
// priority above normal, so that segments are refilled within their play time. The events must
// exist until StopSoundThread. Main thread only. A thread the system cannot make throws the
// out-of-memory exception, and the thread stays unstarted.
void StartSoundThread();
// Asks the thread to end and joins it (within one wait period). The caller must not hold soundMutex,
// which the thread may be waiting for. Main thread only.
void StopSoundThread();

// True on the sound thread.
bool IsSoundThread();

// Hands the result r of a wait on the first count events to its handler under soundMutex: the music
// and speech pairs are the last four entries, every other pair is channel r / 2. Odd entries (stop)
// always reach OnEnd; even entries (segment) reach OnSegment only while the object is playing.
// Results outside 0 .. count - 1 (a time-out, a failure) do nothing.
void DispatchSoundEvent(int r, int count);
