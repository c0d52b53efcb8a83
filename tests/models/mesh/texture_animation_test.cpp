// Texture frame animations: the "frames" and "frameTime" keys with their patterns and ranges, the
// frame step with skipped frames and wrapping, clones and their texture references, and the sets
// of slots whose one-shot animations hand back to the looping ones.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "foundation/formats/parcon.h"
#include "support/log_capture.h"
#include "models/mesh/texture_animation.h"
#include "models/mesh/texture_animation_set.h"
#include "support/fatal_text.h"

namespace {

// Checks how a texture animation is read from keyed text, stepped by time, cloned and combined
// into sets of slots. The helpers build animations either by writing a key file and parsing it or
// from textures taken out of the shared textureManager, and the tests then compare the names of
// the frames. That manager outlives each test, so every animation has to be gone before TearDown,
// which expects an empty registry and then clears it.
class TextureAnimationTest : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(textureManager.registry.count, 0) << "a texture reference was not given back";
        textureManager.Clear();
    }

    // An animation read from the keys in data\m\a.txt.
    std::unique_ptr<TextureAnimation> Read(const std::string& keys) {
        // Each call writes the same path again, so one test can read several key texts in turn.
        folder.Write("data\\m\\a.txt", keys);
        Parcon parcon;
        EXPECT_TRUE(parcon.Load("data\\m\\a.txt", true));
        auto animation = std::make_unique<TextureAnimation>();
        ParconCursor cursor(parcon.root);
        // The parcon dies when this helper returns while the animation lives on, so the frames
        // must not depend on the parsed text.
        animation->Read(cursor);
        return animation;
    }
    static std::vector<std::string> Names(const TextureAnimation& animation) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < animation.frames.count; ++i) names.push_back(animation.frames.data[i]->name);
        return names;
    }
    // An animation of count distinct textures t0, t1 ... at frameTime.
    static std::unique_ptr<TextureAnimation> Frames(int count, float frameTime = 0.1f, const std::string& stem = "t") {
        auto animation = std::make_unique<TextureAnimation>();
        // The test never gives these textures back itself: the animation holds the one reference,
        // which is why a single clone later brings the count to exactly 2.
        for (int i = 0; i < count; ++i)
            animation->AddFrame(textureManager.GetTexture(0, (stem + std::to_string(i)).c_str()));
        animation->frameTime = frameTime;
        return animation;
    }
    static std::string NameOf(const Texture* texture) { return texture ? texture->name : "(none)"; }

    DataFolder folder;
};

TEST_F(TextureAnimationTest, FramesKeyAddsPatternsRangesAndPlainPaths) {
    struct Case {
        const char* keys;
        std::vector<std::string> names;
        float frameTime;
    } cases[] = {
        {"(frames .\\fire%d (3)) (frameTime 0.25)", {"data\\m\\fire0", "data\\m\\fire1", "data\\m\\fire2"}, 0.25f},
        {"(frames eye%02d (1 3) eyeshut)", {"eye01", "eye02", "eye03", "eyeshut"}, 0.1f},
        {"(frames a [2 3]) (other 5) skipped (frames b%d [2])", {"a", "a", "b0", "b1"}, 0.1f},
        // Patterns are data: anything but one whole-number conversion names a texture as it stands.
        {"(frames x%s (2) y%d%d (1) z%n (1) w%5.2f (1))", {"x%s", "x%s", "y%d%d", "z%n", "w%5.2f"}, 0.1f},
        {"(frames (3) c%-3dd (0 0) d (5 4))", {"c0  d"}, 0.1f},
        {"(frames) (frameTime 2) (frameTime 0.5)", {}, 0.5f},
    };
    // Without a frameTime key the value stays at 0.1; with two keys the later one wins.
    for (const Case& t : cases) {
        auto animation = Read(t.keys);
        EXPECT_EQ(Names(*animation), t.names) << t.keys;
        EXPECT_FLOAT_EQ(animation->frameTime, t.frameTime) << t.keys;
    }
}

