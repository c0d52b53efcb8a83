#pragma once
// A small location in developer mode with the editor on, objects that every editor pick ray hits, and
// keys, buttons and the wheel fed the way the window delivers them: SDL events through the input
// layer into the live state, then the frame's snapshot.

#include <SDL2/SDL.h>
#include <algorithm>
#include <initializer_list>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/test_level_object.h"
#include "platform/sdl_input.h"
#include "world/hero_control_fixture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace editor_test {

// A level object hit by every pick ray while pickable (or, given a pick radius, by the rays that
// pass that near its position); it counts the editor's hooks and clones itself.
class EditorObject : public TestLevelObject {
public:
    EditorObject() { kindMask |= 2; }
    int RayPick(Vec3& hit, const Vec3& start, const Vec3& end, float* squaredDistance, bool, int) override {
        if (!pickable) return 0;
        if (pickRadius > 0.0f) {
            const Vec3 ray{end.x - start.x, end.y - start.y, end.z - start.z};
            const Vec3 to{position.x - start.x, position.y - start.y, position.z - start.z};
            const float length = ray.x * ray.x + ray.y * ray.y + ray.z * ray.z;
            const float t = length > 0.0f ? std::clamp((to.x * ray.x + to.y * ray.y + to.z * ray.z) / length, 0.0f, 1.0f) : 0.0f;
            const Vec3 off{to.x - ray.x * t, to.y - ray.y * t, to.z - ray.z * t};
            if (off.x * off.x + off.y * off.y + off.z * off.z > pickRadius * pickRadius) return 0;
        }
        hit = position;
        if (squaredDistance) *squaredDistance = 0.0f;
        return 1;
    }
    GameObject* Clone() override {
        auto* copy = new EditorObject;
        copy->CopyFrom(*this);
        copy->tag = tag + "'";
        return copy;
    }
    void EditorAction() override { ++editorActions; }
    void StepPart(int32_t part, bool forward) override { partSteps.push_back(forward ? part : -part); }

    std::string tag;
    bool pickable = true;
    float pickRadius = 0.0f;
    int editorActions = 0;
    std::vector<int32_t> partSteps;  // the part, negative for a step back
};

// A dynamic object (an actor when asked) hit by every pick ray.
class EditorActor : public Actor {
public:
    explicit EditorActor(bool actor) {
        if (!actor) kindMask &= ~0x10u;
    }
    int RayPick(Vec3& hit, const Vec3&, const Vec3&, float* squaredDistance, bool, int) override {
        hit = position;
        if (squaredDistance) *squaredDistance = 0.0f;
        return 1;
    }
};

// --- Input as the window delivers it (the hero control's feed, keyed by the program's codes) ---
using hero_test::Feed;
// Also lets Caps Lock go.
inline void ResetInput() {
    hero_test::ResetInput();
    SDL_SetModState(KMOD_NONE);
}
// The scan code of a letter, a digit or one of the program's named keys (KeyShift, KeyCtrl, KeyAlt,
// KeyEnter, '`', '=', '-').
inline SDL_Scancode ScanCodeOf(int key) {
    if (key >= 'a' && key <= 'z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'a'));
    if (key == '0') return SDL_SCANCODE_0;
    if (key >= '1' && key <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - '1'));
    switch (key) {
    case KeyShift: return SDL_SCANCODE_LSHIFT;
    case KeyCtrl: return SDL_SCANCODE_LCTRL;
    case KeyAlt: return SDL_SCANCODE_LALT;
    case KeyEnter: return SDL_SCANCODE_RETURN;
    case '`': return SDL_SCANCODE_GRAVE;
    case '=': return SDL_SCANCODE_EQUALS;
    case '-': return SDL_SCANCODE_MINUS;
    default: ADD_FAILURE() << "no scan code for key " << key; return SDL_SCANCODE_UNKNOWN;
    }
}
inline void Key(int key, bool down) { hero_test::Key(down, ScanCodeOf(key)); }
inline void Button(uint8_t button, bool down, int x = 400, int y = 300) { hero_test::Button(down, button, x, y); }
// One notch away from the user (up) or toward the user (down).
inline void Wheel(bool up) {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = up ? 1 : -1;
    Feed(event);
}

