// The drag and cursor-mode step: the cursor pictures and modes, the cursor-mode actions on hovered
// items, carrying, putting down on places, dropping into the world and the right-click cast; and a
// whole drag on real places through the input pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "gui/widgets/gui_image.h"
#include "gui/places/gui_place.h"
#include "gui/gui_manager_fixture.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"
#include "screens/widgets/gui_dynamic.h"
#include "support/missing_lookups.h"
#include "world/location/location.h"

namespace {

// A window that notes the item calls of the drag step and answers as a test tells it.
class ItemWindow : public GUIWindow {
public:
    bool OnItemAction(GUIObject* cell, bool alternative) override {
        Note("over:" + cell->name + (alternative ? "+alt" : ""));
        return cell->name == takesOver;
    }
    bool RepairItem(GUIObject* cell, bool right, bool option) override { return Act("repair", cell, right, option); }
    bool IdentifyItem(GUIObject* cell, bool right, bool option) override {
        return Act("identify", cell, right, option);
    }
    bool ReserveItem(GUIObject* cell, bool right, bool option) override { return Act("reserve", cell, right, option); }
    bool PickUp(GUIObject* cell, bool right) override {
        Note("pick:" + cell->name + (right ? "+right" : ""));
        return !right && GUIWindow::PickUp(cell, false);
    }
    int32_t TestDrop(GUIObject* target, GUIDynamic* held, DynArray<GUIPlaceCell*>*, GUIDynamic** first,
                     GUIPlaceArea* area) override {
        Note("test:" + held->name);
        if (first) *first = under;
        if (area) *area = GUIPlaceArea{1, 0, 1, 0};
        return target == nullptr ? -1 : verdict;
    }
    bool DropItem(GUIObject*, GUIDynamic* held, const GUIPlaceArea* area) override {
        Note("drop:" + held->name + "@" + std::to_string(area->x0));
        held->MoveToWindow(this);
        return true;
    }
    void OnCursorModeChanged(int32_t mode) override { Note("mode:" + std::to_string(mode)); }

    bool Act(const char* what, GUIObject* cell, bool right, bool option) {
        Note(std::string(what) + ":" + cell->name + (right ? "+right" : "") + (option ? "+option" : ""));
        return cell->name == takesAction;
    }

    std::string takesOver, takesAction;
    int32_t verdict = 0;
    GUIDynamic* under = nullptr;
};

// A spell whose effect notes its casts and acts at once.
class NotedCastEffect : public MagicEffect {
public:
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* /*point*/) override {
        Note(std::string("cast") + (caster ? "" : ":nobody") + (target ? ":aimed" : ""));
        return kCastDone;
    }
};

class NotedSpell : public Spell {
public:
    NotedSpell() {
        effect = std::make_unique<NotedCastEffect>();
        effect->spell = this;
    }
};

class GuiDragTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        tickCount = 100;
        keyboard.Reset();
        guiManager.cursorMode = 0;
        guiManager.mouseFree = true;
        window.SetName("bag");
        window.manager = &guiManager;
    }
    void TearDown() override {
        guiManager.hoveredWidgets.Clear();
        guiManager.dropTargets.Clear();
        for (GUIWindow* w : {&guiManager.dragWindow, &guiManager.holderWindow, static_cast<GUIWindow*>(&window)})
            DeleteItems(*w);
        guiManager.cursorWindow.images.Clear();
        keyboard.Reset();
        GuiManagerTest::TearDown();
    }

    // The window's item widgets go, with the items no location keeps.
    static void DeleteItems(GUIWindow& w) {
        const std::vector<GUIObject*> cells(w.dynamicWidgets.widgets.begin(), w.dynamicWidgets.widgets.end());
        for (GUIObject* widget : cells) {
            auto* cell = static_cast<GUIDynamic*>(widget);
            if (cell->item && !cell->item->location) delete cell->item;
        }
        w.dynamicWidgets.DeleteAll();
    }

    // An item widget of the window, with an item unless told otherwise.
    GUIDynamic* Cell(const char* cellName, bool withItem = true) {
        auto* cell = new GUIDynamic;
        cell->name = cellName;
        cell->screenWidth = 40;
        cell->screenHeight = 20;
        cell->scaleX = cell->scaleY = 1;
        if (withItem) {
            auto* item = new Item;
            item->guiObject = cell;
            cell->item = item;
        }
        window.AddWidget(cell);
        return cell;
    }
    // Held: in the drag window, inserted in an earlier tick.
    GUIDynamic* Held(const char* cellName, bool withItem = true) {
        GUIDynamic* cell = Cell(cellName, withItem);
        cell->MoveToWindow(&guiManager.dragWindow);
        cell->insertTick = tickCount - 1;
        return cell;
    }
    static void Click(uint32_t buttons) {
        mouse.Reset();
        mouse.pressed = buttons;
    }
    static std::string Drag() {
        Trail().clear();
        guiManager.HandleDrag();
        return Trail();
    }
    static std::string Names(const GUIWindow& w) {
        std::string names;
        for (const GUIObject* widget : w.dynamicWidgets.widgets) names += (names.empty() ? "" : " ") + widget->name;
        return names;
    }

    ItemWindow window;
};

