#pragma once
// What the process holds in memory: the bytes its heap has handed out and not taken back (under the
// address sanitizer, without what it keeps aside of freed blocks), and its resident size as the
// system counts it.

#include <unistd.h>

#include <cstddef>
#include <cstdio>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTOR_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELTOR_TEST_ASAN)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
inline size_t AllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }
// The sanitizer keeps freed blocks aside and maps its own shadow: the resident size grows with what
// was freed, and says nothing of what the program holds.
inline constexpr bool kResidentSizeFollowsTheHeap = false;
#else
#include <malloc.h>
inline size_t AllocatedBytes() { return mallinfo2().uordblks; }
inline constexpr bool kResidentSizeFollowsTheHeap = true;
#endif

// The resident size in bytes (/proc/self/statm); 0 when it cannot be read.
inline size_t ResidentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(file, "%lu %lu", &size, &resident) == 2;
    std::fclose(file);
    return read ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}
