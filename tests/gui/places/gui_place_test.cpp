// Item places: the grid keys, drop tests and snapping, free-area search, placing and removing,
// the mirror pair and the saved arrangement.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/places/gui_place_mirror.h"
#include "gui/windows/gui_window.h"
#include "gui/gui_window_fixture.h"
#include "items/item.h"
#include "items/item_types.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"
#include "support/log_capture.h"

// Areas compare and print whole in expectations.
static bool operator==(const GUIPlaceArea& a, const GUIPlaceArea& b) {
    // Both corners belong to the area, so {1, 0, 1, 0} is a single cell and {0, 0, 1, 2} is two
    // columns by three rows.
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
static std::ostream& operator<<(std::ostream& out, const GUIPlaceArea& a) {
    return out << "(" << a.x0 << " " << a.y0 << " " << a.x1 << " " << a.y1 << ")";
}

namespace {

// A window on the whole 800 x 600 screen with a 4 x 3 place of 100-pixel cells whose top-left
// corner is at (100, 100) and whose bottom edge lies at y 400.
const char* const kBag =
    "(screenSize 800 600) (size 800 600)"
    " (field PLACE (name bag) (pos 100 400) (size 400 300) (cells 4 3  1 1 1 1  1 1 1 1  1 1 1 1) %s)";

// The width and height of a cell, 400 / 4 and 300 / 3. Units and pixels are equal in these tests
// because the 800 x 600 windows are shown on an 800 x 600 screen.
constexpr float kCell = 100.0f;

// An item whose widget, a cells-sized square, waits in the manager's holder window.
class TestItem : public Item {
public:
    // The size is given in units and in pixels by hand, since drop tests and centring work in
    // pixels. The link back from widget to item is set before the window takes the widget, because
    // TearDown finds items through it.
    explicit TestItem(float across = 1, float up = 1) {
        guiObject = new GUIDynamic;
        guiObject->item = this;
        guiObject->width = across * kCell;
        guiObject->height = up * kCell;
        guiObject->screenWidth = guiObject->width;
        guiObject->screenHeight = guiObject->height;
        guiManager.holderWindow.AddWidget(guiObject);
    }
    // Gives a new one-cell item and does not carry over this one's size.
    GameObject* Clone() override { return new TestItem; }
};

// Prepares a holder window at scale 1 and two item files for CreateByName. A TestItem's widget
// starts out in the holder window and comes back there when a place releases it to that window.
class GuiPlaceTest : public GuiWindowTest {
protected:
    static void SetUpTestSuite() {
        // The kind goes with the extension of the .testitem files written in SetUp, so loading one
        // of them by name yields a TestItem.
        DynamicObjectManager::RegisterKind("TESTITEM", [] { return static_cast<DynamicObject*>(new TestItem); });
    }
    void SetUp() override {
        GuiWindowTest::SetUp();
        gameSession.useDynTemplates = 0;
        guiManager.holderWindow.SetScreenSize(800, 600, false);
        data.Write("data\\items\\sword.testitem", "(name sword)\n");
        data.Write("data\\items\\ring.testitem", "(name ring)\n");
    }
    void TearDown() override {
        // Items left in the holder window go with their widgets.
        while (guiManager.holderWindow.dynamicWidgets.widgets.count > 0) {
            // The first entry is taken each time because the list shrinks: deleting an item must
            // also take its widget out of the window, or this loop would not end. A widget without
            // an item is removed and deleted by hand.
            auto* widget = static_cast<GUIDynamic*>(guiManager.holderWindow.dynamicWidgets.widgets[0]);
            if (widget->item) {
                delete widget->item;
            } else {
                guiManager.holderWindow.RemoveWidget(widget);
                delete widget;
            }
        }
        gameSession.useDynTemplates = 1;
        GuiWindowTest::TearDown();
    }

    // Loads the 4 x 3 bag with extra keys inserted into the PLACE field. The text is cut at 511
    // characters, so the keys have to stay short. A test that needs a second bag beside the first
    // gives it another file name.
    GUIPlace& Bag(const std::string& keys = "", const std::string& file = "bag.win") {
        char text[512];
        std::snprintf(text, sizeof text, kBag, keys.c_str());
        GUIWindow& window = LoadWindow(text, file);
        auto* place = static_cast<GUIPlace*>(window.FindWidget("bag", kGuiPlaceKind));
        EXPECT_NE(place, nullptr);
        return *place;
    }

    // A widget of the size in cells whose bottom-left corner lies at (x, y) in cells of the place.
    static GUIDynamic* WidgetAt(TestItem& item, const GUIPlace& place, float x, float y) {
        GUIDynamic* widget = item.guiObject;
        // x and y count cells from the place's bottom-left corner, while screenY grows downwards,
        // hence the minus: in the bag, y 1 gives 400 - 100 = 300. Only the pixel position is set,
        // which is what the drop test reads here.
        widget->screenX = place.screenX + x * place.cellWidth;
        widget->screenY = place.screenY - y * place.cellHeight;
        return widget;
    }

    static GUIPlaceArea Bounds(GUIPlace& place, GUIDynamic* widget) {
        // Starting from -1 keeps a failed lookup from passing for the cell (0, 0).
        GUIPlaceArea area{-1, -1, -1, -1};
        EXPECT_TRUE(place.GetItemBounds(widget, area));
        return area;
    }
};

TEST_F(GuiPlaceTest, CellsBuildTheGridTopRowFirstAndRefuseSizesOutsideASignedByte) {
    // After the two sizes the numbers are read row by row from the top, but CellAt counts rows
    // from the bottom. The first pair, 1 0, is therefore (0, 1) and (1, 1), and the 0 makes the
    // top-right cell unusable.
    GUIWindow& w = LoadWindow(
        "(screenSize 800 600) (size 800 600)"
        " (field PLACE (name p) (pos 100 300) (size 200 200) (cells 2 2  1 0  1 1))");
    auto& place = *static_cast<GUIPlace*>(w.FindWidget("p", kGuiPlaceKind));
    ASSERT_EQ(place.columns, 2);
    EXPECT_EQ(place.CellAt(0, 1)->usable, 1);
    EXPECT_EQ(place.CellAt(1, 1)->usable, 0);
    EXPECT_EQ(place.CellAt(1, 0)->usable, 1);
    EXPECT_EQ(place.cellWidth, kCell);

    // The top-right square is no cell: not for drops, not for the mouse.
    TestItem item;
    // TestPlacement answers -1 where the widget cannot lie at all, and otherwise the number of
    // item widgets already under it, so 0 means a free spot.
    EXPECT_EQ(place.TestPlacement(WidgetAt(item, place, 1, 1), nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(place.TestPlacement(WidgetAt(item, place, 1, 0), nullptr, nullptr, nullptr), 0);
    // The first point is inside the place's rectangle but on the unusable cell, the last one is to
    // the right of the rectangle, and the two between are on usable cells.
    const struct {
        int32_t mx, my;
        bool hit;
    } mice[] = {{250, 150, false}, {150, 150, true}, {250, 250, true}, {350, 250, false}};
    for (const auto& m : mice) {
        MouseAt(m.mx, m.my);
        EXPECT_EQ(place.HitTest(), m.hit) << m.mx << " " << m.my;
    }

    // Each text has one size outside 1 to 127: no columns, 128 rows, -3 columns and 200 columns.
    for (const char* cells : {"0 2", "2 128", "-3 1", "200 1"}) {
        SCOPED_TRACE(cells);
        LogCapture log;
        GUIWindow& bad = LoadWindow(std::string("(screenSize 800 600) (size 800 600)\n"
                                                "(field PLACE (name p) (pos 100 300) (size 200 200) (cells ") +
                                        cells + " 1 1))",
                                    "bad.win");
        auto& refused = *static_cast<GUIPlace*>(bad.FindWidget("p", kGuiPlaceKind));
        // A refused grid leaves the place without cells but in the window, so hit test, drop test
        // and placing must each cope with an empty grid.
        EXPECT_EQ(refused.columns, 0);
        EXPECT_TRUE(refused.cells.empty());
        EXPECT_NE(LogCapture::Text().find("bad.win\", line 2"), std::string::npos) << LogCapture::Text();
        MouseAt(150, 250);
        EXPECT_FALSE(refused.HitTest());
        EXPECT_EQ(refused.TestPlacement(WidgetAt(item, refused, 0, 0), nullptr, nullptr, nullptr), -1);
        EXPECT_FALSE(refused.PlaceItem(item.guiObject, nullptr, true));
    }
}

TEST_F(GuiPlaceTest, APlaceOfNoCellSizeAnswersNotHitAndMinusOne) {
    GUIPlace place;
    // SetGrid succeeds although the place has no width or height, which leaves its cells without a
    // size. The edges are then set by hand so that the mouse is inside the rectangle, and the
    // answers have to come from the check of the cell size, without dividing by it.
    ASSERT_TRUE(place.SetGrid(2, 2));
    for (GUIPlaceCell& cell : place.cells) cell.usable = 1;
    place.left = place.top = 0;
    place.right = place.bottom = 100;
    MouseAt(10, 10);
    EXPECT_FALSE(place.HitTest());
    TestItem item;
    DynArray<GUIPlaceCell*> list;
    // Filled beforehand to show that the list is emptied on the way out with -1 as well.
    list.Append(&place.cells[0]);
    EXPECT_EQ(place.TestPlacement(item.guiObject, &list, nullptr, nullptr), -1);
    EXPECT_EQ(list.count, 0);
}

TEST_F(GuiPlaceTest, DropsSnapToTheNearerCellEdgeAndAnExactSizeTakesNoExtraCell) {
    GUIPlace& bag = Bag();
    // On each axis the edge that lies nearer to a cell boundary anchors the area. At x 1.3 a width
    // of 1 is 0.3 past boundary 1 and ends 0.7 before 3, so it starts at column 1. At 1.7 its
    // right edge at 2.7 is just 0.3 before 3, so it ends with column 2.
    const struct {
        float across, up;  // widget size in cells
        float x, y;        // its bottom-left corner in cells
        GUIPlaceArea area;
    } cases[] = {
        {1, 1, 1.3f, 0.3f, {1, 0, 1, 0}},    // left and bottom edges nearer
        {0.9f, 1, 1.3f, 0, {1, 0, 1, 0}},    // 0.3 past one boundary, 0.8 before the next
        {1, 1, 1.5f, 0.5f, {2, 1, 2, 1}},    // a tie anchors the right and top edges
        {1, 1, 1.7f, 1.6f, {2, 2, 2, 2}},
        {2, 3, 0, 0, {0, 0, 1, 2}},          // exactly 2 x 3 cell sizes: 2 x 3 cells
        {2, 3, 0.2f, 0.1f, {0, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.across << "x" << c.up << " at " << c.x << " " << c.y);
        TestItem item(c.across, c.up);
        GUIPlaceArea area;
        EXPECT_EQ(bag.TestPlacement(WidgetAt(item, bag, c.x, c.y), nullptr, nullptr, &area), 0);
        EXPECT_EQ(area, c.area);
        EXPECT_TRUE(bag.placeable);
        // The highlight starts at the area's bottom-left corner in pixels. For {2, 1, 2, 1} that
        // is x 100 + 200 = 300 and y 400 - 100 = 300, and the width is 100 because both end
        // columns count.
        EXPECT_EQ(bag.highlightX, static_cast<int32_t>(100 + c.area.x0 * kCell));
        EXPECT_EQ(bag.highlightY, static_cast<int32_t>(400 - c.area.y0 * kCell));
        EXPECT_EQ(bag.highlightWidth, static_cast<int32_t>((c.area.x1 - c.area.x0 + 1) * kCell));
    }
    TestItem wide(2, 1);
    // The right edge at 4.9 is nearer to a boundary than the left one at 2.9, so the widget would
    // take columns 3 and 4, and the last column is 3.
    EXPECT_EQ(bag.TestPlacement(WidgetAt(wide, bag, 2.9f, 0), nullptr, nullptr, nullptr), -1);  // off the right
    // The highlight lasts one frame.
    bag.HandleInput(true, true);
    // HandleInput wipes what the drop test left behind, so the test has to be repeated in each
    // frame for its highlight to be drawn.
    EXPECT_EQ(bag.highlightWidth, 0);
    EXPECT_FALSE(bag.placeable);
}

TEST_F(GuiPlaceTest, TheDropTestCountsTheItemWidgetsUnderTheAreaAndRefusedClasses) {
    GUIPlace& bag = Bag();
    TestItem a, b, big(2, 1);
    const GUIPlaceArea at1{1, 0, 1, 0};
    ASSERT_TRUE(bag.PlaceItem(a.guiObject, &at1, true));
    EXPECT_EQ(Bounds(bag, a.guiObject), at1);
    const GUIPlaceArea at2{2, 0, 2, 0};
    ASSERT_TRUE(bag.PlaceItem(b.guiObject, &at2, true));

    GUIDynamic* first = nullptr;
    DynArray<GUIPlaceCell*> list;
    // The big widget covers two cells. At x 0 it meets a in column 1, and one widget in the way
    // still counts as placeable. At x 1 it lies over both a and b, which is too many. At (2, 1) it
    // is in the row above them and meets none.
    EXPECT_EQ(bag.TestPlacement(WidgetAt(big, bag, 0, 0), &list, &first, nullptr), 1);
    EXPECT_EQ(first, a.guiObject);
    EXPECT_EQ(list.count, 2);
    EXPECT_TRUE(bag.placeable);
    EXPECT_GE(bag.TestPlacement(WidgetAt(big, bag, 1, 0), nullptr, &first, nullptr), 2);
    EXPECT_FALSE(bag.placeable);
    EXPECT_EQ(bag.TestPlacement(WidgetAt(big, bag, 2, 1), nullptr, &first, nullptr), 0);
    // first has been written by the calls before, so a null here shows that the test clears it
    // when it meets no widget.
    EXPECT_EQ(first, nullptr);

    // Widgets carry their item's group bits; the place takes those within its accepted classes.
    const uint32_t gold = ItemTypeGroup(ItemTypeMaskFromName("GOLD", true));
    const uint32_t ring = ItemTypeGroup(ItemTypeMaskFromName("RING", true));
    const uint32_t sword = ItemTypeGroup(ItemTypeMaskFromName("WEAPON_HIT_SWORD1", true));
    // A place without class keys takes everything, several words add up, and exceptClass takes its
    // classes out of the accepted ones. GOLD RING makes 0x00020000 | 0x10000000 = 0x10020000,
    // which contains the ring's bit and none of the sword's 0x000C0000.
    const struct {
        const char* keys;
        uint32_t itemClass;
        bool accepted;
    } classes[] = {
        {"", sword, true},
        {"(acceptClass ALL)", sword, true},
        {"(acceptClass GOLD)", gold, true},
        {"(acceptClass GOLD)", ring, false},
        {"(acceptClass GOLD RING)", ring, true},
        {"(acceptClass GOLD RING)", sword, false},
        {"(acceptClass ALL) (exceptClass RING)", ring, false},
        {"(acceptClass ALL) (exceptClass RING)", gold, true},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(testing::Message() << c.keys << " " << std::hex << c.itemClass);
        GUIPlace& other = Bag(c.keys, "classes.win");
        TestItem item;
        item.guiObject->itemClass = c.itemClass;
        EXPECT_EQ(other.AcceptsItem(item.guiObject), c.accepted);
        // The cell under the widget is free in each row, so a result other than 0 can come from
        // the class alone.
        EXPECT_EQ(other.TestPlacement(WidgetAt(item, other, 0, 0), nullptr, nullptr, nullptr) == 0, c.accepted);
    }
}

// A mask is built up along the word: WEAPON is 0x00040000, _HIT adds 0x00080000, and the kind of
// sword adds 4 in the lower half. The upper 16 bits are the group and the lower 16 the kind within
// it. Case matters, and an unknown, empty or missing word gives 0.
TEST_F(GuiPlaceTest, ClassWordsGiveTheirTypeMasksByPrefix) {
    const struct {
        const char* word;
        bool groupOnly;
        uint32_t mask;
    } cases[] = {
        {"GOLD", false, 0x00020000},
        {"WEAPON", false, 0x00040000},
        {"WEAPON_HIT", false, 0x000C0000},
        {"WEAPON_HIT_SWORD12", false, 0x000C0004},  // a kind that begins with a listed word
        {"WEAPON_SHOT", false, 0x00140000},
        {"WEAPON_SHOT_FIRE_SHOTGUN", false, 0x00340008},
        {"WEAPON_SHOT_FIRE_SAWNOFFSHOTGUN", false, 0x00340010},
        {"WEAPON_SHOT_THROW_CROSSBOW", false, 0x00540002},
        {"WEAPON_MAGIC_STAFF", false, 0x00840001},
        {"ARMOUR", false, 0x01000000},
        {"ARMOUR_HELMET", false, 0x05000000},
        {"RING", false, 0x10000000},
        {"MAGIC_SCROLL", false, 0x80000002},
        {"MEDKIT", false, 0x20000000},
        {"MANAKIT", false, 0x40000000},
        {"ALL", false, 0xFFFFFFFF},
        {"ALL", true, 0xFFFF0000},
        {"gold", false, 0},
        {"", false, 0},
        {nullptr, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(none)");
        EXPECT_EQ(ItemTypeMaskFromName(c.word, c.groupOnly), c.mask);
    }
    // Drops the lower half, as asking for the group alone does in the table.
    EXPECT_EQ(ItemTypeGroup(0x000C0004), 0x000C0000u);
}

// A window that refuses or takes items itself.
class VerdictWindow : public GUIWindow {
public:
    // As the test below uses it, 0 leaves the decision to the place, 1 means the window takes the
    // item itself and 2 refuses it.
    int32_t CanAcceptItem(GUIPlace*, GUIDynamic*) override { return verdict; }
    void OnPlaceItemAdded(GUIPlace*, GUIDynamic*) override { ++added; }
    void OnPlaceItemRemoved(GUIPlace*, GUIDynamic*) override { ++removed; }
    int32_t verdict = 0;
    int added = 0, removed = 0;
};

TEST_F(GuiPlaceTest, TheWindowsVerdictRefusesOrTakesTheDropWithoutHighlight) {
    VerdictWindow window;
    // Built by hand because the place has to sit in a VerdictWindow. The place gets its width and
    // height before SetGrid and SetScreenSize, since without them its cells would have no size.
    window.referenceWidth = window.width = 800;
    window.referenceHeight = window.height = 600;
    window.SetScreenSize(800, 600, false);
    auto* place = new GUIPlace;
    place->width = 400;
    place->height = 300;
    place->x = 100;
    place->y = 400;
    window.AddWidget(place);
    ASSERT_TRUE(place->SetGrid(4, 3));
    for (GUIPlaceCell& cell : place->cells) cell.usable = 1;
    place->SetScreenSize(800, 600, 800, 600);
    TestItem item, other;
    const GUIPlaceArea corner{0, 0, 0, 0};
    ASSERT_TRUE(place->PlaceItem(other.guiObject, &corner, true));
    EXPECT_EQ(window.added, 1);

    window.verdict = 2;
    // The cells are free, so the refusal comes from the window alone. The highlight is still set,
    // just not as placeable.
    EXPECT_GE(place->TestPlacement(WidgetAt(item, *place, 2, 2), nullptr, nullptr, nullptr), 2);
    EXPECT_FALSE(place->placeable);
    EXPECT_NE(place->highlightWidth, 0);
    window.verdict = 1;
    // Cleared because the refused drop left a width here, which would hide whether the next test
    // sets one.
    place->highlightWidth = 0;
    GUIDynamic* first = nullptr;
    // The widget is held over the cell where other lies. When the window takes the drop itself,
    // the cells are not asked, so the answer is 0 and not 1.
    EXPECT_EQ(place->TestPlacement(WidgetAt(item, *place, 0, 0), nullptr, &first, nullptr), 0);
    EXPECT_EQ(first, nullptr);  // widgets under the area do not count
    EXPECT_EQ(place->highlightWidth, 0);

    place->RemoveItem(other.guiObject, &guiManager.holderWindow);
    EXPECT_EQ(window.removed, 1);
    EXPECT_EQ(other.guiObject->ownerWindow, &guiManager.holderWindow);
}

TEST_F(GuiPlaceTest, FreeAreasAreSearchedFromTheCornerAndInTheOrderOfThePlacementBits) {
    // Rows count from the bottom, so in this 4 x 3 grid top is row 2 and right is column 3. An
    // area of -1 marks the row in which nothing may be found.
    const struct {
        const char* placeType;
        bool fillCorner;  // (0, 2) taken first
        GUIPlaceArea area;
    } cases[] = {
        {"LEFT_TOP", false, {0, 2, 0, 2}},
        {"LEFT_BOTTOM", false, {0, 0, 0, 0}},
        {"RIGHT_TOP ROW", false, {3, 2, 3, 2}},
        {"RIGHT_BOTTOM", false, {3, 0, 3, 0}},
        {"LEFT_TOP", true, {0, 1, 0, 1}},      // columns first: down the left column
        {"LEFT_TOP ROW", true, {1, 2, 1, 2}},  // rows first: along the top row
        {"COLUMN", false, {-1, -1, -1, -1}},   // no corner: nothing is found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.placeType << (c.fillCorner ? " filled" : ""));
        GUIPlace& bag = Bag(std::string("(placeType ") + c.placeType + ")", "search.win");
        TestItem blocker, item;
        if (c.fillCorner) {
            const GUIPlaceArea corner{0, 2, 0, 2};
            ASSERT_TRUE(bag.PlaceItem(blocker.guiObject, &corner, false));
        }
        // The -1 start values also show that a failed search leaves the caller's area untouched.
        GUIPlaceArea area{-1, -1, -1, -1};
        EXPECT_EQ(bag.FindFreeArea(item.guiObject, area), c.area.x0 >= 0);
        EXPECT_EQ(area, c.area);
        // The items end with this row, so the place first gives their widgets back to the holder
        // window.
        bag.RemoveAllItems(&guiManager.holderWindow, false);
    }
    // Without a place type the widget's own bits (LEFT_TOP + COLUMN by default) count.
    GUIPlace& bag = Bag("", "search.win");
    TestItem item;
    // The words are given in lower case here, which the parser of place flags accepts, unlike the
    // class words.
    item.guiObject->autoPlace = ParsePlaceFlags("right_bottom");
    GUIPlaceArea area;
    ASSERT_TRUE(bag.FindFreeArea(item.guiObject, area));
    EXPECT_EQ(area, (GUIPlaceArea{3, 0, 3, 0}));
}

TEST_F(GuiPlaceTest, PlacingCentresTheWidgetAndRefusesAreasThatAreTakenOrOffTheGrid) {
    GUIPlace& bag = Bag();
    TestItem small(0.5f, 0.5f), other;
    // The area is larger than the half-cell widget needs. PlaceItem takes a given area as it
    // stands and does not shrink it to the widget's size.
    const GUIPlaceArea area{1, 1, 2, 2};
    ASSERT_TRUE(bag.PlaceItem(small.guiObject, &area, true));
    GUIDynamic* widget = small.guiObject;
    EXPECT_EQ(widget->place, &bag);
    EXPECT_EQ(widget->parent, &bag);
    EXPECT_EQ(widget->ownerWindow, bag.ownerWindow);
    // The area begins at column 1 and row 1 and is 200 pixels wide for a widget of 50, which
    // leaves 75 on each side: x is 100 + 100 + 75 = 275 and the bottom edge is 400 - 100 - 75 =
    // 225.
    EXPECT_FLOAT_EQ(widget->screenX, 100 + 100 + (200 - 50) / 2.0f);
    EXPECT_FLOAT_EQ(widget->screenY, 400 - 100 - (200 - 50) / 2.0f);
    EXPECT_EQ(bag.GetItem(0), &small);
    EXPECT_EQ(bag.GetItem(1), nullptr);

    // In order: a cell already taken, a column below 0, a column past 3, a row past 2, and a first
    // column greater than the last.
    for (const GUIPlaceArea& refused : {GUIPlaceArea{2, 2, 2, 2}, GUIPlaceArea{-1, 0, 0, 0},
                                        GUIPlaceArea{3, 0, 4, 0}, GUIPlaceArea{0, 2, 0, 3},
                                        GUIPlaceArea{1, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << refused);
        EXPECT_FALSE(bag.PlaceItem(other.guiObject, &refused, true));
        EXPECT_EQ(other.guiObject->place, nullptr);
        // A refused item must not have been detached on the way: it still belongs to the holder
        // window and to no place.
        EXPECT_EQ(other.guiObject->ownerWindow, &guiManager.holderWindow);
    }
    // The widget's own cells are taken too: put down again over them, it stays where it lies, and
    // the search for room does not answer its own spot.
    for (const GUIPlaceArea& overlapping :
         {area, GUIPlaceArea{2, 2, 2, 2}, GUIPlaceArea{0, 0, 1, 1}, GUIPlaceArea{2, 1, 3, 2}}) {
        SCOPED_TRACE(testing::Message() << "again on " << overlapping);
        EXPECT_FALSE(bag.IsAreaFree(widget, overlapping));
        EXPECT_FALSE(bag.PlaceItem(widget, &overlapping, true));
        EXPECT_EQ(Bounds(bag, widget), area);
        // The area {0, 0, 1, 1} was refused because of (1, 1) alone, so an empty (0, 0) shows that
        // the cells were checked before any was written.
        EXPECT_EQ(bag.CellAt(0, 0)->itemWidget, nullptr);
        EXPECT_EQ(bag.placedWidgets.count, 1);
        EXPECT_EQ(widget->place, &bag);
        EXPECT_EQ(widget->parent, &bag);
    }
    {
        // Filled around it, the place has no room left for it.
        GUIPlace& full = Bag("", "full.win");
        TestItem lone;
        ASSERT_TRUE(full.PlaceItem(lone.guiObject, nullptr, true));
        std::vector<std::unique_ptr<TestItem>> fillers;
        // lone takes one of the 4 x 3 = 12 cells and the loop the other 11. With no area given,
        // PlaceItem looks for a free one itself.
        for (int i = 1; i < 12; ++i) {
            fillers.push_back(std::make_unique<TestItem>());
            ASSERT_TRUE(full.PlaceItem(fillers.back()->guiObject, nullptr, true)) << i;
        }
        GUIPlaceArea none{-1, -1, -1, -1};
        EXPECT_FALSE(full.FindFreeArea(lone.guiObject, none));
        EXPECT_FALSE(full.PlaceItem(lone.guiObject, nullptr, true));
        EXPECT_EQ(Bounds(full, lone.guiObject), (GUIPlaceArea{0, 2, 0, 2}));
        full.RemoveAllItems(&guiManager.holderWindow, false);
    }
    // Moving within the place frees the old cells.
    const GUIPlaceArea moved{0, 0, 0, 0};
    // This succeeds because the new cell is not among the widget's own cells, columns and rows 1
    // to 2.
    ASSERT_TRUE(bag.PlaceItem(widget, &moved, true));
    EXPECT_EQ(bag.placedWidgets.count, 1);
    EXPECT_EQ(Bounds(bag, widget), moved);
    EXPECT_EQ(bag.CellAt(2, 2)->itemWidget, nullptr);

    bag.RemoveItem(widget, nullptr);
    EXPECT_EQ(widget->place, nullptr);
    EXPECT_EQ(widget->ownerWindow, nullptr);
    EXPECT_EQ(widget->parent, nullptr);
    EXPECT_EQ(bag.CellAt(0, 0)->itemWidget, nullptr);
    // Removed without a target window, the widget belonged to none, so the test hands it back to
    // the holder window.
    guiManager.holderWindow.AddWidget(widget);
}

TEST_F(GuiPlaceTest, RemovingEverythingMovesOrDeletesTheWidgetsAndTheirItems) {
    GUIPlace& bag = Bag();
    TestItem kept;
    ASSERT_TRUE(bag.PlaceItem(kept.guiObject, nullptr, true));
    // The first argument is the window that receives the widgets, and nullptr has them deleted.
    // The second tells whether their items are deleted too.
    bag.RemoveAllItems(&guiManager.holderWindow, false);
    EXPECT_EQ(kept.guiObject->ownerWindow, &guiManager.holderWindow);
    EXPECT_EQ(bag.placedWidgets.count, 0);

    // Deleted with their items; an owning actor lets its item go first.
    Actor hero;
    hero.id = 7;
    // Both items are on the heap because RemoveAllItems deletes them below. An item on the stack
    // may only go through it with false.
    auto* carried = new TestItem;
    carried->owner = &hero;
    auto* loose = new TestItem;
    ASSERT_TRUE(bag.PlaceItem(carried->guiObject, nullptr, true));
    ASSERT_TRUE(bag.PlaceItem(loose->guiObject, nullptr, true));
    bag.RemoveAllItems(nullptr, true);  // the sanitizer sees any double or missed deletion
    EXPECT_EQ(bag.placedWidgets.count, 0);
    EXPECT_EQ(bag.children.count, 0);

    // Without deleting items, the items forget their deleted widgets.
    TestItem survivor;
    ASSERT_TRUE(bag.PlaceItem(survivor.guiObject, nullptr, true));
    bag.RemoveAllItems(nullptr, false);
    // survivor still has its own end to come, and a pointer left here would lead it to a widget
    // that is already deleted.
    EXPECT_EQ(survivor.guiObject, nullptr);
}

TEST_F(GuiPlaceTest, ReservedItemsAreTakenOutIntoTheHolderWindow) {
    GUIPlace& bag = Bag();
    TestItem reserved, plain, other;
    reserved.reserved = 1;
    for (TestItem* item : {&reserved, &plain}) ASSERT_TRUE(bag.PlaceItem(item->guiObject, nullptr, true));
    DynArray<Item*> taken, rest;
    // The first list receives the reserved items and the result is their number. With nullptr for
    // the second list, the other items stay in the place.
    EXPECT_EQ(bag.TakeOutReserved(&taken, nullptr), 1);
    ASSERT_EQ(taken.count, 1);
    EXPECT_EQ(taken[0], &reserved);
    EXPECT_EQ(reserved.guiObject->ownerWindow, &guiManager.holderWindow);
    EXPECT_EQ(plain.guiObject->place, &bag);
    ASSERT_TRUE(bag.PlaceItem(other.guiObject, nullptr, true));
    // Nothing reserved is left, so the result is 0, but with a second list given, plain and other
    // are taken out as well and the place ends up empty.
    EXPECT_EQ(bag.TakeOutReserved(&taken, &rest), 0);
    EXPECT_EQ(rest.count, 2);
    EXPECT_EQ(bag.placedWidgets.count, 0);
}

TEST_F(GuiPlaceTest, MirroredWidgetsLandInTheNamingPlaceAndBlockTheirPartnersCells) {
    GUIWindow& w = LoadWindow(
        "(screenSize 800 600) (size 800 600)"
        " (field PLACE (name right) (pos 300 200) (size 100 200) (cells 1 2  1 1))"
        " (field PLACE (name left) (pos 100 200) (size 100 100) (cells 1 1  1) (mirror right))"
        " (field PLACE_MIRROR (name view) (pos 0 100) (size 10 10) (hiTechMirror)"
        " (img (name a) (alpha 255) (def (screenSize 800 600) (fileName data\\gui\\btn))))");
    auto& left = *static_cast<GUIPlace*>(w.FindWidget("left", kGuiPlaceKind));
    auto& right = *static_cast<GUIPlace*>(w.FindWidget("right", kGuiPlaceKind));
    // The mirror key stands in left alone, yet the link must be set in both places. The roles tell
    // them apart: 1 is the place that names its partner, 2 the one that is named.
    ASSERT_EQ(left.mirrorPartner, &right);
    EXPECT_EQ(right.mirrorPartner, &left);
    EXPECT_EQ(left.mirrorRole, 1);
    EXPECT_EQ(right.mirrorRole, 2);

    TestItem twoHanded, shield, potion;
    twoHanded.guiObject->mirror = 1;
    // right is asked, but a widget marked as mirrored is held by the naming place. left therefore
    // gets it, and right reaches it through mirrorPartner.
    ASSERT_TRUE(right.PlaceItem(twoHanded.guiObject, nullptr, true));
    EXPECT_EQ(twoHanded.guiObject->place, &left);
    EXPECT_EQ(right.placedWidgets.count, 0);

    // The partner's mirrored widget counts under the same cells and blocks them.
    GUIDynamic* first = nullptr;
    // Cells of the two places correspond by index. right is two rows high and left just one, so
    // the two-handed item in left's (0, 0) blocks right's (0, 0) and leaves right's (0, 1) alone.
    EXPECT_EQ(right.TestPlacement(WidgetAt(shield, right, 0, 0), nullptr, &first, nullptr), 1);
    EXPECT_EQ(first, twoHanded.guiObject);
    EXPECT_FALSE(right.IsAreaFree(shield.guiObject, GUIPlaceArea{0, 0, 0, 0}));
    EXPECT_FALSE(right.IsAreaFree(twoHanded.guiObject, GUIPlaceArea{0, 0, 0, 0}));  // nor for itself
    // A square outside the partner's grid holds nothing.
    EXPECT_EQ(right.TestPlacement(WidgetAt(shield, right, 0, 1), nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(right.IsAreaFree(shield.guiObject, GUIPlaceArea{0, 1, 0, 1}));
    // A mirrored widget tested over the partner-side place highlights both places.
    left.highlightWidth = 0;
    // The 1 is the widget itself, lying in left. It counts like a foreign one and still leaves the
    // spot placeable.
    EXPECT_EQ(right.TestPlacement(WidgetAt(twoHanded, right, 0, 0), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(left.highlightWidth, 100);
    EXPECT_TRUE(left.placeable);

    // Removing through the partner takes it out of the place that holds it.
    right.RemoveItem(twoHanded.guiObject, &guiManager.holderWindow);
    EXPECT_EQ(left.placedWidgets.count, 0);
    EXPECT_EQ(twoHanded.guiObject->place, nullptr);
    ASSERT_TRUE(right.PlaceItem(potion.guiObject, nullptr, true));
    // Without the mirror mark the widget stays in the place that was asked.
    EXPECT_EQ(potion.guiObject->place, &right);

    // The mirror widget draws nothing, not even its picture.
    auto* view = w.FindWidget("view", kGuiPlaceMirrorKind);
    ASSERT_NE(view, nullptr);
    // The picture was loaded, so the empty trace below is down to Render and not to a missing
    // image.
    EXPECT_EQ(view->images.images.count, 1);
    nd.backend->trace.clear();
    view->Render();
    EXPECT_TRUE(Draws().empty());

    // Clones keep the pair in the clone's window.
    GUIWindow copy;
    // potion lies in right while the copy is made, yet the copied place has the grid without the
    // widget. The partner links must lead to places of the copy, as a link into w would dangle
    // once w is gone.
    copy.CopyFrom(w);
    auto* leftCopy = static_cast<GUIPlace*>(copy.FindWidget("left", kGuiPlaceKind));
    auto* rightCopy = static_cast<GUIPlace*>(copy.FindWidget("right", kGuiPlaceKind));
    ASSERT_TRUE(leftCopy && rightCopy);
    EXPECT_EQ(leftCopy->mirrorPartner, rightCopy);
    EXPECT_EQ(rightCopy->mirrorPartner, leftCopy);
    EXPECT_EQ(leftCopy->mirrorRole, 1);
    EXPECT_EQ(rightCopy->mirrorRole, 2);
    EXPECT_EQ(rightCopy->columns, 1);
    EXPECT_EQ(rightCopy->rows, 2);
    EXPECT_EQ(rightCopy->placedWidgets.count, 0);
}

TEST_F(GuiPlaceTest, PlacesDrawTheColourUnderEachCellAndTheHighlight) {
    GUIPlace& bag = Bag();
    TestItem item;
    item.unidentified = 1;
    const GUIPlaceArea area{1, 0, 1, 0};
    ASSERT_TRUE(bag.PlaceItem(item.guiObject, &area, true));
    uint32_t kept[5];
    // The colours belong to the shared manager, so they are kept and put back at the end. The test
    // uses a different value at each index, which lets the drawn colour tell which entry was
    // chosen.
    std::copy(std::begin(guiManager.colorsUnderDyn), std::end(guiManager.colorsUnderDyn), kept);
    const uint32_t colours[5] = {0x01010101u, 0x02020202u, 0x03030303u, 0x04040404u, 0x11223344u};
    std::copy(std::begin(colours), std::end(colours), guiManager.colorsUnderDyn);
    guiManager.cursorMode = 2;  // identify: unidentified items show colour 4
    nd.backend->trace.clear();
    bag.Render();
    // One draw for twelve cells: with no highlight set, just the cell that holds the item is
    // coloured.
    ASSERT_EQ(Draws().size(), 1u);
    std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0x11223344u);
    EXPECT_FLOAT_EQ(v[1].x, 200);  // the cell's bottom-left corner, y upwards
    EXPECT_FLOAT_EQ(v[1].y, 200);

    TestItem held;
    // The drop test draws nothing itself. It leaves the highlight for the next Render, where it
    // comes after the item's cell.
    bag.TestPlacement(WidgetAt(held, bag, 3, 2), nullptr, nullptr, nullptr);
    nd.backend->trace.clear();
    bag.Render();
    ASSERT_EQ(Draws().size(), 2u);
    v = Last();
    EXPECT_EQ(v[0].colour, 0x02020202u);  // placeable
    EXPECT_FLOAT_EQ(v[1].x, 400);
    // Row 2 starts 200 above the place's bottom at y 400, so at 200 from the top, which is 600 -
    // 200 = 400 counted upwards.
    EXPECT_FLOAT_EQ(v[1].y, 400);
    std::copy(std::begin(kept), std::end(kept), guiManager.colorsUnderDyn);
}

// --- Saved arrangements ---

std::string FileBytes(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, since a translated line end would spoil the
    // comparison.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(GuiPlaceTest, ArrangementsSaveAndLoadToTheSameBytes) {
    GUIPlace& shop = Bag();
    auto* sword = static_cast<Item*>(DynamicObjectManager::CreateByName("data\\items\\sword.testitem", 1, nullptr));
    auto* ring = static_cast<Item*>(DynamicObjectManager::CreateByName("data\\items\\ring.testitem", 1, nullptr));
    ASSERT_TRUE(sword && ring);
    sword->id = 5;
    ring->id = 9;
    ring->reserved = 1;
    const GUIPlaceArea swordArea{1, 0, 1, 0}, ringArea{3, 2, 3, 2};
    ASSERT_TRUE(shop.PlaceItem(sword->guiObject, &swordArea, false));
    ASSERT_TRUE(shop.PlaceItem(ring->guiObject, &ringArea, false));

    // Writes the place's items in a list of their own to a file. The same function is used for
    // both places, so a difference between the files can only come from the places.
    const auto save = [](GUIPlace& place, const std::filesystem::path& path) {
        ChunkWriter writer;
        writer.BeginList("shop", 0);
        place.SaveItems(writer, "plc0", true);
        writer.EndList(false);
        EXPECT_TRUE(writer.SaveBin(path.string().c_str()));
        writer.Destroy();
    };
    save(shop, data.dir / "first.bin");

    ChunkWriter writer;
    writer.BeginList("shop", 0);
    shop.SaveItems(writer, "plc0", true);
    writer.EndList(false);
    // Reads the writer's tree in memory without going through a file. saved points into that tree,
    // so the writer may be destroyed only after LoadItems has read from it.
    ChunkReader root(writer.openLists[0]);
    ASSERT_EQ(root.tag, MakeTag("plc0"));
    Chunk* saved = root.Current();
    ChunkReader parts(saved);
    ASSERT_EQ(parts.tag, MakeTag("itms"));
    ChunkReader items(parts.Current());
    EXPECT_EQ(items.childCount, 2);
    EXPECT_EQ(items.tag, MakeTag("item"));
    ASSERT_TRUE(parts.Next());
    EXPECT_EQ(parts.tag, MakeTag("set"));
    // Two numbers for each item: its id, and its area packed one byte per corner value, x0 lowest,
    // then y0, x1 and y1. The sword at {1, 0, 1, 0} gives 0x00010001.
    ASSERT_EQ(parts.valueCount, 4u);
    EXPECT_EQ(parts.IntAt(0, 0), 5);
    EXPECT_EQ(parts.IntAt(1, 0), 0x00000001 | 0x00010000);
    EXPECT_EQ(parts.IntAt(3, 0), 0x03 | 0x02 << 8 | 0x03 << 16 | 0x02 << 24);

    GUIPlace& loaded = Bag("", "other.win");
    loaded.LoadItems(saved);
    ASSERT_EQ(loaded.placedWidgets.count, 2);
    // The loaded items stand for the saved ones: their unique ids are saved again.
    for (int32_t i = 0; i < 2; ++i) loaded.GetItem(i)->uniqueId = loaded.GetItem(i)->savedUniqueId;
    // The order in which the items were placed survives as well: the ring was second and is second
    // again. Without this the two files would differ.
    EXPECT_EQ(Bounds(loaded, loaded.placedWidgets[1]), ringArea);
    EXPECT_TRUE(loaded.GetItem(1)->reserved);
    save(loaded, data.dir / "second.bin");
    EXPECT_EQ(FileBytes(data.dir / "first.bin"), FileBytes(data.dir / "second.bin"));
    writer.Destroy();

    // Without items only the arrangement is written, at the writer's level.
    ChunkWriter bare;
    bare.BeginList("hero", 0);
    // With false the tag is given to the array of numbers itself, with no list around it and no
    // item definitions.
    shop.SaveItems(bare, "hn0L", false);
    bare.EndList(false);
    ChunkReader array(bare.openLists[0]);
    EXPECT_EQ(array.tag, MakeTag("hn0L"));
    EXPECT_EQ(array.valueCount, 4u);
    bare.Destroy();

    // The items of both places were created on the heap by name, so the places are told to delete
    // them along with the widgets.
    loaded.RemoveAllItems(nullptr, true);
    shop.RemoveAllItems(nullptr, true);
    ChunkWriter empty;
    empty.BeginList("shop", 0);
    shop.SaveItems(empty, "plc0", true);
    empty.EndList(false);
    // An empty place writes no chunk at all, not even an empty list under its tag.
    EXPECT_EQ(ChunkReader(empty.openLists[0]).childCount, 0);
    empty.Destroy();
}

TEST_F(GuiPlaceTest, DamagedArrangementsPlaceWhatTheyCanAndTheHolderKeepsTheRest) {
    GUIPlace& shop = Bag();
    ChunkWriter writer;
    writer.BeginList("plc0", 0);
    writer.BeginList("itms", 0);
    const struct {
        const char* name;
        int32_t id;
    } entries[] = {{"data\\items\\sword.testitem", 5},
                   {"data\\items\\ring.testitem", 9},
                   {"..\\..\\etc\\passwd", 6},
                   {"data\\items\\missing.testitem", 7}};
    // Each entry has the file to create the item from and the id by which the arrangement refers
    // to it. The last two files give no item, which must not stop the loading of the others.
    for (const auto& entry : entries) {
        writer.BeginList("item", 0);
        writer.AddString("file", entry.name);
        writer.AddInt("id", entry.id);
        writer.EndList(false);
    }
    writer.EndList(false);
    // id 5 off the grid, an unknown id, then id 9 with its packed value missing.
    writer.AddInts(5, "set", 5, 0x00C80000, 77, 0, 9);
    // From the low byte up, 0x00C80000 reads x0 0, y0 0, x1 0xC8 and y1 0, so the last column lies
    // far off the 4 x 3 grid.
    writer.EndList(false);
    shop.LoadItems(writer.openLists[0]);
    writer.Destroy();

    // The sword has no valid area and the ring no area at all, so neither may enter the place, and
    // no cell is guessed for them.
    EXPECT_EQ(shop.placedWidgets.count, 0);
    // The two items that exist wait in the holder window.
    EXPECT_EQ(guiManager.holderWindow.dynamicWidgets.widgets.count, 2);
    // TearDown relies on this link: it deletes the two items through their widgets in the holder
    // window.
    for (GUIObject* widget : guiManager.holderWindow.dynamicWidgets.widgets)
        EXPECT_NE(static_cast<GUIDynamic*>(widget)->item, nullptr);
}

}  // namespace
