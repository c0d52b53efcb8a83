// The editing run of the designer's session: the terrain raised and flattened, a texture painted,
// an object moved, cloned and the clone deleted, an event given a point on the behaviour timeline,
// a camera path keyed and flown from the console, and the location saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "gl/designer_session.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace designer_session {

namespace fs = std::filesystem;

namespace {

using Picture = InputDriver::Picture;

// Where the designer works: open ground below the middle of the view.
const Vec3 kRaisePlace{-200.0f, 10.0f, -330.0f};
// The small tree by the road (its id in the location file), and the open ground it is carried to.
constexpr int kTreeFileId = 37;
const Vec3 kTreeGoal{-250.0f, 10.0f, -250.0f};
// The lake shore's cutscene event, and the ground its new point goes on.
constexpr int kShoreEventId = 100002;
const Vec3 kPointPlace{-165.0f, 43.0f, -315.0f};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

float Distance(const Vec3& a, const Vec3& b) { return std::sqrt(SquaredDistance(a, b)); }

// The pixels of the box round (x, y) that are white in the second picture and were not in the first.
int NewWhite(const Picture& before, const Picture& after, int x, int y, int half) {
    const auto white = [](uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200; };
    int count = 0;
    for (int py = std::max(0, y - half); py < std::min(after.height, y + half); ++py)
        for (int px = std::max(0, x - half); px < std::min(after.width, x + half); ++px) {
            const size_t i = static_cast<size_t>(py * after.width + px);
            count += white(after.rgb[i]) && i < before.rgb.size() && !white(before.rgb[i]);
        }
    return count;
}

std::pair<int, int> OnScreen(InputDriver& d, const Vec3& world) {
    const auto point = d.ScreenPointOf(world);
    EXPECT_TRUE(point.has_value()) << "(" << world.x << ", " << world.y << ", " << world.z << ") is not in view";
    return point.value_or(std::make_pair(0, 0));
}

}  // namespace

// 1. Alt+D and the left button held on the ground raise it under the brush, three steps wide after
// "=" three times; Alt+W and the button held (with Ctrl, faster) flatten the brush's disc to the
// height under the cursor.
void RaiseAndFlatten(InputDriver& d, Changes& changes) {
    Location* here = Here();
    const auto [x, y] = OnScreen(d, kRaisePlace);
    d.MoveTo(x, y, 2);
    TerrainVertex* centre = here->cursorVertex;
    ASSERT_NE(centre, nullptr) << "the cursor does not point at the terrain";
    const float start = centre->baseHeight;
    const Picture before = Shot(d, "01_ground");

    WithAlt(d, "D");
    ASSERT_EQ(here->editorTool, 1) << "Alt+D did not choose the raise tool";
    for (int i = 0; i < 3; ++i) d.Strike("=", 0);
    d.Press(1);
    d.Frames(30);
    d.Release(1);
    EXPECT_GT(centre->baseHeight, start + 20.0f) << "holding the button did not raise the ground";
    const Picture raised = Shot(d, "01_raised");
    EXPECT_GT(Difference(before, raised, x, y, 30), 8.0) << "the raised ground looks as before";

    WithAlt(d, "W");
    ASSERT_EQ(here->editorTool, 2) << "Alt+W did not choose the flatten tool";
    d.KeyDown("Left Ctrl");
    d.Press(1);
    d.Frames(20);
    d.Release(1);
    d.KeyUp("Left Ctrl");
    d.Frames(1);
    const TerrainVertex* flat = here->cursorVertex;
    ASSERT_NE(flat, nullptr);
    int level = 0;
    for (int dz = -2; dz <= 2; ++dz)
        for (int dx = -2; dx <= 2; ++dx)
            level += std::fabs(here->VertexAt(flat->column + dx, flat->row + dz)->baseHeight - flat->baseHeight) < 0.01f;
    EXPECT_EQ(level, 25) << "the brush's disc is not level with the vertex under the cursor";
    const Picture flattened = Shot(d, "01_flattened");
    EXPECT_GT(Difference(raised, flattened, x, y, 30), 4.0) << "the flattened ground looks as before";

    changes.column = flat->column;
    changes.row = flat->row;
    for (int dz = 0; dz < Changes::kSpan; ++dz)
        for (int dx = 0; dx < Changes::kSpan; ++dx)
            changes.heights[dz][dx] =
                here->VertexAt(flat->column + dx - Changes::kSpan / 2, flat->row + dz - Changes::kSpan / 2)->baseHeight;
    changes.raisedX = x;
    changes.raisedY = y;
}

