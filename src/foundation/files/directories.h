#pragma once
// Files and folders of the plain file system (the archives are not searched), with Windows-style
// attribute bits and wildcards ("*", "?"; "*.*" is everything) matched without regard to case. Paths
// are game paths resolved under the data root, or absolute host paths. Symbolic links are never
// followed into folders: listings and searches do not descend through them and deleting removes the
// link, not what it points to.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

enum : uint32_t {
    kFileAttributeReadOnly = 0x01,
    kFileAttributeHidden = 0x02,  // names beginning with "."
    kFileAttributeDirectory = 0x10,
    kFileAttributeArchive = 0x20,  // every file that is not a folder
    kFileAttributeReparsePoint = 0x400,  // a symbolic link
};

// One entry of a folder listing.
struct FileFindData {
    uint32_t attrib = 0;
    time_t timeCreate = 0;  // the status change time: Linux keeps no creation time here
    time_t timeAccess = 0;
    time_t timeWrite = 0;
    uint64_t size = 0;
    std::string name;
};

// True when an entry that is not a folder matches path (wildcards allowed in its last component).
// With searchSubfolders the file part is then looked for below every subfolder of the path's folder.
bool FileExists(const char* path, bool searchSubfolders);
// Appends the path (folder, "\", name) of every entry of folder that matches pattern and shares a bit
// with attributeMask, then lists the subfolders the same way while depth, lowered at each level, is
// not 0 (a negative depth lists the whole tree).
void ListFiles(const char* folder, const char* pattern, uint32_t attributeMask, std::vector<std::string>& paths,
               int depth);
// Removes the folder; withContents first deletes everything in it. False at the first failure.
bool DeleteTree(const char* folder, bool withContents);
// Creates the folder with its missing parents; true when it exists as a folder afterwards.
// writable is accepted for callers' sake: folders are always created writable by their owner.
bool CreateDirectoryTree(const char* path, bool writable);
// Deletes every file (not folder) that matches the wildcard path; the number deleted.
int DeleteMatchingFiles(const char* wildcardPath);
// 0 when nothing matches path, 1 when the first match has one of the mask's bits, -1 when it has none;
// the first match's entry goes to record when one is given.
int FileAttributeTest(const char* path, uint32_t attributeMask, FileFindData* record);

// The entries that match a wildcard path, in name order (case-insensitive), "." and ".." left out.
std::vector<FileFindData> FindFiles(const char* wildcardPath);
// Whether name matches a Windows wildcard pattern without regard to case.
bool WildcardMatch(const char* pattern, const char* name);
