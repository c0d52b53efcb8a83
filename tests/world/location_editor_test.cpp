// The editor's frame step driven by keys and buttons through the input layer in developer mode.
#include <cmath>

#include "world/editor_fixture.h"

#include "level/object_group.h"
#include "level/selection_box.h"

using namespace editor_test;

namespace {

// Each row of the table puts one set of held keys through a single frame of a newly made editor
// scene and compares the tool the location ends up with.
constexpr float kPi = 3.14159265358979f;

TEST(LocationEditor, AltKeysChooseTheTool) {
    struct Case {
        const char* name;
        int32_t toolBefore;
        std::initializer_list<int> keys;
        int32_t toolAfter;
    };
    // Tools are single bits but do not add up: f, d and e held together with alt give 128 alone,
    // not 128 + 1 + 64 = 193.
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
        // Made anew for each row, so no tool carries over from the row before.
        EditorScene scene;
        scene.location.editorTool = c.toolBefore;
        scene.Frame(c.keys);
        EXPECT_EQ(scene.location.editorTool, c.toolAfter);
    }
}

}  // namespace
