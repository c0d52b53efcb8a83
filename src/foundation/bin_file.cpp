/*
 * Loads and saves a tree of tagged elements, each an eight-byte header followed by its values or,
 * for type 'L', by its child elements. Loading checks four magic bytes, then ReadChunk descends
 * recursively, comparing each value array with the bytes left in the file; the first failure is
 * kept with its position and becomes the error message. Saving runs the other way: PutElement
 * walks the tree into an Output, which gathers blocks for the stream and must be flushed before
 * its ok means anything.
 */
#include "foundation/bin_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/file_stream.h"
#include "platform/path_resolver.h"

namespace {
constexpr uint8_t kMagic[4] = {'B', 'I', 'N', 0};
constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kFirstChildren = 64;

// Values are kept in host order in memory and stored little-endian.
void SwapValues(uint8_t* values, uint32_t count, int size) {
    if constexpr (std::endian::native == std::endian::little) {
        (void)values, (void)count, (void)size;
    } else {
        // For size 4, bytes 0 and 3 change places, then 1 and 2. A second pass restores the value,
        // so reading and writing can share this.
        for (uint32_t i = 0; i < count; ++i, values += size)
            for (int a = 0, b = size - 1; a < b; ++a, --b) std::swap(values[a], values[b]);
    }
}

// Whether an element puts anything in the file: an array of a letter in the table, or a list with at
// least one such descendant. Stops at the first child that does, so normal trees cost one step.
bool IsWritten(const Chunk& chunk) {
    if (chunk.type != 'L') return ChunkTypeSize(static_cast<int>(chunk.type)) != 0;
    for (uint32_t i = 0; i < chunk.count; ++i)
        if (IsWritten(chunk.data.children[i])) return true;
    return false;
}

// Collects the output in blocks, so thousands of small elements make few writes.
class Output {
public:
    explicit Output(Stream& stream) : stream(stream), buffer(kBlock) {}
    void Put(const void* bytes, std::size_t n) {
        // used never exceeds kBlock, so the subtraction cannot wrap. With 65,530 bytes held, an
        // 8-byte header does not fit in the remaining 6, so the block goes out first. Flushing
        // before a direct write also keeps the output in order.
        if (n > kBlock - used) {
            Flush();
            if (n >= kBlock) {
                Write(bytes, n);
                return;
            }
        }
        std::memcpy(buffer.data() + used, bytes, n);
        used += n;
    }
    void Flush() {
        if (used > 0) Write(buffer.data(), used);
        used = 0;
    }
    bool ok = true;

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    void Write(const void* bytes, std::size_t n) {
        // The first failure is final: later writes are dropped, so ok speaks for the whole output.
        if (!ok) return;
        if (n > static_cast<std::size_t>(INT32_MAX)) {
            ok = false;
            return;
        }
        stream.Write(bytes, static_cast<int32_t>(n));
        ok = stream.status == Stream::kUsable;
    }
    Stream& stream;
    std::vector<uint8_t> buffer;
    std::size_t used = 0;
};

// The count has three bytes, lowest first, and the type takes the eighth: a count of 300 is stored
// as 2C 01 00 in hex.
void PutHeader(Output& out, uint32_t tag, uint32_t count, uint32_t type) {
    uint8_t header[kHeaderBytes] = {
        static_cast<uint8_t>(tag),         static_cast<uint8_t>(tag >> 8),    static_cast<uint8_t>(tag >> 16),
        static_cast<uint8_t>(tag >> 24),   static_cast<uint8_t>(count),       static_cast<uint8_t>(count >> 8),
        static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(type)};
    out.Put(header, kHeaderBytes);
}

// Writes an element that IsWritten accepted.
void PutElement(const Chunk& chunk, Output& out, int depth) {
    if (chunk.type == 'L') {
        if (depth >= BinFile::kMaxListDepth) {
            out.ok = false;
            return;
        }
        uint32_t written = 0;
        // The header precedes the children, so they are counted first, with the same test the loop
        // below uses. A list of three children, one of them an empty list, states two.
        for (uint32_t i = 0; i < chunk.count; ++i) written += IsWritten(chunk.data.children[i]);
        PutHeader(out, chunk.tag, written, 'L');
        for (uint32_t i = 0; i < chunk.count && out.ok; ++i)
            if (IsWritten(chunk.data.children[i])) PutElement(chunk.data.children[i], out, depth + 1);
        return;
    }
    int size = 0;
    uint32_t count = 0;
    const void* values = chunk.Data(&size, &count);
    PutHeader(out, chunk.tag, count, chunk.type);
    if constexpr (std::endian::native == std::endian::little) {
        out.Put(values, static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
    } else {
        uint8_t value[4];
        for (uint32_t i = 0; i < count; ++i) {
            // The swap works on a copy, because the tree must stay in host order.
            std::memcpy(value, static_cast<const uint8_t*>(values) + i * size, size);
            SwapValues(value, 1, size);
            out.Put(value, size);
        }
    }
}

std::string Describe(const char* path, const char* reason, uint64_t position) {
    return "\"" + std::string(path ? path : "") + "\": " + reason + " at byte " + std::to_string(position);
}
}  // namespace

bool BinFile::Open(const char* path) {
    Close();
    std::string hostPath;
    if (!path || !ResolvePath(path, hostPath)) return false;
    const int fd = OpenRegularFile(hostPath, O_RDONLY);
    if (fd < 0) return false;
    file = fdopen(fd, "rb");
    struct stat info;
    if (!file || fstat(fd, &info) != 0) {
        // Until fdopen succeeds nothing else owns the descriptor; afterwards the fclose in Close
        // releases it.
        if (!file) ::close(fd);
        Close();
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    position = 0;
    return true;
}

bool BinFile::ReadBlock(void* destination, uint32_t n) {
    // position counts bytes handed out, not bytes fetched into the buffer, and stays at or below
    // size, so the subtraction cannot wrap.
    if (!file || n > size - position) return false;
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < n) {
        if (bufferPos == bufferEnd) {
            if (n - done >= kBufferBytes) {  // large arrays go straight to their block
                // The buffer is drained at this point, so the file's own offset is exactly where
                // the output continues.
                if (std::fread(out + done, 1, n - done, file) != n - done) return false;
                done = n;
                break;
            }
            if (buffer.empty()) buffer.resize(kBufferBytes);
            bufferPos = 0;
            bufferEnd = static_cast<uint32_t>(std::fread(buffer.data(), 1, kBufferBytes, file));
            if (bufferEnd == 0) return false;
        }
        uint32_t part = std::min(n - done, bufferEnd - bufferPos);
        std::memcpy(out + done, buffer.data() + bufferPos, part);
        bufferPos += part;
        done += part;
    }
    position += n;
    return true;
}

void BinFile::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    // Without this, a later Open would serve leftover bytes of the earlier file.
    bufferPos = bufferEnd = 0;
}

