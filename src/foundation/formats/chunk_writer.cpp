/*
 * Builds a tree through a stack of open lists: openLists[depth] is the current list and
 * lastChild[depth] the index of its last used slot. NextSlot hands out the next place in the
 * current list; the adders fill it with values, while BeginList and Attach can put a list there
 * and step into it, and EndList steps back out. An open list lives in its parent's array, so the
 * parent must not grow meanwhile; this holds because slots are taken only from the current list.
 * The root stays open until Detach or Destroy.
 */
#include "foundation/formats/chunk_writer.h"

#include <algorithm>
#include <new>

#include "foundation/formats/bin_file.h"

namespace {
constexpr uint32_t kListGrowth = 4;
}

ChunkWriter::ChunkWriter() : depth(0) {
    for (int i = 0; i < kMaxDepth; ++i) {
        openLists[i] = nullptr;
        lastChild[i] = -1;
    }
}

// The slot keeps type 0, which counts as deleted, until the caller gives it a type; if that fails,
// EndList removes it.
Chunk* ChunkWriter::NextSlot() {
    Chunk* list = Current();
    if (!list || list->type != 'L') return nullptr;
    int32_t index = lastChild[depth] + 1;
    if (static_cast<uint32_t>(index) >= list->count) {
        // A full list doubles (by 4 at least, up to the largest count), so long lists are not
        // copied again every 4 values; EndList trims the spare slots.
        uint32_t more = std::min(std::max(list->count, kListGrowth), Chunk::kMaxCount - list->count);
        // A full list of 2 grows to 6 and one of 10 to 20; at the largest count more is 0 and no
        // slot is given.
        if (more == 0 || !list->AddChildren(more, 1)) return nullptr;
    }
    lastChild[depth] = index;
    return list->data.children + index;
}

Chunk* ChunkWriter::BeginList(const char* name, uint32_t n) {
    Chunk* list;
    if (Current()) {
        // Checked before NextSlot so that a refused list uses up no slot.
        if (depth >= kMaxDepth - 1) return nullptr;
        list = NextSlot();
        if (!list) return nullptr;
        openLists[++depth] = list;
    } else {
        list = new (MemNew(sizeof(Chunk))) Chunk();
        depth = 0;
        openLists[0] = list;
    }
    list->InitList(name, n ? n : kListGrowth);
    lastChild[depth] = -1;
    return list;
}

Chunk* ChunkWriter::EndList(bool dropIfEmpty, bool sortByTag) {
    Chunk* list = Current();
    if (!list) return nullptr;
    // Compacting comes before the sort, or deleted children would be sorted in among the live
    // ones. A list dropped as empty becomes type 0 and disappears when its parent is closed.
    list->Compact(true, dropIfEmpty);
    if (sortByTag) list->SortChildrenByTag(list->count);
    // The root is not popped, so SaveBin, Detach and Destroy still find it in openLists[0].
    if (depth > 0) openLists[depth--] = nullptr;
    return list;
}

void ChunkWriter::RenameList(const char* name) {
    if (Chunk* list = Current()) list->SetName(name);
}

// An array of count 0 still becomes a child with its name, but null is returned because there is
// nothing to fill. Null alone therefore does not mean failure.
void* ChunkWriter::AddArray(const char* name, int type, int count) {
    if (count < 0) return nullptr;
    Chunk* slot = NextSlot();
    if (!slot) return nullptr;
    void* values = slot->InitNamedArray(name, type, ChunkTypeSize(type), static_cast<uint32_t>(count));
    return count == 0 ? nullptr : values;
}

float* ChunkWriter::AddFloat(const char* name, float value) { return AddFloatArray(1, name, &value); }

float* ChunkWriter::AddFloatArray(int count, const char* name, const float* values) {
    auto* out = static_cast<float*>(AddArray(name, 'F', count));
    if (out) std::memcpy(out, values, static_cast<std::size_t>(count) * 4);
    return out;
}

float* ChunkWriter::AddVec3(const char* name, const float* vector) { return AddFloatArray(3, name, vector); }

uint16_t* ChunkWriter::AddHalfFloatArray(int count, const char* name, const uint16_t* halves) {
    auto* out = static_cast<uint16_t*>(AddArray(name, 'f', count));
    if (out) std::memcpy(out, halves, static_cast<std::size_t>(count) * 2);
    return out;
}

int32_t* ChunkWriter::AddInt(const char* name, int32_t value) { return AddIntArray(1, name, &value); }

int32_t* ChunkWriter::AddIntArray(int count, const char* name, const int32_t* values) {
    auto* out = static_cast<int32_t*>(AddArray(name, 'I', count));
    if (out) std::memcpy(out, values, static_cast<std::size_t>(count) * 4);
    return out;
}

uint32_t* ChunkWriter::AddUInt(const char* name, uint32_t value) {
    auto* out = static_cast<uint32_t*>(AddArray(name, 'i', 1));
    if (out) std::memcpy(out, &value, 4);
    return out;
}

// Values outside 16 bits lose their upper bits: 70000 is stored as 4464.
int16_t* ChunkWriter::AddShort(const char* name, int value) {
    int16_t cut = static_cast<int16_t>(value);
    return AddShortArray(1, name, &cut);
}

int16_t* ChunkWriter::AddShortArray(int count, const char* name, const int16_t* values) {
    auto* out = static_cast<int16_t*>(AddArray(name, 'W', count));
    if (out) std::memcpy(out, values, static_cast<std::size_t>(count) * 2);
    return out;
}

