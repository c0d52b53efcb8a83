// The scripts' camera path: its key file, its runs and loop, the spline through the keys and the
// key edits.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "events/camera/script_camera_path.h"
#include "foundation/logging/exception.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"

namespace {

struct Key {
    float x, y, z, w;
    Quat rotation;
};

// A key file as the path writes it.
std::string KeyFile(const char* segmentTime, const std::vector<Key>& keys) {
    std::ostringstream text;
    text << segmentTime << "\n" << keys.size() << "\n";
    for (const Key& k : keys)
        text << k.x << " " << k.y << " " << k.z << " " << k.w << "\n"
             << k.rotation.x << " " << k.rotation.y << " " << k.rotation.z << " " << k.rotation.w << "\n";
    return text.str();
}

const Quat kIdentity{0, 0, 0, 1};

// n keys round a circle of radius 100, each looking a little further round (about y).
std::vector<Key> Circle(int n, int breakKey = -1) {
    std::vector<Key> keys;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * i / n;
        keys.push_back(Key{100 * std::cos(a), 10.0f * i, 100 * std::sin(a), i == breakKey ? 1.0f : 0.0f,
                           Quat{0, std::sin(a / 2), 0, std::cos(a / 2)}});
    }
    return keys;
}

struct FileCase {
    const char* name;
    std::string text;
    bool loads;
    int32_t count, selected, segments;
    double duration;
};

