#pragma once
// A fresh folder under the system's temporary folder for one test (or one test program, as a static),
// removed with everything in it when the object goes: links inside are removed, never followed, and
// folders a test made unreadable or unwritable are opened first. Names below it are relative paths
// with "/" or "\" (game paths) between their parts.
//
//   TempFolder folder;
//   folder.Write("data\\a.txt", "text");
//   EXPECT_EQ(folder.Read("data/a.txt"), "text");

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "veltor") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder like " + pattern);
        path = pattern;
    }
    ~TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        // Each folder is opened as the walk reaches it, before the walk goes inside.
        for (fs::recursive_directory_iterator it(path, ignored), end; it != end; it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The full path of a name below the folder.
    std::filesystem::path operator/(std::string relative) const {
        for (char& c : relative)
            if (c == '\\') c = '/';
        return path / relative;
    }
    // Writes the bytes as the file of that name, making its folders; its full path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = *this / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The bytes of the file of that name; empty when it cannot be read.
    std::string Read(const std::string& relative) const {
        std::ifstream in(*this / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path path;
};
