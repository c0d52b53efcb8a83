#include "foundation/formats/bin_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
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
        for (uint32_t i = 0; i < count; ++i, values += size)
            for (int a = 0, b = size - 1; a < b; ++a, --b) std::swap(values[a], values[b]);
    }
}

// Masks that keep the first n bytes of 4 in memory, whatever the host's byte order.
constexpr std::array<uint32_t, 5> kKeepBytes = [] {
    std::array<uint32_t, 5> masks{};
    for (int n = 0; n <= 4; ++n) {
        std::array<uint8_t, 4> bytes{};
        for (int i = 0; i < n; ++i) bytes[i] = 0xFF;
        masks[n] = std::bit_cast<uint32_t>(bytes);
    }
    return masks;
}();

uint32_t Load32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void Store32(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

// The file image of a tree, made in two passes: the first finds what every element puts in the
// file and how many bytes that takes, the second writes it into one buffer of exactly that size.
// Deleted children, letters outside the type table and lists without any written descendant put
// nothing in the file, and every list's count is the number of its children actually written.
class BinImage {
public:
    // False when a written list lies deeper than BinFile reads.
    bool Build(const Chunk* root) {
        uint64_t rootBytes = root ? Measure(*root, 0) : 0;
        if (tooDeep) return false;
        size = rootBytes;
        // Inline values are copied 4 bytes at a time; what lies past the values is overwritten by
        // the next element, or falls in this slack after the last.
        bytes.reset(new uint8_t[size + Chunk::kInlineBytes]);
        uint8_t* out = bytes.get();
        if (rootBytes) out = Put(*root, out);
        return out == bytes.get() + size;
    }

    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size = 0;

private:
    static uint64_t ArrayBytes(const Chunk& chunk) {
        uint32_t elementSize = kChunkTypeSizes[chunk.type];
        return elementSize ? kHeaderBytes + uint64_t{chunk.count} * elementSize : 0;
    }

    // Bytes the element puts in the file, 0 for none. Every list visited leaves its written count
    // in listCounts, in the order Put meets them; a list that writes nothing leaves just its 0.
    uint64_t Measure(const Chunk& chunk, int depth) {
        if (chunk.type != 'L') return ArrayBytes(chunk);
        std::size_t slot = listCounts.size();
        listCounts.push_back(0);
        uint64_t total = 0;
        uint32_t written = 0;
        for (uint32_t i = 0; i < chunk.count; ++i) {
            const Chunk& child = chunk.data.children[i];
            uint64_t childBytes = child.type == 'L' ? Measure(child, depth + 1) : ArrayBytes(child);
            total += childBytes;
            written += childBytes != 0;
        }
        if (written == 0) {
            listCounts.resize(slot + 1);
            return 0;
        }
        if (depth >= BinFile::kMaxListDepth) tooDeep = true;
        listCounts[slot] = written;
        return kHeaderBytes + total;
    }

    // Writes an element that Measure found written; the arrays of a list without a call each.
    uint8_t* Put(const Chunk& chunk, uint8_t* out) {
        if (chunk.type != 'L') return PutArray(chunk, kChunkTypeSizes[chunk.type], out);
        Store32(out, chunk.tag);
        Store32(out + 4, listCounts[nextList++] | uint32_t{'L'} << 24);
        out += kHeaderBytes;
        const Chunk* children = chunk.data.children;
        for (uint32_t i = 0, n = chunk.count; i < n; ++i) {
            const Chunk& child = children[i];
            if (child.type == 'L') {
                if (listCounts[nextList] != 0)
                    out = Put(child, out);
                else
                    ++nextList;
            } else if (uint32_t elementSize = kChunkTypeSizes[child.type]) {
                out = PutArray(child, elementSize, out);
            }
        }
        return out;
    }

    static uint8_t* PutArray(const Chunk& chunk, uint32_t elementSize, uint8_t* out) {
        uint32_t count = chunk.count;
        Store32(out, chunk.tag);
        Store32(out + 4, count | chunk.type << 24);
        out += kHeaderBytes;
        std::size_t length = std::size_t{count} * elementSize;
        if (length <= Chunk::kInlineBytes) {
            std::memcpy(out, chunk.data.bytes, Chunk::kInlineBytes);
        } else {
            std::memcpy(out, chunk.data.block, length);
        }
        SwapValues(out, count, static_cast<int>(elementSize));
        return out + length;
    }

    std::vector<uint32_t> listCounts;
    std::size_t nextList = 0;
    bool tooDeep = false;
};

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
        if (!file) ::close(fd);
        Close();
        return false;
    }
    // Reads are whole blocks into our own buffer; a second buffer in the C library would only copy.
    std::setvbuf(file, nullptr, _IONBF, 0);
    size = static_cast<uint64_t>(info.st_size);
    position = 0;
    return true;
}

const uint8_t* BinFile::Refill(uint32_t n) {
    if (!file || n > size - position || n > kBufferBytes) return nullptr;
    if (!buffer) buffer.reset(new uint8_t[kBufferBytes]);
    uint32_t kept = bufferEnd - bufferPos;
    std::memmove(buffer.get(), buffer.get() + bufferPos, kept);
    bufferPos = 0;
    bufferEnd = kept;
    uint64_t wanted = std::min<uint64_t>(kBufferBytes - kept, size - position - kept);
    while (bufferEnd < n) {
        std::size_t got = std::fread(buffer.get() + bufferEnd, 1, wanted, file);
        if (got == 0) return nullptr;  // the file shrank or cannot be read
        bufferEnd += static_cast<uint32_t>(got);
        wanted -= got;
    }
    return buffer.get();
}

