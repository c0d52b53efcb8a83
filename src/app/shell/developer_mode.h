#pragma once
// The developer flag: while it is set, content that cannot be found is noted in files of the user's
// data folder ("model_missing.txt"). Nothing in the program switches it on.

#include <cstdint>

extern uint8_t developerMode;
