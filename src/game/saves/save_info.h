#pragma once
// The information record beside a saved game (the same path with ".inf"): when it was made and the
// name shown in the save list. A BIN file whose root is the list "gi01" with "time", "flag" and,
// when the save has one, "name".

#include <cstdint>
#include <optional>
#include <string>

class SaveInfo {
public:
    static constexpr int32_t kNameIsKey = 1;  // flag bit 0: the name is a localisation key
    static constexpr size_t kMaxLabel = 255;  // bytes of a list label

    // Host paths. Write replaces the file only when the new one is whole. Read fails unless the
    // root is "gi01"; unknown tags are skipped; on failure the record is unchanged.
    bool Write(const char* hostPath) const;
    bool Read(const char* hostPath);
    // The record of the save at the game path (its file at hostSavePath): the ".inf" beside it; a
    // missing time becomes the save's last-write time, a missing name the save's file name (then not
    // a key). Always true: a save without a readable record is still listed.
    bool Load(const std::string& savePath, const std::string& hostSavePath);
    // The name, through the localisation table when it is a key; none without one or for a key the
    // table lacks.
    std::optional<std::string> DisplayName() const;
    // The list label: the local date, " [HH:MM] ", then the display name or the file's base name;
    // cut to kMaxLabel bytes. Empty when there is nothing to show.
    std::string TimeLabel() const;
    bool IsAuto() const { return (flags & kNameIsKey) != 0; }

    std::string path;  // the save's game path
    std::optional<std::string> name;
    int32_t flags = 0;
    int32_t time = 0;  // seconds since 1970; 0: none
};

// The file name without folder and extension ("saves\user_0\save_0001.sav" gives "save_0001").
std::string SaveBaseName(const std::string& path);
