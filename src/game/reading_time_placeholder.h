#pragma once
// Stand-in for the game configuration's reading times until the configuration reader lands: the
// display time of a text is its character count times readSpeed plus readMin.

inline float readSpeed = 0.07f;  // seconds per character; the reader keeps it above 0.01
inline float readMin = 2.0f;     // seconds; the reader keeps it at 0 or above
