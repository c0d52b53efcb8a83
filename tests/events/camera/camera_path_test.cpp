// Camera path playback arithmetic, adding, selecting and deleting keys, and the text form.

#include "events/camera/camera_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "support/data_folder.h"
#include "support/log_capture.h"

namespace {

// Checks camera path playback, key editing and the text form against hand-worked numbers. Keys are
// added to a path, compiled into a spline with a length, then sampled by time through Evaluate,
// whose result is 0 without keys, 1 while running and 2 once over. Edits may leave the path dirty,
// and the next evaluation compiles it before answering. The text tests build on the same fixture,
// sending a path through a real file and the Parcon reader.
class CameraPathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }

    // Keys along x at the given distances, no waits, compiled.
    static void Keys(CameraPath& path, std::initializer_list<float> xs) {
        // The last argument decides whether the path is compiled at once. With false the keys only
        // mark it dirty, so one Compile after the loop serves them together.
        for (float x : xs) path.AddKey(Vec3{x, 0, 0}, -0.3f, 0.5f, false);
        path.Compile();
    }

    struct Pose {
        int result;
        Vec3 position;
        float rx, ry;
    };
    static Pose Play(CameraPath& path, float time) {
        Pose pose{0, {0, 0, 0}, 0, 0};
        pose.result = path.Evaluate(time, &pose.position, &pose.rx, &pose.ry);
        return pose;
    }
};

TEST_F(CameraPathTest, OneKeyWaitsThenFinishes) {
    CameraPath path;
    path.AddKey(Vec3{1, 2, 3}, 0.25f, -1.5f, false)->wait = 2;
    // With a single key a pass lasts as long as its wait, so two passes of 2 s make 4 s: 3.99 is
    // still running.
    path.repeats = 2;
    for (float time : {0.0f, 1.0f, 3.99f}) {
        const Pose pose = Play(path, time);
        EXPECT_EQ(pose.result, 1) << time;
        EXPECT_FLOAT_EQ(pose.position.y, 2);
        EXPECT_FLOAT_EQ(pose.ry, -1.5f);
    }
    // The path counts as over within the last 0.001 s, from about 3.999 on, so 3.9995 already
    // gives 2.
    EXPECT_EQ(Play(path, 3.9995f).result, 2);
    EXPECT_EQ(Play(path, 50).result, 2);
    EXPECT_FLOAT_EQ(Play(path, 50).rx, 0.25f);
}

TEST_F(CameraPathTest, PassesRunAtTheSpeedAlongTheChords) {
    CameraPath open;
    Keys(open, {0, 500});
    open.repeats = 1;
    EXPECT_FLOAT_EQ(open.length, 500);
    const SplinePoint* a = open.spline.points[0];
    const SplinePoint* b = open.spline.points[1];

    Pose pose = Play(open, 1.0f);  // 250 per second: half the segment
    EXPECT_EQ(pose.result, 1);
    EXPECT_NEAR(pose.position.x, 250, 0.05f);
    pose = Play(open, 10.0f);  // past the end: the pose 0.001 s before it
    EXPECT_EQ(pose.result, 2);
    // The 500 units take 2 s at 250 per second, so the held pose lies at 1.999 / 2 = 0.9995 of the
    // segment, just short of the last key.
    EXPECT_NEAR(pose.position.x, a->PositionAt(b, 1.999f / 2).x, 1e-3f);
    EXPECT_LT(pose.position.x, 500);

    CameraPath closed;
    Keys(closed, {0, 500});
    closed.SetLoop(true);
    closed.repeats = 1;
    EXPECT_EQ(Play(closed, 3.0f).result, 1);  // a 4 s pass: the second half returns to key 0
    // Looping adds the chord from the last key back to key 0: 500 + 500 = 1000, hence 4 s at 250
    // per second. At 3 s the camera is 1 s into the 2 s return, which is fraction 0.5 from key 1
    // to key 0.
    EXPECT_FLOAT_EQ(closed.length, 1000);
    const Vec3 back = closed.spline.points[1]->PositionAt(closed.spline.points[0], 0.5f);
    EXPECT_NEAR(Play(closed, 3.0f).position.x, back.x, 1e-3f);
    EXPECT_NEAR(Play(closed, 3.0f).position.z, back.z, 1e-3f);
    EXPECT_EQ(Play(closed, 3.9995f).result, 2);
}

