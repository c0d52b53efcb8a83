// Steps 5 .. 7 of the demo played by mouse and keys: the smith's quest, his shop, the map dragged, a
// weapon equipped.

#include <cctype>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "gl/demo_by_input.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_image.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"
#include "world/location/location.h"

namespace demo_by_input {

namespace {

Actor* Smith() {
    if (!Here() || !Here()->dynamicObjects) return nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == "smith") return AsActor(object);
    return nullptr;
}

// Where a standing actor shows: its middle, above the ground it stands on.
Vec3 Middle(const Actor& actor) { return {actor.position.x, actor.position.y + 10.0f, actor.position.z}; }

// Clicks the smith wherever he shows until his talk opens (the hero walks to him first); whether it did.
bool ClickTheSmithUntilHeTalks(InputDriver& d) {
    Actor* smith = Smith();
    Actor* hero = Hero();
    if (!smith || !hero) return false;
    return d.FramesUntil(
        [&] {
            if (d.Shown("actor_list") || d.Shown("dialog_view")) return true;
            if (hero->actionState & Actor::kActionIdle) d.ClickWorld(Middle(*smith));
            return false;
        },
        600);
}

// A click on the empty screen beside the windows: a view that closes on a click outside closes.
void ClickOutside(InputDriver& d) { d.ClickAt(960, 40, 1, 20); }

bool Contains(const std::vector<std::string>& rows, const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
}

int RowIndex(const std::vector<std::string>& rows, const std::string& text) {
    const auto found = std::find(rows.begin(), rows.end(), text);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// An item cell as the player sees it in a window: the item's name and where it is drawn.
struct Cell {
    std::string item;
    std::string place;
    InputDriver::Rect rect;
};

// The item cells shown in the window's places (the shown page only), in the places' order.
std::vector<Cell> Cells(InputDriver& d, const std::string& window) {
    std::vector<Cell> cells;
    GUIWindow* shown = d.Shown(window);
    if (!shown) return cells;
    for (GUIObject* widget : shown->widgets.widgets) {
        auto* place = dynamic_cast<GUIPlace*>(widget);
        if (!place || !InputDriver::Showing(*place)) continue;
        for (GUIDynamic* cell : place->placedWidgets)
            if (cell->item)
                cells.push_back({cell->item->definitionName, place->name, InputDriver::DrawnRectOf(*cell)});
    }
    return cells;
}

int Count(const std::vector<Cell>& cells, const std::string& item) {
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), [&](const Cell& c) { return c.item == item; }));
}

std::string Names(const std::vector<Cell>& cells) {
    std::string names;
    for (const Cell& c : cells) names += (names.empty() ? "" : ", ") + c.item + " in " + c.place;
    return names.empty() ? "nothing" : names;
}

// The pointer rests on the cell; the number after the caption in the item's description (the
// inventory's tooltip memo) is the price a person reads.
std::optional<int> PriceShown(InputDriver& d, const Cell& cell, const std::string& caption) {
    d.MoveTo(cell.rect.CentreX(), cell.rect.CentreY(), 3);
    // As a person does, wait a moment for the description: on a loaded machine it may come a few frames
    // after the pointer has stopped.
    d.FramesUntil([&] { return d.Text("hint", "memo").find(caption) != std::string::npos; }, 30);
    const std::string text = d.Text("hint", "memo");
    const size_t at = text.find(caption);
    if (at == std::string::npos) return std::nullopt;
    const char* number = text.c_str() + at + caption.size();
    char* end = nullptr;
    const long value = std::strtol(number, &end, 10);
    if (end == number) return std::nullopt;
    return static_cast<int>(value);
}

