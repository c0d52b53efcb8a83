#pragma once
// The texture filtering that GUI drawing last set on stage 0. Pictures, texts and memos compare their
// choice with it and send the three filter states only when it differs; the shell's GUI pass sets
// point filtering on the device and writes 0 here.

#include <cstdint>

// 1 linear filtering, 0 point filtering.
extern uint8_t guiFilterState;

// Makes stage 0 filter linearly (true) or by point (false); nothing is sent while guiFilterState
// already says so. Linear filtering is only sent to a hardware driver (level above 0), with linear
// mip filtering when the device can do it.
void ApplyGuiFilter(bool filter);
