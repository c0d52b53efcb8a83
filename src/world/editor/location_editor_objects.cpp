// The editor's object handling: the object under the cursor with Ctrl held, and the selected level
// or dynamic object carried with the cursor until it is dropped or deleted.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/editor_host.h"
#include "characters/actor/actor.h"
#include "characters/ai/level_scaling.h"
#include "foundation/system/keyboard.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "level/object_group.h"
#include "models/objects/level_object.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "screens/equipment_window.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kShiftSpeed = 30.0f;  // units per second of the vertical shift keys
constexpr float kCellStep = 50.0f;

// The atlas is named by its game path: no extension, and relative to the data root when it lies
// there.
std::string AtlasNameOf(const std::string& file) {
    std::string name = file;
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    // Only a dot after the last slash starts an extension: "maps.old/rock" stays whole,
    // "maps.old/rock.tga" loses ".tga".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    std::error_code error;
    const std::filesystem::path root =
        std::filesystem::absolute(DataRoot().empty() ? std::filesystem::path(".") : std::filesystem::path(DataRoot()), error);
    std::string prefix = root.lexically_normal().string();
    // The closing slash makes the match end at a folder boundary, so a root of /game/data does not
    // cut into /game/database.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    if (!error && name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name;
}

// The angle moved one step on and snapped to the step's grid.
float SnapStep(float angle, float step, bool up) {
    // An angle off the grid lands on it with the first step: with a step of 7.5, 10 goes up to 15
    // (17.5 rounds to two steps) and down to 0 (2.5 rounds to none). The step must not be zero.
    return std::round((angle + (up ? step : -step)) / step) * step;
}

// Whether a remembered group is still one of this location's objects; compares addresses only, so
// a group destroyed meanwhile is never touched.
bool IsRegistered(const LevelObjectManager& manager, const LevelObject* object) {
    if (!object) return false;
    for (int32_t i = 0; i < manager.objects.count; ++i)
        if (manager.objects[i] == object) return true;
    return false;
}

// A remembered actor group counts as alive while some actor of the location still points to it.
// Like IsRegistered, this compares addresses and does not read the list.
bool IsActorGroupInUse(const DynamicObjectManager& manager, const ActorGroupList* list) {
    if (!list) return false;
    for (DynamicObject* object : manager.objects)
        if (Actor* actor = AsActor(object); actor && actor->groupList == list) return true;
    return false;
}

// A clone taken into the location the way the editor places things; null when the object cannot be
// cloned.
GameObject* AddEditorClone(Location& location, GameObject* source) {
    GameObject* clone = source->Clone();
    if (!clone) return nullptr;
    location.AddObject(clone);
    clone->OnLocationPrepare();
    // The class bit decides the cast. Dynamic objects also need level scaling and their placing
    // hook, both after they have joined the location.
    if (clone->classFlags & kDynamicObjectClass) {
        auto* dynamic = static_cast<DynamicObject*>(clone);
        levelScaling.AddObject(dynamic);
        dynamic->OnPlaced();
    }
    // Selecting the clone makes it the object carried from now on; the source stays where it is.
    location.SelectEditorObject(clone);
    return clone;
}

}  // namespace

