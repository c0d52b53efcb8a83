#pragma once
// The program's debug log: a file in the user's data folder that takes every line, and the terminal,
// which shows only what a user needs (errors, and at start where the log is). What the libraries
// underneath print on standard error (the sound and GL drivers) goes to the file too.

#include <string>

// "veltor.log" in the user's data folder.
std::string ProgramLogPath();

// Opens the log file afresh, moves standard error into it and prints where it is on the terminal.
// The terminal's level comes from VELTOR_LOG_LEVEL (default: errors only). Without a writable
// folder the log has no file and its lines at the terminal's level still reach the terminal.
void OpenProgramLog();

// Gives standard error and the terminal level back as they were before OpenProgramLog; the log
// keeps its file.
void CloseProgramLog();
