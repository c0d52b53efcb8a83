#pragma once
// Stand-in for the frame clock's reference frame time until the frame tick lands: the fixed step,
// in seconds, that per-frame work driven by the scripts advances by.

extern float referenceFrameTime;  // 0.05
