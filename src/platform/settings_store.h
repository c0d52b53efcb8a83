#pragma once
// The settings store: keys with named values, as the program kept them in the registry, in a text file
// of the user's configuration folder. Writes go to a temporary file that is then renamed, so a crash
// never leaves a half-written file. A damaged file is ignored (logged) and left alone until the next
// write replaces it.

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
    // A Put and a Save; false when the file cannot be written (the value stays in memory).
    bool SetDword(const std::string& key, const std::string& name, uint32_t value);

    // Re-reads the file; a missing file is an empty store, a damaged one is logged and ignored.
    void Reload();
    // Writes every key and value: temporary file, then rename.
    bool Save() const;
    std::string Path() const { return folder + "/" + kFileName; }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Values = std::map<std::string, SettingValue, NoCase>;

    std::string folder;
    std::map<std::string, Values, NoCase> keys;
};

// The process-wide store, opened on first use in the default folder.
SettingsStore& settingsStore();