bool BinFile::Fail(const char* reason) {
    // Only the first reason is kept, with the position reached by then. The result is false in
    // either case, so a caller can return it directly.
    if (!failure) {
        failure = reason;
        failurePosition = position;
    }
    return false;
}

bool BinFile::ReadChunk(Chunk* chunk, int depth) {
    uint8_t header[kHeaderBytes];
    if (!ReadBytes(header, kHeaderBytes)) return Fail("the file ends inside an element header");
    chunk->tag = static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
                 static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
    uint32_t count = static_cast<uint32_t>(header[4]) | static_cast<uint32_t>(header[5]) << 8 |
                     static_cast<uint32_t>(header[6]) << 16;
    uint32_t type = header[7];
    if (type == 0) return Fail("an element has type 0");
    uint64_t remaining = size - position;

    if (type != 'L') {
        int elementSize = ChunkTypeSize(static_cast<int>(type));
        // count comes from three bytes, so the product fits 32 bits for element sizes up to 256. A
        // type of size 0 reads no values, and the next header follows at once.
        uint32_t bytes = count * static_cast<uint32_t>(elementSize);
        // Tested before AllocData, so a count larger than the file can back allocates nothing.
        if (bytes > remaining) return Fail("the file ends inside an element's values");
        chunk->type = type;
        chunk->count = count;
        void* values = chunk->AllocData(nullptr, nullptr);
        if (bytes && !ReadBytes(values, bytes)) {
            chunk->Free();
            return Fail("the values of an element cannot be read");
        }
        if (values) SwapValues(static_cast<uint8_t*>(values), count, elementSize);
        return true;
    }

    // The root has depth 0, so lists may sit at depths 0 to 31 and value arrays one deeper.
    // PutElement applies the same limit.
    if (depth >= kMaxListDepth) return Fail("lists are nested more than 32 levels deep");
    // The child array grows with what is actually read (it starts small and doubles), so a count
    // that promises more than the file holds costs no memory up front; children not reached stay
    // deleted, as the failure leaves them.
    chunk->AddChildren(count < kFirstChildren ? count : kFirstChildren, 1);
    for (uint32_t i = 0; i < count; ++i) {
        if (i == chunk->count) {
            // For 200 children the array grows from 64 to 128, then by the 72 still needed.
            uint32_t more = count - i < chunk->count ? count - i : chunk->count;
            chunk->AddChildren(more, 1);
        }
        if (!ReadChunk(chunk->data.children + i, depth + 1)) return false;
    }
    return true;
}

bool BinFile::Load(Chunk* chunk, const char* path, std::string* error) {
    chunk->Free();
    BinFile bin;
    if (!bin.Open(path)) {
        if (error) *error = "\"" + std::string(path ? path : "") + "\": cannot open the file";
        return false;
    }
    uint8_t magic[4];
    bool ok = bin.ReadBytes(magic, 4) && std::memcmp(magic, kMagic, 4) == 0;
    if (!ok)
        bin.Fail("not a BIN file (it does not begin with \"BIN\" and a zero byte)");
    else
        ok = bin.ReadChunk(chunk, 0);
    bin.Close();
    if (!ok && error) *error = Describe(path, bin.failure ? bin.failure : "read error", bin.failurePosition);
    return ok;
}

// The result of Load is dropped: the caller gets a chunk to own even when loading failed, possibly
// with part of the tree in it.
Chunk* BinFile::LoadNew(const char* path) {
    Chunk* chunk = new Chunk();
    Load(chunk, path);
    return chunk;
}

bool WriteChunk(const Chunk* chunk, Stream& stream) {
    Output out(stream);
    // A null chunk, or a tree without any values, writes nothing and still counts as success.
    if (chunk && IsWritten(*chunk)) PutElement(*chunk, out, 0);
    out.Flush();
    return out.ok;
}

bool SaveBinFile(const Chunk* root, const char* path) {
    std::string hostPath;
    if (!path || !*path || !ResolvePath(path, hostPath)) return false;
    return ReplaceFile(hostPath, [root](Stream& stream) {
        stream.Write(kMagic, 4);
        return stream.status == Stream::kUsable && WriteChunk(root, stream);
    });
}
