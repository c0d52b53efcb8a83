// The cutscene edit mode of the location editor: the selected element's points placed, raised,
// copied and deleted with the mouse and keys, and the marks of every event drawn in the editor's
// passes (points, the shapes their functions cover, point ids, object ids and the mode's state).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/draw/text_draw.h"
#include "app/shell/frame_loop.h"
#include "app/view/view_mapping.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/action_param.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/behaviour/event_point_list.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/collision.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "platform/sdl_input.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// Colours carry alpha in their top byte, which WithAlpha swaps out; the lower three bytes stay as
// given here.
constexpr uint32_t kEventColour = 0xFFA5EBFF;
constexpr uint32_t kActionColour = 0xFFFFFF87;
constexpr uint32_t kLineColour = 0xFFBB55BB;
constexpr uint32_t kBaseMarkerColour = 0x9BFFD29B;
constexpr uint32_t kPointMarkerColour = 0xFFFFFFFF;
constexpr uint32_t kObjectIdColour = 0xFF9BFF00;
constexpr uint32_t kModeColour = 0xFFFF9B00;
constexpr uint32_t kStateColour = 0xFF009B00;
constexpr uint8_t kIdAlpha = 0x88, kConditionAlpha = 0x44, kActionAlpha = 0xBB;
constexpr float kRaiseSpeed = 30.0f;  // height offset per second while 'e' or 'd' is held
// Replaces the location's height step while Alt is held, for the 'r' and 'f' keys only; 'e' and
// 'd' keep their speed.
constexpr float kAltHeightStep = 50.0f;
constexpr float kIdScale = 0.55f;
constexpr int kCylinderSides = 30;
constexpr int32_t kCutsceneEditTool = 0x20;  // the location editor's cutscene edit mode
// The timeline rows: the first one's top-left corner below the state texts (y downwards), the
// distance between rows, the text scale and colours (a running cutscene stands out).
constexpr float kTimelineLeft = 10.0f, kTimelineTop = 70.0f, kTimelineRowStep = 20.0f, kTimelineScale = 0.7f;
constexpr uint32_t kTimelineColour = 0xFFB0C8D8, kRunningTimelineColour = 0xFFFFDD55;
// Dynamic objects whose id the editor shows: the actors (their kind bit).
constexpr uint32_t kShowsIdInEditor = 0x10;

// Clears the top byte and puts the new alpha there: kEventColour 0xFFA5EBFF with kIdAlpha 0x88
// gives 0x88A5EBFF.
uint32_t WithAlpha(uint32_t colour, uint8_t alpha) { return (colour & 0x00FFFFFFu) | (uint32_t{alpha} << 24); }

// A vertical cylinder centred on the point, from half the height below to half above.
void DrawUprightCylinder(const Vec3& at, float radius, float height, uint32_t colour) {
    // A zero height parameter still gives a visible shape. With at.y = 10 and the fallback of 50,
    // the cylinder starts at -15 and its axis reaches 35.
    if (height == 0.0f) height = 50.0f;
    DrawCylinder(Vec3{at.x, at.y - height / 2, at.z}, Vec3{0.0f, height, 0.0f}, radius, kCylinderSides, colour, colour,
                 colour);
}

// Text whose top-left corner is at (x, y) of the screen (y downwards); the 2D pass counts y upwards.
void DrawText(float x, float y, float scale, uint32_t colour, const char* text) {
    // Without a font or a device nothing is drawn, so callers need no check of their own.
    if (!guiFont || !renderDevice) return;
    // Flips y and steps down by the scaled cell height, because the line is placed by its lower
    // edge: on a screen 600 high, y = 10 with a 20 high cell at scale 1 gives 570.
    const float top = static_cast<float>(renderDevice->height) - y - static_cast<float>(guiFont->cellHeight) * scale;
    DrawTextLine(guiFont, x, top, 0.0f, scale, scale, 0.0f, colour, text);
}

