// The list: rows laid out from the first visible one down to the list's bottom edge, the selection
// by keys, wheel, mouse and scroll bar, and the row tags. Tags are told apart on the Null device's
// trace by their texture column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_widget_factory.h"
#include "gui/gui_window_fixture.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_list.h"
#include "screens/widgets/gui_scrollable.h"

namespace {

// Texture columns of the tag pictures.
const struct {
    const char* name;
    int column;
} kTagPictures[] = {{"on", 0}, {"off", 6}, {"off_sel", 12}, {"off_key", 18}};

// A 16 x 16 picture of the 64 x 32 texture.
std::string TagPicture(const char* pictureName, int column) {
    return std::string("(img (name ") + pictureName + ") (size 16 16) (alpha 0) (def (screenSize 800 600) (coords " +
           std::to_string(column) + " 0 " + std::to_string(column + 4) + " 8) (fileName data\\gui\\btn)))";
}

std::string Tag(const char* key) {
    std::string text = std::string("(") + key + " (size 16 16)";
    // A definition line holds at most 1019 characters: a picture to a line.
    for (const auto& p : kTagPictures) text += "\n " + TagPicture(p.name, p.column);
    return text + ")\n";
}

// A scroll bar beside the list: its track runs from y 121 to 480, the arrows sit above and below.
const char* const kBar =
    "(scrollBar (name bar) (type VERTICAL) (pos 300 500) (size 20 400) (posA 300 480) (sizeA 20 360)\n"
    " (button_up (pos 300 120) (size 20 20)) (button_down (pos 300 500) (size 20 20))\n"
    " (indicator (pos 300 140) (size 20 20)))";

// Counts what a list tells its owner.
class NoticeWindow : public GUIWindow {
public:
    void OnListSelectionChanged(GUIList* list) override {
        ++notices;
        lastList = list;
    }
    int notices = 0;
    GUIList* lastList = nullptr;
};

class ActivatingList : public GUIList {
public:
    void OnItemActivated(int32_t index) override { activated.push_back(index); }
    std::vector<int32_t> activated;
};

std::unique_ptr<GUIObject> MakeActivatingList(const char*) { return std::make_unique<ActivatingList>(); }

// One drawn picture: its left edge, its bottom edge (pixels, y downwards) and its name.
struct DrawnTag {
    int left, bottom;
    std::string name;
    bool operator==(const DrawnTag&) const = default;
};

void PrintTo(const DrawnTag& t, std::ostream* os) { *os << t.name << "@" << t.left << "," << t.bottom; }

// A window with the list "list": 200 x 400, its top at y 100 and its bottom at 500; rows made from
// labelTmp are 200 x 20, so 20 rows fit.
class GuiListTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        RegisterGameScreenClasses();
        SetGuiObjectMaker("LIST", MakeActivatingList);
        mouse.Reset();
        guiManager.mouseMove = 0;
    }
    void TearDown() override {
        RegisterGameScreenClasses();
        mouse.Reset();
        guiManager.mouseMove = 0;
        GuiWindowTest::TearDown();
    }

    ActivatingList& List(const std::string& keys, int rows) {
        data.Write("data\\gui\\list.win", "(name w) (screenSize 800 600) (size 800 600)\n"
                                          "(field LIST (name list) (pos 100 500) (size 200 400) (labelTmp (size 200 20))\n" +
                                              keys + ")");
        auto w = std::make_unique<NoticeWindow>();
        EXPECT_TRUE(w->LoadFile("data\\gui\\list.win"));
        w->SetScreenSize(800, 600, true);
        guiManager.AddWindow(w.get(), false);
        window = w.get();
        windows.push_back(std::move(w));
        auto* list = dynamic_cast<ActivatingList*>(window->FindWidget("list", kGuiListKind));
        EXPECT_NE(list, nullptr);
        for (int i = 0; i < rows; ++i) list->AddText(("row " + std::to_string(i)).c_str());
        return *list;
    }

    static std::vector<int> RowBottoms(const GUIList& list) {
        std::vector<int> out;
        for (const auto& record : list.items)
            if (record->widget->visible) out.push_back(record->widget->bottom);
        return out;
    }
    static std::vector<int> Bottoms(int first, int step, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(first + step * i);
        return out;
    }

    // The tag pictures the list draws, in drawing order.
    std::vector<DrawnTag> RenderTags(GUIList& list) {
        const size_t before = d.GetVertexBuffer(sharedVertexBuffer)->Used();
        list.Render();
        const std::vector<SharedVertex> all = Written();
        std::vector<DrawnTag> out;
        for (size_t i = before; i + 3 < all.size(); i += 4) {
            float minX = all[i].x, minY = all[i].y, u = all[i].u;
            for (size_t k = 1; k < 4; ++k) {
                minX = std::min(minX, all[i + k].x);
                minY = std::min(minY, all[i + k].y);
                u = std::min(u, all[i + k].u);
            }
            std::string pictureName = "?";
            for (const auto& p : kTagPictures)
                if (std::fabs(u - static_cast<float>(p.column) / 64.0f) < 1e-4f) pictureName = p.name;
            // Drawing takes y upwards.
            out.push_back({static_cast<int>(std::lround(minX)), 600 - static_cast<int>(std::lround(minY)), pictureName});
        }
        return out;
    }

    static void Press(int key) {
        keyboard.Reset();
        keyboard.snapshot.SetDown(key, true);
        keyboard.snapshot.SetPressed(key, true);
    }

    NoticeWindow* window = nullptr;
};

