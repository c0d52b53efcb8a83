/*
 * Keeps capacity times stride zeroed bytes, handed out from the front by Lock and read back by
 * vertex index through Range.
 */
#include "platform/render/vertex_buffer.h"

#include <cstddef>

VertexBuffer::VertexBuffer(uint32_t fvf, int capacity, int stride)
    : fvf_(fvf), capacity_(capacity), stride_(stride),
      data_(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(stride)) {}

uint8_t* VertexBuffer::Lock(int count, int* start) {
    if (locked_ || count < 1 || count > capacity_) return nullptr;
    // Subtracting avoids an overflowing sum: with capacity 100 and 90 used, a count of 20 starts
    // over at vertex 0.
    if (count > capacity_ - used_) used_ = 0;
    int first = used_;
    used_ += count;
    locked_ = true;
    if (start) *start = first;
    return data_.data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(stride_);
}

const uint8_t* VertexBuffer::Range(int start, int count) const {
    if (start < 0 || count < 0 || start > capacity_ || count > capacity_ - start) return nullptr;
    return data_.data() + static_cast<std::size_t>(start) * static_cast<std::size_t>(stride_);
}
