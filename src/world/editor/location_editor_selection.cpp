// The editor's box selector: a drag over the ground that gathers level objects (or, started with
// Shift, dynamic objects) and makes a group of them on a right click.
#include <cstdio>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/system/keyboard.h"
#include "game/bindings/script_bindings.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/object_group.h"
#include "world/location/location.h"

void Location::EditorUpdateBox(const EditorInput& input) {
    // The cursor on the horizontal plane through the box's start: the line of sight from the eye
    // to the GUI's cursor point cut at that height. A line along the plane keeps the last corner.
    const Vec3 from = camera.Eye(), to = guiManager.groundPoint;
    const float height = selectionBox.start.y;
    Vec3 corner = selectionBox.end;
    if (from.y == height) {
        corner = from;
    } else if (to.y != from.y) {
        const float t = (height - from.y) / (to.y - from.y);
        corner = {from.x + (to.x - from.x) * t, height, from.z + (to.z - from.z) * t};
    }
    selectionBox.SetEnd(corner);

    if (selectionBox.built) {
        char text[32];
        std::snprintf(text, sizeof text, "#BBCCFFCC%d", selectionBox.Count());
        // At the session's step: the script's hook may free this location.
        gameSession.CallScriptAtStep([count = std::string(text)] { ShowMouseText(count.c_str()); });
        if (input.rightClick) {
            if (selectionBox.kind == 1) {
                std::vector<Actor*> actors;
                for (DynamicObject* object : selectionBox.dynamicSelection)
                    if (Actor* actor = AsActor(object)) actors.push_back(actor);
                ActorGroupList::FromArray(actors);  // the members share and keep it
            } else if (ObjectGroup* group = selectionBox.MakeGroup()) {
                levelObjects->Register(group);
                AttachToNearestVertex(group);
            }
        } else {
            boxRelease = input.leftHeld ? 0 : 1;
        }
    }
    if (!boxRelease && selectionBox.active && selectionBox.kind == 0 && keyboard.WasPressed(KeyShift))
        selectionBox.BeginDynamic(selectionBox.start);
}

void Location::EditorStartBox() {
    if (keyboard.IsDown(KeyShift)) {
        Vec3 hit;
        if (PickTerrainOrNavigation(hit, camera.Eye(), cursorFarPoint)) selectionBox.BeginDynamic(hit);
    } else {
        selectionBox.BeginStatic(cursorPatch ? cursorGroundPoint : guiManager.groundPoint);
    }
}
