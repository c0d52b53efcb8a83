// The location's colour snapshot and the time environments' snapshot files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/data_folder.h"
#include "foundation/files/file_stream.h"
#include "support/log_capture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"
#include "world/sky/time_environment_table.h"

namespace {

namespace fs = std::filesystem;

// Vertex i gets base + i, so each colour tells which vertex it belongs to and a shifted or partial
// copy shows up in the checks.
void Paint(Location& location, uint32_t base) {
    uint32_t colour = base;
    for (TerrainVertex* vertex : location.vertexBlocks) vertex->colour = colour++;
}

TEST(LocationSnapshot, WritesReadsAndAppliesWithinBounds) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "test.trn"));
    // Each vertex takes 4 bytes of the snapshot, and each of the four rects of the 2 by 2 grid
    // adds a 2-byte count.
    const int32_t vertices = static_cast<int32_t>(location.vertexBlocks.size());
    // Rects without a tile hold a count of 0.
    ASSERT_EQ(location.SnapshotSize(), 4 * vertices + 2 * 4);
    // The low two bytes of this base differ (00, then 01), which lets the first snapshot bytes
    // show the byte order.
    Paint(location, 0xFF000100u);
    std::vector<uint8_t> snapshot(static_cast<size_t>(location.SnapshotSize()));
    int32_t position = 0;
    location.WriteSnapshot(snapshot.data(), &position);
    EXPECT_EQ(position, location.SnapshotSize());
    EXPECT_EQ(snapshot[0], 0x00);  // little-endian
    EXPECT_EQ(snapshot[1], 0x01);

    // Painting over the colours first means that the values checked below can only have come from
    // the stream.
    Paint(location, 0);
    FileStream stream;
    stream.OpenMemory(snapshot.data(), position);
    location.ReadSnapshot(stream);
    EXPECT_EQ(location.vertexBlocks.back()->colour, 0xFF000100u + vertices - 1);

    // A snapshot from before the terrain grew covers only part of it: the rest stays.
    Paint(location, 0);
    // 42 bytes hold ten whole colours and half of the eleventh. Vertex 9 is the last one covered,
    // and vertex 10 must not take a half colour.
    std::vector<uint8_t> shorter(snapshot.begin(), snapshot.begin() + 4 * 10 + 2);
    location.ApplySnapshot(shorter.data(), static_cast<int32_t>(shorter.size()));
    EXPECT_EQ(location.vertexBlocks[9]->colour, 0xFF000109u);
    EXPECT_EQ(location.vertexBlocks[10]->colour, 10u);  // as painted: untouched

    location.ApplySnapshot(snapshot.data(), position);
    EXPECT_EQ(location.vertexBlocks[10]->colour, 0xFF00010Au);
}

// Fixture with a data folder and a table of three environments: 0 and 1 carry a snapshot of 36
// bytes each, 2 carries none. The index in the table is the number in the file name, as in
// loc_time1.col.
class SnapshotFiles : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            auto environment = std::make_unique<TimeEnvironment>();
            environment->colourSnapshot.assign(4 * 9, static_cast<uint8_t>(i + 1));
            table.Add(std::move(environment));
        }
        table.Add(std::make_unique<TimeEnvironment>());  // no snapshot: no file
    }
    void Put(const std::string& name, const std::string& bytes) { data.Write("data\\" + name, bytes); }
    fs::path Host(const std::string& name) const { return data.dir / "data" / name; }

    DataFolder data;
    TimeEnvironmentTable table{nullptr};
};

TEST_F(SnapshotFiles, WriteReplacesThenRemovesOnlyLeftoversOfThatLocation) {
    // Only 3 bytes long, so the size of 36 checked later proves that the file was replaced.
    Put("loc_time1.col", "old");
    Put("loc_time2.col", "leftover of a removed snapshot");
    Put("loc_time5.col", "leftover");
    Put("locx_time0.col", "another location");
    Put("loc_time1.col.bak", "not a snapshot");
    Put("sub/loc_time3.col", "another folder");
    TempFolder outside;
    outside.Write("keep.col", "outside the data root");
    // The link has the name of a leftover, yet both it and its target outside the data root have
    // to survive the clean-up.
    fs::create_symlink(outside / "keep.col", Host("loc_time4.col"));

    ASSERT_TRUE(table.WriteSnapshotFiles(Host("loc.trn").string().c_str()));
    EXPECT_EQ(fs::file_size(Host("loc_time0.col")), 36u);
    EXPECT_EQ(fs::file_size(Host("loc_time1.col")), 36u);
    // Index 2 is in the table but has no snapshot, and index 5 lies beyond the table's end; both
    // files count as leftovers.
    EXPECT_FALSE(fs::exists(Host("loc_time2.col")));
    EXPECT_FALSE(fs::exists(Host("loc_time5.col")));
    EXPECT_TRUE(fs::exists(Host("locx_time0.col")));
    EXPECT_TRUE(fs::exists(Host("loc_time1.col.bak")));
    EXPECT_TRUE(fs::exists(Host("sub/loc_time3.col")));
    EXPECT_TRUE(fs::is_symlink(Host("loc_time4.col")));
    EXPECT_TRUE(fs::exists(outside / "keep.col"));

    // Wildcard characters in the base name match only themselves.
    Put("lab_time9.col", "x");
    // Read as a pattern, l*b would also cover lab, and lab_time9.col would be removed as a
    // leftover.
    ASSERT_TRUE(table.WriteSnapshotFiles(Host("l*b.trn").string().c_str()));
    EXPECT_TRUE(fs::exists(Host("lab_time9.col")));
    EXPECT_TRUE(fs::exists(Host("loc_time0.col")));
}

TEST_F(SnapshotFiles, ReadTreatsMissingAndShortFilesAsNoSnapshot) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(1, 1, "test.trn"));  // 9 vertices: 36 bytes at least
    TimeEnvironmentTable& own = *location.timeEnvironments;
    for (int i = 0; i < 3; ++i) own.Add(std::make_unique<TimeEnvironment>());
    // 38 bytes are the 36 for the colours plus one 2-byte rect count. The next file stops at 20,
    // short of the colours, and environment 2 has no file at all.
    Put("loc_time0.col", std::string(38, '\x7f'));
    Put("loc_time1.col", std::string(20, '\x7f'));
    LogCapture log;
    own.ReadSnapshotFiles("data\\loc.trn");
    EXPECT_EQ(own.At(0)->SnapshotSize(), 38);
    EXPECT_EQ(own.At(1)->SnapshotSize(), 0);
    EXPECT_EQ(own.At(2)->SnapshotSize(), 0);
    // The short file is named in the log, so its rejection is not silent.
    EXPECT_NE(LogCapture::Text().find("loc_time1.col"), std::string::npos) << LogCapture::Text();
}

}  // namespace
