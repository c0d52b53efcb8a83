/*
 * Finds, tests, creates and deletes files and folders named by paths with either slash, on a POSIX
 * file system. ResolvePath turns a path into its host form; FindFiles then splits off the last
 * component as a pattern and lists the matches in a fixed order, and the searches and attribute
 * tests build on that list. The deleting routines work on host paths. A link to a folder carries
 * both the directory and the reparse bit, which is how the recursive routines avoid walking
 * through it.
 */
#include "foundation/files/directories.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/files/file_names.h"
#include "platform/path_resolver.h"

namespace {

// Folds ASCII letters alone, so other bytes must match exactly and the locale plays no part.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchFrom(const char* p, const char* n) {
    // Iterative matching with one backtrack point for the last "*".
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*n) {
        if (*p == '*') {
            starP = ++p;
            starN = n;
        } else if (*p == '?' || (*p && Lower(*p) == Lower(*n))) {
            ++p;
            ++n;
        } else if (starP) {
            // The last star takes in one more character and matching resumes after it. For "*ab"
            // against "aab", b fails on the second a, the star takes the first a, and "ab" then
            // matches.
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The name is used up, so what remains of the pattern may be stars and nothing else: "a**"
    // matches "a", "a?" does not.
    return *p == '\0';
}

// Splits a wildcard path into its folder (may be empty) and its last component.
void SplitWildcardPath(const std::string& path, std::string& folder, std::string& pattern) {
    // Wildcards count in the last component alone. A path ending in a separator gives an empty
    // pattern, for which ListHost finds nothing.
    size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        folder.clear();
        pattern = path;
    } else {
        folder = path.substr(0, separator);
        pattern = path.substr(separator + 1);
        if (folder.empty()) folder = path.substr(0, 1);  // "\name": the root
    }
}

FileFindData EntryOf(const std::string& hostPath, const char* name) {
    FileFindData entry;
    entry.name = name;
    struct stat info;
    // An entry can vanish after it was listed; it is then returned with its name and default
    // values.
    if (lstat(hostPath.c_str(), &info) != 0) return entry;
    if (S_ISLNK(info.st_mode)) {
        entry.attrib |= kFileAttributeReparsePoint;
        struct stat target;
        // A link takes type, size and times from its target but keeps the reparse bit. A broken
        // link is described by itself and counts as a file.
        if (stat(hostPath.c_str(), &target) == 0) info = target;
    }
    if (S_ISDIR(info.st_mode)) {
        entry.attrib |= kFileAttributeDirectory;
    } else {
        entry.attrib |= kFileAttributeArchive;
        if (!(info.st_mode & S_IWUSR)) entry.attrib |= kFileAttributeReadOnly;
    }
    if (name[0] == '.') entry.attrib |= kFileAttributeHidden;
    entry.timeCreate = info.st_ctime;
    entry.timeAccess = info.st_atime;
    entry.timeWrite = info.st_mtime;
    entry.size = static_cast<uint64_t>(info.st_size);
    return entry;
}

