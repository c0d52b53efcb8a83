/*
 * Keeps notice keys in a vector searched from the front; ShowInfo returns true even when the key
 * was already there.
 */
#include "screens/gui_info_placeholder.h"

#include <algorithm>

bool GUIInfo::ShowInfo(const char* key) {
    if (!key) return false;
    if (std::find(lines.begin(), lines.end(), key) == lines.end()) lines.emplace_back(key);
    return true;
}

bool GUIInfo::RemoveInfo(const char* key) {
    if (!key) return false;
    const auto at = std::find(lines.begin(), lines.end(), key);
    if (at == lines.end()) return false;
    lines.erase(at);
    return true;
}
