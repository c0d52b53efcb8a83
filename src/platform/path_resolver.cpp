#include "platform/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

std::string dataRoot;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) ++i;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        if (i > start) parts.push_back(path.substr(start, i - start));
    }
    return parts;
}

bool IsDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// One folder's names by their lower-case form. A listing taken while the folder's modification time
// was recent is "racy" (a change within the file system's time granularity would not show in the
// time), so it is used for that lookup only and read again next time.
struct Listing {
    timespec modified{};
    bool racy = true;
    std::unordered_map<std::string, std::string> names;
};

std::mutex cacheMutex;
std::unordered_map<std::string, Listing> listings;
constexpr size_t kMaxListings = 4096;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The actual name in folder (a host path, "" for the working directory) of the entry whose name
// equals component without regard to case; empty when there is none.
std::string FindNoCase(const std::string& folder, std::string_view component) {
    const std::string folderPath = folder.empty() ? "." : folder;
    struct stat info;
    if (stat(folderPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    const std::string key = Lower(component);

    std::lock_guard lock(cacheMutex);
    auto found = listings.find(folderPath);
    if (found == listings.end() || found->second.racy || !SameTime(found->second.modified, info.st_mtim)) {
        if (listings.size() >= kMaxListings) listings.clear();
        Listing listing;
        listing.modified = info.st_mtim;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        listing.racy = now.tv_sec - info.st_mtim.tv_sec < 2;
        if (DIR* dir = opendir(folderPath.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name == "." || name == "..") continue;
                auto [slot, inserted] = listing.names.emplace(Lower(name), name);
                // Several names that differ only in case: the smallest wins, so the choice is stable.
                if (!inserted && name < slot->second) slot->second = name;
            }
            closedir(dir);
        }
        found = listings.insert_or_assign(folderPath, std::move(listing)).first;
    }
    auto name = found->second.names.find(key);
    return name == found->second.names.end() ? std::string() : name->second;
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out = folder;
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

// The path's components with "." and ".." taken out (IsSafeGamePath guarantees a ".." has one to
// take back).
std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> components;
    for (std::string_view component : SplitComponents(path)) {
        if (component == ".") continue;
        if (component == "..")
            components.pop_back();
        else
            components.emplace_back(component);
    }
    return components;
}

std::string JoinAll(const std::string& base, const std::vector<std::string>& components) {
    std::string out = base;
    for (const std::string& part : components) out = Join(out, part);
    return out.empty() ? std::string(".") : out;
}

bool Resolve(const std::string& base, std::string_view path, std::string& hostPath) {
    if (!IsSafeGamePath(path)) return false;
    std::vector<std::string> resolved = Components(path);
    auto joined = [&] { return JoinAll(base, resolved); };
    // Most paths are spelled as on disk: one look at the whole path settles them.
    struct stat info;
    std::string out = joined();
    if (resolved.empty() || lstat(out.c_str(), &info) == 0) {
        hostPath = std::move(out);
        return true;
    }
    // Else each component is matched in the folder built so far, without regard to case.
    bool exists = true;  // false once a component is missing: nothing below it can exist
    std::string folder = base;
    for (std::string& name : resolved) {
        if (exists && lstat(Join(folder, name).c_str(), &info) != 0) {
            std::string actual = FindNoCase(folder, name);
            if (actual.empty())
                exists = false;
            else
                name = std::move(actual);
        }
        folder = Join(folder, name);
    }
    hostPath = joined();
    return true;
}

}  // namespace

void SetDataRoot(std::string_view root) {
    dataRoot = root;
}

const std::string& DataRoot() {
    return dataRoot;
}

bool IsSafeGamePath(std::string_view path) {
    if (path.empty() || path[0] == '/' || IsDriveLetter(path)) return false;
    int depth = 0;
    for (std::string_view component : SplitComponents(path)) {
        if (component == ".") continue;
        if (component == "..") {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

bool ResolvePath(std::string_view path, std::string& hostPath) {
    if (!path.empty() && path[0] == '/') {
        hostPath = path;
        return true;
    }
    return Resolve(dataRoot, path, hostPath);
}

bool ResolvePathIn(std::string_view baseFolder, std::string_view path, std::string& hostPath) {
    return Resolve(std::string(baseFolder), path, hostPath);
}

bool SpelledPath(std::string_view path, std::string& hostPath) {
    if (!path.empty() && path[0] == '/') {
        hostPath = path;
        return true;
    }
    if (!IsSafeGamePath(path)) return false;
    hostPath = JoinAll(dataRoot, Components(path));
    return true;
}

void ClearPathCache() {
    std::lock_guard lock(cacheMutex);
    listings.clear();
}

std::string LowerCaseAscii(std::string_view text) {
    return Lower(text);
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(LowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