// The demo's weapons and armour and the names the strings give them.
const std::map<std::string, std::string> kWeaponNames = {
    {"sword", "Short sword"},     {"bow", "Hunting bow"},
    {"pistol", "Flintlock pistol"}, {"staff", "Fire staff"},
    {"club", "Club"},             {"axe", "Axe"},
    {"mace", "Mace"},             {"spear", "Spear"},
    {"long_sword", "Long sword"}, {"throwing_knives", "Throwing knives"},
    {"long_bow", "Long bow"},     {"crossbow", "Crossbow"},
    {"oak_staff", "Oak staff"},   {"leather", "Leather armour"},
    {"chain_mail", "Chain mail"}, {"plate", "Plate armour"},
    {"cap", "Leather cap"},       {"helmet", "Helmet"},
    {"great_helm", "Great helm"}, {"buckler", "Buckler"},
    {"tower_shield", "Tower shield"}};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Whether a tooltip's first line names the item: a generated name keeps the base name lower case after
// a prefix (the configuration's lowCaseAfterPrefix), as in "Bright leather cap".
bool HeadedBy(const std::string& text, std::string name) {
    std::string first = FirstLine(text);
    for (std::string* s : {&first, &name})
        for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return first.find(name) != std::string::npos;
}

// An item carried by the mouse: a click takes it up on one point, the pointer moves to the other and
// a second click puts it down there.
void Carry(InputDriver& d, int fromX, int fromY, int toX, int toY) {
    d.ClickAt(fromX, fromY, 1, 5);
    // A person's hand takes a moment to the second point; a click within the game tick of the first
    // does not put the item down.
    d.MoveTo((fromX + toX) / 2, (fromY + toY) / 2, 10);
    d.ClickAt(toX, toY, 1, 5);
}

}  // namespace

// 5. The smith: the hero talks to him and takes the quest; the quest log (J) lists it.
void TakeTheSmithsQuest(InputDriver& d) {
    ASSERT_NE(Smith(), nullptr) << "no smith stands in the demo";
    // Before the talk the quest log lists no quest of his.
    d.Strike("J", 10);
    ASSERT_NE(d.Shown("quests"), nullptr) << "J did not open the quest log; " << d.ShownNames();
    EXPECT_FALSE(Contains(d.Rows("quests", "quests"), "The smith's blade")) << "the quest is listed before the talk";
    d.Strike("J", 10);
    EXPECT_EQ(d.Shown("quests"), nullptr) << "J did not close the quest log; " << d.ShownNames();

    // A click on him walks the hero there and opens his words.
    ASSERT_TRUE(ClickTheSmithUntilHeTalks(d)) << "clicks on the smith opened no talk; " << d.ShownNames();
    ASSERT_NE(d.Shown("dialog_view"), nullptr) << "the smith does not speak first; " << d.ShownNames();
    EXPECT_EQ(d.Text("dialog_view", "caption"), "Borin the smith");
    EXPECT_EQ(d.Text("dialog_view", "page"), "1 / 2");
    EXPECT_NE(d.Text("dialog_view", "memo").find("I can mend that blade"), std::string::npos)
        << "the first page reads \"" << d.Text("dialog_view", "memo") << "\"";
    // The player turns to his second page with the forward button, and leaves with a click outside.
    ASSERT_TRUE(d.ClickWidget("dialog_view", "forward", 1, 10));
    EXPECT_EQ(d.Text("dialog_view", "page"), "2 / 2");
    EXPECT_NE(d.Text("dialog_view", "memo").find("take this ring"), std::string::npos)
        << "the second page reads \"" << d.Text("dialog_view", "memo") << "\"";
    ClickOutside(d);
    // Then his topics show, each as a word.
    ASSERT_TRUE(d.FramesUntil([&] { return d.Shown("actor_list") != nullptr; }, 60))
        << "the smith's topics did not follow his words; " << d.ShownNames();
    EXPECT_EQ(d.Rows("actor_list", "list"), (std::vector<std::string>{"Talk", "Trade"}));
    ClickOutside(d);
    EXPECT_EQ(d.Shown("actor_list"), nullptr) << "a click outside did not close the topics; " << d.ShownNames();

    // The quest log lists the quest now, open.
    d.Strike("J", 10);
    ASSERT_NE(d.Shown("quests"), nullptr) << "J did not open the quest log; " << d.ShownNames();
    const std::vector<std::string> quests = d.Rows("quests", "quests");
    EXPECT_TRUE(Contains(quests, "The smith's blade")) << "the quest log lists " << testing::PrintToString(quests);
    d.Strike("J", 10);
}

