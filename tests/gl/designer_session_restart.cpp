// The second start of the designer's session: the saved location, loaded again, holds each change
// of the first run, and looks as it did when it was saved.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/script_camera_path.h"
#include "gl/designer_session.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace designer_session {

void FindTheChanges(InputDriver& d, const Changes& changes) {
    Location* here = Here();

    // 1. The heights round the flattened vertex.
    int kept = 0;
    for (int dz = 0; dz < Changes::kSpan; ++dz)
        for (int dx = 0; dx < Changes::kSpan; ++dx) {
            const TerrainVertex* vertex =
                here->VertexAt(changes.column + dx - Changes::kSpan / 2, changes.row + dz - Changes::kSpan / 2);
            ASSERT_NE(vertex, nullptr);
            kept += std::fabs(vertex->baseHeight - changes.heights[dz][dx]) < 0.01f;
        }
    EXPECT_EQ(kept, Changes::kSpan * Changes::kSpan) << "the raised and flattened heights were not kept";

    // 2. The painted sample.
    const auto* corner = static_cast<const TerrainCornerVertex*>(here->VertexAt(changes.cornerColumn, changes.cornerRow));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->paintedType, changes.paintedSample) << "the painted texture was not kept";

    // 3. The moved object where it was set down.
    LevelObject* moved = here->levelObjects->FindByFileId(changes.movedId, 0);
    ASSERT_NE(moved, nullptr) << "the moved object is gone";
    Vec3 at;
    moved->GetPosition(at);
    EXPECT_LT(std::sqrt(SquaredDistance(at, changes.movedTo)), 0.5f) << "the moved object is not where it was set down";

    // 4. The event's new point.
    BehaviourEvent* event = here->behaviours ? here->behaviours->FindAnyEvent(changes.eventId) : nullptr;
    ASSERT_NE(event, nullptr);
    const EventPoint* point = event->points.FindById(changes.pointId);
    ASSERT_NE(point, nullptr) << "the event's new point was not kept";
    EXPECT_LT(std::sqrt(SquaredDistance(point->base, changes.pointAt)), 0.5f) << "the event's point moved";

    // 5. The camera path's keys, read back from the console.
    ConsoleLine(d, "CamPathLoad(\"data\\\\levels\\\\demo\\\\valley.cam\")");
    ASSERT_EQ(scriptCameraPath.count, Changes::kKeys) << "the camera path's keys were not kept";
    for (int i = 0; i < Changes::kKeys; ++i) {
        const auto& key = scriptCameraPath.positions[static_cast<size_t>(i)];
        EXPECT_LT(std::sqrt(SquaredDistance(Vec3{key[0], key[1], key[2]}, changes.keys[i])), 0.01f) << "key " << i;
    }

    // What the designer sees: the raised, painted ground and the moved tree as they were saved, not
    // as the location was before.
    d.MoveTo(kAsideX, kAsideY);
    const InputDriver::Picture now = Shot(d, "08_restarted");
    const InputDriver::Picture saved = InputDriver::ReadPicture(ShotFolder() / "07_saved.tga");
    const InputDriver::Picture first = InputDriver::ReadPicture(ShotFolder() / "01_ground.tga");
    // The tree sways as it stands, and the two pictures catch it at different points of its sway: it
    // looks far more as saved than as the ground before it came there.
    for (const auto& [x, y, what, sways] : {std::tuple{changes.raisedX, changes.raisedY, "the edited ground", false},
                                            std::tuple{changes.movedX, changes.movedY, "the moved tree", true}}) {
        const double asSaved = Difference(now, saved, x, y, 12), asBefore = Difference(now, first, x, y, 12);
        if (sways)
            EXPECT_LT(asSaved, asBefore / 2) << what << " does not look as it did when saved";
        else
            EXPECT_LT(asSaved, 4.0) << what << " does not look as it did when saved";
        EXPECT_GT(asBefore, 8.0) << what << " looks as before the session";
    }
}

}  // namespace designer_session
