#pragma once
// The program's arguments and its switches. Linux hands the arguments over already split; the
// splitting rules of a single command-line text are kept in ParseCommandLine for tools and tests.

#include <cstddef>

extern int cmdArgc;
extern char** cmdArgv;

// Shown in a message box when the process exits, when not empty.
extern char exitMessage[1024];
// Set and cleared by the window's activation handling.
extern bool appInactive;

// One pass over text: counts the arguments and the bytes their texts need (each with its zero).
// When both output areas are given they are filled: pointers[i] points into characters.
void ParseCommandLine(const char* text, char** pointers, int* count, char* characters, std::size_t* characterCount);

// Installs the program's own arguments as cmdArgc/cmdArgv (one block, null after the last one) and
// fixes the time origin. Called first thing by the entry; ShowExitMessage frees the block at exit.
void InitCommandLine(int argc, const char* const* argv);

// Index (1 or more) of the first argument after the program path equal to name without regard to
// case, or 0.
int FindSwitch(const char* name);

void ShowExitMessage();

// Takes the pending window events and dispatches them; blocks while the application is inactive and
// no quit is pending. Installed as idleHook by the entry.
int PumpMessages();