// Keys all at one place and no waits make a pass of no time: the pose of the first key, not the
// NaN of a remainder by zero.
TEST_F(CameraPathTest, PassOfNoTimeShowsTheFirstKey) {
    CameraPath path;
    path.AddKey(Vec3{7, 8, 9}, 0.1f, 0.2f, false);
    path.AddKey(Vec3{7, 8, 9}, 0.3f, 0.4f, true);
    // A million passes of zero length still take no time, so the path is over even at time 0.
    path.repeats = 1000000.0f;
    for (float time : {0.0f, 0.5f, 100.0f}) {
        const Pose pose = Play(path, time);
        EXPECT_EQ(pose.result, 2);
        EXPECT_FLOAT_EQ(pose.position.x, 7);
        EXPECT_FLOAT_EQ(pose.rx, 0.1f);
    }
    // A path without keys answers 0, which sets it apart from a finished one.
    CameraPath empty;
    EXPECT_EQ(Play(empty, 0).result, 0);
}

TEST_F(CameraPathTest, KeysAreAddedAfterTheSelectedOne) {
    CameraPath path;
    Keys(path, {0, 100, 200, 300, 400});
    EXPECT_EQ(path.selected, 4);
    path.selected = 1;
    path.AddKey(Vec3{150, 0, 0}, 0, 0, true);  // after the selected key
    EXPECT_EQ(path.selected, 2);
    ASSERT_EQ(path.KeyCount(), 6);
    EXPECT_FLOAT_EQ(path.keys[2]->point->position.x, 150);
    // The key list and the spline hold the same point object at the same index, so an insertion
    // has to put it in both.
    EXPECT_EQ(path.spline.points[2], path.keys[2]->point);
    EXPECT_FALSE(path.dirty);
    path.InsertKey(99, Vec3{500, 0, 0}, 0, 0, false);  // past the end: appended
    EXPECT_EQ(path.selected, 6);
    EXPECT_TRUE(path.dirty);
    EXPECT_EQ(Play(path, 0).result, 2);  // no passes asked for: over at once, compiled first
    EXPECT_FALSE(path.dirty);
    // Inserting 150 between 100 and 200 splits a chord without lengthening it; only the key
    // appended at 500 extends the path from 400 to 500.
    EXPECT_FLOAT_EQ(path.length, 500);
}

TEST_F(CameraPathTest, EditingKeysMovesTheSelection) {
    CameraPath path;
    Keys(path, {0, 100, 200, 300, 400});
    ASSERT_TRUE(path.SelectPoint(1));
    path.AddPoint(Vec3{150, 0, 0}, Vec3{0, 0, -1}, true);  // after the selected key
    EXPECT_EQ(path.selected, 2);
    EXPECT_FLOAT_EQ(path.PointAt(2)->point->position.x, 150);
    EXPECT_EQ(path.spline.points[2], path.PointAt(2)->point);
    // Six keys allow indices 0 to 5. A refused selection leaves the old one in place and does not
    // mark the path dirty.
    EXPECT_FALSE(path.SelectPoint(6));
    EXPECT_FALSE(path.SelectPoint(-1));
    EXPECT_EQ(path.selected, 2);
    EXPECT_FALSE(path.dirty);

    path.hovered = 3;
    path.dragged = 3;
    ASSERT_TRUE(path.DeletePoint(3));
    EXPECT_EQ(path.selected, 2);
    // Hover and drag pointed at the deleted key, so both go back to -1 rather than pass to the key
    // that moves into its index.
    EXPECT_EQ(path.hovered, -1);
    EXPECT_EQ(path.dragged, -1);
    EXPECT_TRUE(path.dirty);
    path.selected = 4;
    ASSERT_TRUE(path.DeletePoint(0));
    EXPECT_EQ(path.selected, 4);  // key 0 has no key before it
    EXPECT_FALSE(path.DeletePoint(4));
    EXPECT_FALSE(path.DeletePoint(-1));
    ASSERT_EQ(path.KeyCount(), 4);
    EXPECT_EQ(path.spline.points.count, 4);
    Vec3 position, direction;
    ASSERT_TRUE(path.PointPosition(0, &position, &direction));
    EXPECT_FLOAT_EQ(position.x, 100);
    Vec3 expected;
    // The direction handed out is derived from the key's two angles, here those that Keys gives
    // its keys.
    DirectionFromAngles(&expected, -0.3f, 0.5f);
    EXPECT_FLOAT_EQ(direction.x, expected.x);
    EXPECT_FALSE(path.PointPosition(4, &position, &direction));
    EXPECT_EQ(Play(path, 0).result, 2);  // no passes asked for: over at once, compiled first
    EXPECT_FALSE(path.dirty);
    // Keys at 100, 150, 300 and 400 remain, so the chords add up to 300.
    EXPECT_FLOAT_EQ(path.length, 300);
}

