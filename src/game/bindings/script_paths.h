#pragma once
// Where a file a script names may be, asked where the name enters a script function. A person may have
// typed the line on the console, so a refusal is told there as well as in the log (WarnOnConsole),
// naming the function, the path and the rule; then nothing is read or written.

#include <string>

// The data folders (IsScriptReadPathAllowed): definitions, models, pictures.
bool ScriptMayRead(const char* function, const char* path);
// The data folders and the user's folder: files the scripts read that the game or they may also
// have written there.
bool ScriptMayReadOwn(const char* function, const char* path);
// The game's data folder and the user's folder, judged where the write lands, never through a link
// (IsScriptWritePathAllowed).
bool ScriptMayWrite(const char* function, const char* path);
// The same places for a file the scripts keep and read back from where they wrote it.
bool ScriptMayKeep(const char* function, const char* path);
// ScriptMayKeep for a file of the scripts' own kind (a camera path's keys), which never takes the place
// of a file of the program's sets (a location's text or companions, a save or its record or picture)
// nor of the settings.
bool ScriptMayKeepApart(const char* function, const char* path);
// The files functions' rule, for a path already refused: told as the others are.
void TellRefusedPath(const char* function, const char* path);

// The one step by which a file a person asked for (a line typed, a key pressed) and did not get is
// told, on the console and in the log: "ASKER: "PATH" WHAT", WHAT saying what was not done and why
// ("is not loaded: ..."); without a path, "ASKER: WHAT". logFile names the file in the log where it is
// known as a host path.
void TellFileRefused(const char* asker, const char* path, const std::string& what, const char* logFile = nullptr);
