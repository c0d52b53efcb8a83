/*
 * Keeps the shared list of mounted archives and looks up the second data root. ReadCdPath fills
 * cdPath, which HasDataFolder and PakStream::Open consult, so it has to run first. Mount takes no
 * lock; PakStream::Open calls it holding the mutex.
 */
#include "foundation/files/pak_file_system.h"

#include <filesystem>
#include <string>

#include "foundation/system/command_line.h"
#include "foundation/files/file_stream.h"
#include "platform/path_resolver.h"
#include "platform/settings_store.h"

PakFileSystem fileSystem;

namespace {

// The second data root is the value "CD" under this key.
constexpr const char* kSecondRootKey = "Software\\Tallowick\\Brask";

}  // namespace

PakFileSystem::~PakFileSystem() {
    archives.clear();
}

void PakFileSystem::ReadCdPath() {
    cdPath.clear();
    std::string value;
    if (settingsStore().GetString(kSecondRootKey, "CD", value)) cdPath = value;
    // Comes after the settings so that the switch wins; with no argument behind it, the stored
    // value stays.
    int index = FindSwitch("-cd");
    if (index > 0 && index + 1 < cmdArgc && cmdArgv[index + 1]) cdPath = cmdArgv[index + 1];
}

bool PakFileSystem::Mount(const char* fileName, const char* hostPath) {
    for (auto& archive : archives) {
        if (CompareNoCase(archive->fileName, fileName) == 0) {
            archive->AddRef();
            return true;
        }
    }
    auto archive = std::make_unique<PakArchive>();
    if (!archive->Open(hostPath ? hostPath : fileName)) return false;
    // The game name is kept even when hostPath was opened, because PakStream cuts it at the last
    // dot to get the folder: data.pak serves data\.
    archive->fileName = fileName;
    archives.push_back(std::move(archive));
    return true;
}

bool PakFileSystem::HasDataFolder() const {
    std::string host;
    std::error_code error;
    // A null root stands for the data root.
    auto holds = [&](const std::string* root) {
        auto resolve = [&](const char* name) {
            return root ? ResolvePathIn(*root, name, host) : ResolvePath(name, host);
        };
        return (resolve("data") && std::filesystem::is_directory(host, error)) ||
               (resolve("data.pak") && std::filesystem::is_regular_file(host, error));
    };
    return holds(nullptr) || (!cdPath.empty() && holds(&cdPath));
}

bool CanOpenFile(const char* path) {
    FileStream stream;
    return stream.Open(path, 'r') == 0;
}