// Full colour needs both the caller's flag and an element whose points are being edited; otherwise
// the ids are drawn at kIdAlpha.
void DrawElementIds(const BehaviourElement& element, uint32_t colour, bool editedFullAlpha) {
    element.points.DrawIds(editedFullAlpha && element.points.editing ? colour : WithAlpha(colour, kIdAlpha));
}

// Visits an event before its nested events, depth first. The visitor is copied at each level, so
// results must go through references, as in TimelineRows. It must neither free the event nor
// change the lists being walked, since both are read after it returns.
template <typename Visit>
void ForEachEventDeep(const std::vector<BehaviourEvent*>& events, Visit visit) {
    for (BehaviourEvent* event : events) {
        visit(*event);
        ForEachEventDeep(event->events, visit);
    }
}

// Null for an element without a parent; the result points into the parent and is valid only as
// long as the parent lives.
const EventPointList* ParentPoints(const BehaviourElement& element) {
    return element.parent ? &element.parent->points : nullptr;
}

}  // namespace

// EventPointList: the editor's side.

void EventPointList::UpdateScreenPositions() {
    // DrawIds and the id shown on an Alt click read this stored position, so it has to be
    // refreshed after the camera or a point moves and before ids are drawn.
    for (EventPoint& point : points) WorldToScreenPoint(&point.screen, point.position);
}

// Reorders the points by ascending id and returns where the point at index went, or -1 if no point
// had that index. The selection follows its point. With ids 5, 2, 9 and index 0 the order becomes
// 2, 5, 9 and the result is 1.
int32_t EventPointList::SortById(int32_t index) {
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting indices instead of the points keeps the old places known, which is what lets index
    // and selected be mapped below. The stable sort leaves points with equal ids in their earlier
    // order.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return points[a].id < points[b].id; });
    std::vector<EventPoint> sorted;
    sorted.reserve(points.size());
    int32_t moved = -1, movedSelection = -1;
    for (size_t at = 0; at < order.size(); ++at) {
        const auto from = static_cast<int32_t>(order[at]);
        if (from == index) moved = static_cast<int32_t>(at);
        if (from == selected) movedSelection = static_cast<int32_t>(at);
        sorted.push_back(points[order[at]]);
    }
    points = std::move(sorted);
    // A selected index beyond the list matches no point and ends up as -1 here.
    if (selected >= 0) selected = movedSelection;
    return moved;
}

// Sorts first, so index refers to the sorted list, and returns the place really used after
// clamping. The selection is not shifted for the new point; both callers assign selected from the
// result.
int32_t EventPointList::InsertPoint(int32_t index, const Vec3& base, float height) {
    SortById();
    // The new id is one above the largest, starting from 1 in an empty list: ids 1, 2, 7 give 8.
    // Gaps left by deleted points are not filled.
    int32_t largest = 0;
    for (const EventPoint& point : points) largest = std::max(largest, point.id);
    EventPoint point;
    point.id = largest + 1;
    point.base = base;
    point.SetHeight(height);
    // Limits the place to 0 up to the size, so that passing the point count appends.
    index = std::clamp(index, 0, static_cast<int32_t>(points.size()));
    points.insert(points.begin() + index, point);
    return index;
}

void EventPointList::CopyPoint(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(points.size())) return;
    // Taken by value, because the sort and the insertion below replace or move the storage that a
    // reference would point into.
    const EventPoint source = points[index];
    // Right after its source in the list as sorted by id.
    selected = InsertPoint(SortById(index) + 1, source.base, source.height);
    // Keeps the counter's value from before this copy beside the new one, so the two differ after
    // a copy.
    previousCopyCounter = copyCounter;
    ++copyCounter;
}

// Keeps the selection on the same point: deleting index 1 while 3 is selected makes it 2, and
// deleting the selected point itself leaves none. An index outside the list changes nothing.
void EventPointList::DeletePoint(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(points.size())) return;
    points.erase(points.begin() + index);
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
}

