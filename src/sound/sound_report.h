#pragma once
// Sound failures are never fatal: each is printed on the console in the words of the call that met
// it, and the same line goes to the log. The console belongs to the main thread, so a line made on
// the sound thread (the follow-on music it starts) waits there until the next frame's sound update.

// Formats at most the console's line length and reports it.
void ReportSoundFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the lines the sound thread left; main thread only (SoundManager::Update calls it).
void PrintPendingSoundReports();
