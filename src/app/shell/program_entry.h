#pragma once
// The program entry: reads the switches and the saved video settings, creates the main window,
// starts the services and runs the frame loop until an Exception ends it.

class Exception;

// Runs the program with the arguments in cmdArgv; returns 0 after a quit, 1 when an exit message
// says why the program ended (a fatal error, no data folder).
int WinMain();

// The display mode from the saved video settings and the switches, on top of desktopWidth and
// desktopHeight: sets displayWidth, displayHeight, displayBits, fsaaEnabled and the gamma levels.
void ReadVideoSettings();

// What the entry does with the exception that ended the program: the exit message becomes its text
// ("Not enough memory!" for an exhausted allocator, whatever the text) and is logged when not empty.
void ReportExitException(const Exception& e);
