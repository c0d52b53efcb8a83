/*
 * Exercises DynArray's growth, editing, assignment, moving and failed allocation, then the
 * starting state of an OwnedList and the binary search that keeps an array sorted. FullArray
 * builds arrays with no spare room, so that the very next append has to grow, and Items copies the
 * contents out for comparison as a vector. Capacities and storage pointers are checked beside the
 * contents, because when storage is kept, resized or released is part of the behaviour under test.
 * The last search test joins both halves: the index reported for a missing key is handed straight
 * to Insert.
 */
#include "foundation/containers/binary_search.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/containers/owned_list.h"
#include "support/fatal_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
// A full array: count == capacity == n (assigning into an empty array sizes it exactly).
DynArray<int> FullArray(int n, int growBy = 0) {
    // This array grows in steps, so its capacity can end above n. Only the Assign below, into an
    // array without storage, gives capacity == n.
    DynArray<int> source;
    for (int i = 0; i < n; ++i) source.Append(i);
    DynArray<int> full(growBy);
    full.Assign(source);
    return full;
}

std::vector<int> Items(const DynArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }
}  // namespace

TEST(DynArray, GrowthStepIsAnEighthOfTheCountWithin8And1024) {
    DynArray<int> a;
    a.Append(1);
    EXPECT_EQ(a.capacity, 8);
    // Eight more appends make nine in all; the ninth finds count 8 equal to capacity 8 and forces
    // the second growth.
    for (int i = 1; i < 9; ++i) a.Append(i);
    EXPECT_EQ(a.capacity, 16);  // count 8: 8 / 8 = 1, raised to 8

    // With growBy 0 the step comes from the count: 16 / 8 = 2 is raised to 8, 100 / 8 = 12 is used
    // as it is, and 9000 / 8 = 1125 is cut to 1024. A growBy of 16 replaces the eighth, so 100
    // becomes 116.
    struct Case {
        int full, growBy, after;
    } cases[] = {{16, 0, 24}, {100, 0, 112}, {9000, 0, 10024}, {100, 16, 116}};
    for (const Case& c : cases) {
        DynArray<int> full = FullArray(c.full, c.growBy);
        // The expected capacities hold only if the array starts exactly full; with spare room the
        // append would not grow at all.
        ASSERT_EQ(full.capacity, c.full);
        full.Append(-1);
        EXPECT_EQ(full.capacity, c.after) << c.full << " growBy " << c.growBy;
        EXPECT_EQ(full.count, c.full + 1);
        EXPECT_EQ(full.data[c.full - 1], c.full - 1);  // old elements kept
        EXPECT_EQ(full.data[c.full], -1);
    }

    // Needing more than capacity + step grows to exactly the needed count.
    DynArray<int> stepped(4);
    // One step from empty gives 0 + 4 = 4, too few for ten, so the capacity becomes 10. The last
    // argument of Insert repeats the single value pointed to.
    int v = 7;
    stepped.Insert(0, &v, 10);
    EXPECT_EQ(stepped.capacity, 10);
    EXPECT_EQ(Items(stepped), std::vector<int>(10, 7));
}

TEST(DynArray, ResizeAndClear) {
    // The step also sets the size of the first allocation: 16 here, against 8 for the default
    // array below.
    DynArray<int> a(16);
    a.Resize(0);  // no storage yet: allocates even for 0
    EXPECT_NE(a.data, nullptr);
    EXPECT_EQ(a.capacity, 16);
    EXPECT_EQ(a.count, 0);

    DynArray<int> b;
    b.Resize(0);
    EXPECT_EQ(b.capacity, 8);
    b.Resize(5);
    int* storage = b.data;
    b.Resize(2);  // within the capacity: only the count changes
    EXPECT_EQ(b.data, storage);
    EXPECT_EQ(b.capacity, 8);
    EXPECT_EQ(b.count, 2);

    // Unlike Resize to a smaller count, Clear gives the storage up, so pointers into the array are
    // dead afterwards.
    a.Clear();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.growBy, 16);  // the step stays
    a.Clear();                // harmless when empty
}

