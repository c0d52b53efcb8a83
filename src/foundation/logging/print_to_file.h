#pragma once
// One-line notes that developers collect in text files of their own (the names of missing content
// files and the like), beside the debug log.

// Appends one printf-formatted line of at most 511 characters to the text file fileName in the
// user's data folder, creating both when missing. A failure to write is ignored: the notes are an
// aid, never needed for the program to go on.
void PrintToFile(const char* fileName, const char* format, ...) __attribute__((format(printf, 2, 3)));
