#pragma once
// A player's profile: one folder in the save folder holding "user.inf" (a BIN file whose root is
// the list "ui01" with "hero" and, when the profile has one, "name") and the player's saves.

#include <cstdint>
#include <memory>
#include <string>

class UserProfile {
public:
    // Without a folder: false. Otherwise writes user.inf into the folder, which then holds the
    // folder's game path (as GameSession::CreateUser sets it); replaced only when the new file is whole.
    bool Save() const;
    // Reads user.inf of the user folder at the game path. A file that cannot be read, or has no
    // name, names the profile after its folder (hero 0 when unreadable). The folder member becomes
    // the folder's own name, lower-cased. Always true.
    bool Load(const std::string& folderPath);
    std::unique_ptr<UserProfile> Clone() const { return std::make_unique<UserProfile>(*this); }
    // Host path; fails unless the root is "ui01"; other tags are skipped.
    bool Read(const char* hostPath);
    bool Write(const char* hostPath) const;
    void SetName(const std::string& text);

    std::string name;
    std::string key;     // the name lower-cased: the users list is sorted and searched by it
    std::string folder;  // the folder's own name, lower-cased (or its game path before Save)
    uint32_t hero = 0;   // the hero tag
};
