// The terrain editor's frame step: input, objects, the box selector and the tool keys.
#include <cmath>
#include <string>

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "platform/lua/script_compat.h"
#include "platform/sdl_input.h"
#include "world/location/location.h"
#include "world/editor/property_window_config.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// Alt + these keys choose the tools; when several are struck in one frame the last one here wins.
struct ToolKey {
    int key;
    int32_t tool;
};
constexpr ToolKey kToolKeys[] = {{'d', 1}, {'w', 2}, {'t', 4}, {'s', 8}, {'x', 16}, {'c', 32}, {'e', 64}, {'f', 128}};

constexpr uint32_t kSkySection = 0x20;  // the timelines are put back while the editor shows this section

}  // namespace

EditorInput Location::ReadEditorInput() {
    EditorInput input;
    input.leftClick = mouse.WasPressed(MouseLeft) || mouse.WasDoubleClicked(MouseLeft);
    input.rightClick = mouse.WasPressed(MouseRight) || mouse.WasDoubleClicked(MouseRight);
    // A button already down when the editor came on (or the view back) holds nothing until pressed.
    if (input.leftClick) leftLatch = 1;
    if (input.rightClick) rightLatch = 1;
    input.leftHeld = leftLatch && mouse.IsDown(MouseLeft);
    input.rightHeld = rightLatch && mouse.IsDown(MouseRight);
    input.middlePressed = mouse.WasPressed(MouseMiddle);
    input.wheelUp = mouse.WasPressed(MouseWheelAway);
    input.wheelDown = mouse.WasPressed(MouseWheelToward);
    input.mouseX = mouse.x;
    input.mouseY = mouse.y;
    input.moveX = guiManager.mouseDX;
    input.moveY = guiManager.mouseDY;
    input.capsLock = (PlatformKeyState(VirtualKeyCapsLock) & kKeyStateToggled) != 0;
    input.frameTime = static_cast<float>(::frameTime);
    return input;
}

GameObject* Location::EditorSelection() const {
    if (selectedObject == 0) return nullptr;
    if (selectedClass == kDynamicObjectClass) return dynamicObjects ? dynamicObjects->FindById(selectedObject) : nullptr;
    if (selectedClass == kLevelObjectClass) return levelObjects ? levelObjects->FindById(selectedObject) : nullptr;
    return FindObjectById(selectedObject);
}

GameObject* Location::EditorHovered() const {
    if (hoveredObject == 0) return nullptr;
    if (hoveredClass == kDynamicObjectClass) return dynamicObjects ? dynamicObjects->FindById(hoveredObject) : nullptr;
    if (hoveredClass == kLevelObjectClass) return levelObjects ? levelObjects->FindById(hoveredObject) : nullptr;
    return FindObjectById(hoveredObject);
}

void Location::SelectEditorObject(GameObject* object) {
    selectedObject = object ? object->id : 0;
    selectedClass = object ? (object->classFlags & (kLevelObjectClass | kDynamicObjectClass)) : 0;
}

void Location::EditorChooseTool() {
    if (keyboard.WasPressed(KeyAlt)) {
        if (editorTool == 4) {
            textureSet = nullptr;
            // The texture windows exist only when the scripts define them; a failed call stops the
            // game. At the session's step: the hook may free this location.
            gameSession.CallScriptAtStep([] {
                if (CallScriptGlobal("IupWnd_CloseTerrainTxrWindows") != 0 && console) console->StopForScriptError();
            });
        } else if (editorTool == 32) {
            if (behaviours) behaviours->ClearSelection();
        } else if (editorTool == 8) {
            tileModel = nullptr;
        }
        editorTool = 0;
    }
    for (const ToolKey& entry : kToolKeys)
        if (keyboard.WasPressed(entry.key)) editorTool = entry.tool;
}

void Location::UpdateEditor() {
    if (!editMode) return;
    if (openContainer && keyboard.WasPressed(KeyEnter)) {
        CloseContainer();
        return;
    }
    if (pathsDirty) {
        RefreshPathControls(true);
        pathsDirty = 0;
    }
    boxRelease = 1;
    ClickEditorPanel();
    const EditorInput input = ReadEditorInput();
    guiManager.PinCursor(false);

    const bool alt = keyboard.IsDown(KeyAlt);
    GameObject* selected = EditorSelection();
    if (!selected) SelectEditorObject(nullptr);  // an object deleted elsewhere is no longer carried

    // Objects snap to the vertex under the cursor unless they are placed freely.
    if (editorTool != 32 && !alt && cursorVertex && (!selected || (selected->editPlaceFlags & 1)))
        cursorGroundPoint = cursorVertex->position;

    if (navigationMap) {
        navigationMap->UpdateTreeVisibility();
        navigationMap->EditorPick();
        levelObjects->PickAreaObject(navigationMap->pickDistance);
    }

    if (openContainer) editorTool = 0;
    selectedLevelObject = selectedDynamicObject = 0;
    if (selected && (selected->classFlags & kLevelObjectClass)) selectedLevelObject = selectedObject;
    if (selected && (selected->classFlags & kDynamicObjectClass)) selectedDynamicObject = selectedObject;

    if (!selected && editorTool == 0 && keyboard.IsDown(KeyCtrl)) EditorHover(input);
    if (keyboard.WasPressed('`') && !openContainer && selectedObject == 0 && hoveredObject == 0) EditorIdleAction();

    if (selectedLevelObject) EditorCarryLevelObject(static_cast<LevelObject*>(selected), input);
    else if (selectedDynamicObject) EditorCarryDynamicObject(static_cast<DynamicObject*>(selected), input);

    if (keyboard.IsDown(KeyCtrl)) {
        if (keyboard.WasPressed('o')) ComputeLighting(false);
        else if (keyboard.WasPressed('p')) ComputeLighting(true);
        else if (keyboard.WasPressed('m')) {
            // The whole location with its models, drawn by the next frame update beside its file.
            const std::string path = MapImagePath();
            if (!path.empty()) RequestMapImage(path, 0, kMapImageObjects | kMapImageVertexColours, nullptr);
        }
    }

    if (selectionBox.active) EditorUpdateBox(input);

    // Alt belongs to the tool keys and the box start; a box in progress keeps its own input.
    const bool altCase = selectedObject == 0 && !openContainer && alt && !selectionBox.active;
    if (altCase) {
        EditorChooseTool();
        if (editorTool == 0 && input.leftHeld && !keyboard.IsDown(KeyCtrl) && input.leftClick) EditorStartBox();
    } else if (!selectionBox.active && editorTool != 0) {
        UpdateEditorTools(input);
    }

    // The cutscene edit mode places the selected element's points, whatever the keys did above.
    if (editorTool == 32 && behaviours) behaviours->UpdateEditorPoints();
    if ((propertyWindowSections & kSkySection) && behaviours) behaviours->ResetTimelines(behaviours->events);
    if (selectionBox.built && boxRelease) selectionBox.Reset();
}
