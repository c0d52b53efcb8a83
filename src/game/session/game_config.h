#pragma once
// Values of the game's configuration file that the text displays read: a line of text stays on
// screen for its length times readSpeed plus readMin seconds. GameSession::ReadConfig sets them.

inline float readSpeed = 0.07f;  // seconds per character; the reader keeps it at 0.01 or above
inline float readMin = 2.0f;     // seconds; the reader keeps it at 0 or above

// Puts the values the configuration file sets (these, the balance, the start time of day, the light
// limits) back to those of a fresh start, so that a file can be read again as at the game's start.
void ResetConfigValues();
