#include "game/bindings/script_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/logging/debug_log.h"
#include "foundation/files/directories.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/pak_file_system.h"
#include "foundation/files/pak_stream.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "game/bindings/script_strings.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/user_folder.h"
#include "world/location/location_path_rules.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kDescriptionFile[] = "descript.ion";

bool IsAbsoluteScriptPath(std::string_view path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

enum class Reach { Read, Write };

// The path as the file functions use it: a game path as written, or an absolute path with "/"
// separators and its "." and ".." resolved by text, so that the system never resolves them through a
// link the check did not see.
std::string NormalScriptPath(const char* path) {
    std::string text = path;
    if (IsAbsoluteScriptPath(text)) {
        std::replace(text.begin(), text.end(), '\\', '/');
        text = fs::path(text).lexically_normal().string();
    }
    return text;
}

// That path; empty, with a log line, when it lies outside the places a read (the data roots and the
// user's folder) or a write (the first data root and the user's folder, judged where it lands) may
// reach.
std::string AllowedScriptPath(const char* function, const char* path, Reach reach = Reach::Read) {
    const std::string text = NormalScriptPath(path);
    const bool allowed = reach == Reach::Write
                             ? IsScriptWritePathAllowed(text.c_str())
                             : IsScriptReadPathAllowed(text.c_str()) || IsScriptWritePathAllowed(text.c_str());
    if (!allowed) {
        TellRefusedPath(function, path);
        return {};
    }
    return text;
}

// The path without separators at its end (one character is left).
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

// The roots as absolute paths without "." and "..": the data root, the second data root when set
// (listed only: scripts read there), the user's folder.
std::vector<fs::path> ScriptRoots(Reach reach = Reach::Read) {
    std::vector<std::string> folders{DataRoot().empty() ? std::string(".") : DataRoot()};
    if (reach == Reach::Read && !fileSystem.cdPath.empty()) folders.push_back(fileSystem.cdPath);
    folders.push_back(UserDataFolder());
    std::vector<fs::path> roots;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::path root = fs::absolute(folder, error).lexically_normal();
        if (!root.has_filename() && root != root.root_path()) root = root.parent_path();
        if (!error) roots.push_back(root);
    }
    return roots;
}

bool PathWithin(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

// True when the host folder, with every symbolic link on the way to it followed, still lies inside
// the first data root or the user's folder (each with its own links followed): nothing is removed
// through a link the text check did not see.
bool ReallyInsideWriteRoots(const std::string& hostFolder) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(fs::absolute(hostFolder, error), error);
    if (error) return false;
    for (const fs::path& root : ScriptRoots(Reach::Write)) {
        const fs::path realRoot = fs::weakly_canonical(root, error);
        if (!error && PathWithin(real, realRoot)) return true;
    }
    return false;
}

// Pushes the local date and time fields of a time onto the table on top of the stack.
void SetDateFields(lua_State* L, time_t time) {
    struct tm local {};
    localtime_r(&time, &local);
    const std::pair<const char*, int> fields[] = {{"year", local.tm_year + 1900}, {"month", local.tm_mon + 1},
                                                  {"day", local.tm_mday},         {"hour", local.tm_hour},
                                                  {"min", local.tm_min},          {"sec", local.tm_sec}};
    for (const auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, name);
    }
}

// True when a listing of path's folder would show "..": the mask matches that name, the folder
// exists, and its parent is itself a folder scripts may reach, so the listing never points a script
// at a place it cannot go.
bool ListingHasParent(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    const std::string pattern = path.substr(folder.size());
    if (!WildcardMatch(pattern.c_str(), "..")) return false;
    std::string hostFolder;
    struct stat info;
    if (!ResolvePath(folder.empty() ? "." : folder, hostFolder) || stat(hostFolder.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return false;
    const std::string parent = NormalScriptPath((folder + "..").c_str());
    return IsScriptReadPathAllowed(parent.c_str()) || IsScriptWritePathAllowed(parent.c_str());
}

// The whole file: a game path through the virtual file system, an absolute one as a plain file.
// False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::unique_ptr<FileStream> stream;
    if (IsAbsoluteScriptPath(path)) {
        stream = std::make_unique<FileStream>();
    } else {
        stream = std::make_unique<PakStream>();
    }
    if (stream->Open(path.c_str(), 'r') != 0) return false;
    bytes.resize(static_cast<size_t>(stream->Size()));
    stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    const bool read = stream->status == Stream::kUsable;
    stream->Close();
    return read;
}

// The lines of a text without their ends ("\n" or "\r\n"); a final line end starts no further line.
std::vector<std::string_view> TextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        if (end > start && text[end - 1] == '\r' && end < text.size()) --end;
        lines.push_back(text.substr(start, end - start));
        start = next;
    }
    return lines;
}

