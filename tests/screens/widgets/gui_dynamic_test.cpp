// The item cell: its placement keys, the colour under it in the cursor modes, its tint, the reserve
// picture and the mirror copy; and the test window of the three game widget kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/gui_window_fixture.h"
#include "items/item.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_dynamic.h"

namespace {

// An item whose cell waits in the manager's holder window; the item deletes the cell.
class CellItem : public Item {
public:
    CellItem() {
        guiObject = new GUIDynamic;
        guiObject->item = this;
        guiManager.holderWindow.AddWidget(guiObject);
    }
    GameObject* Clone() override { return new CellItem; }
};

// An item that shows a cell made elsewhere; it deletes that cell when it goes. Whether the hero can
// use it is set by the test.
class BareItem : public Item {
public:
    GameObject* Clone() override { return new BareItem; }
    bool CanBeUsedBy(DynamicObject* /*actor*/) override { return usable != 0; }
    uint8_t usable = 1;
};

// A 4 x 3 place of 100-pixel cells, its bottom edge at y 400, and item cells one cell in size.
const std::string kBag =
    "(field PLACE (name bag) (pos 100 400) (size 400 300) (cells 4 3  1 1 1 1  1 1 1 1  1 1 1 1))"
    " (field LABEL (name label) (pos 0 50) (size 10 10))";
const std::string kPicture = "(img (name face) (alpha 255) (def (screenSize 800 600) (fileName data\\gui\\btn)))";

class GuiDynamicTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        RegisterGameScreenClasses();
        std::copy(std::begin(guiManager.colorsUnderDyn), std::end(guiManager.colorsUnderDyn), keptColours);
    }
    void TearDown() override {
        std::copy(std::begin(keptColours), std::end(keptColours), guiManager.colorsUnderDyn);
        guiManager.cursorMode = 0;
        GuiWindowTest::TearDown();
    }

    GUIWindow& Window(const std::string& fields) {
        return LoadWindow("(screenSize 800 600) (size 800 600) " + fields, "w" + std::to_string(++files) + ".win");
    }

    uint32_t keptColours[5] = {};
    int files = 0;
};

TEST_F(GuiDynamicTest, PlacementKeysChooseCornersAndCopies) {
    const struct {
        const char* keys;
        uint32_t autoPlace;
        int placed;  // cells the bag holds
    } cases[] = {
        {"", 17, 0},
        {"(autoPlace ROW)", 32, 0},
        {"(autoPlace right_bottom Column)", 8 | 16, 0},
        {"(autoPlace sideways)", 0, 0},
        {"(autoPlace LEFT_BOTTOM sideways)", 4, 0},
        {"(place bag)", 17, 1},
        {"(place bag 3)", 17, 3},
        {"(place bag 1)", 17, 1},
        {"(place bag 0)", 17, 1},
        {"(place label 3)", 17, 0},  // not a place: unplaced, no copies
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        GUIWindow& w = Window(kBag + " (field DYNAMIC (name d) (size 100 100) " + c.keys + ")");
        auto* bag = static_cast<GUIPlace*>(w.FindWidget("bag", kGuiPlaceKind));
        ASSERT_NE(bag, nullptr);
        auto* d = static_cast<GUIDynamic*>(w.dynamicWidgets.Find("d", kGuiDynamicKind));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->autoPlace, c.autoPlace);
        EXPECT_EQ(bag->placedWidgets.count, c.placed);
        EXPECT_EQ(w.dynamicWidgets.widgets.count, std::max(c.placed, 1));
        for (GUIDynamic* cell : bag->placedWidgets) EXPECT_EQ(cell->place, bag);
    }
}

TEST_F(GuiDynamicTest, TheColourUnderTheCellShowsRepairAndIdentify) {
    const uint32_t c0 = 0xFF204060u, c3 = 0x80A0C0E0u, c4 = 0x11223344u;
    const uint32_t colours[5] = {c0, 0x01010101u, 0x02020202u, c3, c4};
    std::copy(std::begin(colours), std::end(colours), guiManager.colorsUnderDyn);
    // f = 5 / 10 * 0.85 = 0.425: each of red, green and blue moves that far from c3 to c0.
    const uint32_t half = 0x80000000u | static_cast<uint32_t>(0xA0 + (0x20 - 0xA0) * 0.425f) << 16 |
                          static_cast<uint32_t>(0xC0 + (0x40 - 0xC0) * 0.425f) << 8 |
                          static_cast<uint32_t>(0xE0 + (0x60 - 0xE0) * 0.425f);
    const struct {
        int32_t mode;
        bool withItem;
        float durability, maximum;
        bool unidentified;
        uint32_t colour;
    } cases[] = {
        {0, true, 0, 10, true, c0},
        {1, false, 0, 10, true, c0},
        {1, true, 10, 10, false, c0},  // undamaged
        {1, true, 0, 10, false, c3},   // broken
        {1, true, 5, 10, false, half},
        {1, true, 0, 0, false, c0},    // does not wear
        {2, true, 0, 10, true, c4},
        {2, true, 0, 10, false, c0},
        {3, true, 10, 10, true, c0},   // repair and identify: identify does not apply
        {4, true, 0, 10, true, c0},
    };
    CellItem item;
    GUIDynamic bare;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " durability " << c.durability);
        guiManager.cursorMode = c.mode;
        item.durability = {c.durability, c.maximum};
        item.unidentified = c.unidentified ? 1 : 0;
        EXPECT_EQ((c.withItem ? *item.guiObject : bare).GetUnderColour(), c.colour);
    }
}

