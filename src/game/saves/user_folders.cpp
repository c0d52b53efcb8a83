// The save folder, its user folders and the names of new users and saves. Every path here is a
// game path (backslashes) inside the save folder, which lives in the user's data folder; only
// ResolveSavePath turns one into a host path.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "characters/companions/hero_tag.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/directories.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "platform/user_folder.h"

namespace {

// A player that could not be made is told on the screen, and in the terminal and the log with the
// folder.
void ReportUserNotCreated(const std::string& name, const std::string& folder, const char* why) {
    debugLog->Warning(folder.c_str(), 0, "user \"%.255s\" not created: %s", name.c_str(), why);
    const char* text = localStrings.Get("msg.userNotCreated", true);
    // The English text stands in when the language files have no entry, so the player still sees a
    // message.
    guiManager.MessageBox(text ? text : "The player could not be created.", GUIManager::kBoxOk, "msg_user_not_created",
                          nullptr, UnownedCloseObject());
}

// The components of a game path with "." dropped and ".." applied; false when the path is
// absolute, names a drive or climbs above its start.
bool SplitPath(std::string_view path, std::vector<std::string>& parts) {
    // Clears the caller's vector first, and a false return can leave the components read so far in
    // it, so parts counts only after true. For example "a\b\..\c" gives a, c, while "a\..\..\b"
    // fails at the second "..", when nothing is left to pop.
    parts.clear();
    if (!IsSafeGamePath(path)) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        // When no separator is left, end is path.size(), so this steps past the size and ends the
        // loop. A trailing separator costs one more pass with an empty part, which is dropped.
        start = end + 1;
    }
    return true;
}

// Joins the first count components with backslashes and no trailing one; count must not exceed
// parts.size().
std::string JoinPath(const std::vector<std::string>& parts, size_t count) {
    std::string joined;
    for (size_t i = 0; i < count; ++i) {
        if (i) joined += '\\';
        joined += parts[i];
    }
    return joined;
}

// A folder's own name as read from the disk: usable only when it is one plain component.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// symlink_status does not follow links, so a link with a missing target still counts as taken. So
// does a path whose status cannot be read, since only not_found means free: a new user or save
// never gets a name that is merely unreadable.
bool HostPathExists(const std::string& hostPath) {
    std::error_code error;
    return std::filesystem::symlink_status(hostPath, error).type() != std::filesystem::file_type::not_found;
}

// What the question box keeps until it is answered. The name is a copy, as the pointer given to
// AddUser need not live that long.
struct ReplaceRequest {
    uint32_t hero;
    std::string name;
};

// Only reads the request; AddUser handed its ownership over with OwnedCloseObject, so it must not
// be freed here.
void ReplaceOnYes(GUIButton* /*button*/, void* data) {
    const auto* request = static_cast<const ReplaceRequest*>(data);
    gameSession.ReplaceUser(request->hero, request->name.c_str());
}

}  // namespace

// Stores the folder in lower case without trailing separators, because the other methods append
// "\" and a name to it: "Saves\" becomes "saves". Null, an empty string or nothing but separators
// leaves no save folder, and the methods that need one then refuse.
void GameSession::SetSaveDir(const char* folder) {
    std::string name = folder ? LowerCaseAscii(folder) : std::string();
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    if (name.empty()) saveFolder.reset();
    else saveFolder = name;
}