TEST(DynArray, InsertRemoveAndAssign) {
    DynArray<int> a;
    for (int v : {1, 2, 3, 4}) a.Append(v);
    int x = 9;
    a.Insert(2, &x);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 9, 3, 4}));
    // An index equal to the count is valid and appends.
    a.Insert(a.count, &x);
    a.Insert(0, &x, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{9, 9, 1, 2, 9, 3, 4, 9}));

    int capacity = a.capacity;
    // Each index refers to the array as the previous removal left it: after the first 9 goes,
    // index 2 holds the 2, and count - 1 is then the trailing 9.
    a.RemoveAt(0);
    a.RemoveAt(2);
    a.RemoveAt(a.count - 1);
    EXPECT_EQ(Items(a), (std::vector<int>{9, 1, 9, 3, 4}));
    EXPECT_EQ(a.capacity, capacity);

    DynArray<int> target;
    target.Assign(FullArray(20));
    EXPECT_EQ(target.capacity, 20);
    EXPECT_EQ(target.count, 20);
    int* storage = target.data;
    target.Assign(a);  // fits: storage kept
    EXPECT_EQ(target.data, storage);
    EXPECT_EQ(Items(target), Items(a));
    // Assigning an array to itself must not release or overwrite the elements it is still reading.
    target.Assign(target);
    EXPECT_EQ(Items(target), Items(a));
    // An empty source releases the target's storage, even though a count of 0 would fit in it.
    target.Assign(DynArray<int>());
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.count, 0);
}

TEST(DynArray, InsertingAnElementOfTheSameArrayWhileItGrows) {
    // The value is read before the storage moves, so copying an element of the array itself into
    // a full array is safe (the sanitizer build would report a read of freed memory otherwise).
    DynArray<std::string*> names;
    std::string a = "a", b = "b";
    for (int i = 0; i < 8; ++i) names.Append(i % 2 ? &b : &a);
    ASSERT_EQ(names.count, names.capacity);
    // The array is full, so this insert must grow from 8 to 16 while its argument points into the
    // old storage. Element 7 is &b because odd places hold &b.
    names.Insert(0, &names.data[7]);
    names.Append(names.data[0]);
    EXPECT_EQ(names.count, 10);
    EXPECT_EQ(names.data[0], &b);
    EXPECT_EQ(names.data[9], &b);
}

TEST(DynArray, RecordsMoveAsWholeBytes) {
    struct Record {
        float x, y, z;
    };
    DynArray<Record> a;
    for (int i = 0; i < 40; ++i) a.Append(Record{float(i), float(i) + 0.5f, -float(i)});
    Record r{100, 200, 300};
    // The insert puts r at 17, and removing index 3 then pulls it down to 16. Record 4 lands at 3,
    // record 39 ends at 39, and record 2 never moves.
    a.Insert(17, &r);
    a.RemoveAt(3);
    ASSERT_EQ(a.count, 40);
    EXPECT_EQ(a.data[16].x, 100.0f);
    EXPECT_EQ(a.data[16].z, 300.0f);
    EXPECT_EQ(a.data[2].y, 2.5f);
    EXPECT_EQ(a.data[3].x, 4.0f);
    EXPECT_EQ(a.data[39].z, -39.0f);
}

TEST(DynArray, MoveLeavesTheSourceEmpty) {
    DynArray<int> a = FullArray(10, 3);
    DynArray<int> b(std::move(a));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(b.count, 10);
    EXPECT_EQ(b.growBy, 3);
    // A moved-from array stays usable as a target; the elements go back into a and b is left
    // without storage.
    a = std::move(b);
    EXPECT_EQ(a.count, 10);
    EXPECT_EQ(b.data, nullptr);
}

TEST(DynArray, FailedGrowthThrowsOutOfMemoryAndKeepsTheArray) {
    // An element of 2^20 bytes lets a step that fits in 32 bits ask for 2^20 x 2^21 = 2^41 bytes.
    struct Big {
        char bytes[1 << 20];
    };
    DynArray<Big> huge(1 << 21);  // 2 TiB in one step: no heap gives that
    int code = 0;
    EXPECT_EQ(FatalText([&] { huge.Resize(1); }, &code), "Not enough memory!");
    EXPECT_EQ(code, Exception::OutOfMemory);
    // The fields must still describe an empty array after the throw, since its destructor runs on
    // them.
    EXPECT_EQ(huge.data, nullptr);
    EXPECT_EQ(huge.capacity, 0);

    // A capacity beyond 32 bits is refused the same way, before any allocation.
    DynArray<char> a(8);
    a.Resize(8);
    // The next capacity would be 8 + 2147483647, which does not fit in an int32_t and must not
    // wrap to a negative size.
    a.growBy = INT32_MAX;
    char c = 'x';
    EXPECT_THROW(a.Append(c), Exception);
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.capacity, 8);
}