TEST_F(GuiDragTest, CursorPicturesShowOneAtATimeAndUnknownNamesChangeNothing) {
    for (const char* pictureName : {"drag", "repair"}) {
        auto* image = new GUIImage;
        image->name = pictureName;
        guiManager.cursorWindow.images.Insert(image);
    }
    const auto alphas = [] {
        GUIImageList& images = guiManager.cursorWindow.images;
        return std::to_string(images.Find("drag")->alpha) + " " + std::to_string(images.Find("repair")->alpha);
    };
    ClearMissingLookups();
    guiManager.SetCursor("repair", 200);
    EXPECT_EQ(alphas(), "0 200");
    guiManager.SetCursor("select", 255);  // no such picture
    EXPECT_EQ(alphas(), "0 200");
    guiManager.SetCursor("select", 255);
    const auto misses = MissingLookups();  // the unknown picture is reported once and counted
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(MissingLookupLine(misses[0].kind.c_str(), misses[0].what.c_str(), misses[0].asker.c_str()),
              "missing cursor \"select\", asked by the pointer");
    EXPECT_EQ(misses[0].count, 2);
    ClearMissingLookups();
    guiManager.HideCursorImage("select");
    EXPECT_EQ(alphas(), "0 200");
    guiManager.HideCursorImage("drag");  // any known name hides them all
    EXPECT_EQ(alphas(), "0 0");
    guiManager.SetCursor("drag", 255);
    guiManager.HideCursorImage(nullptr);
    EXPECT_EQ(alphas(), "0 0");

    guiManager.PinCursor(true);
    EXPECT_TRUE(guiManager.cursorPinned);
    guiManager.PinCursor(false);
    EXPECT_FALSE(guiManager.cursorPinned);
}

TEST_F(GuiDragTest, ModeThirtyTwoIsLeftOnlyByARequestThatNamesIt) {
    const struct {
        int32_t before, mode;
        bool set;
        int32_t after;
    } cases[] = {
        {32, 4, true, 32},   // a set request does not replace it
        {0, 32, true, 32},   {32, 15, false, 32},  // 15 shares no bit with it
        {32, 32, false, 0},  {33, 4, true, 4},     // 32 with more bits is a plain mode
        {1, 4, true, 4},     {4, 1, false, 4},     {5, 1, false, 0},
        {4, 0, true, 4},     // mode 0 is nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.mode << " " << c.set);
        guiManager.cursorMode = c.before;
        guiManager.SetCursorMode(c.mode, c.set, false);
        EXPECT_EQ(guiManager.cursorMode, c.after);
    }
}

TEST_F(GuiDragTest, RepairModeActsOnTheHoveredItemAndEndsOnAClickOnEmptySpace) {
    ASSERT_TRUE(Show(window));
    GUIDynamic* bare = Cell("bare", false);
    GUIDynamic* sword = Cell("sword");
    GUIDynamic* shield = Cell("shield");
    guiManager.hoveredWidgets.Append(bare);
    guiManager.hoveredWidgets.Append(sword);
    guiManager.hoveredWidgets.Append(shield);
    guiManager.cursorMode = 1 | 16;
    window.takesAction = "sword";

    // Over items: offered from the top one down, the repair goes from the first item up until one
    // takes it; the widget without an item is skipped.
    EXPECT_EQ(Drag(), "over:shield over:sword over:bare");
    Click(MouseRight);
    EXPECT_EQ(Drag(), "over:shield over:sword over:bare repair:sword+right+option");
    EXPECT_EQ(guiManager.cursorMode, 1 | 16);
    EXPECT_EQ(guiManager.cursor, "repair");

    // A window that takes the hover stops the offer.
    window.takesOver = "shield";
    keyboard.snapshot.SetDown(133, true);
    mouse.Reset();
    EXPECT_EQ(Drag(), "over:shield+alt");
    keyboard.Reset();

    // Holding something, the mode does nothing further.
    Held("axe");
    Click(MouseLeft);
    EXPECT_EQ(Drag(), "");
    DeleteItems(guiManager.dragWindow);

    // Nothing hovered: a click ends the mode, and the windows hear of it.
    guiManager.hoveredWidgets.Clear();
    mouse.Reset();
    EXPECT_EQ(Drag(), "");
    EXPECT_EQ(guiManager.cursorMode, 1 | 16);
    Click(MouseLeft);
    EXPECT_EQ(Drag(), "mode:0");
    EXPECT_EQ(guiManager.cursorMode, 0);
}