TEST_F(GuiListTest, FiftyRowsWithTagsAndABarFillTheListDownToItsBottom) {
    ActivatingList& list = List(Tag("tagLeft") + Tag("tagRight") + kBar, 50);
    auto* bar = dynamic_cast<GUIScrollBar*>(window->FindWidget("bar", kGuiScrollBarKind));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(list.verticalBar, bar);
    EXPECT_EQ(bar->owner, &list);
    EXPECT_EQ(list.MoveSelection(-1), 0);  // from no selection to the first row
    EXPECT_EQ(list.selected, 0);

    std::vector<DrawnTag> expected;
    for (int i = 0; i < 20; ++i) {
        const char* state = i == 0 ? "on" : "off";
        expected.push_back({100, 120 + 20 * i, state});
        expected.push_back({284, 120 + 20 * i, state});
    }
    EXPECT_EQ(RenderTags(list), expected);
    EXPECT_EQ(list.visibleCount, 20);
    EXPECT_EQ(RowBottoms(list), Bottoms(120, 20, 20));
    // Rows begin after the left tag and are narrowed to the room between the tags, for good.
    const GUIObject& first = *list.items[0]->widget;
    EXPECT_EQ(first.left, 116);
    EXPECT_FLOAT_EQ(first.width, 168.0f);
    EXPECT_TRUE(bar->visible);
    EXPECT_EQ(bar->indicator->bottom, 140);  // the thumb at the top of the track

    // Three wheel steps down: the view moves by three rows, the selection stays inside it.
    list.OnWheelDown();
    EXPECT_EQ(list.firstVisible, 3);
    EXPECT_EQ(list.selected, 3);
    expected.clear();
    for (int i = 0; i < 20; ++i) {
        const char* state = i == 0 ? "on" : "off";
        expected.push_back({100, 120 + 20 * i, state});
        expected.push_back({284, 120 + 20 * i, state});
    }
    EXPECT_EQ(RenderTags(list), expected);
    EXPECT_FALSE(list.items[2]->widget->visible);
    EXPECT_EQ(list.items[3]->widget->bottom, 120);
    EXPECT_FLOAT_EQ(list.items[22]->widget->width, 168.0f);  // narrowed when first placed
    EXPECT_FLOAT_EQ(list.items[24]->widget->width, 200.0f);  // never reached by a layout
    EXPECT_NEAR(bar->val, 3.0f / 49.0f, 1e-6f);

    // The last row at the bottom of the track; the wheel at the end moves the selection instead.
    list.SetSelected(49);
    EXPECT_EQ(list.firstVisible, 30);
    list.Render();
    EXPECT_EQ(bar->indicator->bottom, 480);
    list.OnWheelDown();
    EXPECT_EQ(list.firstVisible, 30);
    EXPECT_EQ(list.selected, 49);
}

