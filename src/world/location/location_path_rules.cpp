#include "world/location/location_path_rules.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "foundation/files/pak_file_system.h"
#include "platform/path_resolver.h"
#include "platform/user_folder.h"

namespace {

namespace fs = std::filesystem;

// The folder as an absolute path without "." and ".." and without a trailing separator; empty
// stands for the working folder.
fs::path NormalFolder(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), error).lexically_normal();
    if (path.filename().empty() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    return path;
}

// The folder with every link on the way to it followed; empty when that cannot be told.
fs::path RealFolder(const std::string& folder) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(NormalFolder(folder), error);
    return error ? fs::path() : NormalFolder(real.string());
}

// True when path (absolute, already normalised) is the folder or lies below it.
bool Within(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

bool InDataRoot(const fs::path& path) {
    if (Within(path, NormalFolder(DataRoot()))) return true;
    return !fileSystem.cdPath.empty() && Within(path, NormalFolder(fileSystem.cdPath));
}

// An absolute script path with "/" separators and its "." and ".." resolved; empty for a relative
// one.
fs::path AbsoluteForm(const char* path) {
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text[0] != '/') return {};
    return fs::path(text).lexically_normal();
}

}  // namespace

bool IsScriptReadPathAllowed(const char* path) {
    if (!path || !*path) return false;
    const fs::path absolute = AbsoluteForm(path);
    // A relative game path is resolved under the data roots, as long as it does not climb out.
    if (absolute.empty()) return IsSafeGamePath(path);
    return InDataRoot(absolute);
}

bool IsScriptWritePathAllowed(const char* path) {
    if (!path || !*path) return false;
    // The place as the writers reach it: a game path resolved under the data root, an absolute path
    // as written.
    std::string host;
    if (path[0] == '/') {
        // The system takes ".." after the link before it, which the text does not show.
        for (const fs::path& component : fs::path(path))
            if (component == "." || component == "..") return false;
        host = path;
    } else if (!ResolvePath(path, host)) {
        return false;
    }
    std::error_code error;
    fs::path target = fs::absolute(host, error).lexically_normal();
    if (error) return false;
    if (target.filename().empty() && target != target.root_path()) target = target.parent_path();
    // A link is never written through: it may name any file.
    struct stat info;
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return false;
    // Where the write lands: its folder with every link followed.
    const fs::path folder = fs::weakly_canonical(target.parent_path(), error);
    if (error) return false;
    const fs::path landing = target == target.root_path() ? target : folder / target.filename();
    for (const std::string& root : {DataRoot(), UserDataFolder()}) {
        const fs::path real = RealFolder(root);
        if (!real.empty() && Within(landing, real)) return true;
    }
    return false;
}
