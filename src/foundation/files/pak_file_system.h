#pragma once
// The virtual file system: data files are opened by game path, as plain files first and then from
// the zip archives named after their folders (data.pak stands for data\, data\textures.pak for
// data\textures\), with the patch archives .p09 down to .p01 beside an archive taking precedence
// over it. Archives are found under the data root or the second data root and mounted on first use.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/files/pak_archive.h"

class PakFileSystem {
public:
    PakFileSystem() = default;
    PakFileSystem(const PakFileSystem&) = delete;
    PakFileSystem& operator=(const PakFileSystem&) = delete;
    ~PakFileSystem();

    // The second data root: the settings value "CD" under "Software\Tallowick\Brask", replaced by the
    // value after the switch "-cd" when the command line has one.
    void ReadCdPath();
    // True when an archive known by fileName is mounted afterwards (a second mount of the same name,
    // in any letter case, only counts a reference). hostPath, when given, is where the file lies.
    bool Mount(const char* fileName, const char* hostPath = nullptr);
    // True when the data root or the second data root holds the data folder or its archive
    // (data\ or data.pak, any letter case).
    bool HasDataFolder() const;

    std::vector<std::unique_ptr<PakArchive>> archives;  // in mount order
    std::string cdPath;  // a host folder; empty when none
    // Streams on other threads may open files; the archive list and the readers are shared.
    std::mutex mutex;
};

extern PakFileSystem fileSystem;

// True when the plain file can be opened for reading.
bool CanOpenFile(const char* path);