// Two kinds of bad input are told apart: values that are present but unusable are logged and
// reading goes on, while an empty list ends in a fatal message that names the file.
TEST_F(TextureAnimationTest, BadFramesAreReportedAndMissingValuesNameTheList) {
    {
        LogCapture log;
        // 0 to 99999 counts 100000 names, so the whole pattern is dropped, yet "ok" after it in
        // the same list is still added.
        auto animation = Read("(frames big%d (0 99999) ok)\n(frameTime 0)");
        EXPECT_EQ(Names(*animation), std::vector<std::string>{"ok"});
        EXPECT_NE(LogCapture::Text().find("data\\m\\a.txt, line 1: frames \"big%d\" names 100000 frames"),
                  std::string::npos)
            << LogCapture::Text();
        EXPECT_NE(LogCapture::Text().find("data\\m\\a.txt, line 2: frameTime 0 is not positive"), std::string::npos)
            << LogCapture::Text();
        // A pattern whose name grows past 255 characters skips that frame.
        auto wide = Read("(frames wide%0300d (1))");
        EXPECT_EQ(wide->frames.count, 0);
    }
    for (const char* keys : {"(frameTime)", "(frames a ())", "(frames a [])", "(frames a [1 2] b [])"}) {
        folder.Write("data\\m\\a.txt", keys);
        Parcon parcon;
        ASSERT_TRUE(parcon.Load("data\\m\\a.txt", true));
        // Declared outside the lambda so that its destructor gives back frames added before the
        // fatal list, such as the two of a [1 2].
        TextureAnimation animation;
        ParconCursor cursor(parcon.root);
        EXPECT_NE(FatalText([&] { animation.Read(cursor); }).find("Plik: data\\m\\a.txt"), std::string::npos) << keys;
    }
}

TEST_F(TextureAnimationTest, AdvanceStepsSkipsAndWraps) {
    auto animation = Frames(4);
    bool finished = false;
    EXPECT_EQ(NameOf(animation->Advance(0.05f, &finished)), "t0");
    EXPECT_EQ(NameOf(animation->Advance(0.05f, &finished)), "t1") << "0.05 + 0.05 makes one frame time";
    EXPECT_NEAR(animation->clock, 0.0f, 1e-6f);
    // 0.35 holds three whole frame times: frame 1 moves to 4, which wraps to 0, and the remaining
    // 0.05 stays on the clock.
    EXPECT_EQ(NameOf(animation->Advance(0.35f, &finished)), "t0") << "three frames on, past the last";
    EXPECT_TRUE(finished);
    EXPECT_NEAR(animation->clock, 0.05f, 1e-6f);
    finished = false;
    // The 0.05 left over plus 1.0 makes 1.05, ten whole steps, and 10 mod 4 is frame 2. The
    // leftover also keeps the sum away from a step boundary, where rounding could cost a frame.
    EXPECT_EQ(NameOf(animation->Advance(1.0f, &finished)), "t2") << "ten frames from frame 0 wrap twice";
    EXPECT_TRUE(finished);
    // Steps that are not forward in time move nothing.
    for (float dt : {-5.0f, 0.0f, std::nanf("")}) EXPECT_EQ(NameOf(animation->Advance(dt)), "t2");
    // Frame 2 and a clock near 0.05 are left from the steps above, so both resets are visible.
    animation->Restart();
    EXPECT_EQ(animation->frame, 0);
    EXPECT_EQ(animation->clock, 0.0f);

    // One frame always shows; none shows nothing.
    auto one = Frames(1, 0.1f, "one");
    EXPECT_EQ(NameOf(one->Advance(7.0f, &finished)), "one0");
    EXPECT_EQ(TextureAnimation().Advance(1.0f), nullptr);
    // A frame time of 0 or less stays on the frame instead of dividing by it.
    for (float frameTime : {0.0f, -0.1f}) {
        auto still = Frames(3, frameTime, "s");
        finished = false;
        EXPECT_EQ(NameOf(still->Advance(0.5f, &finished)), "s0");
        EXPECT_FALSE(finished);
    }
}

TEST_F(TextureAnimationTest, CloneSharesFramesWithAReferenceEachAndKeepsTheFrameTime) {
    auto source = Frames(2, 0.25f);
    // 0.3 at 0.25 a frame leaves the source on frame 1 with 0.05 on its clock, so the zeros
    // expected of the copy show that progress is not cloned.
    source->Advance(0.3f);
    std::unique_ptr<TextureAnimation> copy = source->Clone();
    EXPECT_EQ(Names(*copy), Names(*source));
    EXPECT_EQ(source->frames.data[0]->refCount, 2);
    EXPECT_FLOAT_EQ(copy->frameTime, 0.25f);
    EXPECT_EQ(copy->frame, 0);
    EXPECT_EQ(copy->clock, 0.0f);
    source.reset();
    EXPECT_EQ(copy->frames.data[1]->refCount, 1) << "the copy's references outlive the source";
}