// Picks the object under the cursor, remembers it, then carries out at most one action of the
// chain below: clicks come before keys, and earlier keys before later ones. Both object managers
// must exist.
void Location::EditorHover(const EditorInput& input) {
    // The pick looks along the line of sight through the cursor: from the eye, not the point the
    // camera turns about.
    const Vec3 eye = camera.Eye();
    Vec3 hit;
    int part = 0;
    GameObject* hovered = levelObjects->RayPick(hit, eye, cursorFarPoint, &part, 0, 0);
    // Stored before the second pick, which writes to the same part variable.
    hoveredPart = hovered ? part : 0;
    DynamicObject* dynamic = dynamicObjects->RayPick(hit, eye, cursorFarPoint, &part, 0, nullptr, false, nullptr, nullptr);
    // A dynamic object takes precedence over a level object; no distances are compared here.
    if (dynamic) {
        hovered = dynamic;
        // Keys struck over an actor are the editor's, not the camera's.
        if (dynamic->kindMask & DynamicObject::kKindActor) camera.editorTookKeys = 1;
    }
    hoveredObject = hovered ? hovered->id : 0;
    hoveredClass = hovered ? (hovered->classFlags & (kLevelObjectClass | kDynamicObjectClass)) : 0;

    if (hovered) {
        // Clicks act on the topmost object, so a grouped piece is taken, deleted or copied with
        // its whole group. The keys act on the hovered object itself.
        GameObject* top = hovered->GetTopObject();
        auto* level = (hovered->classFlags & kLevelObjectClass) ? static_cast<LevelObject*>(hovered) : nullptr;
        Actor* actor = dynamic && (dynamic->kindMask & DynamicObject::kKindActor) ? AsActor(dynamic) : nullptr;
        if (input.leftClick) {
            SelectEditorObject(top);
            // A carried object belongs to no vertex until it is dropped.
            if (top->classFlags & kLevelObjectClass) static_cast<LevelObject*>(top)->LeaveTerrainCell();
        } else if (input.rightClick && keyboard.IsDown(KeyAlt)) {
            // RemoveSelectedObject works on the selection, so the object has to be selected first.
            SelectEditorObject(top);
            RemoveSelectedObject();
        } else if (input.rightClick) {
            AddEditorClone(*this, top);
        } else if (keyboard.WasPressed('`')) {
            hovered->EditorAction();
            hoveredPart = 0;
        } else if (keyboard.WasPressed('a')) {
            if (actor) SetHero(actor);
        } else if (keyboard.WasPressed('e')) {
            if (level && level->GetContainer()) {
                ObjectContainer* container = level->GetContainer();
                // The container is turned to the level this object belongs to before it opens.
                container->SelectLevelOf(level->groupLink);
                OpenContainer(container);
            } else if (actor && actor->groupList) {
                actor->groupList->leader = actor;
            }
        } else if (keyboard.WasPressed('d')) {
            if (level) level->LeaveContainer();
            else if (actor) actor->LeaveGroup();
        } else if (keyboard.WasPressed('s')) {
            EditorGroupObject(hovered, keyboard.IsDown(KeyShift));
        } else if (keyboard.WasPressed('q')) {
            hovered->mirror = hovered->mirror ? 0 : 1;
        } else if (keyboard.IsDown('x')) {
            // Unlike the other keys this one acts for as long as it is held, and the wheel must
            // not reach the camera meanwhile.
            camera.editorTookMouse = 1;
            if (level && (input.wheelUp || input.wheelDown)) level->StepPart(hoveredPart, input.wheelUp);
        } else {
            // With no action going on the part returns to 0, which the information lines read as
            // no picked piece.
            hoveredPart = 0;
        }
    }

    // Only with nothing selected, because c also turns a carried object.
    if (selectedObject == 0 && keyboard.IsDown(KeyShift) && keyboard.WasPressed('c')) camera.StoreStandard();
}

// An object that has a group makes it the remembered one; an object without a group joins the
// remembered one, or starts a new one if there is none. So s over A and then over B groups the
// two, and restart always begins a new group with this object alone.
void Location::EditorGroupObject(GameObject* object, bool restart) {
    if (object->classFlags & kLevelObjectClass) {
        auto* level = static_cast<LevelObject*>(object);
        // The remembered group may have been destroyed since the last key press, so it is checked
        // before any use.
        if (!IsRegistered(*levelObjects, newGroup)) newGroup = nullptr;
        if (restart || (!newGroup && !level->groupLink)) {
            level->LeaveContainer();
            auto* group = new ObjectGroup;
            group->SetLocation(this);
            group->BuildFromObjects({level}, nullptr);
            // Without registration the check above would forget the new group at the next key
            // press.
            levelObjects->Register(group);
            newGroup = group;
        } else if (level->groupLink) {
            newGroup = level->GetContainer();
        } else {
            newGroup->AddMember(level);
        }
        return;
    }
    Actor* actor = AsActor(object);
    if (!actor) return;
    if (!IsActorGroupInUse(*dynamicObjects, newActorGroup)) newActorGroup = nullptr;
    if (restart || (!newActorGroup && !actor->groupList)) {
        newActorGroup = ActorGroupList::FromArray({actor});
    } else if (actor->groupList) {
        newActorGroup = actor->groupList;
    } else {
        actor->SetGroupList(newActorGroup);
    }
}