bool BinFile::ReadBlock(void* destination, uint32_t n) {
    if (!file || n > size - position) return false;
    // What the block holds first, the rest straight into the destination: large arrays are not
    // copied twice.
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t kept = bufferEnd - bufferPos;
    if (kept) std::memcpy(out, buffer.get() + bufferPos, kept);
    bufferPos = bufferEnd = 0;
    if (std::fread(out + kept, 1, n - kept, file) != n - kept) return false;
    position += n;
    return true;
}

void BinFile::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    bufferPos = bufferEnd = 0;
}

bool BinFile::Fail(const char* reason) {
    if (!failure) {
        failure = reason;
        failurePosition = position;
    }
    return false;
}

bool BinFile::ReadValues(Chunk* chunk, uint32_t tag, uint32_t count, uint32_t type) {
    chunk->tag = tag;
    int elementSize = ChunkTypeSize(static_cast<int>(type));
    uint32_t bytes = count * static_cast<uint32_t>(elementSize);
    if (bytes > size - position) return Fail("the file ends inside an element's values");
    chunk->count = count;  // before the type, see Chunk::InitArray
    chunk->type = type;
    // A letter outside the table has no values to hold.
    auto* values = static_cast<uint8_t*>(chunk->AllocData(nullptr, nullptr));
    bool read = true;
    if (bytes > Chunk::kInlineBytes) {
        read = ReadBytes(values, bytes);
    } else if (bytes) {
        const uint8_t* in = Window(bytes);
        read = in != nullptr;
        if (read) {
            std::memcpy(values, in, bytes);
            Consume(bytes);
        }
    }
    if (!read) {
        chunk->Free();  // the broken element is left deleted, not half filled
        return Fail("the values of an element cannot be read");
    }
    if (values) SwapValues(values, count, elementSize);
    return true;
}

bool BinFile::ReadList(Chunk* list, uint32_t tag, uint32_t count, int depth) {
    list->tag = tag;
    if (depth >= kMaxListDepth) return Fail("lists are nested more than 32 levels deep");
    // Every child takes at least a header, so a count the rest of the file can hold is made at once.
    // A larger count is a damaged file: its child array grows with what is actually read (starting
    // small and doubling), so the count costs no memory up front; children not reached stay
    // deleted, as the failure leaves them.
    if (count <= (size - position) / kHeaderBytes)
        list->AddChildren(count, 1);
    else
        list->AddChildren(count < kFirstChildren ? count : kFirstChildren, 1);
    // Most elements are arrays of at most 4 bytes: decoded here, straight from the block, when it
    // holds the header and 4 more bytes. Bytes in the block were read from the file, so values that
    // fit there need no check against the rest of the file. The block position is kept in a local
    // (stores through the children could alias the member) and written back before anything else
    // reads the file.
    const uint8_t* block = buffer.get();
    uint32_t at = bufferPos;
    for (uint32_t i = 0; i < count; ++i) {
        if (i == list->count) {
            uint32_t more = count - i < list->count ? count - i : list->count;
            list->AddChildren(more, 1);
        }
        Chunk* child = list->data.children + i;
        if (bufferEnd - at >= kHeaderBytes + Chunk::kInlineBytes) {
            uint32_t word = Load32(block + at + 4);
            uint32_t type = word >> 24, childCount = word & Chunk::kMaxCount;
            uint32_t elementSize = kChunkTypeSizes[type];
            uint32_t bytes = childCount * elementSize;
            if (type != 'L' && type != 0 && bytes <= Chunk::kInlineBytes) {
                uint32_t values;
                std::memcpy(&values, block + at + kHeaderBytes, Chunk::kInlineBytes);
                child->tag = Load32(block + at);
                // The common 4 bytes by a branch of their own: the next header's position is then
                // predicted rather than waiting for this header's loads.
                if (bytes == Chunk::kInlineBytes) [[likely]] {
                    at += kHeaderBytes + Chunk::kInlineBytes;
                } else {
                    values &= kKeepBytes[bytes];
                    at += kHeaderBytes + bytes;
                }
                std::memcpy(child->data.bytes, &values, Chunk::kInlineBytes);
                SwapValues(child->data.bytes, childCount, static_cast<int>(elementSize));
                child->count = childCount;
                child->type = type;
                continue;
            }
        }
        Consume(at - bufferPos);
        bool ok = ReadChunk(child, depth + 1);
        block = buffer.get();
        at = bufferPos;
        if (!ok) return false;
    }
    Consume(at - bufferPos);
    return true;
}

bool BinFile::ReadElement(Chunk* chunk, uint32_t tag, uint32_t word, int depth) {
    uint32_t type = word >> 24, count = word & Chunk::kMaxCount;
    if (type == 'L') return ReadList(chunk, tag, count, depth);
    if (type != 0) return ReadValues(chunk, tag, count, type);
    chunk->tag = tag;
    return Fail("an element has type 0");
}

bool BinFile::ReadChunk(Chunk* chunk, int depth) {
    const uint8_t* header = Window(kHeaderBytes);
    if (!header) return Fail("the file ends inside an element header");
    uint32_t tag = Load32(header), word = Load32(header + 4);
    Consume(kHeaderBytes);
    return ReadElement(chunk, tag, word, depth);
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

bool WriteChunk(const Chunk* chunk, Stream& stream) {
    BinImage image;
    if (!image.Build(chunk) || image.size > INT32_MAX) return false;
    if (image.size == 0) return true;
    stream.Write(image.bytes.get(), static_cast<int32_t>(image.size));
    return stream.status == Stream::kUsable;
}

bool SaveBinFile(const Chunk* root, const char* path) {
    std::string hostPath;
    if (!path || !*path || !ResolvePath(path, hostPath)) return false;
    return ReplaceFile(hostPath, [root](Stream& out) {
        out.Write(kMagic, sizeof kMagic);
        return out.status == Stream::kUsable && WriteChunk(root, out);
    });
}
