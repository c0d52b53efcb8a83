/*
 * Manages the storage of one tree element: an empty one becomes a value array or a list of
 * children, and Free makes it empty again. The type field decides how the data union is read, with
 * 0 meaning empty or deleted, so it has to agree with what data holds. Child arrays move as plain
 * bytes when they grow, shrink or are sorted, so earlier pointers to children cannot be relied on
 * afterwards. The binary searches need a sort in the same order over the same range; the linear
 * ones work in any order.
 */
#include "foundation/formats/chunk.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "foundation/logging/exception.h"

// "BIN" gives 0x004E4942. The cast through uint8_t keeps characters above 127 from sign-extending
// over the bytes above them.
uint32_t MakeTag(const char* text) {
    uint32_t tag = 0;
    if (!text) return 0;
    for (int i = 0; i < 4 && text[i]; ++i) tag |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return tag;
}

namespace {
// Tags sort as signed 32-bit values, so the fourth character is the most significant.
bool TagLess(const Chunk& a, const Chunk& b) { return static_cast<int32_t>(a.tag) < static_cast<int32_t>(b.tag); }

// Frees what a list's children own, last to first. The children themselves are not reset: their
// array is freed next, and a whole tree is mostly one-value children that own nothing.
void FreeChildren(Chunk* children, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
        Chunk& child = children[i];
        if (child.type == 'L') {
            FreeChildren(child.data.children, child.count);
            // The array goes last, because the recursion still reads the children in it.
            MemFree(child.data.children);
        } else if (child.ValueBytes() > Chunk::kInlineBytes) {
            MemFree(child.data.block);
        }
    }
}
}  // namespace

// The tag survives, which lets InitUnnamedList rebuild an element under its old name. A second
// call frees nothing, since type 0 has no value bytes.
void Chunk::Free() {
    if (type == 'L') {
        FreeChildren(data.children, count);
        MemFree(data.children);
    } else if (ValueBytes() > kInlineBytes) {
        MemFree(data.block);
    }
    count = 0;
    type = 0;
    data.block = nullptr;
}

Chunk* Chunk::AddChildren(uint32_t n, int init) {
    (void)init;  // deleted and cleared data.children are the same here: every field zero
    if (type != 0 && type != 'L') return nullptr;
    uint32_t old = type == 'L' ? count : 0;
    // Subtracting from the limit avoids the wrap that old + n could have.
    if (n > kMaxCount - old) return nullptr;
    if (type == 0) data.children = nullptr;
    uint32_t total = old + n;
    if (n > 0) {
        data.children = static_cast<Chunk*>(MemRealloc(data.children, total * sizeof(Chunk)));
        for (uint32_t i = old; i < total; ++i) new (&data.children[i]) Chunk();
    }
    count = total;  // before the type, see InitArray
    type = 'L';
    return data.children ? data.children + old : nullptr;
}

// Slides the live children down in their order and returns how many there are. With types I, 0, F
// the F moves to slot 1 and slot 2 is emptied, giving 2. Without shrink the count stays 3 and the
// empty slot remains at the end.
int Chunk::Compact(bool shrink, bool dropIfEmpty) {
    if (type != 'L' || count == 0) return 0;
    uint32_t live = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (data.children[i].type == 0) continue;
        if (live != i) {
            data.children[live] = data.children[i];
            // Only the element's bytes were copied, so the old slot must forget its pointer, or
            // two elements would own the same block.
            data.children[i] = Chunk();
        }
        ++live;
    }
    if (shrink && live < count) {
        if (live == 0) {
            MemFree(data.children);
            data.children = nullptr;
            count = 0;
            if (dropIfEmpty) type = 0;
        } else {
            data.children = static_cast<Chunk*>(MemRealloc(data.children, live * sizeof(Chunk)));
            count = live;
        }
    }
    return static_cast<int>(live);
}

int Chunk::LastLiveChild() const {
    if (type != 'L') return -1;
    for (uint32_t i = count; i-- > 0;)
        if (data.children[i].type != 0) return static_cast<int>(i);
    return -1;
}

