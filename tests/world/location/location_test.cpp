// The location object: its defaults, names, village switch, view and editor switches, music,
// textures and flag links, and clearing.

#include "world/location/location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/textures/texture_manager.h"
#include "characters/objects/dynamic_object.h"
#include "events/dialogue/flag_set.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "level/dynamic_object_manager.h"
#include "sound/sound3d.h"
#include "support/stub_game_object.h"
#include "world/sky/weather.h"
#include "support/math_tables.h"

namespace {

// Locations take square roots from the tables from construction on.
TEST(Location, StartsWithTheDocumentedDefaults) {
    Location location;
    EXPECT_EQ(location.brushShape, 0x12);
    EXPECT_EQ(location.activationState, 2);
    EXPECT_EQ(location.frameNumber, 1);
    // An index of -1 stands for no visible water, which is what IsWaterVisible reports on the next
    // line.
    EXPECT_EQ(location.visibleWaterIndex, -1);
    EXPECT_FALSE(location.IsWaterVisible());
    EXPECT_FLOAT_EQ(location.slopeLimitStep, 30.0f);
    EXPECT_EQ(location.slopeLimitRadius, -50);
    EXPECT_FLOAT_EQ(location.baseFogStart, -1200.0f);
    EXPECT_EQ(location.backgroundColour.packed, 0xFF000000u);
    // The camera and the selection box point back to the location that contains them.
    EXPECT_EQ(location.camera.owner, &location);
    EXPECT_EQ(location.selectionBox.owner, &location);
    EXPECT_FLOAT_EQ(location.weather.rate, 500.0f);
    EXPECT_EQ(location.weather.colour, 0x22777B88u);
    EXPECT_FALSE(location.weather.IsActive());
    EXPECT_TRUE(location.dirtyVertexRect.IsEmpty());
    // The sun falls at 40 degrees: the ray's slope against the ground is tan 40.
    const Vec3& s = location.sunDirection;
    // The ray points down, so y is negated before it is divided by the horizontal length; tan 40
    // is about 0.839.
    EXPECT_NEAR(-s.y / std::sqrt(s.x * s.x + s.z * s.z), std::tan(40.0f * 3.14159265f / 180.0f), 1e-3f);
    // The members have different types, so they are gathered as plain addresses to be checked in
    // one loop.
    for (auto* owned : std::vector<const void*>{location.levelObjects, location.dynamicObjects, location.navigationMap,
                                                location.timeEnvironments, location.behaviours, location.effects,
                                                location.damageFields, location.skyDome, location.electricFields,
                                                location.thunderFields, location.missileGenerators, location.notes,
                                                location.bigText})
        EXPECT_NE(owned, nullptr);
}

TEST(Location, NamesComeFromThePathAndTheTable) {
    // The text keys are a prefix plus the name key: "trn." for the display name and "trnShort."
    // for the short one. The region key uses the last folder of the path in capitals, so both
    // "North" and "north" find region.NORTH.
    localStrings.Set("trn.forest", "The Forest");
    localStrings.Set("trnShort.forest", "Forest");
    localStrings.Set("trn.cave", "A Cave");
    localStrings.Set("region.NORTH", "The North");
    localStrings.Set("trn.special", "Special");
    const struct {
        const char* path;
        const char* nameKey;
        const char* filePath;
        const char* baseName;
        const char* displayName;
        const char* shortName;
        const char* regionName;
    } kCases[] = {
        {"Data\\Levels\\North\\Forest.trn", nullptr, "data\\levels\\north\\forest.trn", "forest", "The Forest", "Forest",
         "The North"},
        {"north/Cave.trn", nullptr, "north/cave.trn", "cave", "A Cave", "A Cave", "The North"},  // short falls back
        {"Cave.trn", nullptr, "cave.trn", "cave", "A Cave", "A Cave", nullptr},                  // no folder
        {"South\\Nowhere.trn", nullptr, "south\\nowhere.trn", "nowhere", nullptr, nullptr, nullptr},
        {"North\\Forest.trn", "special", "north\\forest.trn", "forest", "Special", "Special", "The North"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        Location location;
        // The key has to be in place before SetNames, which looks the names up with it instead of
        // the base name. That is why North\Forest.trn becomes "Special" here and "The Forest" in
        // the first row. With no trnShort.special in the table, the short name falls back to
        // "Special" too.
        if (c.nameKey) location.nameKey = strdup(c.nameKey);
        location.SetNames(c.path);
        EXPECT_STREQ(location.filePath, c.filePath);
        EXPECT_STREQ(location.baseName, c.baseName);
        EXPECT_STREQ(location.GetNameKey(), c.nameKey ? c.nameKey : c.baseName);
        // EXPECT_STREQ accepts two null pointers as equal, so the null entries of the table check
        // that a name without a text stays null.
        EXPECT_STREQ(location.displayName, c.displayName);
        EXPECT_STREQ(location.shortName, c.shortName);
        EXPECT_STREQ(location.regionName, c.regionName);
        EXPECT_EQ(location.landName, nullptr);
        // A null path leaves the names alone.
        location.SetNames(nullptr);
        EXPECT_STREQ(location.baseName, c.baseName);
    }
    // The string table is global, so its entries would otherwise still be there for later tests.
    localStrings.Clear();
}

// Each object adds itself to a list shared with the others, which records the order of the calls
// as well as their number.
class Villager : public StubObject<DynamicObject> {
public:
    explicit Villager(std::vector<Villager*>* calls_) : calls(calls_) {}
    void OnVillageChanged() override { calls->push_back(this); }
    std::vector<Villager*>* calls;
};

TEST(Location, VillageSwitchTellsDynamicObjectsFromTheLast) {
    Location location;
    std::vector<Villager*> calls;
    Villager a(&calls), b(&calls);
    location.dynamicObjects->objects = {&a, &b};
    location.SetVillage(true);
    EXPECT_TRUE(location.IsVillage());
    // The value packs the letters "vil" with the first in the lowest byte: 0x76, 0x69 and 0x6C
    // give 0x6C6976.
    EXPECT_EQ(location.village, 'v' | 'i' << 8 | 'l' << 16);
    EXPECT_EQ(calls, (std::vector<Villager*>{&b, &a}));
    location.SetVillage(true);  // unchanged: nobody is told
    EXPECT_EQ(calls.size(), 2u);
    location.SetVillage(false);
    EXPECT_FALSE(location.IsVillage());
    // Switching off tells both objects again: 2 calls from before plus 2 make 4.
    EXPECT_EQ(calls.size(), 4u);
    // The objects live on the stack and are destroyed before the location, so the list must let go
    // of them first.
    location.dynamicObjects->objects.clear();
}

TEST(Location, ViewAndEditorSwitchesLatch) {
    Location location;
    // The latches are set by hand; a switch that really changes something clears them, and a
    // repeated one leaves them at 1.
    location.leftLatch = location.rightLatch = 1;
    location.SetViewActive(true);  // unchanged
    EXPECT_EQ(location.leftLatch, 1);
    location.SetViewActive(false);
    EXPECT_EQ(location.viewActive, 0);
    EXPECT_EQ(location.leftLatch + location.rightLatch, 0);
    // Hiding the view detaches the location's sounds from the 3D sound, and showing it again puts
    // the same list back.
    EXPECT_EQ(sound3D.activeSounds, nullptr);
    location.SetViewActive(true);
    EXPECT_EQ(sound3D.activeSounds, &location.sounds);

    // Leaving edit mode with a hero puts the camera's angles back to the standard ones.
    StubObject<GameObject> hero;
    location.hero = &hero;
    location.SetEditMode(true);
    // Moving the pitch off its standard value makes the reset visible when edit mode ends.
    location.camera.pitch = location.camera.standardPitch + 0.5f;
    location.leftLatch = 1;
    location.SetEditMode(true);  // unchanged
    EXPECT_EQ(location.leftLatch, 1);
    location.SetEditMode(false);
    EXPECT_EQ(location.leftLatch, 0);
    EXPECT_FLOAT_EQ(location.camera.pitch, location.camera.standardPitch);
    // The hero is a local declared after the location and is destroyed first, so the pointer is
    // cleared before that.
    location.hero = nullptr;
}

TEST(Location, SettersStoreAndClear) {
    Location location;
    location.SetPaintSample(37);
    location.SetEscarpmentSample(5);
    // The sample number is kept as two decimal digits: 37 is stored as 3 tens and 7 units, and 5
    // as 0 tens and 5 units.
    EXPECT_EQ(location.paintSampleTens * 10 + location.paintSampleUnits, 37);
    EXPECT_EQ(location.escarpmentSampleUnits, 5);
    EXPECT_EQ(location.escarpmentSampleTens, 0);

    // The volume is clamped to the range 0 to 1: -1 becomes 0, 7 becomes 1, and 0.3 passes
    // unchanged.
    for (auto [in, out] : {std::pair{0.3f, 0.3f}, std::pair{-1.0f, 0.0f}, std::pair{7.0f, 1.0f}}) {
        location.SetMusicVolume(in);
        EXPECT_FLOAT_EQ(location.musicVolume, out) << in;
    }
    location.SetMusic("theme");
    EXPECT_STREQ(location.musicName, "theme");
    // An empty name leaves a null pointer, not an empty string.
    location.SetMusic("");
    EXPECT_EQ(location.musicName, nullptr);
    location.PlayMusicOverride("fanfare");
    EXPECT_STREQ(location.musicOverride, "fanfare");

    StubObject<GameObject> guard;
    guard.id = 9;
    location.SetHero(&guard);
    // SetHero records the object's id, and a null hero sets it to 0.
    EXPECT_EQ(location.heroId, 9);
    location.SetHero(nullptr);
    EXPECT_EQ(location.heroId, 0);

    location.SetOnVisitFlag("visitedTheForest");
    ASSERT_NE(location.onVisitFlag, nullptr);
    EXPECT_STREQ(location.onVisitFlag->name, "visitedTheForest");
    EXPECT_EQ(globalFlags.Find("visitedTheForest"), location.onVisitFlag);
    location.SetOnActiveFlag("visitedTheForest");
    // The same name gives the same flag object, so both links share one entry of the global set.
    EXPECT_EQ(location.onActiveFlag, location.onVisitFlag);
    // An empty name and a null one both unlink the flag, and unlinking one leaves the other link
    // as it was.
    location.SetOnVisitFlag("");
    EXPECT_EQ(location.onVisitFlag, nullptr);
    location.SetOnActiveFlag(nullptr);
    EXPECT_EQ(location.onActiveFlag, nullptr);
    // Both links are null by now, so the location holds no pointer into the set when it is
    // destroyed.
    globalFlags.Destroy();

    location.SetSkyTexture("sky\\clouds");
    ASSERT_NE(location.skyTexture, nullptr);
    // Kept aside because the count is still read after the location's own sky pointer has become
    // null.
    Texture* sky = location.skyTexture;
    EXPECT_EQ(sky->refCount, 1);
    location.SetReflectionTexture("sky\\clouds");
    EXPECT_EQ(location.reflectionTexture, sky);
    // The same name shares one texture, and each link holds its own reference: 1 for the sky, 2
    // with the reflection, and back to 1 when the sky lets go.
    EXPECT_EQ(sky->refCount, 2);
    location.SetSkyTexture(nullptr);
    EXPECT_EQ(location.skyTexture, nullptr);
    EXPECT_EQ(sky->refCount, 1);

    // Clearing gives back what the location holds and frees its texts.
    location.CreateTerrainGrid(2, 2, "test.trn");
    // At this point the location still holds the reflection texture, the music override and a
    // fresh terrain grid, so Clear has one of each to give back.
    location.Clear();
    EXPECT_EQ(location.reflectionTexture, nullptr);
    EXPECT_EQ(location.musicOverride, nullptr);
    EXPECT_TRUE(location.rects.empty());
    EXPECT_EQ(location.terrainRoot.children[0], nullptr);
    // The purge comes after Clear, once the location has dropped its last texture link.
    textureManager.Purge();
}

}  // namespace
