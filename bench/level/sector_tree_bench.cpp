// Collecting the visible static objects of a frame: the sector tree of the level object manager
// against testing every object's box with the device, on the same Null-backend view.
//
// 10,000 objects of 20 .. 120 units stand at random in a grid of 64 x 64 sectors (19,200 units a
// side); the camera stands 300 units high and looks along the ground with a far plane at 4,000, as
// the game's camera sees a part of a location.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "foundation/math/fast_math.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

constexpr int kCells = 64;
constexpr int kObjects = 10000;

// A static object with a world box that it tests against the view, as a placed model does.
class BoxObject : public LevelObject {
public:
    void SetScale(const Vec3&) override {}
    Vec3& GetScale(Vec3& out) override {
        out = {1.0f, 1.0f, 1.0f};
        return out;
    }
    void Render(int, int, int, int) override {}
    void Animate() override {}
    bool CheckVisible() override {
        const bool visible = renderDevice->IsBoxVisible(boxMin, boxMax, 0) != 0;
        SetVisibleInPass(visible);
        return visible;
    }
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& m) override {
        min = localMin;
        max = localMax;
        m = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        return true;
    }

    Vec3 localMin = {0.0f, 0.0f, 0.0f}, localMax = {0.0f, 0.0f, 0.0f};
};

struct Scene {
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Location> location;
    std::vector<LevelObject*> all;
};

// A perspective of 60 degrees at eye looking along dir.
void Look(RenderDevice& d, const Vec3& eye, const Vec3& dir) {
    const float nearClip = 1.0f, farClip = 4000.0f;
    const float k = std::tan(3.14159265f / 6.0f) * nearClip * -2.0f;
    d.SetProjection(0, 0.5f * k, -0.5f * k * 0.75f, -0.5f * k, 0.5f * k * 0.75f, 0, nearClip - farClip,
                    Vec3{0, 0, nearClip});
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    const Vec3 n = {dir.x / len, dir.y / len, dir.z / len};
    d.SetLookAt(Vec3{eye.x + n.x * nearClip, eye.y + n.y * nearClip, eye.z + n.z * nearClip}, Vec3{-n.x, -n.y, -n.z},
                Vec3{0, 1, 0});
}

Scene& State() {
    static Scene scene = [] {
        Scene s;
        InitMathTables();
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        s.device = std::make_unique<RenderDevice>(std::make_unique<NullBackend>(config));
        if (!s.device->Init()) std::abort();
        renderDevice = s.device.get();
        s.location = std::make_unique<Location>();
        LevelObjectManager& objects = *s.location->levelObjects;
        objects.InitSectors(kCells, kCells);
        std::mt19937 random(64);
        const float half = kCells * SectorNode::kCellSize / 2.0f;
        std::uniform_real_distribution<float> where(-half, half - 120.0f), size(20.0f, 120.0f);
        for (int i = 0; i < kObjects; ++i) {
            auto* o = new BoxObject;
            const float x = where(random), z = where(random), w = size(random), h = size(random);
            o->localMin = {x, 0.0f, z};
            o->localMax = {x + w, h, z + w};
            objects.Register(o);
            o->OnTransformChanged();
            s.all.push_back(o);
        }
        objects.root.RefreshBounds(false);
        return s;
    }();
    return scene;
}

// Eight views turning round the centre of the grid.
void View(int frame) {
    const float angle = static_cast<float>(frame % 8) * 0.785f;
    Look(*renderDevice, Vec3{0.0f, 300.0f, 0.0f}, Vec3{std::sin(angle), -0.2f, std::cos(angle)});
}

void BM_CollectVisible_ours(benchmark::State& state) {
    Scene& s = State();
    LevelObjectManager& objects = *s.location->levelObjects;
    int frame = 0;
    int64_t found = 0;
    for (auto _ : state) {
        View(frame++);
        objects.CollectVisible(false);
        found += objects.passLists[0].count;
    }
    state.counters["visible"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(frame));
}
BENCHMARK(BM_CollectVisible_ours)->Name("CollectVisible/ours");

// Every object's box against the view, the visible ones listed and marked.
void BM_CollectVisible_ref(benchmark::State& state) {
    Scene& s = State();
    std::vector<LevelObject*> visible;
    visible.reserve(kObjects);
    int frame = 0;
    int64_t found = 0;
    for (auto _ : state) {
        View(frame++);
        for (LevelObject* o : visible) o->SetVisibleInPass(false);
        visible.clear();
        for (LevelObject* o : s.all)
            if (o->CheckVisible()) visible.push_back(o);
        found += static_cast<int64_t>(visible.size());
    }
    state.counters["visible"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(frame));
}
BENCHMARK(BM_CollectVisible_ref)->Name("CollectVisible/ref");

}  // namespace
