#pragma once
// The growable array behind nearly every list of the program. Elements are plain data moved as
// bytes: no constructor or destructor of an element ever runs, and an array of pointers does not
// own its pointees. Growth is by growBy elements when set, else by an eighth of the count kept
// within 8 .. 1024, so appends stay amortised constant without doubling huge lists.

#include "foundation/logging/exception.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename T>
class DynArray {
    static_assert(std::is_trivially_copyable_v<T>, "DynArray moves its elements as raw bytes");

public:
    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t growBy = 0;  // 0: automatic growth

    DynArray() = default;
    explicit DynArray(int32_t step) : growBy(step) {}
    ~DynArray() { Clear(); }

    // A byte copy would free the storage twice; Assign is the copy.
    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;

    DynArray(DynArray&& other) noexcept
        : data(other.data), count(other.count), capacity(other.capacity), growBy(other.growBy) {
        other.data = nullptr;
        other.count = other.capacity = 0;
    }
    DynArray& operator=(DynArray&& other) noexcept {
        if (this != &other) {
            Clear();
            data = std::exchange(other.data, nullptr);
            count = std::exchange(other.count, 0);
            capacity = std::exchange(other.capacity, 0);
            growBy = other.growBy;
        }
        return *this;
    }

    void Clear() {
        std::free(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }

    // Room for n elements, then count = n. New elements are not initialised.
    void Resize(int32_t n) {
        VELTOR_ASSERT(n >= 0);
        Grow(n);
        count = n;
    }

    // n copies of *value before the element at index (0 .. count).
    void Insert(int32_t index, const T* value, int32_t n = 1) {
        VELTOR_ASSERT(index >= 0 && index <= count && n >= 1 && n <= INT32_MAX - count);
        // Taken before any reallocation, so a value that lives inside this array stays valid.
        const T copy = *value;
        Grow(count + n);
        if (index < count)
            std::memmove(static_cast<void*>(data + index + n), static_cast<const void*>(data + index),
                         static_cast<size_t>(count - index) * sizeof(T));
        count += n;
        for (int32_t i = 0; i < n; ++i) data[index + i] = copy;
    }

    void Append(const T& value) { Insert(count, &value, 1); }

    void RemoveAt(int32_t index) {
        VELTOR_ASSERT(index >= 0 && index < count);
        --count;
        if (index < count)
            std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                         static_cast<size_t>(count - index) * sizeof(T));
    }

    // Any value comparable with an element (a pointer to const for an array of pointers).
    template <typename U>
    bool Contains(const U& value) const {
        for (int32_t i = 0; i < count; ++i)
            if (data[i] == value) return true;
        return false;
    }
    // Removes every element equal to value, keeping the order of the rest.
    template <typename U>
    void RemoveAll(const U& value) {
        for (int32_t i = count - 1; i >= 0; --i)
            if (data[i] == value) RemoveAt(i);
    }

    void Assign(const DynArray& other) {
        if (this == &other) return;
        if (other.count == 0 || capacity < other.count) Clear();
        if (other.count != 0) {
            Resize(other.count);
            std::memcpy(static_cast<void*>(data), static_cast<const void*>(other.data),
                        static_cast<size_t>(other.count) * sizeof(T));
        }
    }

    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

private:
    // The growth rule: nothing happens while the storage holds `needed` elements.
    void Grow(int32_t needed) {
        if (data && needed <= capacity) return;
        int32_t step = growBy;
        if (step == 0) {
            step = count / 8;
            if (step < 8) step = 8;
            if (step > 1024) step = 1024;
        }
        int64_t grown = static_cast<int64_t>(capacity) + step;
        if (grown < needed) grown = needed;
        if (grown > INT32_MAX || grown < 0)
            ThrowException(Exception::OutOfMemory, "Not enough memory!");
        size_t bytes = static_cast<size_t>(grown) * sizeof(T);
        void* p = std::realloc(static_cast<void*>(data), bytes ? bytes : 1);
        if (!p) ThrowException(Exception::OutOfMemory, "Not enough memory!");
        data = static_cast<T*>(p);
        capacity = static_cast<int32_t>(grown);
    }
};
