// Buildings: levels stacked by their boxes, opening a level with the levels joined to it, members
// kept per level, floor textures on the members' floor meshes, and the text form read back through
// the object list.

#include <cstdio>
#include <cstdlib>

#include "app/textures/texture_manager.h"
#include "app/texture_test_util.h"
#include "container_fixture.h"
#include "models/placed/animated_model.h"
#include "models/placed/placed_model.h"
#include "models/mesh/sub_mesh.h"

namespace container_test {
namespace {

// Adds to the container fixture a builder for whole buildings, a helper that captures their
// written text, and a data folder for textures and lists. Pieces and buildings made through it are
// registered with the location's object manager, so tests hold plain pointers and leave the
// destruction to the teardown.
class BuildingTest : public ContainerTest {
protected:
    void TearDown() override {
        ContainerTest::TearDown();
        objects().DestroyAll();  // the levels give their textures back first
        textureManager.Clear();
    }
    // A registered building with a level per entry, each holding registered pieces at the given
    // places (relative to the level), the building at origin.
    Building* Make(const std::vector<std::vector<Vec3>>& levels, const Vec3& origin = {0, 0, 0},
                   const char* name = nullptr) {
        auto* b = new Building;
        b->scale = {1, 1, 1};
        b->position = origin;
        if (name) b->SetName(name, false);
        objects().Register(b);
        // Values run on from 1 across the levels, so a piece's value tells its place in the whole
        // building: levels of three and two pieces hold 1 to 3 and 4 to 5.
        int value = 1;
        for (const auto& places : levels) {
            auto* level = new BuildingLevel(b);
            b->levels.push_back(level);
            for (const Vec3& p : places) {
                Piece* piece = Add(p, value++);
                auto* link = new GroupMemberLink;
                // From here the piece's position is read relative to its level, although it was
                // registered while standing alone at the same coordinates.
                link->Bind(piece, b, level);
                level->links.push_back(link);
            }
        }
        // Numbers count from 1, so levels[0] is level 1; the joint and open calls in the tests use
        // these numbers, not the vector indices.
        b->RenumberLevels();
        // Position and scale were assigned as plain fields and members were linked afterwards, so
        // the matrix has to be marked stale before the change is announced.
        b->InvalidateMatrix();
        b->OnTransformChanged();
        return b;
    }
    // What the object list writer writes for one object.
    static std::string Entry(LevelObject& o) {
        char* bytes = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&bytes, &size);
        o.WriteText(f, 0);
        // The stream sets the buffer pointer and size reliably only on a flush or close, so the
        // text is copied after this. The buffer comes from malloc and is the caller's to free.
        std::fclose(f);
        std::string text(bytes, size);
        std::free(bytes);
        return text;
    }