bool GameSession::ResolveSavePath(std::string_view path, std::string& hostPath, std::string* why) const {
    std::vector<std::string> base, parts;
    // A save folder such as "." splits into no components, and every path would then count as
    // inside it, so it is treated as no folder at all.
    if (!saveFolder || !SplitPath(*saveFolder, base) || base.empty()) {
        // A string_view need not end in a 0 byte, so the length is passed along, cut to 300 to
        // keep the log line short.
        debugLog->Printf("\"%.*s\": there is no save folder\n", static_cast<int>(std::min<size_t>(path.size(), 300)),
                         path.data());
        if (why) *why = "there is no save folder";
        return false;
    }
    // Strictly more components than the save folder has: the folder itself is refused, and callers
    // that want it must ask for something below it, as UserFolder does.
    bool inside = path.size() <= kMaxUserPath && SplitPath(path, parts) && parts.size() > base.size();
    for (size_t i = 0; inside && i < base.size(); ++i) inside = CompareNoCase(parts[i], base[i]) == 0;
    if (!inside) {
        debugLog->Printf("\"%.*s\": refused, saves stay inside the save folder \"%s\"\n",
                         static_cast<int>(std::min<size_t>(path.size(), 300)), path.data(), saveFolder->c_str());
        if (why) *why = "saves stay inside the save folder \"" + *saveFolder + "\"";
        return false;
    }
    std::error_code error;
    const std::string root = std::filesystem::absolute(UserDataFolder(), error).string();
    // Built from the cleaned components, not from the path as given, so what is resolved is
    // exactly what was checked above.
    if (!error && ResolvePathIn(root, JoinPath(parts, parts.size()), hostPath)) return true;
    if (why) *why = "it leads out of the user's folder";
    return false;
}

// The subfolder counts only when the current user's folder is not asked for or no user is
// selected. The result ends in a backslash, ready for a file name; it is empty only when there is
// neither a folder to use nor a save folder.
std::string GameSession::UserFolder(bool current, const char* subfolder) {
    std::string folder;
    if (current && !userFolder.empty()) {
        folder = userFolder;
    } else {
        if (!saveFolder) return {};
        folder = *saveFolder;
        if (subfolder && *subfolder) folder += std::string("\\") + subfolder;
    }
    std::string host;
    // ResolveSavePath refuses the save folder itself, so a dummy component "x" is resolved
    // instead, and its two characters, separator and x, are cut off again.
    if (ResolveSavePath(folder + "\\x", host)) {
        host.resize(host.size() - 2);
        CreateDirectoryTree(host.c_str(), true);
    }
    return folder + "\\";
}

// A null subfolder means the current user's folder, or the save folder while no user is selected;
// an empty one means the save folder itself. Saves are appended to the list and the return value
// counts only those added.
int32_t GameSession::ListSaves(std::vector<SaveInfo>& list, const char* subfolder, bool sort) {
    std::string folder;
    if (subfolder) {
        if (!saveFolder) return 0;
        folder = *saveFolder + (*subfolder ? std::string("\\") + subfolder : std::string());
    } else {
        folder = !userFolder.empty() ? userFolder : saveFolder ? *saveFolder : std::string();
    }
    std::string host;
    if (folder.empty() || !ResolveSavePath(folder + "\\*.sav", host)) return 0;
    const size_t before = list.size();
    // A record's time is in whole seconds: an autosave and a quick save made in the same second
    // tie, and the quick load must still take the one written last. The save file's own write
    // time, finer, breaks the tie.
    std::vector<std::pair<SaveInfo, std::filesystem::file_time_type>> found;
    for (const FileFindData& entry : FindFiles(host.c_str())) {
        if (entry.attrib & kFileAttributeDirectory) continue;
        std::string hostSave;
        const std::string path = folder + "\\" + entry.name;
        // Resolving the pattern says nothing about the names it finds, so each entry is checked
        // and resolved on its own.
        if (!IsPlainName(entry.name) || !ResolveSavePath(path, hostSave)) continue;
        SaveInfo info;
        info.Load(path, hostSave);
        std::error_code error;
        const auto written = sort ? std::filesystem::last_write_time(hostSave, error) : std::filesystem::file_time_type{};
        // A save whose write time cannot be read gets the earliest one and so goes last among
        // saves of the same second.
        found.emplace_back(std::move(info), error ? std::filesystem::file_time_type::min() : written);
    }
    if (sort)
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            // Newest first. Records of 100, 100 and 90 seconds, the first two written at 100.2 and
            // 100.7, come out as the 100.7 one, the 100.2 one, then 90.
            return a.first.time != b.first.time ? a.first.time > b.first.time : a.second > b.second;
        });
    for (auto& [info, written] : found) list.push_back(std::move(info));
    return static_cast<int32_t>(list.size() - before);
}