TEST_F(GuiDynamicTest, DrawingTintsUnusableItemsAndShowsReserveAndMirror) {
    GUIWindow& w = Window(
        "(img (name reserve) (alpha 0) (size 20 10) (def (screenSize 800 600) (fileName data\\gui\\big)))"
        " (field PLACE (name right) (pos 500 300) (size 100 100) (cells 1 1 1))"
        " (field PLACE (name left) (pos 100 400) (size 100 100) (cells 1 1 1) (mirror right))"
        " (field DYNAMIC (name d) (size 100 100) (place left) " + kPicture + ")");
    auto* cell = static_cast<GUIDynamic*>(w.dynamicWidgets.Find("d", kGuiDynamicKind));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->place, nullptr);
    BareItem item;
    item.guiObject = cell;
    cell->item = &item;

    // White while usable, red when not, and white again after.
    const auto colourDrawn = [&] {
        nd.backend->trace.clear();
        cell->Render();
        EXPECT_EQ(Draws().size(), 1u);
        return Last()[0].colour;
    };
    EXPECT_EQ(colourDrawn(), 0xFFFFFFFFu);
    item.usable = 0;
    EXPECT_EQ(colourDrawn(), 0xFFFF0000u);
    item.usable = 1;
    EXPECT_EQ(colourDrawn(), 0xFFFFFFFFu);

    // A reserved item shows the window's "reserve" picture centred on the cell's bottom edge; the
    // picture goes back to transparent.
    item.reserved = 1;
    nd.backend->trace.clear();
    cell->Render();
    ASSERT_EQ(Draws().size(), 2u);
    GUIImage* reserve = w.images.Find("reserve");
    ASSERT_NE(reserve, nullptr);
    const std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].x, std::round(cell->screenX + (cell->screenWidth - reserve->screenWidth) / 2));
    EXPECT_FLOAT_EQ(v[1].y, 600 - cell->screenY);
    EXPECT_EQ(reserve->alpha, 0);
    item.reserved = 0;

    // A mirror cell is drawn again at the partner place at alpha 0.3, and is hit there too.
    cell->mirror = 1;
    nd.backend->trace.clear();
    cell->Render();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Last()[0].colour >> 24, static_cast<uint32_t>(255 * GUIDynamic::kMirrorAlpha));
    EXPECT_FLOAT_EQ(Last()[1].x, cell->screenX + 400);
    MouseAt(static_cast<int32_t>(cell->screenX) + 450, static_cast<int32_t>(cell->screenY) - 150);
    EXPECT_TRUE(cell->HitTest());
    cell->mirror = 0;
    EXPECT_FALSE(cell->HitTest());
}

TEST_F(GuiDynamicTest, TheTestWindowMakesTheThreeGameKinds) {
    std::ifstream in(VELTOR_TEST_DATA_DIR "/gui/buttons.txt", std::ios::binary);
    ASSERT_TRUE(in);
    data.Write("data\\gui\\buttons.txt", std::string(std::istreambuf_iterator<char>(in), {}));
    GUIWindow window;
    ASSERT_TRUE(window.LoadFile("data\\gui\\buttons.txt"));
    const struct {
        const char* name;
        uint32_t kind;
    } cases[] = {
        {"toggle", kGuiLabelKind | kGuiButtonKind | kGuiButtonExKind},
        {"voice", kGuiLabelKind | kGuiButtonKind | kGuiButtonExKind | kGuiButtonSoundKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GUIObject* widget = window.FindWidget(c.name, 0);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->kindBits, c.kind);
    }
    const GUIObject* cell = window.dynamicWidgets.Find("cell", 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->kindBits, kGuiLabelKind | kGuiButtonKind | kGuiDynamicKind);
}

}  // namespace