bool EndsWithNoCase(const std::string& text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return ::CompareNoCase(std::string_view(text).substr(text.size() - tail.size()), tail) == 0;
}

}  // namespace

bool SplitDescriptionLine(std::string_view line, std::string& name, std::string& description) {
    if (line.size() < 3) return false;
    size_t nameStart = 0, nameEnd = 0;
    if (line[0] == '"') {
        nameStart = 1;
        nameEnd = line.find('"', 1);
        if (nameEnd == std::string_view::npos || nameEnd + 1 >= line.size() || line[nameEnd + 1] != ' ') return false;
        description = line.substr(nameEnd + 2);
    } else {
        nameEnd = line.find(' ');
        if (nameEnd == std::string_view::npos) return false;
        description = line.substr(nameEnd + 1);
    }
    name = ScriptLowerCase(line.substr(nameStart, nameEnd - nameStart));
    return true;
}

// FDateTime (file): the first match's modification time, then its local year, month, day, hour,
// minute and second; none when nothing matches.
int ScriptFDateTime(lua_State* L) {
    const std::string path = AllowedScriptPath("FDateTime", ArgString(L, "FDateTime", 1, kFileNameExpected));
    if (path.empty()) return ScriptNoResults();
    const std::vector<FileFindData> entries = FindFiles(path.c_str());
    if (entries.empty()) return ScriptNoResults();
    const time_t time = entries.front().timeWrite;
    struct tm local {};
    localtime_r(&time, &local);
    for (double value : {static_cast<double>(time), local.tm_year + 1900.0, local.tm_mon + 1.0, double(local.tm_mday),
                         double(local.tm_hour), double(local.tm_min), double(local.tm_sec)})
        lua_pushnumber(L, value);
    return 7;
}

// FindDir (path): 1 when the first match is a folder.
int ScriptFindDir(lua_State* L) {
    const std::string path = AllowedScriptPath("FindDir", ArgString(L, "FindDir", 1, kDirNameExpected));
    if (path.empty()) return ScriptNoResults();
    const std::vector<FileFindData> entries = FindFiles(path.c_str());
    if (entries.empty() || !(entries.front().attrib & kFileAttributeDirectory)) return ScriptNoResults();
    lua_pushnumber(L, 1);
    return 1;
}

// CreateDirectory (path): the folder and its missing parents; 1 when it exists afterwards.
int ScriptCreateDirectory(lua_State* L) {
    const char* argument = ArgString(L, "CreateDirectory", 1);
    const std::string path = AllowedScriptPath("CreateDirectory", argument, Reach::Write);
    if (path.empty()) return ScriptNoResults();
    if (!CreateDirectoryTree(path.c_str(), true)) return ScriptNoResults();
    lua_pushnumber(L, 1);
    return 1;
}

// RemoveDirectory (path, [subfolders]): the folder's files, with the flag its subfolders too, then the
// folder; 1 on success. A symbolic link is removed itself, whatever it points to.
int ScriptRemoveDirectory(lua_State* L) {
    const char* argument = ArgString(L, "RemoveDirectory", 1);
    const bool subfolders = ArgFlag(L, 2);
    const std::string path = WithoutTrailingSeparators(NormalScriptPath(argument));
    std::string hostPath;
    if (path.empty() || !ResolvePath(path, hostPath)) {
        TellRefusedPath("RemoveDirectory", argument);
        return ScriptNoResults();
    }
    hostPath = WithoutTrailingSeparators(hostPath);
    // The folder that holds it must really be inside a place scripts write: nothing is removed
    // through a link, nor in the second data root. The entry itself may be a link: it goes alone.
    if (!ReallyInsideWriteRoots(fs::path(hostPath).parent_path().string())) {
        TellRefusedPath("RemoveDirectory", argument);
        return ScriptNoResults();
    }
    struct stat info;
    if (lstat(hostPath.c_str(), &info) != 0) return ScriptNoResults();
    bool removed = false;
    if (S_ISLNK(info.st_mode)) {
        removed = unlink(hostPath.c_str()) == 0;
    } else if (S_ISDIR(info.st_mode)) {
        if (!subfolders) DeleteMatchingFiles((path + "\\*.*").c_str());
        removed = DeleteTree(path.c_str(), subfolders);
    }
    ClearPathCache();
    if (!removed) return ScriptNoResults();
    lua_pushnumber(L, 1);
    return 1;
}

