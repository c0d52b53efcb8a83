#include "foundation/files/pak_stream.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/logging/exception.h"
#include "foundation/files/pak_file_system.h"
#include "platform/path_resolver.h"

namespace {

// Drops leading backslashes and collapses runs of them; forward slashes stay as they are.
std::string Normalize(const char* path) {
    std::string out;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += *p;
    }
    return out;
}

// The name to look up in an archive: the path below the archive's folder when the path lies in it
// (data\models\a.mdl in data.pak gives models\a.mdl), else the whole path.
std::string_view LookupName(const PakArchive& archive, std::string_view path) {
    size_t dot = archive.fileName.rfind('.');
    if (dot == std::string::npos) return path;
    std::string_view folder(archive.fileName.data(), dot);
    if (path.size() > folder.size() && path[folder.size()] == '\\' &&
        CompareNoCase(path.substr(0, folder.size()), folder) == 0)
        return path.substr(folder.size() + 1);
    return path;
}

// Deflate cannot expand data by much more than a thousand to one; a member claiming more than that
// of what its archive holds is damaged, and must not make us allocate its claim.
constexpr uint64_t kMaxInflateRatio = 1100;
constexpr int32_t kInitialBlock = 1 << 20;
constexpr int32_t kPiece = 1 << 20;

}  // namespace

PakStream::PakStream(PakFileSystem* system) : fileSystem(system ? system : &::fileSystem) {}

PakStream::~PakStream() {
    PakStream::Close();
}

void PakStream::Close() {
    FileStream::Close();
    member.clear();
    member.shrink_to_fit();
}

PakStream::Search PakStream::SearchArchives(const char* path, size_t first) {
    auto& archives = fileSystem->archives;
    for (size_t i = first; i < archives.size(); ++i) {
        PakArchive& archive = *archives[i];
        std::string lookup(LookupName(archive, path));
        if (!archive.Find(lookup.c_str())) continue;

        const unz_file_info64& info = archive.entries[archive.current].info;
        uint64_t declared = archive.CurrentSize();
        bool plausible = declared <= INT32_MAX && info.compressed_size <= archive.archiveSize &&
                         declared <= info.compressed_size * kMaxInflateRatio + 1024;
        if (!plausible) {
            archive.CloseCurrent();
            return Search::Failed;
        }
        int32_t size = static_cast<int32_t>(declared);
        // The block grows with what actually inflates, so a size the directory merely claims never
        // turns into one large allocation. One byte more than the member, so an empty member still
        // has a block to serve.
        std::vector<uint8_t> data;
        bool intact = true;
        try {
            data.reserve(static_cast<size_t>(std::min<int32_t>(size, kInitialBlock)) + 1);
            while (intact && static_cast<int64_t>(data.size()) < size) {
                size_t have = data.size();
                int32_t piece = static_cast<int32_t>(std::min<int64_t>(size - static_cast<int64_t>(have), kPiece));
                data.resize(have + piece);
                int got = archive.ReadCurrent(data.data() + have, piece);
                if (got != piece) intact = false;
            }
            data.resize(static_cast<size_t>(size) + 1);
        } catch (const std::bad_alloc&) {
            archive.CloseCurrent();
            ThrowException(Exception::OutOfMemory, "Out of memory reading \"%s\" from \"%s\".", lookup.c_str(),
                           archive.fileName.c_str());
        }
        // A short member or a checksum mismatch means damage; it is never served as data.
        if (archive.CloseCurrent() != UNZ_OK) intact = false;
        if (!intact) return Search::Failed;
        FileStream::OpenMemory(data.data(), size);  // closes first, which drops any old member
        member = std::move(data);                   // the block moves with the vector
        return Search::Found;
    }
    return Search::NotFound;
}

int PakStream::Open(const char* path, int modeChar) {
    Close();
    if (!path) return SetError(kCannotOpen, path);
    std::string normalized = Normalize(path);
    if (!IsSafeGamePath(normalized)) return SetError(kCannotOpen, path);

    int result = FileStream::Open(normalized.c_str(), modeChar);
    if (result == 0 || modeChar != 'r') return result;

    std::lock_guard lock(fileSystem->mutex);
    Search found = SearchArchives(normalized.c_str(), 0);
    if (found == Search::Found) return 0;
    if (found == Search::Failed) return SetError(kCannotOpen, path);

    // Mount the archives of the first folder level of the path that has any.
    for (size_t slash = normalized.find('\\'); slash != std::string::npos; slash = normalized.find('\\', slash + 1)) {
        std::string prefix = normalized.substr(0, slash);
        std::string pakName = prefix + ".pak";
        for (const auto& archive : fileSystem->archives)
            if (CompareNoCase(archive->fileName, pakName) == 0) return SetError(kCannotOpen, path);

        std::string cdHostPath;
        bool local = CanOpenFile(pakName.c_str());
        if (!local && !fileSystem->cdPath.empty()) {
            std::string resolved;
            if (ResolvePathIn(fileSystem->cdPath, pakName, resolved)) {
                std::error_code error;
                std::filesystem::path absolute = std::filesystem::absolute(resolved, error);
                if (!error && CanOpenFile(absolute.c_str())) cdHostPath = absolute.string();
            }
        }
        if (!local && cdHostPath.empty()) continue;

        size_t firstNew = fileSystem->archives.size();
        for (int patch = 9; patch >= 1; --patch) {
            char extension[16];
            std::snprintf(extension, sizeof extension, ".p%02d", patch);
            std::string patchName = prefix + extension;
            if (CanOpenFile(patchName.c_str())) fileSystem->Mount(patchName.c_str());
        }
        fileSystem->Mount(pakName.c_str(), local ? nullptr : cdHostPath.c_str());
        found = SearchArchives(normalized.c_str(), firstNew);
        if (found == Search::Found) return 0;
        return SetError(kCannotOpen, path);
    }
    return SetError(kCannotOpen, path);
}