    DataFolder data;
};

TEST_F(BuildingTest, LevelsStackByTheHeightOfTheirBoxesAboveTheBuilding) {
    // Each expected shift is the sum of the heights of the levels beneath: 0, then 300, then 300 +
    // 250 = 550. In the third case the part from -50 to 0 is ignored, giving 300 and not 350. The
    // last box of a case affects no shift, as nothing stands on it.
    const struct {
        std::vector<std::pair<float, float>> boxes;  // y range of each level's box
        std::vector<float> shifts;
    } cases[] = {
        {{{0, 300}, {0, 250}, {0, 280}}, {0, 300, 550}},
        {{{0, 300}, {-100, -20}, {0, 200}}, {0, 300, 300}},  // wholly below the building: no height
        {{{-50, 300}, {100, 250}}, {0, 300}},                // only what stands above the building counts
    };
    for (const auto& c : cases) {
        Building b;
        for (const auto& [low, high] : c.boxes) {
            b.levels.push_back(new BuildingLevel(&b));
            b.levels.back()->boxMin.y = low;
            b.levels.back()->boxMax.y = high;
        }
        b.ComputeLevelHeights();
        for (size_t i = 0; i < c.shifts.size(); ++i) EXPECT_FLOAT_EQ(b.levels[i]->shiftY, c.shifts[i]) << i;
    }
}

TEST_F(BuildingTest, OpeningALevelOpensTheLevelsJoinedToIt) {
    Building* hall = Make({{{0, 0, 0}}, {{0, 0, 0}}});
    Building* tower = Make({{{50, 0, 0}}, {{50, 0, 0}}});
    // Joined twice on purpose: the second call must leave a single entry. One call also enters the
    // joint on the tower's side.
    hall->levels[1]->Join(tower->levels[0]);
    hall->levels[1]->Join(tower->levels[0]);
    EXPECT_EQ(hall->levels[1]->joined.size(), 1u) << "no duplicates";
    EXPECT_TRUE(tower->levels[0]->IsJoinedTo(hall, 2));

    // Opening takes a level number, with 0 meaning closed. Level 2 of the hall is joined to level
    // 1 of the tower, so the tower follows with its own number, 1.
    hall->OpenLevel(2);
    EXPECT_EQ(hall->openLevel, 2);
    EXPECT_EQ(tower->openLevel, 1);
    hall->OpenLevel(0);
    EXPECT_EQ(hall->openLevel, 0);
    EXPECT_EQ(tower->openLevel, 0);
    // Opened again first, otherwise both buildings would already be at 0 and the out-of-range call
    // below would prove nothing.
    hall->OpenLevel(2);
    hall->OpenLevel(3);
    EXPECT_EQ(hall->openLevel, 0) << "a number beyond the levels only closes";
    EXPECT_EQ(tower->openLevel, 0);

    tower->levels[0]->ClearJoints();
    EXPECT_TRUE(hall->levels[1]->joined.empty()) << "cleared on both sides";
}

TEST_F(BuildingTest, MembersAreKeptLevelByLevel) {
    Building* b = Make({{{0, 0, 0}, {20, 0, 0}, {40, 0, 0}}, {{0, 0, 0}, {20, 0, 0}}});
    b->levels[1]->shiftY = 300;
    b->SetPosition({10, 0, 10});
    EXPECT_EQ(b->kindMask & 0x801, 0x801u);
    EXPECT_EQ(b->editRotateAxes, 2) << "turned about the vertical axis only";
    EXPECT_EQ(b->MemberCount(), 5);
    LevelObjectVector all;
    ASSERT_TRUE(b->GetAllMembers(all));
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(static_cast<Piece*>(all[0])->value, 1) << "the lower level first";
    // The last member is the second piece of level 2: its local (20, 0, 0) plus the building's
    // (10, 0, 10) plus the level's shift of 300 gives (30, 300, 10).
    EXPECT_POINT_NEAR(WorldPosition(all[4]), (Vec3{30, 300, 10}), 1e-4f);

    LevelObjectVector current;
    // No level has been chosen yet, so this call also settles the current one. With the lowest
    // level current there is nothing beneath it, and the request for lower members fails.
    ASSERT_TRUE(b->GetMembers(current));
    EXPECT_EQ(current.size(), 3u) << "the lowest level becomes current";
    EXPECT_FALSE(b->GetLowerMembers(current));
    // all[3] is the first piece of level 2. Selecting by its link also stores that link as the
    // level's selection key, and the building's level offset then is that level's shift negated.
    EXPECT_EQ(b->SelectLevelOfMember(all[3]->groupLink), b->levels[1]);
    EXPECT_EQ(b->levels[1]->selectionKey, all[3]->groupLink);
    EXPECT_POINT_NEAR(b->GetLevelOffset(), (Vec3{0, -300, 0}), 0);

    bool gone[5] = {};
    // The pieces are deleted by the unregistering, so each reports through a flag in this array
    // instead of being read afterwards.
    for (size_t i = 0; i < all.size(); ++i) static_cast<Piece*>(all[i])->destroyed = &gone[i];
    EXPECT_EQ(objects().Unregister(b, true), 1);
    for (bool g : gone) EXPECT_TRUE(g) << "every level's members go with it";
    EXPECT_EQ(objects().objects.count, 0);
}

TEST_F(BuildingTest, RemovingAMemberMeasuresItsLevelAgain) {
    Building* b = Make({{}, {}});
    b->SetPosition({0, 0, 100});
    Piece* low = Add({0, 0, 100});
    Piece* high = Add({30, 0, 100});
    Piece* other = Add({60, 0, 100});
    Piece* upper = Add({0, 0, 100});
    // These bits make a piece count towards its level's box. The piece left out here is taller
    // than the rest, so a box that wrongly included it would reach 90.
    for (Piece* p : {low, high, upper}) p->buildPartBits = 1;
    high->localMax.y = 30;
    other->localMax.y = 90;  // not a wall: left out of the level's box
    // Building from objects fills the current level, so the level is chosen before each call.
    b->SetCurrentLevel(b->levels[0]);
    b->BuildFromObjects({low, high, other}, nullptr);
    b->SetCurrentLevel(b->levels[1]);
    b->BuildFromObjects({upper}, nullptr);
    EXPECT_EQ(upper->groupLink->frameProvider, b->levels[1]);
    // The tallest counted piece sets the top: 30 from the raised one against the default 10 of the
    // other.
    EXPECT_FLOAT_EQ(b->levels[0]->boxMax.y, 30);
    b->ComputeLevelHeights();
    EXPECT_FLOAT_EQ(b->levels[1]->shiftY, 30);
    EXPECT_NEAR(WorldPosition(upper).y, 30, 1e-4f);

    // With the 30-high piece gone the lower level is only 10 high, so the upper level must come
    // down from 30 to 10 without a separate call to compute the heights.
    ASSERT_TRUE(b->RemoveMember(high->groupLink));
    EXPECT_EQ(b->currentLevel, b->levels[0]) << "the member's level becomes current";
    EXPECT_FLOAT_EQ(b->levels[0]->boxMax.y, 10);
    EXPECT_FLOAT_EQ(b->levels[1]->shiftY, 10) << "restacked";
    EXPECT_NEAR(WorldPosition(upper).y, 10, 1e-4f);
    EXPECT_FLOAT_EQ(b->position.z, 100) << "the position is put back";
    EXPECT_POINT_NEAR(WorldPosition(high), (Vec3{30, 0, 100}), 1e-4f);  // the removed member stays
    EXPECT_FALSE(b->RemoveMember(nullptr));
}

TEST_F(BuildingTest, ALevelsFloorTextureCoversItsFloorsAndTheUpperSideOfTheLevelBelow) {
    data.Write("txr\\stone.tga", TgaFile(8, 4));
    Building b;
    b.scale = {1, 1, 1};
    PlacedModel models[3];  // level 1: plain, tagged for the floor above; level 2: plain
    TextureRef holders[2];
    // The first mesh of each model has a named texture holder and the second an unnamed one with
    // the white texture; that difference marks the second as the floor.
    holders[0].SetName("wall", false);
    Texture white;
    white.name = "txr\\white";
    holders[1].texture = &white;
    for (PlacedModel& m : models) {
        m.instance = std::make_unique<AnimatedModel>();
        for (const TextureRef& holder : holders) {
            SubMesh* piece = m.instance->AppendSubMesh(3);
            // Chosen to give whole texture coordinates with the 8 by 4 texture: 3.2 / (8 x 0.4) =
            // 1 and -1.6 / (4 x 0.4) = -1.
            piece->vertices[0] = {1.6f, 0, 3.2f, 0, 1, 0, 0, 0, 0};
            const uint16_t indices[3] = {0, 1, 2};
            piece->SetIndices(indices, 3);
            piece->SetMaterial(holder);
        }
    }
    for (int i = 0; i < 2; ++i) b.levels.push_back(new BuildingLevel(&b));
    const int levelOf[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        auto* link = new GroupMemberLink;
        link->Bind(&models[i], &b, b.levels[static_cast<size_t>(levelOf[i])]);
        // Only the second model, on level 1, is tagged: it takes the floor texture of the level
        // above, while its untagged neighbour must stay without one.
        link->memberTag = i == 1 ? 1 : 0;
        b.levels[static_cast<size_t>(levelOf[i])]->links.push_back(link);
    }
    b.RenumberLevels();

    // One size of 0 replaces both: the width of 5 is dropped as well, and the tile becomes 8 by 4.
    b.levels[1]->SetFloorTexture("txr\\stone", 5, 0);
    Texture* stone = b.levels[1]->floorTexture;
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(b.levels[1]->tileWidth, 8) << "a size of 0 takes the texture's own";
    EXPECT_EQ(b.levels[1]->tileDepth, 4);
    b.SetCurrentLevel(b.levels[1]);
    b.RefreshCurrentLevel();
    EXPECT_EQ(models[2].floorLayer, stone);
    EXPECT_EQ(models[1].floorLayer, stone) << "tagged for the floor above";
    EXPECT_EQ(models[0].floorLayer, nullptr);
    // u = z / (8 x 0.4), v = -x / (4 x 0.4) on the unnamed white mesh only.
    const MeshVertex& v = models[2].instance->First()->next->vertices[0];
    EXPECT_FLOAT_EQ(v.u, 1.0f);
    EXPECT_FLOAT_EQ(v.v, -1.0f);
    EXPECT_FLOAT_EQ(models[2].instance->First()->vertices[0].u, 0.0f) << "the wall keeps its own";

    b.levels[0]->SetFloorTexture("txr\\missing", 0, 0);
    EXPECT_EQ(b.levels[0]->floorTexture, nullptr) << "a texture that does not load gives none";
    b.levels[1]->SetFloorTexture(nullptr, 0, 0);
    EXPECT_EQ(models[2].floorLayer, nullptr) << "taken off again";
    // The models are local objects declared after the building and so are destroyed before it;
    // their links have to go while both still exist.
    b.ClearAllMembers();
    for (PlacedModel& m : models) m.SetFloorLayer(nullptr);
}

TEST_F(BuildingTest, TheTextFormKeepsLevelsTagsTexturesAndJointsByName) {
    data.Write("txr\\stone.tga", TgaFile(8, 4));
    Building* hall = Make({{{0, 0, 0}, {20, 0, 0}}, {{0, 0, 0}}}, {10, 0, 10}, "hall");
    Building* tower = Make({{{80, 0, 0}}}, {0, 0, 0}, "tower");
    Building* shed = Make({{{-80, 0, 0}}});  // unnamed: a joint to it is not written
    hall->levels[0]->links[1]->memberTag = 1;
    hall->levels[1]->shiftY = 300;
    hall->levels[1]->boxMax = {5, 10, 5};
    hall->levels[1]->SetFloorTexture("txr\\stone", 0, 0);
    hall->levels[1]->openFlag = 1;
    hall->levels[1]->Join(tower->levels[0]);
    hall->levels[0]->Join(shed->levels[0]);
    hall->obstructFlag = 1;
    hall->SetAngleY(0.5f);

    const std::string text = Entry(*hall);
    // A joint is written as the building's name and the level's index from 0, so the tower's level
    // number 1 appears as 0. The texture sizes given as 0 were stored as 8 and 4 and are written
    // so.
    EXPECT_NE(text.find("    (floorTxr \"txr\\stone\" 8 4)\n    (openLevel 1)\n    (buildJoints\n     \"tower\" 0\n    )\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("     (obj DEV_LIGHT 1\n"), std::string::npos) << "the tag after the kind word";
    EXPECT_NE(text.find("    (buildJoints\n    )\n"), std::string::npos) << "the unnamed building's joint is left out";
    // The joint to the unnamed shed cannot come back from text, so it is removed before taking the
    // text that the reloaded hall is compared with.
    hall->levels[0]->ClearJoints();
    const std::string written = Entry(*hall);

    // Read back: a level without members is not written, and joints resolve after the whole list.
    hall->levels.push_back(new BuildingLevel(hall));
    hall->RenumberLevels();
    // The entries hold only the objects' bodies, so the kind word and brackets are added here. The
    // hall comes before the tower it names, which means its joint cannot be resolved while its own
    // entry is being read.
    std::string list = " (obj BUILD\n" + written + " )\n (obj BUILD\n" + Entry(*tower) + " )\n";
    // The old buildings go before reading, so the lookups by name below can only find the new
    // ones; the earlier pointers are dead from here on.
    objects().DestroyAll();
    data.Write("data\\b.trn", "(objects\n" + list + ")\n");
    Parcon parcon;
    ASSERT_TRUE(parcon.Load("data\\b.trn", true));
    ParconCursor root(parcon.root);
    ASSERT_TRUE(root.NextList());
    ParconCursor objectsList(root.CurrentList());
    objects().ReadObjects(objectsList, nullptr, nullptr, 0);

    // The mask limits the search to objects with the building kind bit, which is what the cast
    // relies on.
    auto* read = static_cast<Building*>(objects().FindByName("hall", 0x800));
    auto* other = static_cast<Building*>(objects().FindByName("tower", 0x800));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->levels.size(), 2u);
    EXPECT_EQ(read->levels[1]->number, 2);
    EXPECT_FLOAT_EQ(read->levels[1]->shiftY, 300);
    EXPECT_FLOAT_EQ(read->levels[1]->boxMax.y, 10);
    EXPECT_EQ(read->levels[0]->links[1]->memberTag, 1);
    EXPECT_EQ(read->levels[1]->tileWidth, 8);
    EXPECT_EQ(read->levels[1]->openFlag, 1);
    EXPECT_EQ(read->obstructFlag, 1);
    EXPECT_TRUE(read->levels[1]->IsJoinedTo(other, 1));
    EXPECT_TRUE(other->levels[0]->IsJoinedTo(read, 2)) << "both sides";
    EXPECT_TRUE(read->levels[0]->joined.empty());
    // The piece sits on the building's vertical axis, so the 0.5 turn does not move it: only the
    // position (10, 0, 10) and the shift of 300 show.
    EXPECT_POINT_NEAR(WorldPosition(read->levels[1]->links[0]->member), (Vec3{10, 300, 10}), 1e-3f);
    // Writing the reloaded hall must reproduce the text it was read from, apart from the id lines,
    // which change on each reading.
    EXPECT_EQ(WithoutIds(Entry(*read)), WithoutIds(written));
}

}  // namespace
}  // namespace container_test
