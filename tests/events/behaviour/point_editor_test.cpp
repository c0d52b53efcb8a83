// The cutscene edit mode: a point list edited by clicks and keys at a fake cursor, the editor's
// frame step on a small location, the shapes the functions cover on the Null trace and the
// mode's state line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/event_fixture.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/behaviour/event_point_list.h"
#include "foundation/system/keyboard.h"
#include "support/draw_test_util.h"
#include "world/terrain/terrain_vertex.h"

namespace {

using event_fixture::EventFixture;

PointEditInput At(const Vec3& cursor) {
    PointEditInput input;
    input.eye = Vec3{cursor.x, cursor.y + 500.0f, cursor.z + 500.0f};
    input.cursor = cursor;
    return input;
}

std::vector<int32_t> Ids(const EventPointList& list) {
    std::vector<int32_t> ids;
    for (const EventPoint& p : list.points) ids.push_back(p.id);
    return ids;
}

TEST(PointEditStep, ClicksAddSelectCopyAndDeletePoints) {
    EventPointList list;
    PointEditInput click = At(Vec3{100, 0, 0});
    click.leftClick = true;
    list.EditStep(click);  // empty ground: a new point, selected
    ASSERT_EQ(Ids(list), std::vector<int32_t>{1});
    EXPECT_EQ(list.selected, 0);

    list.EditStep(At(Vec3{120, 0, 40}));  // the selected point follows the cursor
    EXPECT_EQ(list.points[0].base.x, 120.0f);
    EXPECT_EQ(list.points[0].position.z, 40.0f);

    PointEditInput copy = At(Vec3{300, 0, 0});
    copy.leftClick = true;
    list.EditStep(copy);  // a click with a selection copies the selected point after it
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(list.points[1].base.x, 120.0f);
    EXPECT_EQ(list.copyCounter, 2);
    EXPECT_EQ(list.previousCopyCounter, 1);

    PointEditInput remove = At(Vec3{0, 0, 0});
    remove.rightClick = true;
    list.EditStep(remove);  // a right click deletes the selected point
    EXPECT_EQ(Ids(list), std::vector<int32_t>{1});
    EXPECT_EQ(list.selected, -1);

    PointEditInput pick = At(Vec3{120, 0, 40});
    pick.rightClick = true;
    list.EditStep(pick);  // without a selection, a right click on a point copies it
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(list.selected, 1);
    list.selected = -1;
    pick.alt = true;
    list.EditStep(pick);  // with Alt it deletes the last point hit
    EXPECT_EQ(Ids(list), std::vector<int32_t>{1});

    PointEditInput miss = At(Vec3{900, 0, 900});
    miss.rightClick = true;
    list.EditStep(miss);
    EXPECT_EQ(Ids(list), std::vector<int32_t>{1});
    PointEditInput select = At(Vec3{120, 0, 40});
    select.leftClick = true;
    list.EditStep(select);
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.points.size(), 1u);
}

// A copy takes the largest id + 1 and goes right after its source in the list as sorted by id: after
// an earlier copy the list is put in id order first, and that order is what the events file keeps.
TEST(PointEditStep, CopiesGoAfterTheirSourceInTheListSortedById) {
    EventPointList list;
    for (const float x : {0.0f, 200.0f}) {
        PointEditInput add = At(Vec3{x, 0, 0});
        add.leftClick = true;
        list.EditStep(add);  // a new point at the end, selected
        list.selected = -1;
    }
    ASSERT_EQ(Ids(list), (std::vector<int32_t>{1, 2}));
    PointEditInput copy = At(Vec3{0, 0, 0});
    copy.rightClick = true;
    list.EditStep(copy);  // a right click on point 1 copies it after it
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 3, 2}));
    list.selected = -1;
    copy = At(Vec3{200, 0, 0});
    copy.rightClick = true;
    list.EditStep(copy);  // point 2: the list is sorted first, the copy follows point 2
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 2, 4, 3}));
    ASSERT_EQ(list.selected, 2);
    EXPECT_EQ(list.points[2].base.x, 200.0f);

    // A left click with a selection copies the selected point after it in the sorted list and
    // selects the copy.
    list.selected = 3;  // point 3
    PointEditInput again = At(Vec3{0, 0, 0});
    again.leftClick = true;
    list.EditStep(again);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 2, 3, 5, 4}));
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(list.points[3].base.x, 0.0f);
}

TEST(PointEditStep, HeightKeysStepToMultiples) {
    const struct {
        float from;
        bool up, alt;
        float expected;
    } cases[] = {
        {42, true, false, 55}, {42, true, true, 50}, {42, false, false, 0},
        {42, false, true, 0},  {110, false, false, 55}, {110, true, false, 165},
        {-10, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " r" : " f") << (c.alt ? " alt" : ""));
        EventPointList list;
        list.InsertPoint(0, Vec3{0, 0, 0}, c.from);
        list.selected = 0;
        PointEditInput input = At(Vec3{0, 0, 0});
        (c.up ? input.stepUp : input.stepDown) = true;
        input.alt = c.alt;
        list.EditStep(input);
        EXPECT_FLOAT_EQ(list.points[0].height, c.expected);
        EXPECT_FLOAT_EQ(list.points[0].position.y, c.expected);
    }
    EventPointList list;
    list.InsertPoint(0, Vec3{0, 0, 0}, 10.0f);
    list.selected = 0;
    PointEditInput input = At(Vec3{0, 0, 0});
    input.raise = true;
    input.frameTime = 0.5f;
    list.EditStep(input);
    EXPECT_FLOAT_EQ(list.points[0].height, 25.0f);
    input.raise = false;
    input.ground = true;
    list.EditStep(input);
    EXPECT_FLOAT_EQ(list.points[0].height, 0.0f);
}