int32_t GameSession::ListUsers(std::vector<std::unique_ptr<UserProfile>>& list, bool sort) {
    std::string host;
    if (!saveFolder || !ResolveSavePath(*saveFolder + "\\*", host)) return 0;
    const size_t before = list.size();
    for (const FileFindData& entry : FindFiles(host.c_str())) {
        // A link is not a user folder: deleting the profile must never reach outside.
        if (!(entry.attrib & kFileAttributeDirectory) || (entry.attrib & kFileAttributeReparsePoint)) continue;
        if (!IsPlainName(entry.name)) continue;
        auto profile = std::make_unique<UserProfile>();
        profile->Load(*saveFolder + "\\" + entry.name);
        list.push_back(std::move(profile));
    }
    // Sorts only the profiles added by this call; those already in the list keep their places.
    if (sort)
        std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(before), list.end(),
                         [](const auto& a, const auto& b) { return a->key < b->key; });
    return static_cast<int32_t>(list.size() - before);
}

void GameSession::RefreshUsers() {
    // Destroys the profiles, so a UserProfile pointer taken from FindUser or FindUserByFolder
    // before this call dangles after it.
    users.clear();
    ListUsers(users, true);
    // The only profile is the only choice, also while a developer's entry is offered beside it.
    if (userFolder.empty() && users.size() == 1) SelectProfile(users.front().get());
}

// A binary search, which works only while users is sorted by key, as RefreshUsers leaves it. The
// name is lowered first, so case does not matter; with equal keys the first profile is returned.
UserProfile* GameSession::FindUser(const char* name) const {
    if (!name) return nullptr;
    const std::string key = LowerCaseAscii(name);
    const auto at = std::lower_bound(users.begin(), users.end(), key,
                                     [](const auto& profile, const std::string& k) { return profile->key < k; });
    return at != users.end() && (*at)->key == key ? at->get() : nullptr;
}

UserProfile* GameSession::FindUserByFolder(const char* folderName) const {
    if (!folderName) return nullptr;
    const std::string folder = LowerCaseAscii(folderName);
    // The list is sorted by key, not by folder, so this looks at one profile after another, from
    // the back: of two with the same folder the later one wins.
    for (auto it = users.rbegin(); it != users.rend(); ++it)
        if ((*it)->folder == folder) return it->get();
    return nullptr;
}

bool GameSession::IsCurrentUser(const UserProfile* profile) const {
    return !userFolder.empty() && profile && !profile->folder.empty() && userFolderName == profile->folder;
}

// The old selection is cleared before anything is checked, so a missing or refused folder leaves
// no user selected and the hero tag as it was. The arguments must not point into the three strings
// cleared here.
void GameSession::SelectUser(const char* name, const char* folderName, uint32_t hero) {
    userName.clear();
    userFolder.clear();
    userFolderName.clear();
    if (!folderName || !saveFolder) return;
    std::string host;
    if (!IsPlainName(folderName) || !ResolveSavePath(*saveFolder + "\\" + folderName, host)) return;
    userFolder = *saveFolder + "\\" + folderName;
    userFolderName = folderName;
    if (name) userName = name;
    SetHeroTag(hero);
}

void GameSession::SelectProfile(const UserProfile* profile) {
    if (!profile) {
        SelectUser(nullptr, nullptr, 0);
        return;
    }
    SelectUser(profile->name.c_str(), profile->folder.c_str(), profile->hero);
}

