#pragma once
// Stand-in for the frame clock's game frame time until the frame tick lands: seconds of the last
// frame after the game speed.

extern double frameTime;