TEST_F(GuiDragTest, TheDragBitLastsOnePass) {
    guiManager.cursorMode = 8 | 16;
    Drag();
    EXPECT_EQ(guiManager.cursor, "drag");
    EXPECT_EQ(guiManager.cursorMode, 16);
}

TEST_F(GuiDragTest, HeldWidgetsFollowThePointerAndGoDownOnlyAfterTheTickTheyWerePickedUpIn) {
    ASSERT_TRUE(Show(window));
    GUIDynamic* sword = Held("sword");
    sword->insertTick = tickCount;  // picked up in this tick
    guiManager.mouseX = 300;
    guiManager.mouseY = 200;
    auto target = std::make_unique<GUIPlace>();
    target->ownerWindow = &window;
    guiManager.dropTargets.Append(target.get());

    Click(MouseLeft);
    EXPECT_EQ(Drag(), "");
    EXPECT_EQ(sword->ownerWindow, &guiManager.dragWindow);
    EXPECT_FALSE(guiManager.mouseFree);
    EXPECT_EQ(sword->screenX, 280);  // centred on the pointer
    EXPECT_EQ(sword->screenY, 210);
    EXPECT_TRUE(mouse.WasPressed(MouseLeft));

    ++tickCount;
    window.verdict = -1;  // cannot go there
    EXPECT_EQ(Drag(), "test:sword");
    EXPECT_EQ(sword->ownerWindow, &guiManager.dragWindow);
    window.verdict = 0;
    mouse.Reset();
    EXPECT_EQ(Drag(), "test:sword");  // tested every pass, put down only on a click
    Click(MouseLeft);
    EXPECT_EQ(Drag(), "test:sword drop:sword@1");
    EXPECT_EQ(sword->ownerWindow, &window);
    EXPECT_FALSE(mouse.WasPressed(MouseLeft));
    guiManager.dropTargets.Clear();
}

TEST_F(GuiDragTest, EscapeDropsEverythingHeldIntoTheWorld) {
    Location location;
    gameSession.currentLocation = &location;
    NavQuad quad;
    location.navigationMap->mouseRayPick.point = {10, 0, 20};
    auto* chest = new DynamicObject;
    chest->kindMask = 16;
    chest->position = {50, 0, 60};
    location.dynamicObjects->Add(chest, true);
    GUIDynamic* sword = Held("sword");
    GUIDynamic* shield = Held("shield");
    GUIDynamic* bare = Held("bare", false);
    shield->item->containerId = chest->id;
    Item* swordItem = sword->item;
    Item* shieldItem = shield->item;

    // No walkable place under the pointer: the items stay in the hand.
    keyboard.snapshot.SetPressed(14, true);
    Drag();
    EXPECT_EQ(Names(guiManager.dragWindow), "bare shield sword");

    location.navigationMap->walkablePick.reference = &quad;
    Drag();
    EXPECT_EQ(Names(guiManager.dragWindow), "bare");
    EXPECT_EQ(Names(guiManager.holderWindow), "shield sword");
    EXPECT_FALSE(keyboard.WasPressed(14));  // no window closes on this Escape
    EXPECT_EQ(swordItem->location, &location);
    EXPECT_EQ(swordItem->position.x, 10);
    EXPECT_EQ(swordItem->position.z, 20);
    EXPECT_EQ(shieldItem->position.x, 50);  // out of the chest it came from
    EXPECT_EQ(shieldItem->position.z, 60);
    EXPECT_EQ(bare->ownerWindow, &guiManager.dragWindow);

    // A left click drops too, but only when no window took the mouse.
    GUIDynamic* axe = Held("axe");
    Click(MouseLeft);
    guiManager.mouseFree = false;
    Drag();
    EXPECT_EQ(axe->ownerWindow, &guiManager.dragWindow);
    guiManager.mouseFree = true;
    Drag();
    EXPECT_EQ(axe->ownerWindow, &guiManager.holderWindow);
    EXPECT_FALSE(mouse.WasPressed(MouseLeft));
    gameSession.currentLocation = nullptr;
}

