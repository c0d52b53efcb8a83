#pragma once
// The user's data folder: where the program writes its own files (the script error log, files that
// scripts write). VELTOR_DATA_DIR when set (tests use it), else $XDG_DATA_HOME/veltor, else
// ~/.local/share/veltor.

#include <string>

std::string UserDataFolder();
// Creates the folder (and its parents) when missing; false when it cannot be created.
bool EnsureUserDataFolder();