TEST(ScriptCameraPathFile, LoadsWhatTheFileDeclares) {
    const std::string circle5 = KeyFile("1.0", Circle(5));
    const std::vector<FileCase> cases = {
        {"five keys loop", circle5, true, 5, 0, 5, 5.0},
        {"half-second segments", KeyFile("0.5", Circle(6)), true, 6, 0, 6, 3.0},
        {"four keys do not compile", KeyFile("1.0", Circle(4)), false, 4, 0, 0, 0.0},
        {"break at key 2 of 8", KeyFile("1.0", Circle(8, 2)), true, 8, 0, 7, 7.0},
        {"first key's break mark dropped", KeyFile("1.0", Circle(5, 0)), true, 5, 0, 5, 5.0},
        {"last key missing numbers reads 0", circle5.substr(0, circle5.rfind('\n', circle5.size() - 2)), true, 5,
         0, 5, 5.0},
        {"a number too small for a double reads 0", "1.0\n1\n1e-999 0 0 0\n0 0 0 1\n", false, 1, 0, 0, 0.0},
        {"no keys leave the path empty", "1.0\n0\n", true, 0, -1, 0, 0.0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptCameraPath path;
        EXPECT_EQ(path.LoadText(c.text, "keys.txt"), c.loads);
        EXPECT_EQ(path.count, c.count);
        EXPECT_EQ(path.selected, c.selected);
        EXPECT_EQ(path.segmentCount, c.segments);
        EXPECT_DOUBLE_EQ(path.duration, c.duration);
        if (c.count > 0) {
            EXPECT_EQ(path.positions[0][3], 0.0f);
        }
    }
}

// A file that cannot be used is refused whole with an error naming it and its line, before the path
// changes: the keys it held stay.
TEST(ScriptCameraPathFile, RefusesWhatItCannotHoldAndKeepsThePath) {
    const struct {
        const char* name;
        std::string text;
        int32_t line;
    } cases[] = {
        {"zero segment time", KeyFile("0", Circle(5)), 1},
        {"negative segment time", KeyFile("-1", Circle(5)), 1},
        {"segment time not a number", KeyFile("nan", Circle(5)), 1},
        {"segment time past a double", KeyFile("1e999", Circle(5)), 1},
        {"segment time missing", "x\n5\n", 1},
        {"no key count", "1.0\n", 2},
        {"a key count that is a word", "1.0\nabc\n1 2 3 0\n0 0 0 1\n", 2},
        {"fewer than no keys", "1.0\n-3\n1 2 3 0\n0 0 0 1\n", 2},
        {"more keys than the file holds", "1.0\n1000000000\n1 2 3 0\n0 0 0 1\n", 2},
        {"key count past 32 bits", "1.0\n99999999999999999999\n", 2},
        {"a key that is no number", "1.0\n2\n1 2 3 0\n0 0 0 1\nnan inf 2 3\n", 5},
        {"a key past a float", "1.0\n1\n1 2 3 0\n0 0 -3.5e38 1\n", 4},
        {"a key past a double", "1.0\n2\n1 2 3 0\n0 0 0 1\n0 1e400 0 0\n", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptCameraPath path;
        ASSERT_TRUE(path.LoadText(KeyFile("0.5", Circle(6)), "made.txt"));
        try {
            path.LoadText(c.text, "keys.txt");
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.file, "keys.txt");
            EXPECT_EQ(e.line, c.line) << e.text;
            EXPECT_NE(std::string(e.text).find("\"keys.txt\", line " + std::to_string(c.line) + ": "), std::string::npos)
                << e.text;
        }
        EXPECT_STREQ(path.name, "made.txt");
        EXPECT_EQ(path.count, 6);
        EXPECT_EQ(path.segmentCount, 6);
        EXPECT_DOUBLE_EQ(path.duration, 3.0);
        EXPECT_NEAR(path.positions[1][0], Circle(6)[1].x, 1e-3f);
    }
}

TEST(ScriptCameraPathFile, SavesOnlyACompilablePathAndLoadsItBack) {
    DataFolder folder;
    folder.Write("data\\readme.txt", "");
    ScriptCameraPath path;
    for (const Key& k : Circle(4)) path.AddPoint(Vec3{k.x, k.y, k.z}, k.rotation);
    EXPECT_FALSE(path.Save("data\\four.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "data" / "four.txt"));

    ASSERT_TRUE(path.LoadText(KeyFile("0.25", Circle(8, 3)), "keys.txt"));
    ASSERT_TRUE(path.Save("data\\eight.txt"));
    ScriptCameraPath again;
    ASSERT_TRUE(again.Load("data\\EIGHT.TXT"));
    EXPECT_STREQ(again.name, "data\\EIGHT.TXT");
    EXPECT_EQ(again.segmentCount, path.segmentCount);
    ASSERT_TRUE(again.Save("data\\eight2.txt"));
    auto read = [&](const char* file) {
        std::ifstream in(folder.dir / "data" / file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("eight.txt"), read("eight2.txt"));
    EXPECT_EQ(read("eight.txt").substr(0, 11), "0.250000\n8\n");
    EXPECT_THROW(again.Load("data\\missing.txt"), Exception);
    EXPECT_EQ(again.count, 8);

    // A key that is no finite number is never written: no load would take it back.
    again.positions[3][1] = std::nanf("");
    EXPECT_FALSE(again.HasFiniteKeys());
    EXPECT_FALSE(again.Save("data\\eight.txt"));
    EXPECT_EQ(read("eight.txt"), read("eight2.txt"));
}

class ScriptCameraPathFlight : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(path.LoadText(KeyFile("1.0", Circle(5)), "keys.txt"));
        ASSERT_TRUE(path.Start(100.0));
    }
    Vec3 Pos(double t) {
        Vec3 p{};
        EXPECT_TRUE(path.GetPos(t, &p));
        return p;
    }
    Quat Dir(double t) {
        Quat q{};
        EXPECT_TRUE(path.GetDir(t, &q));
        return q;
    }
    ScriptCameraPath path;
};

#define EXPECT_VEC_NEAR(a, b, e)     \
    do {                             \
        EXPECT_NEAR((a).x, (b).x, e); \
        EXPECT_NEAR((a).y, (b).y, e); \
        EXPECT_NEAR((a).z, (b).z, e); \
    } while (0)

TEST_F(ScriptCameraPathFlight, PassesThroughTheKeysAndLoopsBothWays) {
    const std::vector<Key> keys = Circle(5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_VEC_NEAR(Pos(100.0 + i), (Vec3{keys[i].x, keys[i].y, keys[i].z}), 1e-3f);
        const Quat q = Dir(100.0 + i);
        // The same rotation, whichever sign it comes back with.
        const float dot = q.x * keys[i].rotation.x + q.y * keys[i].rotation.y + q.z * keys[i].rotation.z +
                          q.w * keys[i].rotation.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
    }
    EXPECT_VEC_NEAR(Pos(105.5), Pos(100.5), 1e-4f);
    EXPECT_VEC_NEAR(Pos(100.0 - 0.5), Pos(104.5), 1e-3f);
    EXPECT_VEC_NEAR(Pos(100.0 - 12.25), Pos(102.75), 1e-3f);
    // The closed loop is smooth through the seam: no jump between the last key and the first.
    const Vec3 before = Pos(104.999), after = Pos(105.001);
    EXPECT_NEAR(before.x, after.x, 0.2f);
    EXPECT_NEAR(before.y, after.y, 0.2f);
    Pos(std::nan(""));  // a time that is not a number still finds a table record

    path.Stop();
    Vec3 p;
    Quat q;
    EXPECT_FALSE(path.GetPos(100.5, &p));
    EXPECT_FALSE(path.GetDir(100.5, &q));
}

TEST_F(ScriptCameraPathFlight, IdentityKeysAndDirectionKeys) {
    path.Stop();
    // Identity rotations everywhere (w = 1): the map's pole converts and comes back as the identity.
    std::vector<Key> keys = Circle(5);
    for (Key& k : keys) k.rotation = kIdentity;
    ASSERT_TRUE(path.LoadText(KeyFile("1.0", keys), "keys.txt"));
    path.Start(0.0);
    for (double t : {0.0, 0.3, 2.5}) {
        const Quat q = Dir(t);
        EXPECT_NEAR(q.w, 1.0f, 1e-5f);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 0.0f, 1e-6f);
    }
    // Direction keys (w 0) come back as directions.
    for (Key& k : keys) k.rotation = Quat{0, 0, 1, 0};
    keys[2].rotation = Quat{1, 0, 0, 0};
    path.Stop();
    ASSERT_TRUE(path.LoadText(KeyFile("1.0", keys), "keys.txt"));
    path.Start(0.0);
    const Quat mid = Dir(2.0);
    EXPECT_NEAR(mid.x, 1.0f, 1e-4f);
    EXPECT_NEAR(mid.w, 0.0f, 1e-4f);
    const Quat between = Dir(1.5);
    EXPECT_GT(between.x, 0.1f);
    EXPECT_GT(between.z, 0.1f);
}

TEST(ScriptCameraPathEdit, KeysInsertDeleteAndSelectAsScriptsExpect) {
    ScriptCameraPath path;
    EXPECT_FALSE(path.AddPoint(Vec3{1, 0, 0}, kIdentity));
    EXPECT_EQ(path.selected, 0);
    path.selected = -1;
    path.AddPoint(Vec3{2, 0, 0}, kIdentity);  // no selection: in front
    EXPECT_EQ(path.selected, 0);
    EXPECT_EQ(path.positions[0][0], 2.0f);
    path.AddPoint(Vec3{3, 0, 0}, kIdentity);  // after the selected one
    EXPECT_EQ(path.selected, 1);
    EXPECT_EQ(path.positions[1][0], 3.0f);
    EXPECT_EQ(path.count, 3);

    path.SelectPoint(0.9f, 0, 0);
    EXPECT_EQ(path.selected, 2);
    Vec3 at{};
    ASSERT_TRUE(path.CurrentPoint(&at, nullptr));
    EXPECT_EQ(at.x, 1.0f);

    path.selected = 0;
    path.DeletePoint(true);  // key 0 of three from a script: the selection stays on key 0
    EXPECT_EQ(path.selected, 0);
    EXPECT_EQ(path.count, 2);
    path.selected = 1;
    path.DeletePoint(false);  // the last key from the editor: back by one
    EXPECT_EQ(path.selected, 0);
    path.DeletePoint(true);  // the only key
    EXPECT_EQ(path.selected, -1);
    EXPECT_EQ(path.count, 0);
    EXPECT_FALSE(path.CurrentPoint(&at, nullptr));

    for (int i = 0; i < 4; ++i) path.AddPoint(Vec3{float(i), 0, 0}, kIdentity);
    EXPECT_FALSE(path.Start(0.0));
    EXPECT_TRUE(path.AddPoint(Vec3{9, 0, 0}, kIdentity));
    ASSERT_TRUE(path.Start(0.0));
    // While playing the keys stay as they are.
    EXPECT_FALSE(path.AddPoint(Vec3{9, 9, 9}, kIdentity));
    path.ChangePoint(Vec3{7, 7, 7}, kIdentity);
    path.DeletePoint(true);
    EXPECT_EQ(path.count, 5);
    ASSERT_TRUE(path.CurrentPoint(&at, nullptr));
    EXPECT_EQ(at.x, 9.0f);
}

class ScriptCameraPathDraw : public DrawTest {};

TEST_F(ScriptCameraPathDraw, OnePolylineWithAxesAndThePlayStateKept) {
    ScriptCameraPath path;
    ASSERT_TRUE(path.LoadText(KeyFile("1.0", Circle(4)), "keys.txt") == false);
    path.Draw();  // fewer than 5 keys: nothing
    EXPECT_TRUE(Draws().empty());

    ASSERT_TRUE(path.LoadText(KeyFile("1.0", Circle(6, 3)), "keys.txt"));
    path.Start(42.0);
    path.Stop();
    path.Draw();
    // One break line (2 points); per segment 7 sub-steps of 2 positions and 4 axis points each, and
    // the first sub-step's axes at its start: 2 + segments x (7 x 6 + 4) points, one line less.
    const size_t points = 2 + static_cast<size_t>(path.segmentCount) * (7 * 6 + 4);
    EXPECT_EQ(Draws().size(), points - 1);
    EXPECT_FALSE(path.playing);
    EXPECT_EQ(path.startTime, 42.0);
}

}  // namespace
