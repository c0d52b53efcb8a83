// The big-text window and the timed messages: loading the window, its place in the frame, the
// reading time and fades, refreshing a queued key, and the two lists.
#include <gtest/gtest.h>

#include <string>

#include "app/draw/font.h"
#include "app/shell/frame_loop.h"
#include "foundation/text/localisation.h"
#include "game/session/game_config.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/widgets/gui_memo.h"
#include "gui/text/timed_text_queue.h"
#include "gui/gui_manager_fixture.h"
#include "support/scoped_value.h"
#include "support/fixed_width_font.h"

namespace {

// The manager's big-text window from gui.cfg, with a GUI font whose glyphs are all 6 pixels wide,
// so the memos never wrap the short texts used here.
class TimedTextTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        MakeFixedWidthFont(font);
        readSpeed = 0.07f;
    }

    GUIBigText* LoadBigText(const std::string& keys) {
        data.Write("data\\gui\\msg.win", "(screenSize 800 600) (size 800 600) " + keys);
        data.Write("data\\gui\\cfg", "(textMsg data\\gui\\msg.win)");
        if (!guiManager.LoadConfig("data\\gui\\cfg")) return nullptr;
        return dynamic_cast<GUIBigText*>(guiManager.bigTextWindow);
    }
    GUIBigText& Window() {
        GUIBigText* window = LoadBigText(
            "(bigText (name big) (pos 0 300) (size 800 100) (fontColor 1 0 0)) "
            "(smallText (name small) (pos 0 500) (size 800 100))");
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // One frame of the queue after realFrameTime seconds.
    void Step(double seconds, GUIBigText& window) {
        realFrameTime = seconds;
        queue.Update(window);
    }
    static std::string Shown(const GUIMemo* memo) {
        std::string text;
        for (const MemoLine& line : memo->lines) text += (text.empty() ? "" : "|") + line.text;
        return text;
    }
    static uint32_t AlphaOf(const GUIMemo* memo) { return memo->lines.empty() ? 0 : memo->lines[0].colour >> 24; }

    Font font;
    ScopedValue<Font*> fontInUse{guiFont, &font};  // still the GUI's when the base deletes its windows
    ScopedValue<double> keepFrameTime{realFrameTime};
    TimedTextQueue queue;
};

TEST_F(TimedTextTest, TheWindowHoldsTwoMemosIsEmptiedByInputAndDrawnAtItsLevel) {
    GUIBigText* window = LoadBigText("(renderLevel 1) (smallText (name small) (size 100 20))");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bigText, nullptr);
    ASSERT_NE(window->smallText, nullptr);
    EXPECT_EQ(window->FindWidget("small", kGuiMemoKind), window->smallText);
    EXPECT_EQ(window->screenWidth, 800);

    // Without a big memo its messages go; the small list shows.
    queue.Add("lost", false, false, 0);
    queue.Add("kept", false, true, 0);
    queue.Update(*window);
    EXPECT_TRUE(queue.bigMessages.empty());
    EXPECT_EQ(Shown(window->smallText), "kept");
    Pass(10, 10);
    EXPECT_TRUE(window->smallText->lines.empty());

    // Between the windows below and above its render level.
    AddRecorder(*window, "bigtext");
    GUIWindow& low = Make("low", "(renderLevel 0)");
    GUIWindow& high = Make("high", "(renderLevel 2)");
    ASSERT_TRUE(Show(high));
    ASSERT_TRUE(Show(low));
    EXPECT_EQ(Drawn(), "low bigtext high");
    ASSERT_TRUE(Hide(high));
    EXPECT_EQ(Drawn(), "low bigtext");

    // Read again, the key replaces the window.
    GUIBigText* again = LoadBigText("(bigText (name big))");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->bigText, nullptr);
    EXPECT_EQ(again->smallText, nullptr);
}

TEST_F(TimedTextTest, AMessageFadesInStaysForItsReadingTimeAndFadesOut) {
    GUIBigText& window = Window();
    queue.Add("12345678901234567890", false, false, 0);
    queue.Add("next", false, false, 1.0f);
    Step(0.1, window);  // the first showing only starts the clock
    const TimedText& first = *queue.bigMessages.front();
    EXPECT_NEAR(first.duration, 2.4f, 1e-5f);  // 20 x 0.07 + 2 x 0.5
    EXPECT_EQ(first.elapsed, 0.0f);
    EXPECT_EQ(Shown(window.bigText), "12345678901234567890");
    EXPECT_EQ(window.bigText->lines[0].colour, 0x00FF0000u);

    const struct {
        double step;
        uint32_t alpha;
    } frames[] = {{0.1, 51}, {0.15, 128}, {0.25, 255}, {1.3, 255}, {0.3, 153}, {0.2, 51}};
    for (const auto& f : frames) {
        Pass(10, 10);
        Step(f.step, window);
        SCOPED_TRACE(queue.bigMessages.front()->elapsed);
        EXPECT_EQ(AlphaOf(window.bigText), f.alpha);
        EXPECT_EQ(window.bigText->lines[0].colour & 0xFFFFFFu, 0xFF0000u);
    }
    // Past its time the next message takes the memo in the same frame.
    Pass(10, 10);
    Step(0.2, window);
    ASSERT_EQ(queue.bigMessages.size(), 1u);
    EXPECT_EQ(Shown(window.bigText), "next");
    EXPECT_NEAR(queue.bigMessages.front()->duration, 4 * 0.07f + 1.0f + 1.0f, 1e-5f);
    EXPECT_EQ(AlphaOf(window.bigText), 0u);
}

