#pragma once
// Item windows on the Null device: a stub hero with gold, items whose cells lie in a 4 x 3 bag
// window, the framed template "sizeable" registered with the manager, and a GUI font of 6-pixel
// glyphs 10 pixels high so text widths are known.

#include <memory>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "characters/actor/actor.h"
#include "foundation/text/localisation.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/gui_window_fixture.h"
#include "items/item.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/gui_sizeable.h"
#include "support/scoped_value.h"
#include "support/fixed_width_font.h"

// An item whose cell starts in the manager's holder window; the item deletes the cell.
class PlacedItem : public Item {
public:
    explicit PlacedItem(const char* itemName) {
        SetName(itemName);
        guiObject = new GUIDynamic;
        guiObject->item = this;
        guiObject->width = guiObject->height = 100;
        guiManager.holderWindow.AddWidget(guiObject);
    }
    GameObject* Clone() override { return new PlacedItem(""); }
};

// A hero who takes back what he is given, in order.
class ItemHero : public Actor {
public:
    bool TakeItem(Item* item, bool /*allowDrop*/) override {
        taken.push_back(item);
        return true;
    }
    std::vector<Item*> taken;
};

class ItemWindowTest : public GuiWindowTest {
protected:
    static constexpr float kGlyphWidth = 6;
    static constexpr float kFontHeight = 10;

    void SetUp() override {
        GuiWindowTest::SetUp();
        RegisterGameScreenClasses();
        MakeFixedWidthFont(font);
        localStrings.Clear();
        hero.gold = 1000;
        bag = &LoadWindow("(name bag) (screenSize 800 600) (size 800 600)"
                          " (field PLACE (name bag) (pos 100 400) (size 400 300) (cells 4 3  1 1 1 1  1 1 1 1  1 1 1 1))",
                          "bag.win");
        bagPlace = static_cast<GUIPlace*>(bag->FindWidget("bag", kGuiPlaceKind));
        std::string frame = "(name sizeable) (screenSize 800 600) (frameSize 16) (bkgColor 0 0 0 0.5)";
        for (const char* piece : GUISizeable::kPieceNames)
            frame += std::string(" (") + piece + " (alpha 255) (def (screenSize 800 600) (fileName data\\gui\\btn)))";
        data.Write("data\\gui\\sizeable.win", frame);
        auto made = std::make_unique<GUISizeable>();
        ASSERT_TRUE(made->LoadFile("data\\gui\\sizeable.win"));
        sizeable = made.get();
        guiManager.AddWindow(made.release(), true);
    }
    void TearDown() override {
        // Dialogs still open go as a hidden one does; then the windows put aside for deletion.
        std::vector<GUIWindow*> open;
        for (GUIWindow* window : guiManager.windows)
            if (window->destroyFlags & 1) open.push_back(window);
        for (GUIWindow* window : open) guiManager.ShowWindow(window, false, 0, true);
        DynArray<GUIWindow*> doomed = std::move(guiManager.deferredDeletes);
        for (GUIWindow* window : doomed) delete window;
        items.clear();
        guiManager.templates.RemoveAll(sizeable);
        delete sizeable;
        localStrings.Clear();
        GuiWindowTest::TearDown();
    }

    // A new item with its cell in the bag.
    PlacedItem& AddItem(const char* itemName) {
        items.push_back(std::make_unique<PlacedItem>(itemName));
        PlacedItem& item = *items.back();
        EXPECT_TRUE(bagPlace->PlaceItem(item.guiObject, nullptr, true));
        return item;
    }

    Font font;
    ScopedValue<Font*> fontInUse{guiFont, &font};
    ItemHero hero;
    GUIWindow* bag = nullptr;
    GUIPlace* bagPlace = nullptr;
    GUISizeable* sizeable = nullptr;
    std::vector<std::unique_ptr<PlacedItem>> items;
};
