// The editor's drag selection: the 15-unit rule, footprints compared in x and z only, and the
// group made from what was picked.

#include <algorithm>
#include <memory>
#include <vector>

#include "container_fixture.h"
#include "level/selection_box.h"

namespace container_test {
namespace {

class SelectionBoxTest : public ContainerTest {
protected:
    SelectionBoxTest() { box.owner = &location; }
    SelectionBox box;
};

TEST_F(SelectionBoxTest, ShortDragsPickNothingUntilTheBoxIsBuilt) {
    Add({0, 0, 0});
    box.BeginStatic({-6, 0, -6});
    box.SetEnd({4, 0, 4});  // 14.1 units: a click, not a drag
    EXPECT_EQ(box.built, 0);
    EXPECT_EQ(box.Count(), 0);
    box.SetEnd({10, 0, 10});
    EXPECT_EQ(box.built, 1);
    EXPECT_EQ(box.Count(), 1);
    box.SetEnd({-12, 0, -12});  // back under 15 units, away from the piece: kept up to date
    EXPECT_EQ(box.Count(), 0);
    box.SetEnd({-4, 0, -4});
    EXPECT_EQ(box.Count(), 1);
}

TEST_F(SelectionBoxTest, FootprintsOverlappingTheRectangleCountAtAnyHeight) {
    Piece* ground = Add({20, 0, 20});
    Piece* high = Add({-20, 400, 20});  // far above the drag, still over it
    Add({60, 0, 0});                    // box 55..65: outside in x
    Add({0, 0, -40});                   // box -45..-35: outside in z
    Piece* edge = Add({-35, 0, 0});     // box -40..-30 touches x = -30
    box.BeginStatic({-30, 0, -30});
    box.SetEnd({30, 0, 30});
    ASSERT_EQ(box.Count(), 3);
    std::vector<LevelObject*> picked(box.staticSelection.data, box.staticSelection.data + 3);
    for (LevelObject* o : {static_cast<LevelObject*>(ground), static_cast<LevelObject*>(high),
                           static_cast<LevelObject*>(edge)})
        EXPECT_NE(std::find(picked.begin(), picked.end(), o), picked.end());
}

TEST_F(SelectionBoxTest, MakeGroupTakesTheSelectionAndResetsTheBox) {
    box.BeginStatic({100, 0, 100});
    box.SetEnd({150, 0, 150});
    EXPECT_EQ(box.MakeGroup(), nullptr);
    EXPECT_EQ(box.active, 1) << "an empty selection leaves the drag as it is";

    Piece* a = Add({10, 0, 10});
    Piece* b = Add({30, 0, 20});
    box.BeginStatic({0, 0, 0});
    box.SetEnd({40, 0, 40});
    ObjectGroup* group = box.MakeGroup();
    ASSERT_NE(group, nullptr);
    const std::unique_ptr<ObjectGroup> owned(group);  // the editor registers it; here it only frames
    EXPECT_EQ(group->MemberCount(), 2);
    EXPECT_EQ(a->GetContainer(), group);
    EXPECT_EQ(b->GetContainer(), group);
    EXPECT_EQ(box.active, 0);
    EXPECT_EQ(box.built, 0);
    EXPECT_EQ(box.Count(), 0);
}

TEST_F(SelectionBoxTest, DynamicDragsUseTheirOwnHalfHeightAndNothingMovesWhileIdle) {
    box.SetEnd({50, 0, 50});
    EXPECT_EQ(box.built, 0);
    box.BeginDynamic({0, 3, 0});
    EXPECT_EQ(box.kind, 1);
    EXPECT_EQ(box.halfHeight, 25.0f);
    box.SetEnd({30, 3, 30});
    EXPECT_EQ(box.built, 1);
    EXPECT_EQ(box.Count(), 0);
    box.Reset();
    box.BeginStatic({0, 0, 0});
    EXPECT_EQ(box.halfHeight, 500.0f);
}

}  // namespace
}  // namespace container_test
