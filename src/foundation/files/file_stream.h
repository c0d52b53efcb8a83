#pragma once
// A Stream over a file, with a 16 KB read cache / write-behind cache, or over a block of memory.
// Files are opened in untranslated byte mode; positions and sizes are 32-bit, so files of 2 GB or
// more cannot be opened.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/files/stream.h"

class FileStream : public Stream {
public:
    static constexpr int32_t kCacheSize = 16384;

    FileStream() = default;
    ~FileStream() override;

    void Close() override;
    void Read(void* buffer, int32_t count) override;
    void Write(const void* buffer, int32_t count) override;
    void Flush() override;
    void Seek(int32_t position) override;
    int32_t Tell() override;
    int32_t Size() override;

    // modeChar: 'c'/'C' create or truncate for writing; 'w'/'W' an existing file for writing (neither
    // created nor truncated); anything else ('r') an existing file for reading. A relative path is a
    // game path (resolved under the data root, any letter case); an absolute one is a host path.
    // Returns 0, or 25 with status 25.
    virtual int Open(const char* path, int modeChar);
    // Serves size bytes at block for reading. The block is neither copied nor freed; a null block
    // leaves the stream closed.
    virtual void OpenMemory(const void* block, int32_t size);

    // Fields in the order of the stream's data model.
    std::unique_ptr<uint8_t[]> cache;  // kept across close and open
    int32_t cacheStart = 0;
    int32_t cacheCount = 0;  // valid bytes (mode 'r') or pending bytes (mode 'w')
    int32_t position = 0;
    int32_t size = 0;
    int32_t mode = 0;  // 'r', 'w', or 0 when closed
    int32_t handle = -1;
    const uint8_t* memoryBlock = nullptr;

private:
    bool WritePending();
};

// Opens a host path with the given open(2) flags only when it is a regular file: FIFOs, devices and
// folders are refused without blocking, and the refusal is logged naming the path. The descriptor,
// or -1 with errno saying why (EINVAL for a refused file); *size (when given) receives the file's
// size as opened.
int OpenRegularFile(const std::string& hostPath, int flags, int64_t* size = nullptr);

// Writes the file at hostPath (a host path) anew: write fills a fresh temporary file beside it, which
// is renamed over the target only when write returned true and every byte reached the disk, so a
// failed write leaves the previous file whole. A symbolic link at hostPath is itself replaced (with a
// log line), never written through; a target that exists and is neither a regular file nor a link (a
// device, a FIFO, a folder) is refused with a log line. The temporary file is named by
// TemporaryFileTemplate, and the folder is synced after the rename. While a FileSet is open on the
// thread, the rename is left to it (file_set.h). False when anything failed, with the reason in errno.
bool ReplaceFile(const std::string& hostPath, const std::function<bool(Stream&)>& write);
// The same for a file that must be new: nothing is replaced. Anything at hostPath (a file, a link, a
// folder), there before or made meanwhile, fails the write with EEXIST and stays as it is, and no
// FileSet takes the rename.
bool WriteNewFile(const std::string& hostPath, const std::function<bool(Stream&)>& write);
