// Opening a group or building for editing: its members stand alone at the origin, the level below
// shows but cannot be picked, and closing frames whatever is left back into the container where it
// stood, returning the camera; a storey of a loaded building edited by the editor's keys is saved
// with the others.

#include <cmath>

#include "level/container_fixture.h"
#include "support/data_folder.h"
#include "world/editor_fixture.h"

namespace container_test {
namespace {

class OpenContainerTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        location.camera.target = {120, 30, -40};
        location.camera.direction = {0, -1, 1};
    }
    bool Isolated(LevelObject* o) {
        return objects().isolation && objects().isolation->Contains(o);
    }
};

TEST_F(OpenContainerTest, AGroupsMembersAreEditedLooseAtTheOriginAndGoBackWhereTheyStood) {
    auto* group = new Group;
    objects().Register(group);
    Piece* a = Add({110, 0, -50});
    Piece* b = Add({90, 0, -50});
    Piece* outsider = Add({-100, 0, -100});
    group->BuildFromObjects({a, b}, nullptr);
    group->SetAngleY(static_cast<float>(M_PI) / 2);
    group->SetShiftY(4);
    const Vec3 where = group->position;
    const Vec3 aWorld = WorldPosition(a);

    location.OpenContainer(group);
    EXPECT_EQ(location.openContainer, group);
    EXPECT_EQ(location.containerCopy, nullptr) << "a group has no second list";
    EXPECT_EQ(a->groupLink, nullptr) << "edited as loose objects";
    EXPECT_POINT_NEAR(a->position, (Vec3{10, 0, 0}), 1e-4f);
    EXPECT_TRUE(Isolated(a) && Isolated(b));
    EXPECT_FALSE(Isolated(outsider));
    EXPECT_POINT_NEAR(group->position, where, 0);
    EXPECT_FLOAT_EQ(group->angles.y, static_cast<float>(M_PI) / 2);
    EXPECT_FLOAT_EQ(group->shiftY, 4);
    EXPECT_POINT_NEAR(location.camera.target, (Vec3{0, 0, 0}), 0);

    // A clone made while editing joins; a deleted member stays out.
    Piece* added = Add({0, 0, 20});
    EXPECT_TRUE(Isolated(added));
    b->SetOff(true);
    location.CloseContainer();
    objects().Update();

    EXPECT_EQ(location.openContainer, nullptr);
    EXPECT_EQ(objects().isolation, nullptr);
    EXPECT_EQ(group->MemberCount(), 2);
    EXPECT_EQ(a->GetContainer(), group);
    EXPECT_EQ(added->GetContainer(), group);
    EXPECT_POINT_NEAR(group->position, where, 0);
    EXPECT_FLOAT_EQ(group->shiftY, 4);
    EXPECT_POINT_NEAR(WorldPosition(a), aWorld, 1e-3f);
    // The new piece stood 20 along +z of the origin: under the turned group that is +x of it.
    EXPECT_POINT_NEAR(WorldPosition(added), (Vec3{where.x + 20, where.y + 4, where.z}), 1e-3f);
    EXPECT_POINT_NEAR(location.camera.target, (Vec3{120, 30, -40}), 1e-4f);
    EXPECT_NEAR(location.camera.direction.y, -location.camera.direction.z, 1e-4f);

    location.CloseContainer();  // nothing open: nothing happens
    EXPECT_EQ(group->MemberCount(), 2);
}

TEST_F(OpenContainerTest, AContainerLeftEmptyIsSwitchedOff) {
    bool destroyed = false;
    auto* group = new Group(&destroyed);
    objects().Register(group);
    Piece* only = Add({50, 0, 50});
    group->BuildFromObjects({only}, nullptr);

    location.OpenContainer(group);
    only->SetOff(true);
    objects().Update();
    location.CloseContainer();
    EXPECT_EQ(group->state, 3);
    objects().Update();
    EXPECT_TRUE(destroyed);
}

TEST_F(OpenContainerTest, TheLevelBelowShowsUnpickableAtItsPlaceAndReturnsToItsLevel) {
    // Two storeys of one wall piece each, the upper one being edited.
    auto* building = new Building;
    building->scale = {1, 1, 1};
    objects().Register(building);
    Piece* pieces[2];
    for (int i = 0; i < 2; ++i) {
        auto* level = new BuildingLevel(building);
        building->levels.push_back(level);
        pieces[i] = Add({10.0f * i, 0, 0}, i + 1);
        pieces[i]->buildPartBits = 1;
        auto* link = new GroupMemberLink;
        link->Bind(pieces[i], building, level);
        level->links.push_back(link);
        level->boxMin = {-5, 0, -5};
        level->boxMax = {15, 10, 5};
    }
    Piece* ground = pieces[0];
    Piece* upper = pieces[1];
    building->RenumberLevels();
    building->ComputeLevelHeights();
    building->SetCurrentLevel(building->levels[1]);
    building->SetPosition({60, 5, 80});
    building->OnTransformChanged();
    const float storey = building->levels[1]->shiftY;
    ASSERT_GT(storey, 0);
    const Vec3 groundWorld = WorldPosition(ground), upperWorld = WorldPosition(upper);

    location.OpenContainer(building);
    ASSERT_NE(location.containerCopy, nullptr);
    EXPECT_EQ(ground->GetContainer(), location.containerCopy);
    ASSERT_NE(objects().pickExclusion, nullptr);
    EXPECT_TRUE(objects().pickExclusion->Contains(ground));
    EXPECT_TRUE(Isolated(upper));
    EXPECT_EQ(upper->groupLink, nullptr);
    // The edited level's floor is at the origin, the level below one storey down.
    EXPECT_NEAR(WorldPosition(upper).y, 0, 1e-3f);
    EXPECT_NEAR(WorldPosition(ground).y, -storey, 1e-3f);

    location.CloseContainer();
    EXPECT_EQ(location.containerCopy, nullptr);
    EXPECT_EQ(objects().pickExclusion, nullptr);
    EXPECT_EQ(building->MemberCount(), 2);
    EXPECT_EQ(ground->GetContainer(), building);
    EXPECT_EQ(upper->GetContainer(), building);
    EXPECT_POINT_NEAR(WorldPosition(ground), groundWorld, 1e-3f);
    EXPECT_POINT_NEAR(WorldPosition(upper), upperWorld, 1e-3f);
}

