#pragma once
// Stand-ins for values of start-up and of the frame loop that the console needs before those parts
// exist. They keep the names the start-up and frame code will own and are replaced by them.

#include <cstdint>

#include "foundation/clock.h"

// "-cheat" was given: the Tab key may open the console's input line.
extern uint8_t cheatEnabled;

// The main loop's 20 Hz ticker (stopped until start-up starts it).
extern Ticker frameTimer;

// Forgets the time spent in a long operation so that the next frame does not count it.
void ResetFrameTimer();
