#pragma once
// A temporary data root for tests that open game paths: files are written by game path
// (data\a.txt) and the resolver is pointed at the folder for the test's lifetime.

#include <filesystem>
#include <string>

#include "foundation/files/pak_file_system.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"

class DataFolder {
    TempFolder folder_{"veltor_data"};  // declared first: dir is its path

public:
    DataFolder() { SetDataRoot(dir.string()); }
    ~DataFolder() {
        SetDataRoot(previousRoot_);
        ClearPathCache();
        fileSystem.archives.clear();  // archives mounted from this folder
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Writes bytes to the file of a game path, creating its folders.
    void Write(const std::string& gamePath, const std::string& bytes) const {
        folder_.Write(gamePath, bytes);
        ClearPathCache();
    }

    const std::filesystem::path dir{folder_.path};

private:
    std::string previousRoot_ = DataRoot();
};
