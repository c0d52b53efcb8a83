/*
 * Reads members of a zip archive by name through minizip. Open walks the archive's directory once
 * into entries, sorted without regard to letter case; Find searches that list, jumps to the member
 * and opens it, and ReadCurrent then hands out its bytes in sequence. One member is open at a
 * time, since all calls share one zip handle: a new Find ends the previous member even when it
 * finds nothing.
 */
#include "foundation/files/pak_archive.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/path_resolver.h"

namespace {

bool NameLess(const PakArchiveEntry& a, const PakArchiveEntry& b) {
    return CompareNoCase(a.name, b.name) < 0;
}

}  // namespace

PakArchive::~PakArchive() {
    Close();
}

bool PakArchive::Open(const char* name) {
    Close();
    std::string hostPath;
    if (!name || !ResolvePath(name, hostPath)) return false;
    struct stat info;
    if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    zip = unzOpen64(hostPath.c_str());
    if (!zip) return false;
    archiveSize = static_cast<uint64_t>(info.st_size);
    fileName = name;

    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        Close();
        return false;
    }
    // The count comes from the file: it only bounds the walk, the walk itself stops at the end.
    entries.reserve(static_cast<size_t>(std::min<uint64_t>(global.number_entry, 65536)));
    int result = unzGoToFirstFile(zip);
    for (uint64_t i = 0; i < global.number_entry && result == UNZ_OK; ++i) {
        PakArchiveEntry entry;
        // A failure inside the walk ends it but not the Open, which still succeeds with the
        // entries gathered so far.
        if (unzGetCurrentFileInfo64(zip, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        std::vector<char> nameBuffer(entry.info.size_filename + 1);
        if (unzGetCurrentFileInfo64(zip, nullptr, nameBuffer.data(), static_cast<uLong>(nameBuffer.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            break;
        unz64_file_pos position;
        if (unzGetFilePos64(zip, &position) != UNZ_OK) break;
        entry.directoryPosition = position.pos_in_zip_directory;
        entry.memberIndex = position.num_of_file;
        entry.name.assign(nameBuffer.data(), entry.info.size_filename);
        // Find does not convert its argument, so callers must spell folders with backslashes:
        // "a/b.txt" is listed as "a\b.txt".
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        entries.push_back(std::move(entry));
        result = unzGoToNextFile(zip);
    }
    // Stable, so names that differ only in letter case keep their archive order, and lower_bound
    // in Find lands on the first of them.
    std::stable_sort(entries.begin(), entries.end(), NameLess);
    return true;
}

bool PakArchive::Find(const char* name) {
    CloseCurrent();
    current = -1;
    readCount = 0;
    if (!zip || !name) return false;
    PakArchiveEntry key;
    key.name = name;
    auto found = std::lower_bound(entries.begin(), entries.end(), key, NameLess);
    if (found == entries.end() || CompareNoCase(found->name, name) != 0) return false;
    unz64_file_pos position{found->directoryPosition, found->memberIndex};
    if (unzGoToFilePos64(zip, &position) != UNZ_OK) return false;
    if (unzGetCurrentFileInfo64(zip, &found->info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    memberOpen = true;
    current = static_cast<int32_t>(found - entries.begin());
    return true;
}

uint64_t PakArchive::CurrentSize() const {
    return current >= 0 ? entries[current].info.uncompressed_size : 0;
}

// Returns fewer bytes than asked at the member's end, 0 with no member open, or minizip's negative
// code on an error; readCount then leaves out what this call had already read.
int PakArchive::ReadCurrent(void* buffer, int32_t count) {
    if (count <= 0 || !memberOpen) return 0;
    int32_t done = 0;
    while (done < count) {
        int n = unzReadCurrentFile(zip, static_cast<char*>(buffer) + done, static_cast<unsigned>(count - done));
        if (n < 0) return n;
        if (n == 0) break;
        done += n;
    }
    readCount += done;
    return done;
}

int PakArchive::CloseCurrent() {
    if (!memberOpen) return UNZ_OK;
    // Cleared before the close, so a repeated call returns UNZ_OK even if this one reports an
    // error such as a checksum mismatch.
    memberOpen = false;
    return unzCloseCurrentFile(zip);
}

int PakArchive::AddRef() {
    return ++refCount;
}

void PakArchive::Close() {
    entries.clear();
    if (zip) {
        CloseCurrent();
        unzClose(zip);
        zip = nullptr;
    }
    current = -1;
    readCount = 0;
}