// Tests the pick box of every point against the ray from the eye through the cursor. When several
// boxes are hit, the last one in list order is returned, not the nearest; -1 means no hit.
int32_t EventPointList::Pick(const Vec3& eye, const Vec3& cursor) const {
    const Segment ray{eye, Vec3{cursor.x - eye.x, cursor.y - eye.y, cursor.z - eye.z}};
    int32_t hit = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        OrientedBox box;
        box.FromCorners(points[i].pickMin, points[i].pickMax);
        if (RayHitsBox(ray, box)) hit = static_cast<int32_t>(i);
    }
    return hit;
}

// Gathers camera, cursor, keys and mouse into one PointEditInput, so that the overload below does
// the editing without reading the devices itself.
void EventPointList::EditStep(Location* location) {
    if (!location) return;
    PointEditInput input;
    input.eye = location->camera.eye;
    input.cursor = location->cursorPoint;
    // A picked object surface in front of the ground cursor takes the point instead.
    if (location->levelObjects && location->levelObjects->pickedAreaObject) {
        const Vec3& pick = location->levelObjects->pickedAreaPoint;
        auto distanceSq = [&](const Vec3& p) {
            const float dx = p.x - input.eye.x, dy = p.y - input.eye.y, dz = p.z - input.eye.z;
            return dx * dx + dy * dy + dz * dz;
        };
        // Squared distances order the same way as real ones, so no root is needed. At equal
        // distance the ground cursor stays.
        if (distanceSq(pick) < distanceSq(input.cursor)) input.cursor = pick;
    }
    input.frameTime = static_cast<float>(frameTime);
    input.heightStep = escarpmentStep;  // config.txt "skarpHeight" x 50, 55 without it
    input.raise = keyboard.IsDown('e');
    input.lower = keyboard.IsDown('d');
    input.stepUp = keyboard.WasPressed('r');
    input.stepDown = keyboard.WasPressed('f');
    input.ground = keyboard.IsDown('g');
    input.alt = keyboard.IsDown(KeyAlt);
    input.leftClick = mouse.WasPressed(MouseLeft);
    input.rightClick = mouse.WasPressed(MouseRight);
    EditStep(input);
}

// Works in two modes. With a point selected, that point follows the cursor every step, a left
// click leaves it and carries on with a copy, and a right click deletes it. With none selected,
// clicks add, pick up, copy or delete a point under the cursor.
void EventPointList::EditStep(const PointEditInput& input) {
    UpdateScreenPositions();
    const int32_t count = static_cast<int32_t>(points.size());
    // The list may have become shorter since the last step; an index past its end would make the
    // access below invalid.
    if (selected >= count) selected = -1;
    if (selected >= 0) {
        EventPoint& point = points[selected];
        float height = point.height;
        if (input.raise) height += input.frameTime * kRaiseSpeed;
        if (input.lower) height -= input.frameTime * kRaiseSpeed;
        const float step = input.alt ? kAltHeightStep : input.heightStep;
        // Goes to the next multiple strictly above, even from an exact one: with a step of 55, a
        // height of 60 becomes 110 and 110 becomes 165. A step of zero or less is ignored, which
        // avoids a division by zero.
        if (input.stepUp && step > 0.0f) height = (std::floor(height / step) + 1.0f) * step;
        // The counterpart downwards: with a step of 55, a height of 60 becomes 55 and 110 also
        // becomes 55. Heights below zero can be reached this way.
        if (input.stepDown && step > 0.0f) height = std::ceil(height / step) * step - step;
        // Applied last, so 'g' wins over the raise, lower and step keys held in the same step.
        if (input.ground) height = 0.0f;
        if (height != point.height) point.SetHeight(height);
        // Deleting and copying change the vector, so the point reference must not be used after
        // either call; that is why the cursor is followed only in the last branch.
        if (input.rightClick) {
            DeletePoint(selected);
        } else if (input.leftClick) {
            // The selection passes to the copy, which takes the place and height of the point left
            // behind and starts to follow the cursor in the next step.
            CopyPoint(selected);
        } else {
            point.SetBase(input.cursor);
            WorldToScreenPoint(&point.screen, point.position);
        }
        return;
    }
    if (input.leftClick) {
        const int32_t hit = Pick(input.eye, input.cursor);
        if (hit < 0) {
            // The highest id together with the last place keeps the list sorted. The new point is
            // selected at once, so it follows the cursor from the next step.
            selected = InsertPoint(count, input.cursor, 0.0f);
            // The refresh at the top of the step ran before this point existed, so its screen
            // position is worked out separately.
            WorldToScreenPoint(&points[selected].screen, points[selected].position);
        } else if (input.alt) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", points[hit].id);
            DrawText(points[hit].screen.x, points[hit].screen.y, kIdScale, kPointMarkerColour, text);
        } else {
            selected = hit;
        }
    } else if (input.rightClick) {
        // Without a selection the right button needs a point under the cursor: Alt deletes it, and
        // without Alt it is copied and the copy becomes the selection.
        const int32_t hit = Pick(input.eye, input.cursor);
        if (hit < 0) return;
        if (input.alt)
            DeletePoint(hit);
        else
            CopyPoint(hit);
    }
}

