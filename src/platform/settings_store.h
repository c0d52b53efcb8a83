#pragma once
// The settings store: keys with named values, as the program kept them in the registry, in a text file
// of the user's configuration folder. Writes go to a temporary file that is then renamed, so a crash
// never leaves a half-written file. A line that cannot be read is skipped with a log line naming the
// file and the line, and the rest is read; a file with such lines (or one that cannot be read at all)
// is left alone until the next write, which first keeps it as "settings.txt.bad".

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class SettingType : uint8_t { Dword, String, Binary };

struct SettingValue {
    SettingType type = SettingType::Dword;
    std::vector<uint8_t> bytes;  // a dword is 4 little-endian bytes; a string has no terminating zero
};

class SettingsStore {
public:
    // The folder: VELTOR_CONFIG_DIR when set, else $XDG_CONFIG_HOME/veltor, else ~/.config/veltor.
    static std::string DefaultFolder();
    static constexpr const char* kFileName = "settings.txt";

    explicit SettingsStore(std::string folder = DefaultFolder());

    // Key paths are compared without regard to case, like "Software\Tallowick\Veltor".
    // Creates the key when missing. The file is written with the next value, so a damaged file is
    // not replaced merely by reading settings.
    void CreateKey(const std::string& key);

    bool Get(const std::string& key, const std::string& name, SettingValue& value) const;
    // False for a value of another type, which is logged: its reader keeps its default.
    bool GetDword(const std::string& key, const std::string& name, uint32_t& value) const;
    bool GetString(const std::string& key, const std::string& name, std::string& value) const;

    // Changes the value in memory only; Save writes it.
    void Put(const std::string& key, const std::string& name, const SettingValue& value);
    void PutDword(const std::string& key, const std::string& name, uint32_t value);

    // Re-reads the file; a missing file is an empty store, a damaged line is logged and skipped, a
    // file that cannot be read is logged and ignored.
    void Reload();
    // Writes every key and value: temporary file, then rename. A file that was not read whole is
    // kept as Path() + ".bad" first; false, with the file untouched, when it cannot be kept. Where the
    // settings file is a symbolic link, the file it names (through any further links) is written, and
    // made when it is missing; the link stays. Every refusal is logged, naming the file.
    bool Save() const;
    std::string Path() const { return folder + "/" + kFileName; }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Values = std::map<std::string, SettingValue, NoCase>;

    // Gives the file a second name, Path() + ".bad" (replacing an older one).
    bool KeepUnreadFile(const std::string& file) const;

    std::string folder;
    std::map<std::string, Values, NoCase> keys;
    mutable bool unread = false;  // the file on disk holds what the store could not read
};

// The process-wide store, opened on first use in the default folder.
SettingsStore& settingsStore();