void Location::EditorIdleAction() {
    if (editorTool == 4) {
        // At the session's step: the hook may free this location.
        gameSession.CallScriptAtStep([] {
            // A result other than zero is a script error.
            if (CallScriptGlobal("IupWnd_SelectTerrainTxrs") != 0 && console) console->StopForScriptError();
        });
    } else if (editorTool == 8) {
        EditorFileDialog dialog;
        dialog.title = "Wibierz teksturę skarpy...";
        dialog.filter = "Wszystkie pliki|*.*|Pliki textur (rds, tga, bmp, jpg)|*.rds;*.tga;*.bmp;*.jpg;*.jpeg";
        dialog.filterIndex = 1;
        dialog.initialFolder = "build\\data\\";
        dialog.owner = this;
        EditorOpenFileDialog(dialog, [this](bool confirmed, const EditorFileDialog& chosen) {
            // A cancelled dialog leaves the atlas as it is. The callback keeps a bare pointer to
            // this location, so it must not run after the location is gone.
            if (confirmed) SetTerrainAtlas(AtlasNameOf(chosen.fileName).c_str());
        });
    } else if (editorTool == 0 && !keyboard.IsDown(KeyCtrl) && guiManager.visibleStack.count > 0) {
        // The object bound to the first open window: the actor of an equipment window.
        auto* window = dynamic_cast<EquipmentWindow*>(guiManager.visibleStack[0]);
        // The cast gives null for any other kind of window, and an equipment window may have no
        // actor.
        if (window && window->actor) window->actor->EditorAction();
    }
}

// Runs for each step of carrying: move to the cursor, turn, tilt and shift, report the new
// transform, and only then handle the clicks, so that a dropped object and its copy have the final
// pose.
void Location::EditorCarryLevelObject(LevelObject* object, const EditorInput& input) {
    levelObjects->listsDirty = 1;
    const bool ctrl = keyboard.IsDown(KeyCtrl), shift = keyboard.IsDown(KeyShift);

    Vec3 before;
    object->GetPosition(before);
    Vec3 target = cursorGroundPoint;
    if (input.capsLock) target.y = before.y;  // Caps Lock keeps the height
    object->SetPosition(target);
    object->OnMovedBy({target.x - before.x, target.y - before.y, target.z - before.z});

    if (keyboard.WasPressed(KeyCtrl)) editKeyFlags = 1;
    if (ctrl) {
        camera.editorTookMouse = 1;
        // Angles are in radians here: a wheel notch is 7.5 degrees, or 0.25 with Shift.
        if ((object->editRotateAxes & GameObject::kRotateY) && (input.wheelUp || input.wheelDown))
            object->SetAngleY(SnapStep(object->GetAngleY(), shift ? kPi / 720.0f : kPi / 24.0f, input.wheelUp));
    }
    if (keyboard.IsDown('x')) {
        // Pinning the cursor lets the mouse movement tilt the object instead of carrying it away.
        guiManager.PinCursor(true);
        // The mouse tilts the object as seen from the camera's side.
        const float cx = camera.direction.x, cz = camera.direction.z;
        const float length = std::sqrt(cx * cx + cz * cz);
        // A camera looking straight down or up has no horizontal direction, and k would be zero.
        if (length > 0.0f) {
            // Dividing by k both normalises the direction and makes each mouse unit half a degree.
            // With the camera facing along +z, a moveY of 20 takes 10 degrees off angle X and a
            // moveX of 20 adds 10 degrees to angle Z.
            const float k = length * 360.0f / kPi;
            const float dx = static_cast<float>(input.moveX), dy = static_cast<float>(input.moveY);
            if (object->editRotateAxes & GameObject::kRotateX) {
                float x = object->GetAngleX() - dy * cz / k;
                object->SetAngleX(x + dx * cx / k);
            }
            if (object->editRotateAxes & GameObject::kRotateZ) {
                float z = object->GetAngleZ() + dy * cx / k;
                object->SetAngleZ(z + dx * cz / k);
            }
        }
    }
    // Stands the object upright again; its heading is kept.
    if (keyboard.WasPressed('s') || input.middlePressed) {
        object->SetAngleX(0.0f);
        object->SetAngleZ(0.0f);
        editKeyFlags &= static_cast<uint8_t>(~2u);
    }
    if (keyboard.IsDown('e')) object->SetShiftY(object->GetShiftY() + kShiftSpeed * input.frameTime);
    if (keyboard.IsDown('d')) object->SetShiftY(object->GetShiftY() - kShiftSpeed * input.frameTime);
    const float step = ctrl ? kCellStep : escarpmentStep;
    // Goes to the next multiple strictly above, and f to the next strictly below: with a step of
    // 50, a shift of 120 becomes 150 or 100, and 100 becomes 150 or 50. The step is a divisor, so
    // it must not be zero.
    if (keyboard.WasPressed('r')) object->SetShiftY((std::floor(object->GetShiftY() / step) + 1.0f) * step);
    if (keyboard.WasPressed('f')) object->SetShiftY((std::ceil(object->GetShiftY() / step) - 1.0f) * step);
    if (keyboard.IsDown('g')) object->SetShiftY(0.0f);
    // The kind test is what makes the cast to a container valid.
    if (keyboard.IsDown('t') && (object->kindMask & LevelObject::kKindContainer) &&
        !(object->kindMask & LevelObject::kKindBuild))
        static_cast<ObjectContainer*>(object)->DropMembersToGround(false);
    if (object->editRotateAxes & GameObject::kRotateY) {
        if (keyboard.IsDown('c')) object->SetAngleY(object->GetAngleY() + kPi * input.frameTime);
        if (keyboard.IsDown('v')) object->SetAngleY(object->GetAngleY() - kPi * input.frameTime);
    }
    // Called once, after every change of angle and shift above.
    object->OnTransformChanged();
    if (object->kindMask & LevelObject::kKindDevPathControl) pathsDirty = 1;

    if (input.leftClick) {
        // Ties the object back to a terrain vertex, which picking it up had undone.
        if (cursorVertex) object->SetTerrainCell(cursorVertex);
        if (ctrl) SelectEditorObject(nullptr);
        else AddEditorClone(*this, object);  // the copy goes on with the cursor
        editKeyFlags = 0;
    } else if (input.rightClick) {
        // The carried object is the selection, so this deletes it; do not use the pointer
        // afterwards.
        RemoveSelectedObject();
        editKeyFlags = 0;
    }
}

