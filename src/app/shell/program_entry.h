#pragma once
// The program entry: reads the switches and the saved video settings, creates the main window,
// starts the services and runs the frame loop until an Exception ends it.

#include <string>

class Exception;

// Runs the program with the arguments in cmdArgv; returns 0 after a quit, 1 when an exit message
// says why the program ended (a fatal error, no data folder).
int WinMain();

// The parts of WinMain, for a caller that turns the loop itself. StartProgram opens the log and the
// window and starts the services; false when the start failed (exitMessage says why). StopProgram
// takes the exception that ended the loop (a std::bad_alloc as OutOfMemoryException()): shuts the
// services down and reports it. EndProgram closes the window and the log and returns WinMain's
// status.
bool StartProgram();
void StopProgram(const Exception& e);
int EndProgram();

// A switch of a width and an optional height in pixels ("-size", "-waterMirror"), each a whole
// number from 1 to 16384: true with them set (given: the switch as written). A switch with other
// values is refused with a line in the log and changes nothing.
bool SizeSwitch(const char* name, int& width, int& height, std::string* given = nullptr);

// The display mode from the saved video settings and the switches, on top of desktopWidth and
// desktopHeight: sets displayWidth, displayHeight, displayBits, fsaaEnabled and the gamma levels.
void ReadVideoSettings();

// What the entry does with the exception that ended the program: the exit message becomes its text
// ("Not enough memory!" for an exhausted allocator, whatever the text) and is logged when not empty.
void ReportExitException(const Exception& e);