// A wall piece (as its model's definition makes it) that the editor's pick ray finds when it passes
// within 8 units of the piece's place.
class PickablePiece : public Piece {
public:
    PickablePiece() { buildPartBits = 1; }
    int RayPick(Vec3& hit, const Vec3& start, const Vec3& end, float* squaredDistance, bool, int) override {
        Vec3 at;
        GetWorldPosition(at);
        const Vec3 ray{end.x - start.x, end.y - start.y, end.z - start.z};
        const Vec3 to{at.x - start.x, at.y - start.y, at.z - start.z};
        const float length = ray.x * ray.x + ray.y * ray.y + ray.z * ray.z;
        const float t = length > 0 ? std::clamp((to.x * ray.x + to.y * ray.y + to.z * ray.z) / length, 0.0f, 1.0f) : 0;
        const Vec3 off{to.x - ray.x * t, to.y - ray.y * t, to.z - ray.z * t};
        if (off.x * off.x + off.y * off.y + off.z * off.z > 64.0f) return 0;
        hit = at;
        if (squaredDistance) *squaredDistance = 0.0f;
        return 1;
    }
};

class LoadedBuildingTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        SetLevelObjectMaker("DEV_LIGHT", [] { return static_cast<LevelObject*>(new PickablePiece); });
        editor_test::EditorScene::ResetShared();
        developerMode = 1;
    }
    void TearDown() override {
        editor_test::EditorScene::ResetShared();
        developerMode = 0;
        ContainerTest::TearDown();
    }
    static Building* TheBuilding(Location& in) {
        for (LevelObject* object : in.levelObjects->objects)
            if (object->kindMask & 0x800) return static_cast<Building*>(object);
        return nullptr;
    }
    // One editor frame with the keys held, as the window delivers them.
    static void Frame(Location& in, std::initializer_list<int> keys) {
        for (int key : keys) editor_test::Key(key, true);
        mouse.Update();
        keyboard.Update();
        in.UpdateEditor();
        for (int key : keys) editor_test::Key(key, false);
    }

    DataFolder data;
};

// A house of two storeys, one wall piece each (the lower at x -60, the upper at x 60), is saved and
// loaded. In the editor Ctrl + e over the lower piece opens the lower storey and Enter closes it: the
// saved location, loaded again, still has both storeys with their pieces where they stood.
TEST_F(LoadedBuildingTest, EditingTheLowerStoreyOfALoadedHouseKeepsTheUpperOne) {
    auto* house = new Building;
    house->scale = {1, 1, 1};
    objects().Register(house);
    for (int i = 0; i < 2; ++i) {
        auto* level = new BuildingLevel(house);
        house->levels.push_back(level);
        Piece* piece = Add({i == 0 ? -60.0f : 60.0f, 0, 0}, i + 1);
        piece->buildPartBits = 1;  // a wall piece
        auto* link = new GroupMemberLink;
        link->Bind(piece, house, level);
        level->links.push_back(link);
        level->boxMin = {-65, 0, -5};
        level->boxMax = {65, 10, 5};
    }
    house->RenumberLevels();
    house->ComputeLevelHeights();
    house->OnTransformChanged();
    ASSERT_TRUE(location.Write("data\\b\\house.trn", false));

    Location loaded;
    ASSERT_TRUE(loaded.Load("data\\b\\house.trn", nullptr, 0, 0));
    Building* read = TheBuilding(loaded);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->levels.size(), 2u);
    // The editor's view: the pick ray falls straight down through the lower piece.
    loaded.SetEditMode(true);
    loaded.camera.eye = {-60, 300, 0};
    loaded.cursorFarPoint = {-60, -100000, 0};
    for (LevelObject* object : loaded.levelObjects->objects) loaded.levelObjects->passLists[0].Append(object);
    Frame(loaded, {KeyCtrl, 'e'});
    ASSERT_EQ(loaded.openContainer, read) << "Ctrl + e over the piece opened no storey";
    EXPECT_EQ(read->currentLevel, read->levels[0]);
    EXPECT_EQ(read->levels[1]->links.size(), 1u) << "the upper storey keeps its piece while the lower is edited";
    Frame(loaded, {KeyEnter});
    ASSERT_EQ(loaded.openContainer, nullptr);
    ASSERT_TRUE(loaded.Write("data\\b\\house.trn", false));

    Location again;
    ASSERT_TRUE(again.Load("data\\b\\house.trn", nullptr, 0, 0));
    Building* saved = TheBuilding(again);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->levels.size(), 2u) << "a storey was lost";
    const Vec3 places[2] = {{-60, 0, 0}, {60, 10, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(saved->levels[static_cast<size_t>(i)]->links.size(), 1u);
        auto* piece = dynamic_cast<Piece*>(saved->levels[static_cast<size_t>(i)]->links[0]->member);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->value, i + 1);
        EXPECT_POINT_NEAR(WorldPosition(piece), places[i], 1e-3f);
    }
    EXPECT_EQ(loaded.levelObjects->objects.count, again.levelObjects->objects.count) << "no loose piece either";
    again.levelObjects->DestroyAll();
    loaded.levelObjects->DestroyAll();
}

}  // namespace
}  // namespace container_test