class CameraPathTextTest : public CameraPathTest {
protected:
    std::string WriteText(const CameraPath& path) {
        const std::string file = (folder.dir / "out.txt").string();
        FileStream out;
        EXPECT_EQ(out.Open(file.c_str(), 'c'), 0);
        path.Write(out);
        // The file is closed before it is read back, so that the whole text is on disk.
        out.Close();
        std::string text, lines;
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        for (char ch : text)
            if (ch != '\r') lines += ch;
        return lines;
    }
    // Reads the block text as the camera does: one path from the first list.
    void ReadText(CameraPath& path, const std::string& block) {
        folder.Write("data\\p.txt", "(camPaths\n [\n" + block + " ]\n)\n");
        parcon = std::make_unique<Parcon>();
        // A fatal assertion needs a function returning void, so the path comes back through a
        // reference. A failure here leaves only this helper, not the calling test.
        ASSERT_TRUE(parcon->Load("data\\p.txt", true));
        ParconCursor paths(parcon->root->items[1].AsList());
        ASSERT_TRUE(paths.NextList());
        ParconCursor cursor(paths.CurrentList());
        path.ReadPath(cursor);
    }

    DataFolder folder;
    std::unique_ptr<Parcon> parcon;
};

TEST_F(CameraPathTextTest, WriteAndReadKeepTheStatedDecimals) {
    CameraPath path;
    path.SetName("intro");
    path.SetNext("outro");
    path.speed = 123.456f;
    path.SetLoop(true);
    path.AddKey(Vec3{1.234567f, -2.5f, 1000}, 0.1234567f, -3.0f, false);
    // The float nearest 1.255 lies slightly below it, so two decimals give 1.25 and not 1.26.
    path.AddKey(Vec3{5, 6, 7}, 0, 0, false)->wait = 1.255f;
    const std::string text = WriteText(path);
    // Speed keeps one decimal, positions and waits two, angles five. A zero wait is left out, as
    // for the first key.
    EXPECT_EQ(text,
              "   (name \"intro\")\n   (loop 1)\n   (speed 123.5)\n   (next \"outro\")\n   (keys\n"
              "    [\n     (pos 1.23 -2.50 1000.00)\n     (rxry 0.12346 -3.00000)\n    ]\n"
              "    [\n     (pos 5.00 6.00 7.00)\n     (rxry 0.00000 0.00000)\n     (wait 1.25)\n    ]\n   )\n");

    CameraPath back;
    ReadText(back, text);
    EXPECT_STREQ(back.name, "intro");
    EXPECT_STREQ(back.next, "outro");
    EXPECT_TRUE(back.IsLoop());
    EXPECT_FLOAT_EQ(back.speed, 123.5f);
    ASSERT_EQ(back.KeyCount(), 2);
    EXPECT_FLOAT_EQ(back.keys[0]->point->position.x, 1.23f);
    EXPECT_FLOAT_EQ(back.keys[0]->point->rx, 0.12346f);
    EXPECT_EQ(back.keys[0]->wait, 0.0f);
    EXPECT_FLOAT_EQ(back.keys[1]->wait, 1.25f);
    // Reading ends with a compiled path, so its length is known before any evaluation.
    EXPECT_FALSE(back.dirty);
    EXPECT_GT(back.length, 0);
    // Rounding happens on the first write only: values already cut to the stated decimals write
    // out unchanged.
    EXPECT_EQ(WriteText(back), text);

    CameraPath bare;
    // An empty name, an empty next and an empty key list are omitted, while loop and speed are
    // written even at their defaults.
    EXPECT_EQ(WriteText(bare), "   (loop 0)\n   (speed 250.0)\n");
}

TEST_F(CameraPathTextTest, SpeedNotAboveZeroIsReadAsTheDefault) {
    for (const char* speed : {"0", "-40"}) {
        LogCapture log;
        CameraPath path;
        ReadText(path, std::string("   (name \"slow\")\n   (loop 0)\n   (speed ") + speed +
                           ")\n   (keys [(pos 0 0 0)] [(pos 500 0 0)])\n");
        EXPECT_FLOAT_EQ(path.speed, 250);
        EXPECT_NE(LogCapture::Text().find("p.txt, line 5"), std::string::npos) << LogCapture::Text();
        EXPECT_NE(LogCapture::Text().find("\"slow\""), std::string::npos) << LogCapture::Text();
        path.repeats = 1;
        // At the default 250 the 500 units take 2 s, so a single pass is still running after 1 s.
        EXPECT_EQ(Play(path, 1.0f).result, 1);
    }
    CameraPath path;
    EXPECT_THROW(ReadText(path, "   (loop)\n"), Exception);  // loop needs its value
}

}  // namespace