TEST_F(TextureAnimationTest, SetSlotsShowLoopsUntilAOneShotRunsAndHandBackWhenItEnds) {
    TextureAnimationSet set(2);
    ASSERT_TRUE(set.SetSlot(1, Frames(3, 0.25f, "loop")));
    EXPECT_EQ(set.Current(), (std::vector<Texture*>{nullptr, set.permanent[1]->frames.data[0]}))
        << "the slot shows its first frame at once";
    ASSERT_TRUE(set.AddNamed(1, "blink", Frames(4, 0.25f, "blink")));
    ASSERT_TRUE(set.AddNamed(0, "flash", Frames(2, 0.25f, "flash")));
    EXPECT_FALSE(set.Start("Blink")) << "names compare exactly";

    // The times in this test are multiples of 1/8, which floats hold exactly, so frame steps fall
    // precisely where expected. Here one step is taken and 0.125 stays on the clock.
    set.Update(0.375f);
    EXPECT_EQ(NameOf(set.Current()[1]), "loop1");
    ASSERT_TRUE(set.Start("blink"));
    set.Update(0.5f);
    EXPECT_EQ(NameOf(set.Current()[1]), "blink2");
    EXPECT_EQ(set.Current()[0], nullptr) << "a slot without animations shows its material";
    set.Update(0.25f);
    EXPECT_EQ(NameOf(set.Current()[1]), "blink3");
    // The one-shot wraps: in the same update the loop starts over and advances by that step.
    set.Update(0.375f);
    EXPECT_EQ(NameOf(set.Current()[1]), "loop1");
    EXPECT_EQ(set.active[1], nullptr);
    // The restarted loop took one step out of 0.375 and kept 0.125; with 0.25 more it has 0.375
    // again, enough for the next step.
    set.Update(0.25f);
    EXPECT_EQ(NameOf(set.Current()[1]), "loop2");

    // A one-shot on a slot without a loop leaves it empty when done.
    ASSERT_TRUE(set.Start("flash"));
    set.Update(0.25f);
    EXPECT_EQ(NameOf(set.Current()[0]), "flash1");
    // Two frames of 0.25 are over after 0.5, so the one-shot wraps and there is no loop to hand
    // back to.
    set.Update(0.25f);
    EXPECT_EQ(set.Current()[0], nullptr);

    // Removing the loop gives its textures back, so the slot no longer shows one of them.
    ASSERT_TRUE(set.SetSlot(1, nullptr));
    // Checked before any update, because the slot must let go of the texture at once and not at
    // the next step.
    EXPECT_EQ(set.Current()[1], nullptr);
    set.Update(0.25f);
    EXPECT_EQ(set.Current()[1], nullptr);
}

TEST_F(TextureAnimationTest, SetRefusesSlotsOutsideItAndKeepsNamesSortedWithRepeats) {
    TextureAnimationSet none(0);
    // A refused animation is still destroyed and its textures given back, or TearDown would find
    // them in the registry.
    EXPECT_FALSE(none.SetSlot(0, Frames(1)));
    EXPECT_FALSE(none.AddNamed(0, "a", Frames(1)));
    EXPECT_FALSE(none.Start("a"));
    none.Update(0.1f);

    TextureAnimationSet set(3);
    EXPECT_FALSE(set.SetSlot(3, Frames(1)));
    EXPECT_FALSE(set.SetSlot(-1, Frames(1)));
    EXPECT_FALSE(set.AddNamed(5, "a", Frames(1)));
    for (const char* name : {"c", "a", "b", "a", "B"}) ASSERT_TRUE(set.AddNamed(1, name, Frames(1, 0.1f, name)));
    std::vector<std::string> order;
    for (const auto& entry : set.named) order.push_back(entry->name);
    // The order is by character code, so "B" comes before "a", and the repeated "a" is kept as a
    // second entry.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "a", "b", "c"}));
    ASSERT_TRUE(set.Start("a"));
    EXPECT_EQ(NameOf(set.active[1]->frames.data[0]), "a0");
}

TEST_F(TextureAnimationTest, SetCloneCopiesLoopsAndNamedButNotRunningOneShots) {
    TextureAnimationSet set(2);
    set.SetSlot(0, Frames(2, 0.5f, "loop"));
    set.AddNamed(1, "hit", Frames(3, 0.1f, "hit"));
    // 0.6 moves the source's loop to loop1, so loop0 on the clone can only come from a fresh
    // start.
    set.Update(0.6f);
    ASSERT_TRUE(set.Start("hit"));
    std::unique_ptr<TextureAnimationSet> copy = set.Clone();
    EXPECT_EQ(copy->SlotCount(), 2);
    EXPECT_EQ(NameOf(copy->Current()[0]), "loop0") << "the clone starts from the first frame";
    EXPECT_FLOAT_EQ(copy->permanent[0]->frameTime, 0.5f);
    EXPECT_EQ(copy->active[1], nullptr);
    ASSERT_EQ(copy->named.size(), 1u);
    EXPECT_EQ(copy->named[0]->slot, 1);
    EXPECT_NE(copy->named[0]->animation.get(), set.named[0]->animation.get());
    // One reference belongs to each set's own animation; the one-shot running in the source adds
    // no third.
    EXPECT_EQ(set.named[0]->animation->frames.data[0]->refCount, 2);
    EXPECT_TRUE(copy->Start("hit"));
}

}  // namespace
