#pragma once
// A temporary data root for tests that open game paths: files are written by game path
// (data\a.txt) and the resolver is pointed at the folder for the test's lifetime.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/pak_file_system.h"
#include "platform/path_resolver.h"

class DataFolder {
public:
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_data_XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        previousRoot = DataRoot();
        SetDataRoot(dir.string());
    }
    ~DataFolder() {
        SetDataRoot(previousRoot);
        ClearPathCache();
        fileSystem.archives.clear();  // archives mounted from this folder
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Writes bytes to the file of a game path, creating its folders.
    void Write(const std::string& gamePath, const std::string& bytes) const {
        std::string relative = gamePath;
        for (char& c : relative)
            if (c == '\\') c = '/';
        std::filesystem::path path = dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        ClearPathCache();
    }

    std::filesystem::path dir;

private:
    std::string previousRoot;
};