TEST_F(GuiListTest, TagsShowTheRowStateAndCanBeCentred) {
    ActivatingList& list = List("(labelTmp (size 200 40)) (alignTags center) " + Tag("tagLeft"), 3);
    list.Select(1);
    list.items[2]->tagText = "key";
    list.Render();
    list.items[0]->widget->over = true;
    // Rows are 40 high and the tag 16: centred, it sits 12 pixels above the row's bottom edge.
    const std::vector<DrawnTag> expected = {{100, 128, "off_sel"}, {100, 168, "on"}, {100, 208, "off_key"}};
    EXPECT_EQ(RenderTags(list), expected);
    // A name that is not among the pictures hides them all.
    list.items[2]->tagText = "none";
    EXPECT_EQ(RenderTags(list).size(), 2u);
}

TEST_F(GuiListTest, TheBarShowsOnlyWhenRowsOverflow) {
    const struct {
        int rows;
        int visibleCount;
        bool barShown;
    } cases[] = {{50, 20, true}, {21, 20, true}, {20, 20, false}, {1, 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        ActivatingList& list = List(kBar, c.rows);
        list.Render();
        EXPECT_EQ(list.visibleCount, c.visibleCount);
        EXPECT_EQ(RowBottoms(list), Bottoms(120, 20, c.visibleCount));
        EXPECT_EQ(list.verticalBar->visible, c.barShown);
    }
}

TEST_F(GuiListTest, ItemPosRowsSitAtTheirScreenRowsAndTheRestFollow) {
    // A gap between the rows and a bottom decoration's room shorten the column.
    ActivatingList& list = List("(itemPos 150) (itemPos 200) (itemsSpace 5)", 30);
    list.Render();
    std::vector<int> expected = {150, 200};
    for (int y = 225; y <= 500; y += 25) expected.push_back(y);
    EXPECT_EQ(RowBottoms(list), expected);
    EXPECT_EQ(list.visibleCount, static_cast<int>(expected.size()));

    GUIObject foot;
    foot.screenHeight = 30;
    foot.scaleX = foot.scaleY = 1;
    list.footWidget = &foot;
    list.layoutDirty = true;
    list.Render();
    EXPECT_EQ(RowBottoms(list).back(), 450);
    EXPECT_EQ(foot.bottom, 450 + 5 + 30);
    list.footWidget = nullptr;
}

TEST_F(GuiListTest, KeysMoveTheSelectionAndTheViewFollows) {
    ActivatingList& list = List("", 50);
    list.Render();
    const struct {
        int key;
        int selected, firstVisible;
    } steps[] = {
        {KeyDown, 0, 0},       // no selection: the first row
        {KeyEnd, 49, 0},       // the last row, without scrolling
        {KeyHome, 0, 0},       //
        {KeyPageDown, 19, 0},  // the last visible row
        {KeyPageDown, 39, 20}, // then a page further
        {KeyPageUp, 20, 20},   // the first visible row
        {KeyPageUp, 0, 0},     // then a page back
        {KeyUp, 0, 0},         // nothing above the first row
        {KeyDown, 1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to " << s.selected);
        Press(s.key);
        list.HandleInput(false, true);
        EXPECT_EQ(list.selected, s.selected);
        EXPECT_EQ(list.firstVisible, s.firstVisible);
    }
    EXPECT_EQ(window->lastList, &list);
    EXPECT_TRUE(list.activated.empty());
    Press(KeyEnter);
    list.HandleInput(false, true);
    EXPECT_EQ(list.activated, std::vector<int32_t>{1});
    // Only the selected row's widget answers as the list's selected row.
    EXPECT_TRUE(list.items[1]->widget->IsSelectedInList());
    EXPECT_FALSE(list.items[2]->widget->IsSelectedInList());
}

TEST_F(GuiListTest, AnEmptyListIgnoresKeysTheWheelAndScrollTo) {
    ActivatingList& list = List(kBar, 0);
    for (int key : {KeyDown, KeyUp, KeyHome, KeyEnd, KeyPageUp, KeyPageDown, KeyEnter}) {
        Press(key);
        list.HandleInput(false, true);
    }
    list.OnWheelDown();
    EXPECT_FLOAT_EQ(list.ScrollTo(0.5f), 0.0f);
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(window->notices, 0);
    EXPECT_TRUE(list.activated.empty());
    EXPECT_EQ(list.GetSelected(nullptr), nullptr);
}

TEST_F(GuiListTest, ScrollToClampsTheFractionAndTakesNoNumberAsTheStart) {
    ActivatingList& list = List(kBar, 50);
    const struct {
        float fraction, answer;
        int selected;
    } cases[] = {{0.5f, 0.5f, 24},
                 {2.0f, 1.0f, 49},
                 {-1.0f, 0.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
                 {std::numeric_limits<float>::infinity(), 0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        list.SetSelected(10);
        EXPECT_FLOAT_EQ(list.ScrollTo(c.fraction), c.answer);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_LE(list.firstVisible, list.selected);
        EXPECT_GT(list.firstVisible + 20, list.selected);
    }
}

TEST_F(GuiListTest, AOneRowListPutsTheThumbAtTheStart) {
    ActivatingList& list = List(std::string(kBar) + "", 1);
    GUIScrollBar& bar = *list.verticalBar;
    bar.valMin = 2.0f;
    bar.valMax = 5.0f;
    bar.val = 4.0f;
    list.SetSelected(0);  // the bar gets the range 0 .. 0
    EXPECT_FLOAT_EQ(bar.val, 2.0f);
    list.ClearItems();  // an empty list resets with 0 .. 1
    EXPECT_FLOAT_EQ(bar.val, 2.0f);
    EXPECT_EQ(list.selected, -1);
    EXPECT_TRUE(list.items.empty());
}

TEST_F(GuiListTest, ClicksSelectAndActivateAndAMovingMouseSelectsOnlyWhenAsked) {
    ActivatingList& list = List("", 50);
    list.Render();
    const GUIObject& row5 = *list.items[5]->widget;
    MouseAt(row5.left + 5, row5.bottom - 5);
    mouse.pressed = mouse.buttons = GUIButton::kLeftButton;
    list.HandleInput(true, true);
    EXPECT_EQ(list.selected, 5);
    EXPECT_EQ(list.activated, std::vector<int32_t>{5});
    EXPECT_EQ(window->notices, 1);
    mouse.Reset();

    // Hovering another row: nothing without mouseMoveSelect, and with it only once the mouse moved.
    const GUIObject& row7 = *list.items[7]->widget;
    MouseAt(row7.left + 5, row7.bottom - 5);
    guiManager.mouseMove = 1;
    list.HandleInput(true, true);
    EXPECT_EQ(list.selected, 5);
    list.mouseMoveSelect = true;
    guiManager.mouseMove = 0;
    list.HandleInput(true, true);
    EXPECT_EQ(list.selected, 5);
    guiManager.mouseMove = 1;
    list.HandleInput(true, true);
    EXPECT_EQ(list.selected, 7);
    EXPECT_EQ(window->notices, 2);
    EXPECT_EQ(list.activated.size(), 1u);
}

TEST_F(GuiListTest, RowsComeAndGoWithTheWindow) {
    ActivatingList& list = List("(field LABEL (name fixed) (size 150 20))", 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.items[0]->widget->name, "fixed");
    GUIObject* made = list.items[1]->widget;
    EXPECT_EQ(made->ownerWindow, window);
    EXPECT_EQ(made->parent, &list);
    list.InsertText(0, "top");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.items[2]->widget, made);
    list.RemoveItem(2, false);
    EXPECT_EQ(made->parent, nullptr);
    EXPECT_EQ(made->ownerWindow, window);  // kept: the window still owns it
    list.RemoveItem(0, true);
    EXPECT_EQ(list.Count(), 2);
    list.ClearItems();
    EXPECT_EQ(window->FindWidget("fixed", 0), nullptr);
    EXPECT_EQ(made->ownerWindow, window);
}

TEST_F(GuiListTest, ReplacedPartsLeaveNoReferenceInTheWindow) {
    // Parts are loaded with the window: one marked as its default must not outlive its place there.
    ActivatingList& list = List("(labelTmp (default 1)) (labelTmp (size 200 20))\n"
                                "(arrowUp (default 1) (controlGUI other)) (arrowUp (size 20 20))\n" +
                                    std::string(kBar),
                                3);
    EXPECT_EQ(window->defaultWidget, nullptr);
    EXPECT_EQ(window->visibilityWatchWidgets.count, 0);
    // The same for the bar's elements when the bar goes.
    std::unique_ptr<GUIScrollBar> bar(list.verticalBar);
    list.verticalBar = nullptr;
    ASSERT_TRUE(window->widgets.Remove(bar.get()));  // out of the list, still of the window
    window->defaultWidget = bar->indicator.get();
    bar.reset();
    EXPECT_EQ(window->defaultWidget, nullptr);
}

}  // namespace
