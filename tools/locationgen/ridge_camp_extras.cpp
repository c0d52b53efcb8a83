// What the ridge's camp gained after its walk network was made, placed last so that no object's id
// and no path moves: the shed's lamp, a light that stands still and is lit into the ground round the
// shed once rather than worked out every frame; a water butt by the shed, a barrel half as large
// again as the valley's, switched off, so that it stands there as scenery the pointer and the fights
// pass by; a weathered sign whose board the location paints blank by its material's own name; two
// bare posts that mark the track over the pass; and behind the shed the goat path's way down to the
// valley (demo_goat_path.cpp).

#include <cstdio>
#include <string>

#include "characters/objects/dynamic_object.h"
#include "demo_location.h"
#include "level/dynamic_object_manager.h"
#include "ridge_location.h"
#include "world/location/location.h"

namespace {

std::string CampPlace(const Location& location, float x, float z, float lift = 0.0f) {
    char text[96];
    std::snprintf(text, sizeof text, "(pos %.1f %.1f %.1f 0)", static_cast<double>(x),
                  static_cast<double>(location.TerrainHeightAt(x, z) + lift), static_cast<double>(z));
    return text;
}

}  // namespace

bool PlaceRidgeCampExtras(Location& location, std::string& error) {
    std::string list = "objects";
    list += " (obj DEV_LIGHT " + CampPlace(location, kRidgeShedX - 100.0f, kRidgeShedZ + 30.0f, 70.0f) +
            " (name \"ridge_shed_lamp\") (color ffc080) (range 260.0) (dynamic 0))";
    list += " (obj MODEL " + CampPlace(location, kRidgeShedX - 140.0f, kRidgeShedZ + 60.0f) +
            " (name \"ridge_old_sign\") (file \"data\\models\\demo\\sign.model\" 1)"
            " (mats (matN \"sign_board\" \"weathered\")))";
    // The goat path's way down to the valley behind the shed: a strict gateway to the valley's goat
    // path box; those who come up from the valley arrive beside it (comeObj).
    list += " (obj DEV_POINT " + CampPlace(location, kRidgeShedX + 120.0f, kRidgeShedZ) + " (name \"ridge_shed_way_stand\"))";
    list += " (obj DEV_POINT " + CampPlace(location, kRidgeShedX + 120.0f, kRidgeShedZ + 60.0f) +
            " (name \"ridge_shed_way_arrival\"))";
    list += " (obj DEV_ACTIVE_BOX " + CampPlace(location, kRidgeShedX + 160.0f, kRidgeShedZ) +
            " (name \"ridge_shed_way\") (abType GATEWAY_STRICT) (startObj \"ridge_shed_way_stand\")"
            " (comeObj \"ridge_shed_way_arrival\" 1) (parStr0 \"data\\levels\\demo\\demo.trn\") (parStr1 \"goat_path\")"
            " (scale 50 80 50))";
    for (const float z : {-150.0f, 150.0f})
        list += " (obj MODEL " + CampPlace(location, -45.0f, z) + " (name \"ridge_waymark\") (file \"data\\models\\demo\\sign.model\" 2))";
    if (!ReadDemoObjects(location, list, "the ridge camp's further objects", error)) return false;

    static const char kBarrel[] = "data\\objects\\barrel.todestroy";
    DynamicObject* butt = DynamicObjectManager::CreateByName(kBarrel, 0, nullptr);
    if (!butt) {
        error = std::string(kBarrel) + " cannot be read";
        return false;
    }
    const float x = kRidgeShedX - 95.0f, z = kRidgeShedZ - 100.0f;
    butt->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
    butt->SetScale(Vec3{75.0f, 75.0f, 75.0f});
    // Off as the location file says it ("off"): what the game reads back.
    butt->disabled = 1;
    location.dynamicObjects->Add(butt, true);
    return true;
}
