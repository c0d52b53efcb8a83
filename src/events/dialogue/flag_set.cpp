/*
 * Keeps flags in an array of pointers sorted by name and finds them by binary search. Search
 * yields either the flag's index or the place where it belongs, and Create inserts there, which is
 * what keeps the order intact. Each flag is a heap block of its own, so inserting shifts only
 * pointers and a Flag* held elsewhere stays good until Destroy. Loading goes through GetOrAdd and
 * therefore merges: flags the input does not name keep their values.
 */
#include "events/dialogue/flag_set.h"

#include <cstring>
#include <new>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/parcon.h"

FlagSet globalFlags;

// Narrows the half-open range from low to high. With "a", "c", "e" and the name "d", mid 1 moves
// low to 2, mid 2 moves high to 2, and 2 is returned as the insertion point before "e".
int32_t FlagSet::Search(const char* name, bool* found) const {
    int32_t low = 0, high = count;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        const int c = std::strcmp(data[mid]->name, name);  // strcmp compares as unsigned bytes
        if (c == 0) {
            *found = true;
            return mid;
        }
        if (c < 0) low = mid + 1;
        else high = mid;
    }
    *found = false;
    return low;
}

Flag* FlagSet::Create(int32_t index, const char* name) {
    // The name lives right after its record, so a search step touches one block, not two.
    const size_t length = std::strlen(name);
    // Raw memory with room for the terminating zero. It must be released with ::operator delete,
    // as Destroy does; the name has no allocation of its own to free.
    void* block = ::operator new(sizeof(Flag) + length + 1);
    Flag* flag = new (block) Flag{static_cast<char*>(block) + sizeof(Flag), 0};
    std::memcpy(flag->name, name, length + 1);
    Insert(index, &flag);
    return flag;
}

Flag* FlagSet::GetOrAdd(const char* name, int value, int32_t* outIndex) {
    bool found = false;
    const int32_t index = Search(name, &found);
    if (!found) Create(index, name);
    // Only the low byte is kept, so 256 would be stored as 0.
    data[index]->value = static_cast<uint8_t>(value);
    if (outIndex) *outIndex = index;
    return data[index];
}

Flag* FlagSet::Find(const char* name, bool create, int32_t* outIndex) {
    bool found = false;
    const int32_t index = Search(name, &found);
    if (outIndex) *outIndex = index;
    if (found) return data[index];
    return create ? Create(index, name) : nullptr;
}

uint8_t FlagSet::Lookup(const char* name, int32_t* outIndex) const {
    bool found = false;
    const int32_t index = Search(name, &found);
    // Unlike Find, a miss leaves outIndex unwritten.
    if (!found) return 0;
    if (outIndex) *outIndex = index;
    return data[index]->value;
}

void FlagSet::SetAll(int value) { SetAllValues(*this, value); }

void FlagSet::SetAllValues(const DynArray<Flag*>& list, int value) {
    for (int32_t i = 0; i < list.count; ++i) list.data[i]->value = static_cast<uint8_t>(value);
}

bool FlagSet::SetAllReportChange(const DynArray<Flag*>& list, int value) {
    // Narrowed before comparing, so that 257 against a stored 1 does not count as a change.
    const uint8_t byte = static_cast<uint8_t>(value);
    bool changed = false;
    for (int32_t i = list.count - 1; i >= 0; --i) {
        if (list.data[i]->value == byte) continue;
        list.data[i]->value = byte;
        changed = true;
    }
    return changed;
}

// Any value but 0 counts as set. The caller decides what an empty list means; Quest::IsDone passes
// false.
bool FlagSet::AllSet(const DynArray<Flag*>& list, bool emptyResult) {
    if (list.count == 0) return emptyResult;
    for (int32_t i = list.count - 1; i >= 0; --i)
        if (list.data[i]->value == 0) return false;
    return true;
}

// The caller owns the copy, whose owner field stays null.
FlagSet* FlagSet::Clone(bool skipIfEmpty) const {
    if (skipIfEmpty && count == 0) return nullptr;
    auto* copy = new FlagSet;
    copy->CopyFrom(*this);
    return copy;
}

void FlagSet::CopyFrom(const FlagSet& other) {
    // Resizes to the final count and takes the count back, so that each Create below appends at
    // the old end. Appending without a search keeps the order only because the source is sorted
    // and this set starts empty.
    Resize(count + other.count);
    count -= other.count;
    for (const Flag* flag : other) {
        Flag* made = Create(count, flag->name);
        made->value = flag->value;
    }
}

void FlagSet::Destroy() {
    // Every Flag* still held elsewhere becomes invalid here.
    for (Flag* flag : *this) ::operator delete(flag);
    Clear();
}

bool FlagSet::WriteSave(ChunkWriter& writer) const {
    if (count == 0) return false;
    for (const Flag* flag : *this) writer.AddPrefixedString(1, "flag", flag->name, flag->value);
    return true;
}

bool FlagSet::WriteSaveList(ChunkWriter& writer, const char* listTag) const {
    if (count == 0) return false;
    writer.BeginList(listTag, static_cast<uint32_t>(count));
    WriteSave(writer);
    writer.EndList(true, false);
    return true;
}

// Tags are not checked, so each child of the list is read as a flag. The value stands before the
// name and must be read first; anything but 0 is stored as 1.
bool FlagSet::ReadSave(Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const int value = reader.GetInt(0, true);
        // A child without text after its value names no flag.
        const char* name = reader.GetString(nullptr, false);
        if (name) GetOrAdd(name, value != 0 ? 1 : 0, nullptr);
    }
    return true;
}

bool FlagSet::LoadFile(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    // Starts at 1, so element 0 is never taken for a flag.
    for (int32_t i = 1; i < parcon.root->count; ++i) {
        const char* name = (*parcon.root)[i].Text();
        if (name) GetOrAdd(name, 1, nullptr);
    }
    return true;
}