TEST(OwnedList, StartsEmptyWithoutOwner) {
    OwnedList<int> list;
    EXPECT_EQ(list.items.data, nullptr);
    EXPECT_EQ(list.items.count, 0);
    EXPECT_EQ(list.items.growBy, 0);
    EXPECT_EQ(list.owner, nullptr);
}

// ---- BinarySearch

namespace {
// Comparing instead of subtracting keeps the sign right for keys far apart, where key - element
// could overflow.
int CompareInt(const int& key, const int& element) { return key < element ? -1 : key > element ? 1 : 0; }
}  // namespace

TEST(BinarySearch, FoundFlagAndInsertionIndex) {
    const int values[] = {10, 20, 30, 40, 50};
    // For a missing key the index is the place that keeps the order: 35 goes before the 40 at 3,
    // and 99 goes to 5, one past the end.
    struct Case {
        int key;
        bool found;
        int index;
    } cases[] = {{5, false, 0}, {10, true, 0}, {35, false, 3}, {40, true, 3}, {50, true, 4}, {99, false, 5}};
    for (const Case& c : cases) {
        // Starts outside the valid range, so a search that leaves the index unwritten fails the
        // check.
        int32_t index = -1;
        EXPECT_EQ(BinarySearch(values, 5, c.key, CompareInt, &index), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
    int32_t index = -1;
    EXPECT_FALSE(BinarySearch(values, 0, 10, CompareInt, &index));
    EXPECT_EQ(index, 0);

    // Between equal keys: some member of the run is found; a missing key lands beside the run.
    const int runs[] = {1, 2, 2, 2, 2, 3};
    ASSERT_TRUE(BinarySearch(runs, 6, 2, CompareInt, &index));
    EXPECT_EQ(runs[index], 2);
    // The view starts at the first 2 and covers only the four equal keys, so a smaller key belongs
    // at 0 and a larger one at 4.
    EXPECT_FALSE(BinarySearch(runs + 1, 4, 1, CompareInt, &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(BinarySearch(runs + 1, 4, 3, CompareInt, &index));
    EXPECT_EQ(index, 4);
}

namespace {
// The name is borrowed from the strings in the test, which must outlive the entry and stay in
// place.
struct Entry {
    const char* name;
    int id;
};
// The array holds pointers, so the element passed in is the address of an Entry* and needs one
// more dereference than the key, which is the bare text.
int CompareName(const void* key, const void* element) {
    const Entry* entry = *static_cast<Entry* const*>(element);
    return std::strcmp(static_cast<const char*>(key), entry->name);
}
}  // namespace

TEST(BinarySearch, RegistryOfPointersStaysSortedAndUnique) {
    // The usual pattern: search by the bare name, insert at the given index when missing.
    std::vector<std::string> names;
    // A fixed seed repeats the same sequence on each run. Drawing 300 names from 200 possible ones
    // guarantees duplicates, so the found branch is taken too.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) names.push_back("n" + std::to_string(random() % 200));
    // Sized once up front: the registry keeps addresses of these entries, and a reallocation would
    // leave them dangling.
    std::vector<Entry> storage(names.size());
    DynArray<Entry*> registry;
    for (size_t i = 0; i < names.size(); ++i) {
        int32_t index = 0;
        if (BinarySearch(registry.data, registry.count, sizeof(Entry*), names[i].c_str(), CompareName, &index)) {
            EXPECT_STREQ(registry.data[index]->name, names[i].c_str());
            continue;
        }
        storage[i] = Entry{names[i].c_str(), int(i)};
        Entry* e = &storage[i];
        // The index is still valid because nothing has changed the registry since the search;
        // inserting there is what keeps it sorted for the next one.
        registry.Insert(index, &e);
    }
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    ASSERT_EQ(registry.count, int(expected.size()));
    for (int i = 0; i < registry.count; ++i) EXPECT_EQ(registry.data[i]->name, expected[i]);
}