// IsFileInDir (path, [subfolders]): 1 when a file (not a folder) matches the path, with the flag also
// in the subfolders of its folder.
int ScriptIsFileInDir(lua_State* L) {
    const std::string path = AllowedScriptPath("IsFileInDir", ArgString(L, "IsFileInDir", 1));
    if (path.empty() || !FileExists(path.c_str(), ArgFlag(L, 2))) return ScriptNoResults();
    lua_pushnumber(L, 1);
    return 1;
}

// GetFilesList (mask, [folders], [detail = 0]): the files (or with the flag the folders) matching the
// mask, as names (detail 0) or tables with name and time (1) and the local date fields (2); then 1
// when the listing has "..", nil otherwise.
int ScriptGetFilesList(lua_State* L) {
    const char* mask = ArgString(L, "GetFilesList", 1);
    const bool folders = ArgFlag(L, 2);
    const int detail = OptInt(L, 3, 0);
    lua_newtable(L);
    const std::string path = AllowedScriptPath("GetFilesList", mask);
    bool parent = false;
    if (!path.empty()) {
        int position = 1;
        for (const FileFindData& entry : FindFiles(path.c_str())) {
            if (((entry.attrib & kFileAttributeDirectory) != 0) != folders) continue;
            if (detail <= 0) {
                lua_pushstring(L, entry.name.c_str());
            } else {
                lua_newtable(L);
                lua_pushstring(L, entry.name.c_str());
                lua_setfield(L, -2, "name");
                lua_pushnumber(L, static_cast<double>(entry.timeWrite));
                lua_setfield(L, -2, "time");
                if (detail >= 2) SetDateFields(L, entry.timeWrite);
            }
            lua_rawseti(L, -2, position++);
        }
        parent = folders && ListingHasParent(path);
    }
    if (parent) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 2;
}

// GetDrivesList (): one entry per root a script may reach (the data root, the second data root when
// set, the user's folder) that exists, with root its name as the path check accepts it and descr that
// name and the hard disk label. Linux has no drive letters.
int ScriptGetDrivesList(lua_State* L) {
    lua_newtable(L);
    int position = 1;
    for (const fs::path& root : ScriptRoots()) {
        std::error_code error;
        if (!fs::is_directory(root, error)) continue;
        const std::string name = root.string();
        lua_newtable(L);
        lua_pushstring(L, name.c_str());
        lua_setfield(L, -2, "root");
        lua_pushstring(L, (name + "  [HARD DISK]").c_str());
        lua_setfield(L, -2, "descr");
        lua_rawseti(L, -2, position++);
    }
    return 1;
}

// GetMainDir (path): a "\" path's parent and last name; a drive root keeps its backslash. None for a
// path of 3 characters or fewer and one without a backslash.
int ScriptGetMainDir(lua_State* L) {
    const char* argument = ArgString(L, "GetMainDir", 1);
    std::string path(argument, lua_objlen(L, 1));
    if (path.size() <= 3) return ScriptNoResults();
    if (path.back() == '\\') path.pop_back();
    const size_t separator = path.rfind('\\');
    if (separator == std::string::npos) return ScriptNoResults();
    const std::string parent = path.substr(0, separator >= 4 ? separator : separator + 1);
    lua_pushlstring(L, parent.data(), parent.size());
    lua_pushlstring(L, path.data() + separator + 1, path.size() - separator - 1);
    return 2;
}

// GetFilesDescription ([folder]): the folder's descript.ion (or the file itself when the argument
// names one) as a table of lower-cased file name = description; empty when it cannot be read.
int ScriptGetFilesDescription(lua_State* L) {
    const char* folder = OptString(L, 1);
    std::string file = folder ? std::string(folder) : std::string();
    if (!EndsWithNoCase(file, kDescriptionFile)) {
        if (file.empty() || file.back() != '\\') file += '\\';
        file += kDescriptionFile;
    }
    lua_newtable(L);
    const std::string path = AllowedScriptPath("GetFilesDescription", file.c_str());
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text)) return 1;
    std::string name, description;
    for (std::string_view line : TextLines(text)) {
        if (!SplitDescriptionLine(line, name, description)) continue;
        lua_pushlstring(L, name.data(), name.size());
        lua_pushlstring(L, description.data(), description.size());
        lua_settable(L, -3);
    }
    return 1;
}

// FileToStr (file): the file's lines joined with "|"; none when it cannot be opened.
int ScriptFileToStr(lua_State* L) {
    const std::string path = AllowedScriptPath("FileToStr", ArgString(L, "FileToStr", 1));
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text)) return ScriptNoResults();
    std::string joined;
    joined.reserve(text.size());
    bool first = true;
    for (std::string_view line : TextLines(text)) {
        if (!first) joined += '|';
        joined += line;
        first = false;
    }
    lua_pushlstring(L, joined.data(), joined.size());
    return 1;
}