TEST_F(GuiDragTest, ARightClickThatAWindowTookButNothingUsedCastsTheHerosSpell) {
    Location location;
    gameSession.currentLocation = &location;
    Actor hero;
    NotedSpell spell;
    hero.activeSpell = &spell;
    location.hero = &hero;
    location.entered = 1;
    const struct {
        bool mouseFree, entered, viewActive, withSpell, holding;
        const char* heard;
    } cases[] = {
        {false, true, true, true, false, "cast"},
        {true, true, true, true, false, ""},  // no window took the mouse: the world handles it
        {false, false, true, true, false, ""},
        {false, true, false, true, false, ""},
        {false, true, true, false, false, ""},
        {false, true, true, true, true, ""},  // something held was acted on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouseFree << c.entered << c.viewActive << c.withSpell << c.holding);
        guiManager.mouseFree = c.mouseFree;
        location.entered = c.entered;
        location.viewActive = c.viewActive;
        hero.activeSpell = c.withSpell ? &spell : nullptr;
        if (c.holding) Held("sword");
        Click(MouseRight);
        EXPECT_EQ(Drag(), c.heard);
        DeleteItems(guiManager.dragWindow);
    }
    location.hero = nullptr;
    gameSession.currentLocation = nullptr;
}

// An item widget that says it is under the mouse, as the game's item widgets do.
class HoverCell : public GUIDynamic {
public:
    void OnOver() override {
        guiManager.hoveredWidgets.Append(this);
        GUIDynamic::OnOver();
    }
};

// Through whole input passes on the Null screen: a 4 x 2 place of 40-pixel cells at (120, 400) ..
// (280, 480) with a sword (1 x 2 cells) on column 0 and a potion on column 2 of the bottom row.
TEST_F(GuiDragTest, PickCarrySwapAndDropIntoTheWorld) {
    data.Write("data\\gui\\bag.win",
               "(screenSize 800 600) (screenPos 100 100) (size 200 200)"
               " (field PLACE (name grid) (pos 20 180) (size 160 80) (cells 4 2 1 1 1 1 1 1 1 1))");
    GUIWindow& bag = *guiManager.CreateWindow("data\\gui\\bag.win", nullptr, false);
    ASSERT_TRUE(Show(bag));
    auto* grid = dynamic_cast<GUIPlace*>(bag.FindWidget("grid", 0));
    ASSERT_NE(grid, nullptr);
    const auto make = [&bag](const char* cellName, float height) {
        auto* cell = new HoverCell;
        cell->name = cellName;
        cell->width = 40;
        cell->height = height;
        auto* item = new Item;
        item->guiObject = cell;
        cell->item = item;
        bag.AddWidget(cell);
        cell->SetScreenSize(800, 600, 800, 600);
        return cell;
    };
    HoverCell* sword = make("sword", 80);
    HoverCell* potion = make("potion", 40);
    GUIPlaceArea swordArea{0, 0, 0, 1}, potionArea{2, 0, 2, 0};
    ASSERT_TRUE(grid->PlaceItem(sword, &swordArea, false));
    ASSERT_TRUE(grid->PlaceItem(potion, &potionArea, false));
    const auto pass = [](int32_t x, int32_t y, uint32_t clicked) {
        mouse.x = x;
        mouse.y = y;
        mouse.buttons = 0;
        mouse.pressed = clicked;
        guiManager.mouseFree = guiManager.keysFree = true;
        guiManager.HandleInput();
    };

    // Pick: a click on the sword puts it in the hand; the same click does not put it down again.
    pass(140, 440, MouseLeft);
    EXPECT_EQ(guiManager.GetDraggedWidget(), sword);
    EXPECT_EQ(sword->place, nullptr);
    pass(220, 460, MouseLeft);
    EXPECT_EQ(guiManager.GetDraggedWidget(), sword);

    // Carry: it follows the pointer, centred on it.
    ++tickCount;
    pass(230, 450, 0);
    EXPECT_EQ(sword->screenX, 210);
    EXPECT_EQ(sword->screenY, 490);

    // Swap: put down over the potion, the sword takes column 2 and the potion comes into the hand.
    pass(220, 460, MouseLeft);
    EXPECT_EQ(sword->place, grid);
    EXPECT_EQ(sword->ownerWindow, &bag);
    EXPECT_EQ(guiManager.GetDraggedWidget(), potion);
    EXPECT_EQ(potion->place, nullptr);
    GUIPlaceArea at;
    ASSERT_TRUE(grid->GetItemBounds(sword, at));
    EXPECT_EQ(at.x0, 2);
    EXPECT_EQ(at.y0, 0);
    EXPECT_EQ(at.y1, 1);

    // Drop into the world: a click where no window takes the mouse, over a walkable place.
    Location location;
    gameSession.currentLocation = &location;
    NavQuad quad;
    location.navigationMap->walkablePick.reference = &quad;
    location.navigationMap->mouseRayPick.point = {30, 0, 40};
    ++tickCount;
    Item* potionItem = potion->item;
    pass(600, 100, MouseLeft);
    EXPECT_EQ(guiManager.GetDraggedWidget(), nullptr);
    EXPECT_EQ(potion->ownerWindow, &guiManager.holderWindow);
    EXPECT_EQ(potionItem->location, &location);
    EXPECT_EQ(potionItem->position.x, 30);
    EXPECT_EQ(potionItem->position.z, 40);
    gameSession.currentLocation = nullptr;
    delete sword->item;
}

