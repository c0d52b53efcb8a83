#pragma once
// The developer flag, set by the "-editor" switch: while it is set, the location editor runs with its
// displays and property panel, and content that cannot be found is noted in files of the user's data
// folder ("model_missing.txt").

#include <cstdint>

extern uint8_t developerMode;
