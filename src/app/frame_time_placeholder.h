#pragma once
// Stand-in for the frame clock's real frame time until the frame tick lands: seconds of the last
// frame before the game speed.

extern double realFrameTime;