// A flat 4 x 4 location (200 x 200 units) in developer mode with the editor on, the cursor over
// the grid's middle vertex; the process-wide input, GUI and frame state it touches is reset on both
// ends.
class EditorScene {
public:
    EditorScene() {
        ResetShared();
        developerMode = 1;
        EXPECT_TRUE(location.CreateTerrainGrid(4, 4, "editor.trn"));
        location.SetEditMode(true);
        location.pathsDirty = 0;
        location.camera.eye = {0.0f, 400.0f, 300.0f};
        location.camera.target = {0.0f, 0.0f, 0.0f};
        CursorAtVertex(location.verticesX / 2, location.verticesZ / 2);
    }
    ~EditorScene() {
        ResetShared();
        developerMode = 0;
    }
    EditorScene(const EditorScene&) = delete;
    EditorScene& operator=(const EditorScene&) = delete;

    static void ResetShared() {
        ResetInput();
        frameTime = realFrameTime = 0.05;
        guiManager.mouseFree = true;
        guiManager.mouseDX = guiManager.mouseDY = 0;
        guiManager.PinCursor(false);
        // The script hooks the editor asked for wait for a session step this scene never takes.
        gameSession.pendingScriptCalls.clear();
    }

    // What the cursor pick leaves over the vertex at grid indices (column, row): the vertex, the
    // brush centre, the nearest corner vertex and the cell, the ground point at the vertex.
    void CursorAtVertex(int column, int row) {
        TerrainVertex* vertex = location.VertexAt(column, row);
        ASSERT_NE(vertex, nullptr);
        location.cursorVertex = location.brushCentre = vertex;
        // Corner vertices are the vertices at even grid indices.
        location.cursorCornerVertex = static_cast<TerrainCornerVertex*>(location.VertexAt(column & ~1, row & ~1));
        location.cursorPatch =
            location.RectAt(std::min(column / 2, location.cellsX - 1), std::min(row / 2, location.cellsZ - 1));
        location.cursorGroundPoint = location.cursorPoint = vertex->position;
        location.cursorFarPoint = {vertex->position.x, -100000.0f, vertex->position.z};
        location.cursorHit = 1;
    }

    // A level object at the point, registered and in this frame's visible list where the editor's
    // ray picks look.
    EditorObject* AddLevelObject(const char* tag, const Vec3& point) {
        auto* object = new EditorObject;
        object->tag = tag;
        object->position = point;
        location.levelObjects->Register(object);
        location.levelObjects->passLists[0].Append(object);
        return object;
    }
    EditorActor* AddDynamicObject(const char* name, bool actor, const Vec3& point) {
        auto* object = new EditorActor(actor);
        object->ownName = name;
        object->position = point;
        location.dynamicObjects->Add(object, true);
        location.dynamicObjects->passLists[0].push_back(object);
        return object;
    }

    // One editor frame: the keys held and the buttons go through the input layer, the snapshot is
    // taken and the editor steps; what was pressed is let go before the next frame.
    void Frame(std::initializer_list<int> keys = {}, uint32_t clicks = 0, int wheel = 0) {
        for (int key : keys) Key(key, true);
        if (clicks & MouseLeft) Button(SDL_BUTTON_LEFT, true);
        if (clicks & MouseRight) Button(SDL_BUTTON_RIGHT, true);
        if (clicks & MouseMiddle) Button(SDL_BUTTON_MIDDLE, true);
        if (wheel) Wheel(wheel > 0);
        mouse.Update();
        keyboard.Update();
        location.UpdateEditor();
        for (int key : keys) Key(key, false);
        if (clicks & MouseLeft) Button(SDL_BUTTON_LEFT, false);
        if (clicks & MouseRight) Button(SDL_BUTTON_RIGHT, false);
        if (clicks & MouseMiddle) Button(SDL_BUTTON_MIDDLE, false);
    }

    // The snapshot of what is held and pressed now, then one editor step (for input held over frames).
    void Step() {
        mouse.Update();
        keyboard.Update();
        location.UpdateEditor();
    }

    GameObject* Selected() const { return location.EditorSelection(); }

    Location location;
};

}  // namespace editor_test
