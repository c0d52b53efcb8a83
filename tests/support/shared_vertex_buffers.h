#pragma once
// The program's shared vertex buffers made on a device for one test, as the display mode makes them,
// and released when the object goes (before the device goes), the handles put back as they were.
//
//   SharedVertexBuffers buffers(*nd.device, SharedVertexBuffers::kShared | SharedVertexBuffers::kScreen);

#include <cstdint>

#include "foundation/draw/basic_draw.h"
#include "platform/render/render_device.h"

class SharedVertexBuffers {
public:
    enum Which : unsigned { kShared = 1, kShared2 = 2, kScreen = 4, kAll = kShared | kShared2 | kScreen };

    explicit SharedVertexBuffers(RenderDevice& device, unsigned which = kShared) : device_(device) {
        for (Buffer& b : buffers_) {
            b.previous = *b.handle;
            if (which & b.which) *b.handle = b.made = device.CreateVertexBuffer(b.fvf, kSharedVertexCapacity, b.stride);
        }
        which_ = which;
    }
    ~SharedVertexBuffers() {
        for (Buffer& b : buffers_) {
            if (!(which_ & b.which)) continue;
            // One the code under test made again in its place is that code's to release.
            if (b.made && *b.handle == b.made) device_.ReleaseVertexBuffer(b.made);
            *b.handle = b.previous;
        }
    }
    SharedVertexBuffers(const SharedVertexBuffers&) = delete;
    SharedVertexBuffers& operator=(const SharedVertexBuffers&) = delete;

private:
    struct Buffer {
        unsigned which;
        int* handle;
        uint32_t fvf;
        int stride;
        int previous;
        int made;
    };
    RenderDevice& device_;
    unsigned which_ = 0;
    Buffer buffers_[3] = {
        {kShared, &sharedVertexBuffer, kSharedVertexFormat, 36, 0, 0},
        {kShared2, &sharedVertexBuffer2, kSharedVertexFormat2, 44, 0, 0},
        {kScreen, &screenVertexBuffer, kScreenVertexFormat, 28, 0, 0},
    };
};