// 6. The shop: his trade topic opens the shop beside the inventory, on its arms page, where his
// weapons show with their names and prices, and his armour likewise on its own page; the ring is sold
// by carrying it onto the shop with two clicks, the cheapest good bought; the gold changes by the
// prices the tooltips show. Esc closes the shop and the inventory without opening the game menu; a
// second Esc opens the menu and a third leaves it.
void TradeAtTheShop(InputDriver& d) {
    ASSERT_TRUE(ClickTheSmithUntilHeTalks(d)) << "clicks on the smith opened no talk; " << d.ShownNames();
    // He has said his words: his topics show at once.
    ASSERT_NE(d.Shown("actor_list"), nullptr) << "the smith's topics do not show; " << d.ShownNames();
    const int trade = RowIndex(d.Rows("actor_list", "list"), "Trade");
    ASSERT_GE(trade, 0) << "the smith offers no trade: " << testing::PrintToString(d.Rows("actor_list", "list"));
    ASSERT_TRUE(d.ClickRow("actor_list", "list", trade, 20));
    ASSERT_TRUE(d.Shown("shop") && d.Shown("inventory"))
        << "the trade did not open the shop beside the inventory; " << d.ShownNames();
    const auto shop = d.DrawnRect("shop", "caption");
    const auto inventory = d.DrawnRect("inventory", "caption");
    ASSERT_TRUE(shop && inventory);
    EXPECT_LT(shop->left + shop->width, inventory->left) << "the shop and the inventory overlap";

    const std::optional<int> goldBefore = d.HudNumber("gold");
    ASSERT_TRUE(goldBefore.has_value()) << "the HUD shows no gold";
    EXPECT_EQ(d.Text("inventory", "lGold"), std::to_string(*goldBefore)) << "the inventory shows other gold than the HUD";

    // The arms page: the smith's weapons, each named as the strings name it, with a price.
    GUIObject* arms = d.Widget("shop", "pArms");
    ASSERT_TRUE(arms && InputDriver::Showing(*arms)) << "the shop does not open on its arms page";
    const std::vector<Cell> weapons = Cells(d, "shop");
    EXPECT_FALSE(weapons.empty()) << "the arms page is empty";
    for (const Cell& weapon : weapons) {
        const auto shown = kWeaponNames.find(weapon.item);
        EXPECT_NE(shown, kWeaponNames.end()) << "the arms page shows a " << weapon.item << ", which is no demo weapon or armour";
        const std::optional<int> price = PriceShown(d, weapon, "Price:");
        EXPECT_TRUE(price && *price > 0) << weapon.item << "'s tooltip shows no price: \"" << d.Text("hint", "memo") << "\"";
        if (shown != kWeaponNames.end()) {
            EXPECT_TRUE(HeadedBy(d.Text("hint", "memo"), shown->second))
                << "the " << weapon.item << "'s tooltip is not headed by its name: \"" << d.Text("hint", "memo") << "\"";
        }
    }
    if (!weapons.empty()) {
        std::printf("the arms page shows %s; its first reads \"%s\"\n", Names(weapons).c_str(),
                    d.Text("hint", "memo").c_str());
        const InputDriver::Picture shot = InputDriver::ReadPicture(d.Screenshot("06_shop"));
        EXPECT_LT(PanelShare(shot), 0.3) << "the title's panel is drawn over the HUD";
    }
    // The armour page: his armour, named and priced the same way.
    ASSERT_TRUE(d.ClickWidget("shop", "pageArmour", 1, 10));
    const std::vector<Cell> armour = Cells(d, "shop");
    EXPECT_FALSE(armour.empty()) << "the armour page is empty";
    for (const Cell& piece : armour) {
        const auto shown = kWeaponNames.find(piece.item);
        EXPECT_NE(shown, kWeaponNames.end()) << "the armour page shows a " << piece.item << ", which is no demo armour";
        const std::optional<int> price = PriceShown(d, piece, "Price:");
        EXPECT_TRUE(price && *price > 0) << piece.item << "'s tooltip shows no price: \"" << d.Text("hint", "memo") << "\"";
        if (shown != kWeaponNames.end()) {
            EXPECT_TRUE(HeadedBy(d.Text("hint", "memo"), shown->second))
                << "the " << piece.item << "'s tooltip is not headed by its name: \"" << d.Text("hint", "memo") << "\"";
        }
    }

    // Selling: the pointer on the ring the hero wears names it and shows its sell price; a click takes
    // the ring up, a second on the shop's stock puts it down there, and the purse grows by that price.
    const std::vector<Cell> carried = Cells(d, "inventory");
    const auto ring = std::find_if(carried.begin(), carried.end(), [](const Cell& c) { return c.item == "ring"; });
    ASSERT_NE(ring, carried.end()) << "the inventory shows no ring (it holds " << Names(carried) << ")";
    const std::optional<int> sellPrice = PriceShown(d, *ring, "Sells for:");
    ASSERT_TRUE(sellPrice.has_value()) << "the ring's tooltip shows no sell price: \"" << d.Text("hint", "memo") << "\"";
    EXPECT_TRUE(HeadedBy(d.Text("hint", "memo"), "Copper ring"))
        << "the ring's tooltip is not headed by its name: \"" << d.Text("hint", "memo") << "\"";
    const InputDriver::Rect stock = InputDriver::DrawnRectOf(*arms);
    Carry(d, ring->rect.CentreX(), ring->rect.CentreY(), stock.CentreX(), stock.CentreY());
    EXPECT_TRUE(d.FramesUntil([&] { return d.HudNumber("gold") == *goldBefore + *sellPrice; }, 30))
        << "selling the ring for " << *sellPrice << " took the gold from " << *goldBefore << " to "
        << d.HudNumber("gold").value_or(-1);
    EXPECT_EQ(Count(Cells(d, "inventory"), "ring") + 1, Count(carried, "ring")) << "the sold ring is still in the inventory";
    const int goldAfterSale = d.HudNumber("gold").value_or(-1);

    // Buying: the goods page; the pointer on each good shows its price; the cheapest is bought with a
    // right click, and the purse shrinks by its price.
    ASSERT_TRUE(d.ClickWidget("shop", "pageGoods", 1, 10));
    const std::vector<Cell> goods = Cells(d, "shop");
    ASSERT_FALSE(goods.empty()) << "the shop's goods page shows nothing";
    std::optional<Cell> cheapest;
    int lowest = 0;
    for (const Cell& good : goods) {
        const std::optional<int> price = PriceShown(d, good, "Price:");
        EXPECT_TRUE(price.has_value()) << good.item << "'s tooltip shows no price: \"" << d.Text("hint", "memo") << "\"; the hints read \"" << d.Text("info", "memo") << "\"; " << d.ShownNames();
        if (price && (!cheapest || *price < lowest)) {
            cheapest = good;
            lowest = *price;
        }
    }
    ASSERT_TRUE(cheapest.has_value());
    ASSERT_LE(lowest, goldAfterSale) << "the hero cannot pay for the cheapest good";
    std::printf("sold a ring for %d, bought a %s for %d\n", *sellPrice, cheapest->item.c_str(), lowest);
    const int ownedBefore = Count(Cells(d, "inventory"), cheapest->item);
    d.ClickAt(cheapest->rect.CentreX(), cheapest->rect.CentreY(), 3, 10);
    EXPECT_TRUE(d.FramesUntil([&] { return d.HudNumber("gold") == goldAfterSale - lowest; }, 30))
        << "buying the " << cheapest->item << " for " << lowest << " took the gold from " << goldAfterSale << " to "
        << d.HudNumber("gold").value_or(-1);
    EXPECT_EQ(Count(Cells(d, "inventory"), cheapest->item), ownedBefore + 1)
        << "the bought " << cheapest->item << " is not in the inventory (it holds " << Names(Cells(d, "inventory")) << ")";
    EXPECT_EQ(Count(Cells(d, "shop"), cheapest->item) + 1, Count(goods, cheapest->item))
        << "the bought " << cheapest->item << " is still in the shop";
    EXPECT_EQ(d.Text("inventory", "lGold"), std::to_string(goldAfterSale - lowest));

    // A plain click on a good asks first: the buy dialog opens over the pointer, its lower edge 40
    // pixels below it (the screen is as large as the reference screen) and centred on it, but 10 pixels
    // off the screen's left and right edges at least; Esc cancels.
    const std::vector<Cell> unsold = Cells(d, "shop");
    ASSERT_FALSE(unsold.empty()) << "the goods page is empty";
    const int askX = unsold.front().rect.CentreX(), askY = unsold.front().rect.CentreY();
    d.ClickAt(askX, askY, 1, 10);
    const GUIWindow* asked = nullptr;
    for (const GUIWindow* window : guiManager.windows)
        if ((window->kindBits & kItemBuyDialogKind) && window->visible) asked = window;
    ASSERT_NE(asked, nullptr) << "a click on a good opens no buy dialog; " << d.ShownNames();
    d.Screenshot("06_buy_dialog");
    const float dialogTop = 768.0f - (asked->scaledY + asked->scaledHeight);
    EXPECT_NEAR(dialogTop + asked->scaledHeight, askY + 40.0f, 0.5f) << "the dialog's lower edge is not below the pointer";
    EXPECT_LT(dialogTop, askY) << "the dialog does not lie over the pointer";
    const float centred = std::max(10.0f, std::min(askX - asked->scaledWidth / 2, 1024.0f - asked->scaledWidth - 10.0f));
    EXPECT_NEAR(asked->scaledX, centred, 0.5f) << "the dialog is not centred on the pointer";
    d.Strike("esc", 10);
    for (const GUIWindow* window : guiManager.windows)
        EXPECT_FALSE((window->kindBits & kItemBuyDialogKind) && window->visible) << "Esc did not cancel the buy dialog";
    EXPECT_EQ(d.HudNumber("gold"), goldAfterSale - lowest) << "the cancelled dialog took gold";

    // Esc closes the trade, both windows, and opens no menu; only the next Esc opens the game menu,
    // and one more leaves it.
    d.MoveTo(500, 40, 3);
    d.Strike("esc", 10);
    EXPECT_FALSE(d.Shown("shop") || d.Shown("inventory")) << "Esc did not close the trade; " << d.ShownNames();
    EXPECT_EQ(d.MenuPage("mainInGame"), nullptr) << "Esc opened the game menu over the trade; " << d.ShownNames();
    d.Strike("esc", 10);
    EXPECT_NE(d.MenuPage("mainInGame"), nullptr) << "Esc in play did not open the game menu; " << d.ShownNames();
    d.Strike("esc", 10);
    EXPECT_TRUE(d.FramesUntil([&] { return !d.MenuPage("mainInGame") && d.HudNumber("gold").has_value(); }, 30))
        << "Esc did not leave the game menu; " << d.ShownNames();
}

