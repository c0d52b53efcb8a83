#include "level/path_buffer.h"

#include <cstring>
#include <new>

#include "foundation/logging/exception.h"

PathBuffer* routeScratchPath = nullptr;

PathBuffer* PathBuffer::Create(int32_t capacity) {
    if (capacity < 2) capacity = 2;
    const std::size_t pointBytes = static_cast<std::size_t>(capacity) * sizeof(PathPoint);
    void* block = MemAlloc(sizeof(PathBuffer) + pointBytes);
    auto* buffer = new (block) PathBuffer;
    buffer->count = 0;
    buffer->capacity = capacity;
    // The points follow the header; the header's size keeps them aligned.
    static_assert(sizeof(PathBuffer) % alignof(PathPoint) == 0);
    buffer->points = new (buffer + 1) PathPoint[capacity];
    // A walker reads the second point of any path it starts on, even a path of one point.
    std::memset(static_cast<void*>(buffer->points), 0, pointBytes);
    return buffer;
}

void PathBuffer::Free(PathBuffer* buffer) { MemFree(buffer); }
