#pragma once

// Writes the start-up lines that identify the machine, the user and the date to the debug log.
void LogSystemInformation();
