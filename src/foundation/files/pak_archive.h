#pragma once
// One mounted zip archive (".pak" or a patch ".p01".."p09"): its member index, sorted by name without
// regard to case, and the reader positioned on the member last found.

#include <minizip/unzip.h>

#include <cstdint>
#include <string>
#include <vector>

struct PakArchiveEntry {
    unz_file_info64 info;        // as the zip directory gives it
    uint64_t directoryPosition;  // of the member's record in the central directory
    uint64_t memberIndex;        // in directory order
    std::string name;            // path inside the archive, "/" replaced by "\"
};

class PakArchive {
public:
    PakArchive() = default;
    PakArchive(const PakArchive&) = delete;
    PakArchive& operator=(const PakArchive&) = delete;
    ~PakArchive();

    // fileName is a game path (or an absolute host path); false when it is not a readable zip.
    bool Open(const char* fileName);
    // Makes the member of that name (any letter case) current and opens it for reading.
    bool Find(const char* name);
    // Uncompressed size of the current member, 0 when there is none.
    uint64_t CurrentSize() const;
    // Inflates up to count bytes of the current member; the bytes delivered, or a negative minizip
    // error code for a damaged member.
    int ReadCurrent(void* buffer, int32_t count);
    // Ends reading the current member; UNZ_CRCERROR when the whole member was read and its checksum
    // does not match, else the reader's result (UNZ_OK when all is well).
    int CloseCurrent();
    int AddRef();
    void Close();

    unzFile zip = nullptr;
    std::vector<PakArchiveEntry> entries;
    int32_t current = -1;
    int32_t readCount = 0;
    int32_t refCount = 1;
    std::string fileName;
    uint64_t archiveSize = 0;  // bytes of the archive file, for checking members' sizes
    bool memberOpen = false;
};
