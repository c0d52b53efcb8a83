#pragma once
// Where a file a script names may be, asked where the name enters a script function. A person may have
// typed the line on the console, so a refusal is told there as well as in the log (WarnOnConsole),
// naming the function, the path and the rule; then nothing is read or written.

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
// The files functions' rule, for a path already refused: told as the others are.
void TellRefusedPath(const char* function, const char* path);
