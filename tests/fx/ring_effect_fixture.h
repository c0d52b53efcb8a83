#pragma once
// What the shock wave and tube tests share: a clone of a prototype loaded from keys, as instances
// run them, its updates, and its draws on the Null backend's trace.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_fixture.h"
#include "platform/render/render_types.h"

template <class Kind>
class RingEffectTest : public FxTest {
protected:
    void TearDown() override {
        effect.reset();
        prototype.reset();
        FxTest::TearDown();
    }

    Kind& Make(const std::string& file, const std::string& keys) {
        prototype = std::make_unique<Kind>();
        EXPECT_TRUE(Load(*prototype, file, keys));
        effect.reset(static_cast<Kind*>(prototype->Clone().release()));
        effect->owner = &host;
        return *effect;
    }
    bool Step(double seconds) {
        frameTime = seconds;
        return effect->Update();
    }
    // One draw: the vertices of the draw, none when nothing was drawn.
    std::vector<SharedVertex> Draw() {
        draw.nd.backend->trace.clear();
        effect->Render(Kind::kRenderGroups, 0);
        if (draw.nd.backend->trace.empty()) return {};
        const auto& bytes = draw.nd.backend->lastVertices;
        auto* first = reinterpret_cast<const SharedVertex*>(bytes.data());
        return std::vector<SharedVertex>(first, first + bytes.size() / sizeof(SharedVertex));
    }
    std::vector<std::string>& Trace() { return draw.nd.backend->trace; }
    static std::string DrawLine(int vertices, int indices, int texture = 0) {
        char line[96];
        std::snprintf(line, sizeof line, "draw type=%d fvf=0x152 vertices=%d indices=%d texture0=%d", D3DPT_TRIANGLELIST,
                      vertices, indices, texture);
        return line;
    }

    FxDrawScope draw;
    std::unique_ptr<Kind> prototype;
    std::unique_ptr<Kind> effect;
};

// The squared distance from a point to the centre of triangle t of an index list.
inline float TriangleDistance(const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices, size_t t,
                              const Vec3& point) {
    Vec3 c = {0, 0, 0};
    for (size_t k = 0; k < 3; ++k) c.AddInPlace(positions[indices[3 * t + k]]);
    const float dx = c.x / 3 - point.x, dy = c.y / 3 - point.y, dz = c.z / 3 - point.z;
    return dx * dx + dy * dy + dz * dz;
}
