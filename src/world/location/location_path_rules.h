#pragma once
// Where a script may read and write location files: reads stay inside the data roots; writes (and
// the folders made for them) inside the first data root or the user's own folder. The script
// functions check their path argument here where it enters, so that a script cannot reach elsewhere.

// True when path (as a script gives it, "\" or "/" separated) names a file inside a data root.
bool IsScriptReadPathAllowed(const char* path);
// True when a write to path (or a folder made there) lands inside the first data root or inside the
// user's folder: a game path is resolved under the data root as the writers resolve it, an absolute
// one ("/...", without "." or "..") is taken as written; its folder, with every symbolic link
// followed, must lie inside one of the two, and the path itself must not be a symbolic link, which
// a write would go through. The second data root is only read.
bool IsScriptWritePathAllowed(const char* path);
