// The path-control box on a small navigation map (locks follow the box and survive a map cleared
// under it), its saved state and copies, and the light point's location-file keys and the light it
// gives the location.

#include <memory>
#include <string>

#include "app/draw/light_manager.h"
#include "events/dev_light.h"
#include "events/path_control_box.h"
#include "level/nav_route_fixture.h"
#include "placed_event_objects_fixture.h"
#include "support/chunk_tree.h"

namespace {

// A box of 2 x half extent around its position, unscaled and unturned; the marker model is not
// needed for the volume.
class SizedBox : public PathControlBox {
public:
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) override {
        min = {-half, -half, -half};
        max = {half, half, half};
        matrix.rot = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        matrix.pos = position;
        return true;
    }
    float half = 10.0f;
};

class PathControlTest : public PlacedEventObjectsTest {
protected:
    SizedBox* PlaceBox(const Vec3& at) {
        auto* box = new SizedBox;
        box->position = at;
        location.levelObjects->Register(box);
        box->SetName("gate", true);
        box->RebuildPoints();
        return box;
    }
    static bool Blocked(NavQuad* quad) { return quad->IsBlocked(); }
    // A gentle slope: cells of no height give boxes without a vertical axis.
    static void Slope(route_test::RouteMap& map) {
        for (int32_t i = 0; i < map.map.area.vertices.count; ++i) map.map.area.vertices[i].y += map.map.area.vertices[i].x * 0.1f;
        map.map.root.UpdateBounds();
    }
};

TEST_F(PathControlTest, ALockFollowsTheBoxAndTheActionSetsTheLockInForce) {
    route_test::RouteMap map(location, {"a.b."});
    Slope(map);
    SizedBox* box = PlaceBox({12.5f, 0.0f, 12.5f});
    ASSERT_EQ(box->controlPoints.count, 1);
    EXPECT_FALSE(Blocked(map['a']));

    EXPECT_EQ(Run(Action("PathControl", {"gate", 1})), 1);
    EXPECT_TRUE(box->IsLocked());
    EXPECT_EQ(box->lock, 0);  // the designed lock stays
    EXPECT_TRUE(Blocked(map['a']));

    // Moved, the box frees the quads it leaves and blocks the ones it now covers.
    box->position = {62.5f, 0.0f, 12.5f};
    box->OnTransformChanged();
    EXPECT_FALSE(Blocked(map['a']));
    EXPECT_TRUE(Blocked(map['b']));

    EXPECT_EQ(Run(Action("PathControl", {"gate", 0})), 1);
    EXPECT_FALSE(Blocked(map['b']));
    EXPECT_EQ(Run(Action("PathControl", {"nobody", 1})), 1);
}

// The box keeps quad ids, not quads: a map cleared while the box is locked leaves nothing to touch.
TEST_F(PathControlTest, AMapClearedUnderALockedBoxIsNotTouched) {
    route_test::RouteMap map(location, {"a..."});
    Slope(map);
    SizedBox* box = PlaceBox({12.5f, 0.0f, 12.5f});
    location.SetPathControlLock("gate", 1);
    ASSERT_TRUE(Blocked(map['a']));
    location.navigationMap->Clear();
    box->SetLock(false);
    box->RebuildPoints();
    EXPECT_EQ(box->controlPoints.count, 0);
    location.levelObjects->Unregister(box, true);
}

TEST_F(PathControlTest, OnlyALockInForceIsSavedAndCopiesTakeTheDesignedLock) {
    ReadObjects("objects (obj DEV_PATH_CONTROL (pos 0 0 0 0) (name \"designed\") (lock 1) (scale 1 2 3))");
    auto* designed = Named<PathControlBox>("designed");
    ASSERT_NE(designed, nullptr);
    EXPECT_TRUE(designed->IsLocked());
    EXPECT_NE(WrittenEntry(*designed).find("  (lock 1)\n  (scale 1.000 2.000 3.000)\n"), std::string::npos);

    SizedBox box;
    EXPECT_FALSE(box.HasSaveState());
    box.currentLock = 1;
    ASSERT_TRUE(box.HasSaveState());
    ChunkWriter writer;
    writer.BeginList("obj", 0);
    box.SaveState(writer);
    writer.EndList();
    ChunkTree saved(writer.Detach());
    SizedBox restored;
    ChunkReader reader(saved.get());
    restored.LoadState(reader);
    EXPECT_TRUE(restored.IsLocked());
    EXPECT_EQ(restored.lock, 0);

    std::unique_ptr<GameObject> copy(restored.Clone());
    EXPECT_FALSE(dynamic_cast<PathControlBox*>(copy.get())->IsLocked());
    std::unique_ptr<GameObject> designedCopy(designed->Clone());
    EXPECT_TRUE(dynamic_cast<PathControlBox*>(designedCopy.get())->IsLocked());
}

