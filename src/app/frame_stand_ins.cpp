/*
 * Defines the cheat flag, initially off, and the restartable frame ticker.
 */
#include "app/frame_stand_ins.h"

uint8_t cheatEnabled = 0;
Ticker frameTimer;

void ResetFrameTimer() { frameTimer.Restart(); }