// 2. Alt+T, the digit 2 (the rock sample) and a click paint the grass there grey.
void PaintATexture(InputDriver& d, Changes& changes) {
    Location* here = Here();
    const Picture before = Shot(d, "02_grass");
    WithAlt(d, "T");
    ASSERT_EQ(here->editorTool, 4) << "Alt+T did not choose the texture tool";
    d.Strike("2", 0);
    d.ClickAt(changes.raisedX, changes.raisedY, 1, 2);
    const TerrainCornerVertex* corner = here->cursorCornerVertex;
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->paintedType, 2) << "the click did not paint the sample";
    const Picture painted = Shot(d, "02_painted");
    EXPECT_LT(Greenness(painted, changes.raisedX, changes.raisedY, 15),
              Greenness(before, changes.raisedX, changes.raisedY, 15) - 10.0)
        << "the painted ground is as green as before";
    changes.cornerColumn = corner->column;
    changes.cornerRow = corner->row;
    changes.paintedSample = 2;
}

// 3. Alt alone leaves the tools for the objects. With Ctrl held the tree under the cursor is taken
// with a click; it follows the cursor; a click sets it down and takes up a copy, which a right
// click deletes.
void MoveCloneAndDelete(InputDriver& d, Changes& changes) {
    Location* here = Here();
    WithAlt(d, nullptr);
    ASSERT_EQ(here->editorTool, 0) << "Alt alone did not leave the tool";
    LevelObject* tree = here->levelObjects->FindByFileId(kTreeFileId, 0);
    ASSERT_NE(tree, nullptr) << "the demo has no object " << kTreeFileId;
    Vec3 from;
    tree->GetPosition(from);
    const int objects = here->levelObjects->objects.count;
    const auto [treeX, treeY] = OnScreen(d, Vec3{from.x, from.y + 15.0f, from.z});
    const auto [goalX, goalY] = OnScreen(d, kTreeGoal);
    d.MoveTo(kAsideX, kAsideY);
    const Picture before = Shot(d, "03_tree");

    d.KeyDown("Left Ctrl");
    d.MoveTo(treeX, treeY, 2);
    EXPECT_EQ(here->hoveredObject, tree->id) << "Ctrl over the tree does not point it out";
    d.Press(1);
    d.Release(1);
    d.KeyUp("Left Ctrl");
    d.Frames(1);
    ASSERT_EQ(here->EditorSelection(), tree) << "Ctrl and a click did not take the tree";
    for (int i = 1; i <= 4; ++i) d.MoveTo(treeX + (goalX - treeX) * i / 4, treeY + (goalY - treeY) * i / 4, 1);
    Vec3 carried;
    tree->GetPosition(carried);
    EXPECT_LT(Distance(carried, here->cursorGroundPoint), 1.0f) << "the tree does not follow the cursor";
    EXPECT_GT(Distance(carried, from), 100.0f) << "the tree did not move";

    d.Press(1);
    d.Release(1);
    GameObject* copy = here->EditorSelection();
    ASSERT_NE(copy, nullptr) << "the click did not take up a copy";
    ASSERT_NE(copy, tree);
    d.MoveTo(goalX + 60, goalY, 2);
    Vec3 copyAt;
    copy->GetPosition(copyAt);
    EXPECT_GT(Distance(copyAt, carried), 20.0f) << "the copy does not follow the cursor";
    d.Press(3);
    d.Release(3);
    d.Frames(2);
    EXPECT_EQ(here->selectedObject, 0) << "the right click did not drop the copy";
    EXPECT_EQ(here->levelObjects->objects.count, objects) << "the copy was not deleted";
    Vec3 placed;
    tree->GetPosition(placed);
    EXPECT_LT(Distance(placed, carried), 0.01f) << "the tree did not stay where it was set down";

    d.MoveTo(kAsideX, kAsideY);
    const Picture after = Shot(d, "03_moved");
    const auto [placedX, placedY] = OnScreen(d, Vec3{placed.x, placed.y + 15.0f, placed.z});
    EXPECT_GT(Difference(before, after, treeX, treeY, 12), 8.0) << "the tree still shows where it stood";
    EXPECT_GT(Difference(before, after, placedX, placedY, 12), 8.0) << "the tree does not show where it was set down";
    changes.movedId = tree->id;
    changes.movedTo = placed;
    changes.movedX = placedX;
    changes.movedY = placedY;
}