void EventPointList::DrawMarkers() const {
    for (const EventPoint& point : points) {
        // The base gets its own marker only when the point is raised or lowered from it.
        if (point.height != 0.0f) DrawMarker3D(point.base, kBaseMarkerColour, 6.0f);
        DrawMarker3D(point.position, kPointMarkerColour, 15.0f);
    }
}

void EventPointList::DrawIds(uint32_t colour) const {
    for (const EventPoint& point : points) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", point.id);
        DrawText(point.screen.x, point.screen.y, kIdScale, colour, text);
    }
}

// ActionRegistry: the shape each function covers.

void ActionRegistry::DrawGizmo(const char* function, const ActionParamList* in, const EventPointList* own,
                               const EventPointList* parent, uint32_t colour, Location* location) {
    // Returns before the render state is touched, so elements without a function or parameter list
    // draw no shape.
    if (!function || !in) return;
    // Fails when the parameter's point can't be resolved from the element's own points, the
    // parent's or the location; the shape depending on it is then left out.
    auto point = [&](int index, Vec3& out) { return ResolvePoint(out, GetParamPoint(in, index), own, parent, location); };
    auto name = [&](const char* candidate) { return std::strcmp(function, candidate) == 0; };
    const uint32_t condition = WithAlpha(colour, kConditionAlpha), action = WithAlpha(colour, kActionAlpha);
    // Paired with the call at the end of the function, so no branch in between may return early,
    // or later drawing would keep this state.
    ApplyRenderStateString("zw0");
    Vec3 a, b;
    if (name("ActorNearPoint")) {
        // The point, radius and height sit at different parameter indices for each function, so a
        // change in a function's parameter order has to be repeated in its branch. A height of 0
        // falls back to 50.
        if (point(1, a)) DrawUprightCylinder(a, static_cast<float>(GetParamInt(in, 2)), float(GetParamInt(in, 3)), condition);
    } else if (name("HeroNearPoint")) {
        if (point(0, a)) DrawUprightCylinder(a, static_cast<float>(GetParamInt(in, 1)), float(GetParamInt(in, 6)), condition);
    } else if (name("ActorTypeNearPoint")) {
        if (point(0, a)) DrawUprightCylinder(a, static_cast<float>(GetParamInt(in, 1)), float(GetParamInt(in, 3)), condition);
    } else if (name("SetDamageField") || name("SetHealingField")) {
        if (point(0, a)) {
            // With a second point the field is shown as a line with a marker at each end; without
            // one it is a cylinder whose radius comes from parameter 2.
            if (point(1, b)) {
                DrawLine3D(a, b, kLineColour);
                DrawMarker3D(b, action, 15.0f);
            } else {
                DrawUprightCylinder(a, GetParamFloat(in, 2), 50.0f, action);
            }
            DrawMarker3D(a, action, 15.0f);
        }
    } else if (name("Explode")) {
        if (point(0, a)) DrawUprightCylinder(a, GetParamFloat(in, 1), 50.0f, action);
    } else if ((name("SetMissileGenerator") && GetParamInt(in, 13) != 0) ||
               (name("SetThunderGenerator") && GetParamInt(in, 9) != 0)) {
        if (point(0, a) && point(1, b)) {
            // The radius is the horizontal distance from the first point to the second, leaving
            // their heights out: offsets of 30 in x and 40 in z give 50.
            const float radius = std::hypot(b.x - a.x, b.z - a.z);
            DrawUprightCylinder(a, radius, GetParamFloat(in, name("SetMissileGenerator") ? 14 : 11), action);
        }
    }
    ApplyRenderStateString("zw1");
}