class PointEditorLocation : public EventFixture {};

TEST_F(PointEditorLocation, TheFrameStepFollowsTheLocationCursorAndTheStateLineFollowsTheQueues) {
    BehaviourManager& manager = *location.behaviours;
    BehaviourEvent* event = Condition("HeroNearPoint", {1, 100});
    AddPoint(*event, 1, Vec3{0, 0, 0});
    BehaviourAction* action = Action("Explode", {1, 80.0}, event);
    AddPoint(*action, 4, Vec3{50, 0, 0});
    action->points.editing = 1;
    action->points.selected = 0;

    location.cursorPoint = Vec3{70, 10, -30};
    manager.UpdateEditorPoints();  // nothing selected: nothing moves
    EXPECT_EQ(action->points.points[0].base.x, 50.0f);
    manager.selected = action;
    manager.UpdateEditorPoints();
    EXPECT_EQ(action->points.points[0].base.x, 70.0f);
    EXPECT_EQ(action->points.points[0].base.z, -30.0f);
    manager.ClearSelection();
    EXPECT_EQ(manager.selected, nullptr);

    EXPECT_STREQ(manager.CutsceneStateText(), "NO TASKS DEFINED");
    manager.events.push_back(event);
    EXPECT_STREQ(manager.CutsceneStateText(), "NO TASKS WAITING PRESS END");
    manager.waiting.push_back(event);
    EXPECT_STREQ(manager.CutsceneStateText(), "CUTSCENE IS ACTIVATED");
    manager.waiting.clear();
    manager.events.clear();  // the fixture owns the event
}

// The frame step snaps with the configured escarpment height ("skarpHeight" x 50), not a fixed 55.
TEST_F(PointEditorLocation, TheFrameStepSnapsWithTheConfiguredHeightStep) {
    BehaviourManager& manager = *location.behaviours;
    BehaviourEvent* event = Condition("HeroNearPoint", {1, 100});
    AddPoint(*event, 1, Vec3{0, 0, 0});
    event->points.editing = 1;
    event->points.selected = 0;
    manager.selected = event;
    location.cursorPoint = Vec3{0, 0, 0};
    SetEscarpmentStep(1.6f * kTerrainCellSize);
    keyboard.snapshot.SetPressed('r', true);
    manager.UpdateEditorPoints();
    keyboard.snapshot.SetPressed('r', false);
    SetEscarpmentStep(1.1f * kTerrainCellSize);
    EXPECT_FLOAT_EQ(event->points.points[0].height, 80.0f);
    manager.ClearSelection();
}

class GizmoTest : public DrawTest {
protected:
    static EventPointList Points(std::initializer_list<Vec3> positions) {
        EventPointList list;
        for (const Vec3& p : positions) list.InsertPoint(static_cast<int32_t>(list.points.size()), p, 0.0f);
        return list;
    }
};

TEST_F(GizmoTest, ShapesFollowTheFunction) {
    actionRegistry.Destroy();
    ActionRegistry::Build();
    const EventPointList own = Points({Vec3{0, 0, 0}, Vec3{30, 0, 40}});
    auto drawsFor = [&](const char* name, std::initializer_list<event_fixture::Value> values) {
        BehaviourAction element;
        const ActionGroup* group = ActionRegistry::FindDescriptor(actionRegistry.conditions, name)
                                       ? actionRegistry.conditions
                                       : actionRegistry.actions;
        element.descriptor = ActionRegistry::FindDescriptor(group, name);
        EXPECT_NE(element.descriptor, nullptr) << name;
        if (!element.descriptor) return std::vector<std::string>{};
        element.in = element.descriptor->in;
        size_t index = 0;
        for (const auto& value : values) event_fixture::SetValue(element.in.at(index++), value);
        nd.backend->trace.clear();
        ActionRegistry::DrawGizmo(name, &element.in, &own, nullptr, 0xFFFFFF87, nullptr);
        return Draws();
    };
    // A cylinder is a strip of 62 vertices with two rings of 31.
    const std::vector<std::string> cylinder = {Draw(5, 62, 0), Draw(3, 31, 0), Draw(3, 31, 0)};
    EXPECT_EQ(drawsFor("HeroNearPoint", {1, 100}), cylinder);
    EXPECT_EQ(drawsFor("Explode", {1, 80.0}), cylinder);
    EXPECT_EQ(drawsFor("Explode", {7, 80.0}), std::vector<std::string>{});  // the point does not resolve
    EXPECT_EQ(drawsFor("SetDamageField", {1, 2}).size(), 3u);  // a line and a marker at each end
    EXPECT_EQ(drawsFor("PlaySound", {}), std::vector<std::string>{});
    actionRegistry.Destroy();
}

}  // namespace