char* ChunkWriter::AddChar(const char* name, int value) {
    char cut = static_cast<char>(value);
    return AddCharArray(1, name, &cut);
}

char* ChunkWriter::AddCharArray(int count, const char* name, const char* values) {
    auto* out = static_cast<char*>(AddArray(name, 'C', count));
    if (out) std::memcpy(out, values, static_cast<std::size_t>(count));
    return out;
}

uint8_t* ChunkWriter::AddByte(const char* name, int value) {
    uint8_t cut = static_cast<uint8_t>(value);
    return AddByteArray(1, name, &cut);
}

uint8_t* ChunkWriter::AddByteArray(int count, const char* name, const uint8_t* values) {
    auto* out = static_cast<uint8_t*>(AddArray(name, 'c', count));
    if (out) std::memcpy(out, values, static_cast<std::size_t>(count));
    return out;
}

char* ChunkWriter::AddString(const char* name, const char* text) {
    Chunk* slot = NextSlot();
    return slot ? slot->InitString(name, text) : nullptr;
}

// Two prefix bytes and "abc" give a count of 2 + 3 + 1 = 6. The closing zero comes last, where
// ChunkReader::GetString looks for it.
char* ChunkWriter::AddPrefixed(int count, const char* name, const char* text, const char* prefix) {
    if (!text) text = "";
    if (count < 0) return nullptr;
    std::size_t length = std::strlen(text) + 1;
    std::size_t total = static_cast<std::size_t>(count) + length;
    if (total > Chunk::kMaxCount) return nullptr;
    auto* out = static_cast<char*>(AddArray(name, 'C', static_cast<int>(total)));
    if (out) {
        std::memcpy(out, prefix, static_cast<std::size_t>(count));
        std::memcpy(out + count, text, length);
    }
    return out;
}

char* ChunkWriter::AddRaw(int count, const char* name, const void* bytes) {
    return AddCharArray(count, name, static_cast<const char*>(bytes));
}

// The caller must have checked the depth. A child that is not a list is replaced by one, and reset
// frees the old children. The tag survives both, so the same name still finds the list.
Chunk* ChunkWriter::Descend(Chunk* list, bool reset, uint32_t size) {
    openLists[++depth] = list;
    if (reset || list->type != 'L') {
        list->InitUnnamedList(size ? size : kListGrowth);
        lastChild[depth] = -1;
    } else {
        // With types I, 0, F, 0 this is 2, so the next child goes to index 3 and the gap at 1
        // stays until the list is compacted.
        lastChild[depth] = list->LastLiveChild();
    }
    return list;
}

// Children past the first n are not looked at, so a second list of the same name can be appended.
// binary needs those n children sorted by tag, as EndList with sortByTag leaves them.
Chunk* ChunkWriter::OpenChildList(const char* name, uint32_t n, bool binary, bool reset, uint32_t size) {
    if (Chunk* list = Current()) {
        Chunk* found = binary ? list->SearchChildByTag(name, n) : list->FindChildByTag(name, n);
        if (found) return depth >= kMaxDepth - 1 ? nullptr : Descend(found, reset, size);
    }
    return BeginList(name, size);
}

Chunk* ChunkWriter::OpenChildListBy(const void* key, Chunk::Compare compare, uint32_t n, bool binary, bool reset,
                                    uint32_t size) {
    if (Chunk* list = Current()) {
        Chunk* found = binary ? list->SearchChild(key, compare, n) : list->FindChild(key, compare, n);
        if (found) return depth >= kMaxDepth - 1 ? nullptr : Descend(found, reset, size);
    }
    return BeginList(nullptr, size);
}

Chunk* ChunkWriter::Attach(Chunk* chunk) {
    if (!chunk || (chunk->type != 0 && chunk->type != 'L')) return nullptr;
    // Attaching a list that is still open would make the tree hold itself.
    for (int i = 0; i <= depth; ++i)
        if (openLists[i] == chunk) return nullptr;
    // The first chunk attached becomes the root in place, uncopied, and Destroy will then free it.
    if (!openLists[0]) {
        depth = 0;
        openLists[0] = chunk;
        if (chunk->type == 0) {
            chunk->InitUnnamedList(kListGrowth);
            lastChild[0] = -1;
        } else {
            lastChild[0] = chunk->LastLiveChild();
        }
        return chunk;
    }
    Chunk* list = Current();
    if (list->type == 'L' && chunk >= list->data.children && chunk < list->data.children + list->count)
        return nullptr;  // its slot would move under it when the list grows
    if (depth >= kMaxDepth - 1) return nullptr;
    Chunk* slot = NextSlot();
    if (!slot) return nullptr;
    // The contents move into the slot and the caller's chunk is emptied, so the children keep a
    // single owner. The emptied chunk itself still belongs to the caller.
    if (chunk->type == 'L') {
        *slot = *chunk;
        *chunk = Chunk();
        openLists[++depth] = slot;
        lastChild[depth] = slot->LastLiveChild();
        return slot;
    }
    return Descend(slot, true, kListGrowth);
}

// Passes the tree to the caller and leaves the writer empty. Lists still open are not compacted,
// so their spare slots stay as deleted children.
Chunk* ChunkWriter::Detach() {
    Chunk* root = openLists[0];
    *this = ChunkWriter();
    return root;
}

void ChunkWriter::Destroy() {
    if (Chunk* root = Detach()) {
        root->Free();
        delete root;
    }
}

bool ChunkWriter::SaveBin(const char* path) { return openLists[0] && SaveBinFile(openLists[0], path); }