// BehaviourManager: the editor's calls.

void BehaviourManager::UpdateEditorPoints() {
    // UpdateEditorTimeline has to run earlier in the frame. Its flag is read once and cleared
    // here, and a click it took skips the whole edit step; otherwise choosing a row would also
    // place or pick a point in the scene.
    const bool clickTaken = timelineTookClick != 0;
    timelineTookClick = 0;
    if (!selected) return;
    if (selected->points.editing && !clickTaken)
        selected->points.EditStep(location);
    else
        selected->points.UpdateScreenPositions();
    // DrawCutsceneState also shows the ids of the parent event's points, so their screen positions
    // must be kept current too.
    if (selected->kind == BehaviourElement::kAction && selected->parent) selected->parent->points.UpdateScreenPositions();
}

// UpdateEditorPoints refreshes only the selected element and an action's parent, so this pass is
// needed before DrawAllPointIds shows the ids of all the others.
void BehaviourManager::RefreshAllPoints() {
    ForEachEventDeep(events, [](BehaviourEvent& event) {
        event.points.UpdateScreenPositions();
        for (BehaviourAction* action : event.actions) action->points.UpdateScreenPositions();
    });
}

void BehaviourManager::DrawElementGizmo(BehaviourElement* element) {
    if (!element) return;
    element->points.DrawMarkers();
    const uint32_t colour = element->kind == BehaviourElement::kAction ? kActionColour : kEventColour;
    // An element without a descriptor passes a null function, for which DrawGizmo does nothing, so
    // only its markers appear.
    ActionRegistry::DrawGizmo(element->descriptor ? element->descriptor->name.c_str() : nullptr, &element->in,
                              &element->points, ParentPoints(*element), colour, location);
}

void BehaviourManager::DrawEditorMarks() {
    ForEachEventDeep(events, [this](BehaviourEvent& event) {
        DrawElementGizmo(&event);
        for (BehaviourAction* action : event.actions) DrawElementGizmo(action);
    });
}

void BehaviourManager::DrawSelectedGizmo() {
    if (!location || !selected) return;
    ApplyRenderStateString("cm1");
    ApplyBlendString("sa 1-sa");
    auto shape = [this](BehaviourElement& element, const EventPointList* parentPoints, uint32_t colour) {
        ActionRegistry::DrawGizmo(element.descriptor ? element.descriptor->name.c_str() : nullptr, &element.in,
                                  &element.points, parentPoints, colour, location);
        element.points.DrawMarkers();
    };
    if (selected->kind == BehaviourElement::kAction) {
        shape(*selected, ParentPoints(*selected), kActionColour);
        // An action's parent event is drawn as well, in the event colour, because the action's
        // parameters may refer to the parent's points.
        if (selected->parent) shape(*selected->parent, nullptr, kEventColour);
    } else {
        shape(*selected, nullptr, kEventColour);
    }
}