// 4. Alt+C shows the events' points and a row for each event; a click on the lake shore's row
// chooses its event, a click on the ground gives it a new point there, and Alt alone puts the point
// down. Alt+C again shows it among the others.
void PlaceAnEventPoint(InputDriver& d, Changes& changes) {
    Location* here = Here();
    ASSERT_NE(here->behaviours, nullptr);
    BehaviourManager& behaviours = *here->behaviours;
    BehaviourEvent* shore = behaviours.FindAnyEvent(kShoreEventId);
    ASSERT_NE(shore, nullptr) << "the demo has no event " << kShoreEventId;
    const size_t points = shore->points.points.size();
    const auto [x, y] = OnScreen(d, kPointPlace);

    WithAlt(d, "C");
    ASSERT_EQ(here->editorTool, 32) << "Alt+C did not choose the timelines";
    d.MoveTo(kAsideX, kAsideY);
    const Picture before = Shot(d, "04_points");
    const std::vector<BehaviourElement*> rows = behaviours.TimelineRows();
    const auto row = std::find(rows.begin(), rows.end(), shore);
    ASSERT_NE(row, rows.end()) << "the lake shore has no row";
    float left, top, right, bottom;
    BehaviourManager::TimelineRowRect(static_cast<int32_t>(row - rows.begin()), 40.0f, &left, &top, &right, &bottom);
    d.ClickAt(static_cast<int>(left) + 10, static_cast<int>((top + bottom) / 2), 1, 2);
    ASSERT_EQ(behaviours.selected, shore) << "a click on the row did not choose the lake shore";
    d.ClickAt(x, y, 1, 2);
    ASSERT_EQ(shore->points.points.size(), points + 1) << "a click on the ground gave the event no point";
    WithAlt(d, nullptr);
    EXPECT_EQ(behaviours.selected, nullptr) << "Alt did not put the event down";
    const EventPoint& added = shore->points.points.back();
    EXPECT_LT(std::hypot(added.base.x - kPointPlace.x, added.base.z - kPointPlace.z), 30.0f)
        << "the point is not where the click was";

    WithAlt(d, "C");
    d.MoveTo(kAsideX, kAsideY);
    const Picture after = Shot(d, "04_point");
    const auto [pointX, pointY] = OnScreen(d, added.position);
    EXPECT_GE(NewWhite(before, after, pointX, pointY, 10), 5) << "the new point's white marker does not show";
    WithAlt(d, nullptr);
    changes.eventId = kShoreEventId;
    changes.pointId = added.id;
    changes.pointAt = added.base;
}

// 5. From the console: six keys of a camera path at a height of 150, a task that flies the camera
// along it, and the path stopped, the view given back and the keys saved.
void FlyACameraPath(InputDriver& d, Changes& changes) {
    Location* here = Here();
    for (int i = 0; i < Changes::kKeys; ++i)
        changes.keys[i] = {-200.0f + 60.0f * i, 150.0f, -450.0f + 50.0f * i};
    ConsoleLine(d, "CamPathInit() for i = 0, 5 do CamPathAddPoint({x = -200 + i * 60, y = 150, z = -450 + i * 50}, "
                   "{x = 0, y = 1, z = 0}) end CamPathCompile()");
    const Vec3 home = here->camera.Eye();
    ConsoleLine(d, "home, look = CameraPosDir() function Fly() while CamPathGetPos(currentTime) do "
                   "CameraPosDir(CamPathGetPos(currentTime), {x = 0.6, y = -0.8, z = 0}) NextTask() end end "
                   "CamPathStart(currentTime) CreateTask(\"Fly\")");
    d.Frames(2);
    const Vec3 first = here->camera.Eye();
    const Picture flying = Shot(d, "05_flying");
    d.Frames(15);
    const Vec3 later = here->camera.Eye();
    const Picture flown = Shot(d, "05_flown");
    for (const Vec3& eye : {first, later}) {
        EXPECT_NEAR(eye.y, 150.0f, 0.5f) << "the camera is not on the path";
        // The path loops, so it swings a little beyond its first and last keys.
        EXPECT_TRUE(eye.x > -240.0f && eye.x < 140.0f && eye.z > -490.0f && eye.z < -160.0f)
            << "the camera is off the keys: " << eye.x << ", " << eye.z;
    }
    EXPECT_GT(Distance(first, later), 10.0f) << "the camera does not fly along the path";
    EXPECT_GT(Difference(flying, flown, 320, 200, 100), 4.0) << "the view does not move";

    ConsoleLine(d, "CamPathStop() CameraPosDir(home, look) CamPathSave(\"data\\\\levels\\\\demo\\\\valley.cam\")");
    d.Frames(2);
    EXPECT_LT(Distance(here->camera.Eye(), home), 0.5f) << "the view did not come back";
    std::string file;
    ASSERT_TRUE(ResolvePath("data\\levels\\demo\\valley.cam", file));
    EXPECT_TRUE(fs::exists(file)) << "CamPathSave wrote no file";
}

// 7. TerrainSave from the console writes the location's files over the copy's.
void SaveTheLocation(InputDriver& d, Changes&) {
    d.MoveTo(kAsideX, kAsideY);
    Shot(d, "07_saved");
    std::string trn;
    ASSERT_TRUE(ResolvePath("data\\levels\\demo\\demo.trn", trn));
    const std::string before = ReadFile(trn);
    ConsoleLine(d, "TerrainSave(\"data\\\\levels\\\\demo\\\\demo.trn\")");
    EXPECT_NE(ReadFile(trn), before) << "TerrainSave did not write the location";
}

}  // namespace designer_session