// 7. The map: the compass opens the map window, where the player drags the map with the left button:
// the drag cursor shows while it moves, and once the button is let go nothing of the drag stays (the
// clicks in the inventory and the right button's cast that follow still act). The compass closes it.
void DragTheMap(InputDriver& d) {
    ASSERT_TRUE(d.ClickWidget("main", "compass", 1, 10));
    ASSERT_NE(d.Shown("map"), nullptr) << "the compass did not open the map; " << d.ShownNames();
    const GUIObject* map = d.Widget("map", "map");
    ASSERT_NE(map, nullptr);
    const int x = (map->left + map->right) / 2, y = (map->top + map->bottom) / 2;
    d.MoveTo(x, y, 2);
    d.Press(1);
    for (int step = 1; step <= 4; ++step) d.MoveTo(x + 12 * step, y + 8 * step, 1);
    const GUIImage* dragCursor = guiManager.cursorWindow.images.Find("drag");
    ASSERT_NE(dragCursor, nullptr) << "the cursors have no drag picture";
    EXPECT_EQ(dragCursor->alpha, 255) << "the drag cursor does not show while the map is dragged";
    d.Release(1);
    d.Frames(5);
    EXPECT_EQ(dragCursor->alpha, 0) << "the drag cursor stays after the map was let go";
    ASSERT_TRUE(d.ClickWidget("main", "compass", 1, 10));
    EXPECT_EQ(d.Shown("map"), nullptr) << "the compass did not close the map; " << d.ShownNames();
}