// Refuses an element already in use, so Free has to come first when values are replaced. size must
// agree with the type table.
void* Chunk::InitArray(int newType, int size, uint32_t newCount) {
    if (type != 0 || newType == 0 || newType == 'L' || newCount > kMaxCount) return nullptr;
    if (newType < 0 || newType > 0xFF || size != ChunkTypeSize(newType)) return nullptr;
    // The count before the type, and the size from the arguments: count shares the type's word,
    // and reading or setting that word right after a store to the type byte makes the CPU wait for
    // the store to complete, which showed as most of the cost of adding a value.
    count = newCount;
    type = static_cast<uint32_t>(newType);
    data.block = nullptr;
    uint32_t bytes = newCount * static_cast<uint32_t>(size);
    if (bytes <= kInlineBytes) return data.bytes;
    data.block = MemAlloc(bytes);
    return data.block;
}

void* Chunk::InitNamedArray(const char* name, int newType, int size, uint32_t newCount) {
    void* values = InitArray(newType, size, newCount);
    if (values) SetName(name);
    return values;
}

char* Chunk::InitString(const char* name, const char* text) {
    if (!text) text = "";
    std::size_t length = std::strlen(text);
    // Equality is refused too, because the terminating zero also counts as a value.
    if (length >= kMaxCount) return nullptr;
    char* values = static_cast<char*>(InitNamedArray(name, 'C', 1, static_cast<uint32_t>(length + 1)));
    if (values) std::memcpy(values, text, length + 1);
    return values;
}

Chunk* Chunk::InitList(const char* name, uint32_t n) {
    Free();
    SetName(name);
    return AddChildren(n, 1);
}

Chunk* Chunk::InitUnnamedList(uint32_t n) {
    Free();
    return AddChildren(n, 1);
}

// Expects type and count to be set already and no block to be owned, since the pointer is
// overwritten without being freed.
void* Chunk::AllocData(int* size, uint32_t* valueCount) {
    int elementSize = ChunkTypeSize(type);
    if (size) *size = elementSize;
    if (valueCount) *valueCount = count;
    if (elementSize == 0) return nullptr;
    uint32_t bytes = ValueBytes();
    if (bytes <= kInlineBytes) return data.bytes;
    data.block = MemAlloc(bytes);
    return data.block;
}

uint32_t Chunk::SetName(const char* text) {
    tag = MakeTag(text);
    return tag;
}

// Every call writes the same static buffer, so a name has to be used or copied before the next
// call.
const char* Chunk::NameString() const {
    static char name[5];
    for (int i = 0; i < 4; ++i) name[i] = static_cast<char>(tag >> (8 * i));
    name[4] = 0;
    return name;
}

void Chunk::SortChildren(Compare compare, uint32_t n) {
    uint32_t limit = Limit(n);
    if (limit > 1) std::qsort(data.children, limit, sizeof(Chunk), compare);
}

Chunk* Chunk::SearchChild(const void* key, Compare compare, uint32_t n) const {
    uint32_t limit = Limit(n);
    if (limit == 0) return nullptr;
    return static_cast<Chunk*>(std::bsearch(key, data.children, limit, sizeof(Chunk), compare));
}

Chunk* Chunk::FindChild(const void* key, Compare predicate, uint32_t n) const {
    uint32_t limit = Limit(n);
    for (uint32_t i = 0; i < limit; ++i)
        if (predicate(key, data.children + i) == 0) return data.children + i;
    return nullptr;
}

void Chunk::SortChildrenByTag(uint32_t n) {
    uint32_t limit = Limit(n);
    if (limit > 1) std::sort(data.children, data.children + limit, TagLess);
}

Chunk* Chunk::SearchChildByTag(const char* name, uint32_t n) const {
    uint32_t limit = Limit(n);
    Chunk key;
    key.tag = MakeTag(name);
    Chunk* end = data.children + limit;
    // lower_bound gives the first child not less than the key, which may have another tag or be
    // the end, hence the check below.
    Chunk* found = limit ? std::lower_bound(data.children, end, key, TagLess) : nullptr;
    return found && found != end && found->tag == key.tag ? found : nullptr;
}

// Only tags are compared, so a child emptied by Free, whose tag remains, can still be returned.
Chunk* Chunk::FindChildByTag(const char* name, uint32_t n) const {
    uint32_t limit = Limit(n);
    uint32_t key = MakeTag(name);
    for (uint32_t i = 0; i < limit; ++i)
        if (data.children[i].tag == key) return data.children + i;
    return nullptr;
}
