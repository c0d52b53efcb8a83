// Object groups: framing a selection, members that join and leave keeping their place in the world,
// the group's removal and copies, and who destroys an emptied group.

#include <cmath>

#include "container_fixture.h"

namespace container_test {
namespace {

// A single object is framed differently from several: the group takes over its position and angles
// as they are, without snapping, and the object's own values become zero. The world place is then
// the group's (40, 5, -30) plus the member's (0, 0, 0).
TEST_F(ContainerTest, OneObjectMakesAGroupAtItsWorldPlaceAndAngles) {
    Piece* only = Add({40, 5, -30});
    only->SetAngles({0, 0.5f, 0});
    auto* group = new Group;
    objects().Register(group);
    group->BuildFromObjects({only}, nullptr);

    EXPECT_POINT_NEAR(group->position, (Vec3{40, 5, -30}), 1e-4f);
    EXPECT_FLOAT_EQ(group->angles.y, 0.5f);
    EXPECT_POINT_NEAR(only->position, (Vec3{0, 0, 0}), 1e-4f);
    EXPECT_FLOAT_EQ(only->angles.y, 0.0f);
    EXPECT_POINT_NEAR(WorldPosition(only), (Vec3{40, 5, -30}), 1e-4f);
    EXPECT_EQ(only->GetContainer(), group);
}

TEST_F(ContainerTest, SeveralObjectsAreCentredOnTheGroundUnderTheirBoxSnappedToTheGrid) {
    // Boxes span x 5 .. 55 and z -25 .. -1: the middle (30, -13) snaps to the vertex (25, -25).
    Piece* a = Add({10, 3, -20});
    Piece* b = Add({50, 7, -6});
    a->SetAngles({0, 0.3f, 0});
    auto* group = new Group;
    objects().Register(group);
    // A scale other than 1 is set beforehand to show that framing resets it.
    group->scale = {2, 2, 2};
    // The objects go in against the order of their ids, so the sorted links checked below cannot
    // come out right by chance.
    group->BuildFromObjects({b, a}, nullptr);

    // The height is read at the unsnapped middle (30, -13), although x and z are those of the
    // vertex.
    EXPECT_POINT_NEAR(group->position, (Vec3{25, location.GroundHeightAt(30, -13), -25}), 1e-4f);
    EXPECT_POINT_NEAR(group->scale, (Vec3{1, 1, 1}), 0);
    EXPECT_POINT_NEAR(group->angles, (Vec3{0, 0, 0}), 0);
    EXPECT_POINT_NEAR(WorldPosition(a), (Vec3{10, 3, -20}), 1e-4f);
    EXPECT_POINT_NEAR(WorldPosition(b), (Vec3{50, 7, -6}), 1e-4f);
    EXPECT_FLOAT_EQ(a->angles.y, 0.3f) << "members keep their own angles";
    ASSERT_EQ(group->links.size(), 2u);
    EXPECT_EQ(group->links[0]->member, a) << "links sorted by runtime id";
    EXPECT_EQ(group->links[1]->member, b);
    // The group's box holds the members' box relative to its position.
    EXPECT_FLOAT_EQ(group->boxMin.x, 5 - 25.0f);
    // With the group at (25, -25) the checked edges are 5 - 25 = -20 and -1 + 25 = 24.
    EXPECT_FLOAT_EQ(group->boxMax.z, -1 + 25.0f);
}

// The member stands 10 along +x from the centre at 100, and a quarter turn moves that offset to
// -z, giving (100, 0, -10). On leaving, its relative values are replaced by world ones, so its
// angle becomes 0.25 plus the quarter turn.
TEST_F(ContainerTest, TurningAGroupTurnsItsMembersAndAMemberLeavesWhereItStands) {
    Piece* m = Add({110, 0, 0});
    m->SetAngles({0, 0.25f, 0});
    auto* group = new Group;
    objects().Register(group);
    group->BuildFromObjects({m, Add({90, 0, 0})}, nullptr);
    EXPECT_POINT_NEAR(group->position, (Vec3{100, 0, 0}), 1e-4f);

    group->SetAngleY(static_cast<float>(M_PI) / 2);  // +x turns to -z
    const Vec3 turned = WorldPosition(m);
    EXPECT_POINT_NEAR(turned, (Vec3{100, 0, -10}), 1e-3f);
    // The turned z of -10, less the 5 by which a piece's box reaches out on each side.
    EXPECT_NEAR(m->boxMin.z, -15, 1e-3f) << "the member's box follows";

    ASSERT_TRUE(group->RemoveMember(m->groupLink));
    EXPECT_EQ(m->groupLink, nullptr);
    EXPECT_POINT_NEAR(m->position, turned, 1e-3f);
    EXPECT_NEAR(m->angles.y, 0.25f + static_cast<float>(M_PI) / 2, 1e-5f);
    EXPECT_FALSE(group->RemoveMember(m->groupLink));

    // At the origin without shift a leaving member keeps its relative position and shift.
    auto* still = new Group;
    objects().Register(still);
    Piece* p = Add({0, 0, 0});
    still->AddMember(p);
    // Written straight in as a relative position. The half turn shows it at x -7, z -3 in the
    // world, so the unchanged 7 and 3 prove that leaving did not convert it.
    p->position = {7, 1, 3};
    p->shiftY = 2;
    still->SetAngleY(static_cast<float>(M_PI));
    ASSERT_TRUE(still->RemoveMember(p->groupLink));
    EXPECT_POINT_NEAR(p->position, (Vec3{7, 1, 3}), 0);
    EXPECT_FLOAT_EQ(p->shiftY, 2);
}

TEST_F(ContainerTest, AddingAMemberKeepsItsPlaceUnderATurnedGroup) {
    auto* group = new Group;
    objects().Register(group);
    group->BuildFromObjects({Add({-50, 0, 50})}, nullptr);
    group->SetAngleY(static_cast<float>(M_PI) / 2);
    Piece* joining = Add({-50, 0, 30});  // 20 units towards -z of the group
    ASSERT_TRUE(group->AddMember(joining));
    EXPECT_FALSE(group->AddMember(joining)) << "already a member";
    EXPECT_POINT_NEAR(WorldPosition(joining), (Vec3{-50, 0, 30}), 1e-3f);
    // The piece has angle 0 in the world, so under a quarter turn it has to store minus a quarter
    // turn.
    EXPECT_NEAR(joining->angles.y, -static_cast<float>(M_PI) / 2, 1e-5f);
    EXPECT_EQ(group->MemberCount(), 2);
}

TEST_F(ContainerTest, AGroupLeftWithoutMembersAsksForItsOwnDestruction) {
    bool destroyed = false;
    auto* first = new Group(&destroyed);
    objects().Register(first);
    Piece* m = Add({0, 0, 0});
    first->BuildFromObjects({m}, nullptr);
    auto* second = new Group;
    objects().Register(second);
    second->BuildFromObjects({Add({50, 0, 0})}, nullptr);

    // AddMember refuses a piece that is already in the same group, but accepts one from another
    // group, which loses it. Here that empties the first group.
    ASSERT_TRUE(second->AddMember(m));
    EXPECT_EQ(m->GetContainer(), second);
    EXPECT_EQ(first->state, 3) << "switched off with destroy";
    EXPECT_FALSE(destroyed) << "removed at the next frame step";
    objects().Update();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(objects().FindById(m->id), m);
}

TEST_F(ContainerTest, AnEmptiedGroupNobodyRegisteredIsDestroyedOnlyWhenNobodyHoldsIt) {
    // The editor keeps its copy of a group outside the manager and destroys it itself.
    for (bool held : {true, false}) {
        bool destroyed = false;
        auto* copy = new Group(&destroyed);
        copy->SetLocation(&location);
        copy->heldByOwner = held ? 1 : 0;
        copy->BuildFromObjects({Add({0, 0, 0})}, nullptr);
        // Fetched now, because the copy may be destroyed inside the AddMember call below. An
        // unregistered group does not wait for a frame step: it goes at once unless heldByOwner is
        // set.
        LevelObject* member = copy->links[0]->member;
        auto* other = new Group;
        objects().Register(other);
        other->BuildFromObjects({Add({50, 0, 0})}, nullptr);
        ASSERT_TRUE(other->AddMember(member));
        EXPECT_EQ(destroyed, !held);
        if (held) {
            EXPECT_EQ(copy->MemberCount(), 0) << "still there for its owner";
            delete copy;
        }
    }
}

// The links are gone as soon as SetOff returns. The objects themselves go in the next Update,
// which leaves the manager's list empty, the group included.
TEST_F(ContainerTest, SwitchingAGroupOffSwitchesItsMembersOffAndDestroysThemApart) {
    bool destroyed[2] = {false, false};
    auto* group = new Group;
    objects().Register(group);
    Piece* a = Add({0, 0, 0});
    Piece* b = Add({30, 0, 0});
    a->destroyed = &destroyed[0];
    b->destroyed = &destroyed[1];
    group->BuildFromObjects({a, b}, nullptr);

    EXPECT_TRUE(group->SetOff(true));
    EXPECT_EQ(group->MemberCount(), 0);
    EXPECT_EQ(a->groupLink, nullptr);
    EXPECT_EQ(b->state, 3);
    objects().Update();
    EXPECT_TRUE(destroyed[0] && destroyed[1]);
    EXPECT_EQ(objects().objects.count, 0);

    // This group lives on the stack, so nothing may delete it; as it is unregistered, SetOff
    // leaves it alone.
    Group loose;
    EXPECT_FALSE(loose.SetOff(true)) << "not registered: nothing is done";
}

TEST_F(ContainerTest, AClonedGroupHoldsClonesOfItsMembersWithTheirTags) {
    auto* group = new Group;
    objects().Register(group);
    Piece* a = Add({10, 0, 10}, 5);
    Piece* b = Add({40, 0, 10}, 6);
    // The tag is set on the piece before framing; the test then looks for it in the copy's link
    // and on the member that GetMembers returns.
    b->memberTag = 1;
    group->BuildFromObjects({a, b}, nullptr);
    group->obstructFlag = 1;
    group->obstructHigh = 250;

    std::unique_ptr<ObjectGroup> copy(static_cast<ObjectGroup*>(group->Clone()));
    ASSERT_EQ(copy->MemberCount(), 2);
    EXPECT_EQ(copy->obstructHigh, 250);
    auto* second = static_cast<Piece*>(copy->links[1]->member);
    EXPECT_NE(second, b);
    EXPECT_EQ(second->value, 6);
    EXPECT_EQ(copy->links[1]->memberTag, 1);
    EXPECT_EQ(second->GetContainer(), copy.get());
    EXPECT_POINT_NEAR(WorldPosition(second), WorldPosition(b), 1e-4f);
    LevelObjectVector members;
    ASSERT_TRUE(copy->GetMembers(members));
    EXPECT_EQ(members[1]->memberTag, 1);
    // Unregistered members: the copy takes them down with it.
    for (LevelObject* member : members) delete member;
}

TEST_F(ContainerTest, DroppedMembersStandOnTheTerrainAndAreFramedAgain) {
    // The slope has to be laid before the group is built, as the frame takes its height from the
    // ground. A height of 100 + x / 2 gives 110 at x 20 and 85 at x -30.
    for (TerrainVertex* v : location.vertexBlocks) v->position.y = 100 + v->position.x / 2;  // a slope up along x
    auto* group = new Group;
    objects().Register(group);
    Piece* a = Add({20, 40, 20});
    Piece* b = Add({-30, 60, 0});
    group->BuildFromObjects({a, b}, nullptr);
    const Vec3 before = group->position;
    group->DropMembersToGround(false);

    EXPECT_POINT_NEAR(group->position, before, 0);  // kept where it was
    EXPECT_POINT_NEAR(WorldPosition(a), (Vec3{20, 110, 20}), 1e-3f);
    EXPECT_POINT_NEAR(WorldPosition(b), (Vec3{-30, 85, 0}), 1e-3f);
    EXPECT_EQ(a->GetContainer(), group);
    EXPECT_EQ(group->MemberCount(), 2);
}

}  // namespace
}  // namespace container_test