// 7. The inventory: a weapon is equipped from the inventory. The sword lying by the road is picked up
// with a click and goes into the free right hand; I opens the inventory, where the player carries it
// to the carried items with two clicks (the hero is bare-handed again) and back into the right hand
// with two more (the hero wields it).
void EquipAWeapon(InputDriver& d) {
    EXPECT_FALSE(d.Shown("inventory") || d.Shown("shop")) << "the trade is still open; " << d.ShownNames();
    auto* sword = dynamic_cast<Item*>(Lying("sword"));
    ASSERT_NE(sword, nullptr) << "no sword lies in the demo";
    Actor* hero = Hero();
    ASSERT_TRUE(d.FramesUntil(
        [&] {
            if (!Lying("sword")) return true;
            if (hero->actionState & Actor::kActionIdle) d.ClickWorld(Above(sword->position));
            return false;
        },
        600))
        << "clicks on the sword did not pick it up";

    d.Strike("I", 10);
    ASSERT_NE(d.Shown("inventory"), nullptr) << "I did not open the inventory; " << d.ShownNames();
    EXPECT_EQ(d.Shown("shop"), nullptr) << "the shop opened with the inventory";
    const auto where = [&](const std::string& item) {
        const std::vector<Cell> cells = Cells(d, "inventory");
        const auto found = std::find_if(cells.begin(), cells.end(), [&](const Cell& c) { return c.item == item; });
        return found == cells.end() ? std::optional<Cell>() : std::optional<Cell>(*found);
    };
    std::optional<Cell> shown = where("sword");
    ASSERT_TRUE(shown.has_value()) << "the picked-up sword is not in the inventory (it holds "
                                   << Names(Cells(d, "inventory")) << ")";
    EXPECT_EQ(shown->place, "pHandR_0") << "the sword did not go into the free right hand";
    const auto carried = d.DrawnRect("inventory", "pMain");
    const auto hand = d.DrawnRect("inventory", "pHandR_0");
    ASSERT_TRUE(carried && hand) << "the carried items or the right hand do not show";

    // Out of the hand: into the carried items' last column, free, where it lies unused.
    Carry(d, shown->rect.CentreX(), shown->rect.CentreY(), static_cast<int>(carried->left + carried->width - 25), static_cast<int>(carried->top + 50));
    shown = where("sword");
    ASSERT_TRUE(shown.has_value()) << "the sword left the inventory (it holds " << Names(Cells(d, "inventory")) << ")";
    EXPECT_EQ(shown->place, "pMain") << "the sword did not go among the carried items";
    EXPECT_EQ(hero->HandSetWeapon(0), nullptr) << "the hero still wields the sword";

    // From the carried items into the right hand with two clicks: the hero wields it.
    Carry(d, shown->rect.CentreX(), shown->rect.CentreY(), hand->CentreX(), hand->CentreY());
    shown = where("sword");
    ASSERT_TRUE(shown.has_value()) << "the sword left the inventory (it holds " << Names(Cells(d, "inventory")) << ")";
    EXPECT_EQ(shown->place, "pHandR_0") << "the sword did not go into the right hand";
    EXPECT_EQ(hero->HandSetWeapon(0), sword) << "the hero does not wield the sword";
    d.MoveTo(500, 40, 3);
    d.Screenshot("07_equipped");
    d.Strike("I", 10);
    EXPECT_EQ(d.Shown("inventory"), nullptr) << "I did not close the inventory; " << d.ShownNames();
}

}  // namespace demo_by_input
