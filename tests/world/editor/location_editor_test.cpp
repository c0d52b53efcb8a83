// The editor's frame step driven by keys and buttons through the input layer in developer mode.
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "world/editor_fixture.h"

#include "level/object_group.h"
#include "app/shell/console.h"
#include "platform/lua/script_compat.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "app/shell/editor_host.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "level/selection_box.h"
#include "screens/equipment_window.h"

using namespace editor_test;

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(LocationEditor, AltKeysChooseTheTool) {
    struct Case {
        const char* name;
        int32_t toolBefore;
        std::initializer_list<int> keys;
        int32_t toolAfter;
    };
    const Case cases[] = {
        {"alt+d raises", 0, {KeyAlt, 'd'}, 1},
        {"alt+w flattens", 0, {KeyAlt, 'w'}, 2},
        {"alt+t textures", 0, {KeyAlt, 't'}, 4},
        {"alt+s escarpments", 0, {KeyAlt, 's'}, 8},
        {"alt+x marks", 0, {KeyAlt, 'x'}, 16},
        {"alt+c timeline", 0, {KeyAlt, 'c'}, 32},
        {"alt+e zones", 0, {KeyAlt, 'e'}, 64},
        {"alt+f no terrain action", 0, {KeyAlt, 'f'}, 128},
        {"the last in table order wins", 0, {KeyAlt, 'f', 'd', 'e'}, 128},
        {"alt alone closes the tool", 4, {KeyAlt}, 0},
        {"a key without alt chooses nothing", 0, {'d'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorScene scene;
        scene.location.editorTool = c.toolBefore;
        scene.Frame(c.keys);
        EXPECT_EQ(scene.location.editorTool, c.toolAfter);
    }
}

// The backapostrophe over nothing, with no tool and Ctrl up, gives the object bound to the first open
// window its editor action: the actor whose things an equipment window shows.
TEST(LocationEditor, TheIdleKeyActsOnTheActorOfTheFirstOpenWindow) {
    struct ActingActor : Actor {
        void EditorAction() override { ++actions; }
        int actions = 0;
    };
    const struct {
        const char* name;
        int32_t tool;
        bool ctrl;
        bool plainWindowFirst;  // a window that binds nothing lies below the equipment window
        int actions;
    } cases[] = {
        {"no tool", 0, false, false, 1},
        {"Ctrl held", 0, true, false, 0},
        {"a tool chosen", 1, false, false, 0},
        {"the first window binds nothing", 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorScene scene;
        scene.location.editorTool = c.tool;
        ActingActor owner;
        EquipmentWindow inventory;
        inventory.actor = &owner;
        inventory.renderLevel = 2;
        GUIWindow plain;
        plain.renderLevel = 1;
        if (c.plainWindowFirst) {
            ASSERT_TRUE(guiManager.ShowWindow(&plain, true, 0, true));
        }
        ASSERT_TRUE(guiManager.ShowWindow(&inventory, true, 0, true));
        if (c.ctrl) {
            scene.Frame({KeyCtrl, '`'});
        } else {
            scene.Frame({'`'});
        }
        guiManager.ShowWindow(&inventory, false, 0, true);
        if (c.plainWindowFirst) guiManager.ShowWindow(&plain, false, 0, true);
        EXPECT_EQ(owner.actions, c.actions);
    }
}

// Ctrl shows the object under the cursor; a click takes it, Alt + right deletes it, right clones it.
TEST(LocationEditor, HoverSelectsDeletesAndClones) {
    EditorScene scene;
    Location& location = scene.location;
    const Vec3 point = location.cursorVertex->position;
    EditorObject* object = scene.AddLevelObject("a", point);
    object->SetTerrainCell(location.cursorVertex);

    scene.Frame({KeyCtrl});
    EXPECT_EQ(location.hoveredObject, object->id);
    EXPECT_EQ(location.selectedObject, 0);

    scene.Frame({KeyCtrl, '`'});
    EXPECT_EQ(object->editorActions, 1);
    scene.Frame({KeyCtrl, 'q'});
    EXPECT_EQ(object->mirror, 1);
    scene.Frame({KeyCtrl, 'x'}, 0, 1);
    scene.Frame({KeyCtrl, 'x'}, 0, -1);
    EXPECT_EQ(object->partSteps, (std::vector<int32_t>{1, -1})) << "the picked part, on and back";
    EXPECT_EQ(location.selectedObject, 0) << "none of these keys takes the object";

    scene.Frame({KeyCtrl}, MouseRight);
    auto* clone = dynamic_cast<EditorObject*>(scene.Selected());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->tag, "a'");
    EXPECT_NE(clone->id, object->id);
    EXPECT_EQ(location.levelObjects->objects.count, 2);

    location.SelectEditorObject(nullptr);
    scene.Frame({KeyCtrl}, MouseLeft);
    EXPECT_EQ(scene.Selected(), object);
    EXPECT_EQ(object->terrainCell, nullptr) << "a carried object leaves its vertex";

    location.SelectEditorObject(nullptr);
    scene.Frame({KeyCtrl, KeyAlt}, MouseRight);
    EXPECT_EQ(location.selectedObject, 0);
    EXPECT_EQ(object->state, 3) << "deleted means switched off";

    // Without Ctrl nothing is hovered.
    location.hoveredObject = 0;
    scene.Frame({}, MouseLeft);
    EXPECT_EQ(location.selectedObject, 0);
}

// The object under the cursor is the one on the line of sight from the eye through the cursor,
// not on a line from the point the camera turns about.
TEST(LocationEditor, HoverPicksAlongTheLineOfSight) {
    EditorScene scene;
    Location& location = scene.location;
    const Vec3 ground = location.cursorVertex->position;
    const Vec3 eye = location.camera.Eye();
    ASSERT_NE(eye.y, location.camera.target.y) << "the eye is above the ground the camera turns about";
    location.cursorFarPoint = {ground.x + (ground.x - eye.x) * 10.0f, ground.y + (ground.y - eye.y) * 10.0f,
                               ground.z + (ground.z - eye.z) * 10.0f};
    EditorObject* between = scene.AddLevelObject("between", {(eye.x + ground.x) / 2, (eye.y + ground.y) / 2,
                                                              (eye.z + ground.z) / 2});
    between->pickRadius = 10.0f;

    scene.Frame({KeyCtrl}, MouseLeft);
    EXPECT_EQ(location.hoveredObject, between->id);
    EXPECT_EQ(scene.Selected(), between);
}

// Hover keys over a dynamic object: the action key, "a" for the hero, and the selection is held by
// class, so a dynamic object numbered like a level object is the one carried and the one deleted.
TEST(LocationEditor, HoverKeysOnActors) {
    EditorScene scene;
    Location& location = scene.location;
    EditorObject* wall = scene.AddLevelObject("wall", {500.0f, 0.0f, 500.0f});
    wall->pickable = false;
    EditorActor* actor = scene.AddDynamicObject("orc", true, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(actor->id, 1);
    ASSERT_EQ(wall->id, actor->id);

    scene.Frame({KeyCtrl, 'a'});
    EXPECT_EQ(location.heroId, actor->id);
    EXPECT_EQ(location.camera.editorTookKeys, 1);

    scene.Frame({KeyCtrl}, MouseLeft);
    EXPECT_EQ(scene.Selected(), actor);
    location.navigationMap->selectedTriangle = nullptr;
    scene.Frame({KeyCtrl}, 0, 1);
    EXPECT_FLOAT_EQ(actor->yaw, 7.5f);
    scene.Frame({KeyCtrl}, MouseLeft);
    EXPECT_EQ(location.selectedObject, 0) << "Ctrl + click drops it";
    EXPECT_EQ(location.dynamicObjects->objects.size(), 1u);

    scene.Frame({KeyCtrl, KeyAlt}, MouseRight);
    EXPECT_EQ(location.selectedObject, 0);
    EXPECT_EQ(actor->state, 3) << "Alt + right click switches the actor off";
    EXPECT_NE(wall->state, 3) << "not the wall numbered the same";
}

// The carried level object: the wheel with Ctrl turns it in steps (fine ones with Shift), r and f
// step its height by the escarpment step (50 with Ctrl), Ctrl + click drops it, a plain click leaves
// a copy behind and carries on.
TEST(LocationEditor, CarriedLevelObject) {
    EditorScene scene;
    Location& location = scene.location;
    EditorObject* object = scene.AddLevelObject("a", {0.0f, 0.0f, 0.0f});
    location.SelectEditorObject(object);
    scene.CursorAtVertex(2, 6);
    const Vec3 target = location.cursorVertex->position;

    scene.Frame({KeyCtrl}, 0, 1);
    EXPECT_FLOAT_EQ(object->position.x, target.x);
    EXPECT_FLOAT_EQ(object->position.z, target.z);
    EXPECT_NEAR(object->angles.y, kPi / 24.0f, 1e-5f);
    EXPECT_EQ(location.camera.editorTookMouse, 1);
    scene.Frame({KeyCtrl, KeyShift}, 0, -1);
    EXPECT_NEAR(object->angles.y, 29.0f * kPi / 720.0f, 1e-5f);

    scene.Frame({'r'});
    EXPECT_FLOAT_EQ(object->shiftY, escarpmentStep);
    scene.Frame({'r'});
    EXPECT_FLOAT_EQ(object->shiftY, 2.0f * escarpmentStep);
    scene.Frame({KeyCtrl, 'f'});
    EXPECT_FLOAT_EQ(object->shiftY, 100.0f) << "ceil(110 / 50) - 1 cells";
    scene.Frame({'g'});
    EXPECT_FLOAT_EQ(object->shiftY, 0.0f);

    // x tilts it by the mouse as seen from the camera and holds the cursor where it is.
    location.camera.direction = {0.0f, -1.0f, -1.0f};
    guiManager.mouseDY = 36;
    scene.Frame({'x'});
    guiManager.mouseDY = 0;
    EXPECT_NEAR(object->angles.x, kPi / 10.0f, 1e-5f);
    EXPECT_TRUE(guiManager.cursorPinned);
    scene.Frame({'s'});
    EXPECT_FLOAT_EQ(object->angles.x, 0.0f);
    EXPECT_FALSE(guiManager.cursorPinned);

    // With Caps Lock on the object keeps its height over the ground.
    object->position.y = 30.0f;
    SDL_SetModState(KMOD_CAPS);
    scene.Frame();
    EXPECT_FLOAT_EQ(object->position.y, 30.0f);
    SDL_SetModState(KMOD_NONE);
    scene.Frame();
    EXPECT_FLOAT_EQ(object->position.y, target.y);

    scene.Frame({}, MouseLeft);
    EXPECT_EQ(object->terrainCell, location.cursorVertex) << "the original stays where it was put";
    auto* copy = dynamic_cast<EditorObject*>(scene.Selected());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, object);
    EXPECT_EQ(location.levelObjects->objects.count, 2);

    scene.CursorAtVertex(4, 4);
    scene.Frame({KeyCtrl}, MouseLeft);
    EXPECT_EQ(location.selectedObject, 0);
    EXPECT_EQ(copy->terrainCell, location.VertexAt(4, 4));
    EXPECT_EQ(location.levelObjects->objects.count, 2) << "Ctrl + click makes no copy";

    // A right click deletes the carried object.
    location.SelectEditorObject(copy);
    scene.Frame({}, MouseRight);
    EXPECT_EQ(location.selectedObject, 0);
    EXPECT_EQ(copy->state, 3);
}

// Alt + drag spans a box over level objects; a right click makes them a registered group.
TEST(LocationEditor, BoxSelectionMakesAGroup) {
    EditorScene scene;
    Location& location = scene.location;
    EditorObject* inside = scene.AddLevelObject("in", {20.0f, 0.0f, 20.0f});
    EditorObject* outside = scene.AddLevelObject("out", {-80.0f, 0.0f, -80.0f});
    for (EditorObject* object : {inside, outside}) {
        object->hasBox = true;
        object->localMin = {-5.0f, 0.0f, -5.0f};
        object->localMax = {5.0f, 10.0f, 5.0f};
    }
    // The camera turns about a point on the ground, as it does over any terrain; the box's corner
    // follows the line of sight from the eye above.
    scene.CursorAtVertex(4, 4);  // the middle: (0, 0, 0)

    Key(KeyAlt, true);
    Button(SDL_BUTTON_LEFT, true);
    scene.Step();
    ASSERT_TRUE(location.selectionBox.active);
    EXPECT_EQ(location.selectionBox.kind, 0);

    guiManager.groundPoint = {40.0f, 0.0f, 40.0f};
    scene.Step();
    ASSERT_TRUE(location.selectionBox.built) << "dragged while the button is held";
    EXPECT_EQ(location.selectionBox.Count(), 1);

    Button(SDL_BUTTON_RIGHT, true);
    scene.Step();
    Button(SDL_BUTTON_RIGHT, false);
    Button(SDL_BUTTON_LEFT, false);
    Key(KeyAlt, false);
    EXPECT_FALSE(location.selectionBox.active);
    ASSERT_NE(inside->groupLink, nullptr);
    ObjectContainer* group = inside->GetContainer();
    EXPECT_GT(group->id, 0) << "registered";
    EXPECT_NE(group->terrainCell, nullptr) << "attached to the walkable area";
    EXPECT_EQ(outside->groupLink, nullptr);

    // Shift turns a level-object box into one over dynamic objects; a right click makes the actors
    // under it a group with a leader.
    EditorActor* orc = scene.AddDynamicObject("orc", true, {20.0f, 0.0f, 20.0f});
    EditorActor* goblin = scene.AddDynamicObject("goblin", true, {30.0f, 0.0f, 30.0f});
    for (EditorActor* actor : {orc, goblin}) actor->kindMask |= 0x100000;  // a side
    Key(KeyAlt, true);
    Button(SDL_BUTTON_LEFT, true);
    scene.Step();
    guiManager.groundPoint = {40.0f, 0.0f, 40.0f};
    scene.Step();
    Key(KeyShift, true);
    scene.Step();
    EXPECT_EQ(location.selectionBox.kind, 1);
    scene.Step();
    EXPECT_EQ(location.selectionBox.Count(), 2);
    Button(SDL_BUTTON_RIGHT, true);
    scene.Step();
    Button(SDL_BUTTON_RIGHT, false);
    Button(SDL_BUTTON_LEFT, false);
    Key(KeyShift, false);
    Key(KeyAlt, false);
    ASSERT_NE(orc->groupList, nullptr);
    EXPECT_EQ(orc->groupList, goblin->groupList);
    EXPECT_NE(orc->groupList->leader, nullptr);
    EXPECT_FALSE(location.selectionBox.active);

    // A box let go without a right click is dropped at the end of the step.
    Key(KeyAlt, true);
    Button(SDL_BUTTON_LEFT, true);
    scene.Step();
    guiManager.groundPoint = {-100.0f, 0.0f, -100.0f};
    Button(SDL_BUTTON_LEFT, false);
    Key(KeyAlt, false);
    scene.Step();
    EXPECT_FALSE(location.selectionBox.active);
}

// s groups the hovered object (a new group, then the others join it), e opens its group, enter closes
// it with the members back in place, d takes one out.
TEST(LocationEditor, GroupingAndContainerKeys) {
    EditorScene scene;
    Location& location = scene.location;
    EditorObject* a = scene.AddLevelObject("a", {0.0f, 0.0f, 0.0f});
    EditorObject* b = scene.AddLevelObject("b", {50.0f, 0.0f, 0.0f});
    b->pickable = false;

    scene.Frame({KeyCtrl, 's'});
    ObjectContainer* group = a->GetContainer();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(location.newGroup, group);
    EXPECT_GT(group->id, 0) << "registered";

    a->pickable = false;
    b->pickable = true;
    scene.Frame({KeyCtrl, 's'});
    EXPECT_EQ(b->GetContainer(), group) << "joins the group being assembled";
    EXPECT_EQ(group->MemberCount(), 2);

    scene.Frame({KeyCtrl, 'e'});
    EXPECT_EQ(location.openContainer, group);
    location.editorTool = 2;
    scene.Frame();
    EXPECT_EQ(location.editorTool, 0) << "no tool while a container is open";

    scene.Frame({KeyEnter});
    EXPECT_EQ(location.openContainer, nullptr);
    EXPECT_EQ(b->GetContainer(), group);
    EXPECT_EQ(group->MemberCount(), 2);

    scene.Frame({KeyCtrl, 'd'});
    EXPECT_EQ(b->groupLink, nullptr);
    EXPECT_EQ(group->MemberCount(), 1);
}

// A group made by the box stands on the vertex under it. Taking its one member out with D leaves it
// empty, and it goes; the raise tool then moves what stands on that vertex, the member alone.
TEST(LocationEditor, AGroupEmptiedByItsLastMemberIsNotRaisedWithItsVertex) {
    EditorScene scene;
    Location& location = scene.location;
    // On a vertex, where the group made of it stands too.
    EditorObject* crate = scene.AddLevelObject("crate", {25.0f, 0.0f, 25.0f});
    crate->hasBox = true;
    crate->localMin = {-5.0f, 0.0f, -5.0f};
    crate->localMax = {5.0f, 10.0f, 5.0f};
    scene.CursorAtVertex(4, 4);
    Key(KeyAlt, true);
    Button(SDL_BUTTON_LEFT, true);
    scene.Step();
    guiManager.groundPoint = {50.0f, 0.0f, 50.0f};
    scene.Step();
    Button(SDL_BUTTON_RIGHT, true);
    scene.Step();
    Button(SDL_BUTTON_RIGHT, false);
    Button(SDL_BUTTON_LEFT, false);
    Key(KeyAlt, false);
    ObjectContainer* group = crate->GetContainer();
    ASSERT_NE(group, nullptr) << "the box made no group";
    TerrainVertex* cell = group->terrainCell;
    ASSERT_NE(cell, nullptr);
    const int32_t groupId = group->id;

    scene.Frame({KeyCtrl, 'd'});
    ASSERT_EQ(crate->groupLink, nullptr) << "D did not take the crate out";
    ASSERT_EQ(crate->terrainCell, cell) << "the crate stands where its group stood";
    EXPECT_EQ(location.levelObjects->FindById(groupId), nullptr) << "the empty group is gone";

    scene.Frame({KeyAlt, 'd'});
    ASSERT_EQ(location.editorTool, 1);
    scene.CursorAtVertex(cell->column, cell->row);
    Button(SDL_BUTTON_LEFT, true);
    scene.Step();
    Button(SDL_BUTTON_LEFT, false);
    EXPECT_GT(cell->position.y, 0.0f) << "the vertex rose";
    EXPECT_FLOAT_EQ(crate->position.y, cell->position.y) << "the crate on it rose with it";
}

// The frame update runs the editor step in developer mode only, and there only while no game runs
// (a designer's location): a game begun in developer mode is played.
TEST(LocationEditor, TheFrameUpdateRunsTheEditorInADesignersLocationOnly) {
    NullDevice null;
    ScopedValue device(renderDevice, null.device.get());
    const struct {
        const char* what;
        bool developer, gameRuns, editor;
    } cases[] = {
        {"developer mode, a designer's location", true, false, true},
        {"developer mode, a game running", true, true, false},
        {"a game running", false, true, false},
        {"neither", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorScene scene;
        developerMode = c.developer ? 1 : 0;
        ScopedValue<uint8_t> game(gameMode, c.gameRuns ? 1 : 0);
        ScopedValue<Location*> current(gameSession.currentLocation, &scene.location);
        Key(KeyAlt, true);
        Key('d', true);
        mouse.Update();
        keyboard.Update();
        scene.location.Update();
        EXPECT_EQ(scene.location.editMode, c.editor ? 1 : 0);
        EXPECT_EQ(scene.location.editorTool, c.editor ? 1 : 0);
    }
}

// Alt alone closes the texture tool: the sheet goes and the scripts close their texture windows at
// the session's step, after the location's update (the hook may free the location); a script global
// that fails stops the game for the script error, a missing one is not called.
TEST(LocationEditor, AltAloneClosesTheTextureToolAndItsWindows) {
    NullDevice null;
    ScopedValue device(renderDevice, null.device.get());
    EditorScene scene;
    Location& location = scene.location;
    ScopedValue<uint8_t> designer(gameMode, 0);
    ScopedValue<Location*> current(gameSession.currentLocation, &location);
    ScopedValue<lua_State*> scriptInUse{scriptState, luaL_newstate()};
    static int calls;
    static bool updated;
    calls = 0;
    lua_pushcfunction(scriptState, [](lua_State*) -> int {
        // The location's update is over when the hook runs.
        updated = gameSession.currentLocation->editorTool == 0;
        ++calls;
        return 0;
    });
    lua_setglobal(scriptState, "IupWnd_CloseTerrainTxrWindows");
    TileTexture sheet;
    // One session step with the keys held down through it.
    auto step = [](std::initializer_list<int> keys) {
        for (int key : keys) Key(key, true);
        mouse.Update();
        keyboard.Update();
        gameSession.Frame();
        for (int key : keys) Key(key, false);
    };

    step({KeyAlt, 't'});
    ASSERT_EQ(location.editorTool, 4);
    location.textureSet = &sheet;
    step({KeyAlt});
    EXPECT_EQ(location.editorTool, 0);
    EXPECT_EQ(location.textureSet, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(updated);

    const int32_t consoleState = console->state;
    lua_pushcfunction(scriptState, [](lua_State* L) -> int { return luaL_error(L, "broken"); });
    lua_setglobal(scriptState, "IupWnd_CloseTerrainTxrWindows");
    step({KeyAlt, 't'});
    step({KeyAlt});
    EXPECT_EQ(console->state, Console::ScriptError);
    console->state = consoleState;

    lua_pushnil(scriptState);
    lua_setglobal(scriptState, "IupWnd_CloseTerrainTxrWindows");
    step({KeyAlt, 't'});
    step({KeyAlt});
    EXPECT_EQ(location.editorTool, 0);
    EXPECT_EQ(console->state, consoleState);

    lua_close(scriptState);
}

// The brush keys open the GUI's file dialog inside the editor's bracket. A location that goes while
// its dialog is open has the dialog close unanswered at its next pass: nothing is left to call into
// the location.
TEST(LocationEditor, TheBrushDialogOfALocationThatGoesClosesUnanswered) {
    auto scene = std::make_unique<EditorScene>();
    scene->location.editorTool = 4;
    scene->Frame({'f'});
    ASSERT_NE(guiManager.FindVisibleWindow("fileDialog"), nullptr);
    EXPECT_EQ(editorHost.modalCount, 1);
    scene.reset();
    // The location's destructor leaves the dialog alone (a hide there runs scripts over the location
    // half destroyed); the dialog closes unanswered at its next pass.
    EXPECT_NE(guiManager.FindVisibleWindow("fileDialog"), nullptr);
    guiManager.HandleInput();
    EXPECT_EQ(guiManager.FindVisibleWindow("fileDialog"), nullptr);
    EXPECT_EQ(guiManager.FindWindow("fileDialog", false), nullptr);
    EXPECT_EQ(editorHost.modalCount, 0);
}

// The action key over nothing with the escarpment tool asks for the atlas texture; the chosen file
// names the atlas without its extension, and a cancelled dialog keeps the one there is.
TEST(LocationEditor, TheEscarpmentToolChoosesItsAtlasByDialog) {
    TerrainModelLibrary library;
    auto rock = std::make_unique<TileAtlas>();
    rock->key = "rock";
    rock->refs = 100;  // never freed here: it holds no texture
    TileAtlas* const rockAtlas = rock.get();
    library.atlases.push_back(std::move(rock));

    EditorScene scene;
    Location& location = scene.location;
    location.terrainModelLibrary = &library;
    location.editorTool = 8;

    static std::string answer, title;
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    answer = std::string(folder) + "/textures/Rock.tga";
    ScopedValue pickRock(fileDialogOverride, [](EditorFileDialog& dialog, bool save) {
        // The textures' filter is preselected, in the build's data folder.
        title = dialog.title + " | " + std::to_string(dialog.filterIndex) + " | " + dialog.initialFolder;
        if (save || answer.empty()) return false;
        dialog.fileName = answer;
        return true;
    });
    scene.Frame({'`'});
    EXPECT_EQ(title, "Wibierz teksturę skarpy... | 1 | build\\data\\");
    EXPECT_EQ(location.escarpmentAtlas, rockAtlas);

    answer.clear();
    scene.Frame({'`'});
    EXPECT_EQ(location.escarpmentAtlas, rockAtlas) << "cancelled";
    location.SetTerrainAtlas(nullptr);
}

}  // namespace
