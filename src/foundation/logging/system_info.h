#pragma once

// Writes the start-up lines that identify the machine, the user and the date to the debug log.
void LogSystemInformation();

// The local date and time as the logs write them: "MM/DD/YY" and "HH:MM:SS".
void FormatDateTime(char (&date)[16], char (&time)[16]);
