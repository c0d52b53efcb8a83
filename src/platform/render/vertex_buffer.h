#pragma once
// The device's append-only vertex buffers. A lock hands out room behind the vertices already in the
// buffer and reports where it starts; when the room is not left, the buffer starts over at vertex 0
// (what was drawn from it has reached the backend already). A count above the capacity fails.

#include <cstdint>
#include <vector>

class VertexBuffer {
public:
    VertexBuffer(uint32_t fvf, int capacity, int stride);

    uint32_t Fvf() const { return fvf_; }
    int Capacity() const { return capacity_; }
    int Stride() const { return stride_; }
    int Used() const { return used_; }
    bool Locked() const { return locked_; }

    // Room for count vertices and their start index, or null (count < 1, count above the capacity,
    // or the buffer is locked already).
    uint8_t* Lock(int count, int* start);
    void Unlock() { locked_ = false; }
    // Vertex i, or null when start .. start + count leaves the buffer.
    const uint8_t* Range(int start, int count) const;
    // Forget the vertices appended so far.
    void Reset() { used_ = 0; }

    // Set by a mode change: CreateVertexBuffer may hand the buffer out again.

private:
    uint32_t fvf_;
    int capacity_;
    int stride_;
    int used_ = 0;
    bool locked_ = false;
    std::vector<uint8_t> data_;
};
