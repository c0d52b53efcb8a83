#pragma once
// Most of the demo's placed models carry no walkable surface: a test that needs one gives a model a small
// one, as a model with a paths mesh builds it: one triangle 20 units above the model's place,
// reaching 40 units along x and z, with the given first display colour.

#include <memory>

#include "level/area.h"
#include "level/level_object_manager.h"
#include "models/placed/placed_model.h"
#include "world/location/location.h"

namespace demo_walk_area {

inline void GiveWalkableArea(PlacedModel& model, uint32_t colour) {
    Vec3 at;
    model.GetWorldPosition(at);
    auto area = std::make_unique<Area>(colour, 0x50654321u, 0x50ABCDEFu);
    for (const Vec3& p : {Vec3{at.x, at.y + 20.0f, at.z}, Vec3{at.x + 40.0f, at.y + 20.0f, at.z},
                          Vec3{at.x, at.y + 20.0f, at.z + 40.0f}})
        area->vertices.Append(p);
    area->triangles.Resize(1);
    area->triangles[0].Init(0, 2, 1, 0, 0, area.get());
    area->Build();
    area->carrier = &model;
    model.pathArea = std::move(area);
}

// The first placed model in view without an area gets one; null when there is none.
inline PlacedModel* GiveAModelAWalkableArea(Location& location, uint32_t colour) {
    for (LevelObject* object : location.levelObjects->CurrentPassList()) {
        auto* model = dynamic_cast<PlacedModel*>(object);
        if (!model || !(object->kindMask & LevelObject::kKindModel) || model->pathArea) continue;
        GiveWalkableArea(*model, colour);
        return model;
    }
    return nullptr;
}

}  // namespace demo_walk_area
