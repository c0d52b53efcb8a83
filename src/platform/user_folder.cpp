/*
 * Works the path out from the environment on each call; variables set to an empty string count as
 * unset, and without HOME the path is relative to the current directory.
 */
#include "platform/user_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string UserDataFolder() {
    if (const char* dir = std::getenv("VELTOR_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/veltor";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/veltor";
}

bool EnsureUserDataFolder() {
    std::error_code error;
    std::filesystem::create_directories(UserDataFolder(), error);
    // Judged by the folder's presence, so one that already existed also succeeds.
    return std::filesystem::is_directory(UserDataFolder(), error);
}
