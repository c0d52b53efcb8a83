#pragma once
// A location drawn on the Null backend: a backend of the test's own kind that records what it is
// handed, its device started in the 800 x 600 x 32 mode and made the program's render device, the
// shared vertex buffers the test asks for, and the math tables filled. The location is made before
// the device is put in place and goes after it is put back, as it would around a display mode.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/math/fast_math.h"
#include "platform/render/render_device.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"
#include "world/location/location.h"

template <class Backend>
class NullSceneTest : public testing::Test {
protected:
    explicit NullSceneTest(unsigned buffers = SharedVertexBuffers::kShared) : sharedBuffers(*device, buffers) {}

    void SetUp() override {
        InitMathTables();
        ASSERT_TRUE(started);
    }

    static std::unique_ptr<RenderDevice> MakeDevice(Backend*& backend) {
        auto owned = std::make_unique<Backend>();
        backend = owned.get();
        return std::make_unique<RenderDevice>(std::move(owned));
    }

    Backend* backend = nullptr;
    std::unique_ptr<RenderDevice> device = MakeDevice(backend);
    bool started = StartNullMode(*device);
    Location location;

private:
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, device.get()};
    SharedVertexBuffers sharedBuffers;
};
