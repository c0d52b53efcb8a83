#pragma once
// A Null-backend device with the shared vertex buffers, made the program's renderDevice for one test
// (the previous one is put back after), and readers of what the drawing routines wrote.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

class DrawTest : public ::testing::Test {
protected:
    explicit DrawTest(int width = 800) : nd(DefaultNullBackendConfig(), width) {}

    void SetUp() override {
        InitMathTables();
        ASSERT_NE(nd.device->driver, nullptr);
        identityMatrix = Identity();
        nd.backend->trace.clear();
    }
    void TearDown() override { identityMatrix = Identity(); }

    static Mat34 Identity() { return {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}}; }

    // The draw lines of the trace, in order.
    std::vector<std::string> Draws() const {
        std::vector<std::string> out;
        for (const std::string& line : nd.backend->trace)
            if (line.rfind("draw ", 0) == 0) out.push_back(line);
        return out;
    }
    static std::string Draw(int type, int vertices, int indices, uint32_t fvf = kSharedVertexFormat) {
        char line[160];
        std::snprintf(line, sizeof line, "draw type=%d fvf=0x%x vertices=%d indices=%d texture0=0", type, fvf,
                      vertices, indices);
        return line;
    }
    // Every vertex written to the shared buffer since the test began (the buffer only appends).
    std::vector<SharedVertex> Written() const {
        const VertexBuffer* vb = d.GetVertexBuffer(sharedVertexBuffer);
        auto* first = reinterpret_cast<const SharedVertex*>(vb->Range(0, vb->Used()));
        return std::vector<SharedVertex>(first, first + vb->Used());
    }
    // The vertices of the last draw.
    template <typename V = SharedVertex>
    std::vector<V> Last() const {
        const auto& bytes = nd.backend->lastVertices;
        auto* first = reinterpret_cast<const V*>(bytes.data());
        return std::vector<V>(first, first + bytes.size() / sizeof(V));
    }

    NullDevice nd;
    RenderDevice& d = *nd.device;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
    SharedVertexBuffers buffers{d, SharedVertexBuffers::kShared | SharedVertexBuffers::kScreen};
};

#define EXPECT_VEC3_NEAR(v, ex, ey, ez, tol) \
    do {                                     \
        EXPECT_NEAR((v).x, (ex), (tol));     \
        EXPECT_NEAR((v).y, (ey), (tol));     \
        EXPECT_NEAR((v).z, (ez), (tol));     \
    } while (0)