void Location::EditorCarryDynamicObject(DynamicObject* object, const EditorInput& input) {
    const bool ctrl = keyboard.IsDown(KeyCtrl), shift = keyboard.IsDown(KeyShift);
    // A dynamic object stands only on walkable ground: an area of a level object if one was
    // picked, otherwise the navigation map's triangle. With neither it stays at its last place.
    if (levelObjects->pickedAreaObject)
        object->PlaceAt(levelObjects->pickedAreaObject, levelObjects->pickedAreaElement, levelObjects->pickedAreaPoint);
    else if (navigationMap && navigationMap->selectedTriangle)
        object->PlaceAt(nullptr, navigationMap->selectedTriangle, navigationMap->pickPoint);

    if (keyboard.WasPressed('`')) object->EditorAction();
    if (ctrl) {
        camera.editorTookMouse = 1;
        // Yaw is in degrees, unlike the level objects' angles, but the steps are the same 7.5 and
        // 0.25 degrees.
        if (input.wheelUp || input.wheelDown)
            object->yaw = SnapStep(object->yaw, shift ? 180.0f / 720.0f : 180.0f / 24.0f, input.wheelUp);
    }
    // Half a turn per second, whatever the frame rate.
    if (keyboard.IsDown('c')) object->yaw += 180.0f * input.frameTime;
    if (keyboard.IsDown('v')) object->yaw -= 180.0f * input.frameTime;

    if (input.leftClick) {
        // Ctrl puts the object down and ends the carrying; a plain click leaves it there and
        // carries on with a copy.
        if (ctrl) SelectEditorObject(nullptr);
        else AddEditorClone(*this, object);
        editKeyFlags = 0;
    } else if (input.rightClick) {
        RemoveSelectedObject();
        editKeyFlags = 0;
    }
}
