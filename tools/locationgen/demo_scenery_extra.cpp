// The valley's camp by the road south-east of the entry (a sign board, a lantern on a post and a
// beacon), and the ridge's east of its arrival point (a shed with the demo door, and a lantern).

#include <cstdio>
#include <memory>
#include <string>

#include "demo_location.h"
#include "foundation/formats/parcon.h"
#include "characters/objects/dynamic_object.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "world/location/location.h"

namespace {

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

std::string CampGround(const Location& location, float x, float z) {
    return "(pos " + Number(x) + " " + Number(location.TerrainHeightAt(x, z)) + " " + Number(z) + " 0)";
}

// Reads an object list through the level object factory.
bool ReadCampObjects(Location& location, const std::string& list, std::string& error) {
    size_t position = 0;
    std::string buffer;
    ParconList* parsed = ParconParseString(true, list.c_str(), &position, buffer);
    if (!parsed) {
        error = "the camp's object list does not parse";
        return false;
    }
    ParconCursor cursor(parsed);
    location.levelObjects->ReadObjects(cursor, nullptr, nullptr, 0.0f);
    ParconFreeNodeList(parsed);
    return true;
}

}  // namespace

// The ridge's camp east of the arrival point: a shed of plank walls with the demo door in its west
// side, and a lantern beside it. The ridge keeps its own time, which turns to dusk, and the lantern is
// lit then.
bool PlaceRidgeCamp(Location& location, std::string& error) {
    std::string list = "objects";
    // The shed's walls hide together (the group's obstruct switch) when one of them stands between
    // the camera and the hero; the door does not hide, it stops the camera ahead of it.
    list += " (obj GROUP " + CampGround(location, kRidgeShedX, kRidgeShedZ) +
            " (name \"shed\") (scale 1 1 1) (obstruct 1 0 0) (objects";
    const struct {
        float x, z, yaw;
    } walls[] = {{0.0f, 80.0f, 0.0f}, {0.0f, -80.0f, 0.0f}, {80.0f, 0.0f, 1.5708f}};
    int tag = 1;
    for (const auto& wall : walls)
        list += " (obj MODEL " + std::to_string(tag++) + " (pos " + Number(wall.x) + " 0 " + Number(wall.z) +
                " 0) (angs 0 " + Number(wall.yaw) + " 0) (file \"data\\models\\demo\\shed.model\" 0))";
    list += " (obj MODEL " + std::to_string(tag++) +
            " (pos -80 0 25 0) (angs 0 1.5708 0) (name \"shed_door\") (file \"data\\models\\demo\\door.model\" 0))";
    list += "))";
    list += " (obj MODEL " + CampGround(location, kRidgeShedX - 100.0f, kRidgeShedZ - 50.0f) +
            " (name \"ridge_lantern\") (file \"data\\models\\demo\\lantern.model\" 0))";

    // The door is the one placed skeletal model: it is read through a skeletal model manager kept
    // for the tool's run (its model lives as long as the door), lent to this list alone so that the
    // other objects are made as before.
    static std::unique_ptr<SkeletalModelManager> doorModels;
    const bool lend = skeletalModelManager == nullptr;
    if (lend) {
        if (!doorModels) doorModels = std::make_unique<SkeletalModelManager>();
        skeletalModelManager = doorModels.get();
    }
    const bool read = ReadCampObjects(location, list, error);
    if (lend) skeletalModelManager = nullptr;
    return read;
}

bool PlaceSceneryExtra(Location& location, std::string& error) {
    std::string list = "objects";
    list += " (obj MODEL " + CampGround(location, -40.0f, -330.0f) +
            " (name \"camp_lantern\") (file \"data\\models\\demo\\lantern.model\" 0))";
    list += " (obj MODEL " + CampGround(location, -35.0f, -295.0f) +
            " (name \"camp_sign\") (file \"data\\models\\demo\\sign.model\" 0))";
    if (!ReadCampObjects(location, list, error)) return false;
    // The beacon stands by the road, south of the lantern.
    DynamicObject* beacon = location.dynamicObjects->CreateAndAdd("data\\dynamic\\beacon.dynamic", true);
    if (!beacon) {
        error = "data\\dynamic\\beacon.dynamic cannot be read";
        return false;
    }
    const float x = -35.0f, z = -400.0f;
    beacon->PlaceAt(nullptr, nullptr, Vec3{x, location.TerrainHeightAt(x, z), z});
    return true;
}