// Uses the stored screen positions and doesn't compute them, so ids stay at their old places
// unless RefreshAllPoints ran for the current view.
void BehaviourManager::DrawAllPointIds() {
    ForEachEventDeep(events, [](BehaviourEvent& event) {
        event.points.DrawIds(WithAlpha(kEventColour, kIdAlpha));
        for (BehaviourAction* action : event.actions) action->points.DrawIds(WithAlpha(kActionColour, kIdAlpha));
    });
}

void BehaviourManager::DrawCutsceneState() {
    if (!location) return;
    const bool capsLock = (PlatformKeyState(VirtualKeyCapsLock) & kKeyStateToggled) != 0;
    if (location->dynamicObjects) {
        for (DynamicObject* object : location->dynamicObjects->objects) {
            if (!object || !(object->kindMask & kShowsIdInEditor)) continue;
            // With Caps Lock off every actor's id is shown; with it on, only the ids of actors for
            // which some event in the manager's list finds a user. The loop ends at the first such
            // event.
            bool used = !capsLock;
            for (size_t i = 0; !used && i < events.size(); ++i) used = events[i]->FindUsingObject(object->id) != nullptr;
            if (!used) continue;
            Vec3 world, screen;
            object->GetPosition(world);
            WorldToScreenPoint(&screen, world);
            char text[16];
            std::snprintf(text, sizeof text, "%d", object->id);
            DrawText(screen.x, screen.y, 0.7f, kObjectIdColour, text);
        }
    }
    // Only the two texts depend on the edit tool; the actor ids above and the selection's point
    // ids below are drawn with other tools too.
    if (location->editorTool == kCutsceneEditTool) {
        DrawText(10.0f, 10.0f, 1.0f, kModeColour, "CUTSCENE EDIT MODE");
        DrawText(10.0f, 40.0f, 0.8f, kStateColour, CutsceneStateText());
    }
    if (!selected) return;
    if (selected->kind == BehaviourElement::kAction) {
        DrawElementIds(*selected, kActionColour, true);
        if (selected->parent) selected->parent->points.DrawIds(WithAlpha(kEventColour, kIdAlpha));
    } else {
        DrawElementIds(*selected, kEventColour, true);
    }
}

const char* BehaviourManager::CutsceneStateText() const {
    // Checked first, since an empty event list would otherwise be reported as having no tasks
    // waiting.
    if (events.empty()) return "NO TASKS DEFINED";
    return waiting.empty() ? "NO TASKS WAITING PRESS END" : "CUTSCENE IS ACTIVATED";
}

void BehaviourManager::ClearSelection() { selected = nullptr; }

// --- Cutscene timelines ---

namespace {

// An action whose points a designer places: it takes a point, or already has some of its own.
bool TakesPoints(const BehaviourAction& action) {
    if (!action.points.points.empty()) return true;
    return std::any_of(action.in.begin(), action.in.end(),
                       [](const ActionParam& param) { return param.DeclaredType() == kParamPoint; });
}

}  // namespace

// The index in this list is the row number on screen. Drawing and clicking each build the list
// anew, so both must use this function to agree on which element a row stands for.
std::vector<BehaviourElement*> BehaviourManager::TimelineRows() const {
    // Every event has a row, so that the points of any event can be picked, not only a cutscene's;
    // the event holding the selection lists under it those of its actions that take points.
    std::vector<BehaviourElement*> rows;
    BehaviourEvent* open = selected ? selected->OwningEvent() : nullptr;
    ForEachEventDeep(events, [&rows, open](BehaviourEvent& event) {
        rows.push_back(&event);
        // Keeps the rows of all other events closed; nested events are still listed, since the
        // walk goes on into them.
        if (&event != open) return;
        for (BehaviourAction* action : event.actions)
            if (action && TakesPoints(*action)) rows.push_back(action);
    });
    return rows;
}

// Gives the box in screen units with y downwards: row 2 spans from 70 + 2 * 20 = 110 to 130. The
// width comes from the caller, as it depends on the text.
void BehaviourManager::TimelineRowRect(int32_t row, float width, float* left, float* top, float* right, float* bottom) {
    *left = kTimelineLeft;
    *top = kTimelineTop + static_cast<float>(row) * kTimelineRowStep;
    *right = kTimelineLeft + width;
    *bottom = *top + kTimelineRowStep;
}

