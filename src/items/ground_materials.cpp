#include "items/ground_materials.h"

#include <cstring>

#include "foundation/stand_in_trace.h"

int32_t GroundMaterialFromName(const char* name) {
    // In material order: the index is the number.
    static const char* const kNames[] = {"GROUND", "SAND", "ROCK",  "GRASS", "SWAMP",
                                         "CONCRETE", "SNOW", "WATER", "WOOD",  "METAL"};
    if (!name) return kGroundUnknown;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kNames / sizeof kNames[0]); ++i)
        if (std::strcmp(name, kNames[i]) == 0) return i;
    return kGroundUnknown;
}

void LoadGroundMaterials(ParconCursor& /*cursor*/) { TraceStandIn("LoadGroundMaterials"); }

void GroundMaterialTable::PlayStepSound(const Vec3& /*point*/, int32_t /*material*/, bool /*running*/) {
    TraceStandIn("GroundMaterialTable::PlayStepSound");
}