// Returns the new user's game path, or nothing on failure. Only a profile that reached the disk is
// selected, so a failed attempt leaves the previous selection alone.
std::optional<std::string> GameSession::CreateUser(const char* name, uint32_t hero, bool select) {
    const std::string given = name ? name : "";
    if (!saveFolder) {
        debugLog->Printf("user \"%.255s\" not created: there is no save folder\n", given.c_str());
        return std::nullopt;
    }
    if (given.size() > kMaxUserPath) {
        debugLog->Printf("user \"%.64s...\" not created: the name is longer than %zu bytes\n", given.c_str(),
                         kMaxUserPath);
        return std::nullopt;
    }
    std::string folderName, path, host;
    // Takes the lowest free number: with user_0 and user_2 present it picks user_1. The loop stops
    // at the first hit, so host still belongs to path afterwards; an empty path means all the
    // numbers are taken.
    for (int n = 0; n <= 9998 && path.empty(); ++n) {
        folderName = "user_" + std::to_string(n);
        if (!ResolveSavePath(*saveFolder + "\\" + folderName, host)) return std::nullopt;
        if (!HostPathExists(host)) path = *saveFolder + "\\" + folderName;
    }
    if (path.empty() || !CreateDirectoryTree(host.c_str(), true)) {
        ReportUserNotCreated(given, path.empty() ? *saveFolder : path, "no user folder could be made");
        return std::nullopt;
    }
    UserProfile profile;
    profile.SetName(given);
    profile.hero = hero;
    // The whole game path, whereas DeleteUserFolder accepts only a bare folder name; this local
    // profile must not be passed there.
    profile.folder = path;
    // A folder without its profile (a full disk) would be listed as a player of another name: it goes.
    if (!profile.Save()) {
        DeleteTree(host.c_str(), true);
        ReportUserNotCreated(given, path, "the profile could not be written");
        return std::nullopt;
    }
    if (select) {
        userName = given;
        userFolder = path;
        userFolderName = folderName;
        SetHeroTag(hero);
    }
    return path;
}

// No profile means nothing to delete, which counts as success. The plain name check limits
// deletion to a direct child of the save folder.
bool GameSession::DeleteUserFolder(const UserProfile* profile) {
    if (!profile) return true;
    std::string host;
    if (!saveFolder || !IsPlainName(profile->folder) || !ResolveSavePath(*saveFolder + "\\" + profile->folder, host))
        return false;
    return DeleteTree(host.c_str(), true);
}

void GameSession::AddUser(uint32_t hero, const char* name) {
    const char* question = FindUser(name) ? localStrings.Get("msg.reallyReplaceUser", true) : nullptr;
    if (question) {
        auto* request = new ReplaceRequest{hero, name ? name : ""};
        guiManager.MessageBox(question, GUIManager::kBoxYes | GUIManager::kBoxCancel, "msg_replace_user", ReplaceOnYes,
                              OwnedCloseObject(request));
        return;
    }
    ReplaceUser(hero, name);
}

// The old folder goes first; if it cannot be deleted, no second player of that name is made.
bool GameSession::ReplaceUser(uint32_t hero, const char* name) {
    if (UserProfile* existing = FindUser(name)) {
        if (!DeleteUserFolder(existing)) {
            debugLog->Printf("user \"%s\": the old folder \"%s\" cannot be deleted\n", existing->name.c_str(),
                             existing->folder.c_str());
            return false;
        }
    }
    const bool created = CreateUser(name, hero, true).has_value();
    // Runs even when the creation failed, because the old folder may already be gone and users
    // would still list it. From here on, existing is no longer valid.
    RefreshUsers();
    // Without a user folder the game would begin with nowhere to save.
    if (!created) return false;
    pendingRequest = 1;
    return true;
}

// Puts the number in place of each "*" and takes the first name no user has: with "Player 1" and
// "Player 2" in use, "Player *" gives "Player 3". If all 999 are in use, the last one tried is
// returned.
std::string GameSession::DefaultUserName() const {
    const char* text = localStrings.Get("playerName", true);
    const std::string pattern = text ? text : "Player *";
    std::string candidate;
    for (int n = 1; n <= 999; ++n) {
        candidate.clear();
        for (char c : pattern) {
            if (c == '*') candidate += std::to_string(n);
            else candidate += c;
        }
        if (!FindUser(candidate.c_str())) break;
    }
    return candidate;
}

// Finds the lowest unused number but creates no file, so a second call before the save is written
// returns the same name.
std::optional<std::string> GameSession::NextSaveName() {
    const std::string folder = UserFolder(true);
    if (folder.empty()) return std::nullopt;
    std::string host;
    for (int n = 0; n <= 9998; ++n) {
        // "save_9998.sav" takes 13 characters and the final 0 byte, so 16 is enough; a longer
        // pattern or a higher limit needs this checked again.
        char name[16];
        std::snprintf(name, sizeof name, "save_%04d.sav", n);
        if (!ResolveSavePath(folder + name, host)) return std::nullopt;
        if (!HostPathExists(host)) return folder + name;
    }
    return std::nullopt;
}
