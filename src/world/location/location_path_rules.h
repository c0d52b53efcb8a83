#pragma once
// Where a script may read and write location files: reads stay inside the data roots; writes (and
// the folders made for them) inside the data roots or the user's own folder. The script functions
// check their path argument here where it enters, so that a script cannot reach elsewhere.

// True when path (as a script gives it, "\" or "/" separated) names a file inside a data root.
bool IsScriptReadPathAllowed(const char* path);
// True when path names a file (or a folder to create) inside a data root or inside the user's folder.
// Absolute paths are judged by their text with "." and ".." resolved; relative ones are game paths.
bool IsScriptWritePathAllowed(const char* path);
