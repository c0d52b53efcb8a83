#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/files/file_names.h"
#include "foundation/text/localisation.h"
#include "world/location/location.h"

namespace {

char* HeapCopy(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The localised text of the key made from format and word; null when the table lacks it.
const char* LocalText(const char* format, const char* word) {
    std::string key = format;
    key.replace(key.find("%s"), 2, word ? word : "");
    return localStrings.Get(key.c_str(), true);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path component just above the file name, upper-cased; empty when there is none.
std::string ParentFolderName(const char* path) {
    const char* end = path + std::strlen(path);
    while (end > path && !IsSeparator(end[-1])) --end;  // start of the file name
    if (end == path) return {};
    --end;  // the separator before the file name
    const char* start = end;
    while (start > path && !IsSeparator(start[-1])) --start;
    std::string folder(start, end);
    for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folder;
}

}  // namespace

void Location::SetNames(const char* path) {
    if (!path) return;
    std::free(filePath);
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    filePath = HeapCopy(lower);
    std::free(baseName);
    const size_t folderEnd = lower.find_last_of("\\/");
    baseName = HeapCopy(FileNameOfPath(folderEnd == std::string::npos ? lower : lower.substr(folderEnd + 1), false));

    const char* key = GetNameKey();
    displayName = LocalText("trn.%s", key);
    shortName = LocalText("trnShort.%s", key);
    if (!shortName) shortName = displayName;

    const std::string folder = ParentFolderName(path);
    regionName = folder.empty() ? nullptr : LocalText("region.%s", folder.c_str());
    landName = folder.empty() ? nullptr : LocalText("land.%s", folder.c_str());
}

const char* Location::GetNameKey() const { return nameKey ? nameKey : baseName; }