// Press, move with the button held, let go: the item stays in the hand wherever it is let go, and
// only a click puts it down. The same grid; a pass reports the button held or not, and a press only in
// the pass it happens in.
TEST_F(GuiDragTest, LettingGoOfAPressPutsNothingDownOnlyAClickDoes) {
    data.Write("data\\gui\\bag.win",
               "(screenSize 800 600) (screenPos 100 100) (size 200 200)"
               " (field PLACE (name grid) (pos 20 180) (size 160 80) (cells 4 2 1 1 1 1 1 1 1 1))");
    GUIWindow& bag = *guiManager.CreateWindow("data\\gui\\bag.win", nullptr, false);
    ASSERT_TRUE(Show(bag));
    auto* grid = dynamic_cast<GUIPlace*>(bag.FindWidget("grid", 0));
    ASSERT_NE(grid, nullptr);
    auto* ring = new HoverCell;
    ring->name = "ring";
    ring->width = ring->height = 40;
    ring->item = new Item;
    ring->item->guiObject = ring;
    bag.AddWidget(ring);
    ring->SetScreenSize(800, 600, 800, 600);
    GUIPlaceArea first{0, 0, 0, 0};
    ASSERT_TRUE(grid->PlaceItem(ring, &first, false));
    const auto pass = [](int32_t x, int32_t y, bool held, bool pressed) {
        ++tickCount;
        mouse.x = x;
        mouse.y = y;
        mouse.buttons = held ? MouseLeft : 0;
        mouse.pressed = pressed ? MouseLeft : 0;
        guiManager.mouseFree = guiManager.keysFree = true;
        guiManager.HandleInput();
    };
    const auto column = [&]() {
        GUIPlaceArea at;
        return ring->place == grid && grid->GetItemBounds(ring, at) ? at.x0 : -1;
    };

    struct Case {
        const char* what;
        int32_t letGoX;  // where the button is let go, on the bottom row (y 460)
    };
    const Case cases[] = {
        {"dragged to the last column", 260},
        {"dragged to the second column", 180},
        {"let go where it was taken", 142},
        {"let go outside the grid", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each drag starts from the first column.
        if (ring->place == grid) grid->RemoveItem(ring, &bag);
        ASSERT_TRUE(grid->PlaceItem(ring, &first, false));
        pass(140, 460, true, true);
        ASSERT_EQ(guiManager.GetDraggedWidget(), ring) << "the press did not take the ring up";
        pass(140, 460, false, false);
        for (int32_t step = 1; step <= 4; ++step) pass(140 + (c.letGoX - 140) * step / 4, 460, true, false);
        pass(c.letGoX, 460, false, false);
        EXPECT_EQ(column(), -1) << "letting go put the ring down";
        EXPECT_EQ(guiManager.GetDraggedWidget(), ring);
        // Carried: a click on the grid puts it down.
        pass(220, 460, true, true);
        pass(220, 460, false, false);
        EXPECT_EQ(column(), 2) << "a click did not put the carried ring down";
    }
    delete ring->item;
}

}  // namespace