std::string HostJoin(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Entries of the host folder whose names match pattern.
std::vector<FileFindData> ListHost(const std::string& hostFolder, const std::string& pattern) {
    std::vector<FileFindData> entries;
    if (pattern.empty()) return entries;
    DIR* dir = opendir(hostFolder.c_str());
    if (!dir) return entries;
    while (dirent* item = readdir(dir)) {
        // "*" would match these two as well, and the recursive routines would then never get to
        // the bottom.
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        if (!WildcardMatch(pattern.c_str(), item->d_name)) continue;
        entries.push_back(EntryOf(HostJoin(hostFolder, item->d_name), item->d_name));
    }
    closedir(dir);
    // readdir promises no order. Names equal but for case are ordered by their exact bytes, so the
    // result is repeatable, and FileAttributeTest relies on which entry comes first.
    std::sort(entries.begin(), entries.end(), [](const FileFindData& a, const FileFindData& b) {
        int order = CompareNoCase(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

bool IsRealFolder(const FileFindData& entry) {
    return (entry.attrib & kFileAttributeDirectory) && !(entry.attrib & kFileAttributeReparsePoint);
}

bool DeleteHostTree(const std::string& hostFolder, bool withContents) {
    struct stat info;
    // lstat does not follow links, so a link to a folder is refused here.
    if (lstat(hostFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (withContents) {
        for (const FileFindData& entry : ListHost(hostFolder, "*")) {
            std::string child = HostJoin(hostFolder, entry.name);
            // Files and links are unlinked, which leaves a link's target alone. The first failure
            // ends the work, and what was deleted before it stays deleted.
            bool done = IsRealFolder(entry) ? DeleteHostTree(child, true) : unlink(child.c_str()) == 0;
            if (!done) return false;
        }
    }
    // rmdir refuses a folder that still has entries, so without withContents only an empty one is
    // removed.
    return rmdir(hostFolder.c_str()) == 0;
}

}  // namespace

bool WildcardMatch(const char* pattern, const char* name) {
    if (std::strcmp(pattern, "*.*") == 0) return true;
    if (MatchFrom(pattern, name)) return true;
    // "name.*" also matches "name" without an extension, as on Windows.
    size_t length = std::strlen(pattern);
    if (length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' && !std::strchr(name, '.')) {
        // "read*.*" is cut to "read*", which matches "readme".
        std::string stem(pattern, length - 2);
        return MatchFrom(stem.c_str(), name);
    }
    return false;
}

std::vector<FileFindData> FindFiles(const char* wildcardPath) {
    std::string folder, pattern, hostFolder;
    SplitWildcardPath(wildcardPath, folder, pattern);
    if (!ResolvePath(folder.empty() ? "." : folder, hostFolder)) return {};
    return ListHost(hostFolder, pattern);
}

bool FileExists(const char* path, bool searchSubfolders) {
    // The last component may hold wildcards, and it is carried down unchanged into each subfolder.
    for (const FileFindData& entry : FindFiles(path))
        if (!(entry.attrib & kFileAttributeDirectory)) return true;
    if (!searchSubfolders) return false;
    std::string name = FileNameOfPath(path, true);
    std::string folder = GetFolder(path, true);
    for (const FileFindData& entry : FindFiles((folder + "*.*").c_str())) {
        if (!IsRealFolder(entry)) continue;
        if (FileExists((folder + entry.name + "\\" + name).c_str(), true)) return true;
    }
    return false;
}

// Appends to paths, the folder's own matches before those of its subfolders. One shared bit with
// attributeMask is enough, so a mask of 0 gathers nothing. Depth 0 stays in the folder; a negative
// depth does not reach 0 and so sets no limit.
void ListFiles(const char* folder, const char* pattern, uint32_t attributeMask, std::vector<std::string>& paths,
               int depth) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
    for (const FileFindData& entry : FindFiles((prefix + pattern).c_str()))
        if (entry.attrib & attributeMask) paths.push_back(prefix + entry.name);
    if (depth == 0) return;
    for (const FileFindData& entry : FindFiles((prefix + "*.*").c_str()))
        if (IsRealFolder(entry)) ListFiles((prefix + entry.name).c_str(), pattern, attributeMask, paths, depth - 1);
}

bool DeleteTree(const char* folder, bool withContents) {
    std::string hostFolder;
    if (!ResolvePath(folder, hostFolder)) return false;
    return DeleteHostTree(hostFolder, withContents);
}

bool CreateDirectoryTree(const char* path, bool writable) {
    std::string hostPath;
    if (!ResolvePath(path, hostPath)) return false;
    struct stat info;
    // A file of that name makes the call fail, while an existing folder, or a link to one, counts
    // as success.
    if (stat(hostPath.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::string text = path;
    size_t separator = text.find_last_of("\\/");
    // Parents are made first: for "a\b\c" the calls go down to "a" and then create "a", "a\b" and
    // "a\b\c". A separator at position 0 is the root, which ends the recursion.
    if (separator != std::string::npos && separator > 0) {
        if (!CreateDirectoryTree(text.substr(0, separator).c_str(), writable)) return false;
        if (!ResolvePath(path, hostPath)) return false;  // the parent may have another letter case
    }
    if (mkdir(hostPath.c_str(), 0777) == 0) return true;
    // The folder may have been made by someone else since the test above, which is as good as
    // making it here.
    return errno == EEXIST && stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int DeleteMatchingFiles(const char* wildcardPath) {
    std::string folder, pattern, hostFolder;
    SplitWildcardPath(wildcardPath, folder, pattern);
    if (!ResolvePath(folder.empty() ? "." : folder, hostFolder)) return 0;
    int deleted = 0;
    for (const FileFindData& entry : ListHost(hostFolder, pattern)) {
        if (entry.attrib & kFileAttributeDirectory) continue;  // links to folders count as folders
        // A file that cannot be deleted is left out of the count, and the loop goes on.
        if (unlink(HostJoin(hostFolder, entry.name).c_str()) == 0) ++deleted;
    }
    return deleted;
}

// Gives 0 when nothing matches, 1 when the first match has one of the bits and -1 when it has
// none. With wildcards the first name in sorted order decides, and record is written only when
// there is a match.
int FileAttributeTest(const char* path, uint32_t attributeMask, FileFindData* record) {
    std::vector<FileFindData> entries = FindFiles(path);
    if (entries.empty()) return 0;
    if (record) *record = entries.front();
    return (entries.front().attrib & attributeMask) ? 1 : -1;
}
