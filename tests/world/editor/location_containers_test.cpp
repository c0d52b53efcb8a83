// Opening a group or building for editing: its members stand alone at the origin, the level below
// shows but cannot be picked, and closing frames whatever is left back into the container where it
// stood, returning the camera.

#include <cmath>

#include "level/container_fixture.h"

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

}  // namespace
}  // namespace container_test
