// The goat path: a way up from the foot of the valley's escarpment, south-east of the camp, to the
// back of the ridge's shed, and its way down again (ridge_camp_extras.cpp). Both are strict gateways:
// each names the box it leads to, and those who come through arrive at that box's own arrival point
// (comeObj), a little apart from where its users stand to take it (startObj). Going up leaves the
// valley loaded (parBool0), so the hero who comes down finds it as he left it. A bar (a path-control
// box that starts locked) closes the ground before the box until the lever by the portal is pulled:
// the lever that closes the road opens the goat path. Placed last, after the walk network and every
// other object.

#include <cstdio>
#include <string>

#include "demo_location.h"
#include "world/location/location.h"

bool PlaceGoatPath(Location& location, std::string& error) {
    auto at = [&](float x, float z) {
        char text[96];
        std::snprintf(text, sizeof text, "(pos %.1f %.1f %.1f 0)", static_cast<double>(x),
                      static_cast<double>(location.TerrainHeightAt(x, z)), static_cast<double>(z));
        return std::string(text);
    };
    std::string list = "objects";
    list += " (obj DEV_POINT " + at(kDemoGoatPathX - 40.0f, kDemoGoatPathZ) + " (name \"goat_path_stand\"))";
    list += " (obj DEV_POINT " + at(kDemoGoatPathX - 50.0f, kDemoGoatPathZ + 50.0f) + " (name \"goat_path_arrival\"))";
    list += " (obj DEV_ACTIVE_BOX " + at(kDemoGoatPathX, kDemoGoatPathZ) +
            " (name \"goat_path\") (abType GATEWAY_STRICT) (startObj \"goat_path_stand\")"
            " (comeObj \"goat_path_arrival\" 1) (parStr0 \"data\\levels\\demo\\ridge.trn\") (parStr1 \"ridge_shed_way\")"
            " (parBool0 1) (scale 50 80 50))";
    list += " (obj DEV_PATH_CONTROL " + at(kDemoGoatPathX - 25.0f, kDemoGoatPathZ) +
            " (name \"goat_bar\") (lock 1) (scale 100 60 80))";
    return ReadDemoObjects(location, list, "the goat path's objects", error);
}
