#pragma once
// Version numbers of an executable. Linux executables carry no version resource; the program's own
// numbers are compiled in, so the program's file answers with them and any other file has none.

#include <cstdint>

struct ProgramVersion {
    static constexpr uint16_t major = VELTOR_VERSION_MAJOR;
    static constexpr uint16_t minor = VELTOR_VERSION_MINOR;
    static constexpr uint16_t build = VELTOR_VERSION_BUILD;
    static constexpr uint16_t revision = VELTOR_VERSION_REVISION;
    static constexpr const char* internalName = "veltor_main";
};

class FileVersion {
public:
    FileVersion() = default;
    explicit FileVersion(const char* fileName) { Load(fileName); }

    bool Load(const char* fileName);
    void Clear() { valid = false; }

    uint16_t Major() const { return valid ? ProgramVersion::major : 0; }
    uint16_t Minor() const { return valid ? ProgramVersion::minor : 0; }
    uint16_t Build() const { return valid ? ProgramVersion::build : 0; }
    uint16_t Revision() const { return valid ? ProgramVersion::revision : 0; }

private:
    bool valid = false;
};