TEST_F(PlacedEventObjectsTest, LightKeysReadInAnyCaseAndWriteBackInLowerCase) {
    ReadObjects("objects (obj DEV_LIGHT (pos 0 0 0 0) (name \"a\") (color FFEE99) (dynamic 0))"
                " (obj DEV_LIGHT (pos 0 0 0 0) (name \"b\") (color 3a7bd5) (range 80.5) (dynamic 1))");
    auto* a = Named<DevLight>("a");
    auto* b = Named<DevLight>("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->color, 0xFFEE99u);
    EXPECT_EQ(a->isStatic, 1);
    EXPECT_EQ(b->isStatic, 0);
    EXPECT_FLOAT_EQ(b->range, 80.5f);
    EXPECT_EQ(a->kindMask & 0x14u, 0x14u);
    EXPECT_NE(WrittenEntry(*a).find("  (color ffee99)\n  (range 250.0)\n  (dynamic 0)\n"), std::string::npos);
    const std::string written = WrittenEntry(*b);
    EXPECT_NE(written.find("  (color 3a7bd5)\n  (range 80.5)\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("dynamic"), std::string::npos);
}

// A placed light reaches its range with a fall-off of no constant term, the linear factor 1 and the
// quadratic 0.75, both scaled to the range; its flags give the constant term.
TEST_F(PlacedEventObjectsTest, APlacedLightFallsOffToItsRange) {
    static LightManager lights;  // outlives the location, whose lights leave it as they go
    location.lightManager = &lights;
    ReadObjects("objects (obj DEV_LIGHT (pos 0 0 0 0) (name \"lamp\") (range 100.0))");
    auto* lamp = Named<DevLight>("lamp");
    ASSERT_NE(lamp, nullptr);
    const LightEntry* entry = lights.Find(&lamp->light);
    ASSERT_NE(entry, nullptr) << "the placed light gives the location no light";
    EXPECT_EQ(lamp->light.attenuation0, 0.0f);
    EXPECT_FLOAT_EQ(lamp->light.attenuation1, 2.3f / 100.0f);
    EXPECT_FLOAT_EQ(lamp->light.attenuation2, 0.75f * (2.3f / 100.0f) * (2.3f / 100.0f));

    struct Case {
        float distance;
        float strength;  // t + 0.75 t^2 with t = 1 - distance / range, at most 1
    };
    const Case cases[] = {{0.0f, 1.0f}, {50.0f, 0.6875f}, {90.0f, 0.1075f}, {100.0f, 0.0f}, {120.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(entry->Attenuation(c.distance), c.strength, 1e-4f) << "at " << c.distance;

    // A copy with the flags 1 stays at full strength out to its range.
    lamp->lightFlags = 1;
    auto* copy = dynamic_cast<DevLight*>(lamp->Clone());
    ASSERT_NE(copy, nullptr);
    location.levelObjects->Register(copy);
    const LightEntry* steady = lights.Find(&copy->light);
    ASSERT_NE(steady, nullptr);
    EXPECT_EQ(copy->light.attenuation0, 1.0f);
    EXPECT_NEAR(steady->Attenuation(90.0f), 1.0f, 1e-4f);
    EXPECT_EQ(steady->Attenuation(120.0f), 0.0f);
    // Destroyed, the lights leave the manager.
    const Light* lampLight = &lamp->light;
    const Light* copyLight = &copy->light;
    location.levelObjects->Unregister(copy, true);
    location.levelObjects->Unregister(lamp, true);
    EXPECT_EQ(lights.Find(lampLight), nullptr);
    EXPECT_EQ(lights.Find(copyLight), nullptr);
    location.lightManager = nullptr;
}

// Entering a location again and a display mode changed while it is current both empty the light
// manager; the location's sun and its placed lights are held again afterwards.
TEST_F(PlacedEventObjectsTest, ThePlacedLightsComeBackWithTheirLocation) {
    ReadObjects("objects (obj DEV_LIGHT (pos 0 0 0 0) (name \"lamp\") (range 100.0))");
    auto* lamp = Named<DevLight>("lamp");
    ASSERT_NE(lamp, nullptr);
    location.InitLights();  // entered
    ASSERT_NE(lightManager.Find(&lamp->light), nullptr);
    location.ReleaseLights();  // left
    EXPECT_EQ(lightManager.Find(&lamp->light), nullptr);
    location.InitLights();  // entered again
    EXPECT_NE(lightManager.Find(&location.sunLight), nullptr);
    EXPECT_NE(lightManager.Find(&lamp->light), nullptr) << "entered again";
    // What a display-mode change does to the manager and then to the current location.
    lightManager.Reset();
    location.OnDisplayModeChanged();
    EXPECT_NE(lightManager.Find(&location.sunLight), nullptr) << "after a display-mode change";
    EXPECT_NE(lightManager.Find(&lamp->light), nullptr) << "after a display-mode change";
    location.ReleaseLights();
}

}  // namespace
