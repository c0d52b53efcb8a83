// datatool brush: a stamp that the terrain code wrote, printed entry by entry, and the files it
// refuses.

#include <gtest/gtest.h>

#include <string>

#include "datatool_fixture.h"
#include "platform/path_resolver.h"
#include "world/terrain/terrain_grid_map.h"

namespace {

// The terrain code's own writer produces the input, so this checks that writer and command agree
// on the format. Writing goes through the process-wide data root, which the test points at its
// temporary folder and TearDown resets along with the path cache. Entries that were never set must
// print as null, which keeps the position of the others.
class BrushCommand : public DatatoolDataTest {
protected:
    BrushCommand() : DatatoolDataTest("brush") {}
    void TearDown() override {
        SetDataRoot("");
        ClearPathCache();
    }
};

TEST_F(BrushCommand, PrintsAStampTheTerrainCodeWrote) {
    SetDataRoot(root);
    ClearPathCache();
    TerrainGridMap map(1, 6);
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            if (dz < 1) {
                map.VertexEntry(dx, dz)->set = 1;
                map.VertexEntry(dx, dz)->paintedType = static_cast<int16_t>(dx + 2);
                map.VertexEntry(dx, dz)->imposedType = static_cast<int16_t>(dz == 0 ? 9 : 0);
            }
    // Cell (0, -1) comes second in the printed list. Its 0x21 prints as 33, and the second layer
    // pairs texture 33 with rotation 3.
    TerrainGridMap::CellRecord& cell = *map.CellEntry(0, -1);
    cell.set = 1;
    cell.gridCell = 0x21;
    cell.textureIds[0] = 1000;
    cell.textureIds[1] = 33;
    cell.rotations[1] = 3;
    ASSERT_TRUE(map.Write("data\\s.brush"));
    std::string out, err;
    ASSERT_EQ(Run({"data\\s.brush"}, out, err), 0) << err;
    EXPECT_EQ(out,
              "{\"halfSize\":1,\"type\":6,\"vertices\":[[1,0],[2,0],[3,0],[1,9],[2,9],[3,9],null,null,null],"
              "\"cells\":[null,{\"gridCell\":33,\"layers\":[[1000,0],[33,3],[0,0],[0,0]]},null,null]}\n");
}

TEST_F(BrushCommand, FailuresExitTwoNamingTheFileAndLine) {
    Write("huge.brush", "(type 1)\n(size 100000)\n");
    ExpectFailures({{"data\\huge.brush", "data\\huge.brush\", line 2"}, {"data\\none.brush", "data\\none.brush"}});
}

}  // namespace
