#include "level/level_services_placeholder.h"

PathBuffer* NewPathBuffer(int capacity) {
    auto* buffer = new PathBuffer;
    buffer->points.reserve(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
    return buffer;
}

void FreePathBuffer(PathBuffer* buffer) { delete buffer; }
