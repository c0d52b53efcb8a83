#pragma once
// A location with a sector grid and probe objects built in code: each probe has a world box, answers
// its view test and ray picks from that box, and records the manager's calls into it.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level/level_object_manager.h"
#include "models/test_level_object.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace level_test {

class Probe : public TestLevelObject {
public:
    explicit Probe(uint32_t kind = 0, bool* destroyed = nullptr) : destroyed(destroyed) {
        kindMask |= kind;
        hasBox = true;
    }
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }
    // The box against the device's view, as a placed model tests its model's box.
    bool CheckVisible() override {
        ++viewTests;
        const bool visible = renderDevice && renderDevice->IsBoxVisible(boxMin, boxMax, 0) != 0;
        if (stampsItself) SetVisibleInPass(visible);
        else visibleInPass[CurrentRenderPass()] = visible ? 1 : 0;  // as a model leaves the stamp
        return visible;
    }
    // The segment against the world box; only hits nearer than *best count and lower it.
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* best, bool, int) override {
        ++rayPicks;
        const float start[3] = {from.x, from.y, from.z}, d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
        const float lo[3] = {boxMin.x, boxMin.y, boxMin.z}, hi[3] = {boxMax.x, boxMax.y, boxMax.z};
        float t0 = 0.0f, t1 = 1.0f;
        for (int i = 0; i < 3; ++i) {
            if (d[i] == 0.0f) {
                if (start[i] < lo[i] || start[i] > hi[i]) return 0;
                continue;
            }
            float a = (lo[i] - start[i]) / d[i], b = (hi[i] - start[i]) / d[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return 0;
        }
        const float squared = t0 * t0 * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (best && squared >= *best) return 0;
        if (best) *best = squared;
        hit = {start[0] + d[0] * t0, start[1] + d[1] * t0, start[2] + d[2] * t0};
        return pickAnswer;
    }
    bool IsShownInGame() override { return shownInGame; }
    bool CastsShadow() override { return castsShadow != 0; }
    int GetPathMeshFlags() override { return pathFlags; }
    void OnUnregistered(bool destroying) override { unregistrations.push_back(destroying); }
    void OnDayTimeChanged() override { ++dayTimeChanges; }
    bool HasSaveState() override { return savedValue != 0; }
    void SaveState(ChunkWriter& writer) override;
    bool LoadStateElement(ChunkReader& reader) override;

    bool* destroyed;
    bool stampsItself = true;
    bool shownInGame = false;
    int pathFlags = 0;
    int pickAnswer = 1;
    int viewTests = 0, rayPicks = 0, dayTimeChanges = 0;
    int savedValue = 0;
    std::vector<bool> unregistrations;
};

class LevelObjectTest : public ::testing::Test {
protected:
    // A registered probe with the world box min..max (the manager owns it).
    Probe* Add(const Vec3& min, const Vec3& max, uint32_t kind = 0, const char* name = nullptr) {
        auto* probe = new Probe(kind);
        probe->localMin = min;
        probe->localMax = max;
        if (name) probe->SetName(name, false);
        objects().Register(probe);
        probe->OnTransformChanged();
        return probe;
    }
    // The camera over the grid looking along dir; bounds refreshed and the pass collected.
    void View(const Vec3& eye, const Vec3& dir, bool showAll = false, float farClip = 3000) {
        ApplyPerspective(*renderDevice, eye, dir, 60, 0.75f, 1, farClip);
        objects().root.RefreshBounds(false);
        objects().CollectVisible(showAll);
    }
    std::vector<LevelObject*> Pass(int pass = 0) {
        const LevelObjectList& list = objects().passLists[pass];
        return {list.begin(), list.end()};
    }
    LevelObjectManager& objects() { return *location.levelObjects; }

    NullDevice device;
    Location location;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, device.device.get()};
};

}  // namespace level_test