std::string BehaviourManager::TimelineRowText(BehaviourElement& element) const {
    // Longer names are cut to fit this buffer by snprintf, which still ends the text with a zero.
    char text[200];
    if (element.kind == BehaviourElement::kAction) {
        std::snprintf(text, sizeof text, "    %s%s", selected == &element ? "> " : "", element.DisplayText());
        return text;
    }
    // Anything that isn't an action is taken to be an event here, so a new element kind would need
    // its own branch before this cast.
    auto& event = static_cast<BehaviourEvent&>(element);
    const bool chosen = selected && (selected == &event || selected->OwningEvent() == &event);
    if (!(event.cutScene & 1)) {
        std::snprintf(text, sizeof text, "%s%s", chosen ? "> " : "", event.DisplayText());
        return text;
    }
    const int32_t count = static_cast<int32_t>(std::min<size_t>(event.actions.size(), INT32_MAX));
    // The position is held between 0 and the number of actions for display only: a stored 7 with 5
    // actions reads "5/5", and the event keeps its 7.
    const int32_t at = std::clamp(event.cutscenePosition, 0, count);
    std::snprintf(text, sizeof text, "%s%s: %d/%d", chosen ? "> " : "", event.DisplayText(), at, count);
    return text;
}

void BehaviourManager::UpdateEditorTimeline() {
    // Cleared on each call, so a click taken in an earlier frame can't block point editing in this
    // one.
    timelineTookClick = 0;
    if (!mouse.WasPressed(MouseLeft)) return;
    const std::vector<BehaviourElement*> rows = TimelineRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string text = TimelineRowText(*rows[i]);
        // The text is measured unscaled and then scaled as it is drawn, including the "> " mark,
        // so the clickable box matches the visible row. Without a font the box is as wide as a row
        // is high.
        const float width = guiFont ? guiFont->GetTextWidth(0.0f, "%s", text.c_str()) * kTimelineScale : kTimelineRowStep;
        float left, top, right, bottom;
        TimelineRowRect(static_cast<int32_t>(i), width, &left, &top, &right, &bottom);
        const auto x = static_cast<float>(mouse.x), y = static_cast<float>(mouse.y);
        // Left and top belong to the box, right and bottom don't, so a click at y = 90 hits row 1
        // and not row 0 as well.
        if (x < left || x >= right || y < top || y >= bottom) continue;
        timelineTookClick = 1;
        // Editing is switched off on the old element before the selection changes, so only the
        // newly chosen one is edited. Clicking the selected row again just ends the selection.
        if (selected) selected->points.editing = 0;
        if (selected == rows[i]) {
            selected = nullptr;
        } else {
            selected = rows[i];
            selected->points.editing = 1;
        }
        return;
    }
}

// Rewinds the cutscene events of the given list, nested ones included, so a list other than the
// manager's own can be passed; events without the cutscene bit keep their position.
void BehaviourManager::ResetTimelines(const std::vector<BehaviourEvent*>& list) {
    ForEachEventDeep(list, [](BehaviourEvent& event) {
        if (event.cutScene & 1) event.cutscenePosition = 0;
    });
}

void BehaviourManager::DrawTimelines() {
    if (!location) return;
    const std::vector<BehaviourElement*> rows = TimelineRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool running = std::find(runningCutscenes.begin(), runningCutscenes.end(), rows[i]) != runningCutscenes.end();
        float left, top, right, bottom;
        // Only the top-left corner is needed for drawing, so the width is passed as 0.
        TimelineRowRect(static_cast<int32_t>(i), 0.0f, &left, &top, &right, &bottom);
        DrawText(left, top, kTimelineScale, running ? kRunningTimelineColour : kTimelineColour,
                 TimelineRowText(*rows[i]).c_str());
    }
}
