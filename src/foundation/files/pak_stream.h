#pragma once
// The stream that nearly every reader of game data constructs: a FileStream whose open for reading
// falls back to the archives of the virtual file system. A member is inflated whole at open and
// then served from memory.

#include <cstdint>
#include <vector>

#include "foundation/files/file_stream.h"

class PakFileSystem;

class PakStream : public FileStream {
public:
    explicit PakStream(PakFileSystem* fileSystem = nullptr);  // null: the global fileSystem
    ~PakStream() override;

    // Same modes and results as FileStream::Open; path is a game path. Paths that would leave the
    // data roots (absolute, drive letter, ".." above the start) are refused with 25. Only mode 'r'
    // looks into archives. A damaged member fails the open with 25.
    int Open(const char* path, int modeChar) override;
    void Close() override;

    PakFileSystem* fileSystem;
    std::vector<uint8_t> member;  // the inflated member being served, when there is one

private:
    enum class Search { Found, NotFound, Failed };
    Search SearchArchives(const char* path, size_t first);
};