TEST_F(TimedTextTest, MessagesWithNoTimeToShowAreDroppedAtOnce) {
    GUIBigText& window = Window();
    queue.Add("", false, false, 5.0f);  // no characters
    queue.Add("|", false, false, 5.0f);  // two empty lines
    queue.Add("abcd", false, false, -3.0f);  // the negative extra uses its time up
    queue.Add("shown", false, false, 0);
    Step(0.1, window);
    ASSERT_EQ(queue.bigMessages.size(), 1u);
    EXPECT_EQ(Shown(window.bigText), "shown");

    // A missing key is never queued.
    queue.Add("no.such.key", true, false, 0);
    EXPECT_EQ(queue.bigMessages.size(), 1u);
}

TEST_F(TimedTextTest, AQueuedKeyIsRefreshedInsteadOfAddedAgain) {
    localStrings.Set("msg.saved", "Game saved");  // 10 characters: 0.7 s reading, 1.7 s in all
    const struct {
        const char* phase;
        double before;  // seconds shown when the key comes again
        float after;    // elapsed afterwards
    } cases[] = {
        {"fading in", 0.3, 0.3f},
        {"steady", 1.0, 0.5f},         // the full time runs again
        {"fading out", 1.5, 0.2f},     // the same brightness, now rising
        {"not started", -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        GUIBigText& window = Window();
        queue.Clear(false);
        queue.Add("msg.saved", true, false, 0);
        queue.Add("other", false, false, 0);
        if (c.before >= 0) {
            Step(0, window);
            Step(c.before, window);
        }
        const int alpha = TimedTextQueue::Alpha(*queue.bigMessages.front());
        queue.Add("MSG.SAVED", true, false, 0);  // the table finds it in any case
        ASSERT_EQ(queue.bigMessages.size(), 2u);
        EXPECT_NEAR(queue.bigMessages.front()->elapsed, c.after, 1e-5f);
        EXPECT_EQ(TimedTextQueue::Alpha(*queue.bigMessages.front()), alpha);
    }

    // The message keeps its text and key when the table changes language.
    localStrings.Clear();
    localStrings.Set("msg.saved", "Partie enregistree");
    EXPECT_EQ(queue.bigMessages.front()->text, "Game saved");
    EXPECT_TRUE(queue.Contains("msg.saved", false));
}

TEST_F(TimedTextTest, BigAndSmallListsRunApart) {
    localStrings.Set("msg.a", "aaaa");
    localStrings.Set("msg.b", "bbbbbbbb");
    GUIBigText& window = Window();
    queue.Add("msg.a", true, false, 0);
    queue.Add("msg.b", true, true, 0);
    queue.Add("msg.a", false, false, 0);  // a plain text never matches a key
    queue.Add("msg.b", false, true, 0);

    EXPECT_TRUE(queue.Contains("msg.a", false));
    EXPECT_FALSE(queue.Contains("msg.a", true));
    EXPECT_TRUE(queue.Contains("msg.b", true));
    EXPECT_FALSE(queue.Contains("msg.b", false));
    EXPECT_FALSE(queue.Contains("MSG.A", false));  // compared exactly

    Step(0, window);
    Step(0.6, window);
    EXPECT_EQ(Shown(window.bigText), "aaaa");
    EXPECT_EQ(Shown(window.smallText), "bbbbbbbb");
    Step(0.9, window);  // 0.28 + 1 s: the big one ended, the small one (1.56 s) goes on
    EXPECT_EQ(Shown(window.bigText), "msg.a");
    EXPECT_EQ(Shown(window.smallText), "bbbbbbbb");

    // Leaving a location keeps the big messages; entering empties both lists.
    queue.Clear(true);
    EXPECT_EQ(queue.bigMessages.size(), 1u);
    EXPECT_TRUE(queue.smallMessages.empty());
    queue.Add("x", false, true, 0);
    queue.Clear(false);
    EXPECT_TRUE(queue.bigMessages.empty());
    EXPECT_TRUE(queue.smallMessages.empty());
}

}  // namespace
